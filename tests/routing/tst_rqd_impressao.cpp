// The RQD screen's prints on the demo plant: the routing sheet of a batch, whole or one
// sequence, with a readable barcode of every scan code; and one RQD.
#include "core/mod_Coletor.h"
#include "database/Schema.h"
#include "platform/report_engine/Layout.h"
#include "platform/report_engine/Render.h"
#include "platform/report_engine/Report.h"
#include "routing/RQD_Impressao.h"
#include "tests/support/Ferramenta.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TextosImpressos.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace platform::report_engine;
using namespace Qt::Literals::StringLiterals;

namespace {

using testsupport::textos_de;

} // namespace

class TestRQDImpressao : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::SharedDatabase> db;
    QTemporaryDir pasta;

    // The report as the print selects it, exported to PDF; its text.
    QString exportar(const QString& arquivo, const QString& selecao, const QString& pdf)
    {
        // Report files are found relative to this test's source, so the test can run from any
        // build directory.
        auto report = Report::open(QFINDTESTDATA(u"../../reports/report_files/"_s + arquivo));
        // The selection is set before the tables are logged on and the report exported. The print
        // then reads only the chosen rows from this test's connection, which carries the demo data
        // and any update the test made.
        report->set_record_selection(selecao);
        for (Table& t : report->tables())
            report->log_on(t, db->connection());
        // The PDF goes into the temporary folder under the given name, so a later export with the
        // same name overwrites it. pdftotext with -layout keeps the columns side by side, and the
        // "-" target gives the text back rather than writing a file.
        report->export_options() = { FORMAT_PDF, DESTINATION_DISK_FILE, pasta.filePath(pdf) };
        export_report(*report);
        return testsupport::saida_da_ferramenta(u"pdftotext"_s, { u"-layout"_s, pasta.filePath(pdf), u"-"_s });
    }

private slots:
    // Each test gets a new database with the demo data loaded, so the updates one test makes to
    // RQD or Product never reach the next.
    void init()
    {
        db = std::make_unique<testsupport::SharedDatabase>();
        database::load_demo_data(db->connection());
    }
    void cleanup() { db.reset(); }

    // A sequence of -1 asks for the whole sheet, 0 for the main route and 1 for the rework
    // sequence. The main route holds X000000001 to X000000004 and the rework sequence holds
    // X000000005 and X000000006. No row may print X000000007.
    void routing_sheet_data()
    {
        QTest::addColumn<int>("sequencia");
        QTest::addColumn<QStringList>("codigos");
        QTest::addColumn<QStringList>("fora");
        const QStringList principal { u"X000000001"_s, u"X000000002"_s, u"X000000003"_s, u"X000000004"_s };
        const QStringList retrabalho { u"X000000005"_s, u"X000000006"_s };
        QTest::newRow("whole sheet") << -1 << principal + retrabalho << QStringList { u"X000000007"_s };
        QTest::newRow("main route") << 0 << principal << retrabalho;
        QTest::newRow("rework sequence") << 1 << retrabalho << principal;
    }

    // Each row is checked twice: once on the PDF's text and once on the barcodes read back from
    // page images, so a code that is printed but not scannable still fails.
    void routing_sheet()
    {
        QFETCH(int, sequencia);
        QFETCH(QStringList, codigos);
        QFETCH(QStringList, fora);
        const QString texto = exportar(
            u"Process_Flow_Codbar_2.report"_s,
            rqd_impressao::Formula_Ficha_Circulante(u"{0C000000-0000-4000-8000-000000000001}"_s, qint16(sequencia)),
            u"ficha.pdf"_s);
        // Every print must show 0000001001 whatever the sequence, and on failure the whole text is
        // printed to show what came out instead.
        QVERIFY2(texto.contains(u"0000001001"_s), qPrintable(texto));
        for (const QString& c : codigos)
            QVERIFY2(texto.contains(c), qPrintable(c));
        for (const QString& c : fora)
            QVERIFY2(!texto.contains(c), qPrintable(c));
        // pdftoppm writes one PNG per page at 200 dpi, named from the prefix "ficha", and the loop
        // below collects them by that prefix.
        testsupport::saida_da_ferramenta(
            u"pdftoppm"_s,
            { u"-png"_s, u"-r"_s, u"200"_s, pasta.filePath(u"ficha.pdf"_s), pasta.filePath(u"ficha"_s) });
        QStringList lidos;
        for (const QString& png : QDir(pasta.path()).entryList({ u"ficha*.png"_s }))
            for (const QString& l :
                 testsupport::saida_da_ferramenta(u"zbarimg"_s, { u"-q"_s, pasta.filePath(png) }).split(u'\n'))
                if (l.startsWith(u"CODE-128:"_s))
                    lidos << l.mid(9);
        // Both lists are sorted because barcodes come back in page and reading order. The
        // comparison then requires each expected code exactly once, with none missing or extra.
        lidos.sort();
        QStringList esperados = codigos;
        esperados.sort();
        QCOMPARE(lidos, esperados);
    }

    void rqd()
    {
        // The typed problem text is lowercase while the expected defect text is uppercase, so the
        // check shows both the typed motive and the nonconformity's own text on the print.
        db->exec(u"UPDATE RQD SET rrqd_docu_numb = '1312261', rrqd_ncon_fkey = 'NC003', rrqd_problema_detectado = "
                 u"'Cordão falhado' WHERE rrqd_pkey = '{1B000000-0000-4000-8000-000000000001}'"_s);
        const QString texto = exportar(
            u"RQD.report"_s, rqd_impressao::Formula_RQD(u"{1B000000-0000-4000-8000-000000000001}"_s), u"rqd.pdf"_s);
        for (const QString& parte :
             { u"RQD 1312261"_s, u"CORDÃO DE SOLDA INCOMPLETO"_s, u"Cordão falhado"_s, u"0000001003"_s })
            QVERIFY2(texto.contains(parte), qPrintable(texto));
    }

    // A motive typed on four lines in the RQD's box is printed as typed, every line whole and
    // starting a line of its own; a long defect and a long product are printed whole. Every word
    // lies inside its frame, grown as the text needs.
    void rqd_long_texts_whole()
    {
        const QStringList motivo {
            u"Cordão de solda falhado no reforço lateral esquerdo, com porosidade visível em toda a extensão do "
            u"filete e respingos sobre a chapa"_s,
            u"Medida do furo oblongo fora da tolerância: 8,6 mm contra 8,0 +0,2 mm em quatro peças do lote"_s,
            u"Peças separadas na gaiola vermelha da célula 3 aguardando a disposição da qualidade"_s,
            u"Avisado o supervisor do turno B às 14h20, que pediu a inspeção das demais peças"_s,
        };
        const QString defeito = u"CORDÃO DE SOLDA INCOMPLETO OU COM POROSIDADE ACIMA DO LIMITE DA NORMA INTERNA "
                                u"DE SOLDAGEM DA PLANTA"_s;
        const QString descricao = u"BASE DO SUPORTE 200MM CHAPA 3MM COM FUROS OBLONGOS"_s;
        const QString codigo = u"BSP-200-CH3-FUROS-OBL-REV-0003"_s;
        // The joined motive must reach at least 330 characters, or the test would pass without
        // ever making the frame grow.
        QVERIFY(motivo.join(u"\r\n"_s).size() >= 330);
        db->exec(u"UPDATE RQD SET rrqd_ncon_fkey = 'NC003', rrqd_problema_detectado = '%1' WHERE rrqd_pkey = "
                 u"'{1B000000-0000-4000-8000-000000000001}'"_s.arg(motivo.join(u"\r\n"_s)));
        db->exec(u"UPDATE Nao_Conformidades SET ncon_desc = '%1' WHERE ncon_pkey = 'NC003'"_s.arg(defeito));
        // With no WHERE clause every product takes this description and code, so whichever product
        // the RQD names prints them.
        db->exec(u"UPDATE Product SET prod_desc = '%1', prod_bar__code = '%2'"_s.arg(descricao, codigo));
        auto report = Report::open(QFINDTESTDATA(u"../../reports/report_files/RQD.report"_s));
        report->set_record_selection(rqd_impressao::Formula_RQD(u"{1B000000-0000-4000-8000-000000000001}"_s));
        for (Table& t : report->tables())
            report->log_on(t, db->connection());
        const QString pdf = pasta.filePath(u"rqd.pdf"_s);
        report->export_options() = { FORMAT_PDF, DESTINATION_DISK_FILE, pdf };
        export_report(*report);
        // The texts the report laid out are compared with the words read back from the PDF with
        // their boxes. Every word must lie inside its frame, and each listed text must be read
        // whole.
        const auto textos = textos_de(run_report(*report));
        const auto palavras = testsupport::palavras_lidas(pdf);
        const QStringList fora = testsupport::palavras_fora(palavras, textos, 297 - 15);
        QVERIFY2(fora.isEmpty(), qPrintable(fora.join(u'\n')));
        const QStringList falhas
            = testsupport::nao_lidos_inteiros(palavras, textos,
                                              { motivo.join(u'\n'), u"Defeito: S01 - "_s + defeito,
                                                u"Produto: ["_s + codigo + u"]-["_s + descricao + u"]"_s });
        QVERIFY2(falhas.isEmpty(), qPrintable(falhas.join(u'\n')));
        // Each typed line starts at the frame's left edge, below the one before it.
        double acima = 0;
        for (const QString& linha : motivo) {
            // section(' ', 0, 0) takes the text up to the first space, so for the first line this
            // is "Cordão".
            const QString primeira = linha.section(u' ', 0, 0);
            bool achada = false;
            for (const testsupport::PalavraLida& p : palavras) {
                if (p.texto == primeira && qAbs(p.caixa.left() - 15) < 1 && p.caixa.top() > acima) {
                    acima = p.caixa.top();
                    achada = true;
                    break;
                }
            }
            QVERIFY2(achada, qPrintable(primeira));
        }
    }

    // The quantity reads as a Brazilian number: "2.5" would read as two and a half thousand.
    void rqd_quantity_in_brazilian_form()
    {
        // The locale is set before export so the report formats the quantity as Brazilian: 2.5
        // should read "2,50". It is reset to C before the check, so a failing QVERIFY does not
        // leave it set for the next test.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        db->exec(u"UPDATE RQD SET rrqd_qtde = 2.5 WHERE rrqd_pkey = '{1B000000-0000-4000-8000-000000000001}'"_s);
        const QString texto = exportar(
            u"RQD.report"_s, rqd_impressao::Formula_RQD(u"{1B000000-0000-4000-8000-000000000001}"_s), u"rqd.pdf"_s);
        QLocale::setDefault(QLocale::c());
        // \b after 2,50 rejects a longer number such as "2,500", and \s+ allows the layout's
        // spacing after the label.
        QVERIFY2(texto.contains(QRegularExpression(u"Quantidade:\\s+2,50\\b"_s)), qPrintable(texto));
    }
    // A motive that runs past a page: every page the RQD takes names it and says which page of
    // how many it is.
    void rqd_named_on_every_page()
    {
        QStringList motivo;
        // Ninety long lines make the motive run past one page.
        for (int i = 1; i <= 90; ++i)
            motivo << u"Linha %1 do motivo: peça medida e separada na gaiola vermelha da célula 3"_s.arg(i);
        db->exec(u"UPDATE RQD SET rrqd_docu_numb = '1312261', rrqd_problema_detectado = '%1' WHERE rrqd_pkey = "
                 u"'{1B000000-0000-4000-8000-000000000001}'"_s.arg(motivo.join(u"\r\n"_s)));
        exportar(u"RQD.report"_s, rqd_impressao::Formula_RQD(u"{1B000000-0000-4000-8000-000000000001}"_s),
                 u"rqd.pdf"_s);
        const QString pdf = pasta.filePath(u"rqd.pdf"_s);
        const QStringList paginas
            = testsupport::saida_da_ferramenta(u"pdftotext"_s, { u"-layout"_s, pdf, u"-"_s }).split(u'\f');
        // pdftotext ends every page with a form feed, so splitting leaves one empty piece after
        // the last page. Three pages, for example, give four pieces and n = 3.
        const qsizetype n = paginas.size() - 1; // the text ends with a form feed
        QVERIFY2(n >= 2, qPrintable(paginas.join(u"\n---\n"_s)));
        for (qsizetype p = 0; p < n; ++p) {
            QVERIFY2(paginas[p].contains(u"RQD 1312261"_s), qPrintable(paginas[p]));
            // Page p + 1 of n must name both its own number and the total.
            QVERIFY2(paginas[p].contains(u"página %1 de %2"_s.arg(p + 1).arg(n)), qPrintable(paginas[p]));
        }
        // The ninetieth line on the last page shows the motive was printed to its end.
        QVERIFY2(paginas[n - 1].contains(u"Linha 90 do motivo"_s), qPrintable(paginas[n - 1]));
    }
};

QTEST_MAIN(TestRQDImpressao)

#include "tst_rqd_impressao.moc"
