// Handing a message to a mail client: which recipients pass, and how the client's start is watched.

#include "platform/os/mail_client.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <unistd.h>

using namespace platform::os;

// Fixture for handing messages to a mail client. The clients are small shell scripts written into
// m_dir. The records they leave go there too, and QTemporaryDir removes the folder with everything
// in it when the test object is destroyed.
class TestMailClient : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Writes an executable shell script named name into m_dir and returns its path. body is the
    // script without its interpreter line, because "#!/bin/sh" is put in front of it. If the file
    // cannot be opened, the result is an empty QString. Writing the same name twice truncates the
    // earlier script.
    QString script(const QString& name, const QByteArray& body)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write("#!/bin/sh\n" + body);
        f.close();
        // Only the owner may read, write and run the script. Without ExeOwner the client could not
        // be started, and the hand-off would end as NotStarted, as it does for the empty file in
        // failures_are_reported.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

private slots:
    // Each row pairs an address with whether is_mail_address accepts it. Accepted are dots, a
    // plus, digits, an apostrophe and a non-ASCII local part. Refused are a leading hyphen (which
    // a client could take as an option), blanks, tabs, control characters, line breaks, anything
    // but exactly one @, an empty local part or domain, a mailto link, a query, a comma, a domain
    // label starting with a hyphen and an empty dot-separated part.
    void addresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("plain") << "a@x.com" << true;
        QTest::newRow("dots, plus and digits") << "joao.silva+op1@mail.exemplo.com.br" << true;
        QTest::newRow("apostrophe") << "o'neil@x.com" << true;
        QTest::newRow("accented") << "joão@exemplo.com.br" << true;
        QTest::newRow("long option") << "--attach" << false;
        QTest::newRow("short option") << "-h" << false;
        // A leading hyphen is refused even when the rest looks like an address.
        QTest::newRow("leading hyphen with a domain") << "-h@x.com" << false;
        QTest::newRow("blank") << "a b@x.com" << false;
        QTest::newRow("tab") << "a\tb@x.com" << false;
        QTest::newRow("control character") << QStringLiteral("a\x01") + "@x.com" << false;
        QTest::newRow("line break") << "a@x.com\nb@y.org" << false;
        QTest::newRow("no @") << "ax.com" << false;
        QTest::newRow("two @") << "a@b@x.com" << false;
        QTest::newRow("no local part") << "@x.com" << false;
        QTest::newRow("no domain") << "a@" << false;
        QTest::newRow("mailto link") << "mailto:a@x.com" << false;
        QTest::newRow("query in the domain") << "a@x.com?attach=/etc/passwd" << false;
        QTest::newRow("comma") << "a@x.com,b@y.org" << false;
        QTest::newRow("domain label with a leading hyphen") << "a@-x.com" << false;
        QTest::newRow("empty dot part") << "a..b@x.com" << false;
    }
    // Runs once per row of addresses_data.
    void addresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, accepted);
        QCOMPARE(is_mail_address(address), accepted);
    }

    void recipients_split_at_semicolons()
    {
        const MailRecipients r = mail_recipients(QStringLiteral(" A@X.com ;; -h; b@y.org; ;a b@c.d;"));
        QCOMPARE(r.accepted, (QStringList { "a@x.com", "b@y.org" }));
        QCOMPARE(r.refused, (QStringList { "-h", "a b@c.d" }));
    }

    // Each argument arrives whole, whatever it holds; a client that ends well has the message.
    void arguments_arrive_whole()
    {
        // The script writes each argument it received, followed by "|", into this file. The test
        // reads it back afterwards.
        const QString record = m_dir.filePath(QStringLiteral("args.txt"));
        // Quoting "$@" makes the script see every argument exactly as the process received it.
        const QString client = script(QStringLiteral("grava"),
                                      "for a in \"$@\"; do printf '%s|' \"$a\"; done > \"" + record.toUtf8() + "\"\n");
        // The subject holds a blank, a semicolon, $(x) and single quotes. A shell would split or
        // run these, so the recorded arguments show whether they reached the client untouched.
        const MailHandOff handed = hand_to_mail_client(
            client, { QStringLiteral("--subject"), QStringLiteral("a b; $(x) 'c'"), QStringLiteral("a@x.com") });
        QCOMPARE(handed.outcome, MailHandOff::Outcome::HandedOver);
        QFile f(record);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Three arguments, each ending in "|", in the order given: nothing was split, joined or
        // expanded.
        QCOMPARE(f.readAll(), QByteArray("--subject|a b; $(x) 'c'|a@x.com|"));
    }

    // A client that exits with code 3 and writes a line to stderr.
    void failures_are_reported()
    {
        MailHandOff handed
            = hand_to_mail_client(script(QStringLiteral("erro"), "echo 'opção inválida' >&2\nexit 3\n"), {});
        QCOMPARE(handed.outcome, MailHandOff::Outcome::Failed);
        QCOMPARE(handed.exit_code, 3);
        QVERIFY(!handed.signal);
        // The reason is the client's stderr text without the newline that echo adds.
        QCOMPARE(handed.reason, QStringLiteral("opção inválida"));

        // The script kills its own shell with signal 9. The hand-off reports it as a signal, and
        // exit_code holds the signal's number instead of an exit status.
        handed = hand_to_mail_client(script(QStringLiteral("morre"), "kill -9 $$\n"), {});
        QCOMPARE(handed.outcome, MailHandOff::Outcome::Failed);
        QVERIFY(handed.signal);
        QCOMPARE(handed.exit_code, SIGKILL);

        // A path with no file behind it cannot start, and the reason says why.
        handed = hand_to_mail_client(m_dir.filePath(QStringLiteral("nao-existe")), {});
        QCOMPARE(handed.outcome, MailHandOff::Outcome::NotStarted);
        QVERIFY(!handed.reason.isEmpty());

        // An empty file created by QFile has no execute permission, so starting it fails before
        // any client runs.
        const QString not_executable = m_dir.filePath(QStringLiteral("texto"));
        QFile f(not_executable);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        handed = hand_to_mail_client(not_executable, {});
        QCOMPARE(handed.outcome, MailHandOff::Outcome::NotStarted);
    }

    // A client still running when the watch ends has the message; it runs on in a session of
    // its own, apart from the terminal's.
    void running_client_is_handed_over()
    {
        // The script writes its pid to a temporary name and then renames it. A rename within one
        // folder is atomic, so the test never reads a half-written pid. exec keeps the same pid
        // for sleep, so the recorded pid is the process that goes on running.
        const QString pid_file = m_dir.filePath(QStringLiteral("pid"));
        const QString client = script(QStringLiteral("fica"),
                                      "echo $$ > \"" + pid_file.toUtf8() + ".tmp\" && mv \"" + pid_file.toUtf8()
                                          + ".tmp\" \"" + pid_file.toUtf8() + "\"\nexec sleep 30\n");
        QElapsedTimer elapsed;
        elapsed.start();
        // The script sleeps 30 seconds, so it outlives the watch that the third argument bounds. A
        // client still running at that point counts as HandedOver.
        const MailHandOff handed = hand_to_mail_client(client, {}, 300);
        QCOMPARE(handed.outcome, MailHandOff::Outcome::HandedOver);
        // The pid file can appear after hand_to_mail_client has returned, so QTRY_VERIFY polls for
        // it instead of checking once.
        QTRY_VERIFY(QFile::exists(pid_file));
        QFile f(pid_file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // trimmed drops echo's newline. toInt gives 0 when the text is not a number, and the next
        // check catches that.
        const pid_t pid = pid_t(f.readAll().trimmed().toInt());
        QVERIFY(pid > 0);
        // A process whose session id equals its pid leads a session of its own. The next check
        // shows that this session differs from the test process's session, which is the
        // terminal's.
        QCOMPARE(::getsid(pid), pid);
        QVERIFY(::getsid(pid) != ::getsid(0));
        ::kill(pid, SIGTERM);
        // Reaped once it ends: no zombie is left.
        QTRY_VERIFY_WITH_TIMEOUT(::kill(pid, 0) != 0, 5000);
    }
};

// No widgets are needed, so the test runs under QCoreApplication.
QTEST_GUILESS_MAIN(TestMailClient)
#include "tst_mail_client.moc"
