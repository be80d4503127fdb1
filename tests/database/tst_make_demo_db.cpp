// The demo database tool: several first starts on one machine at once leave one good database,
// and a disk too small or a file-size limit leaves a whole database or nothing, and says why.
#include "database/Schema.h"
#include "platform/Error.h"
#include "platform/db/connection_sqlite.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray digest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// What SQLite's integrity check finds in the file, read through the program's own connection so
// that the schema's collations are known: "ok" for a sound database.
QString integrity(const QString& path)
{
    try {
        auto c = platform::db::open_embedded(path, platform::db::EmbeddedOpen::Existing);
        sqlite3_stmt* stmt = nullptr;
        QStringList found;
        if (sqlite3_prepare_v2(platform::db::sqlite_handle(*c), "PRAGMA integrity_check", -1, &stmt, nullptr)
            == SQLITE_OK)
            while (sqlite3_step(stmt) == SQLITE_ROW)
                found << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        else
            found << QString::fromUtf8(sqlite3_errmsg(platform::db::sqlite_handle(*c)));
        sqlite3_finalize(stmt);
        return found.join(u"; "_s);
    } catch (const platform::Error& e) {
        return e.description();
    }
}

QStringList files_in(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

class TestMakeDemoDb : public QObject
{
    Q_OBJECT
    QTemporaryDir pasta;
    qint64 tamanho = 0; // of the finished demo file

private slots:
    void initTestCase()
    {
        QVERIFY(pasta.isValid());
        const QString modelo = pasta.filePath(u"modelo.db"_s);
        QProcess p;
        p.start(QStringLiteral(MAKE_DEMO_DB_PATH), { modelo });
        QVERIFY(p.waitForFinished(120000));
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, p.readAllStandardError().constData());
        tamanho = QFileInfo(modelo).size();
        QVERIFY(tamanho > 0);
    }

    void eight_runs_on_one_new_path_leave_one_good_database()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("demo.db"));
        std::vector<std::unique_ptr<QProcess>> runs;
        for (int i = 0; i < 8; ++i) {
            runs.push_back(std::make_unique<QProcess>());
            runs.back()->start(QStringLiteral(MAKE_DEMO_DB_PATH), { path });
        }
        for (auto& run : runs) {
            QVERIFY(run->waitForFinished(120000));
            QVERIFY2(run->exitStatus() == QProcess::NormalExit && run->exitCode() == 0,
                     run->readAllStandardError().constData());
        }
        // Nothing of the runs' own files is left beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { QStringLiteral("demo.db") });

        {
            auto c = platform::db::open_embedded(path, platform::db::EmbeddedOpen::Existing);
            QCOMPARE(database::stored_version(*c), database::schema_version());
            QVERIFY(c->execute(QStringLiteral("SELECT COUNT(*) FROM Process_Flow_Report")).fields(0).toInt() > 0);
        }
        QCOMPARE(integrity(path), u"ok"_s);

        // A later run finds it there and keeps it; a file of another kind is refused untouched.
        const QByteArray before = digest(path);
        QCOMPARE(QProcess::execute(QStringLiteral(MAKE_DEMO_DB_PATH), { path }), 0);
        QCOMPARE(digest(path), before);
        const QString other = dir.filePath(QStringLiteral("outro.txt"));
        {
            QFile f(other);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("texto");
        }
        QCOMPARE(QProcess::execute(QStringLiteral(MAKE_DEMO_DB_PATH), { other }), 1);
        QCOMPARE(digest(other), QCryptographicHash::hash("texto", QCryptographicHash::Sha256));
    }

    // A tmpfs of its own, mounted in a private mount namespace, from half the finished file to
    // three and a half times it: the building needs the file and its log at once, so some sizes
    // fail late, when the log is moved into the file. Skipped where no tmpfs can be mounted.
    void onto_a_small_disk_leaves_a_whole_database_or_nothing_data()
    {
        QTest::addColumn<int>("quartos");
        for (int quartos = 2; quartos <= 14; ++quartos)
            QTest::addRow("%d.%02d times the file", quartos / 4, quartos % 4 * 25) << quartos;
    }

    void onto_a_small_disk_leaves_a_whole_database_or_nothing()
    {
        QFETCH(int, quartos);
        QTemporaryDir aqui;
        QVERIFY(aqui.isValid());
        const QString disco = aqui.filePath(u"disco"_s);
        QVERIFY(QDir().mkpath(disco));
        // $1 the mount point, $2 its size, $3 and $4 where the database and the listing of the
        // mount point are left after the run; then the command.
        const QString roteiro = uR"(set -u
disco=$1; tamanho=$2; copia=$3; lista=$4; shift 4
mount -t tmpfs -o size="$tamanho" tmpfs "$disco" || exit 97
[ $# -eq 0 ] && exit 0
"$@"
status=$?
ls -A "$disco" > "$lista" || exit 98
[ ! -f "$disco/demo.db" ] || cp "$disco/demo.db" "$copia" || exit 98
exit $status)"_s;
        const qint64 bytes = (tamanho * quartos / 4 + 4095) / 4096 * 4096;
        const QStringList espaco = { u"-rm"_s,
                                     u"sh"_s,
                                     u"-c"_s,
                                     roteiro,
                                     u"sh"_s,
                                     disco,
                                     QString::number(bytes),
                                     aqui.filePath(u"copia.db"_s),
                                     aqui.filePath(u"lista"_s) };
        QProcess ensaio;
        ensaio.start(u"unshare"_s, espaco);
        if (!ensaio.waitForFinished(30000) || ensaio.exitStatus() != QProcess::NormalExit || ensaio.exitCode() != 0)
            QSKIP(qPrintable(u"no tmpfs can be mounted here: "_s
                             + QString::fromLocal8Bit(ensaio.readAllStandardError())));

        const QString alvo = disco + u"/demo.db"_s;
        QProcess p;
        p.start(u"unshare"_s, espaco + QStringList { QStringLiteral(MAKE_DEMO_DB_PATH), alvo });
        QVERIFY(p.waitForFinished(120000));
        const QString erros = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QFile lista(aqui.filePath(u"lista"_s));
        QVERIFY(lista.open(QIODevice::ReadOnly));
        const QByteArray deixados = lista.readAll();
        if (p.exitCode() == 0) {
            QCOMPARE(deixados, QByteArray("demo.db\n"));
            QCOMPARE(integrity(aqui.filePath(u"copia.db"_s)), u"ok"_s);
        } else {
            QVERIFY2(p.exitCode() == 1, qPrintable(QString::number(p.exitCode()) + u"\n"_s + erros));
            QVERIFY2(
                erros.contains(u"não foi possível gravar %1: "_s.arg(alvo))
                    && (erros.contains(u"database or disk is full"_s) || erros.contains(u"No space left on device"_s)),
                qPrintable(erros));
            QCOMPARE(deixados, QByteArray());
        }
        // The largest sizes leave room for the file and its log.
        if (quartos >= 12)
            QVERIFY2(p.exitCode() == 0, qPrintable(erros));
    }

    // Under a file-size limit (in a child shell, as a user's `ulimit -f` gives it) the tool lives
    // on to say so: no signal ends it with its partial file left behind.
    void under_a_size_limit_says_so_and_leaves_nothing_data()
    {
        QTest::addColumn<qint64>("limite_kb");
        // 32 KB and less stop at the open, which the connection reports on its own.
        QTest::newRow("64 KB") << qint64(64);
        QTest::newRow("half the file") << qint64(-2);
        QTest::newRow("just below the file") << qint64(-1);
    }

    void under_a_size_limit_says_so_and_leaves_nothing()
    {
        QFETCH(qint64, limite_kb);
        if (limite_kb == -2)
            limite_kb = tamanho / 2 / 1024;
        else if (limite_kb == -1)
            limite_kb = tamanho / 1024 - 1;
        QTemporaryDir aqui;
        QVERIFY(aqui.isValid());
        const QString alvo = aqui.filePath(u"demo.db"_s);
        QProcess p;
        p.start(u"sh"_s,
                { u"-c"_s, u"ulimit -f \"$1\" && exec \"$2\" \"$3\""_s, u"sh"_s, QString::number(limite_kb),
                  QStringLiteral(MAKE_DEMO_DB_PATH), alvo });
        QVERIFY(p.waitForFinished(120000));
        const QString erros = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(p.exitStatus() == QProcess::NormalExit, "ended by a signal");
        QVERIFY2(p.exitCode() == 1, qPrintable(QString::number(p.exitCode()) + u"\n"_s + erros));
        QVERIFY2(erros.contains(u"não foi possível gravar %1: "_s.arg(alvo)) && erros.contains(u"File too large"_s),
                 qPrintable(erros));
        QCOMPARE(files_in(aqui.path()), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestMakeDemoDb)
#include "tst_make_demo_db.moc"
