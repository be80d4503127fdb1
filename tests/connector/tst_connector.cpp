// The connector stand-in: the database list for the right token, nothing otherwise.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestConnector : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString exe;

    void write_conf(const QByteArray& content, QFileDevice::Permissions permissions)
    {
        QFile conf(dir.filePath(QStringLiteral("nuvralink.conf")));
        QVERIFY(conf.open(QIODevice::WriteOnly | QIODevice::Truncate));
        conf.write(content);
        conf.close();
        QVERIFY(conf.setPermissions(permissions));
    }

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
        QVERIFY(QFile::copy(QStringLiteral(CONNECTOR_PATH), exe));
    }

    void lists_the_databases_for_the_right_token()
    {
        write_conf(
            "# comment\ntoken=ABC123\ndatabase=Demonstração|embedded:/tmp/d.db|DEMO||\ndatabase=Prod|srv|PROD|sa|x\n",
            QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const auto [out, code] = run(QStringLiteral("/msgid:GET_DBS_ABC123"));
        QCOMPARE(code, 0);
        QCOMPARE(out, QByteArray("Demonstração|embedded:/tmp/d.db|DEMO||\r\nProd|srv|PROD|sa|x\r\n"));
    }

    void refuses_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<bool>("open_to_others");
        QTest::newRow("wrong token") << "/msgid:GET_DBS_ABC124" << false;
        QTest::newRow("longer token") << "/msgid:GET_DBS_ABC1234" << false;
        QTest::newRow("no token") << "/msgid:GET_DBS_" << false;
        QTest::newRow("other message") << "/msgid:OTHER" << false;
        QTest::newRow("configuration readable by others") << "/msgid:GET_DBS_ABC123" << true;
    }

    void refuses()
    {
        QFETCH(QString, argument);
        QFETCH(bool, open_to_others);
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
