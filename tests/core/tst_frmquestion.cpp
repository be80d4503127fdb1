// The terminal's question dialog: answers, auto-close and where the message stands.
#include "core/Cls_Question.h"
#include "core/frmQuestion.h"
#include "platform/ui/modal.h"
#include "platform/ui/terminal_look.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace platform::ui;

// Each test queues answers on a ModalScript and then calls ShowQuestion. The queued callbacks
// receive the dialogs in the order they open, and the test checks the return value, the dialog's
// state and what the script recorded. Kind 0 is the Sim/Não question, kind 1 the Ok notice, and
// kind 2 the notice with no button.
class TestFrmQuestion : public QObject
{
    Q_OBJECT

    // Records the dialog's visible buttons and the message's top before answering.
    static ModalAnswer observe(QStringList* buttons, int* label_top, int* font_points, ModalAnswer answer)
    {
        // The callback captures the out-pointers by value, so the locals they point to must
        // outlive the modal run. Every caller here keeps them in the same test function.
        return [=](QDialog& dialog) {
            // Hidden buttons are skipped, so the list shows what each kind offers: {"&Sim","&Não"}
            // for kind 0, {"&Ok"} for kind 1 and nothing for kind 2, as answers_data expects.
            for (QPushButton* b : dialog.findChildren<QPushButton*>())
                if (b->isVisible())
                    *buttons << b->text();
            // The label is looked up by object name and used without a null check, so the dialog
            // must keep a child named lblQuestion.
            auto* label = dialog.findChild<QLabel*>(QStringLiteral("lblQuestion"));
            *label_top = label->y();
            *font_points = qRound(label->font().pointSizeF());
            // The wrapped answer runs last because it closes the dialog, and everything above must
            // be read while the dialog is still open.
            answer(dialog);
        };
    }

private slots:
    void enter_gives_the_default_answer_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("expected");
        QTest::addColumn<QString>("focused");
        // A scanner's Enter must never confirm a question: the focus starts on "Não".
        QTest::newRow("question: Não") << 0 << false << "&Não";
        QTest::newRow("notice: Ok") << 1 << true << "&Ok";
    }

    void enter_gives_the_default_answer()
    {
        QFETCH(int, kind);
        QFETCH(bool, expected);
        QFETCH(QString, focused);
        ModalScript script;
        QString had_focus;
        // The dialog is activated and awaited first, so QApplication::focusWidget is one of its
        // buttons and not a widget from elsewhere.
        script.answer([&](QDialog& dialog) {
            dialog.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            // If focus is not on a push button, had_focus stays empty and the focus comparison
            // below fails.
            if (auto* b = qobject_cast<QPushButton*>(QApplication::focusWidget()))
                had_focus = b->text();
            QTest::keyClick(dialog.windowHandle(), Qt::Key_Return);
        });
        // Passing -1 for font and top keeps the designed size and place, as the "designed place"
        // row of message_place_and_size shows.
        QCOMPARE(Cls_Question().ShowQuestion(QStringLiteral("Confirma?"), kind, 0, -1, -1), expected);
        QCOMPARE(had_focus, focused);
        QVERIFY(script.failures().isEmpty());
    }

    // Esc is no answer: a question or a notice stays open until a button or its time closes it.
    void escape_keeps_it_open_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("auto_close");
        QTest::addColumn<QString>("press");
        QTest::addColumn<bool>("expected");
        QTest::newRow("question, then Sim") << 0 << 0 << "&Sim" << true;
        QTest::newRow("question, then Não") << 0 << 0 << "&Não" << false;
        QTest::newRow("notice, then Ok") << 1 << 0 << "&Ok" << true;
        QTest::newRow("notice without button, then its time") << 2 << 10000 << QString() << true;
    }

    void escape_keeps_it_open()
    {
        QFETCH(int, kind);
        QFETCH(int, auto_close);
        QFETCH(QString, press);
        QFETCH(bool, expected);
        ModalScript script;
        bool open_after_escape = false;
        script.answer([&](QDialog& dialog) {
            dialog.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            // A kind 2 notice shows no button and may have no focused widget, so Esc then goes to
            // the window itself.
            QWidget* focus = QApplication::focusWidget();
            if (focus)
                QTest::keyClick(focus, Qt::Key_Escape);
            else
                QTest::keyClick(dialog.windowHandle(), Qt::Key_Escape);
            // Visibility is recorded right after Esc, before any answer, so it reflects Esc alone.
            open_after_escape = dialog.isVisible();
            // The dialog still has to be closed for ShowQuestion to return: by clicking the row's
            // button, or by expiring its timers when press is empty.
            if (dialog.isVisible())
                (press.isEmpty() ? expire_timers() : click(press))(dialog);
        });
        QCOMPARE(
            Cls_Question().ShowQuestion(QStringLiteral("Confirma o INÍCIO do processo de coleta?"), kind, auto_close),
            expected);
        QVERIFY(open_after_escape);
        QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
    }

    // Unlike the question's own notice, the system's message box with OK alone closes on Esc, as
    // on OK.
    void a_message_box_with_ok_alone_closes_on_escape()
    {
        ModalScript script;
        bool open_after_escape = true;
        script.answer([&](QDialog& dialog) {
            dialog.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            QWidget* focus = QApplication::focusWidget();
            // A dialog with no focused widget is sent the key directly, so Esc always reaches the
            // box.
            QTest::keyClick(focus ? focus : static_cast<QWidget*>(&dialog), Qt::Key_Escape);
            open_after_escape = dialog.isVisible();
        });
        // With Ok as the only button, Esc returns Ok just as pressing OK does.
        QCOMPARE(message_box(QMessageBox::Warning, QStringLiteral("Coletor"),
                             QStringLiteral("Código de identificação inválido."), QMessageBox::Ok),
                 QMessageBox::Ok);
        QVERIFY(!open_after_escape);
        QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
    }

    void answers_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("auto_close");
        QTest::addColumn<QString>("press");
        QTest::addColumn<bool>("expected");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("question, Sim") << 0 << 0 << "&Sim" << true << QStringList { "&Sim", "&Não" };
        QTest::newRow("question, Não") << 0 << 0 << "&Não" << false << QStringList { "&Sim", "&Não" };
        QTest::newRow("notice, Ok") << 1 << 0 << "&Ok" << true << QStringList { "&Ok" };
        // The auto-close rows have no button to press, so their timers are expired instead. Both
        // self-closing kinds answer true, like Ok.
        QTest::newRow("notice closes itself") << 1 << 3000 << QString() << true << QStringList { "&Ok" };
        QTest::newRow("no button, closes itself") << 2 << 2000 << QString() << true << QStringList {};
    }

    void answers()
    {
        QFETCH(int, kind);
        QFETCH(int, auto_close);
        QFETCH(QString, press);
        QFETCH(bool, expected);
        QFETCH(QStringList, buttons);
        ModalScript script;
        QStringList seen;
        int top = 0;
        int points = 0;
        script.answer(observe(&seen, &top, &points, press.isEmpty() ? expire_timers() : click(press)));
        QCOMPARE(Cls_Question().ShowQuestion(QStringLiteral("Confirma?"), kind, auto_close), expected);
        QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
        // Both lists are sorted because the order of findChildren does not follow the on-screen
        // button order.
        seen.sort();
        buttons.sort();
        QCOMPARE(seen, buttons);
        // The script records each shown dialog's text, and the first entry is this question.
        QCOMPARE(script.shown().first().text, QStringLiteral("Confirma?"));
    }

    void message_place_and_size_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<float>("font");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("expected_top_twips");
        QTest::addColumn<int>("expected_points");
        // Kind 1 sits at 420 twips. Kind 2 has no button and moves down to 1220, 800 twips lower.
        // A given top of 300 replaces that shift, and a font of 24 changes only the size.
        QTest::newRow("designed place") << 1 << -1.0f << -1 << 420 << 18;
        QTest::newRow("no button moves down") << 2 << -1.0f << -1 << 1220 << 18;
        QTest::newRow("given top replaces the shift") << 2 << -1.0f << 300 << 300 << 18;
        QTest::newRow("font size") << 1 << 24.0f << -1 << 420 << 24;
    }

    void message_place_and_size()
    {
        QFETCH(int, kind);
        QFETCH(float, font);
        QFETCH(int, top);
        QFETCH(int, expected_top_twips);
        QFETCH(int, expected_points);
        ModalScript script;
        QStringList seen;
        int label_top = 0;
        int points = 0;
        // The rows use only kinds 1 and 2: the notice is closed with Ok, and the buttonless one
        // has its 2000 ms timer expired.
        script.answer(observe(&seen, &label_top, &points, kind == 1 ? click(QStringLiteral("&Ok")) : expire_timers()));
        // Top is narrowed to qint16 as ShowQuestion takes it, and -1 stays -1. Both kinds return
        // true, so QVERIFY is enough.
        QVERIFY(Cls_Question().ShowQuestion(QStringLiteral("Aviso"), kind, kind == 2 ? 2000 : 0, font, qint16(top)));
        QCOMPARE(label_top, px(expected_top_twips));
        QCOMPARE(points, expected_points);
    }

    void every_call_starts_from_the_design()
    {
        ModalScript script;
        QStringList seen;
        int top = 0;
        int points = 0;
        // Answers are consumed in order: the first call gets the expired timers, and the second is
        // observed and answered Sim.
        script.answer(expire_timers());
        script.answer(observe(&seen, &top, &points, click(QStringLiteral("&Sim"))));
        // This call only disturbs the dialog's state with top 300 and font 30, so its result is
        // not checked.
        Cls_Question().ShowQuestion(QStringLiteral("a"), 2, 2000, 30, 300);
        QVERIFY(Cls_Question().ShowQuestion(QStringLiteral("b"), 0));
        // The second call still shows 420 twips and 18 pt, so neither the shift nor the font
        // carries over from the previous call.
        QCOMPARE(top, px(420));
        QCOMPARE(points, 18);
    }

    void long_message_wraps()
    {
        // The dialog is built without being shown, so this checks only its designed geometry and
        // flags.
        frmQuestion dialog;
        QVERIFY(dialog.lblQuestion->wordWrap());
        QCOMPARE(dialog.lblQuestion->width(), px(10140));
        QCOMPARE(dialog.size(), QSize(px(10695), px(3915)));
        QVERIFY(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
    }
};

QTEST_MAIN(TestFrmQuestion)
#include "tst_frmquestion.moc"
