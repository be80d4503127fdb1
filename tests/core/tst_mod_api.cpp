// Running outside programs: captured output, failures to start, exit codes.
#include "core/mod_API.h"
#include "platform/Error.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

class TestModApi : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString script; // in a folder with blanks, so the command line must quote it

    QString quoted_script() const { return u'"' + script + u'"'; }

    // Reads /proc/<pid>/stat, where the state letter follows the ") " that closes the command
    // name. The last ')' is used because the name may itself hold parentheses. For example, in
    // "123 (sleep) S ..." the ')' is at index 10, so mid(12, 1) is "S" and the process counts as
    // running. A missing file counts as gone, a "Z" state counts as not running, and a line with
    // no ')' counts as running.
    static bool running(const QByteArray& pid)
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid)));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        return close < 0 || line.mid(close + 2, 1) != "Z";
    }

    // Because QVERIFY inside a void helper returns only from the helper, a failure here marks the
    // test failed while the caller goes on. The owner-execute bits are what let the script be
    // started directly by its path.
    void write_file(const QString& path, const QByteArray& bytes, bool executable)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        if (executable)
            QVERIFY(f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeUser));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("pasta com brancos")));
        script = dir.filePath(QStringLiteral("pasta com brancos/programa.sh"));
        // The first argument picks a case. args prints $2, $3 and the argument count, then CRLF.
        // mixed interleaves CRLF lines on standard output with an LF line on standard error. cat
        // copies a file and exit exits with the given code. family backgrounds a sleep, appends
        // its pid and then the shell's pid to a file, and replaces itself with sleep. wait polls
        // up to 1000 times at 10 ms for a file and exits 3 if it never appears.
        write_file(script,
                   "#!/bin/sh\n"
                   "case \"$1\" in\n"
                   "  args) printf '%s|%s|%s\\r\\n' \"$2\" \"$3\" \"$#\" ;;\n"
                   "  mixed) printf 'out1\\r\\n'; printf 'err1\\n' >&2; printf 'out2\\r\\n' ;;\n"
                   "  cat) cat \"$2\" ;;\n"
                   "  exit) exit \"$2\" ;;\n"
                   "  family) sleep 60 & echo $! > \"$2\"; echo $$ >> \"$2\"; exec sleep 60 ;;\n"
                   "  wait) n=0; while [ ! -e \"$2\" ] && [ $n -lt 1000 ]; do sleep 0.01; n=$((n+1)); done;\n"
                   "        [ -e \"$2\" ] || exit 3 ;;\n"
                   "esac\n",
                   true);
    }

    // Returns the OEM code page to its default (an empty name) after every test, because a setting
    // made by one test would otherwise carry into the next.
    void cleanup() { QVERIFY(mod_API::Definir_Pagina_Codigo_OEM(QString())); }

    void captures_the_outputs_asked_data()
    {
        QTest::addColumn<bool>("out");
        QTest::addColumn<bool>("err");
        QTest::addColumn<QString>("expected");
        QTest::newRow("standard output only") << true << false << QStringLiteral("out1\r\nout2\r\n");
        QTest::newRow("standard error only") << false << true << QStringLiteral("err1\n");
        // Both streams are expected in the order the script writes them, each line keeping its own
        // ending, so CRLF and LF sit side by side.
        QTest::newRow("both, as written") << true << true << QStringLiteral("out1\r\nerr1\nout2\r\n");
    }

    void captures_the_outputs_asked()
    {
        QFETCH(bool, out);
        QFETCH(bool, err);
        QFETCH(QString, expected);
        QString command = quoted_script() + QStringLiteral(" mixed");
        QCOMPARE(mod_API::Executar_Capturar_Saida(command, out, err, true), expected);
    }

    void arguments_arrive_whole_and_no_shell_runs_them()
    {
        const QString marker = dir.filePath(QStringLiteral("marca"));
        // The script should receive five arguments: args, /msgid:..., the quoted "a & b" as one
        // argument, ;touch and the quoted marker path, which gives the "|5". If a shell ran the
        // line, ";touch" would create the marker file.
        QString command
            = quoted_script() + QStringLiteral(" args /msgid:GET_DBS_ABC123 \"a & b\" ;touch \"") + marker + u'"';
        // The copy lets the test check afterwards that the call left the caller's string as it
        // was.
        const QString before = command;
        QCOMPARE(mod_API::Executar_Capturar_Saida(command, true, false, true),
                 QStringLiteral("/msgid:GET_DBS_ABC123|a & b|5\r\n"));
        QCOMPARE(command, before);
        QVERIFY(!QFile::exists(marker));
    }

    void decodes_with_the_code_page_data()
    {
        QTest::addColumn<QString>("code_page");
        QTest::addColumn<bool>("convert");
        QTest::addColumn<QByteArray>("bytes");
        // Every row holds bytes that should come out as "ação" under the code page it names. The
        // last row sets IBM850 but turns conversion off, so the UTF-8 bytes decode under the
        // system encoding.
        QTest::newRow("default UTF-8") << QString() << true << QByteArray("a\xc3\xa7\xc3\xa3o");
        QTest::newRow("console code page 850") << QStringLiteral("IBM850") << true << QByteArray("a\x87\xc6o");
        QTest::newRow("Latin-1") << QStringLiteral("ISO-8859-1") << true << QByteArray("a\xe7\xe3o");
        QTest::newRow("no conversion: the system's encoding")
            << QStringLiteral("IBM850") << false << QByteArray("a\xc3\xa7\xc3\xa3o");
    }

    void decodes_with_the_code_page()
    {
        QFETCH(QString, code_page);
        QFETCH(bool, convert);
        QFETCH(QByteArray, bytes);
        // The tests run under a UTF-8 locale, so "the system's encoding" is UTF-8 here.
        const QString file = dir.filePath(QStringLiteral("saida.bin"));
        write_file(file, bytes, false);
        QVERIFY(mod_API::Definir_Pagina_Codigo_OEM(code_page));
        QString command = quoted_script() + QStringLiteral(" cat \"") + file + u'"';
        QCOMPARE(mod_API::Executar_Capturar_Saida(command, true, false, convert), QStringLiteral("ação"));
    }

    void unknown_code_page_keeps_the_one_in_use()
    {
        QVERIFY(mod_API::Definir_Pagina_Codigo_OEM(QStringLiteral("IBM850")));
        // A name that is not recognised makes the setter return false and leaves IBM850 in effect.
        QVERIFY(!mod_API::Definir_Pagina_Codigo_OEM(QStringLiteral("nao-existe-42")));
        QCOMPARE(mod_API::Pagina_Codigo_OEM(), QStringLiteral("IBM850"));
    }

    void program_that_does_not_start_data()
    {
        QTest::addColumn<QString>("command");
        // The three rows are a quoted path to a file that does not exist (followed by an
        // argument), a file without execute permission, and a line made only of blanks.
        QTest::newRow("missing") << u'"' + dir.filePath(QStringLiteral("nao existe.exe")) + QStringLiteral("\" /x");
        QTest::newRow("not executable") << dir.filePath(QStringLiteral("saida.bin"));
        QTest::newRow("empty command line") << QStringLiteral("   ");
    }

    void program_that_does_not_start()
    {
        QFETCH(QString, command);
        // Rewritten for every row so the "not executable" row always finds an existing file
        // without the execute bit.
        write_file(dir.filePath(QStringLiteral("saida.bin")), "x", false);
        // The capture call reports a start failure as its returned text, whereas Executar_Aguardar
        // raises platform::Error for the same command line.
        QCOMPARE(mod_API::Executar_Capturar_Saida(command, true, true, false),
                 QStringLiteral("Failed to create process, check the path of the command line."));
        QVERIFY_THROWS_EXCEPTION(platform::Error, mod_API::Executar_Aguardar(command, true, 1));
    }

    void neither_output_is_error_5()
    {
        QString command = quoted_script() + QStringLiteral(" mixed");
        try {
            mod_API::Executar_Capturar_Saida(command, false, false, false);
            QFAIL("no error raised");
        } catch (const platform::Error& e) {
            QCOMPARE(e.number(), 5);
            QCOMPARE(e.description(), QStringLiteral("Chamada de procedimento ou argumento inválido."));
        }
    }

    void waits_for_the_exit_code_data()
    {
        QTest::addColumn<bool>("block");
        QTest::addColumn<int>("code");
        QTest::newRow("blocking, 0") << true << 0;
        QTest::newRow("blocking, 1") << true << 1;
        QTest::newRow("letting events run, 0") << false << 0;
        QTest::newRow("letting events run, 1") << false << 1;
    }

    void waits_for_the_exit_code()
    {
        QFETCH(bool, block);
        QFETCH(int, code);
        // Executar_Aguardar should return the program's exit code whether it blocks or lets events
        // run.
        QCOMPARE(mod_API::Executar_Aguardar(quoted_script() + QStringLiteral(" exit %1").arg(code), block, 1), code);
    }

    void events_run_while_waiting()
    {
        // The program ends only once a queued event has run in this process during the wait.
        const QString signal = dir.filePath(QStringLiteral("sinal"));
        // A zero-delay timer fires only when the event loop runs. The script exits 3 if the file
        // never appears, so a result of 0 shows the wait with block false processed queued events.
        QTimer::singleShot(0, this, [&] {
            QFile f(signal);
            QVERIFY(f.open(QIODevice::WriteOnly));
        });
        QCOMPARE(mod_API::Executar_Aguardar(quoted_script() + QStringLiteral(" wait \"") + signal + u'"', false, 0), 0);
    }

    void a_program_stopped_at_its_time_limit_leaves_no_child_running()
    {
        const mod_API::LimitesCaptura before = mod_API::Limites_Captura_Atuais();
        // Only the first limit is lowered, to 1000, and the byte limit is kept. The family script
        // never ends by itself, so only the limit can stop it.
        mod_API::Definir_Limites_Captura({ 1000, before.bytes });
        const QString pids_file = dir.filePath(QStringLiteral("pids"));
        QString command = quoted_script() + QStringLiteral(" family \"") + pids_file + u'"';
        mod_API::ResultadoCaptura result;
        mod_API::Executar_Capturar_Saida(command, true, false, false, &result);
        // Limits are restored before any check, because a failing QVERIFY returns and would
        // otherwise leave them lowered for later tests.
        mod_API::Definir_Limites_Captura(before);
        QVERIFY(result.tempo_esgotado);

        QFile file(pids_file);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The first two lines are the background sleep's pid and then the shell's pid, which exec
        // turned into the second sleep. Both must have stopped.
        const QList<QByteArray> pids = file.readAll().split('\n');
        QVERIFY(pids.size() >= 2);
        for (int i = 0; i < 2; ++i) {
            const QByteArray pid = pids[i].trimmed();
            QVERIFY(!pid.isEmpty());
            // Gone, or a zombie waiting for the system to reap it: either way not running.
            QTRY_VERIFY2_WITH_TIMEOUT(!running(pid), pid.constData(), 5000);
        }
    }

    void temporary_folder_ends_in_a_separator()
    {
        const bool had = qEnvironmentVariableIsSet("TMPDIR");
        const QByteArray old = qgetenv("TMPDIR");
        qputenv("TMPDIR", dir.path().toUtf8());
        const QString folder = mod_API::Pasta_Temporaria();
        // TMPDIR is put back before the comparison, because a failing QCOMPARE returns and would
        // leave it pointing at the test folder.
        if (had)
            qputenv("TMPDIR", old);
        else
            qunsetenv("TMPDIR");
        // Expects the cleaned path with exactly one trailing '/'.
        QCOMPARE(folder, QDir::cleanPath(dir.path()) + u'/');
    }
};

QTEST_GUILESS_MAIN(TestModApi)
#include "tst_mod_api.moc"
