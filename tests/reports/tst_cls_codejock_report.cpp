// Building grid records item by item.
#include "platform/Error.h"
#include "platform/ui/ReportGrid.h"
#include "reports/Cls_CodeJock_Report.h"

#include <QLocale>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using platform::ui::ReportGrid;
using platform::ui::ReportRecord;

namespace {

// Adds columns 0 to count-1, captioned C0, C1 and so on, each with an item index equal to its
// position.
void add_columns(ReportGrid& grid, int count)
{
    for (int i = 0; i < count; ++i)
        grid.columns().add(i, u"C%1"_s.arg(i), 10, true);
}

// One caption per item of the record, in item order, so a missing column shows as an empty entry.
QStringList captions(const ReportRecord& record)
{
    QStringList texts;
    for (int i = 0; i < record.item_count(); ++i)
        texts << record.item(i)->caption();
    return texts;
}

// One AddItem call of a data row: the grid column asked for and its text.
struct Item
{
    qint16 column;
    QString text;
};

} // namespace

// Registers the list type so it can serve as a QTest data column.
Q_DECLARE_METATYPE(QList<Item>)

class TestClsCodeJockReport : public QObject
{
    Q_OBJECT

private slots:
    // Brazilian Portuguese makes numbers format with a comma for decimals and a dot for thousands,
    // e.g. 1.234,50 and 7,5; the C locale is restored afterwards.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }

    void oneItemPerGridColumn_data();
    void oneItemPerGridColumn();
    void captionRules_data();
    void captionRules();
    void builderWithoutItemsAddsNothing();
    void recordGoesWhereAsked_data();
    void recordGoesWhereAsked();
    void spentBuilderRefusesMoreWork();
};

void TestClsCodeJockReport::oneItemPerGridColumn_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<QList<Item>>("items");
    QTest::addColumn<QStringList>("expected");

    // A column with no item still gets an item, with an empty caption and an invalid value.
    QTest::newRow("gap left empty") << 3 << QList<Item> { { 0, u"a"_s }, { 2, u"c"_s } }
                                    << QStringList { u"a"_s, {}, u"c"_s };
    // Items are placed by column, not by call order, and the first item given for a column wins:
    // column 1 keeps "first" and "second" is dropped.
    QTest::newRow("first of two for a column")
        << 3 << QList<Item> { { 1, u"first"_s }, { 0, u"a"_s }, { 1, u"second"_s } }
        << QStringList { u"a"_s, u"first"_s, {} };
    // Columns outside 0 to 3, above or below, are ignored rather than added.
    QTest::newRow("columns the grid lacks ignored")
        << 4 << QList<Item> { { 5, u"five"_s }, { -1, u"minus"_s }, { 3, u"d"_s } }
        << QStringList { {}, {}, {}, u"d"_s };
}

void TestClsCodeJockReport::oneItemPerGridColumn()
{
    QFETCH(int, columns);
    QFETCH(QList<Item>, items);
    QFETCH(QStringList, expected);
    ReportGrid grid;
    add_columns(grid, columns);
    Cls_CodeJock_Report builder;
    for (const Item& item : items)
        builder.AddItem(item.column, item.text);
    // Builds one record holding one item per grid column, adds it to the grid's body records and
    // populates the grid.
    ReportRecord* record = builder.UpdateItem(grid);

    QVERIFY(record);
    QCOMPARE(grid.records().count(), 1);
    QCOMPARE(grid.records().record(0), record);
    QCOMPARE(captions(*record), expected);
    for (int i = 0; i < record->item_count(); ++i) {
        // Every item carries the index of its position, gaps included.
        QCOMPARE(record->item(i)->index(), i);
        if (expected[i].isEmpty())
            QVERIFY(!record->item(i)->value().isValid());
    }
    // The grid was populated: the record shows.
    QCOMPARE(grid.rows().count(), 1);
    // The row the grid shows for the record points back to the same record object.
    QCOMPARE(grid.rows().row(0)->record(), record);
}

void TestClsCodeJockReport::captionRules_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");

    // With a format the caption comes from formatting the value in the locale: 1234.5 under
    // "#,###,##0.00####" gives 1.234,50, and the caption "Mil" is ignored.
    QTest::newRow("format wins over the caption")
        << QVariant(1234.5) << u"Mil"_s << u"#,###,##0.00####"_s << u"1.234,50"_s;
    QTest::newRow("caption without format") << QVariant(1234.5) << u"Mil"_s << QString() << u"Mil"_s;
    // Without caption or format the value's locale text is used: 1234.5 gives 1234,5.
    QTest::newRow("text form of the value") << QVariant(1234.5) << QString() << QString() << u"1234,5"_s;
    QTest::newRow("NULL shows empty") << QVariant(QMetaType::fromType<QString>()) << QString() << QString()
                                      << QString();
    QTest::newRow("a text shows as itself")
        << QVariant(u" Torno 1 - CNC "_s) << QString() << QString() << u" Torno 1 - CNC "_s;
    QTest::newRow("an empty text") << QVariant(QString(u""_s)) << QString() << QString() << QString();
    // A value that is already text is shown as stored, even when it looks like a number.
    QTest::newRow("a number in a text is not reformatted")
        << QVariant(u"1234.5"_s) << QString() << QString() << u"1234.5"_s;
    // A null value stays empty even when a format is given.
    QTest::newRow("NULL through a format")
        << QVariant(QMetaType::fromType<double>()) << QString() << u"0.00"_s << QString();
}

void TestClsCodeJockReport::captionRules()
{
    QFETCH(QVariant, value);
    QFETCH(QString, caption);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    ReportGrid grid;
    add_columns(grid, 1);
    Cls_CodeJock_Report builder;
    builder.AddItem(0, value, caption, format);
    ReportRecord* record = builder.UpdateItem(grid);
    QCOMPARE(record->item(0)->caption(), expected);
    // Whatever caption is chosen, the item keeps the value exactly as passed.
    QCOMPARE(record->item(0)->value(), value);
}

// With no items none of the builders' targets receives a record and nullptr comes back; as the
// last lines show, the builder is not spent by this.
void TestClsCodeJockReport::builderWithoutItemsAddsNothing()
{
    ReportGrid grid;
    add_columns(grid, 2);
    Cls_CodeJock_Report builder;
    QCOMPARE(builder.UpdateItem(grid), nullptr);
    QCOMPARE(builder.UpdateItemFooter(grid), nullptr);
    QCOMPARE(grid.records().count(), 0);
    QCOMPARE(grid.footer_records().count(), 0);
    // Nothing was spent: the same builder still makes its record.
    builder.AddItem(0, u"a"_s);
    QVERIFY(builder.UpdateItem(grid));
}

void TestClsCodeJockReport::recordGoesWhereAsked_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("body") << u"body"_s;
    QTest::newRow("header") << u"header"_s;
    QTest::newRow("footer") << u"footer"_s;
    QTest::newRow("child of a body record") << u"child"_s;
}

// The parent comes from a separate builder so the child case has a body record to attach to. The
// record under test has only column 1, so its captions are an empty one and 7,5.
void TestClsCodeJockReport::recordGoesWhereAsked()
{
    QFETCH(QString, target);
    ReportGrid grid;
    add_columns(grid, 2);
    Cls_CodeJock_Report parent_builder;
    parent_builder.AddItem(0, u"pai"_s);
    ReportRecord* parent = parent_builder.UpdateItem(grid);

    Cls_CodeJock_Report builder;
    builder.AddItem(1, 7.5);
    ReportRecord* record = target == u"body"_s ? builder.UpdateItem(grid)
        : target == u"header"_s                ? builder.UpdateItemHeader(grid)
        : target == u"footer"_s                ? builder.UpdateItemFooter(grid)
                                               : builder.UpdateItem(grid, parent);
    QVERIFY(record);
    QCOMPARE(captions(*record), (QStringList { {}, u"7,5"_s }));

    // The parent is always a body record, so the body count is 2 only when the new record went
    // there too.
    QCOMPARE(grid.records().count(), target == u"body"_s ? 2 : 1);
    QCOMPARE(grid.header_records().count(), target == u"header"_s ? 1 : 0);
    QCOMPARE(grid.footer_records().count(), target == u"footer"_s ? 1 : 0);
    if (target == u"child"_s) {
        QCOMPARE(parent->child_records().count(), 1);
        QCOMPARE(parent->child_records().record(0), record);
        // Populating also places the child row under the first body row, the parent's.
        QCOMPARE(grid.rows().row(0)->child_rows().row(0)->record(), record);
    } else if (target == u"header"_s) {
        QCOMPARE(grid.header_rows().row(0)->record(), record);
    } else if (target == u"footer"_s) {
        QCOMPARE(grid.footer_rows().row(0)->record(), record);
    }
}

// Once UpdateItem has made a record the builder is spent: a further AddItem throws error 91 and
// the grid gets nothing new.
void TestClsCodeJockReport::spentBuilderRefusesMoreWork()
{
    ReportGrid grid;
    add_columns(grid, 1);
    Cls_CodeJock_Report builder;
    builder.AddItem(0, u"a"_s);
    QVERIFY(builder.UpdateItem(grid));
    try {
        builder.AddItem(0, u"b"_s);
        QFAIL("a spent builder took an item");
    } catch (const platform::Error& e) {
        QCOMPARE(e.number(), 91);
    }
    QCOMPARE(grid.records().count(), 1);
}

QTEST_MAIN(TestClsCodeJockReport)
#include "tst_cls_codejock_report.moc"
