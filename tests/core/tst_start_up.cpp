// Start-up: the date-format check, one running copy, the database choice and the shared
// connection, each ending the program the way operators know.
#include "core/mod_Coletor.h"
#include "core/mod_Coletor_Main.h"
#include "database/Schema.h"
#include "platform/os/single_instance.h"
#include "platform/ui/modal.h"
#include "tests/support/FakeConnector.h"

#include <QAbstractButton>
#include <QListWidget>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace platform::ui;

namespace {

ModalAnswer choose(int row)
{
    return [row](QDialog& dialog) {
        dialog.findChild<QListWidget*>(QStringLiteral("lstBD"))->setCurrentRow(row);
        click(QStringLiteral("&Ok"))(dialog);
    };
}

} // namespace

class TestStartUp : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QTemporaryDir config;
    std::unique_ptr<testsupport::FakeConnector> connector;
    QString demo;

    QWidget* start(const QLocale& locale = QLocale(QLocale::Portuguese, QLocale::Brazil))
    {
        platform::os::SingleInstance instance(QStringLiteral("tst-coletor"), dir.path());
        QWidget* screen = mod_Coletor::Iniciar(locale, instance, [] { return new QWidget; });
        return screen;
    }

private slots:
    void initTestCase()
    {
        // The user's configuration is read from a folder of this test only.
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Orvenar"),
                           QStringLiteral("Coletor"));
        settings.setValue(QStringLiteral("conector/token"), QStringLiteral("T0KEN"));
        settings.sync();
        QVERIFY(QFile::setPermissions(settings.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        demo = dir.filePath(QStringLiteral("demo.db"));
        database::create_database(demo).reset();
    }

    void init()
    {
        mod_Coletor::Reiniciar_Estado();
        connector = std::make_unique<testsupport::FakeConnector>();
        connector->set_output(QStringLiteral("Demonstração|embedded:%1|DEMO||\r\nQuebrado|embedded:%2|X||\r\n")
                                  .arg(demo, dir.filePath(QStringLiteral("nao-existe.db")))
                                  .toUtf8());
    }

    void cleanup()
    {
        mod_Coletor::gobjConexao.reset();
        connector.reset();
    }

    void date_format_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<bool>("accepted");
        const QDate thirteenth(2026, 12, 13);
        QTest::newRow("pt_BR 13/12/2026") << QLocale(QLocale::Portuguese, QLocale::Brazil) << thirteenth << true;
        QTest::newRow("en_GB 13/12/2026") << QLocale(QLocale::English, QLocale::UnitedKingdom) << thirteenth << true;
        QTest::newRow("de_DE 13.12.26, point as separator")
            << QLocale(QLocale::German, QLocale::Germany) << thirteenth << true;
        QTest::newRow("es_ES 3/7/26") << QLocale(QLocale::Spanish, QLocale::Spain) << QDate(2026, 7, 3) << true;
        QTest::newRow("nl_NL 13-12-2026") << QLocale(QLocale::Dutch, QLocale::Netherlands) << thirteenth << true;
        QTest::newRow("en_US month first") << QLocale(QLocale::English, QLocale::UnitedStates) << thirteenth << false;
        QTest::newRow("sv_SE year first") << QLocale(QLocale::Swedish, QLocale::Sweden) << thirteenth << false;
        QTest::newRow("en_US on 12 December")
            << QLocale(QLocale::English, QLocale::UnitedStates) << QDate(2026, 12, 12) << true;
    }

    void date_format()
    {
        QFETCH(QLocale, locale);
        QFETCH(QDate, today);
        QFETCH(bool, accepted);
        QCOMPARE(mod_Coletor::Formato_Data_Valido(locale, today), accepted);
    }

    void month_first_system_ends_with_the_message()
    {
        ModalScript script;
        script.answer(press(QMessageBox::Ok));
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        // Only a day whose day and month coincide would pass; none of those is chosen here.
        if (QDate::currentDate().day() == QDate::currentDate().month())
            QSKIP("today reads the same either way");
        QVERIFY(!start(us));
        QCOMPARE(script.shown().size(), 1);
        QVERIFY(script.shown().first().text.startsWith(QStringLiteral("As configurações de formato de data")));
        QVERIFY(!mod_Coletor::gobjConexao);
        QVERIFY(script.failures().isEmpty());
    }

    void second_copy_is_refused_and_the_first_keeps_running()
    {
        platform::os::SingleInstance first(QStringLiteral("tst-coletor"), dir.path());
        QVERIFY(first.acquire());
        ModalScript script;
        script.answer(press(QMessageBox::Ok));
        QVERIFY(!start());
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.shown().first().text,
                 QStringLiteral("Esse Programa já está sendo Executado. Não é possível abrir mais de uma instância no "
                                "mesmo computador."));
        QVERIFY(first.acquire());
    }

    // Whatever the machine's language (the tests run under LC_ALL=C.UTF-8), once the start-up has
    // run, even to a refusal, the standard buttons of a question read in Brazilian Portuguese.
    void standard_buttons_in_portuguese_after_start_up()
    {
        platform::os::SingleInstance first(QStringLiteral("tst-coletor"), dir.path());
        QVERIFY(first.acquire());
        ModalScript script;
        script.answer(press(QMessageBox::Ok));
        QStringList botoes;
        script.answer([&botoes](QDialog& dialog) {
            auto& caixa = static_cast<QMessageBox&>(dialog);
            for (const auto botao : { QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel })
                botoes << (caixa.button(botao) ? caixa.button(botao)->text() : QStringLiteral("<sem botão>"));
            press(QMessageBox::No)(dialog);
        });
        QVERIFY(!start());
        message_box(QMessageBox::Question, mod_Coletor::TITULO_SISTEMA,
                    QStringLiteral("Confirma a gravação dos dados?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
        QCOMPARE(botoes, (QStringList { QStringLiteral("&Sim"), QStringLiteral("&Não"), QStringLiteral("Cancelar") }));
    }

    void leaving_the_choice_ends_without_a_connection()
    {
        ModalScript script;
        script.answer(click(QStringLiteral("&Sair")));
        QVERIFY(!start());
        QVERIFY(!mod_Coletor::gobjConexao);
        QCOMPARE(script.shown().size(), 1);
        QVERIFY(script.failures().isEmpty());
    }

    void a_connection_that_cannot_open_shows_why_and_ends()
    {
        ModalScript script;
        script.answer(choose(1));
        script.answer(press(QMessageBox::Ok));
        QVERIFY(!start());
        QCOMPARE(script.shown().size(), 2);
        QVERIFY(script.shown().last().text.contains(QStringLiteral("nao-existe.db")));
        QVERIFY(!mod_Coletor::gobjConexao);
    }

    void chosen_database_opens_and_the_main_screen_shows()
    {
        ModalScript script;
        script.answer(choose(0));
        std::unique_ptr<QWidget> screen(start());
        QVERIFY(screen);
        QVERIFY(screen->isVisible());
        QVERIFY(mod_Coletor::gobjConexao);
        QCOMPARE(mod_Coletor::gobjConexao->command_timeout(), 120);
        QCOMPARE(mod_Coletor::gobjConexao->connection_timeout(), 60);
        QCOMPARE(mod_Coletor::gsDatabase_Name, QStringLiteral("DEMO"));
        QVERIFY(!mod_Coletor::gsComp_Name.isEmpty());
        QCOMPARE(mod_Coletor::gsEnte, QStringLiteral("01"));
        QCOMPARE(mod_Coletor::Ler_Setting(QStringLiteral("nao_existe")), QString());
        QVERIFY(script.failures().isEmpty());
    }
};

QTEST_MAIN(TestStartUp)
#include "tst_start_up.moc"
