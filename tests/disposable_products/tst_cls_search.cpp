// The suite's search service: the customer, supplier and generic searches over one dialog,
// worked by keys through the modal seam.
#include "disposable_products/Cls_Search.h"
#include "platform/Error.h"
#include "platform/ui/modal.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QLineEdit>
#include <QTreeWidget>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using platform::ui::ModalScript;

namespace {

// The rows the dialog lists, "code description" each.
QStringList linhas(QDialog& d)
{
    // Finds the list by object name, so renaming lstResultado in the dialog breaks every test
    // here. Each row joins column 0 (code) and column 1 (description) with one blank.
    auto* lista = d.findChild<QTreeWidget*>(u"lstResultado"_s);
    QStringList out;
    for (int i = 0; i < lista->topLevelItemCount(); ++i)
        out << lista->topLevelItem(i)->text(0) + u' ' + lista->topLevelItem(i)->text(1);
    return out;
}

QLineEdit* filtro(QDialog& d)
{
    // The filter box; typed keys and Return, Enter and Down are all sent here.
    return d.findChild<QLineEdit*>(u"txtFiltro"_s);
}

void capturar(QDialog& d, const QString& nome)
{
    // A picture is saved only when COLETOR_SCREENSHOT_DIR is set, so ordinary runs write no files.
    const QString pasta = qEnvironmentVariable("COLETOR_SCREENSHOT_DIR");
    if (!pasta.isEmpty())
        d.grab().save(QDir(pasta).filePath(nome));
}

} // namespace

// Each test scripts the modal dialog with ModalScript. An answer runs against the dialog while it
// is shown, one queued answer for each dialog in order, and script.failures() collects what went
// wrong inside the answers.
class TestClsSearch : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;

private slots:
    void init()
    {
        // A fresh database for every test, so rows added by one test, such as genericSearch's
        // units, never reach another.
        db = std::make_unique<testsupport::SharedDatabase>();
        // The names hold '%' and '_', the wildcard characters of SQL LIKE, so the filter rows can
        // show them matched literally. These keys are listed with codes 000001 to 000004.
        db->exec(u"INSERT INTO Customer (cust_pkey, cust_alia) VALUES ('01000001', 'ACME PECAS'), "
                 u"('01000002', 'BETA 50% OFF'), ('01000003', 'Gama_Pecas'), ('01000004', 'Delta')"_s);
        db->exec(u"INSERT INTO Distributor (dist_pkey, dist_desc) VALUES ('01000010', 'Fornecedor A'), "
                 u"('01000020', 'Fornecedor B')"_s);
    }
    void cleanup() { db.reset(); }

    void filterIsAContainedMatch_data();
    void filterIsAContainedMatch();
    void customerChosenByEnter();
    void escapeGivesAnEmptyKey();
    void distributorChosenWithArrows();
    void genericSearch();
    void namesMustBePlainIdentifiers_data();
    void namesMustBePlainIdentifiers();
};

void TestClsSearch::filterIsAContainedMatch_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("rows");

    // With an empty filter every customer is listed by name, so Delta comes before Gama_Pecas
    // although its key is higher.
    QTest::newRow("nothing typed: every row, by name")
        << u""_s
        << QStringList { u"000001 ACME PECAS"_s, u"000002 BETA 50% OFF"_s, u"000004 Delta"_s, u"000003 Gama_Pecas"_s };
    // "pec" matches both PECAS and Pecas, because the match can fall anywhere in the name and
    // ignores case.
    QTest::newRow("inside, any case") << u"pec"_s << QStringList { u"000001 ACME PECAS"_s, u"000003 Gama_Pecas"_s };
    QTest::newRow("percent taken literally") << u"%"_s << QStringList { u"000002 BETA 50% OFF"_s };
    QTest::newRow("underscore taken literally") << u"_"_s << QStringList { u"000003 Gama_Pecas"_s };
    // A text that would close a quoted SQL string matches nothing. The count check at the end of
    // the test shows all four customers still there.
    QTest::newRow("apostrophe and SQL are only text") << u"'; DELETE FROM Customer --"_s << QStringList {};
    QTest::newRow("no match") << u"zzz"_s << QStringList {};
}

void TestClsSearch::filterIsAContainedMatch()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, rows);

    ModalScript script;
    QStringList vistas;
    QString titulo;
    // Title and rows are read inside the answer, before Esc ends the dialog without a choice.
    script.answer([&](QDialog& d) {
        titulo = d.windowTitle();
        QTest::keyClicks(filtro(d), typed);
        vistas = linhas(d);
        if (typed == u"pec"_s)
            capturar(d, u"pesquisa_clientes.png"_s);
        QTest::keyClick(filtro(d), Qt::Key_Escape);
    });
    Cls_Search busca;
    busca.Customer.ShowSearch();
    QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
    QCOMPARE(titulo, u"Clientes"_s);
    QCOMPARE(vistas, rows);
    // The count is checked for every data row, including the SQL-looking filter.
    QCOMPARE(db->scalar(u"SELECT count(*) FROM Customer"_s).toInt(), 4);
}

void TestClsSearch::customerChosenByEnter()
{
    ModalScript script;
    script.answer([](QDialog& d) {
        // "delt" leaves only Delta listed, so Return in the filter chooses it and yields key
        // 01000004.
        QTest::keyClicks(filtro(d), u"delt"_s);
        QTest::keyClick(filtro(d), Qt::Key_Return);
    });
    Cls_Search busca;
    busca.Customer.ShowSearch();
    QVERIFY(script.failures().isEmpty());
    QCOMPARE(busca.Customer.CustomerKey, u"01000004"_s);

    // Enter with nothing listed chooses nothing; the dialog stays until Esc.
    script.answer([](QDialog& d) {
        // "zzz" lists nothing, so Return has no row to choose.
        QTest::keyClicks(filtro(d), u"zzz"_s);
        QTest::keyClick(filtro(d), Qt::Key_Return);
        // Checked inside the answer, while the dialog is still modal: Return with an empty list
        // did not close it.
        QVERIFY(d.isVisible());
        QTest::keyClick(filtro(d), Qt::Key_Escape);
    });
    busca.Customer.ShowSearch();
    QVERIFY(script.failures().isEmpty());
    // The key set by the first search is emptied when the second search ends with Esc.
    QVERIFY(busca.Customer.CustomerKey.isEmpty());
}

void TestClsSearch::escapeGivesAnEmptyKey()
{
    ModalScript script;
    // Two answers for two dialogs, used in order. Return on the dialog itself takes the first row,
    // Fornecedor A; the second dialog gets Esc.
    script.answer([](QDialog& d) { QTest::keyClick(&d, Qt::Key_Return); });
    // Esc is sent to the list rather than the filter, showing that it cancels from either widget.
    script.answer([](QDialog& d) { QTest::keyClick(d.findChild<QTreeWidget*>(u"lstResultado"_s), Qt::Key_Escape); });
    Cls_Search busca;
    busca.Distributor.ShowSearch();
    // 01000010 is Fornecedor A, the first row by name.
    QCOMPARE(busca.Distributor.DistributorKey, u"01000010"_s);
    busca.Distributor.ShowSearch();
    QVERIFY(script.failures().isEmpty());
    QVERIFY(busca.Distributor.DistributorKey.isEmpty());
}

void TestClsSearch::distributorChosenWithArrows()
{
    ModalScript script;
    QString titulo;
    script.answer([&](QDialog& d) {
        titulo = d.windowTitle();
        // Down in the filter moves focus to the list. The next Down goes on to the second row, so
        // Return picks Fornecedor B, key 01000020.
        QTest::keyClick(filtro(d), Qt::Key_Down);
        auto* lista = d.findChild<QTreeWidget*>(u"lstResultado"_s);
        QCOMPARE(d.focusWidget(), lista);
        QTest::keyClick(lista, Qt::Key_Down);
        QTest::keyClick(lista, Qt::Key_Return);
    });
    Cls_Search busca;
    busca.Distributor.ShowSearch();
    QVERIFY(script.failures().isEmpty());
    QCOMPARE(titulo, u"Fornecedores"_s);
    QCOMPARE(busca.Distributor.DistributorKey, u"01000020"_s);
}

void TestClsSearch::genericSearch()
{
    // Only two of the three units have unme_only_int = 1, so the WHERE clause is shown to narrow
    // the list before anything is typed: KG is never listed.
    db->exec(u"INSERT INTO Unit_Measure (unme_pkey, unme_desc, unme_only_int) VALUES ('UN', 'Unidade', 1), "
             u"('KG', 'Quilograma', 0), ('UNI', 'Unidade inteira', 1)"_s);
    ModalScript script;
    QStringList vistas;
    QString titulo;
    script.answer([&](QDialog& d) {
        titulo = d.windowTitle();
        vistas = linhas(d);
        QTest::keyClicks(filtro(d), u"inteira"_s);
        // Keypad Enter chooses the row just as Return does.
        QTest::keyClick(filtro(d), Qt::Key_Enter);
    });
    Cls_Search busca;
    // Table, fields and condition must be set before ShowSearch. The title passed to ShowSearch
    // becomes the window title.
    busca.Generic.Table = u"Unit_Measure"_s;
    busca.Generic.SearchField = u"unme_desc"_s;
    busca.Generic.ReturnField = u"unme_pkey"_s;
    busca.Generic.WHEREClause = u"unme_only_int = 1"_s;
    busca.Generic.ShowSearch(u"Unidades"_s);
    QVERIFY(script.failures().isEmpty());
    QCOMPARE(titulo, u"Unidades"_s);
    // Read before typing: only the two units that meet the condition, ordered by description.
    QCOMPARE(vistas, QStringList({ u"UN Unidade"_s, u"UNI Unidade inteira"_s }));
    // The value returned comes from ReturnField (unme_pkey), not from the description that was
    // searched.
    QCOMPARE(busca.Generic.GenericPkey, u"UNI"_s);
}

void TestClsSearch::namesMustBePlainIdentifiers_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("ret");

    // Each row breaks the form of a plain identifier in one name: a second statement, a
    // parenthesis, a leading digit, an empty name, a blank.
    QTest::newRow("statement in the table") << u"Customer; DELETE FROM Customer"_s << u"cust_alia"_s << u"cust_pkey"_s;
    QTest::newRow("expression as column") << u"Customer"_s << u"cust_alia)--"_s << u"cust_pkey"_s;
    QTest::newRow("leading digit") << u"Customer"_s << u"cust_alia"_s << u"1cust"_s;
    QTest::newRow("empty table") << u""_s << u"cust_alia"_s << u"cust_pkey"_s;
    QTest::newRow("blank inside") << u"Customer"_s << u"cust alia"_s << u"cust_pkey"_s;
}

void TestClsSearch::namesMustBePlainIdentifiers()
{
    QFETCH(QString, table);
    QFETCH(QString, search);
    QFETCH(QString, ret);

    ModalScript script; // no answer: a dialog shown would be a failure
    Cls_Search busca;
    busca.Generic.Table = table;
    busca.Generic.SearchField = search;
    busca.Generic.ReturnField = ret;
    busca.Generic.GenericPkey = u"ANTES"_s;
    // The names are refused before any query runs: a platform::Error with number -1 is thrown, and
    // no dialog is shown.
    try {
        busca.Generic.ShowSearch(u"X"_s);
        QFAIL("no error");
    } catch (const platform::Error& e) {
        QCOMPARE(e.number(), -1);
    }
    QVERIFY(script.shown().isEmpty());
    // The table name holding a DELETE never ran, so all four customers remain.
    QCOMPARE(db->scalar(u"SELECT count(*) FROM Customer"_s).toInt(), 4);
}

// The full QTEST_MAIN is used here, because the search dialogs are widgets and need an application
// that can show them.
QTEST_MAIN(TestClsSearch)
#include "tst_cls_search.moc"
