// The numeric entry field of the terminal's dialogs.
#include "platform/ui/NumericEdit.h"

#include <QDialog>
#include <QLocale>
#include <QVBoxLayout>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using platform::ui::NumericEdit;

namespace {

// A field in a shown dialog beside another field, so that focus can come and go.
struct Form
{
    Form()
    {
        // The layout, the numeric field and the plain line edit all get the dialog as parent, so
        // Qt deletes them with the dialog when the Form goes out of scope; that is why Form keeps
        // only plain pointers to the two fields.
        auto* layout = new QVBoxLayout(&dialog);
        field = new NumericEdit(&dialog);
        other = new QLineEdit(&dialog);
        layout->addWidget(field);
        layout->addWidget(other);
        // This format groups thousands and keeps two to four decimals: the rows below expect
        // 1234.5 to show as 1.234,50 and 0,1234 to stay as it is.
        field->set_format(u"#,###,##0.00##"_s);
        field->set_allow_negative(false);
    }
    // Shows and activates the dialog and waits for it to become the active window. It then hands
    // focus to the other field, so the numeric field starts unfocused and a later setFocus on it
    // takes effect as the operator's would. It returns false if the window never became active,
    // and the callers report that through QVERIFY.
    bool show()
    {
        dialog.show();
        dialog.activateWindow();
        const bool active = QTest::qWaitForWindowActive(&dialog);
        other->setFocus();
        return active;
    }
    QDialog dialog;
    NumericEdit* field;
    QLineEdit* other;
};

} // namespace

class TestNumericEdit : public QObject
{
    Q_OBJECT

private slots:
    // Brazilian Portuguese uses the comma for decimals and the point for groups, and every
    // expected text here depends on that. cleanupTestCase sets the C locale back.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }

    void textSetByTheProgram_data();
    void textSetByTheProgram();
    void typedNumbers_data();
    void typedNumbers();
    void negativesWhereAllowed();
    void keysReachTheScreenAndEscDoesNotCloseTheDialog();
};

// Each row gives a text that the program sets, the text the field then shows and the value it
// reports. An invalid QVariant stands for no value.
void TestNumericEdit::textSetByTheProgram_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QVariant>("value");

    // With a single separator, the point and the comma are both read as the decimal mark: 1234.5
    // and 1234,5 both end up as 1.234,50.
    QTest::newRow("point decimal") << u"1234.5"_s << u"1.234,50"_s << QVariant(1234.5);
    QTest::newRow("comma decimal") << u"1234,5"_s << u"1.234,50"_s << QVariant(1234.5);
    // When the text is already in shown form, the points count as group separators, so reading it
    // back gives the same 1234.5.
    QTest::newRow("shown form read back") << u"1.234,50"_s << u"1.234,50"_s << QVariant(1234.5);
    QTest::newRow("four decimals kept") << u"0,1234"_s << u"0,1234"_s << QVariant(0.1234);
    QTest::newRow("zero") << u"0"_s << u"0,00"_s << QVariant(0.0);
    // An empty text clears the field and value() gives an invalid QVariant rather than zero.
    QTest::newRow("empty") << QString() << QString() << QVariant();
    // Refused texts leave the field as it was (7).
    QTest::newRow("negative refused") << u"-5"_s << u"7,00"_s << QVariant(7.0);
    QTest::newRow("letters refused") << u"abc"_s << u"7,00"_s << QVariant(7.0);
}

void TestNumericEdit::textSetByTheProgram()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(QVariant, value);
    Form form;
    // The field holds 7 first, so the refused rows have a value to keep; every other row
    // overwrites it.
    form.field->setText(u"7"_s);
    form.field->setText(text);
    QCOMPARE(form.field->text(), shown);
    QCOMPARE(form.field->value(), value);
}

void TestNumericEdit::typedNumbers_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("while_typing");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("value");

    QTest::newRow("comma") << u"2,75"_s << u"2,75"_s << u"2,75"_s << 2.75;
    // While focus is in the field the typed text stays as typed. Grouping and the two decimals
    // appear only once focus leaves.
    QTest::newRow("point") << u"1234.5"_s << u"1234.5"_s << u"1.234,50"_s << 1234.5;
    // The minus, the letter and the comma after the point are all dropped while typing, which
    // leaves 12.53. When focus leaves, the locale's comma replaces the point.
    QTest::newRow("no minus, no letters, one separator") << u"-1a2.5,3"_s << u"12.53"_s << u"12,53"_s << 12.53;
}

void TestNumericEdit::typedNumbers()
{
    QFETCH(QString, keys);
    QFETCH(QString, while_typing);
    QFETCH(QString, shown);
    QFETCH(double, value);
    Form form;
    QVERIFY(form.show());
    form.field->setText(u"1234.5"_s);
    form.field->setFocus();
    // The operator edits the plain number.
    QCOMPARE(form.field->text(), u"1234,5"_s);
    // With everything selected, the typed keys replace 1234,5 instead of being inserted into it.
    form.field->selectAll();
    QTest::keyClicks(form.field, keys);
    QCOMPARE(form.field->text(), while_typing);
    // value() already follows the typed text before the field is reformatted.
    QCOMPARE(form.field->value(), QVariant(value));
    form.other->setFocus();
    QCOMPARE(form.field->text(), shown);
    QCOMPARE(form.field->value(), QVariant(value));
}

// Turning negatives off after a negative value was set makes value() report no value. A negative
// never reaches the program while negatives are refused.
void TestNumericEdit::negativesWhereAllowed()
{
    Form form;
    form.field->set_allow_negative(true);
    form.field->setText(u"-1234,5"_s);
    QCOMPARE(form.field->text(), u"-1.234,50"_s);
    form.field->set_allow_negative(false);
    QCOMPARE(form.field->value(), QVariant());
}

void TestNumericEdit::keysReachTheScreenAndEscDoesNotCloseTheDialog()
{
    Form form;
    QVERIFY(form.show());
    QList<int> codes;
    // The lambda captures codes by reference. This is sound only because form, and with it the
    // connection's sender, is destroyed before codes at the end of this test.
    connect(form.field, &NumericEdit::key_down, this, [&](int code, int) { codes << code; });
    form.field->setFocus();
    QTest::keyClick(form.field, Qt::Key_5);
    QTest::keyClick(form.field, Qt::Key_Return);
    QTest::keyClick(form.field, Qt::Key_Escape);
    // One code for each key clicked, in the order pressed; Return and Esc are reported like the
    // digit.
    QCOMPARE(codes, (QList<int> { 53, 13, 27 }));
    // Esc pressed in the field does not close the dialog, so the dialog is still shown.
    QVERIFY(form.dialog.isVisible());
    // The digit typed before Return and Esc is kept as the field's value.
    QCOMPARE(form.field->value(), QVariant(5.0));
}

QTEST_MAIN(TestNumericEdit)
#include "tst_numeric_edit.moc"
