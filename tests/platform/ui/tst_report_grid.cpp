// The report grid: binding, grouping, child, header and footer rows, selection, check boxes,
// keys and column sizing, as the screens use them.
#include "platform/Error.h"
#include "platform/db/Recordset.h"
#include "platform/ui/ReportGrid.h"

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLocale>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using platform::ui::ReportGrid;
using platform::ui::ReportRecord;
using platform::ui::ReportRecordItem;
using platform::ui::ReportRow;

namespace {

// Declares every field as QString whatever the row values hold, and hands names, types and rows to
// Recordset as given.
platform::db::Recordset recordset(const QStringList& names, const QList<QVariantList>& rows)
{
    QList<QMetaType> types;
    for (int i = 0; i < names.size(); ++i)
        types << QMetaType::fromType<QString>();
    return platform::db::Recordset(names, types, rows);
}

// A grid of one text column "Centro" and one number column "Qtde".
void fill(ReportGrid& grid, const QList<QPair<QString, double>>& rows)
{
    // Both columns start at 50 wide with the last argument true, which
    // autoSizedColumnsShareTheRoomFixedOnesLeave shows makes a column share the room. Their item
    // indexes 0 and 1 match the order in which add_item fills each record below.
    grid.columns().add(0, u"Centro"_s, 50, true);
    grid.columns().add(1, u"Qtde"_s, 50, true);
    for (const auto& [centre, quantity] : rows) {
        ReportRecord* record = grid.records().add();
        record->add_item(centre);
        // The quantity goes in as a double and is shown in the default locale, so 0.5 reads 0,5.
        record->add_item(quantity);
    }
}

// What the shown rows read, one line per row: a group row's caption, or the cells' texts.
QStringList shown(ReportGrid& grid)
{
    // Walks grid.rows(), which holds only the rows on display, nested ones included, in display
    // order. Rows under a collapsed group or parent are left out. A group row gives its caption in
    // brackets, such as [Centro: Corte], and a record row gives its cells joined by a bar, such as
    // Corte|1.
    QStringList lines;
    for (int i = 0; i < grid.rows().count(); ++i) {
        const ReportRow* row = grid.rows().row(i);
        if (row->is_group_row()) {
            lines << u"["_s + row->group_caption() + u"]"_s;
            continue;
        }
        QStringList cells;
        for (int c = 0; c < row->record()->item_count(); ++c)
            cells << row->record()->item(c)->text();
        lines << cells.join(u'|');
    }
    return lines;
}

// The texts that the visible parts of the grid show, column captions aside: what the operator
// reads, header and footer rows included.
QStringList visible_texts(ReportGrid& grid)
{
    QStringList texts;
    // Every visible QTreeView in the grid is read, so the header and footer rows count only while
    // their view is shown. Only top-level model rows and columns that are not hidden are taken.
    for (QTreeView* view : grid.findChildren<QTreeView*>()) {
        if (!view->isVisible())
            continue;
        const QAbstractItemModel* model = view->model();
        for (int r = 0; r < model->rowCount(); ++r)
            for (int c = 0; c < model->columnCount(); ++c)
                if (!view->isColumnHidden(c))
                    texts << model->index(r, c).data().toString();
    }
    return texts;
}

QTreeView* body_view(ReportGrid& grid)
{
    // The grid hands its focus to the tree that shows the record rows, so the focus proxy is that
    // view. qobject_cast yields null if it is some other widget.
    return qobject_cast<QTreeView*>(grid.focusProxy());
}

} // namespace

class TestReportGrid : public QObject
{
    Q_OBJECT

private slots:
    // The locale makes numbers read with a decimal comma, such as 1,5 and 0,5, in every expected
    // text below.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }

    void bindMakesOneColumnPerFieldAndOneRecordPerRow();
    void groupRows_data();
    void groupRows();
    void collapsedGroupHidesItsRows();
    void childRecordShowsUnderItsParent();
    void headerAndFooterRecordsShow();
    void populateKeepsTheSelectionOfRecordsThatStay();
    void removedRecordStaysReadableUntilPopulate();
    void removeOutsideTheRecordsFails();
    void mergedBlockFollowsRemovedRecords();
    void tickingACheckBoxRaisesItemCheck_data();
    void tickingACheckBoxRaisesItemCheck();
    void keysReachTheScreenAndEscDoesNotCloseTheDialog();
    void columnsFoundByItemIndexAndMoved();
    void autoSizedColumnsShareTheRoomFixedOnesLeave();
    void fixedColumnsCellButtonAndSelectionSignal();
    void fillRecordByRecordEqualsOneFill_data();
    void fillRecordByRecordEqualsOneFill();
    void columnsSetUpInOneGoEqualOneByOne_data();
    void columnsSetUpInOneGoEqualOneByOne();
};

// How records are added in fillRecordByRecordEqualsOneFill.
enum class Fill { Flat, Grouped, WithChildren, CaptionsChangedAfter, MergedCells };

// selectedBefore counts shown rows after the first populate, group rows included.
void TestReportGrid::fillRecordByRecordEqualsOneFill_data()
{
    QTest::addColumn<int>("fillKind");
    QTest::addColumn<int>("selectedBefore"); // -1: no row selected before the fill

    QTest::newRow("flat list") << int(Fill::Flat) << -1;
    QTest::newRow("flat list, a row selected before") << int(Fill::Flat) << 1;
    QTest::newRow("grouped, a row selected before") << int(Fill::Grouped) << 3;
    QTest::newRow("a child record under each") << int(Fill::WithChildren) << 0;
    QTest::newRow("each record changed after it was added") << int(Fill::CaptionsChangedAfter) << 2;
    QTest::newRow("cells merged during the fill") << int(Fill::MergedCells) << 1;
}

// A screen that populates after each record it adds ends with the grid it would have with one
// populate at the end: the same rows in the same order, groups, texts, selection, current row
// and focus, and the next key moves from the same row.
void TestReportGrid::fillRecordByRecordEqualsOneFill()
{
    QFETCH(int, fillKind);
    const auto fill = Fill(fillKind);
    QFETCH(int, selectedBefore);

    // Each call builds its own dialog and grid, so the two runs share nothing. It returns one list
    // of lines describing the final state, and the two lists are compared whole. With each set,
    // the grid is populated after every added record.
    const auto run = [&](bool each) {
        QDialog dialog;
        auto* grid = new ReportGrid(&dialog);
        (new QVBoxLayout(&dialog))->addWidget(grid);
        ::fill(*grid, { { u"Corte"_s, 1 }, { u"Solda"_s, 2 }, { u"Corte"_s, 3 } });
        if (fill == Fill::Grouped)
            grid->group_order().add(grid->columns().column(0));
        grid->footer_records().add()->add_item(u"Total"_s);
        grid->set_footer_rows_visible(true);
        grid->populate();
        dialog.show();
        // The marker would be equal in both runs. It is the size check at the end that fails it,
        // since one line is not more than 40.
        if (!QTest::qWaitForWindowExposed(&dialog))
            return QStringList { u"not shown"_s };
        grid->setFocus();
        // This selection is made before the fill, so both ways of populating must carry it
        // through.
        if (selectedBefore >= 0)
            grid->rows().row(selectedBefore)->set_selected(true);

        // Forty records are added. Those with i divisible by 3 (0, 3, 6, …) go to Pintura and the
        // rest to Corte, with quantities 10 to 49, so grouping gains a new group during the fill.
        for (int i = 0; i < 40; ++i) {
            ReportRecord* record = grid->records().add();
            record->add_item(i % 3 == 0 ? u"Pintura"_s : u"Corte"_s);
            record->add_item(10 + i);
            // Children go under records 0, 10, 20 and 30 only.
            if (fill == Fill::WithChildren && i % 10 == 0)
                record->child_records().add()->add_item(u"Rebarba %1"_s.arg(i));
            // Merges records 3 to 5, the first three added in this loop, at the point when the
            // twenty-first record is added; later populates must keep the merge.
            if (fill == Fill::MergedCells && i == 20)
                grid->records().merge_cells(3, 5, 0, 1);
            if (each)
                grid->populate();
            // In the record-by-record run the caption changes after that record was already
            // populated, so only the populate of a later record or the final one can show it.
            if (fill == Fill::CaptionsChangedAfter)
                record->item(0)->set_caption(u"Dobra %1"_s.arg(i));
        }
        // Both runs end with this populate, which in the one-fill run is the only one.
        grid->populate();

        QStringList state = shown(*grid) + visible_texts(*grid);
        for (int i = 0; i < grid->selected_rows().count(); ++i)
            state << u"selected %1"_s.arg(grid->selected_rows().row(i)->index());
        const QModelIndex current = body_view(*grid)->currentIndex();
        state << u"current %1,%2"_s.arg(current.row()).arg(current.column());
        state << u"focus on the rows: %1"_s.arg(QApplication::focusWidget() == body_view(*grid));
        // The merge edges of column 0 on row 4 and on the last row are compared too, so merges
        // that land differently on these rows fail the comparison.
        for (const ReportRow* row : { grid->rows().row(4), grid->rows().row(grid->rows().count() - 1) })
            state << u"merges %1"_s.arg(row->merge_edges(0));
        // The key goes to whatever holds focus, so a run that lost focus or its current row
        // selects a different row after Down.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        for (int i = 0; i < grid->selected_rows().count(); ++i)
            state << u"after Down %1"_s.arg(grid->selected_rows().row(i)->index());
        return state;
    };
    const QStringList recordByRecord = run(true);
    const QStringList once = run(false);
    QCOMPARE(recordByRecord, once);
    // The 43 records alone give more shown lines than 40, so a run that returned only the marker
    // fails here.
    QVERIFY(recordByRecord.size() > 40);
}

void TestReportGrid::columnsSetUpInOneGoEqualOneByOne_data()
{
    QTest::addColumn<bool>("withRecords");
    QTest::addColumn<bool>("hiddenFirst");
    QTest::addColumn<bool>("grouped");

    QTest::newRow("an empty grid") << false << false << false;
    QTest::newRow("records kept, a row selected") << true << false << false;
    QTest::newRow("the first column hidden") << true << true << false;
    QTest::newRow("grouped after the columns") << true << false << true;
}

// Columns removed, added and set up between begin_update() and end_update() leave the grid as
// the same calls one by one do: the same sections, widths, hidden columns, sizing modes,
// captions and their alignment, rows, selection, current row and focus.
void TestReportGrid::columnsSetUpInOneGoEqualOneByOne()
{
    QFETCH(bool, withRecords);
    QFETCH(bool, hiddenFirst);
    QFETCH(bool, grouped);

    // The grid first gets fill's two columns and a populate. It is then resized to a fixed size,
    // so auto-sized widths match between runs.
    const auto run = [&](bool inOneGo) {
        QDialog dialog;
        auto* grid = new ReportGrid(&dialog);
        (new QVBoxLayout(&dialog))->addWidget(grid);
        ::fill(*grid,
               withRecords ? QList<QPair<QString, double>> { { u"Corte"_s, 1 }, { u"Solda"_s, 2 }, { u"Corte"_s, 3 } }
                           : QList<QPair<QString, double>> {});
        grid->populate();
        dialog.resize(640, 300);
        dialog.show();
        if (!QTest::qWaitForWindowExposed(&dialog))
            return QStringList { u"not shown"_s };
        grid->setFocus();
        if (withRecords)
            grid->rows().row(1)->set_selected(true);

        auto& columns = grid->columns();
        // In the one-go run, every change to the columns below falls between begin_update and
        // end_update.
        if (inOneGo)
            columns.begin_update();
        // Removes fill's two columns while records and a selected row remain.
        columns.delete_all();
        const QStringList captions { u"Centro"_s, u"Qtde"_s, u"Atividade"_s, u"pkey"_s, u"Ord"_s };
        for (int i = 0; i < captions.size(); ++i) {
            // Widths come out as 40, 50, 60, 70 and 80. Only column 2 is auto-sized, columns 3 and
            // 4 are fixed and only column 1 is editable.
            auto* column = columns.add(i, captions[i], 40 + 10 * i, i == 2);
            column->set_alignment(i % 3);
            column->set_header_alignment(i % 3);
            column->set_fixed(i >= 3);
            column->set_editable(i == 1);
        }
        // These changes are made after the add calls, so the batch must also apply changes to
        // columns it has already added.
        columns.column(1)->set_cell_button(true);
        columns.column(4)->set_width(0);
        columns.column(2)->set_caption(u"Atividade da rota"_s);
        if (hiddenFirst)
            columns.column(0)->set_visible(false);
        if (inOneGo)
            columns.end_update();
        // Grouping and its populate happen after end_update in both runs.
        if (grouped) {
            grid->group_order().add(columns.column(0));
            grid->populate();
        }

        QTreeView* view = body_view(*grid);
        // Resize modes are read from the first QHeaderView found in the grid. Widths, hidden state
        // and captions are read from the body view.
        QHeaderView* header = grid->findChild<QHeaderView*>();
        QStringList state = shown(*grid) + visible_texts(*grid);
        // Where the tree's expand decoration sits is compared, since hiding or grouping could move
        // it.
        state << u"sections %1, tree at %2"_s.arg(view->header()->count()).arg(view->treePosition());
        for (int i = 0; i < view->header()->count(); ++i)
            state << u"%1: %2 hidden %3 width %4 mode %5 align %6"_s.arg(i)
                         .arg(view->model()->headerData(i, Qt::Horizontal).toString())
                         .arg(view->isColumnHidden(i))
                         .arg(view->columnWidth(i))
                         .arg(int(header->sectionResizeMode(i)))
                         .arg(view->model()->headerData(i, Qt::Horizontal, Qt::TextAlignmentRole).toInt());
        for (int i = 0; i < grid->selected_rows().count(); ++i)
            state << u"selected %1"_s.arg(grid->selected_rows().row(i)->index());
        const QModelIndex current = view->currentIndex();
        state << u"current %1,%2"_s.arg(current.row()).arg(current.column());
        state << u"focus on the rows: %1"_s.arg(QApplication::focusWidget() == view);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        for (int i = 0; i < grid->selected_rows().count(); ++i)
            state << u"after Down %1"_s.arg(grid->selected_rows().row(i)->index());
        return state;
    };
    const QStringList oneByOne = run(false);
    const QStringList inOneGo = run(true);
    QCOMPARE(inOneGo, oneByOne);
    // Even with no records, the state has the sections line, a line for each section, and the
    // current and focus lines, which is more than six. The marker alone has one.
    QVERIFY(oneByOne.size() > 6);
}

// A fixed column cannot be dragged wider, another can; the in-cell button shows on record rows
// of an editable column only and its click names the row and column; every selection change,
// the program's too, is signalled.
void TestReportGrid::fixedColumnsCellButtonAndSelectionSignal()
{
    ReportGrid grid;
    grid.resize(400, 200);
    fill(grid, { { u"A"_s, 1 }, { u"B"_s, 2 } });
    // With auto-size off, each column keeps the width set here instead of a share of the room.
    grid.columns().column(0)->set_auto_size(false);
    grid.columns().column(0)->set_width(120);
    grid.columns().column(1)->set_auto_size(false);
    grid.columns().column(1)->set_width(80);
    grid.columns().column(1)->set_fixed(true);
    grid.populate();
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // FindDirectChildrenOnly picks the grid's own header rather than the body view's, which is
    // checked after the drag.
    auto* header = grid.findChild<QHeaderView*>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(header);
    QCOMPARE(header->sectionResizeMode(0), QHeaderView::Interactive);
    QCOMPARE(header->sectionResizeMode(1), QHeaderView::Fixed);
    // Resizing the grid's header section is expected to write the width back to the column and to
    // resize the body view's section.
    header->resizeSection(0, 150); // as the operator's drag does
    QCOMPARE(grid.columns().column(0)->width(), 150);
    QCOMPARE(body_view(grid)->header()->sectionSize(0), 150);

    QSignalSpy cliques(&grid, &ReportGrid::cell_button_click);
    // The rect stays empty until the column has a cell button and is editable; after the next
    // set_cell_button call it is not empty.
    QVERIFY(grid.cell_button_rect(grid.rows().row(1), 0).isEmpty());
    grid.columns().column(0)->set_cell_button(true);
    // The rect is taken while the column is editable and reused for the click once editable is set
    // back.
    const QRect botao = grid.cell_button_rect(grid.rows().row(1), 0);
    QVERIFY(!botao.isEmpty());
    grid.columns().column(0)->set_editable(false);
    QVERIFY(grid.cell_button_rect(grid.rows().row(1), 0).isEmpty());
    grid.columns().column(0)->set_editable(true);
    QTest::mouseClick(body_view(grid)->viewport(), Qt::LeftButton, {}, botao.center());
    QCOMPARE(cliques.count(), 1);
    QCOMPARE(cliques.at(0).at(0).value<ReportRow*>(), grid.rows().row(1));
    QCOMPARE(cliques.at(0).at(1).value<platform::ui::ReportColumn*>(), grid.columns().column(0));
    // The click lands 60 pixels left of the button, so no further signal may be raised.
    QTest::mouseClick(body_view(grid)->viewport(), Qt::LeftButton, {}, botao.center() - QPoint(60, 0));
    QCOMPARE(cliques.count(), 1);

    QSignalSpy selecao(&grid, &ReportGrid::selection_changed);
    // Clearing the selection and then selecting a row in code must both go through the same
    // signal.
    grid.selected_rows().clear();
    grid.rows().row(0)->set_selected(true);
    QVERIFY(selecao.count() >= 1);
}

void TestReportGrid::bindMakesOneColumnPerFieldAndOneRecordPerRow()
{
    ReportGrid grid;
    // The old column and record must be dropped by bind, or the counts below would be 4 and 3.
    grid.columns().add(7, u"old"_s, 10, false);
    grid.records().add()->add_item(u"old"_s);
    // A null QString-typed value shows as an empty cell while the item's value stays null.
    const QVariant null_text(QMetaType::fromType<QString>());
    grid.bind(recordset({ u"ouqu_desc"_s, u"ouqu_pkey"_s, u"ouqu_centr_id"_s },
                        { { u"Prensa"_s, u"{A}"_s, 3 }, { null_text, u"{B}"_s, 4 } }));
    grid.populate();

    QCOMPARE(grid.columns().count(), 3);
    const QStringList captions { u"ouqu_desc"_s, u"ouqu_pkey"_s, u"ouqu_centr_id"_s };
    for (int i = 0; i < 3; ++i) {
        // Each bound column takes the field's position as item index and the field name as
        // caption.
        QCOMPARE(grid.columns().column(i)->item_index(), i);
        QCOMPARE(grid.columns().column(i)->caption(), captions[i]);
    }
    QCOMPARE(grid.records().count(), 2);
    // The numbers 3 and 4 are read from fields declared as QString, and they show as 3 and 4.
    QCOMPARE(shown(grid), (QStringList { u"Prensa|{A}|3"_s, u"|{B}|4"_s }));
    QVERIFY(grid.rows().row(1)->record()->item(0)->value().isNull());
    QCOMPARE(grid.rows().row(1)->index(), 1);
}

void TestReportGrid::groupRows_data()
{
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<QStringList>("expected");

    // Numbers group by value, not by their text: 9 before 10 before 100.
    QTest::newRow("ascending") << true
                               << QStringList { u"[Qtde: 9]"_s, u"Corte|9"_s,     u"[Qtde: 10]"_s, u"Corte|10"_s,
                                                u"Solda|10"_s,  u"[Qtde: 100]"_s, u"Pintura|100"_s };
    QTest::newRow("descending") << false
                                << QStringList { u"[Qtde: 100]"_s, u"Pintura|100"_s, u"[Qtde: 10]"_s, u"Corte|10"_s,
                                                 u"Solda|10"_s,    u"[Qtde: 9]"_s,   u"Corte|9"_s };
}

// In both orders, row 2 is the [Qtde: 10] group: after [Qtde: 9] and its one row when ascending,
// and after [Qtde: 100] and its one row when descending. That is why row 2 has two children either
// way.
void TestReportGrid::groupRows()
{
    QFETCH(bool, ascending);
    QFETCH(QStringList, expected);
    ReportGrid grid;
    fill(grid, { { u"Corte"_s, 10 }, { u"Pintura"_s, 100 }, { u"Solda"_s, 10 }, { u"Corte"_s, 9 } });
    // The sort direction of the grouping column decides the order of the groups.
    grid.columns().column(1)->set_sort_ascending(ascending);
    grid.group_order().add(grid.columns().find(1));
    grid.populate();
    QCOMPARE(shown(grid), expected);
    QCOMPARE(grid.rows().row(2)->child_rows().count(), 2);
}

void TestReportGrid::collapsedGroupHidesItsRows()
{
    ReportGrid grid;
    fill(grid, { { u"Corte"_s, 1 }, { u"Solda"_s, 2 }, { u"Corte"_s, 3 } });
    grid.group_order().add(grid.columns().column(0));
    grid.group_order().add(grid.columns().column(1));
    grid.populate();
    QCOMPARE(shown(grid),
             (QStringList { u"[Centro: Corte]"_s, u"[Qtde: 1]"_s, u"Corte|1"_s, u"[Qtde: 3]"_s, u"Corte|3"_s,
                            u"[Centro: Solda]"_s, u"[Qtde: 2]"_s, u"Solda|2"_s }));

    // corte is the [Centro: Corte] group row, and inner is its first child, [Qtde: 1].
    ReportRow* corte = grid.rows().row(0);
    ReportRow* inner = corte->child_rows().row(0);
    // A group row tells the column it gathers by; a record's row none.
    QCOMPARE(corte->group_item_index(), 0);
    QCOMPARE(inner->group_item_index(), 1);
    QCOMPARE(grid.rows().row(2)->group_item_index(), -1);
    // Collapsing it hides its four descendants. inner drops out of the shown rows with index -1,
    // and [Centro: Solda] moves up to index 1.
    corte->set_expanded(false);
    QCOMPARE(shown(grid), (QStringList { u"[Centro: Corte]"_s, u"[Centro: Solda]"_s, u"[Qtde: 2]"_s, u"Solda|2"_s }));
    QCOMPARE(inner->index(), -1);
    QCOMPARE(grid.rows().row(1)->index(), 1);

    // The operator's collapse in the view counts the same way.
    body_view(grid)->expand(body_view(grid)->model()->index(0, 0));
    QVERIFY(corte->expanded());
    // The eight rows are back once the view expands the group.
    QCOMPARE(grid.rows().count(), 8);
    // Populate starts every group expanded again.
    corte->set_expanded(false);
    grid.populate();
    QCOMPARE(grid.rows().count(), 8);
}

void TestReportGrid::childRecordShowsUnderItsParent()
{
    ReportGrid grid;
    fill(grid, { { u"Corte"_s, 1 }, { u"Solda"_s, 2 } });
    ReportRecord* child = grid.records().record(0)->child_records().add();
    child->add_item(u"Rebarba"_s);
    child->add_item(0.5);
    grid.populate();

    // The child shows directly under its parent, before the next record.
    QCOMPARE(shown(grid), (QStringList { u"Corte|1"_s, u"Rebarba|0,5"_s, u"Solda|2"_s }));
    ReportRow* parent = grid.rows().row(0);
    QCOMPARE(parent->child_rows().count(), 1);
    QCOMPARE(parent->child_rows().row(0)->record(), child);
    QCOMPARE(child->parent_record(), grid.records().record(0));
    // Collapsing a record row hides its child records, as collapsing a group hides its rows.
    parent->set_expanded(false);
    QCOMPARE(shown(grid), (QStringList { u"Corte|1"_s, u"Solda|2"_s }));
}

void TestReportGrid::headerAndFooterRecordsShow()
{
    ReportGrid grid;
    fill(grid, { { u"Corte"_s, 1 } });
    grid.header_records().add()->add_item(u"Cabeçalho"_s);
    ReportRecord* footer = grid.footer_records().add();
    footer->add_item(u"Total"_s);
    footer->add_item(1.5);
    grid.resize(400, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // populate runs after the grid is shown, so the header and footer views are filled while they
    // are already visible.
    grid.populate();

    QCOMPARE(grid.header_rows().count(), 1);
    QCOMPARE(grid.footer_rows().count(), 1);
    QVERIFY(visible_texts(grid).contains(u"Cabeçalho"_s));
    QVERIFY2(!visible_texts(grid).contains(u"Total"_s), "footer rows are off until switched on");

    // The footer shows without a further populate.
    grid.set_footer_rows_visible(true);
    QVERIFY(visible_texts(grid).contains(u"Total"_s));
    QVERIFY(visible_texts(grid).contains(u"1,5"_s));
    QVERIFY(visible_texts(grid).contains(u"Corte"_s));
}

void TestReportGrid::populateKeepsTheSelectionOfRecordsThatStay()
{
    ReportGrid grid;
    fill(grid, { { u"A"_s, 1 }, { u"B"_s, 2 }, { u"C"_s, 3 } });
    grid.populate();
    // Selecting row 2 before row 0 checks that selected_rows is in display order.
    grid.selected_rows().add(grid.rows().row(2));
    grid.selected_rows().add(grid.rows().row(0));
    QCOMPARE(grid.selected_rows().count(), 2);
    // In display order, whatever the order of selection.
    QCOMPARE(grid.selected_rows().row(0)->record()->item(0)->text(), u"A"_s);
    QCOMPARE(grid.selected_rows().row(1)->record()->item(0)->text(), u"C"_s);

    // With A removed and the grid populated, C is now row 1 and stays selected. B was never
    // selected.
    grid.records().remove_at(0);
    grid.populate();
    QCOMPARE(grid.selected_rows().count(), 1);
    QCOMPARE(grid.selected_rows().row(0)->record()->item(0)->text(), u"C"_s);
    QVERIFY(grid.rows().row(1)->selected());

    // Clearing the list also deselects the rows themselves.
    grid.selected_rows().clear();
    QCOMPARE(grid.selected_rows().count(), 0);
    QVERIFY(!grid.rows().row(1)->selected());
}

void TestReportGrid::removedRecordStaysReadableUntilPopulate()
{
    ReportGrid grid;
    fill(grid, { { u"A"_s, 1 }, { u"B"_s, 2 } });
    grid.populate();
    // This pointer is taken before the records are deleted and is read after.
    ReportRow* row = grid.rows().row(0);
    grid.records().delete_all();
    QCOMPARE(grid.records().count(), 0);
    // The shown rows still read their records; the grid paints them until it is populated.
    QCOMPARE(row->record()->item(0)->text(), u"A"_s);
    // A deleted record gives -1 as its index, yet its items keep their texts.
    QCOMPARE(row->record()->index(), -1);
    // grab paints the body view while its rows still refer to the deleted records.
    body_view(grid)->grab();
    grid.populate();
    QCOMPARE(grid.rows().count(), 0);
}

void TestReportGrid::removeOutsideTheRecordsFails()
{
    ReportGrid grid;
    fill(grid, { { u"A"_s, 1 } });
    try {
        // Index 1 equals the count of one record, so it lies past the end. The error carries
        // number 9 and the record stays.
        grid.records().remove_at(1);
        QFAIL("no error");
    } catch (const platform::Error& e) {
        QCOMPARE(e.number(), 9);
    }
    QCOMPARE(grid.records().count(), 1);
}

void TestReportGrid::mergedBlockFollowsRemovedRecords()
{
    ReportGrid grid;
    fill(grid, { { u"A"_s, 1 }, { u"A"_s, 2 }, { u"A"_s, 3 }, { u"B"_s, 4 } });
    // Records 0 to 2 are merged in column 0 only. Row 3 and column 1 stay unmerged.
    grid.records().merge_cells(0, 2, 0, 0);
    grid.populate();
    using E = ReportRow::MergeEdge;
    QCOMPARE(grid.rows().row(0)->merge_edges(0), E::MergedBelow);
    QCOMPARE(grid.rows().row(1)->merge_edges(0), E::MergedAbove | E::MergedBelow);
    QCOMPARE(grid.rows().row(2)->merge_edges(0), E::MergedAbove);
    QCOMPARE(grid.rows().row(3)->merge_edges(0), 0);
    QCOMPARE(grid.rows().row(0)->merge_edges(1), 0);

    // Removing the middle record shrinks the block to rows 0 and 1. Row 2 now holds B, which is
    // outside the block.
    grid.records().remove_at(1);
    grid.populate();
    QCOMPARE(grid.rows().row(0)->merge_edges(0), E::MergedBelow);
    QCOMPARE(grid.rows().row(1)->merge_edges(0), E::MergedAbove);
    QCOMPARE(grid.rows().row(2)->merge_edges(0), 0);
}

void TestReportGrid::tickingACheckBoxRaisesItemCheck_data()
{
    QTest::addColumn<bool>("editable");
    QTest::newRow("editable column") << true;
    QTest::newRow("column not editable") << false;
}

void TestReportGrid::tickingACheckBoxRaisesItemCheck()
{
    QFETCH(bool, editable);
    ReportGrid grid;
    // Two fields: S, with empty strings that carry the check boxes, and Atividade.
    grid.bind(recordset({ u"S"_s, u"Atividade"_s }, { { QString(), u"Lixar"_s }, { QString(), u"Polir"_s } }));
    for (int i = 0; i < grid.records().count(); ++i)
        grid.records().record(i)->item(0)->set_has_checkbox(true);
    grid.columns().column(0)->set_editable(editable);
    grid.resize(400, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.populate();

    QList<QPair<ReportRow*, ReportRecordItem*>> checks;
    connect(&grid, &ReportGrid::item_check, this, [&](ReportRow* row, ReportRecordItem* item) {
        checks.append({ row, item });
    });

    // The check box is found with the view's own style and options, so the click lands on the box
    // under any platform style.
    QTreeView* view = body_view(grid);
    const QModelIndex cell = view->model()->index(1, 0);
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.rect = view->visualRect(cell);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, box.center());

    // When the column is not editable, a click on the box neither ticks it nor raises item_check.
    if (!editable) {
        QVERIFY(checks.isEmpty());
        QVERIFY(!grid.records().record(1)->item(0)->checked());
        return;
    }
    // The signal names the second row and its item, and only that item is ticked.
    QCOMPARE(checks.size(), 1);
    QCOMPARE(checks[0].first, grid.rows().row(1));
    QCOMPARE(checks[0].second, grid.records().record(1)->item(0));
    QVERIFY(grid.records().record(1)->item(0)->checked());
    QVERIFY(!grid.records().record(0)->item(0)->checked());

    // A second click unticks the box and raises the signal again.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, box.center());
    QCOMPARE(checks.size(), 2);
    QVERIFY(!grid.records().record(1)->item(0)->checked());
}

void TestReportGrid::keysReachTheScreenAndEscDoesNotCloseTheDialog()
{
    QDialog dialog;
    auto* grid = new ReportGrid(&dialog);
    (new QVBoxLayout(&dialog))->addWidget(grid);
    fill(*grid, { { u"A"_s, 1 }, { u"B"_s, 2 } });
    grid->populate();
    QList<QPair<int, int>> keys;
    connect(grid, &ReportGrid::key_down, this, [&](int code, int shift) { keys.append({ code, shift }); });
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    grid->setFocus();

    // Keys go to the body view directly, where the grid's key_down picks them up. The second
    // number is 1 while Shift is held.
    QTest::keyClick(body_view(*grid), Qt::Key_Down);
    QTest::keyClick(body_view(*grid), Qt::Key_Return);
    QTest::keyClick(body_view(*grid), Qt::Key_Escape, Qt::ShiftModifier);
    // Shift itself is a key too, as the screens see it.
    QCOMPARE(keys, (QList<QPair<int, int>> { { 40, 0 }, { 13, 0 }, { 16, 1 }, { 27, 1 } }));
    // Esc with Shift did not close the dialog.
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), 0);
}

void TestReportGrid::columnsFoundByItemIndexAndMoved()
{
    ReportGrid grid;
    // Item indexes 4, 2 and 0 are added in that order, so item index and collection order differ.
    grid.columns().add(4, u"Quatro"_s, 10, true);
    grid.columns().add(2, u"Dois"_s, 10, true);
    grid.columns().add(0, u"Zero"_s, 10, true);
    // find looks a column up by item index, and gives null when no column has that index, as with
    // 3.
    QCOMPARE(grid.columns().find(2)->caption(), u"Dois"_s);
    QCOMPARE(grid.columns().find(3), nullptr);

    // Moving the column with item index 0 to position 0 shifts the others right: item 4 goes to
    // position 1 and item 2 to position 2.
    grid.columns().find(0)->move_to(0);
    QCOMPARE(grid.columns().find(0)->position(), 0);
    QCOMPARE(grid.columns().find(4)->position(), 1);
    QCOMPARE(grid.columns().find(2)->position(), 2);
    // The collection keeps its own order.
    QCOMPARE(grid.columns().column(0)->caption(), u"Quatro"_s);

    // The group order refers to one of the columns, and delete_all empties it as well.
    grid.group_order().add(grid.columns().find(2));
    grid.columns().delete_all();
    QCOMPARE(grid.columns().count(), 0);
    QCOMPARE(grid.group_order().count(), 0);
}

void TestReportGrid::autoSizedColumnsShareTheRoomFixedOnesLeave()
{
    ReportGrid grid;
    grid.columns().add(0, u"S"_s, 3, true);
    grid.columns().add(1, u"Atividade"_s, 57, true);
    grid.columns().add(2, u"Observações"_s, 40, true);
    // The last argument false keeps this column at its 100 pixels. Auto-sized columns share what
    // remains.
    grid.columns().add(3, u"Fixa"_s, 100, false);
    grid.columns().add(4, u"oper_pkey"_s, 100, true);
    grid.columns().find(4)->set_visible(false);
    grid.resize(700, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));

    QTreeView* view = body_view(grid);
    // The fixed column's 100 pixels leave the room for the auto-sized ones. Hidden column 4 takes
    // none.
    const int room = view->viewport()->width() - 100;
    QCOMPARE(view->columnWidth(3), 100);
    QVERIFY(view->isColumnHidden(4));
    // The widths 3, 57 and 40 add up to 100, so each column gets its width out of 100 as its share
    // of the room. With a room of 600, Atividade gets 342. The tolerance of one pixel allows for
    // rounding.
    QCOMPARE(view->columnWidth(0) + view->columnWidth(1) + view->columnWidth(2), room);
    QVERIFY(qAbs(view->columnWidth(1) - room * 57 / 100) <= 1);
    QVERIFY(qAbs(view->columnWidth(2) - room * 40 / 100) <= 1);

    // Showing the hidden column takes its share from the others.
    grid.columns().find(4)->set_visible(true);
    QCOMPARE(view->columnWidth(0) + view->columnWidth(1) + view->columnWidth(2) + view->columnWidth(4), room);
    // Once shown, the column's 100 raises the total to 200, so it takes half the room: 300 of 600.
    // The other three shrink to fit.
    QVERIFY(qAbs(view->columnWidth(4) - room * 100 / 200) <= 1);
}

QTEST_MAIN(TestReportGrid)
#include "tst_report_grid.moc"
