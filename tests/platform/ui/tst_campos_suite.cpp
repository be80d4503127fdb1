// Our widgets for the suite's controls: the code-and-description field, the masked NCM field
// and the file dialog's filter.
#include "platform/ui/CodeDescriptionEdit.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MaskedEdit.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using platform::ui::CodeDescriptionEdit;

namespace {

// A field in a shown dialog beside another field, whose lookups answer from a small table.
struct Form
{
    // Builds the dialog with the code field above a plain line edit, so focus can be moved off the
    // field to trigger its leave check, and fixes the code length at 6 for every test.
    Form()
    {
        auto* layout = new QVBoxLayout(&dialog);
        field = new CodeDescriptionEdit(&dialog);
        other = new QLineEdit(&dialog);
        layout->addWidget(field);
        layout->addWidget(other);
        field->setCodeLength(6);
        // Records each mode it is asked with. Mode 0 (button or F4) always answers code 000007;
        // other modes keep the code already in the field. Only 000007 has a description, "Sete".
        // The key is "01" plus the code, so 000007 gives 01000007, while an unknown code gets an
        // empty key and valid false.
        QObject::connect(field, &CodeDescriptionEdit::lookup, field, [this](QString& key, bool& valid, int& mode) {
            modes << mode;
            const QString code = mode == 0 ? u"000007"_s : field->Code();
            const QString desc = code == u"000007"_s ? u"Sete"_s : QString();
            field->setCode(code);
            field->setDescription(desc);
            key = desc.isEmpty() ? QString() : u"01"_s + code;
            valid = !desc.isEmpty();
        });
        // Counts changed signals so tests can check that a lookup or Clear emits at least one.
        QObject::connect(field, &CodeDescriptionEdit::changed, field, [this] { ++changes; });
    }
    // Returns whether the dialog became the active window; the key clicks and focus moves below
    // only reach the field once it is.
    bool show()
    {
        dialog.show();
        dialog.activateWindow();
        return QTest::qWaitForWindowActive(&dialog);
    }
    QDialog dialog;
    CodeDescriptionEdit* field;
    QLineEdit* other;
    QList<int> modes;
    int changes = 0;
};

} // namespace

class TestCamposSuite : public QObject
{
    Q_OBJECT

private slots:
    void typedCodeIsValidatedOnce();
    void searchByButtonAndKey();
    void forceSearchAndClear();
    void codeLengthLimitsTyping();
    void ncmField_data();
    void ncmField();
    void fileFilter_data();
    void fileFilter();
};

void TestCamposSuite::typedCodeIsValidatedOnce()
{
    Form f;
    QVERIFY(f.show());
    f.field->setFocus();
    // Six digits fill the code length, then Return asks once, in mode 1, not in the search mode 0.
    QTest::keyClicks(f.field->code_box(), u"000007"_s);
    QTest::keyClick(f.field->code_box(), Qt::Key_Return);
    QCOMPARE(f.modes, QList<int> { 1 });
    QCOMPARE(f.field->Description(), u"Sete"_s);
    QCOMPARE(f.field->Key(), u"01000007"_s);
    QVERIFY(f.field->Valid());
    QVERIFY(f.changes > 0);

    // Leaving without a change asks nothing; a changed code is asked again, and an unknown
    // one stays as typed with an empty key.
    f.other->setFocus();
    QCOMPARE(f.modes, QList<int> { 1 });
    f.field->setFocus();
    // Backspace then 8 turns 000007 into 000008; moving focus away asks in mode 1 again, and the
    // table has no description for it.
    QTest::keyClick(f.field->code_box(), Qt::Key_Backspace);
    QTest::keyClick(f.field->code_box(), Qt::Key_8);
    f.other->setFocus();
    QCOMPARE(f.modes, QList<int>({ 1, 1 }));
    QCOMPARE(f.field->Code(), u"000008"_s);
    QVERIFY(f.field->Description().isEmpty());
    QVERIFY(f.field->Key().isEmpty());
    QVERIFY(!f.field->Valid());
}

void TestCamposSuite::searchByButtonAndKey()
{
    Form f;
    QVERIFY(f.show());
    // The button asks in mode 0, so the handler puts in 000007 though nothing was typed.
    QTest::mouseClick(f.field->search_button(), Qt::LeftButton);
    QCOMPARE(f.modes, QList<int> { 0 });
    QCOMPARE(f.field->Code(), u"000007"_s);
    QCOMPARE(f.field->Key(), u"01000007"_s);

    f.field->setFocus();
    // F4 in the code box is the keyboard path to the same search, adding a second mode 0.
    QTest::keyClick(f.field->code_box(), Qt::Key_F4);
    QCOMPARE(f.modes, QList<int>({ 0, 0 }));

    // Disabled, the field asks nothing.
    f.field->setEnabled(false);
    QVERIFY(!f.field->search_button()->isEnabled());
    f.field->setEnabled(true);
    QVERIFY(f.field->search_button()->isEnabled());
}

void TestCamposSuite::forceSearchAndClear()
{
    // Not shown and not focused: ForceSearch asks directly, passing its mode 1 to the lookup.
    Form f;
    f.field->setCode(u"000007"_s);
    f.field->ForceSearch(1);
    QCOMPARE(f.modes, QList<int> { 1 });
    QCOMPARE(f.field->Description(), u"Sete"_s);
    const int before = f.changes;
    // Clear empties code, description and key and still emits changed.
    f.field->Clear();
    QVERIFY(f.field->Code().isEmpty());
    QVERIFY(f.field->Description().isEmpty());
    QVERIFY(f.field->Key().isEmpty());
    QVERIFY(f.changes > before);
}

void TestCamposSuite::codeLengthLimitsTyping()
{
    Form f;
    QVERIFY(f.show());
    f.field->setFocus();
    // Eight digits typed against a length of 6: only the first six are kept, so 7 and 8 are
    // dropped.
    QTest::keyClicks(f.field->code_box(), u"12345678"_s);
    QCOMPARE(f.field->Code(), u"123456"_s);
    QCOMPARE(f.field->CodeLength(), 6);
}

void TestCamposSuite::ncmField_data()
{
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<QString>("shown");

    // An empty insertion is done with del(), leaving only the mask's placeholders around its fixed
    // points.
    QTest::newRow("empty") << u""_s << u"____.__.__"_s;
    QTest::newRow("zeros") << u"00000000"_s << u"0000.00.00"_s;
    QTest::newRow("digits") << u"73181500"_s << u"7318.15.00"_s;
    // Points typed in land on the mask's own points rather than shifting the digits, giving the
    // same text as eight bare digits.
    QTest::newRow("with points") << u"7318.15.00"_s << u"7318.15.00"_s;
    // Four digits fill only the first group; the rest stay as placeholders.
    QTest::newRow("short") << u"7318"_s << u"7318.__.__"_s;
}

void TestCamposSuite::ncmField()
{
    QFETCH(QString, inserted);
    QFETCH(QString, shown);

    platform::ui::NcmEdit ncm;
    QCOMPARE(ncm.Text(), u"____.__.__"_s);
    // The whole content replaced, as the program sets it.
    ncm.setSelection(0, int(ncm.displayText().size()));
    if (inserted.isEmpty())
        ncm.del();
    else
        ncm.insert(inserted);
    QCOMPARE(ncm.Text(), shown);
    QCOMPARE(ncm.Mask(), u"####.##.##"_s);
}

void TestCamposSuite::fileFilter_data()
{
    QTest::addColumn<QString>("suite");
    QTest::addColumn<QString>("qt");

    // A suite filter is pairs of description and patterns split by "|", with patterns split by
    // ";"; the Qt filter puts the patterns space-separated in parentheses after the description
    // and joins pairs with ";;".
    QTest::newRow("pictures") << u"Arquivos de Imagens (JPEG ou BITMAP)|*.bmp;*.jpg"_s
                              << u"Arquivos de Imagens (JPEG ou BITMAP) (*.bmp *.jpg)"_s;
    QTest::newRow("two") << u"Textos|*.txt|Todos|*.*"_s << u"Textos (*.txt);;Todos (*.*)"_s;
    // An empty suite filter gives an empty Qt filter.
    QTest::newRow("empty") << u""_s << u""_s;
}

void TestCamposSuite::fileFilter()
{
    QFETCH(QString, suite);
    QFETCH(QString, qt);
    QCOMPARE(platform::ui::qt_file_filter(suite), qt);
}

QTEST_MAIN(TestCamposSuite)
#include "tst_campos_suite.moc"
