// Database choice: the connector's list, the choice and its connection text.
#include "core/frmLogin.h"
#include "core/mod_Coletor.h"
#include "platform/db/ConnectionText.h"
#include "platform/ui/modal.h"
#include "tests/support/FakeConnector.h"

#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace platform::ui;

class TestFrmLogin : public QObject
{
    Q_OBJECT

    QTemporaryDir config;
    std::unique_ptr<testsupport::FakeConnector> connector;

    static QStringList names(const frmLogin& login)
    {
        QStringList out;
        for (const clsDatabase& e : login.entries())
            out << e.Nome;
        return out;
    }

private slots:
    void initTestCase()
    {
        // The user's configuration is read from a folder of this test only.
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Orvenar"),
                           QStringLiteral("Coletor"));
        settings.setValue(QStringLiteral("conector/token"), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345678"));
    }

    void init()
    {
        connector = std::make_unique<testsupport::FakeConnector>();
        mod_Coletor::Reiniciar_Estado();
    }
    void cleanup() { connector.reset(); }

    void list_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("two lines") << QByteArray("Um|s1|B1|u1|p1\r\nDois|s2|B2|u2|p2\r\n")
                                   << QStringList { "Um", "Dois" };
        QTest::newRow("last line without break ignored")
            << QByteArray("Um|s1|B1|u1|p1\r\nDois|s2|B2|u2|p2") << QStringList { "Um" };
        QTest::newRow("sixth field ignored") << QByteArray("Um|s1|B1|u1|p1|extra\r\n") << QStringList { "Um" };
        QTest::newRow("empty line empties the list")
            << QByteArray("Um|s1|B1|u1|p1\r\n\r\nDois|s2|B2|u2|p2\r\n") << QStringList {};
        QTest::newRow("short line empties the list") << QByteArray("Um|s1|B1|u1\r\n") << QStringList {};
        QTest::newRow("blank output") << QByteArray("  \r\n ") << QStringList {};
        QTest::newRow("fields kept as they stand") << QByteArray(" Três |s|B|u|p\r\n") << QStringList { " Três " };
    }

    void list()
    {
        QFETCH(QByteArray, output);
        QFETCH(QStringList, expected);
        connector->set_output(output);
        frmLogin login;
        QCOMPARE(names(login), expected);
        QCOMPARE(login.lstBD->count(), expected.size());
        QVERIFY(login.lstBD->selectedItems().isEmpty());
        if (!expected.isEmpty())
            QVERIFY(login.lstBD->item(0)->text().startsWith(expected.first() + QString(200, u' ')));
    }

    void connector_receives_the_token()
    {
        connector->set_output("Um|s1|B1|u1|p1\r\n");
        frmLogin login;
        QCOMPARE(connector->last_arguments(), QStringLiteral("/msgid:GET_DBS_ABCDEFGHIJKLMNOPQRSTUVWXYZ012345678"));
    }

    void missing_connector_gives_an_empty_list()
    {
        connector->remove_connector();
        frmLogin login;
        QCOMPARE(login.lstBD->count(), 0);
    }

    void ok_without_a_choice_asks_for_one()
    {
        connector->set_output("Um|s1|B1|u1|p1\r\n");
        frmLogin login;
        ModalScript script;
        script.answer(press(QMessageBox::Ok));
        login.cmdOk->click();
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.shown().first().text, QStringLiteral("Selecione um banco de dados primeiro."));
        QCOMPARE(script.shown().first().title, mod_Coletor::TITULO_SISTEMA);
        QVERIFY(!login.Success());
    }

    void choosing_an_entry_takes_all_its_values()
    {
        const QString long_name = QStringLiteral("BANCO_DE_DADOS_COM_UM_NOME_MUITO_LONGO_0123456"); // 46 characters
        connector->set_output(
            QStringLiteral("Um|s1|B1|u1|p1\r\nDois|s2|B2|u2|p2\r\nTrês|srv3,1433|%1|usuario3|se;nha\"3\r\n")
                .arg(long_name)
                .toUtf8());
        frmLogin login;
        login.lstBD->setCurrentRow(2);
        login.cmdOk->click();
        QVERIFY(login.Success());
        QCOMPARE(mod_Coletor::gsSQL_Server, QStringLiteral("srv3,1433"));
        QCOMPARE(mod_Coletor::gsSQL_User, QStringLiteral("usuario3"));
        QCOMPARE(mod_Coletor::gsDatabase_Name, long_name);
        const auto text = platform::db::ConnectionText::parse(login.StringConexao());
        QCOMPARE(text.value(QStringLiteral("Provider")), QStringLiteral("SQLOLEDB.1"));
        QCOMPARE(text.value(QStringLiteral("Password")), QStringLiteral("se;nha\"3"));
        QCOMPARE(text.value(QStringLiteral("User ID")), QStringLiteral("usuario3"));
        QCOMPARE(text.value(QStringLiteral("Data Source")), QStringLiteral("srv3,1433"));
        QCOMPARE(text.value(QStringLiteral("Initial Catalog")), long_name);
        QCOMPARE(text.value(QStringLiteral("Persist Security Info")), QStringLiteral("True"));
    }

    void leaving_chooses_nothing()
    {
        connector->set_output("Um|s1|B1|u1|p1\r\n");
        frmLogin login;
        login.lstBD->setCurrentRow(0);
        login.cmdFechar->click();
        QVERIFY(!login.Success());
        QVERIFY(login.StringConexao().isEmpty());
        QVERIFY(mod_Coletor::gsSQL_Server.isEmpty());
    }
};

QTEST_MAIN(TestFrmLogin)
#include "tst_frmlogin.moc"
