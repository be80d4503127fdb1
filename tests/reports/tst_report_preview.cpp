// The report preview tool on the demo database, as scripts/report-demo runs it: every report of
// the program exports to PDF, and the demo's orders and RQDs print what a reader looks for; a
// file that is not this program's database, or not of a version it knows, is refused as it was.
#include "tests/support/ComoNinguem.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>
#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray conteudo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void gravar(const QString& caminho, const QByteArray& bytes)
{
    QFile f(caminho);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

QStringList na_pasta(const QString& pasta)
{
    return QDir(pasta).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Runs `sql` on the database at `caminho`, in the journal mode named ("WAL" or "rollback"), and
// closes it: the last connection to close folds the log in and leaves nothing beside the file.
void alterar(const QString& caminho, const QString& diario, const char* sql)
{
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(caminho).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr),
             SQLITE_OK);
    const auto fechar = qScopeGuard([&] { QCOMPARE(sqlite3_close(db), SQLITE_OK); });
    const char* modo = diario == u"WAL" ? "PRAGMA journal_mode=WAL" : "PRAGMA journal_mode=DELETE";
    QCOMPARE(sqlite3_exec(db, modo, nullptr, nullptr, nullptr), SQLITE_OK);
    char* erro = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &erro);
    const QByteArray texto(erro ? erro : "");
    sqlite3_free(erro);
    QVERIFY2(rc == SQLITE_OK, texto.constData());
}

// The journal mode a database file's header says it is in: its bytes 18 and 19 are 2 in WAL
// mode, 1 with a rollback journal.
QString diario_do_cabecalho(const QString& caminho)
{
    const QByteArray cabecalho = conteudo(caminho).left(20);
    if (cabecalho.size() < 20)
        return u"none"_s;
    if (cabecalho[18] == 2 && cabecalho[19] == 2)
        return u"WAL"_s;
    if (cabecalho[18] == 1 && cabecalho[19] == 1)
        return u"rollback"_s;
    return u"none"_s;
}

} // namespace

class TestReportPreview : public QObject
{
    Q_OBJECT
    QTemporaryDir pasta;
    int versao_do_programa = 0; // the schema version this build makes, the demo's

    QString banco() const { return pasta.filePath(u"demo.db"_s); }

    struct Fim
    {
        int status = -1; // -1: ended by a signal or still running after 60 s
        QString erros;
    };

    Fim exportar(const QString& de, const QString& relatorio, const QString& pdf) const
    {
        // A runtime folder of its own, so that the error output holds the tool's words alone.
        QProcessEnvironment env = ambiente();
        env.insert(u"XDG_RUNTIME_DIR"_s, pasta.path());
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(REPORT_PREVIEW_PATH), { de, relatorio, u"--pdf"_s, pdf });
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            return { -1, u"still running after 60 s"_s };
        }
        return { p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                 QString::fromUtf8(p.readAllStandardError()) };
    }

    static QString texto_do_pdf(const QString& pdf)
    {
        QProcess leitor;
        leitor.start(u"pdftotext"_s, { pdf, u"-"_s });
        leitor.waitForFinished(60000);
        return QString::fromUtf8(leitor.readAllStandardOutput());
    }

    // A Brazilian desk's dates and numbers, as scripts/report-demo sets them; the user's settings
    // file stays out of reach, so the reports come from the build's folder.
    QProcessEnvironment ambiente() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(u"LC_ALL"_s);
        env.insert(u"LC_TIME"_s, u"pt_BR.UTF-8"_s);
        env.insert(u"LC_NUMERIC"_s, u"pt_BR.UTF-8"_s);
        env.insert(u"XDG_CONFIG_HOME"_s, pasta.filePath(u"config"_s));
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        return env;
    }

    // Where a script may run: off screen; with no display nor platform at all; with an X display
    // named that has no server behind it (neither its socket nor its lock file exists); with no
    // display and xcb named, in the environment or on the command line (sem_tela_argumentos).
    static QProcessEnvironment sem_tela(QProcessEnvironment env, const QString& tela)
    {
        if (tela == u"offscreen")
            return env;
        env.remove(u"DISPLAY"_s);
        env.remove(u"WAYLAND_DISPLAY"_s);
        env.remove(u"QT_QPA_PLATFORM"_s);
        if (tela == u"xcb named")
            env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        if (tela == u"-platform xcb")
            env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        if (tela == u"no server") {
            int livre = 99;
            while (QFile::exists(u"/tmp/.X11-unix/X%1"_s.arg(livre)) || QFile::exists(u"/tmp/.X%1-lock"_s.arg(livre)))
                ++livre;
            env.insert(u"DISPLAY"_s, u":%1"_s.arg(livre));
        }
        return env;
    }

    static QStringList sem_tela_argumentos(const QString& tela)
    {
        return tela == u"-platform xcb" ? QStringList { u"-platform"_s, u"xcb"_s } : QStringList {};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(pasta.isValid());
        QProcess p;
        p.start(QStringLiteral(MAKE_DEMO_DB_PATH), { banco() });
        QVERIFY(p.waitForFinished(120000));
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, p.readAllStandardError().constData());

        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(banco()).constData(), &db, SQLITE_OPEN_READONLY, nullptr),
                 SQLITE_OK);
        sqlite3_stmt* stmt = nullptr;
        QCOMPARE(sqlite3_prepare_v2(db, "SELECT MAX(schv_version) FROM KYX_Schema_Version", -1, &stmt, nullptr),
                 SQLITE_OK);
        QCOMPARE(sqlite3_step(stmt), SQLITE_ROW);
        versao_do_programa = sqlite3_column_int(stmt, 0);
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        QVERIFY(versao_do_programa > 1);
    }

    // A file that is not this program's database, or one of a schema newer than this build's,
    // is refused before it is opened for the report: status 1, the cause in Portuguese, and the
    // file left byte for byte, with nothing made beside it, whatever its journal mode (the mode
    // is checked in the fixture's header). The demo's copies are changed by SQLite itself.
    void a_file_it_refuses_stays_as_it_was_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("diario"); // the fixture's journal mode: WAL, rollback, none
        QTest::addColumn<QString>("dito"); // <arquivo> the file, <versao> its version, <programa> this build's
        const QString deste
            = u"O arquivo <arquivo> não é um banco de dados deste programa (não tem o registro de versão do "
              u"esquema). O arquivo não foi alterado."_s;
        const QString mais_nova = u"O banco de dados <arquivo> está na versão <versao> do esquema, mais nova que a "
                                  u"deste programa (<programa>). O arquivo não foi alterado."_s;
        QTest::newRow("empty file")
            << u"empty"_s << u"none"_s
            << u"O arquivo <arquivo> está vazio: não é um banco de dados criado por este programa. O arquivo não foi "
               u"alterado."_s;
        QTest::newRow("another program's database, rollback journal") << u"foreign"_s << u"rollback"_s << deste;
        QTest::newRow("another program's database, WAL") << u"foreign"_s << u"WAL"_s << deste;
        QTest::newRow("newer schema version, WAL (as the program leaves it)") << u"newer"_s << u"WAL"_s << mais_nova;
        QTest::newRow("newer schema version, rollback journal") << u"newer"_s << u"rollback"_s << mais_nova;
        QTest::newRow("version table missing, WAL") << u"no version table"_s << u"WAL"_s << deste;
        QTest::newRow("version table missing, rollback journal") << u"no version table"_s << u"rollback"_s << deste;
        // Refused untouched before as well, in other words.
        QTest::newRow("text file")
            << u"text"_s << u"none"_s
            << u"O arquivo <arquivo> não é um banco de dados válido (file is not a database). O arquivo não foi alterado."_s;
    }

    void a_file_it_refuses_stays_as_it_was()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, diario);
        QFETCH(QString, dito);
        QTemporaryDir aqui;
        QVERIFY(aqui.isValid());
        const QString arquivo = aqui.filePath(u"dados.db"_s);
        if (tipo == u"empty") {
            gravar(arquivo, {});
        } else if (tipo == u"text") {
            gravar(arquivo, QByteArray("Nenhum banco de dados aqui.\n").repeated(150));
        } else if (tipo == u"foreign") {
            alterar(arquivo, diario,
                    "CREATE TABLE clientes (id INTEGER, nome TEXT); INSERT INTO clientes VALUES (1, 'A');");
        } else {
            QVERIFY(QFile::copy(banco(), arquivo));
            QVERIFY(QFile::setPermissions(arquivo, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
            alterar(arquivo, diario,
                    tipo == u"newer" ? "UPDATE KYX_Schema_Version SET schv_version = schv_version + 1"
                                     : "DROP TABLE KYX_Schema_Version");
        }
        QCOMPARE(diario_do_cabecalho(arquivo), diario);
        QCOMPARE(na_pasta(aqui.path()), QStringList { u"dados.db"_s });
        const QByteArray antes = conteudo(arquivo);

        const Fim fim = exportar(arquivo, u"Process_Flow.rpt"_s, aqui.filePath(u"roteiro.pdf"_s));

        QVERIFY2(fim.status == 1, qPrintable(QString::number(fim.status) + u'\n' + fim.erros));
        const QString esperado = dito.replace(u"<arquivo>"_s, arquivo)
                                     .replace(u"<versao>"_s, QString::number(versao_do_programa + 1))
                                     .replace(u"<programa>"_s, QString::number(versao_do_programa));
        QCOMPARE(fim.erros.split(u'\n', Qt::SkipEmptyParts), QStringList { esperado });
        QVERIFY(conteudo(arquivo) == antes);
        QCOMPARE(na_pasta(aqui.path()), QStringList { u"dados.db"_s }); // no PDF, no -wal, -shm or journal
    }

    // What the tool may only read still exports, as another user than the file's owner sees it: a
    // database file marked read-only, and one in a folder marked read-only with the -wal and -shm
    // that SQLite needs there already made (a program that read it, or a terminal, leaves them).
    // The file stays byte for byte.
    void a_read_only_database_still_exports_data()
    {
        QTest::addColumn<bool>("pasta_fechada");
        QTest::newRow("read-only file") << false;
        QTest::newRow("read-only folder, its -wal and -shm present") << true;
    }

    void a_read_only_database_still_exports()
    {
        QFETCH(bool, pasta_fechada);
        COMO_NINGUEM_SE_ROOT("a_read_only_database_still_exports");
        QTemporaryDir aqui;
        QVERIFY(aqui.isValid());
        const QString dados = aqui.filePath(u"dados"_s);
        QVERIFY(QDir().mkpath(dados));
        const QString arquivo = dados + u"/demo.db"_s;
        QVERIFY(QFile::copy(banco(), arquivo));
        QCOMPARE(diario_do_cabecalho(arquivo), u"WAL"_s);
        if (pasta_fechada) {
            // A connection that only reads keeps the two files when it closes.
            sqlite3* db = nullptr;
            QCOMPARE(sqlite3_open_v2(QFile::encodeName(arquivo).constData(), &db, SQLITE_OPEN_READONLY, nullptr),
                     SQLITE_OK);
            QCOMPARE(sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
            QCOMPARE(na_pasta(dados), (QStringList { u"demo.db"_s, u"demo.db-shm"_s, u"demo.db-wal"_s }));
            QVERIFY(::chmod(QFile::encodeName(dados).constData(), 0555) == 0);
        } else {
            QVERIFY(::chmod(QFile::encodeName(arquivo).constData(), 0444) == 0);
        }
        const auto reabrir = qScopeGuard([&] { ::chmod(QFile::encodeName(dados).constData(), 0700); });
        const QByteArray antes = conteudo(arquivo);

        const QString pdf = aqui.filePath(u"roteiro.pdf"_s);
        const Fim fim = exportar(arquivo, u"Process_Flow.rpt"_s, pdf);

        QVERIFY2(fim.status == 0, qPrintable(QString::number(fim.status) + u'\n' + fim.erros));
        QVERIFY(texto_do_pdf(pdf).contains(u"GUILHOTINA"_s));
        QVERIFY(conteudo(arquivo) == antes);
    }

    void exports_each_report_data()
    {
        QTest::addColumn<QString>("relatorio");
        QTest::addColumn<QStringList>("textos");
        QTest::newRow("order list") << u"Production_Order_Group.rpt"_s
                                    << QStringList { u"página 1 de 1"_s, u"OP 0000001003"_s, u"10,00"_s };
        // Issue and due dates, and the components with what each piece and the order need.
        QTest::newRow("order") << u"Production_Order.rpt"_s
                               << QStringList { u"OP 0000001001"_s, u"01/12/2026"_s, u"18/12/2026"_s, u"2,3500"_s,
                                                u"23,50"_s,         u"23/12/2026"_s, u"20,00"_s };
        QTest::newRow("order with its sale orders")
            << u"Production_Order_Mod3.rpt"_s << QStringList { u"OP 0000001002"_s, u"02/12/2026"_s, u"16/12/2026"_s };
        QTest::newRow("routing sheet") << u"Process_Flow.rpt"_s
                                       << QStringList { u"OP 0000001001 - Lote 1/1"_s, u"GUILHOTINA"_s };
        QTest::newRow("routing sheet with barcodes")
            << u"Process_Flow_CodBar.rpt"_s << QStringList { u"OP 0000001003 - Lote 3/3"_s, u"TORNEAMENTO"_s };
        QTest::newRow("routing sheet by sequence")
            << u"Process_Flow_Codbar_2.rpt"_s << QStringList { u"OP 0000001002"_s, u"INSPEÇÃO DIMENSIONAL"_s };
        // The labels and the capacity analysis read work tables the program fills: empty here.
        QTest::newRow("labels") << u"Process_Flow_Etiqueta.rpt"_s << QStringList {};
        QTest::newRow("capacity") << u"Production_Demanda.rpt"_s << QStringList {};
        // Number, date, defect and the motive written when it was opened.
        QTest::newRow("rqd") << u"RQD.rpt"_s
                             << QStringList { u"RQD 1112261"_s,
                                              u"11/12/2026"_s,
                                              u"D01 - DIMENSIONAL FORA DE TOLERÂNCIA"_s,
                                              u"Diâmetro do furo central acima da tolerância"_s,
                                              u"RQD 1112262"_s,
                                              u"D02 - REBARBA NO CORTE"_s };
    }

    void exports_each_report()
    {
        QFETCH(QString, relatorio);
        QFETCH(QStringList, textos);
        const QString pdf = pasta.filePath(QFileInfo(relatorio).completeBaseName() + u".pdf"_s);
        QProcess p;
        p.setProcessEnvironment(ambiente());
        p.start(QStringLiteral(REPORT_PREVIEW_PATH), { banco(), relatorio, u"--pdf"_s, pdf });
        QVERIFY(p.waitForFinished(120000));
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, p.readAllStandardError().constData());

        QFile arquivo(pdf);
        QVERIFY2(arquivo.open(QIODevice::ReadOnly), qPrintable(pdf));
        QCOMPARE(arquivo.read(5), QByteArray("%PDF-"));

        QProcess leitor;
        leitor.start(u"pdftotext"_s, { u"-layout"_s, pdf, u"-"_s });
        QVERIFY(leitor.waitForFinished(60000));
        const QString texto = QString::fromUtf8(leitor.readAllStandardOutput());
        for (const QString& t : std::as_const(textos))
            QVERIFY2(texto.contains(t), qPrintable(t + u"\n---\n"_s + texto));
    }

    // An export onto a file system that fills up says so and leaves the earlier PDF as it was:
    // a 24 KB tmpfs, mounted in a mount namespace of the test's own, holds an earlier export, and
    // the routing sheet takes more than the room left. Skipped where no tmpfs can be mounted.
    void export_onto_a_full_disk_keeps_the_earlier_file()
    {
        QTemporaryDir aqui;
        QVERIFY(aqui.isValid());
        const auto exportar = [&](const QString& relatorio, const QString& pdf) {
            QProcess p;
            p.setProcessEnvironment(ambiente());
            p.start(QStringLiteral(REPORT_PREVIEW_PATH), { banco(), relatorio, u"--pdf"_s, pdf });
            return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        };
        // The earlier export (an empty page), and the routing sheet where there is room:
        // readable, and larger than the whole file system.
        const QString anterior = aqui.filePath(u"anterior.pdf"_s);
        QVERIFY(exportar(u"Process_Flow_Etiqueta.rpt"_s, anterior));
        const QString com_espaco = aqui.filePath(u"com_espaco.pdf"_s);
        QVERIFY(exportar(u"Process_Flow.rpt"_s, com_espaco));
        QVERIFY(QFileInfo(com_espaco).size() > 24 * 1024);
        QProcess leitor;
        leitor.start(u"pdftotext"_s, { com_espaco, u"-"_s });
        QVERIFY(leitor.waitForFinished(60000));
        QVERIFY(QString::fromUtf8(leitor.readAllStandardOutput()).contains(u"GUILHOTINA"_s));

        const QString disco = aqui.filePath(u"disco"_s);
        QVERIFY(QDir().mkpath(disco));
        // $1 the mount point, $2 the earlier file, $3 and $4 where its copy and the mount
        // point's listing are left after the run; then the command.
        const QString roteiro = uR"(set -u
disco=$1; anterior=$2; depois=$3; lista=$4; shift 4
mount -t tmpfs -o size=24k tmpfs "$disco" || exit 97
[ $# -eq 0 ] && exit 0
cp "$anterior" "$disco/keep.pdf" || exit 98
"$@"
status=$?
cp "$disco/keep.pdf" "$depois" && ls -A "$disco" > "$lista" || exit 98
exit $status)"_s;
        const QStringList espaco = { u"-rm"_s,
                                     u"sh"_s,
                                     u"-c"_s,
                                     roteiro,
                                     u"sh"_s,
                                     disco,
                                     anterior,
                                     aqui.filePath(u"depois.pdf"_s),
                                     aqui.filePath(u"lista"_s) };
        QProcess ensaio;
        ensaio.start(u"unshare"_s, espaco);
        if (!ensaio.waitForFinished(30000) || ensaio.exitStatus() != QProcess::NormalExit || ensaio.exitCode() != 0)
            QSKIP(qPrintable(u"no tmpfs can be mounted here: "_s
                             + QString::fromLocal8Bit(ensaio.readAllStandardError())));

        const QString alvo = disco + u"/keep.pdf"_s;
        QProcess p;
        p.setProcessEnvironment(ambiente());
        p.start(u"unshare"_s,
                espaco
                    + QStringList { QStringLiteral(REPORT_PREVIEW_PATH), banco(), u"Process_Flow.rpt"_s, u"--pdf"_s,
                                    alvo });
        QVERIFY(p.waitForFinished(120000));
        const QString saida_de_erro = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QVERIFY2(p.exitCode() == 1, qPrintable(QString::number(p.exitCode()) + u"\n"_s + saida_de_erro));
        QVERIFY2(saida_de_erro.contains(u"Não foi possível gravar o arquivo %1: No space left on device"_s.arg(alvo)),
                 qPrintable(saida_de_erro));
        QFile antes(anterior), depois(aqui.filePath(u"depois.pdf"_s)), lista(aqui.filePath(u"lista"_s));
        QVERIFY(antes.open(QIODevice::ReadOnly) && depois.open(QIODevice::ReadOnly) && lista.open(QIODevice::ReadOnly));
        QCOMPARE(depois.readAll(), antes.readAll());
        QCOMPARE(lista.readAll(), QByteArray("keep.pdf\n"));
    }

    // Under a file-size limit (ulimit -f in the shell that starts it) the tool is not ended by
    // the signal: it says which file it could not write and why, with status 1, and leaves the
    // earlier file at the target as it was and nothing beside it. The limit may stop it at the
    // PDF, or already at the database's -shm (32 KB, made by the first connection to open the
    // file): that file is not called invalid. The demo's routing sheet is smaller than the -shm,
    // so for the PDF another connection holds the database open meanwhile, as a terminal does.
    void export_under_a_size_limit_keeps_the_earlier_file_data()
    {
        QTest::addColumn<bool>("held_open");
        QTest::addColumn<QString>("said"); // <alvo> the target, <banco> the database
        QTest::newRow("limit below the PDF") << true << u"Não foi possível gravar o arquivo <alvo>: File too large"_s;
        QTest::newRow("limit below the database's -shm")
            << false << u"Não foi possível abrir o banco de dados embutido <banco>: disk I/O error (File too large)"_s;
    }

    void export_under_a_size_limit_keeps_the_earlier_file()
    {
        QFETCH(bool, held_open);
        QFETCH(QString, said);
        QTemporaryDir aqui;
        QVERIFY(aqui.isValid());
        const QString alvo = aqui.filePath(u"roteiro.pdf"_s);
        // A copy of the demo with nothing beside it, as the first program to open it finds it (an
        // export leaves the -wal and -shm it made beside the demo).
        QTemporaryDir outra_pasta;
        QVERIFY(outra_pasta.isValid());
        const QString copia = outra_pasta.filePath(u"demo.db"_s);
        QVERIFY(QFile::copy(banco(), copia));
        // The export onto the target; with a limit, in a shell that sets it (bash: in KB).
        const auto exportar = [&](qint64 limite_kb) {
            QStringList argumentos { copia, u"Process_Flow.rpt"_s, u"--pdf"_s, alvo };
            QString programa = QStringLiteral(REPORT_PREVIEW_PATH);
            if (limite_kb > 0) {
                argumentos = QStringList { u"-c"_s, u"ulimit -f \"$1\" || exit 97; shift; exec \"$@\""_s, u"bash"_s,
                                           QString::number(limite_kb), programa }
                    + argumentos;
                programa = u"bash"_s;
            }
            QProcess p;
            p.setProcessEnvironment(ambiente());
            p.start(programa, argumentos);
            p.waitForFinished(120000);
            return Fim { p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                         QString::fromUtf8(p.readAllStandardError()) };
        };
        const Fim com_espaco = exportar(0);
        QVERIFY2(com_espaco.status == 0, qPrintable(com_espaco.erros));
        QFile anterior(alvo);
        QVERIFY(anterior.open(QIODevice::ReadOnly));
        const QByteArray antes = anterior.readAll();
        anterior.close();
        QVERIFY(antes.startsWith("%PDF-"));
        // A connection that only reads leaves the -wal and -shm it made: they go before the
        // limited export, which must make them again.
        QFile::remove(copia + u"-wal"_s);
        QFile::remove(copia + u"-shm"_s);
        QCOMPARE(na_pasta(outra_pasta.path()), QStringList { u"demo.db"_s });

        sqlite3* outra = nullptr;
        const auto fechar = qScopeGuard([&] { sqlite3_close_v2(outra); });
        if (held_open) {
            QCOMPARE(sqlite3_open_v2(QFile::encodeName(copia).constData(), &outra, SQLITE_OPEN_READWRITE, nullptr),
                     SQLITE_OK);
            QCOMPARE(sqlite3_exec(outra, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr), SQLITE_OK);
            QVERIFY(QFileInfo(copia + u"-shm"_s).size() >= 32 * 1024);
        }
        const qint64 limite_kb = held_open ? antes.size() / 2 / 1024 : 16;
        const Fim limitado = exportar(limite_kb);
        QVERIFY2(limitado.status != 97, "no limit could be set");
        QVERIFY2(limitado.status == 1,
                 qPrintable((limitado.status < 0 ? u"ended by a signal"_s : QString::number(limitado.status)) + u'\n'
                            + limitado.erros));
        QVERIFY2(limitado.erros.contains(said.replace(u"<alvo>"_s, alvo).replace(u"<banco>"_s, copia)),
                 qPrintable(limitado.erros));
        QVERIFY2(!limitado.erros.contains(u"válido"_s), qPrintable(limitado.erros));
        QVERIFY(anterior.open(QIODevice::ReadOnly));
        QCOMPARE(anterior.readAll(), antes);
        QCOMPARE(QDir(aqui.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList { u"roteiro.pdf"_s });
    }

    // A script exports where no screen may be: off screen, and with no display nor platform at
    // all, the export gives its PDF, or names what it refused on the error output and writes no
    // file; the reports come from a folder of the test's own, holding a copy of RQD.report
    // changed as the row says.
    void export_says_why_without_screen_data()
    {
        QTest::addColumn<QString>("relatorio");
        QTest::addColumn<QString>("de");
        QTest::addColumn<QString>("por");
        QTest::addColumn<QString>("tela");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("erros");
        for (const char* const onde : { "offscreen", "no display", "no server", "xcb named", "-platform xcb" }) {
            const QString tela = QString::fromLatin1(onde);
            QTest::addRow("good report, %s", onde) << u"Bom"_s << QString() << QString() << tela << 0 << QStringList {};
            QTest::addRow("margin nan, %s", onde)
                << u"Margem"_s << u"page A4 portrait margin 15"_s << u"page A4 portrait margin nan"_s << tela << 1
                << QStringList { u"Margem.report:5:"_s, u"\"nan\""_s, u"0 até 10000 mm"_s };
            QTest::addRow("height inf, %s", onde)
                << u"Altura"_s << u"section detail height 70"_s << u"section detail height inf"_s << tela << 1
                << QStringList { u"Altura.report:23:"_s, u"\"inf\""_s, u"0 até 10000 mm"_s };
            QTest::addRow("unknown word, %s", onde)
                << u"Palavra"_s << u"title RQD"_s << u"titel RQD"_s << tela << 1
                << QStringList { u"Palavra.report:4:"_s, u"palavra desconhecida \"titel\""_s };
            QTest::addRow("no such report, %s", onde)
                << u"Nenhum"_s << QString() << QString() << tela << 1
                << QStringList { u"Relatório Não Encontrado!"_s, u"Nenhum.report"_s };
            // A file of 0 bytes: no blank page passed off as the report.
            QTest::addRow("empty file, %s", onde)
                << u"Vazio"_s << QString() << QString() << tela << 1
                << QStringList { u"O relatório Vazio.report não foi lido: não tem seções."_s };
        }
    }

    void export_says_why_without_screen()
    {
        QFETCH(QString, relatorio);
        QFETCH(QString, de);
        QFETCH(QString, por);
        QFETCH(QString, tela);
        QFETCH(int, status);
        QFETCH(QStringList, erros);

        QTemporaryDir aqui;
        QVERIFY(aqui.isValid());
        const QString relatorios = aqui.filePath(u"relatorios"_s);
        QVERIFY(QDir().mkpath(relatorios) && QDir().mkpath(aqui.filePath(u"config/Orvenar"_s)));
        {
            QFile ini(aqui.filePath(u"config/Orvenar/Coletor.ini"_s));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write("[relatorios]\npasta_rede=" + relatorios.toUtf8() + '\n');
        }
        if (relatorio != u"Nenhum") {
            QFile modelo(QStringLiteral(REPORT_FILES_DIR "/RQD.report"));
            QVERIFY(modelo.open(QIODevice::ReadOnly));
            QString texto = QString::fromUtf8(modelo.readAll());
            if (!de.isEmpty()) {
                QCOMPARE(texto.count(de), 1);
                texto.replace(de, por);
            }
            if (relatorio == u"Vazio")
                texto.clear();
            QFile copia(relatorios + u'/' + relatorio + u".report"_s);
            QVERIFY(copia.open(QIODevice::WriteOnly));
            copia.write(texto.toUtf8());
        }

        QProcessEnvironment env = sem_tela(ambiente(), tela);
        env.insert(u"XDG_CONFIG_HOME"_s, aqui.filePath(u"config"_s));
        const QString pdf = aqui.filePath(u"saida.pdf"_s);
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(REPORT_PREVIEW_PATH),
                sem_tela_argumentos(tela) + QStringList { banco(), relatorio + u".rpt"_s, u"--pdf"_s, pdf });
        if (!p.waitForFinished(10000)) {
            p.kill();
            p.waitForFinished();
            QFAIL("the export was still running after 10 s");
        }
        const QString saida_de_erro = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QVERIFY2(p.exitCode() == status, qPrintable(QString::number(p.exitCode()) + u"\n"_s + saida_de_erro));
        for (const QString& e : std::as_const(erros))
            QVERIFY2(saida_de_erro.contains(e), qPrintable(e + u"\n---\n"_s + saida_de_erro));
        // Said once: not by a box's stand-in and again by the tool.
        if (!erros.isEmpty())
            QVERIFY2(saida_de_erro.count(erros.first()) == 1, qPrintable(saida_de_erro));
        QFile arquivo(pdf);
        if (status != 0) {
            QVERIFY2(!arquivo.exists(), qPrintable(pdf));
            return;
        }
        QVERIFY2(arquivo.open(QIODevice::ReadOnly), qPrintable(pdf));
        QCOMPARE(arquivo.read(5), QByteArray("%PDF-"));
    }

    // The preview needs a screen: without one the tool, and the demo script before it installs or
    // builds anything, say in one line that the PDF export needs none, and end with status 2
    // rather than Qt's abort. The script's installing and building tools are stand-ins here that
    // note that they ran.
    void preview_without_screen_data()
    {
        QTest::addColumn<bool>("script");
        QTest::addColumn<QString>("tela");
        QTest::addColumn<QString>("linha");
        const QString pede_pdf = u"a visualização precisa de uma tela, a exportação para PDF não: "_s;
        QTest::newRow("tool, display without a server")
            << false << u"no server"_s
            << u"report-preview: não foi possível conectar à tela X \"%1\"; "_s + pede_pdf
                + u"report-preview <banco de dados> <relatório> --pdf <arquivo de saída>"_s;
        QTest::newRow("tool, no display")
            << false << u"no display"_s
            << u"report-preview: não foi possível conectar à tela X (DISPLAY não definido); "_s + pede_pdf
                + u"report-preview <banco de dados> <relatório> --pdf <arquivo de saída>"_s;
        QTest::newRow("script, no display")
            << true << u"no display"_s
            << u"report-demo: DISPLAY não definido; "_s + pede_pdf + u"scripts/report-demo [RELATÓRIO] arquivo.pdf"_s;
    }

    void preview_without_screen()
    {
        QFETCH(bool, script);
        QFETCH(QString, tela);
        QFETCH(QString, linha);
        QTemporaryDir aqui;
        QVERIFY(aqui.isValid());
        QProcessEnvironment env = sem_tela(ambiente(), tela);
        const QString ferramentas = aqui.filePath(u"ferramentas"_s);
        const QString rodaram = aqui.filePath(u"rodaram"_s);
        if (script) {
            QVERIFY(QDir().mkpath(ferramentas));
            for (const QString& nome :
                 { u"cmake"_s, u"ninja"_s, u"dpkg-query"_s, u"apt-get"_s, u"sudo"_s, u"locale"_s, u"locale-gen"_s }) {
                QFile f(ferramentas + u'/' + nome);
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write("#!/bin/sh\necho " + nome.toUtf8() + " >> '" + rodaram.toUtf8() + "'\nexit 1\n");
                f.close();
                QVERIFY(f.setPermissions(f.permissions() | QFileDevice::ExeOwner));
            }
            env.insert(u"PATH"_s, ferramentas + u':' + env.value(u"PATH"_s));
            env.insert(u"COLETOR_BUILD_DIR"_s, aqui.filePath(u"build"_s));
            env.insert(u"COLETOR_DATA"_s, aqui.filePath(u"dados"_s));
        }
        if (tela == u"no server")
            linha = linha.arg(env.value(u"DISPLAY"_s));
        QProcess p;
        p.setProcessEnvironment(env);
        if (script)
            p.start(QStringLiteral(REPORT_FILES_DIR "/../../scripts/report-demo"), {});
        else
            p.start(QStringLiteral(REPORT_PREVIEW_PATH), { banco(), u"RQD.rpt"_s });
        if (!p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished();
            QFAIL("still running after 30 s");
        }
        const QString saida_de_erro = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(p.exitStatus() == QProcess::NormalExit, qPrintable(saida_de_erro));
        QVERIFY2(p.exitCode() == 2, qPrintable(QString::number(p.exitCode()) + u"\n"_s + saida_de_erro));
        QCOMPARE(saida_de_erro.split(u'\n', Qt::SkipEmptyParts), QStringList { linha });
        if (script) {
            QFile registro(rodaram);
            const QString ferramentas_que_rodaram
                = registro.open(QIODevice::ReadOnly) ? QString::fromUtf8(registro.readAll()) : QString();
            QVERIFY2(ferramentas_que_rodaram.isEmpty(), qPrintable(ferramentas_que_rodaram));
            QVERIFY(!QFile::exists(aqui.filePath(u"build"_s)) && !QFile::exists(aqui.filePath(u"dados"_s)));
        }
    }

    // A wrong command line is told apart from a refused report, with no display either, whatever
    // platform is named: only the preview tries a display.
    void wrong_command_line_data()
    {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<QString>("tela");
        for (const char* const onde : { "no display", "xcb named", "-platform xcb" }) {
            const QString tela = QString::fromLatin1(onde);
            QTest::addRow("nothing, %s", onde) << QStringList {} << tela;
            QTest::addRow("no output file, %s", onde) << QStringList { u"demo.db"_s, u"RQD.rpt"_s, u"--pdf"_s } << tela;
            QTest::addRow("unknown option, %s", onde)
                << QStringList { u"demo.db"_s, u"RQD.rpt"_s, u"--png"_s, u"x.png"_s } << tela;
        }
    }

    void wrong_command_line()
    {
        QFETCH(QStringList, argumentos);
        QFETCH(QString, tela);
        QProcess p;
        p.setProcessEnvironment(sem_tela(ambiente(), tela));
        p.start(QStringLiteral(REPORT_PREVIEW_PATH), sem_tela_argumentos(tela) + argumentos);
        QVERIFY(p.waitForFinished(10000));
        const QString saida_de_erro = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QVERIFY2(p.exitCode() == 2, qPrintable(QString::number(p.exitCode()) + u"\n"_s + saida_de_erro));
        QVERIFY2(saida_de_erro.contains(u"uso: report-preview"_s), qPrintable(saida_de_erro));
    }
};

QTEST_MAIN(TestReportPreview)

#include "tst_report_preview.moc"
