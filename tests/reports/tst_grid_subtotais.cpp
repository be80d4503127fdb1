// Footer totals and group totals of a report grid, with the choice dialog.
#include "core/mod_Coletor.h"
#include "platform/ui/ReportGrid.h"
#include "platform/ui/modal.h"
#include "reports/Cls_CodeJock.h"
#include "reports/frmCodeJock_SubTotal.h"
#include "tests/reports/grade_teste.h"

#include <QLocale>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using platform::ui::ModalScript;
using platform::ui::ReportGrid;
using platform::ui::ReportRecord;
using platform::ui::ReportRow;

using grade_teste::fill;

namespace {

// Ordem, Produto, Qtde, Peso grouped by Ordem then Produto.
void fill_orders(ReportGrid& grid)
{
    // Worked numbers used below: Qtde for order 1001 is 2.5555 + 1.4445 + 3 = 7 (product A alone
    // is 4), and Peso for 1001 is 1 + 2 + 3 = 6.
    fill(grid, { u"Ordem"_s, u"Produto"_s, u"Qtde"_s, u"Peso"_s },
         { { 1001, u"A"_s, 2.5555, 1 }, { 1001, u"A"_s, 1.4445, 2 }, { 1001, u"B"_s, 3, 3 }, { 1002, u"A"_s, 4, 4 } });
    // The order of the adds sets the nesting, with Ordem as the outer level and Produto inside it,
    // which is why the captions come out as Ordem, Produto, Produto, Ordem, Produto.
    grid.group_order().add(grid.columns().find(0));
    grid.group_order().add(grid.columns().find(1));
    grid.populate();
}

// Every group caption, depth first, whatever is collapsed.
QStringList group_captions(ReportRow* row)
{
    QStringList captions;
    // Data rows end the recursion, so only group captions are collected; children are walked
    // whether or not the row is expanded.
    if (!row->is_group_row())
        return captions;
    captions << row->group_caption();
    for (int i = 0; i < row->child_rows().count(); ++i)
        captions << group_captions(row->child_rows().row(i));
    return captions;
}

// Starts from the top-level rows and flattens every level in display order.
QStringList group_captions(ReportGrid& grid)
{
    QStringList captions;
    for (int i = 0; i < grid.rows().count(); ++i)
        captions << group_captions(grid.rows().row(i));
    return captions;
}

// Walks records rather than rows, so grouping and collapsing don't change the list; it is used to
// compare item captions before and after labelling.
QStringList item_captions(ReportGrid& grid)
{
    QStringList captions;
    for (int r = 0; r < grid.records().count(); ++r)
        for (int i = 0; i < grid.records().record(r)->item_count(); ++i)
            captions << grid.records().record(r)->item(i)->caption();
    return captions;
}

// Ticks the dialog's rows given and applies.
platform::ui::ModalAnswer apply(QList<int> ticked)
{
    // The list is captured by value because the answer runs later, when the dialog is shown, after
    // apply has returned.
    return [ticked](QDialog& dialog) {
        auto* form = qobject_cast<frmCodeJock_SubTotal*>(&dialog);
        QVERIFY(form);
        // Indices are rows of the dialog's column list in the order it offers them; item 0 of each
        // row is the check box.
        for (int row : ticked)
            form->rptColunas->records().record(row)->item(0)->set_checked(true);
        platform::ui::click(u"Aplicar SubTotal"_s)(dialog);
    };
}

} // namespace

class TestGridSubtotais : public QObject
{
    Q_OBJECT

private slots:
    // Brazilian Portuguese formatting makes the comma the decimal separator and the dot the
    // thousands separator, so every expected caption reads like "7,00", and "1.234,56" is parsed
    // as 1234.56.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }
    // Every test starts with the flag cleared, so the checks that a run leaves it false mean
    // something, and footerWithoutRegistrationChangesNothing can set it on purpose.
    void init() { mod_Coletor::gbAtualizando_Grid = false; }

    void footerSumsTheDataRows_data();
    void footerSumsTheDataRows();
    void footerCustomValueAndEmptyColumns();
    void footerWithoutRegistrationChangesNothing();

    void groupSumsLabelEachLevel();
    void twoSumsInDialogOrderAndRerunKeepsOneSet();
    void clearingGivesCaptionsBack();
    void noGroupRowShowsNoticeOnly();
    void applyingNothingKeepsTheDialogOpen();
};

void TestGridSubtotais::footerSumsTheDataRows_data()
{
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QString>("format");
    QTest::addColumn<double>("sum");
    QTest::addColumn<QString>("caption");

    // 1234.56 + 7.5 + 0 = 1242.06; with an empty format the footer caption stays empty.
    QTest::newRow("regional texts in full, empty as 0")
        << QVariantList { u"1.234,56"_s, u"7,5"_s, QString() } << QString() << 1242.06 << QString();
    // 0.1234 + 0.2345 + 1.0001 compares equal to 1.358, and the optional decimals of the format
    // drop the trailing zeros, giving "1,358".
    QTest::newRow("four decimals, no binary noise")
        << QVariantList { 0.1234, 0.2345, 1.0001 } << u"#,###,##0.00####"_s << 1.358 << u"1,358"_s;
    // The total of 15 means the NULL counts as 0 and "12abc" counts as its leading 12, plus 3.
    QTest::newRow("NULL and a text that is no number")
        << QVariantList { QVariant(), u"12abc"_s, 3 } << u"#,###,##0.00"_s << 15.0 << u"15,00"_s;
}

void TestGridSubtotais::footerSumsTheDataRows()
{
    QFETCH(QVariantList, values);
    QFETCH(QString, format);
    QFETCH(double, sum);
    QFETCH(QString, caption);
    QList<QVariantList> rows;
    // Alternating G0 and G1 puts a group row between the data rows, so the footer has to skip
    // group rows to get the plain sum.
    for (int i = 0; i < values.size(); ++i)
        rows << QVariantList { u"G%1"_s.arg(i % 2), values.at(i) };
    ReportGrid grid;
    fill(grid, { u"Grupo"_s, u"Qtde"_s }, rows);
    // Group rows between the data rows add nothing.
    grid.group_order().add(grid.columns().find(0));
    grid.populate();

    Cls_CodeJock tools;
    tools.AddSubtotal(1, format);
    tools.AddSubtotal(1, u"0"_s); // a second registration of a column does not count
    tools.AddSubtotal(7, QString()); // a column the grid lacks
    tools.DoSubtotal(grid);

    QVERIFY(grid.footer_rows_visible());
    QCOMPARE(grid.footer_records().count(), 1);
    const ReportRecord* footer = grid.footer_records().record(0);
    QCOMPARE(footer->item_count(), 2);
    // The footer holds one item per grid column, and item 1 is the Qtde column.
    QCOMPARE(footer->item(1)->value().toDouble(), sum);
    QCOMPARE(footer->item(1)->caption(), caption);
    QVERIFY(footer->item(1)->bold());
    QVERIFY(!mod_Coletor::gbAtualizando_Grid);

    // The registrations are spent: a second run writes nothing new.
    footer->item(1)->set_caption(u"kept"_s);
    tools.DoSubtotal(grid);
    QCOMPARE(grid.footer_records().record(0)->item(1)->caption(), u"kept"_s);
}

void TestGridSubtotais::footerCustomValueAndEmptyColumns()
{
    ReportGrid grid;
    fill(grid, { u"Lote"_s, u"Qtde"_s, u"Obs"_s }, { { u"L1"_s, 2, u"x"_s }, { u"L2"_s, 3, u"y"_s } });
    Cls_CodeJock tools;
    // The third argument is written as the footer value in place of a sum, so the text column Lote
    // shows "Total" and is not summed.
    tools.AddSubtotal(0, u"#,##0.00"_s, u"Total"_s);
    tools.AddSubtotal(1, u"#,##0.00"_s);
    tools.DoSubtotal(grid);

    const ReportRecord* footer = grid.footer_records().record(0);
    QCOMPARE(footer->item(0)->value(), QVariant(u"Total"_s));
    QCOMPARE(footer->item(0)->caption(), u"Total"_s);
    QCOMPARE(footer->item(1)->caption(), u"5,00"_s);
    QVERIFY(footer->item(0)->bold() && footer->item(1)->bold());
    QVERIFY(!footer->item(2)->value().isValid());
    QVERIFY(footer->item(2)->caption().isEmpty());
    QVERIFY(!footer->item(2)->bold());
    QCOMPARE(grid.footer_rows().count(), 1);
}

void TestGridSubtotais::footerWithoutRegistrationChangesNothing()
{
    ReportGrid grid;
    fill(grid, { u"Qtde"_s }, { { 1 } });
    // Set beforehand, so an unchanged flag shows that DoSubtotal returned before touching it.
    mod_Coletor::gbAtualizando_Grid = true;
    Cls_CodeJock().DoSubtotal(grid);
    QVERIFY(!grid.footer_rows_visible());
    QCOMPARE(grid.footer_records().count(), 0);
    QVERIFY(mod_Coletor::gbAtualizando_Grid); // not touched either
}

void TestGridSubtotais::groupSumsLabelEachLevel()
{
    ReportGrid grid;
    fill_orders(grid);
    Cls_CodeJock tools;
    tools.AddGroupSubTotal(grid, 2, u"#,###,##0.00##"_s);
    tools.AddGroupSubTotal(grid, 9, u"0"_s); // no such column: not offered
    ModalScript script;
    QStringList offered;
    // Records what the dialog offers as column/operation, which shows that column 9 is left out,
    // before ticking row 0.
    script.answer([&](QDialog& dialog) {
        auto* form = qobject_cast<frmCodeJock_SubTotal*>(&dialog);
        for (int r = 0; r < form->rptColunas->records().count(); ++r)
            offered << form->rptColunas->records().record(r)->item(1)->text() + u'/'
                    + form->rptColunas->records().record(r)->item(2)->text();
        apply({ 0 })(dialog);
    });
    tools.DoGroupSubtotal(grid);
    QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
    QCOMPARE(offered, QStringList { u"Qtde/SOMA"_s });

    // Every level gets " | SOMA Qtde: x": 7,00 for order 1001, 4,00 for its product A, 3,00 for B,
    // and 4,00 for order 1002.
    QCOMPARE(group_captions(grid),
             (QStringList { u"Ordem: 1001 | SOMA Qtde: 7,00"_s, u"Produto: A | SOMA Qtde: 4,00"_s,
                            u"Produto: B | SOMA Qtde: 3,00"_s, u"Ordem: 1002 | SOMA Qtde: 4,00"_s,
                            u"Produto: A | SOMA Qtde: 4,00"_s }));
    // Every group ends collapsed.
    QCOMPARE(grid.rows().count(), 2);
    // Checks the nested level too, so collapsing is applied below the top row as well.
    QVERIFY(!grid.rows().row(0)->expanded());
    QVERIFY(!grid.rows().row(0)->child_rows().row(0)->expanded());
}

void TestGridSubtotais::twoSumsInDialogOrderAndRerunKeepsOneSet()
{
    ReportGrid grid;
    fill_orders(grid);
    Cls_CodeJock tools;
    tools.AddGroupSubTotal(grid, 2, u"#,###,##0.00##"_s);
    // The "0" format shows Peso as the whole numbers 6 and 3.
    tools.AddGroupSubTotal(grid, 3, u"0"_s);
    ModalScript script;
    script.answer(apply({ 0, 1 }));
    tools.DoGroupSubtotal(grid);
    // The sums appear in the order of the ticked dialog rows, Qtde and then Peso.
    QCOMPARE(group_captions(grid).first(), u"Ordem: 1001 | SOMA Qtde: 7,00 | SOMA Peso: 6"_s);
    QCOMPARE(group_captions(grid).at(2), u"Produto: B | SOMA Qtde: 3,00 | SOMA Peso: 3"_s);

    // A rerun with only Peso ticked replaces the earlier labels instead of adding to them.
    script.answer(apply({ 1 }));
    tools.DoGroupSubtotal(grid);
    QCOMPARE(
        group_captions(grid),
        (QStringList { u"Ordem: 1001 | SOMA Peso: 6"_s, u"Produto: A | SOMA Peso: 3"_s, u"Produto: B | SOMA Peso: 3"_s,
                       u"Ordem: 1002 | SOMA Peso: 4"_s, u"Produto: A | SOMA Peso: 4"_s }));
    QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
}

void TestGridSubtotais::clearingGivesCaptionsBack()
{
    ReportGrid grid;
    fill_orders(grid);
    // One record with captions of its own, one holding a "|" that is no label.
    grid.records().record(2)->item(1)->set_caption(u"Bico B"_s);
    grid.records().record(3)->item(1)->set_caption(u"A | antigo"_s);
    // Repopulated so the grid's rows pick up the captions just set.
    grid.populate();
    const QStringList before = item_captions(grid);

    Cls_CodeJock tools;
    // Labels the groups directly, without the dialog, using column 2 with the "0.00" format and
    // the name Qtde.
    tools.Set_ReportGroup_SubTotal(grid, 2, u"0.00"_s, u"Qtde"_s);
    QVERIFY(item_captions(grid) != before);
    // The label follows what the item showed: its own caption, or its value.
    QCOMPARE(grid.records().record(2)->item(1)->caption(), u"Bico B | SOMA Qtde: 3,00"_s);
    // Record 0's Ordem item shows its value 1001 followed by the sum for the whole order.
    QCOMPARE(grid.records().record(0)->item(0)->caption(), u"1001 | SOMA Qtde: 7,00"_s);

    tools.Clear_ReportGroup_SubTotal(grid);
    // An exact match, including "A | antigo", shows that clearing restores each original caption
    // rather than cutting at the first "|".
    QCOMPARE(item_captions(grid), before);
    QVERIFY(!mod_Coletor::gbAtualizando_Grid);
}

void TestGridSubtotais::noGroupRowShowsNoticeOnly()
{
    ReportGrid grid;
    // No group order is set, so the grid has no group rows to label.
    fill(grid, { u"Qtde"_s }, { { 1 }, { 2 } });
    Cls_CodeJock tools;
    tools.AddGroupSubTotal(grid, 0, u"0"_s);
    ModalScript script;
    script.answer(platform::ui::click(u"OK"_s));
    tools.DoGroupSubtotal(grid);
    QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
    // Only the notice is shown, so the selection dialog never opens.
    QCOMPARE(script.shown().size(), 1);
    QCOMPARE(script.shown().first().title, mod_Coletor::TITULO_SISTEMA);
    QVERIFY(script.shown().first().text.contains(u"Não há grupos disponíveis para totalização"_s));
}

void TestGridSubtotais::applyingNothingKeepsTheDialogOpen()
{
    ReportGrid grid;
    fill_orders(grid);
    Cls_CodeJock tools;
    tools.AddGroupSubTotal(grid, 2, u"0"_s);
    const QStringList before = group_captions(grid);
    ModalScript script;
    bool still_open = false;
    // Applying with nothing ticked leaves the dialog visible; it is then closed with the other
    // button.
    script.answer([&](QDialog& dialog) {
        platform::ui::click(u"Aplicar SubTotal"_s)(dialog);
        still_open = dialog.isVisible();
        platform::ui::click(u"Fechar Janela"_s)(dialog);
    });
    // Answers the notice raised by the empty apply; shown() lists the dialog first and this notice
    // second.
    script.answer(platform::ui::click(u"OK"_s));
    tools.DoGroupSubtotal(grid);
    QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
    QVERIFY(still_open);
    QCOMPARE(script.shown().size(), 2);
    QVERIFY(script.shown().at(1).text.contains(u"Selecione ao menos uma operação de subtotal."_s));
    // Group captions are unchanged because nothing was applied.
    QCOMPARE(group_captions(grid), before);
}

QTEST_MAIN(TestGridSubtotais)
#include "tst_grid_subtotais.moc"
