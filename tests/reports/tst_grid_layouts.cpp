// Grid layouts kept in the user's settings, per screen, grid and differentiator.
#include "core/mod_Coletor.h"
#include "platform/Error.h"
#include "platform/ui/ReportGrid.h"
#include "reports/Cls_CodeJock.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using platform::ui::ReportGrid;
using platform::ui::ReportRecord;

namespace {

// A screen with one grid of four columns A..D and three records.
struct Screen
{
    Screen()
    {
        form.setObjectName(u"frmTeste"_s);
        grid = new ReportGrid(&form);
        grid->setObjectName(u"rptGrade"_s);
        for (int i = 0; i < 4; ++i)
            grid->columns().add(i, QString(QChar(u'A' + i)), 50, true);
        for (int r = 0; r < 3; ++r) {
            ReportRecord* record = grid->records().add();
            for (int i = 0; i < 4; ++i)
                record->add_item(r * 10 + i);
        }
        grid->populate();
    }

    // Item indexes in display order, with "-" after a hidden one and "v" after one sorting down.
    QString arrangement() const
    {
        // The list is sized to the column count, and each column writes into its display position.
        // For example, "2 0v 1- 3v" means item 2 first, then item 0 sorting down, then item 1
        // hidden, then item 3 sorting down.
        QStringList shown(grid->columns().count());
        for (int i = 0; i < grid->columns().count(); ++i) {
            const auto* column = grid->columns().column(i);
            shown[column->position()] = QString::number(column->item_index()) + (column->visible() ? u""_s : u"-"_s)
                + (column->sort_ascending() ? u""_s : u"v"_s);
        }
        return shown.join(u' ');
    }
    QString grouping() const
    {
        // Group levels are read in order, so "3v 0v" means item 3 and then item 0, both
        // descending.
        QStringList levels;
        for (int g = 0; g < grid->group_order().count(); ++g)
            levels << QString::number(grid->group_order().column(g)->item_index())
                    + (grid->group_order().column(g)->sort_ascending() ? u""_s : u"v"_s);
        return levels.join(u' ');
    }

    QWidget form;
    ReportGrid* grid;
};

QString section(const QString& differentiator)
{
    // For X/Y, the keys nest under the X section's group through the slash, so
    // differentiatorsAreSeparateSections checks that deleting X still leaves them.
    return u"frmTeste.rptGrade.0000000000.A."_s + differentiator;
}

QSettings store()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, u"Orvenar"_s, u"Orvenar"_s);
}

} // namespace

class TestGridLayouts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Sends user-scope INI files to the temporary directory, so the test never touches the
        // real user settings.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
    }
    void init()
    {
        store().clear();
        // With the flag lowered before every test, the checks after Load_Layout show that loading
        // lowered it again.
        mod_Coletor::gbAtualizando_Grid = false;
    }

    void layoutRoundTrips();
    void differentiatorsAreSeparateSections();
    void savingFewerLevelsLeavesNoStaleLevel();
    void groupingStopsAtAColumnTheGridLacks_data();
    void groupingStopsAtAColumnTheGridLacks();
    void badOrderRaisesAndClearsTheFlag();
    void noSectionMovesNothingAndSelectsFirstRow();

private:
    QTemporaryDir m_dir;
};

void TestGridLayouts::layoutRoundTrips()
{
    Screen saved;
    // Item 2 moves to the first position. With item 1 hidden and items 3 and 0 set to descending,
    // the saved arrangement reads "2 0v 1- 3v".
    saved.grid->columns().find(2)->move_to(0);
    saved.grid->columns().find(1)->set_visible(false);
    saved.grid->columns().find(3)->set_sort_ascending(false);
    saved.grid->group_order().add(saved.grid->columns().find(3));
    saved.grid->group_order().add(saved.grid->columns().find(0));
    // The direction is set after item 0 has joined the group order, and the saved
    // Grouped.1.SortAscending still shows it.
    saved.grid->columns().find(0)->set_sort_ascending(false);
    Cls_CodeJock().Save_Layout(saved.form, *saved.grid, u""_s);
    QCOMPARE(saved.arrangement(), u"2 0v 1- 3v"_s);

    QSettings settings = store();
    // Values are stored as text: Order.0 is the item index at position 0, a hidden column is
    // written "False", and Grouped.1 is the second group level.
    QCOMPARE(settings.value(section(u""_s) + u"/Order.0"_s).toString(), u"2"_s);
    QCOMPARE(settings.value(section(u""_s) + u"/Visible.1"_s).toString(), u"False"_s);
    QCOMPARE(settings.value(section(u""_s) + u"/Grouped.1.SortAscending"_s).toString(), u"False"_s);

    Screen restored;
    // A group on item 1 added before loading must be replaced, because the restored grouping is
    // exactly "3v 0v".
    restored.grid->group_order().add(restored.grid->columns().find(1));
    Cls_CodeJock().Load_Layout(restored.form, *restored.grid, u""_s);
    QCOMPARE(restored.arrangement(), saved.arrangement());
    QCOMPARE(restored.grouping(), u"3v 0v"_s);
    QVERIFY(!mod_Coletor::gbAtualizando_Grid);
}

void TestGridLayouts::differentiatorsAreSeparateSections()
{
    Screen screen;
    Cls_CodeJock tools;
    tools.Save_Layout(screen.form, *screen.grid, u""_s);
    screen.grid->columns().find(3)->move_to(0);
    tools.Save_Layout(screen.form, *screen.grid, u"X"_s);
    tools.Save_Layout(screen.form, *screen.grid, u"X/Y"_s);

    tools.Delete_Layout(screen.form, *screen.grid, u"X"_s);
    QSettings settings = store();
    QVERIFY(!settings.contains(section(u"X"_s) + u"/Order.0"_s));
    // Deleting X leaves the unnamed section's order, with item 0 first, untouched.
    QCOMPARE(settings.value(section(u""_s) + u"/Order.0"_s).toString(), u"0"_s);
    QCOMPARE(settings.value(section(u"X/Y"_s) + u"/Order.0"_s).toString(), u"3"_s);

    Screen other;
    tools.Load_Layout(other.form, *other.grid, u""_s);
    // The default section still holds the first save, taken before the move.
    QCOMPARE(other.arrangement(), u"0 1 2 3"_s);
}

void TestGridLayouts::savingFewerLevelsLeavesNoStaleLevel()
{
    Screen screen;
    Cls_CodeJock tools;
    for (int i : { 2, 1, 0 })
        screen.grid->group_order().add(screen.grid->columns().find(i));
    tools.Save_Layout(screen.form, *screen.grid, u""_s);
    // The second save has one group level where the first had three. The load must not pick up
    // Grouped.1 or Grouped.2 left from before.
    screen.grid->group_order().clear();
    screen.grid->group_order().add(screen.grid->columns().find(3));
    tools.Save_Layout(screen.form, *screen.grid, u""_s);

    Screen restored;
    tools.Load_Layout(restored.form, *restored.grid, u""_s);
    QCOMPARE(restored.grouping(), u"3"_s);
}

void TestGridLayouts::groupingStopsAtAColumnTheGridLacks_data()
{
    QTest::addColumn<QString>("level1");
    QTest::addColumn<QString>("grouping");
    // A level 1 entry that names no column ends the grouping there, so only level 0 (item 2)
    // applies and level 2 is ignored. A valid level 1 gives all three levels.
    QTest::newRow("no such item index") << u"4"_s << u"2"_s;
    QTest::newRow("not a number") << u"x"_s << u"2"_s;
    QTest::newRow("empty") << u" "_s << u"2"_s;
    QTest::newRow("a column the grid has") << u"1"_s << u"2 1 0"_s;
}

void TestGridLayouts::groupingStopsAtAColumnTheGridLacks()
{
    QFETCH(QString, level1);
    QFETCH(QString, grouping);
    QSettings settings = store();
    settings.beginGroup(section(u""_s));
    settings.setValue(u"Grouped.0"_s, u"2"_s);
    settings.setValue(u"Grouped.1"_s, level1);
    settings.setValue(u"Grouped.2"_s, u"0"_s);
    // An order naming a column the grid no longer has is passed over.
    settings.setValue(u"Order.0"_s, u"9"_s);
    settings.endGroup();
    settings.sync();

    Screen screen;
    Cls_CodeJock().Load_Layout(screen.form, *screen.grid, u""_s);
    QCOMPARE(screen.grouping(), grouping);
    // Order.0 names item 9, which the grid lacks, so it is skipped and the natural order stays.
    QCOMPARE(screen.arrangement(), u"0 1 2 3"_s);
}

void TestGridLayouts::badOrderRaisesAndClearsTheFlag()
{
    QSettings settings = store();
    // A non-numeric order raises a platform::Error numbered 13, and the updating flag must still
    // come back down.
    settings.setValue(section(u""_s) + u"/Order.0"_s, u"primeira"_s);
    settings.sync();
    Screen screen;
    try {
        Cls_CodeJock().Load_Layout(screen.form, *screen.grid, u""_s);
        QFAIL("a stored order that is no number must raise");
    } catch (const platform::Error& e) {
        QCOMPARE(e.number(), 13);
    }
    QVERIFY(!mod_Coletor::gbAtualizando_Grid);
}

void TestGridLayouts::noSectionMovesNothingAndSelectsFirstRow()
{
    Screen screen;
    screen.grid->columns().find(1)->set_visible(false);
    screen.grid->group_order().add(screen.grid->columns().find(2));
    screen.grid->populate();
    // With no saved section, the hidden column and the grouping set above are kept, and the first
    // row is selected.
    Cls_CodeJock().Load_Layout(screen.form, *screen.grid, u"nunca gravado"_s);
    QCOMPARE(screen.arrangement(), u"0 1- 2 3"_s);
    QCOMPARE(screen.grouping(), u"2"_s);
    QCOMPARE(screen.grid->selected_rows().count(), 1);
    QCOMPARE(screen.grid->selected_rows().row(0), screen.grid->rows().row(0));
}

QTEST_MAIN(TestGridLayouts)
#include "tst_grid_layouts.moc"
