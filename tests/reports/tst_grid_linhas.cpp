// Row tools of a report grid: copy, shading, ticks, merging, moving a row, CSV export.
#include "core/mod_Coletor.h"
#include "platform/ui/ReportGrid.h"
#include "platform/ui/modal.h"
#include "reports/Cls_CodeJock.h"
#include "tests/reports/grade_teste.h"
#include "tests/support/LimiteDeGravacao.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using platform::ui::ModalScript;
using platform::ui::ReportGrid;
using platform::ui::ReportRecord;
using platform::ui::ReportRow;

using grade_teste::fill;

namespace {

// Reads item text record by record, not in display order, so it shows how row moves reorder the
// underlying records.
QStringList column_texts(ReportGrid& grid, int item)
{
    QStringList texts;
    for (int r = 0; r < grid.records().count(); ++r)
        texts << grid.records().record(r)->item(item)->text();
    return texts;
}

QByteArray read_file(const QString& path)
{
    QFile file(path);
    // Returns an empty array when the file cannot be opened, so a missing file fails the
    // comparison instead of crashing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestGridLinhas : public QObject
{
    Q_OBJECT

private slots:
    // The Brazilian locale makes the exported CSV use comma decimals such as 2,5. It is reset to C
    // afterwards.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }

    void copyTextTakesVisibleColumns();
    void highlightEditableColumns_data();
    void highlightEditableColumns();
    void tickingKeepsEachGroupsExpansion();
    void mergeRunsOfEqualCells_data();
    void mergeRunsOfEqualCells();
    void lineUpAndDownExchangeRows();
    void lineMovesAtTheEdgesChangeNothing();

    void exportWritesHeaderBodyAndFooter();
    void exportPathGetsItsExtension_data();
    void exportPathGetsItsExtension();
    void exportRefusedWithoutTheRight_data();
    void exportRefusedWithoutTheRight();
    void exportOfAnEmptyGridIsCancelled();
    void exportKeepsFormulaTextAsText_data();
    void exportKeepsFormulaTextAsText();
    void exportFailureShowsTheErrorBox();
    void exportThatCannotWriteEveryByte_data();
    void exportThatCannotWriteEveryByte();

private:
    QTemporaryDir m_dir;
};

void TestGridLinhas::copyTextTakesVisibleColumns()
{
    ReportGrid grid;
    // With columns B and G hidden, each visible cell is followed by a tab and each row ends in
    // CRLF, giving "a\tc\t\r\n" twice.
    fill(grid, { u"A"_s, u"B"_s, u"C"_s, u"G"_s }, { { u"a"_s, u"b"_s, u"c"_s, 1 }, { u"a"_s, u"b"_s, u"c"_s, 2 } });
    grid.columns().find(1)->set_visible(false);
    grid.columns().find(3)->set_visible(false);
    Cls_CodeJock tools;
    tools.Copy_Text(grid);
    QCOMPARE(QApplication::clipboard()->text(), u"a\tc\t\r\na\tc\t\r\n"_s);

    // A group row gives an empty line; a caption shows instead of the value.
    grid.records().record(1)->item(2)->set_caption(u"cc"_s);
    // Grouping by G, which holds 1 and 2, puts a group row before each record, and each group row
    // copies as an empty line.
    grid.group_order().add(grid.columns().find(3));
    grid.populate();
    tools.Copy_Text(grid);
    QCOMPARE(QApplication::clipboard()->text(), u"\r\na\tc\t\r\n\r\na\tcc\t\r\n"_s);
}

void TestGridLinhas::highlightEditableColumns_data()
{
    QTest::addColumn<bool>("fore");
    QTest::addColumn<bool>("onlyIfNoBack");
    QTest::addColumn<QList<int>>("back"); // per column 0..2, row 0
    QTest::addColumn<QList<int>>("text");
    // -1 means no colour, as the expected lists for the untouched cells show.
    const int grey = 0xE0E0E0;
    // Column 1 is not editable and stays plain. Columns 0 and 2 get the grey background.
    QTest::newRow("background") << false << false << QList<int> { grey, -1, grey } << QList<int> { -1, -1, -1 };
    // With onlyIfNoBack set, column 0 keeps its own 0xFF background while column 2 still turns
    // grey.
    QTest::newRow("existing background kept")
        << false << true << QList<int> { 0xFF, -1, grey } << QList<int> { -1, -1, -1 };
    // In text-colour mode the grey goes to the fore colour, and column 0's 0xFF background is left
    // as it was.
    QTest::newRow("text colour") << true << false << QList<int> { 0xFF, -1, -1 } << QList<int> { grey, -1, grey };
}

void TestGridLinhas::highlightEditableColumns()
{
    QFETCH(bool, fore);
    QFETCH(bool, onlyIfNoBack);
    QFETCH(QList<int>, back);
    QFETCH(QList<int>, text);
    mod_Coletor::Inicializar_Globais();
    ReportGrid grid;
    fill(grid, { u"A"_s, u"B"_s, u"C"_s, u"D"_s }, { { 1, 2, 3, 4 } });
    grid.columns().find(1)->set_editable(false);
    // Column 0 has a colour of its own, except in the first case.
    if (fore || onlyIfNoBack)
        grid.records().record(0)->item(0)->set_back_colour(0xFF);
    // The count of 3 limits the change to columns 0 to 2, so column 3 stays plain even though it
    // is editable.
    Cls_CodeJock().Destacar_Colunas_Editaveis(grid, 3, fore, onlyIfNoBack);
    const ReportRecord* record = grid.records().record(0);
    for (int c = 0; c < 3; ++c) {
        QCOMPARE(record->item(c)->back_colour(), back.at(c));
        QCOMPARE(record->item(c)->fore_colour(), text.at(c));
    }
    // The column left out stays plain.
    QCOMPARE(record->item(3)->back_colour(), -1);
    QCOMPARE(record->item(3)->fore_colour(), -1);
}

void TestGridLinhas::tickingKeepsEachGroupsExpansion()
{
    ReportGrid grid;
    fill(grid, { u"S"_s, u"Ordem"_s, u"Produto"_s },
         { { false, 1, u"A"_s }, { false, 1, u"B"_s }, { false, 2, u"A"_s }, { false, 3, u"C"_s } });
    for (int r = 0; r < grid.records().count(); ++r)
        grid.records().record(r)->item(0)->set_has_checkbox(true);
    grid.group_order().add(grid.columns().find(1));
    grid.group_order().add(grid.columns().find(2));
    grid.populate();
    // Ordem 1 open with its Produto B closed, Ordem 2 closed, Ordem 3 open.
    ReportRow* ordem2 = grid.rows().row(5);
    QCOMPARE(ordem2->group_caption(), u"Ordem: 2"_s);
    // Child row 1 of Ordem 1 is its Produto B group.
    grid.rows().row(0)->child_rows().row(1)->set_expanded(false);
    ordem2->set_expanded(false);
    QStringList before;
    for (int i = 0; i < grid.rows().count(); ++i)
        before << grid.rows().row(i)->group_caption();

    Cls_CodeJock tools;
    // Ticking must leave the displayed captions as they were, so closed groups stay closed and
    // open ones stay open.
    tools.Marcar(grid, 0);
    QStringList after;
    for (int i = 0; i < grid.rows().count(); ++i)
        after << grid.rows().row(i)->group_caption();
    QCOMPARE(after, before);
    QVERIFY(!grid.rows().row(0)->child_rows().row(1)->expanded());
    for (int r = 0; r < grid.records().count(); ++r)
        QVERIFY(grid.records().record(r)->item(0)->checked());

    tools.Desmarcar(grid, 0);
    for (int r = 0; r < grid.records().count(); ++r)
        QVERIFY(!grid.records().record(r)->item(0)->checked());
}

void TestGridLinhas::mergeRunsOfEqualCells_data()
{
    QTest::addColumn<bool>("mergeEmpty");
    QTest::addColumn<QList<QList<int>>>("merges"); // first row, last row, column
    // Rows 0 to 2 share "A" in column 0 and merge. Row 3 shows "a", which differs from "A", so it
    // stays apart.
    QTest::newRow("empty cells apart") << false << QList<QList<int>> { { 0, 2, 0 }, { 0, 2, 2 } };
    // An empty string and a null value count as equal empty cells, so rows 4 and 5 merge only when
    // mergeEmpty is set.
    QTest::newRow("empty cells merged") << true
                                        << QList<QList<int>> { { 0, 2, 0 }, { 0, 2, 2 }, { 4, 5, 0 }, { 4, 5, 2 } };
}

void TestGridLinhas::mergeRunsOfEqualCells()
{
    QFETCH(bool, mergeEmpty);
    QFETCH(QList<QList<int>>, merges);
    ReportGrid grid;
    fill(grid, { u"A"_s, u"B"_s, u"C"_s },
         { { u"A"_s, 1, 1 },
           { u"A"_s, 2, 1 },
           { u"A"_s, 3, 1 },
           { u"B"_s, 4, 1 },
           { QString(), 5, 1 },
           { QVariant(), 6, 1 } });
    // "a" differs from "A": case counts.
    grid.records().record(3)->item(0)->set_caption(u"a"_s);
    // Column 0 decides the runs, and column 2 follows them. All its cells hold 1, yet it merges
    // only where column 0 does, while column 1 never merges.
    Cls_CodeJock().Merge_Rows(grid, 0, mergeEmpty, { 2 });
    QList<QList<int>> made;
    // Every merge must cover a single column before its first row, last row and column are
    // recorded.
    for (const auto& m : grid.records().merges()) {
        QCOMPARE(m.first_column, m.last_column);
        made << QList<int> { m.first_row, m.last_row, m.first_column };
    }
    QCOMPARE(made, merges);
}

void TestGridLinhas::lineUpAndDownExchangeRows()
{
    ReportGrid grid;
    fill(grid, { u"S"_s, u"L"_s }, { { 0, u"A"_s }, { 0, u"B"_s }, { 0, u"C"_s }, { 0, u"D"_s }, { 0, u"E"_s } });
    for (int r = 0; r < 5; ++r)
        grid.records().record(r)->item(0)->set_has_checkbox(true);
    grid.records().record(3)->item(0)->set_checked(true);
    grid.records().record(4)->item(1)->set_back_colour(0xFF);
    grid.records().record(2)->item(1)->set_caption(u"C!"_s);

    Cls_CodeJock tools;
    // Record 2 (C!) moves up one place, taking its caption with it, and the single selected row
    // follows it to index 1.
    tools.RPT_Line_Up(grid, 2);
    QCOMPARE(column_texts(grid, 1), (QStringList { u"A"_s, u"C!"_s, u"B"_s, u"D"_s, u"E"_s }));
    QCOMPARE(grid.selected_rows().count(), 1);
    QCOMPARE(grid.selected_rows().row(0)->index(), 1);
    // The rows below keep their ticks and colours with their values.
    QVERIFY(grid.records().record(3)->item(0)->checked());
    QCOMPARE(grid.records().record(4)->item(1)->back_colour(), 0xFF);

    // Moving index 1 down returns C! to index 2, undoing the first move, and the selection follows
    // again.
    tools.RPT_Line_Down(grid, 1);
    QCOMPARE(column_texts(grid, 1), (QStringList { u"A"_s, u"B"_s, u"C!"_s, u"D"_s, u"E"_s }));
    QCOMPARE(grid.selected_rows().row(0)->index(), 2);
    QCOMPARE(grid.selected_rows().count(), 1);
}

void TestGridLinhas::lineMovesAtTheEdgesChangeNothing()
{
    ReportGrid grid;
    fill(grid, { u"L"_s }, { { u"A"_s }, { u"B"_s } });
    Cls_CodeJock tools;
    // Moving the first row up, the last row down, or a row past the end down each leaves the grid
    // unchanged.
    tools.RPT_Line_Up(grid, 0);
    tools.RPT_Line_Down(grid, 1);
    tools.RPT_Line_Down(grid, 7);
    QCOMPARE(column_texts(grid, 0), (QStringList { u"A"_s, u"B"_s }));
}

void TestGridLinhas::exportWritesHeaderBodyAndFooter()
{
    testsupport::SharedDatabase db;
    // The user row with cuse_exportacao_grid set to 1 grants the export right. The refusal tests
    // below show what happens without it.
    db.exec(u"INSERT INTO KYX_User (cuse_pkey, cuse_alia, cuse_exportacao_grid) VALUES ('0000000000', 'ADMIN', 1)"_s);
    ReportGrid grid;
    // The quotes in the first header are doubled in the CSV, and the hidden Oculta column is left
    // out everywhere.
    fill(grid, { u"Ordem \"OP\""_s, u"Oculta"_s, u"Qtde"_s, u"Grupo"_s },
         { { u"1\"A"_s, u"x"_s, 2.5, u"G"_s }, { QVariant(), u"y"_s, 1000, u"G"_s } });
    grid.columns().find(1)->set_visible(false);
    grid.group_order().add(grid.columns().find(3));
    ReportRecord* header = grid.header_records().add();
    // In the expected output the header record's "-" is written as "'-", while its numeric 0 is
    // written plainly.
    for (const QVariant& v : QVariantList { u"cab"_s, u"-"_s, 0, u"-"_s })
        header->add_item(v);
    Cls_CodeJock tools;
    // A subtotal on item 2 adds a footer holding 2.5 plus 1000, written as 1002,5 in the Brazilian
    // locale, with the other columns empty.
    tools.AddSubtotal(2, u"#,##0.00"_s);
    tools.DoSubtotal(grid);

    QList<QPair<int, int>> progress;
    QString path = m_dir.filePath(u"grade"_s);
    ModalScript script;
    // Each progress call is recorded as a pair of position and maximum. Six calls are expected,
    // the first being (0, 3).
    QVERIFY(tools.ExportCSV(grid, path, [&](int position, int maximum) { progress << qMakePair(position, maximum); }));
    QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
    // ExportCSV appends ".csv" to the path argument, and the caller sees the new value.
    QCOMPARE(path, m_dir.filePath(u"grade.csv"_s));
    // Expected content: fixed leading bytes, the header, the header record, two body rows (the
    // null becomes ""), and the subtotal. Every cell is quoted and followed by ";", and every line
    // ends in CRLF.
    const QByteArray expected = "\xEF\xBB\xBF"
                                "\"Ordem \"\"OP\"\"\";\"Qtde\";\"Grupo\";\r\n"
                                "\"cab\";\"0\";\"'-\";\r\n"
                                "\"1\"\"A\";\"2,5\";\"G\";\r\n"
                                "\"\";\"1000\";\"G\";\r\n"
                                "\"\";\"1002,5\";\"\";\r\n";
    QCOMPARE(read_file(path), expected);
    QCOMPARE(progress.first(), qMakePair(0, 3));
    QCOMPARE(progress.size(), 1 + 1 + 3 + 1);
}

void TestGridLinhas::exportPathGetsItsExtension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written");
    QTest::newRow("no extension") << u"x"_s << u"x.csv"_s;
    // The extension check ignores case. Any other extension gets .csv added after it.
    QTest::newRow("mixed case kept") << u"x.CsV"_s << u"x.CsV"_s;
    QTest::newRow("other extension") << u"x.txt"_s << u"x.txt.csv"_s;
}

void TestGridLinhas::exportPathGetsItsExtension()
{
    QFETCH(QString, name);
    QFETCH(QString, written);
    testsupport::SharedDatabase db;
    db.exec(u"INSERT INTO KYX_User (cuse_pkey, cuse_alia, cuse_exportacao_grid) VALUES ('0000000000', 'ADMIN', 1)"_s);
    ReportGrid grid;
    fill(grid, { u"A"_s }, { { 1 } });
    QString path = m_dir.filePath(name);
    QVERIFY(Cls_CodeJock().ExportCSV(grid, path));
    QCOMPARE(path, m_dir.filePath(written));
    QVERIFY(QFile::exists(path));
}

void TestGridLinhas::exportRefusedWithoutTheRight_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::newRow("right false")
        << u"INSERT INTO KYX_User (cuse_pkey, cuse_alia, cuse_exportacao_grid) VALUES ('0000000000', 'A', 0)"_s;
    QTest::newRow("right NULL")
        << u"INSERT INTO KYX_User (cuse_pkey, cuse_alia, cuse_exportacao_grid) VALUES ('0000000000', 'A', NULL)"_s;
    // A user row under a different key gives no right, the same as a false or NULL value.
    QTest::newRow("no such user")
        << u"INSERT INTO KYX_User (cuse_pkey, cuse_alia, cuse_exportacao_grid) VALUES ('0000000001', 'A', 1)"_s;
}

void TestGridLinhas::exportRefusedWithoutTheRight()
{
    QFETCH(QString, fixture);
    testsupport::SharedDatabase db;
    db.exec(fixture);
    ReportGrid grid;
    fill(grid, { u"A"_s }, { { 1 } });
    QString path = m_dir.filePath(u"negado"_s);
    ModalScript script;
    script.answer(platform::ui::press(QMessageBox::Ok));
    QVERIFY(!Cls_CodeJock().ExportCSV(grid, path));
    QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
    QCOMPARE(script.shown().first().text,
             u"Acesso Negado. As configurações atuais não permitem que seu perfil de usuario realize exportações de "
             "resultados de consulta."_s);
    // The refusal comes before any file is created, whether with or without the .csv suffix.
    QVERIFY(!QFile::exists(path) && !QFile::exists(path + u".csv"_s));
}

void TestGridLinhas::exportOfAnEmptyGridIsCancelled()
{
    testsupport::SharedDatabase db;
    db.exec(u"INSERT INTO KYX_User (cuse_pkey, cuse_alia, cuse_exportacao_grid) VALUES ('0000000000', 'ADMIN', 1)"_s);
    ReportGrid grid;
    fill(grid, { u"A"_s }, {});
    QString path = m_dir.filePath(u"vazio"_s);
    ModalScript script;
    // The cancel message is dismissed through its OK button, and the call must return false.
    script.answer(platform::ui::click(u"OK"_s));
    QVERIFY(!Cls_CodeJock().ExportCSV(grid, path));
    QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
    QVERIFY(script.shown().first().text.startsWith(u"Exportação Cancelada!\nNão há registros a serem exportados."_s));
    QVERIFY(!QFile::exists(path + u".csv"_s));
}

void TestGridLinhas::exportKeepsFormulaTextAsText_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("written");
    // Text that begins with =, +, -, @, a tab or a carriage return gets a leading apostrophe, so a
    // spreadsheet reads it as text.
    QTest::newRow("equals") << QVariant(u"=1+1"_s) << QByteArray("'=1+1");
    QTest::newRow("plus") << QVariant(u"+55"_s) << QByteArray("'+55");
    QTest::newRow("minus text") << QVariant(u"-2"_s) << QByteArray("'-2");
    QTest::newRow("at") << QVariant(u"@SUM(A1)"_s) << QByteArray("'@SUM(A1)");
    QTest::newRow("tab") << QVariant(u"\t=1"_s) << QByteArray("'\t=1");
    QTest::newRow("carriage return") << QVariant(u"\r=1"_s) << QByteArray("'\r=1");
    QTest::newRow("formula later in the text") << QVariant(u"a=1+1"_s) << QByteArray("a=1+1");
    // Real numbers keep their sign without an apostrophe and use comma decimals.
    QTest::newRow("negative number") << QVariant(-2) << QByteArray("-2");
    QTest::newRow("decimal number") << QVariant(3.5) << QByteArray("3,5");
    QTest::newRow("negative decimal") << QVariant(-0.25) << QByteArray("-0,25");
}

void TestGridLinhas::exportKeepsFormulaTextAsText()
{
    QFETCH(QVariant, value);
    QFETCH(QByteArray, written);
    testsupport::SharedDatabase db;
    db.exec(u"INSERT INTO KYX_User (cuse_pkey, cuse_alia, cuse_exportacao_grid) VALUES ('0000000000', 'ADMIN', 1)"_s);
    ReportGrid grid;
    fill(grid, { u"=Coluna"_s }, { { value } });
    QString path = m_dir.filePath(u"formulas"_s);
    QVERIFY(Cls_CodeJock().ExportCSV(grid, path));
    // The header "=Coluna" is written without an apostrophe, so only cell values get the prefix.
    QCOMPARE(read_file(path), "\xEF\xBB\xBF\"=Coluna\";\r\n\"" + written + "\";\r\n");
}

void TestGridLinhas::exportFailureShowsTheErrorBox()
{
    testsupport::SharedDatabase db;
    db.exec(u"INSERT INTO KYX_User (cuse_pkey, cuse_alia, cuse_exportacao_grid) VALUES ('0000000000', 'ADMIN', 1)"_s);
    ReportGrid grid;
    fill(grid, { u"A"_s }, { { 1 } });
    // The folders in this path do not exist, so writing fails and the generic error box appears.
    QString path = m_dir.filePath(u"sem/pasta/x"_s);
    ModalScript script;
    script.answer(platform::ui::press(QMessageBox::Ok));
    QVERIFY(!Cls_CodeJock().ExportCSV(grid, path));
    QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
    QVERIFY(script.shown().first().text.startsWith(u"Ocorreu a falha abaixo:"_s));
}

// A file system that takes a write only in part (a full disk; here a limit on the size of this
// process's files): false, the error box with the file and the failing write's reason, and the
// earlier file byte for byte as it was, nothing beside it. Up to 16 KB a buffered file takes
// every write whole and cuts only its final flush.
void TestGridLinhas::exportThatCannotWriteEveryByte_data()
{
    QTest::addColumn<int>("limit");
    QTest::newRow("limit under 16 KB") << 6000;
    QTest::newRow("limit over 16 KB") << 24000;
}

void TestGridLinhas::exportThatCannotWriteEveryByte()
{
    QFETCH(int, limit);
    testsupport::SharedDatabase db; // in memory: only the export writes a file
    db.exec(u"INSERT INTO KYX_User (cuse_pkey, cuse_alia, cuse_exportacao_grid) VALUES ('0000000000', 'ADMIN', 1)"_s);
    ReportGrid grid;
    QList<QVariantList> rows;
    // 5000 rows make the file larger than twice either limit, which the size check after the first
    // export confirms.
    for (int i = 0; i < 5000; ++i)
        rows << QVariantList { u"Ordem %1"_s.arg(i), i * 2.5 };
    fill(grid, { u"Ordem"_s, u"Qtde"_s }, rows);
    QTemporaryDir dir;
    QString path = dir.filePath(u"grade.csv"_s);
    // This first export runs without a limit and shows the grid exports cleanly on its own.
    QVERIFY(Cls_CodeJock().ExportCSV(grid, path));
    QVERIFY(QFileInfo(path).size() > 2 * limit);

    // The small known content written next must survive the failed export byte for byte.
    const QByteArray earlier = "\xEF\xBB\xBF\"Ordem\";\"Qtde\";\r\n\"anterior\";\"1\";\r\n";
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(earlier), earlier.size());
    }
    ModalScript script;
    script.answer(platform::ui::press(QMessageBox::Ok));
    bool exported = true;
    {
        // The limit holds only inside this block, so later writes and the checks below are not cut
        // short.
        testsupport::LimiteDeGravacao limite { rlim_t(limit) };
        QVERIFY(limite.valido());
        exported = Cls_CodeJock().ExportCSV(grid, path);
    }
    QVERIFY(!exported);
    QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
    QCOMPARE(script.shown().size(), 1);
    // The message names the target path and the system's reason, "File too large".
    QVERIFY2(script.shown().first().text.contains(u"Não foi possível gravar o arquivo %1: File too large"_s.arg(path)),
             qPrintable(script.shown().first().text));
    QCOMPARE(read_file(path), earlier);
    // grade.csv is the only entry left, so no temporary or partial file remains beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList { u"grade.csv"_s });
}

QTEST_MAIN(TestGridLinhas)
#include "tst_grid_linhas.moc"
