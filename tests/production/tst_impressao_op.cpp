// The order's prints: what the order document, the group list and the capacity analysis ask
// of the report run, and what the shipped report files then print and export.
#include "core/mod_Coletor.h"
#include "platform/Error.h"
#include "platform/report_engine/Layout.h"
#include "platform/report_engine/Render.h"
#include "platform/report_engine/Report.h"
#include "production/Cls_OP.h"
#include "reports/ReportHost.h"
#include "tests/production/producao_fixture.h"
#include "tests/support/Ferramenta.h"
#include "tests/support/TextosImpressos.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace producao_teste;
using platform::report_engine::Report;

namespace {

// Keeps what the run would have previewed or printed.
struct Anfitriao final : ReportHost
{
    // Every warning and every exception message is kept here, and a test fails when any is
    // present.
    QStringList avisos;
    // impressos counts direct prints and previas counts previews, so a test can tell which path a
    // call took.
    int impressos = 0;
    int previas = 0;
    std::shared_ptr<Report> relatorio;
    PreviewRequest pedido;
    void warning(const QString& text) override { avisos << text; }
    void error_box(const std::exception& e) override { avisos << QString::fromUtf8(e.what()); }
    bool printer_setup(Report&) override { return true; }
    void print(Report& report, bool) override
    {
        ++impressos;
        // print receives a reference, so this shared_ptr has a no-op deleter and owns nothing. The
        // report is usable only while the caller still holds it.
        relatorio = std::shared_ptr<Report>(&report, [](Report*) {});
    }
    // A preview hands over shared ownership, so the report and its request stay readable after the
    // call returns.
    bool preview(const std::shared_ptr<Report>& report, const PreviewRequest& request) override
    {
        ++previas;
        relatorio = report;
        pedido = request;
        return true;
    }
};

// The formulas of the report as the run left them, "name=text".
QStringList formulas(const Report& r)
{
    // The formulas keep the report's own order, and the tests compare them as an ordered list.
    QStringList out;
    for (const auto& f : r.formula_fields())
        out << f.name + u'=' + f.text;
    return out;
}

// This runs the report and joins every page item's text with newlines, so an expected text
// containing "\n" can span two items, as in "Pedido de venda impresso:\nPV0001".
QString impresso(const Report& r)
{
    QStringList out;
    for (const auto& page : platform::report_engine::run_report(r).pages)
        for (const auto& item : page.items)
            out << item.text;
    return out.join(u'\n');
}

// The report exported to a PDF file and read back as text.
QString pdf_texto(Report& r)
{
    // The folder and the PDF are removed on return, after pdftotext has read them.
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(u"saida.pdf"_s);
    r.export_options() = { platform::report_engine::FORMAT_PDF, platform::report_engine::DESTINATION_DISK_FILE, pdf };
    platform::report_engine::export_report(r);
    QProcess p;
    p.start(u"pdftotext"_s, { u"-layout"_s, pdf, u"-"_s });
    // On a timeout this marker is returned, so the caller's contains checks fail and show the
    // marker.
    if (!p.waitForFinished(60000))
        return u"<pdftotext did not finish>"_s;
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The report exported to a PDF file in the folder; the file.
QString pdf_em(Report& r, const QTemporaryDir& pasta)
{
    // The file stays in the caller's folder so that it can be read back page by page afterwards.
    const QString pdf = pasta.filePath(u"paginas.pdf"_s);
    r.export_options() = { platform::report_engine::FORMAT_PDF, platform::report_engine::DESTINATION_DISK_FILE, pdf };
    platform::report_engine::export_report(r);
    return pdf;
}

// One page of a PDF as pdftotext -layout reads it; page 0 is the whole file.
QString pagina(const QString& pdf, int p = 0)
{
    QStringList argumentos { u"-layout"_s };
    // "-f p -l p" limits the reading to page p. Without these options, pdftotext ends each page
    // with a form feed, and the tests count pages by those form feeds.
    if (p > 0)
        argumentos << u"-f"_s << QString::number(p) << u"-l"_s << QString::number(p);
    return testsupport::saida_da_ferramenta(u"pdftotext"_s, argumentos << pdf << u"-"_s);
}

// This is the key of the sale order of four items set up in init.
const QString SELO = u"{5E000000-0000-4000-8000-000000000001}"_s;

// The texts of each page, as laid out.
QList<QList<testsupport::TextoImpresso>> textos_de(const Report& r)
{
    return testsupport::textos_de(platform::report_engine::run_report(r));
}

} // namespace

class TestImpressaoOp : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;
    // One host serves the whole run, and init resets it to empty before each test.
    Anfitriao anfitriao;

    // The stock row carries serial '0' and nothing locked, so all of `disponivel` counts as
    // available.
    void estoque(const QString& produto, const QString& almx, double disponivel)
    {
        db->exec(u"INSERT INTO Stock (stoc_pkey, stoc_prod_fkey, stoc_almx_fkey, stoc_seri_numb, stoc_actu_qty, "
                 u"stoc_lock_qty) VALUES (NEWID(), '%1', '%2', '0', %3, 0)"_s.arg(produto, almx)
                     .arg(disponivel));
    }

private slots:
    // The host is installed once for all tests and removed when the run ends.
    void initTestCase() { install_report_host(&anfitriao); }
    void cleanupTestCase() { install_report_host(nullptr); }
    void init()
    {
        anfitriao = Anfitriao();
        // Each test gets a fresh database with orders 1, 2 and 3 of 10, 5 and 7 units.
        db = std::make_unique<testsupport::SharedDatabase>();
        plantar(*db);
        ordem(*db, 1, OP1, 10);
        ordem(*db, 2, OP2, 5);
        ordem(*db, 3, OP3, 7);
        // REPORT_DIRECTORY is pointed at the folder of the shipped report files, which is located
        // through one of them.
        const QString pasta
            = QFileInfo(QFINDTESTDATA("../../reports/report_files/Production_Order.report")).absolutePath();
        db->exec(u"INSERT INTO KYX_Setting (sett_pkey, sett_valu) VALUES ('REPORT_DIRECTORY', '%1')"_s.arg(pasta));
        // A sale order of four items; order 1 serves one of them.
        db->exec(u"INSERT INTO Sell_Order (selo_pkey, selo_docu_numb) VALUES ('%1', 'PV0001')"_s.arg(SELO));
        // Only the first item is PA01 and linked to order 1 by the dependency below, yet "Itens do
        // pedido" prints 4, which is every item of the sale order.
        db->exec(u"INSERT INTO Sell_Order_Iten (seli_pkey, seli_selo_fkey, seli_prod_fkey) VALUES "
                 u"('{5F000000-0000-4000-8000-000000000001}', '%1', 'PA01'), (NEWID(), '%1', 'C1'), "
                 u"(NEWID(), '%1', 'C2'), (NEWID(), '%1', 'C2')"_s.arg(SELO));
        db->exec(u"INSERT INTO Production_Order_Dependency (podp_pkey, podp_pror_fkey, podp_seli_fkey, "
                 u"podp_selo_fkey, podp_qty) VALUES (NEWID(), '%1', '{5F000000-0000-4000-8000-000000000001}', '%2', "
                 u"10)"_s.arg(OP1, SELO));
        // Order 1 uses 2 of C1 per unit and order 2 uses 1 of C2. Order 3 has no items unless a
        // test adds them.
        item(*db, IT1, OP1, C1, 2);
        item(*db, IT2, OP2, C2, 1);
    }
    void cleanup() { db.reset(); }

    void order_document_data()
    {
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QString>("rpt");
        QTest::addColumn<QString>("selo");
        QTest::addColumn<QString>("pv");
        QTest::addColumn<QString>("arquivo");
        QTest::addColumn<QStringList>("esperadas");
        QTest::addColumn<QStringList>("textos");
        // The rows cover a key with braces, a key without them (mid(1, 36) strips both), a link
        // trimmed ("  PV-77  " becomes 'PV-77'), an apostrophe doubled inside the formula, and the
        // Mod3 file chosen whatever the case of the .rpt name.
        QTest::newRow("standard, key in braces")
            << OP1 << QString() << QString() << u"  PV-77  "_s << u"Production_Order.report"_s
            << QStringList { u"f_total_itens_pedido=4"_s, u"f_pv_indireto='PV-77'"_s }
            << QStringList { u"OP 0000000001"_s, u"Pedido de venda: PV-77"_s, u"Itens do pedido: 4"_s, u"CHAPA"_s };
        // Order 2 serves no sale-order item, so the count is 0 even though SELO is passed. A link
        // of blanks becomes ''.
        QTest::newRow("standard, no sale order, blank link")
            << OP2.mid(1, 36) << QString() << SELO << u"   "_s << u"Production_Order.report"_s
            << QStringList { u"f_total_itens_pedido=0"_s, u"f_pv_indireto=''"_s }
            << QStringList { u"OP 0000000002"_s, u"Itens do pedido: 0"_s };
        QTest::newRow("apostrophe in the link")
            << OP1 << QString() << QString() << u"D'Ávila"_s << u"Production_Order.report"_s
            << QStringList { u"f_total_itens_pedido=4"_s, u"f_pv_indireto='D''Ávila'"_s }
            << QStringList { u"Pedido de venda: D'Ávila"_s };
        QTest::newRow("mod3 lower case, with sale order")
            << OP1 << u"production_order_mod3.rpt"_s << SELO << u"PV-77"_s << u"Production_Order_Mod3.report"_s
            << QStringList { u"f_total_itens_pedido=4"_s, u"f_selo_pkey='%1'"_s.arg(SELO) }
            << QStringList { u"OP 0000000001"_s, u"Pedido de venda impresso:\nPV0001"_s, u"PV0001"_s };
        QTest::newRow("mod3, without sale order")
            << OP1 << u"PRODUCTION_ORDER_MOD3.RPT"_s << QString() << QString() << u"Production_Order_Mod3.report"_s
            << QStringList { u"f_total_itens_pedido=4"_s, u"f_selo_pkey=''"_s }
            << QStringList { u"Itens dos pedidos atendidos: 4"_s };
    }
    void order_document()
    {
        QFETCH(QString, chave);
        QFETCH(QString, rpt);
        QFETCH(QString, selo);
        QFETCH(QString, pv);
        QFETCH(QString, arquivo);
        QFETCH(QStringList, esperadas);
        QFETCH(QStringList, textos);
        Cls_OP op;
        op.Load(OP3); // the loaded order is not the one printed
        // For example, order 2 gives "00000000" followed by "02", which is "0000000002".
        const QString numero = u"00000000%1"_s.arg(chave == OP2.mid(1, 36) ? 2 : 1, 2, 10, QChar(u'0'));
        // `false` asks for a preview, so one preview and no print are expected.
        op.Print_OP(chave, numero, rpt, false, selo, pv);
        QVERIFY2(anfitriao.avisos.isEmpty(), qPrintable(anfitriao.avisos.join(u'\n')));
        QCOMPARE(anfitriao.previas, 1);
        QCOMPARE(anfitriao.impressos, 0);
        QCOMPARE(QFileInfo(anfitriao.relatorio->file_path()).fileName(), arquivo);
        QCOMPARE(anfitriao.pedido.WindowTitle, u"Ordem de Produção - PREVIEW"_s);
        QCOMPARE(anfitriao.pedido.WindowState, 2);
        QCOMPARE(anfitriao.pedido.Filename, u"OP_"_s + numero);
        QString sem_chaves = chave;
        // The record selection uses the key without braces. For example, "{ABC}" becomes 'ABC'.
        sem_chaves.remove(u'{').remove(u'}');
        QCOMPARE(anfitriao.relatorio->record_selection(), u"{Production_Order.pror_pkey} = '%1'"_s.arg(sem_chaves));
        QCOMPARE(formulas(*anfitriao.relatorio), esperadas);
        const QString texto = impresso(*anfitriao.relatorio);
        for (const QString& t : textos)
            QVERIFY2(texto.contains(t), qPrintable(t + u"\n---\n"_s + texto));
        // The order loaded into the object must not reach the print.
        QVERIFY(!texto.contains(u"OP 0000000003"_s));
    }

    void order_document_printed_directly()
    {
        // `true` sends the report straight to print, so no preview is opened.
        Cls_OP().Print_OP(OP1, u"0000000001"_s, QString(), true, QString(), QString());
        QCOMPARE(anfitriao.impressos, 1);
        QCOMPARE(anfitriao.previas, 0);
    }

    void group_list()
    {
        // Orders 1 and 3 share a tag containing an apostrophe. Order 2's tag 'A' is that tag's
        // first letter and must not be selected.
        db->exec(u"UPDATE Production_Order SET pror_selected_tag = 'A''1B2' WHERE pror_id IN (1, 3)"_s);
        db->exec(u"UPDATE Production_Order SET pror_selected_tag = 'A' WHERE pror_id = 2"_s);
        programacao(*db, 1, PROM1, OP1, 4);
        programacao(*db, 2, PROM2, OP3, 6);
        // The braces are dropped and the apostrophe is doubled, so "{A'1B2}" reaches the selection
        // as 'A''1B2'.
        Cls_OP().Print_OP_Agrupada(u"{A'1B2}"_s);
        QCOMPARE(anfitriao.previas, 1);
        QCOMPARE(anfitriao.pedido.WindowTitle, u"Listagem de Ordens de Produção - PREVIEW"_s);
        QCOMPARE(anfitriao.pedido.WindowState, 2);
        QCOMPARE(anfitriao.relatorio->record_selection(), u"{Production_Order.pror_selected_tag} = 'A''1B2'"_s);
        const QString texto = impresso(*anfitriao.relatorio);
        QVERIFY2(texto.contains(u"OP 0000000001"_s) && texto.contains(u"OP 0000000003"_s), qPrintable(texto));
        QVERIFY(!texto.contains(u"OP 0000000002"_s));
    }

    // Two orders analysed in turn: each print shows its own order's components and figures,
    // whatever rows the other analysis left.
    void capacity_each_order_its_rows()
    {
        // 6 of C1 in MP at 2 per unit make 3 units, against 10 pending.
        estoque(C1, MP, 6);
        // Order 3's open programming needs 4 of C2: order 2 can make nothing with none in stock.
        item(*db, IT3, OP3, C2, 1);
        programacao(*db, 1, PROM1, OP3, 4);

        Cls_OP op;
        // Order 1 is analysed first. Order 2's analysis below reuses the same object and the same
        // table.
        op.Report_Capacidade_Atendimento(OP1, MP);
        QCOMPARE(anfitriao.previas, 1);
        QCOMPARE(anfitriao.pedido.WindowTitle, u"Capacidade de Produção - PREVIEW"_s);
        QCOMPARE(anfitriao.pedido.WindowState, 2);
        QCOMPARE(QFileInfo(anfitriao.relatorio->file_path()).fileName(), u"Production_Demanda.report"_s);
        QCOMPARE(formulas(*anfitriao.relatorio),
                 (QStringList { u"f_op_saldo_pendente=10.00"_s, u"f_op_saldo_possivel_fabricacao=3.00"_s }));
        QString texto = impresso(*anfitriao.relatorio);
        // The component by its description (it has no code), never by its key.
        QVERIFY2(texto.contains(u"CHAPA"_s) && !texto.contains(u"C1"_s), qPrintable(texto));
        QVERIFY(!texto.contains(u"PARAFUSO"_s));

        // Order 2 needs 1 of C2 per unit, has none in stock and has 4 already programmed by order
        // 3.
        op.Report_Capacidade_Atendimento(OP2, MP);
        QCOMPARE(anfitriao.previas, 2);
        // -4 units possible: not above 0.
        QCOMPARE(formulas(*anfitriao.relatorio),
                 (QStringList { u"f_op_saldo_pendente=5.00"_s, u"f_op_saldo_possivel_fabricacao=0"_s }));
        texto = impresso(*anfitriao.relatorio);
        QVERIFY2(texto.contains(u"PARAFUSO"_s) && !texto.contains(u"C2"_s), qPrintable(texto));
        QVERIFY(!texto.contains(u"CHAPA"_s));
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Report_OP_Componentes"_s).toInt(), 2);
    }

    // No component of the order has a structure quantity above 0: the analysis keeps its start
    // value, which stands for no limit found, and the print leaves the possible quantity empty
    // instead of writing out a number of 134 digits.
    void capacity_without_structure_quantity()
    {
        estoque(C1, MP, 6);
        db->exec(u"UPDATE Production_Order_Moviment_Itens SET poit_qty_estrutura = 0 WHERE poit_pror_fkey = '%1'"_s.arg(
            OP1));
        // Both outputs start at 0, so any value read after the call is the one the analysis wrote.
        double possivel = 0;
        double pendente = 0;
        Cls_OP().Capacidade_Atendimento(OP1, MP, false, possivel, pendente);
        // 1E+133 is the value the analysis starts from, and no component lowered it.
        QCOMPARE(possivel, 1E+133);

        Cls_OP().Report_Capacidade_Atendimento(OP1, MP);
        QVERIFY(anfitriao.relatorio);
        const QString texto = pdf_texto(*anfitriao.relatorio);
        QVERIFY2(texto.contains(u"Possível fabricar com o estoque:"_s), qPrintable(texto));
        QVERIFY2(texto.contains(u"CHAPA"_s), qPrintable(texto));
        // This matches 20 digits in a row, each optionally followed by '.' or ','. A number
        // printed out in full would match it.
        QVERIFY2(!texto.contains(QRegularExpression(u"(?:\\d[.,]?){20}"_s)), qPrintable(texto));
        QCOMPARE(formulas(*anfitriao.relatorio),
                 (QStringList { u"f_op_saldo_pendente=10.00"_s, u"f_op_saldo_possivel_fabricacao=''"_s }));
    }

    // A blank key would read every warehouse's stock, or list every order without a group; an
    // unknown one analyses nothing. Each is refused before any row is replaced or shown.
    void blank_or_unknown_key_refused_data()
    {
        // qual 1 tries the group list and qual 2 the capacity analysis.
        QTest::addColumn<int>("qual");
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QString>("almx");
        QTest::newRow("capacity, blank warehouse") << 2 << OP1 << u"  "_s;
        QTest::newRow("capacity, unknown warehouse") << 2 << OP1 << u"XX"_s;
        QTest::newRow("capacity, blank order") << 2 << QString() << MP;
        QTest::newRow("capacity, unknown order") << 2 << u"{0B000000-0000-4000-8000-0000000000FF}"_s << MP;
        QTest::newRow("group, blank tag") << 1 << u" "_s << QString();
        QTest::newRow("group, only braces") << 1 << u"{}"_s << QString();
    }
    void blank_or_unknown_key_refused()
    {
        QFETCH(int, qual);
        QFETCH(QString, chave);
        QFETCH(QString, almx);
        estoque(C1, MP, 6);
        estoque(C1, WIP, 100);
        // Order 2 gets an empty tag, so a blank group tag would find it.
        db->exec(u"UPDATE Production_Order SET pror_selected_tag = '' WHERE pror_id = 2"_s);
        double possivel = 0;
        double pendente = 0;
        // A real analysis first fills Report_OP_Componentes, so the snapshot taken below shows
        // whether a refused call replaced any row.
        Cls_OP().Capacidade_Atendimento(OP1, MP, true, possivel, pendente);
        const QString antes = db->table_text(u"Report_OP_Componentes"_s);
        Cls_OP op;
        if (qual == 1)
            QVERIFY_THROWS_EXCEPTION(platform::Error, op.Print_OP_Agrupada(chave));
        else
            QVERIFY_THROWS_EXCEPTION(platform::Error, op.Report_Capacidade_Atendimento(chave, almx));
        QCOMPARE(anfitriao.previas + anfitriao.impressos, 0);
        QCOMPARE(db->table_text(u"Report_OP_Componentes"_s), antes);
        // The refusal must not leave a transaction open.
        QVERIFY(!mod_Coletor::gbTransacao_Aberta);
    }

    // The documents read as a supervisor reads them: the order's quantity as a Brazilian number,
    // and on Mod3 the number of the sale order printed for, looked up by its key, which it
    // never shows; also for a sale order the order does not serve.
    void order_documents_read_back_data()
    {
        QTest::addColumn<QString>("rpt");
        QTest::addColumn<QString>("selo");
        QTest::addColumn<QStringList>("padroes");
        // The order's 1234.5 units, read back in the Brazilian form, are "1.234,50".
        const QString quantidade = u"Quantidade:\\s+1\\.234,50"_s;
        // The order's product by its code and description, never its key.
        const QString produto = u"Produto:\\s+PRD-01\\s+PRODUTO\\b"_s;
        // A bill's small quantity per unit and a requirement of three decimals print whole.
        // Each component by its code and description, and on Mod3 each sale-order item's product.
        QTest::newRow("standard") << QString() << QString()
                                  << QStringList { quantidade, produto, u"\\bCHP-1\\s+CHAPA\\s+0,00625\\s+6,125\\b"_s };
        QTest::newRow("mod3") << u"Production_Order_Mod3.rpt"_s << SELO
                              << QStringList { quantidade, produto, u"Pedido de venda impresso:\\s+PV0001\\b"_s,
                                               u"\\bPV0001\\s+PRD-01\\s+PRODUTO\\s+1,239\\b"_s };
        QTest::newRow("mod3, a sale order not served")
            << u"Production_Order_Mod3.rpt"_s << u"{5E000000-0000-4000-8000-000000000009}"_s
            << QStringList { u"Pedido de venda impresso:\\s+PV0009\\b"_s };
    }
    void order_documents_read_back()
    {
        QFETCH(QString, rpt);
        QFETCH(QString, selo);
        QFETCH(QStringList, padroes);
        // The report formats with the default locale, which is set before printing and restored to
        // C once the PDF is written, before any check can stop the test.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        db->exec(u"UPDATE Production_Order SET pror_qty = 1234.5 WHERE pror_pkey = '%1'"_s.arg(OP1));
        // 0.00625 per unit and 6.125 requisitioned must print with every decimal, not rounded to
        // two places.
        db->exec(u"UPDATE Production_Order_Moviment_Itens SET poit_qty_estrutura = 0.00625, poit_qty_requisitado = "
                 u"6.125 WHERE poit_pkey = '%1'"_s.arg(IT1));
        db->exec(u"UPDATE Production_Order_Dependency SET podp_qty = 1.239 WHERE podp_pror_fkey = '%1'"_s.arg(OP1));
        // The codes are set so the print can be checked for CHP-1 and PRD-01 and for the absence
        // of the key PA01.
        db->exec(u"UPDATE Product SET prod_bar__code = CASE prod_pkey WHEN 'C1' THEN 'CHP-1' ELSE 'PRD-01' END "
                 u"WHERE prod_pkey IN ('C1', 'PA01')"_s);
        // Sale order PV0009 is linked to no order, yet Mod3 must still look up and print its
        // number.
        db->exec(u"INSERT INTO Sell_Order (selo_pkey, selo_docu_numb) VALUES "
                 u"('{5E000000-0000-4000-8000-000000000009}', 'PV0009')"_s);
        Cls_OP().Print_OP(OP1, u"0000000001"_s, rpt, false, selo, QString());
        QVERIFY(anfitriao.relatorio);
        const QString texto = pdf_texto(*anfitriao.relatorio);
        QLocale::setDefault(QLocale::c());
        for (const QString& p : padroes)
            QVERIFY2(texto.contains(QRegularExpression(p)), qPrintable(p + u"\n---\n"_s + texto));
        // Sale-order keys here all start with 5E000000, and none may appear in the print.
        QVERIFY2(!texto.contains(u"5E000000"_s, Qt::CaseInsensitive), qPrintable(texto));
        QVERIFY2(!texto.contains(u"PA01"_s), qPrintable(texto));
    }

    void renders_to_pdf_data()
    {
        QTest::addColumn<int>("qual");
        QTest::addColumn<QStringList>("textos");
        QTest::newRow("order document") << 0
                                        << QStringList { u"OP 0000000001"_s, u"PRODUTO"_s, u"Itens do pedido: 4"_s };
        QTest::newRow("order document, mod3") << 1 << QStringList { u"OP 0000000001"_s, u"PV0001"_s };
        QTest::newRow("capacity") << 2
                                  << QStringList { u"Capacidade de Produção"_s, u"CHAPA"_s, u"Saldo pendente da OP"_s };
    }
    void renders_to_pdf()
    {
        QFETCH(int, qual);
        QFETCH(QStringList, textos);
        Cls_OP op;
        // qual 0 prints the standard document, qual 1 prints Mod3 and qual 2 runs the capacity
        // analysis.
        if (qual == 0)
            op.Print_OP(OP1, u"0000000001"_s, QString(), false, QString(), u"PV-77"_s);
        else if (qual == 1)
            op.Print_OP(OP1, u"0000000001"_s, u"Production_Order_Mod3.rpt"_s, false, SELO, QString());
        else
            op.Report_Capacidade_Atendimento(OP1, MP);
        QVERIFY(anfitriao.relatorio);
        const QString texto = pdf_texto(*anfitriao.relatorio);
        for (const QString& t : textos)
            QVERIFY2(texto.contains(t), qPrintable(t + u"\n---\n"_s + texto));
    }
    // An order of 61 components runs its document, its capacity analysis and (serving 61 sale-order
    // items) its Mod3 onto more than one page: every page names the order, carries the column
    // headings and says which page of how many it is; the rest of the heading is printed once.
    void every_page_headed_data()
    {
        QTest::addColumn<int>("qual");
        QTest::addColumn<QStringList>("colunas");
        QTest::addColumn<QString>("so_na_primeira");
        QTest::newRow("order document") << 0 << QStringList { u"Componente"_s, u"Por unidade"_s, u"Requisitado"_s }
                                        << u"Emissão:"_s;
        QTest::newRow("mod3") << 1 << QStringList { u"Pedido de venda"_s, u"Produto do item"_s, u"Quantidade"_s }
                              << u"Emissão:"_s;
        QTest::newRow("capacity") << 2 << QStringList { u"Componente"_s, u"Requerido"_s, u"Disponível"_s,
                                                        u"Empenhado"_s,  u"Físico"_s,    u"Físico - programado"_s }
                                  << u"Saldo pendente"_s;
    }
    void every_page_headed()
    {
        QFETCH(int, qual);
        QFETCH(QStringList, colunas);
        QFETCH(QString, so_na_primeira);
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        db->exec(u"DELETE FROM Production_Order_Moviment_Itens"_s);
        // Components K01 to K61 are each used at 1.5 per unit with 15 requisitioned. Each gets its
        // own sale-order item, served with 2 units, so all three prints run over more than one
        // page.
        for (int i = 1; i <= 61; ++i) {
            const QString produto = u"K%1"_s.arg(i, 2, 10, QChar(u'0'));
            db->exec(u"INSERT INTO Product (prod_pkey, prod_bar__code, prod_desc, prod_fal3_fkey, prod_service) "
                     u"VALUES ('%1', 'COD-%1', 'COMPONENTE %1', '01000001', 0)"_s.arg(produto));
            // Item keys differ only in the two-digit number padded from i.
            item(*db, u"{91000000-0000-4000-8000-0000000000%1}"_s.arg(i, 2, 10, QChar(u'0')), OP1, produto, 1.5, 15);
            const QString seli = u"{5F000000-0000-4000-8000-0000000001%1}"_s.arg(i, 2, 10, QChar(u'0'));
            db->exec(u"INSERT INTO Sell_Order_Iten (seli_pkey, seli_selo_fkey, seli_prod_fkey) VALUES ('%1', '%2', "
                     u"'%3')"_s.arg(seli, SELO, produto));
            db->exec(u"INSERT INTO Production_Order_Dependency (podp_pkey, podp_pror_fkey, podp_seli_fkey, "
                     u"podp_selo_fkey, podp_qty) VALUES (NEWID(), '%1', '%2', '%3', 2)"_s.arg(OP1, seli, SELO));
        }
        Cls_OP op;
        if (qual == 0)
            op.Print_OP(OP1, u"0000000001"_s, QString(), false, QString(), QString());
        else if (qual == 1)
            op.Print_OP(OP1, u"0000000001"_s, u"Production_Order_Mod3.rpt"_s, false, SELO, QString());
        else
            op.Report_Capacidade_Atendimento(OP1, MP);
        QVERIFY(anfitriao.relatorio);
        QTemporaryDir pasta;
        const QString pdf = pdf_em(*anfitriao.relatorio, pasta);
        QLocale::setDefault(QLocale::c());
        // Pages are counted by the form feeds pdftotext writes at the end of each page.
        const int paginas = int(pagina(pdf).count(u'\f'));
        QVERIFY2(paginas >= 2, qPrintable(pagina(pdf)));
        for (int p = 1; p <= paginas; ++p) {
            const QString t = pagina(pdf, p);
            QStringList esperados = colunas;
            // Every page must show "página p de N" with N equal to the total count.
            esperados << u"OP 0000000001"_s << u"página %1 de %2"_s.arg(p).arg(paginas);
            for (const QString& e : std::as_const(esperados))
                QVERIFY2(t.contains(e), qPrintable(u"página %1: %2\n---\n"_s.arg(p).arg(e) + t));
            // This text must appear on page 1 and on no other page.
            QVERIFY2(t.contains(so_na_primeira) == (p == 1), qPrintable(u"página %1\n---\n"_s.arg(p) + t));
        }
    }

    // With a plant's long texts (a memo of 200 characters, descriptions of 50, codes of 30) each
    // print shows them whole: every word inside its frame, grown as the text needs, and on the
    // paper.
    void long_texts_printed_whole_data()
    {
        QTest::addColumn<int>("qual");
        QTest::addColumn<double>("limite"); // the paper's foot less the margin, in millimetres
        // The capacity print is checked against 210 − 12, and the others against 297 − 15.
        QTest::newRow("order document") << 0 << 297.0 - 15;
        QTest::newRow("mod3") << 1 << 297.0 - 15;
        QTest::newRow("capacity") << 2 << 210.0 - 12;
        QTest::newRow("group list") << 3 << 297.0 - 15;
    }
    void long_texts_printed_whole()
    {
        QFETCH(int, qual);
        QFETCH(double, limite);
        const QString memo = u"Pintura epóxi na cor RAL 7035 em todas as faces; furos oblongos rebarbados antes "
                             u"da pintura; embalar em pares com papelão ondulado entre as peças; entregar na doca 2 "
                             u"até sexta-feira às 10h, com a nota."_s;
        const QString descricao = u"BASE DO SUPORTE 200MM CHAPA 3MM COM FUROS OBLONGOS"_s;
        const QString codigo = u"BSP-200-CH3-FUROS-OBL-REV-0003"_s;
        // The memo text must be at least 200 characters long for the test to mean anything.
        QVERIFY(memo.size() >= 200);
        db->exec(u"UPDATE Production_Order SET pror_memo = '%1', pror_selected_tag = 'G' WHERE pror_pkey = '%2'"_s.arg(
            memo, OP1));
        // Every product gets the same long description and code, so each print and each of its
        // lines carries them.
        db->exec(u"UPDATE Product SET prod_desc = '%1', prod_bar__code = '%2'"_s.arg(descricao, codigo));
        estoque(C1, MP, 6);
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        Cls_OP op;
        QStringList inteiros;
        if (qual == 0) {
            op.Print_OP(OP1, u"0000000001"_s, QString(), false, QString(), QString());
            // The standard document must show the memo, the product line and the component's code
            // and description, each whole.
            inteiros << memo << u"Produto: "_s + codigo + u' ' + descricao << codigo << descricao;
        } else if (qual == 1) {
            op.Print_OP(OP1, u"0000000001"_s, u"Production_Order_Mod3.rpt"_s, false, SELO, QString());
            inteiros << u"Produto: "_s + codigo + u' ' + descricao << codigo << descricao;
        } else if (qual == 2) {
            op.Report_Capacidade_Atendimento(OP1, MP);
            inteiros << codigo << descricao;
        } else {
            op.Print_OP_Agrupada(u"G"_s);
            // The group list names the order with the product description, which must also be
            // printed whole.
            inteiros << u"OP 0000000001 - "_s + descricao;
        }
        QVERIFY(anfitriao.relatorio);
        QTemporaryDir pasta;
        const QString pdf = pdf_em(*anfitriao.relatorio, pasta);
        // The laid-out texts are read before the locale is restored, so they match what the PDF
        // shows.
        const auto textos = textos_de(*anfitriao.relatorio);
        QLocale::setDefault(QLocale::c());
        const auto palavras = testsupport::palavras_lidas(pdf);
        QVERIFY(palavras.size() > 10);
        const QStringList fora = testsupport::palavras_fora(palavras, textos, limite);
        QVERIFY2(fora.isEmpty(), qPrintable(fora.join(u'\n')));
        const QStringList falhas = testsupport::nao_lidos_inteiros(palavras, textos, inteiros);
        QVERIFY2(falhas.isEmpty(), qPrintable(falhas.join(u'\n')));
    }

    // The capacity analysis prints a component by its code and description, and its small
    // requirement with every decimal the analysis kept, as the order document does.
    void capacity_read_back()
    {
        estoque(C1, MP, 6);
        // 0.0004 per unit on 10 pending units gives 0.004 required, which is printed as "0,004"
        // beside the 6,00 in stock.
        db->exec(u"UPDATE Production_Order_Moviment_Itens SET poit_qty_estrutura = 0.0004 WHERE poit_pkey = '%1'"_s.arg(
            IT1));
        db->exec(u"UPDATE Product SET prod_bar__code = 'CHP-1' WHERE prod_pkey = 'C1'"_s);
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        Cls_OP().Report_Capacidade_Atendimento(OP1, MP);
        QVERIFY(anfitriao.relatorio);
        const QString texto = pdf_texto(*anfitriao.relatorio);
        QLocale::setDefault(QLocale::c());
        QVERIFY2(texto.contains(QRegularExpression(u"\\bCHP-1\\s+CHAPA\\s+0,004\\s+6,00\\b"_s)), qPrintable(texto));
        QVERIFY2(texto.contains(QRegularExpression(u"Saldo pendente da OP:\\s+10,00\\b"_s)), qPrintable(texto));
        QVERIFY2(!texto.contains(u"C1 "_s), qPrintable(texto));
    }

    // The group list: quantities in the order document's form, no line for an issuer the
    // program never names, and a page that begins inside an order's batches names that order.
    void group_list_read_back()
    {
        db->exec(u"UPDATE Production_Order SET pror_selected_tag = 'G' WHERE pror_id IN (1, 2)"_s);
        // 45 programmings of 1234.5 each on order 1 give 55552.5. Adding the 200 on order 2 gives
        // a total of 55752.5.
        for (int i = 1; i <= 45; ++i)
            programacao(*db, i, u"{A1000000-0000-4000-8000-0000000000%1}"_s.arg(i, 2, 10, QChar(u'0')), OP1, 1234.5);
        programacao(*db, 46, PROM2, OP2, 200);
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        Cls_OP().Print_OP_Agrupada(u"G"_s);
        QVERIFY(anfitriao.relatorio);
        QTemporaryDir pasta;
        const QString pdf = pdf_em(*anfitriao.relatorio, pasta);
        QLocale::setDefault(QLocale::c());
        const QString tudo = pagina(pdf);
        // Each programming's 1234.5 is printed in the Brazilian form as "1.234,50".
        QVERIFY2(tudo.contains(QRegularExpression(u"\\b1\\.234,50\\b"_s)), qPrintable(tudo));
        QVERIFY2(tudo.contains(QRegularExpression(u"Quantidade da ordem:\\s+55\\.552,50\\b"_s)), qPrintable(tudo));
        QVERIFY2(tudo.contains(QRegularExpression(u"Quantidade total:\\s+55\\.752,50\\b"_s)), qPrintable(tudo));
        // No "Emitido" line may appear.
        QVERIFY2(!tudo.contains(u"Emitido"_s), qPrintable(tudo));
        const int paginas = int(tudo.count(u'\f'));
        QVERIFY2(paginas >= 2, qPrintable(tudo));
        // Order 1's batches run across a page break, so every page, including one that begins
        // inside them, must name order 1 and its page count.
        for (int p = 1; p <= paginas; ++p) {
            const QString t = pagina(pdf, p);
            for (const QString& e : { u"OP 0000000001"_s, u"página %1 de %2"_s.arg(p).arg(paginas) })
                QVERIFY2(t.contains(e), qPrintable(u"página %1: %2\n---\n"_s.arg(p).arg(e) + t));
        }
    }
};

// QTEST_MAIN builds the application object and runs every slot of the test class.
QTEST_MAIN(TestImpressaoOp)

#include "tst_impressao_op.moc"
