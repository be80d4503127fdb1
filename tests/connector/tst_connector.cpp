// The connector stand-in: the database list for the right token, nothing otherwise.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

// Runs a connector program, copied into a temporary folder as NUVRALINK.EXE, against a
// configuration file nuvralink.conf written beside it, and checks what it prints and how it exits.
// initTestCase makes the shared copy once. Before each case, write_conf rewrites the shared
// configuration, and run then starts the copy with one argument and returns its standard output
// and exit code. For the matching token, the expected result is the configured database lines and
// exit code 0. Any refusal gives exit code 1 with nothing on standard output. The
// unreadable-configuration cases build their own folder and copy, so their permission and owner
// changes never touch the shared folder.
class TestConnector : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString exe;

    // The file is truncated so a shorter configuration in a later case leaves no tail of an
    // earlier one; the permissions are applied only after the content is written and closed.
    void write_conf(const QByteArray& content, QFileDevice::Permissions permissions)
    {
        QFile conf(dir.filePath(QStringLiteral("nuvralink.conf")));
        QVERIFY(conf.open(QIODevice::WriteOnly | QIODevice::Truncate));
        conf.write(content);
        conf.close();
        QVERIFY(conf.setPermissions(permissions));
    }

    // Standard error is left unread here, so callers can check only the output and the exit code.
    std::pair<QByteArray, int> run(const QString& argument)
    {
        QProcess p;
        p.start(exe, { argument });
        p.waitForFinished();
        return { p.readAllStandardOutput(), p.exitCode() };
    }

private slots:
    void initTestCase()
    {
        exe = dir.filePath(QStringLiteral("NUVRALINK.EXE"));
        // CONNECTOR_PATH comes from the build; working on a copy means the configuration the
        // program finds beside itself is the one in this temporary folder.
        QVERIFY(QFile::copy(QStringLiteral(CONNECTOR_PATH), exe));
    }

    void lists_the_databases_for_the_right_token()
    {
        write_conf(
            "# comment\ntoken=ABC123\ndatabase=Demonstração|embedded:/tmp/d.db|DEMO||\ndatabase=Prod|srv|PROD|sa|x\n",
            QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // The argument is the prefix /msgid:GET_DBS_ followed by a token; ABC123 matches the
        // token= line written above.
        const auto [out, code] = run(QStringLiteral("/msgid:GET_DBS_ABC123"));
        QCOMPARE(code, 0);
        // Each database= value comes back verbatim in file order, empty fields and non-ASCII bytes
        // included, each ending in CRLF; the comment line and the token line are not echoed.
        QCOMPARE(out, QByteArray("Demonstração|embedded:/tmp/d.db|DEMO||\r\nProd|srv|PROD|sa|x\r\n"));
    }

    // Only a configuration that is not there is called missing; one that is there but cannot be
    // read (in a folder the user may not enter, not readable, a folder in its place) names the
    // system's reason. Permissions are tried as nobody where the test runs as root.
    void a_configuration_it_cannot_read_says_why_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("said"); // %1: the configuration's path
        QTest::newRow("missing") << "missing" << QStringLiteral("NUVRALINK: configuração ausente: %1\n");
        // A link whose target does not exist counts as missing, just like no file at all.
        QTest::newRow("dangling link") << "dangling" << QStringLiteral("NUVRALINK: configuração ausente: %1\n");
        QTest::newRow("in a folder the user may not enter")
            << "closed folder" << QStringLiteral("NUVRALINK: não foi possível ler %1: Permission denied\n");
        QTest::newRow("not readable") << "unreadable"
                                      << QStringLiteral("NUVRALINK: não foi possível ler %1: Permission denied\n");
        // Only the prefix up to the colon is fixed, since the system's wording for reading a
        // folder is not pinned here.
        QTest::newRow("a folder in its place") << "folder" << QStringLiteral("NUVRALINK: não foi possível ler %1: ");
    }

    // Each row uses its own folder and program copy, so chown and removed permissions cannot leak
    // into the shared folder or into the next row.
    void a_configuration_it_cannot_read_says_why()
    {
        QFETCH(QString, kind);
        QFETCH(QString, said);
        QTemporaryDir here;
        const QString program = here.filePath(QStringLiteral("NUVRALINK.EXE"));
        QVERIFY(QFile::copy(exe, program));
        const QString conf = here.filePath(QStringLiteral("nuvralink.conf"));
        const QString elsewhere = here.filePath(QStringLiteral("fechada"));
        const QByteArray content = "token=ABC123\ndatabase=Prod|srv|PROD|sa|x\n";
        if (kind == QLatin1String("dangling")) {
            // The link points into fechada, which this row never creates.
            QVERIFY(QFile::link(elsewhere + QStringLiteral("/nuvralink.conf"), conf));
        } else if (kind == QLatin1String("closed folder")) {
            QVERIFY(QDir().mkpath(elsewhere));
            QFile target(elsewhere + QStringLiteral("/nuvralink.conf"));
            QVERIFY(target.open(QIODevice::WriteOnly));
            target.write(content);
            target.close();
            QVERIFY(target.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
            // The configuration is a link to a real, owner-readable file; only the folder holding
            // that file is closed, at the step further down.
            QVERIFY(QFile::link(target.fileName(), conf));
        } else if (kind == QLatin1String("unreadable")) {
            QFile file(conf);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
            file.close();
            // The owner may write but not read the file, so opening it for reading must fail.
            QVERIFY(file.setPermissions(QFileDevice::WriteOwner));
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(conf));
            // The folder gets full owner rights, so the failure comes from it being a folder and
            // not from its permissions.
            QVERIFY(
                QFile::setPermissions(conf, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        }
        // Search permission is removed only after the target file and link exist, because creating
        // them needs that permission.
        if (kind == QLatin1String("closed folder"))
            QVERIFY(QFile::setPermissions(elsewhere, QFileDevice::ReadOwner | QFileDevice::WriteOwner));

        QProcess p;
        const QString argument = QStringLiteral("/msgid:GET_DBS_ABC123");
        // Root ignores permission bits, so these two rows run the copy as nobody through setpriv;
        // chown -h changes the links themselves, and -R covers everything under here.
        if ((kind == QLatin1String("closed folder") || kind == QLatin1String("unreadable")) && ::geteuid() == 0) {
            // Root reads whatever the bits say: the connector runs as nobody, the files its own.
            QVERIFY(QProcess::execute(QStringLiteral("chown"),
                                      { QStringLiteral("-hR"), QStringLiteral("nobody"), here.path() })
                    == 0);
            p.start(QStringLiteral("setpriv"),
                    { QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                      QStringLiteral("--clear-groups"), program, argument });
        } else {
            p.start(program, { argument });
        }
        QVERIFY(p.waitForFinished());
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitCode(), 1);
        QVERIFY(p.readAllStandardOutput().isEmpty());
        // The %1 in said becomes the configuration's path; startsWith lets the folder row carry
        // any system message after its prefix.
        QVERIFY2(err.startsWith(said.arg(conf)), qPrintable(err));
        // Restores search permission on fechada so the temporary folder can be removed; in rows
        // without fechada the call simply fails and is ignored.
        QFile::setPermissions(elsewhere, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void refuses_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<bool>("open_to_others");
        QTest::newRow("wrong token") << "/msgid:GET_DBS_ABC124" << false;
        // A token that only begins with the configured one must not match.
        QTest::newRow("longer token") << "/msgid:GET_DBS_ABC1234" << false;
        // An empty token is refused even though the configuration has a token.
        QTest::newRow("no token") << "/msgid:GET_DBS_" << false;
        QTest::newRow("other message") << "/msgid:OTHER" << false;
        // The right token is still refused when the configuration is readable by others.
        QTest::newRow("configuration readable by others") << "/msgid:GET_DBS_ABC123" << true;
    }

    void refuses()
    {
        QFETCH(QString, argument);
        QFETCH(bool, open_to_others);
        // Owner-only read and write is the mode the accepting case uses; only the last row adds
        // ReadOther.
        QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        if (open_to_others)
            permissions |= QFileDevice::ReadOther;
        write_conf("token=ABC123\ndatabase=Prod|srv|PROD|sa|x\n", permissions);
        const auto [out, code] = run(argument);
        QCOMPARE(code, 1);
        QVERIFY(out.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestConnector)
#include "tst_connector.moc"
