// The authorisation dialog: who is accepted, what refusals show, and that it stays open.
#include "core/Cls_Security.h"
#include "core/frmSecurity.h"
#include "core/mod_Coletor.h"
#include "database/Schema.h"
#include "platform/ui/modal.h"
#include "platform/ui/terminal_look.h"
#include "tests/support/SecurityFixture.h"
#include "tests/support/TestDatabase.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace platform::ui;

namespace {

// These are the exact texts of the two refusals. Tests compare them with the text the script
// recorded for the second dialog.
const QString kIncorreta = QStringLiteral("Usuário ou Senha incorreta!");
const QString kNegado = QStringLiteral("Acesso Negado. Solicite auxílio do responsável.");
// The key of the directive row that init inserts and grants to user 0000000001 only.
const QString kRetrabalho = QStringLiteral("{1C000000-0000-4000-8000-000000000001}");

// success and key are read from the dialog after run_modal returns, and stayed_open records
// whether the dialog was still visible right after the single sign-in.
struct Outcome
{
    bool success = false;
    QString key;
    bool stayed_open = false;
};

// Runs the dialog: one try, then (when it is still open) Esc in the alias field. What the try
// shows takes the answers in `then_answer`.
Outcome run(const QString& diretiva, const QString& alias, const QString& password, ModalScript& script,
            const QList<ModalAnswer>& then_answer = {})
{
    Outcome outcome;
    frmSecurity dialog;
    dialog.Diretiva = diretiva;
    // The first answer signs in and then checks visibility. Esc is sent only while the dialog is
    // still open, so an accepted try, which closes it, gets no key. Capturing outcome by reference
    // holds because run_modal returns before this function does.
    script.answer(then(testsupport::sign_in(alias, password), [&outcome](QDialog& shown) {
        outcome.stayed_open = shown.isVisible();
        if (outcome.stayed_open)
            QTest::keyClick(shown.findChild<QLineEdit*>(QStringLiteral("txtUsuario")), Qt::Key_Escape);
    }));
    // Extra answers are queued after the first, so they take the boxes that open during the
    // sign-in, in the order those boxes appear.
    for (const ModalAnswer& answer : then_answer)
        script.answer(answer);
    run_modal(dialog);
    outcome.success = dialog.Success();
    outcome.key = dialog.Usuario_Autorizador_Pkey();
    return outcome;
}

// The "access denied" notice closes itself after 3 s; it is answered as if that time passed.
ModalAnswer notice_expires(int* interval)
{
    // It reads the interval of the first QTimer child, which identification checks is 3000, before
    // expiring the timers to close the notice.
    return [interval](QDialog& dialog) {
        *interval = dialog.findChild<QTimer*>()->interval();
        expire_timers()(dialog);
    };
}

} // namespace

class TestFrmSecurity : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;

private slots:
    // Each test gets a fresh database. SUPERVISOR has an ordinary password, D'AVILA has an
    // apostrophe, LONGA has a 16-character password and SEMSENHA has none. Only SUPERVISOR holds
    // PODE DISPOR RETRABALHO.
    void init()
    {
        db = std::make_unique<testsupport::SharedDatabase>();
        testsupport::add_user(*db, QStringLiteral("0000000001"), QStringLiteral("SUPERVISOR"),
                              QStringLiteral("Chefe#2024"));
        testsupport::add_user(*db, QStringLiteral("0000000002"), QStringLiteral("D'AVILA"), QStringLiteral("avila"));
        testsupport::add_user(*db, QStringLiteral("0000000003"), QStringLiteral("LONGA"),
                              QStringLiteral("abcdefghijkLMNOP"));
        testsupport::add_user(*db, QStringLiteral("0000000004"), QStringLiteral("SEMSENHA"), QString());
        db->exec(QStringLiteral("INSERT INTO KYX_Function_Security (fuse_pkey, fuse_function_name) "
                                "VALUES ('%1', 'PODE DISPOR RETRABALHO')")
                     .arg(kRetrabalho));
        db->exec(QStringLiteral("INSERT INTO KYX_Function_Security_User (fscu_fuse_fkey, fscu_cuse_fkey) "
                                "VALUES ('%1', '0000000001')")
                     .arg(kRetrabalho));
    }
    // The failed-attempt count and the wait time are static in Cls_Security. They are reset here
    // so espera_apos_falhas_seguidas, which sets 1500 ms, does not affect later tests.
    void cleanup()
    {
        db.reset();
        Cls_Security::Esquecer_Tentativas();
        Cls_Security::Definir_Espera_Tentativas(std::chrono::seconds(30));
    }

    // Five wrong attempts in a row make the next check wait, shown in the dialog; a right
    // password is refused until the wait is over, then accepted, and the count starts again.
    void espera_apos_falhas_seguidas()
    {
        // A 1500 ms wait keeps the test short, and the title reports it as 2 seconds.
        Cls_Security::Definir_Espera_Tentativas(std::chrono::milliseconds(1500));
        ModalScript script;
        frmSecurity dialog;
        QString titulo_na_espera;
        bool aceito_na_espera = true;
        script.answer([&](QDialog& shown) {
            // Each failed sign-in opens the "incorrect" box. These boxes are answered in turn by
            // the Ok presses queued below, while this answer is still running.
            for (int i = 0; i < Cls_Security::kTentativas; ++i) {
                // Unknown aliases count as failures as wrong passwords do.
                testsupport::sign_in(i % 2 ? QStringLiteral("NINGUEM") : QStringLiteral("SUPERVISOR"),
                                     QStringLiteral("errada"))(shown);
            }
            // The title is read after the last failure, when the wait has started.
            titulo_na_espera = shown.findChild<QLabel*>(QStringLiteral("lblTitulo"))->text();
            testsupport::sign_in(QStringLiteral("SUPERVISOR"), QStringLiteral("Chefe#2024"))(shown);
            // A right password typed during the wait must not be accepted.
            aceito_na_espera = dialog.Success();
            // Polls for up to 3000 ms until the 1500 ms wait has run out.
            QTRY_VERIFY_WITH_TIMEOUT(Cls_Security::Segundos_Espera() == 0, 3000);
            // After the wait the same password is accepted, which closes the dialog and ends
            // run_modal.
            testsupport::sign_in(QStringLiteral("SUPERVISOR"), QStringLiteral("Chefe#2024"))(shown);
        });
        // One Ok press is queued per failed attempt, matching the boxes opened in the loop above.
        for (int i = 0; i < Cls_Security::kTentativas; ++i)
            script.answer(press(QMessageBox::Ok));
        run_modal(dialog);
        QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
        QCOMPARE(titulo_na_espera, QStringLiteral("Muitas tentativas sem sucesso. Aguarde 2 segundos."));
        QVERIFY(!aceito_na_espera);
        QVERIFY(dialog.Success());
        QCOMPARE(dialog.Usuario_Autorizador_Pkey(), QStringLiteral("0000000001"));
        // The wait was the only refusal: no box for the attempt made during it.
        QCOMPARE(script.shown().size(), 1 + Cls_Security::kTentativas);
        QCOMPARE(Cls_Security::Segundos_Espera(), 0);
    }

    // The digest runs off the interface thread: timers keep firing while it is computed.
    void verificacao_nao_para_a_interface()
    {
        int ticks = 0;
        QTimer relogio;
        connect(&relogio, &QTimer::timeout, [&] { ++ticks; });
        // A 5 ms timer counting more than 3 ticks means the event loop kept running during the
        // check.
        relogio.start(5);
        ModalScript script;
        frmSecurity dialog;
        // An unknown alias is checked against a digest as slow as a real user's.
        script.answer([](QDialog& shown) {
            testsupport::sign_in(QStringLiteral("NINGUEM"), QStringLiteral("qualquer"))(shown);
            // Cancel closes the dialog once the refusal box has been answered.
            click(QStringLiteral("&Cancelar"))(shown);
        });
        script.answer(press(QMessageBox::Ok));
        run_modal(dialog);
        QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
        // Index 0 is the dialog itself and index 1 is the refusal box.
        QCOMPARE(script.shown().at(1).text, kIncorreta);
        QVERIFY2(ticks > 3, qPrintable(QString::number(ticks)));
    }

    void identification_data()
    {
        QTest::addColumn<QString>("diretiva");
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("accepted_key"); // empty: refused
        QTest::addColumn<QString>("refusal");
        const QString none;
        // Surrounding blanks in the password are ignored. An apostrophe in an alias is accepted,
        // and a quote-built condition is refused. Only the first 11 characters of LONGA's password
        // are accepted, while typing all 16 is refused. An empty password is refused even for the
        // user stored without one.
        QTest::newRow("right alias and password") << none << "SUPERVISOR"
                                                  << "Chefe#2024"
                                                  << "0000000001" << none;
        QTest::newRow("blanks around the password") << none << "SUPERVISOR"
                                                    << " Chefe#2024  "
                                                    << "0000000001" << none;
        QTest::newRow("wrong password") << none << "SUPERVISOR"
                                        << "chefe#2024" << none << kIncorreta;
        QTest::newRow("wrong alias") << none << "NINGUEM"
                                     << "Chefe#2024" << none << kIncorreta;
        QTest::newRow("alias with an apostrophe") << none << "D'AVILA"
                                                  << "avila"
                                                  << "0000000002" << none;
        QTest::newRow("alias that alters a query") << none << "x' OR 'a'='a"
                                                   << "avila" << none << kIncorreta;
        QTest::newRow("first 11 characters") << none << "LONGA"
                                             << "abcdefghijk"
                                             << "0000000003" << none;
        QTest::newRow("longer than 11") << none << "LONGA"
                                        << "abcdefghijkLMNOP" << none << kIncorreta;
        QTest::newRow("user without a password") << none << "SEMSENHA"
                                                 << "" << none << kIncorreta;
        QTest::newRow("empty password") << none << "SUPERVISOR"
                                        << "" << none << kIncorreta;
        // With a directive, the user must also hold it. A user who does not, or a directive that
        // is not registered, gets kNegado. A wrong password is still answered with kIncorreta.
        QTest::newRow("directive held") << "PODE DISPOR RETRABALHO"
                                        << "SUPERVISOR"
                                        << "Chefe#2024"
                                        << "0000000001" << none;
        QTest::newRow("directive not held") << "PODE DISPOR RETRABALHO"
                                            << "D'AVILA"
                                            << "avila" << none << kNegado;
        QTest::newRow("directive not registered") << "PODE DISPOR SUCATA"
                                                  << "SUPERVISOR"
                                                  << "Chefe#2024" << none << kNegado;
        QTest::newRow("directive, wrong password") << "PODE DISPOR RETRABALHO"
                                                   << "SUPERVISOR"
                                                   << "x" << none << kIncorreta;
    }

    void identification()
    {
        QFETCH(QString, diretiva);
        QFETCH(QString, alias);
        QFETCH(QString, password);
        QFETCH(QString, accepted_key);
        QFETCH(QString, refusal);
        ModalScript script;
        int interval = 0;
        QList<ModalAnswer> answers;
        // The incorrect box is closed with Ok. The denied notice is left to expire, recording its
        // timer interval.
        if (refusal == kIncorreta)
            answers << press(QMessageBox::Ok);
        else if (refusal == kNegado)
            answers << notice_expires(&interval);
        const Outcome outcome = run(diretiva, alias, password, script, answers);
        QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
        QCOMPARE(outcome.success, !accepted_key.isEmpty());
        QCOMPARE(outcome.key, accepted_key);
        // The dialog stays open exactly when the try is refused, so accepted rows never receive
        // the Esc.
        QCOMPARE(outcome.stayed_open, accepted_key.isEmpty());
        // An accepted try shows only the dialog, and a refused one adds one box.
        QCOMPARE(script.shown().size(), refusal.isEmpty() ? 1 : 2);
        if (!refusal.isEmpty()) {
            QCOMPARE(script.shown().at(1).text, refusal);
            if (refusal == kIncorreta)
                QCOMPARE(script.shown().at(1).title, mod_Coletor::TITULO_SISTEMA);
            else
                QCOMPARE(interval, 3000);
        }
    }

    void another_user_after_a_refusal()
    {
        ModalScript script;
        frmSecurity dialog;
        dialog.Diretiva = QStringLiteral("PODE DISPOR RETRABALHO");
        // Both sign-ins run on the same dialog. The denial of D'AVILA opens the notice, which the
        // second queued answer expires before SUPERVISOR signs in.
        script.answer(then(testsupport::sign_in(QStringLiteral("D'AVILA"), QStringLiteral("avila")),
                           testsupport::sign_in(QStringLiteral("SUPERVISOR"), QStringLiteral("Chefe#2024"))));
        int interval = 0;
        script.answer(notice_expires(&interval));
        run_modal(dialog);
        QVERIFY(script.failures().isEmpty());
        QVERIFY(dialog.Success());
        QCOMPARE(dialog.Usuario_Autorizador_Pkey(), QStringLiteral("0000000001"));
    }

    void keys()
    {
        ModalScript script;
        frmSecurity dialog;
        bool senha_focused = false;
        bool usuario_focused_again = false;
        script.answer([&](QDialog& shown) {
            auto* usuario = shown.findChild<QLineEdit*>(QStringLiteral("txtUsuario"));
            auto* senha = shown.findChild<QLineEdit*>(QStringLiteral("txtSenha"));
            QTest::keyClicks(usuario, QStringLiteral("SUPERVISOR"));
            // Return in the user field moves focus to the password field, and Esc there returns
            // focus to the user field without closing the dialog.
            QTest::keyClick(usuario, Qt::Key_Return);
            senha_focused = shown.focusWidget() == senha;
            QTest::keyClick(senha, Qt::Key_Escape);
            usuario_focused_again = shown.focusWidget() == usuario && shown.isVisible();
            QTest::keyClicks(senha, QStringLiteral("Chefe#2024"));
            // Key_Enter is the keypad key, so it confirms the password as Return does.
            QTest::keyClick(senha, Qt::Key_Enter);
        });
        run_modal(dialog);
        QVERIFY(script.failures().isEmpty());
        QVERIFY(senha_focused);
        QVERIFY(usuario_focused_again);
        QVERIFY(dialog.Success());
    }

    // A refused password stays in its field selected: the right one typed next replaces it.
    void typing_after_a_refusal_replaces_the_password()
    {
        ModalScript script;
        frmSecurity dialog;
        script.answer([&](QDialog& shown) {
            // Activation makes QApplication::focusWidget the dialog's field, so the typed keys
            // reach it.
            shown.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&shown));
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("SUPERVISOR"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("errada"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QVERIFY(shown.isVisible());
            // The refused password is still in its field after the box closes.
            QCOMPARE(dialog.txtSenha->text(), QStringLiteral("errada"));
            // Focus returns to the password field only after the box closes, so this waits for it.
            // The new password is typed only if focus is back there.
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog.txtSenha));
            // These keys replace the selected refused text. If that text were not selected, the
            // field would read "erradaChefe#2024" and the sign-in would fail.
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Chefe#2024"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        // The refusal closed by Enter, as the operator does.
        script.answer([](QDialog& box) {
            // Waits until focus is inside the box, so the Return closes the box and not the dialog
            // behind it.
            QTRY_VERIFY(box.isAncestorOf(QApplication::focusWidget()));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        run_modal(dialog);
        QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
        QCOMPARE(script.shown().size(), 2);
        QCOMPARE(script.shown().at(1).text, kIncorreta);
        QVERIFY(dialog.Success());
        QCOMPARE(dialog.Usuario_Autorizador_Pkey(), QStringLiteral("0000000001"));
    }

    void cancel_button()
    {
        ModalScript script;
        frmSecurity dialog;
        script.answer(click(QStringLiteral("&Cancelar")));
        run_modal(dialog);
        QVERIFY(script.failures().isEmpty());
        QVERIFY(!dialog.Success());
        // Cancelling with nothing signed in leaves no authorising key.
        QVERIFY(dialog.Usuario_Autorizador_Pkey().isEmpty());
    }

    void database_failure_accepts_nobody()
    {
        ModalScript script;
        // One database statement is made to fail. The box that follows shows the simulated
        // failure, and the dialog stays open with nobody accepted.
        db->fail_statement(1);
        const Outcome outcome = run(QString(), QStringLiteral("SUPERVISOR"), QStringLiteral("Chefe#2024"), script,
                                    { press(QMessageBox::Ok) });
        QVERIFY(script.failures().isEmpty());
        QVERIFY(!outcome.success);
        QVERIFY(outcome.stayed_open);
        QCOMPARE(script.shown().size(), 2);
        QVERIFY(script.shown().at(1).text.contains(QStringLiteral("Falha simulada")));
    }

    void look()
    {
        frmSecurity dialog;
        // These are the designed twip sizes, converted with px. The password field hides its text,
        // and the dialog has exactly three labels.
        QCOMPARE(dialog.size(), QSize(px(9450), px(5205)));
        QVERIFY(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(dialog.txtSenha->echoMode(), QLineEdit::Password);
        QStringList labels;
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            labels << label->text();
        labels.sort();
        QCOMPARE(labels,
                 (QStringList { QStringLiteral("Entre com sua Identificação:"), QStringLiteral("Senha:"),
                                QStringLiteral("Usuário:") }));
    }

    void demo_supervisor_data()
    {
        QTest::addColumn<QString>("diretiva");
        QTest::newRow("exit of the terminal") << QString();
        QTest::newRow("rework") << QStringLiteral("PODE DISPOR RETRABALHO");
        // PODE DISPOR SUCATA is refused with init's data, so this row passes only because the demo
        // data grants it to the demo supervisor.
        QTest::newRow("scrap") << QStringLiteral("PODE DISPOR SUCATA");
    }

    // The password written in database/demo/DEMO.md opens the demo supervisor's account.
    void demo_supervisor()
    {
        QFETCH(QString, diretiva);
        db.reset(); // the shared connection belongs to one fixture at a time
        db = std::make_unique<testsupport::SharedDatabase>();
        // The demo data replaces init's users, so SUPERVISOR's password here is the demo one.
        database::load_demo_data(db->connection());
        ModalScript script;
        const Outcome outcome = run(diretiva, QStringLiteral("SUPERVISOR"), QStringLiteral("coletor123"), script);
        QVERIFY(script.failures().isEmpty());
        QVERIFY(outcome.success);
        QCOMPARE(outcome.key, QStringLiteral("0000000001"));
    }
};

QTEST_MAIN(TestFrmSecurity)
#include "tst_frmsecurity.moc"
