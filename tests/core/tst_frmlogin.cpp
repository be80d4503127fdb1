// Database choice: the connector's list, the choice and its connection text.
#include "core/frmLogin.h"
#include "core/mod_API.h"
#include "core/mod_Coletor.h"
#include "platform/db/ConnectionText.h"
#include "platform/ui/modal.h"
#include "tests/support/ComoNinguem.h"
#include "tests/support/FakeConnector.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform::ui;

class TestFrmLogin : public QObject
{
    Q_OBJECT

    QTemporaryDir config;
    // Rebuilt in init, so each case starts from a fresh connector with no script or output left
    // from the case before.
    std::unique_ptr<testsupport::FakeConnector> connector;

    // Returns the Nome of each entry the login holds, in order.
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
        // connector_receives_the_token expects this token appended to the connector's request
        // argument.
        settings.setValue(QStringLiteral("conector/token"), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345678"));
        settings.sync();
        // Owner-only permissions, because the login refuses a configuration that others can read
        // or write.
        QVERIFY(QFile::setPermissions(settings.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }

    void init()
    {
        connector = std::make_unique<testsupport::FakeConnector>();
        // Runs before every case; leaving_chooses_nothing relies on gsSQL_Server being empty when
        // nothing is chosen.
        mod_Coletor::Reiniciar_Estado();
        // Short enough that no case waits long for a connector that never answers.
        mod_API::Definir_Limites_Captura({ 1000, 1024 * 1024 });
    }
    void cleanup()
    {
        // An empty limit set puts back the limits that apply outside these cases.
        mod_API::Definir_Limites_Captura({});
        connector.reset();
    }

    void a_failing_connector_leaves_the_list_empty_and_says_why_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("cause");
        // exec makes the shell itself the sleeping process, so the 1 s time-out is what ends it.
        QTest::newRow("never ends") << QByteArray("exec sleep 60") << QStringLiteral("não respondeu em 1 s");
        // 20971520 bytes is 20 MB, far past the 1024 KB limit; the endless run of valid lines
        // below trips the same size limit.
        QTest::newRow("20 MB of output") << QByteArray("head -c 20971520 /dev/zero | tr '\\0' 'x'")
                                         << QStringLiteral("mais de 1024 KB");
        QTest::newRow("endless lines") << QByteArray("exec yes 'Um|s1|B1|u1|p1'") << QStringLiteral("mais de 1024 KB");
        // A valid line followed by a crash must still leave the list empty.
        QTest::newRow("crashes") << QByteArray("printf 'Um|s1|B1|u1|p1'; kill -SEGV $$")
                                 << QStringLiteral("terminou com falha");
        // The connector's error line and exit code are carried into the cause.
        QTest::newRow("wrong token") << QByteArray("echo 'NUVRALINK: token inválido' >&2; exit 1")
                                     << QStringLiteral("recusou o pedido (código 1): NUVRALINK: token inválido");
        // The connector's line ends its own sentence: the cause ends it once.
        QTest::newRow("wrong token, its own full stop")
            << QByteArray("echo 'NUVRALINK: token inválido.' >&2; exit 1")
            << QStringLiteral("recusou o pedido (código 1): NUVRALINK: token inválido.");
        // A line with only two fields is malformed.
        QTest::newRow("malformed line") << QByteArray("printf 'Um|s1\\r\\n'") << QStringLiteral("mal formada");
        QTest::newRow("no database") << QByteArray("exit 0") << QStringLiteral("não ofereceu nenhum banco");
    }

    void a_failing_connector_leaves_the_list_empty_and_says_why()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, cause);
        connector->set_script(script);
        QElapsedTimer clock;
        clock.start();
        frmLogin login;
        // Bounded by the time-out set above, with room for a slow machine.
        QVERIFY2(clock.elapsed() < 15000, QByteArray::number(clock.elapsed()).constData());
        QCOMPARE(login.lstBD->count(), 0);
        QVERIFY2(login.Causa().contains(cause), qPrintable(login.Causa()));
        // The cause ends with exactly one full stop.
        QVERIFY2(login.Causa().endsWith(u'.') && !login.Causa().endsWith(QStringLiteral("..")),
                 qPrintable(login.Causa()));
        QVERIFY(login.lblCausa->isVisibleTo(&login));
        QCOMPARE(login.lblCausa->text(), login.Causa());
        // The operator can still only leave, as with any empty list.
        ModalScript modals;
        modals.answer(press(QMessageBox::Ok));
        login.cmdOk->click();
        QCOMPARE(modals.shown().size(), 1);
        QCOMPARE(modals.shown().first().text, QStringLiteral("Selecione um banco de dados primeiro."));
    }

    // The cause stands whole between the list and the buttons, inside the window, however long
    // the path or the connector's own line it carries.
    void the_whole_cause_shows_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<int>("folder_depth");
        QTest::addColumn<QString>("cause");
        QTest::newRow("short") << QByteArray("exit 0") << 0 << QStringLiteral("não ofereceu nenhum banco");
        // About 200 bytes of a long path-like line; only its first 40 bytes are checked for, while
        // the geometry checks cover the rest.
        const QByteArray words = QByteArray("a configuração em /opt/orvenar/conectores/producao/planta-norte/"
                                            "linha-de-montagem-03/nuvralink/perfis/usuario-do-coletor.conf ")
                                     .repeated(3)
                                     .left(200);
        QTest::newRow("the connector's longest line")
            << QByteArray("echo '" + words + "' >&2; exit 1") << 0 << QString::fromUtf8(words.left(40));
        // A connector that cannot run, installed deep down: the window grows to show its path.
        QTest::newRow("a deep folder") << QByteArray() << 12 << QStringLiteral("não pôde ser executado");
    }

    void the_whole_cause_shows()
    {
        QFETCH(QByteArray, script);
        QFETCH(int, folder_depth);
        QFETCH(QString, cause);
        QTemporaryDir deep_base;
        const QByteArray tmpdir = qgetenv("TMPDIR");
        if (folder_depth > 0) {
            QString base = deep_base.path();
            for (int i = 0; i < folder_depth; ++i)
                base += QStringLiteral("/instalacao-do-coletor-de-apontamentos-%1").arg(i);
            // TMPDIR points at the deep folder only while the replacement connector is built, so
            // the connector is placed there; it is then restored, or unset if it was unset before,
            // so that later cases are not affected.
            QVERIFY(QDir().mkpath(base));
            qputenv("TMPDIR", base.toUtf8());
            connector.reset();
            connector = std::make_unique<testsupport::FakeConnector>();
            if (tmpdir.isNull())
                qunsetenv("TMPDIR");
            else
                qputenv("TMPDIR", tmpdir);
            QVERIFY(connector->connector_path().startsWith(base));
            // Removing the connector makes the cause name its long path.
            connector->remove_connector();
        } else {
            connector->set_script(script);
        }
        frmLogin login;
        QVERIFY2(login.Causa().contains(cause), qPrintable(login.Causa()));
        QLabel* label = login.lblCausa;
        QVERIFY(label->isVisibleTo(&login));
        // The height the wrapped text needs at the label's current width must fit in the height it
        // was given.
        QVERIFY2(label->heightForWidth(label->width()) <= label->height(),
                 qPrintable(QStringLiteral("%1 px needed, %2 px given")
                                .arg(label->heightForWidth(label->width()))
                                .arg(label->height())));
        // The cause sits below the list and above the OK button, and both buttons stay inside the
        // window.
        QVERIFY(label->geometry().top() >= login.lstBD->geometry().bottom());
        QVERIFY(label->geometry().bottom() < login.cmdOk->geometry().top());
        QVERIFY(login.rect().contains(login.cmdOk->geometry()));
        QVERIFY(login.rect().contains(login.cmdFechar->geometry()));
        // The frame still closes round the window.
        QWidget* bottom = login.findChild<QWidget*>(QStringLiteral("picLabel_2"));
        QVERIFY(bottom->geometry().top() > login.cmdOk->geometry().bottom());
        QVERIFY(login.rect().contains(bottom->geometry()));
        for (const char* side : { "picLabel_0", "picLabel_1" })
            QVERIFY(login.findChild<QWidget*>(QString::fromLatin1(side))->geometry().bottom()
                    >= bottom->geometry().top());
    }

    void a_connector_that_cannot_run_says_why_data()
    {
        QTest::addColumn<bool>("remove");
        QTest::newRow("missing") << true;
        QTest::newRow("not executable") << false;
    }

    void a_connector_that_cannot_run_says_why()
    {
        QFETCH(bool, remove);
        // Either the file is missing, or it is present with only owner read and write bits.
        if (remove)
            connector->remove_connector();
        else
            QVERIFY(
                QFile::setPermissions(connector->connector_path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        // Without any execute bit not even root may run it.
        frmLogin login;
        QCOMPARE(login.lstBD->count(), 0);
        QVERIFY2(login.Causa().startsWith(
                     QStringLiteral("O conector %1 não pôde ser executado").arg(connector->connector_path())),
                 qPrintable(login.Causa()));
        QVERIFY2(login.Causa().endsWith(u'.') && !login.Causa().endsWith(QStringLiteral("..")),
                 qPrintable(login.Causa()));
        QVERIFY(login.lblCausa->isVisibleTo(&login));
    }

    void connector_files_open_to_others_are_refused_and_the_connector_not_called_data()
    {
        QTest::addColumn<bool>("configuration");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("cause");
        QTest::newRow("configuration readable by others")
            << true << 0644 << QStringLiteral("O arquivo de configuração");
        QTest::newRow("configuration writable by the group")
            << true << 0620 << QStringLiteral("O arquivo de configuração");
        QTest::newRow("folder readable by others") << false << 0755 << QStringLiteral("A pasta do conector");
        QTest::newRow("folder writable by the group") << false << 0770 << QStringLiteral("A pasta do conector");
    }

    void connector_files_open_to_others_are_refused_and_the_connector_not_called()
    {
        QFETCH(bool, configuration);
        QFETCH(int, mode);
        QFETCH(QString, cause);
        connector->set_output("Um|s1|B1|u1|p1\r\n");
        // The file or folder is opened up before the login is built and closed again at once,
        // before any check can return early and leave it open for the next case.
        const QString path = configuration ? Arquivo_Configuracao_Usuario() : connector->connector_folder();
        QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0);
        frmLogin login;
        QVERIFY(::chmod(QFile::encodeName(path).constData(), configuration ? 0600 : 0700) == 0);
        QCOMPARE(login.lstBD->count(), 0);
        QVERIFY2(login.Causa().startsWith(cause), qPrintable(login.Causa()));
        QVERIFY(login.Causa().contains(path));
        // Empty arguments mean the connector was never started.
        QVERIFY(connector->last_arguments().isEmpty());
    }

    void a_configuration_of_another_user_is_refused()
    {
        // Needs a file this user does not own: only root can give one away.
        if (::geteuid() != 0)
            QSKIP("needs root to give the file to another user");
        const QString path = Arquivo_Configuracao_Usuario();
        QVERIFY(::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0);
        frmLogin login;
        // Gives the file back to root, which runs this case.
        QVERIFY(::chown(QFile::encodeName(path).constData(), 0, 0) == 0);
        QVERIFY2(login.Causa().startsWith(QStringLiteral("O arquivo de configuração")), qPrintable(login.Causa()));
    }

    // A configuration that is there but cannot be read is not taken for one without a token: the
    // cause names the system's reason and the connector is not called. A missing one is still
    // left to the connector.
    void a_configuration_it_cannot_read_says_why_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason"); // empty: the connector is called
        QTest::newRow("missing") << "missing" << QString();
        // Only the path and its colon are checked for a folder.
        QTest::newRow("a folder in its place") << "folder" << QStringLiteral("%1: ");
        QTest::newRow("a link that loops") << "loop" << QStringLiteral("%1: Too many levels of symbolic links.");
        QTest::newRow("not readable") << "unreadable" << QStringLiteral("%1: Permission denied.");
    }

    void a_configuration_it_cannot_read_says_why()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        if (kind == QLatin1String("unreadable"))
            COMO_NINGUEM_SE_ROOT("a_configuration_it_cannot_read_says_why");
        connector->set_output("Um|s1|B1|u1|p1\r\n");
        const QString path = Arquivo_Configuracao_Usuario();
        // The real configuration is moved aside, and the scope guard removes whatever took its
        // place and renames it back on every exit, including a failed check.
        const QString kept = path + QStringLiteral(".kept");
        QVERIFY(QFile::rename(path, kept));
        const auto restore = qScopeGuard([&] {
            QDir(path).removeRecursively();
            QFile::remove(path);
            QFile::rename(kept, path);
        });
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(path));
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0700) == 0);
        } else if (kind == QLatin1String("loop")) {
            // A link to itself loops.
            QVERIFY(QFile::link(path, path));
        } else if (kind == QLatin1String("unreadable")) {
            QVERIFY(QFile::copy(kept, path));
            // Write-only for the owner.
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0200) == 0);
        }
        frmLogin login;
        // A missing configuration does not stop the connector from being called.
        if (reason.isEmpty()) {
            QVERIFY(!connector->last_arguments().isEmpty());
            return;
        }
        QVERIFY2(login.Causa().startsWith(QStringLiteral("Não foi possível ler o arquivo de configuração ")
                                          + reason.arg(path)),
                 qPrintable(login.Causa()));
        QVERIFY2(login.Causa().endsWith(QStringLiteral(". O conector não foi chamado.")), qPrintable(login.Causa()));
        QVERIFY(connector->last_arguments().isEmpty());
        QCOMPARE(login.lstBD->count(), 0);
    }

    void arrows_and_enter_alone_choose_a_database_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("downs");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("the only entry") << 1 << 1 << QStringLiteral("s1");
        QTest::newRow("third of three") << 3 << 3 << QStringLiteral("s3");
    }

    void arrows_and_enter_alone_choose_a_database()
    {
        QFETCH(int, entries);
        QFETCH(int, downs);
        QFETCH(QString, chosen);
        QByteArray out;
        for (int i = 1; i <= entries; ++i)
            out += QStringLiteral("E%1|s%1|B%1|u%1|p%1\r\n").arg(i).toUtf8();
        connector->set_output(out);
        frmLogin login;
        login.show();
        login.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&login));
        // The list has focus from the start, so the arrow keys and Enter act on it directly.
        QCOMPARE(QApplication::focusWidget(), login.lstBD);
        // With no row current, the first Down selects the first row; three entries and three Downs
        // reach s3.
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(login.windowHandle(), Qt::Key_Down);
        QTest::keyClick(login.windowHandle(), Qt::Key_Return);
        QVERIFY(login.Success());
        QCOMPARE(mod_Coletor::gsSQL_Server, chosen);
    }

    void enter_without_a_choice_asks_for_one()
    {
        connector->set_output("Um|s1|B1|u1|p1\r\n");
        frmLogin login;
        login.show();
        login.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&login));
        ModalScript modals;
        modals.answer(press(QMessageBox::Ok));
        QTest::keyClick(login.windowHandle(), Qt::Key_Return);
        QCOMPARE(modals.shown().size(), 1);
        QCOMPARE(modals.shown().first().text, QStringLiteral("Selecione um banco de dados primeiro."));
        QVERIFY(!login.Success());
    }

    void double_click_confirms()
    {
        connector->set_output("Um|s1|B1|u1|p1\r\nDois|s2|B2|u2|p2\r\n");
        frmLogin login;
        login.show();
        QVERIFY(QTest::qWaitForWindowExposed(&login));
        // A single click on the second row comes before the double click, which must confirm that
        // row.
        const QRect item = login.lstBD->visualItemRect(login.lstBD->item(1));
        QTest::mouseClick(login.lstBD->viewport(), Qt::LeftButton, {}, item.center());
        QTest::mouseDClick(login.lstBD->viewport(), Qt::LeftButton, {}, item.center());
        QVERIFY(login.Success());
        QCOMPARE(mod_Coletor::gsSQL_Server, QStringLiteral("s2"));
    }

    void the_list_scrolls_sideways_only_for_a_name_wider_than_itself_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("bar");
        QTest::newRow("short name") << QStringLiteral("Demonstração") << false;
        // 120 'W' characters are wider than the list.
        QTest::newRow("name wider than the list") << QString(120, u'W') << true;
    }

    void the_list_scrolls_sideways_only_for_a_name_wider_than_itself()
    {
        QFETCH(QString, name);
        QFETCH(bool, bar);
        connector->set_output((name + QStringLiteral("|s1|B1|u1|p1\r\n")).toUtf8());
        frmLogin login;
        login.show();
        QVERIFY(QTest::qWaitForWindowExposed(&login));
        // Retried, because the scroll bar shows only after the layout has settled.
        QTRY_COMPARE(login.lstBD->horizontalScrollBar()->isVisible(), bar);
    }

    void list_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("two lines") << QByteArray("Um|s1|B1|u1|p1\r\nDois|s2|B2|u2|p2\r\n")
                                   << QStringList { "Um", "Dois" };
        // Only lines ending in CRLF count; a sixth field is ignored, an empty or short line
        // discards the whole list, and fields are kept untrimmed.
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
        // The request is "/msgid:GET_DBS_" followed by the stored token.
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
        // The third entry has a port after a comma and a password with ";" and '"', and these must
        // come back from the connection text unchanged.
        connector->set_output(
            QStringLiteral("Um|s1|B1|u1|p1\r\nDois|s2|B2|u2|p2\r\nTrês|srv3,1433|%1|usuario3|se;nha\"3\r\n")
                .arg(long_name)
                .toUtf8());
        frmLogin login;
        // Row 2 is the third entry.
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
        // Closing after picking a row must leave no connection text and no server chosen.
        login.cmdFechar->click();
        QVERIFY(!login.Success());
        QVERIFY(login.StringConexao().isEmpty());
        QVERIFY(mod_Coletor::gsSQL_Server.isEmpty());
    }
};

// A full application, because the window is shown and receives keys and mouse clicks.
QTEST_MAIN(TestFrmLogin)
#include "tst_frmlogin.moc"
