// The terminal's focus frame on every kind of control that takes the focus, reached by Tab as
// the operator reaches it, and read on the screen's picture.
#include "platform/ui/ReportGrid.h"
#include "platform/ui/terminal_look.h"
#include "tests/support/FocusFrame.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace platform::ui;
using testsupport::frame_width;

namespace {

// One control of each kind, in the tab order they were made in; the choices only as tall as
// their labels, in a group with little room around them, as the terminal's screens have them.
struct Screen
{
    QDialog dialog;
    QLineEdit* line = nullptr;
    QPlainTextEdit* plain = nullptr;
    QTextEdit* rich = nullptr;
    QRadioButton* radio = nullptr;
    QCheckBox* check = nullptr;
    ReportGrid* grid = nullptr;

    Screen()
    {
        apply_dialog_look(dialog, 9000, 7500);
        line = add_field(dialog, u"line"_s, QRect(300, 300, 4000, 495), 15.75);
        plain = new QPlainTextEdit(&dialog);
        plain->setGeometry(px_rect(QRect(300, 1000, 8000, 1000)));
        plain->setTabChangesFocus(true);
        rich = new QTextEdit(&dialog);
        rich->setGeometry(px_rect(QRect(300, 2200, 8000, 1000)));
        rich->setTabChangesFocus(true);
        QGroupBox* group = add_group(dialog, u"group"_s, QString(), QRect(300, 3400, 8000, 615));
        radio = new QRadioButton(u"OP de Retrabalho"_s, group);
        radio->setGeometry(px_rect(QRect(240, 180, 3255, 315)));
        radio->setFont(terminal_font(15.75));
        check = new QCheckBox(u"Registro de Ocorrência"_s, group);
        check->setGeometry(px_rect(QRect(4000, 180, 3800, 315)));
        check->setFont(terminal_font(15.75));
        grid = new ReportGrid(&dialog);
        grid->setGeometry(px_rect(QRect(300, 4300, 8000, 2800)));
        mark_focus(dialog);
    }
};

} // namespace

class TestTerminalLook : public QObject
{
    Q_OBJECT

private slots:
    void focus_frame_data()
    {
        QTest::addColumn<int>("tabs"); // Tab presses from the one-line field
        QTest::newRow("multi-line plain text") << 1;
        QTest::newRow("multi-line rich text") << 2;
        QTest::newRow("radio button") << 3;
        QTest::newRow("check box") << 4;
        QTest::newRow("grid") << 5;
    }

    // The focused control wears the frame, as wide as a one-line field's; the others do not.
    void focus_frame()
    {
        QFETCH(int, tabs);
        Screen s;
        s.dialog.show();
        s.dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&s.dialog));
        s.line->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(s.line));
        const int field_frame = frame_width(*s.line);
        QCOMPARE(field_frame, 4);
        const QList<QWidget*> controls { s.line, s.plain, s.rich, s.radio, s.check, s.grid };
        for (int i = 0; i < tabs; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* control = controls.at(tabs);
        QVERIFY(control == QApplication::focusWidget() || control->isAncestorOf(QApplication::focusWidget()));
        QCOMPARE(frame_width(*control), field_frame);
        for (QWidget* other : controls)
            if (other != control)
                QCOMPARE(frame_width(*other), 0);
        // The choices' frame lies around them: none of it on the control, over its text.
        if (control == s.radio || control == s.check) {
            const QImage inside
                = s.dialog.grab(QRect(control->mapTo(&s.dialog, QPoint(0, 0)), control->size())).toImage();
            for (int y = 0; y < inside.height(); ++y)
                for (int x = 0; x < inside.width(); ++x)
                    QVERIFY2(!testsupport::in_frame_colour(inside.pixelColor(x, y)),
                             qPrintable(u"(%1, %2)"_s.arg(x).arg(y)));
        }
    }
};

QTEST_MAIN(TestTerminalLook)
#include "tst_terminal_look.moc"
