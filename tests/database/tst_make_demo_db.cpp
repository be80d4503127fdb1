// The demo database tool: several first starts on one machine at once leave one good database.
#include "database/Schema.h"
#include "platform/db/connection_sqlite.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

namespace {

QByteArray digest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

class TestMakeDemoDb : public QObject
{
    Q_OBJECT

private slots:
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
            sqlite3_stmt* stmt = nullptr;
            QCOMPARE(sqlite3_prepare_v2(platform::db::sqlite_handle(*c), "PRAGMA integrity_check", -1, &stmt, nullptr),
                     SQLITE_OK);
            QCOMPARE(sqlite3_step(stmt), SQLITE_ROW);
            QCOMPARE(QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))), QByteArray("ok"));
            sqlite3_finalize(stmt);
        }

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
};

QTEST_GUILESS_MAIN(TestMakeDemoDb)
#include "tst_make_demo_db.moc"
