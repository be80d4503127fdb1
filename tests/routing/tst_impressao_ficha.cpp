// The routing sheet's three prints and its labels on the demo plant, read back from the PDF as
// a supervisor reads them: the equipment named whole, the batch's quantity in Brazilian form,
// every page of a long sheet headed with its order, batch, columns and page, and each label
// naming its batch.
#include "database/Schema.h"
#include "platform/report_engine/Layout.h"
#include "platform/report_engine/Render.h"
#include "platform/report_engine/Report.h"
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

// Batch 1/1 of order 0000001001 (GUILHOTINA and SOLDA MIG among its equipment), batch 1/1 of
// order 0000001002 and batch 2/3 of order 0000001003.
const QString LOTE_1001 = u"0C000000-0000-4000-8000-000000000001"_s;
const QString LOTE_1002 = u"0C000000-0000-4000-8000-000000000002"_s;
const QString LOTE_2_1003 = u"0C000000-0000-4000-8000-000000000004"_s;

// A plant's real texts, longer than a line of their columns.
const QString EQUIPAMENTO = u"ESTUFA DE CURA CONTÍNUA PARA PINTURA EPÓXI COM TRÊS ZONAS E ESTEIRA LPE-002"_s;
const QString MEMO
    = u"Acabamento, linha 2: manutenção preventiva a cada 500 horas; operar só com exaustão ligada e EPI completo."_s;
const QString ATIVIDADE = u"SOLDAGEM MIG DO REFORÇO LATERAL ESQUERDO E DIREITO COM CORDÃO CONTÍNUO"_s;
const QString DESCRICAO = u"BASE DO SUPORTE 200MM CHAPA 3MM COM FUROS OBLONGOS"_s;

using testsupport::textos_de;

// An order of 1,200 units programmed in twelve batches of 100 and one batch of a fractional start,
// in the order of their units; the keys and ids of the batches descend along it, so neither the key
// nor the order of entry gives the order of the units.
const QString ORDEM_LOTES = u"0B000000-0000-4000-8000-000000000077"_s;
QStringList sequencias_em_ordem()
{
    QStringList s { u"1-100/1200"_s, u"3,5-5/10"_s };
    for (int i = 1; i < 12; ++i)
        s << u"%1-%2/1200"_s.arg(i * 100 + 1).arg(i * 100 + 100);
    return s;
}

// A label's heading as the print writes it.
QString cabecalho_etiqueta(int k, int n)
{
    return u"OP 0000001003 - Lote 2/3 - Etiqueta %1 de %2"_s.arg(k).arg(n);
}

} // namespace

class TestImpressaoFicha : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::SharedDatabase> db;
    QTemporaryDir pasta;

    // The report selected as the editor selects it, its sub-reports' tables logged on as the
    // program's run logs them on.
    std::shared_ptr<Report> abrir(const QString& arquivo, const QString& selecao)
    {
        auto report = Report::open(QFINDTESTDATA(u"../../reports/report_files/"_s + arquivo));
        report->set_record_selection(selecao);
        for (Table& t : report->tables())
            report->log_on(t, db->connection());
        for (const Section& s : report->sections())
            for (const ReportObject& o : s.objects)
                if (o.is_subreport())
                    for (Table& t : report->open_subreport(o.SubreportName)->tables())
                        report->log_on(t, db->connection());
        return report;
    }
    // The report exported to PDF; its file.
    QString exportar(Report& report)
    {
        const QString pdf = pasta.filePath(u"impresso.pdf"_s);
        report.export_options() = { FORMAT_PDF, DESTINATION_DISK_FILE, pdf };
        export_report(report);
        return pdf;
    }
    QString exportar(const QString& arquivo, const QString& selecao) { return exportar(*abrir(arquivo, selecao)); }
    static QString texto(const QString& pdf, int pagina = 0)
    {
        QStringList argumentos { u"-layout"_s };
        if (pagina > 0)
            argumentos << u"-f"_s << QString::number(pagina) << u"-l"_s << QString::number(pagina);
        return testsupport::saida_da_ferramenta(u"pdftotext"_s, argumentos << pdf << u"-"_s);
    }
    // What pdftotext reads inside a frame (millimetres) of a page: what the reader sees of a
    // text clipped at its frame. Blanks and line breaks joined into single blanks.
    static QString no_quadro(const QString& pdf, int pagina, const QRectF& quadro)
    {
        const double pt = 72 / 25.4;
        return testsupport::saida_da_ferramenta(u"pdftotext"_s,
                                                { u"-f"_s, QString::number(pagina), u"-l"_s, QString::number(pagina),
                                                  u"-x"_s, QString::number(qFloor(quadro.left() * pt)), u"-y"_s,
                                                  QString::number(qFloor(quadro.top() * pt)), u"-W"_s,
                                                  QString::number(qCeil(quadro.width() * pt)), u"-H"_s,
                                                  QString::number(qCeil(quadro.height() * pt)), pdf, u"-"_s })
            .simplified();
    }
    static QString lote(const QString& chave) { return u"{Production_Order_Moviment.Prom_Pkey} = '%1'"_s.arg(chave); }

    // The batches of ORDEM_LOTES, each with one activity on its sheet; inserted from the last unit
    // to the first.
    void lotes_fora_de_ordem()
    {
        db->exec(u"INSERT INTO Production_Order (pror_id, pror_pkey, pror_docu_numb, pror_prod_fkey, pror_qty) VALUES "
                 u"(77, '{%1}', '0000002001', 'PA00000000002001', 1200)"_s.arg(ORDEM_LOTES));
        const QStringList sequencias = sequencias_em_ordem();
        for (qsizetype i = sequencias.size() - 1; i >= 0; --i) {
            const QString chave = u"0C000000-0000-4000-8000-0000000000%1"_s.arg(90 - i);
            const int id = int(100 - i);
            db->exec(u"INSERT INTO Production_Order_Moviment (prom_id, prom_pkey, prom_pror_fkey, prom_qty, "
                     u"prom_qty_sequencia) VALUES (%1, '{%2}', '{%3}', 100, '%4')"_s.arg(id)
                         .arg(chave, ORDEM_LOTES, sequencias[i]));
            db->exec(
                u"INSERT INTO Process_Flow_Report (flcr_pkey, flcr_pror_fkey, flcr_prom_fkey, flcr_prod_fkey, "
                u"flcr_oper_fkey, flcr_ouqu_fkey, flcr_oper_code, flcr_tempo_padrao, flcr_id, flcr_order, "
                u"flcr_sequencia) VALUES (NEWID(), '{%1}', '{%2}', 'PA00000000002001', "
                u"'{0A000000-0000-4000-8000-000000000005}', '010001', '10', 3, 'W%3', 1, 0)"_s.arg(ORDEM_LOTES, chave)
                    .arg(id, 9, 10, QChar(u'0')));
        }
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }
    void init()
    {
        db = std::make_unique<testsupport::SharedDatabase>();
        database::load_demo_data(db->connection());
    }
    void cleanup() { db.reset(); }

    // The equipment's name and description whole on each sheet, never its key.
    void equipment_named_whole_data()
    {
        QTest::addColumn<QString>("arquivo");
        QTest::newRow("Imprimir Ficha") << u"Process_Flow.report"_s;
        QTest::newRow("CodBar 1") << u"Process_Flow_CodBar.report"_s;
        QTest::newRow("CodBar 2") << u"Process_Flow_Codbar_2.report"_s;
    }
    void equipment_named_whole()
    {
        QFETCH(QString, arquivo);
        const auto report = abrir(arquivo, lote(LOTE_1001));
        const QString pdf = exportar(*report);
        const QString t = texto(pdf);
        QVERIFY2(!t.contains(u"010001"_s) && !t.contains(u"020001"_s), qPrintable(t));
        const auto paginas = run_report(*report).pages;
        for (const QString& nome : { u"GUILHOTINA Caldeiraria - GLT-01"_s, u"SOLDA MIG Soldagem - MIG-02"_s }) {
            int vistos = 0;
            for (int p = 0; p < paginas.size(); ++p) {
                for (const PageItem& item : paginas[p].items) {
                    if (item.kind != PageItem::Kind::Text || !item.text.contains(nome))
                        continue;
                    ++vistos;
                    const QString lido = no_quadro(pdf, p + 1, item.rect);
                    QVERIFY2(lido.contains(nome), qPrintable(nome + u" / "_s + lido));
                }
            }
            QVERIFY2(vistos > 0, qPrintable(nome + u"\n---\n"_s + t));
        }
    }

    // The batch's quantity as a number in Brazilian form, not in the C form "1234.5".
    void codbar2_quantity_in_brazilian_form()
    {
        db->exec(u"UPDATE Production_Order_Moviment SET prom_qty = 1234.5 WHERE prom_pkey = '{%1}'"_s.arg(LOTE_1001));
        const QString t = texto(exportar(u"Process_Flow_Codbar_2.report"_s, lote(LOTE_1001)));
        QVERIFY2(t.contains(QRegularExpression(u"Quantidade:\\s+1\\.234,50"_s)), qPrintable(t));
    }

    // A sheet of 34 activities runs onto more than one page: each page names the order and
    // batch, repeats the column headings and says which page of how many it is.
    void every_page_headed_data()
    {
        QTest::addColumn<QString>("arquivo");
        QTest::addColumn<int>("paginas");
        QTest::addColumn<QStringList>("colunas");
        QTest::newRow("Imprimir Ficha") << u"Process_Flow.report"_s << 2
                                        << QStringList { u"Seq"_s, u"Produto"_s, u"Atividade"_s, u"Equipamento"_s,
                                                         u"Tempo Padrão"_s };
        QTest::newRow("CodBar 1") << u"Process_Flow_CodBar.report"_s << 3
                                  << QStringList { u"Seq"_s, u"Produto"_s, u"Atividade"_s, u"Equipamento"_s,
                                                   u"Tempo Padrão"_s };
        QTest::newRow("CodBar 2") << u"Process_Flow_Codbar_2.report"_s << 3
                                  << QStringList { u"Seq"_s, u"Produto / Atividade / Equipamento"_s,
                                                   u"Código de barras"_s };
    }
    void every_page_headed()
    {
        QFETCH(QString, arquivo);
        QFETCH(int, paginas);
        QFETCH(QStringList, colunas);
        for (int i = 5; i <= 34; ++i)
            db->exec(u"INSERT INTO Process_Flow_Report (flcr_pkey, flcr_pror_fkey, flcr_prom_fkey, flcr_prod_fkey, "
                     u"flcr_oper_fkey, flcr_ouqu_fkey, flcr_oper_code, flcr_tempo_padrao, flcr_id, flcr_order, "
                     u"flcr_sequencia) VALUES (NEWID(), '{0B000000-0000-4000-8000-000000000002}', '{%1}', "
                     u"'PA00000000002001', '{0A000000-0000-4000-8000-000000000005}', '010001', '%2', 3, 'Y%3', %4, 0)"_s
                         .arg(LOTE_1002)
                         .arg(i * 10)
                         .arg(i, 9, 10, QChar(u'0'))
                         .arg(i));
        const QString pdf = exportar(arquivo, lote(LOTE_1002));
        QVERIFY2(texto(pdf).count(u'\f') == paginas, qPrintable(texto(pdf)));
        for (int p = 1; p <= paginas; ++p) {
            const QString t = texto(pdf, p);
            QStringList esperados = colunas;
            esperados << u"OP 0000001002 - Lote 1/1"_s << u"página %1 de %2"_s.arg(p).arg(paginas);
            for (const QString& e : esperados)
                QVERIFY2(t.contains(e), qPrintable(u"página %1: %2\n---\n"_s.arg(p).arg(e) + t));
        }
    }

    // Batch 1/1 of order 0000001001 holds sequence 0 (positions 1 to 4) and the rework sequence
    // 1 (positions 1 and 2): each sequence's rows under its own heading, never interleaved by
    // position.
    void sequences_apart_data() { equipment_named_whole_data(); }
    void sequences_apart()
    {
        QFETCH(QString, arquivo);
        const QString t = texto(exportar(arquivo, lote(LOTE_1001)));
        const auto em = [&](const QString& s) { return t.indexOf(s); };
        const qsizetype seq0 = em(u"Sequência 0"_s);
        const qsizetype seq1 = em(u"Sequência 1"_s);
        QVERIFY2(seq0 >= 0 && seq1 > seq0, qPrintable(t));
        for (const QString& id : { u"X000000001"_s, u"X000000002"_s, u"X000000003"_s, u"X000000004"_s })
            QVERIFY2(em(id) > seq0 && em(id) < seq1, qPrintable(id + u"\n---\n"_s + t));
        for (const QString& id : { u"X000000005"_s, u"X000000006"_s })
            QVERIFY2(em(id) > seq1, qPrintable(id + u"\n---\n"_s + t));
    }

    // No word a reader reads sits on a row's rule: each word's box, as pdftotext reads it, lies
    // above or below every horizontal line of its page.
    void words_clear_of_the_rules_data() { equipment_named_whole_data(); }
    void words_clear_of_the_rules()
    {
        QFETCH(QString, arquivo);
        const auto report = abrir(arquivo, lote(LOTE_1001));
        const QString pdf = exportar(*report);
        const auto paginas = run_report(*report).pages;
        const double mm = 25.4 / 72;
        static const QRegularExpression palavra(
            u"<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"_s);
        int pagina = -1;
        int vistas = 0;
        auto it = palavra.globalMatch(testsupport::saida_da_ferramenta(u"pdftotext"_s, { u"-bbox"_s, pdf, u"-"_s }));
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            if (m.captured(5).isEmpty() && m.captured(1).isEmpty()) {
                ++pagina;
                continue;
            }
            QVERIFY(pagina >= 0 && pagina < paginas.size());
            const QRectF caixa(QPointF(m.captured(1).toDouble() * mm, m.captured(2).toDouble() * mm),
                               QPointF(m.captured(3).toDouble() * mm, m.captured(4).toDouble() * mm));
            ++vistas;
            for (const PageItem& item : paginas[pagina].items) {
                if (item.kind != PageItem::Kind::Line || item.line.y1() != item.line.y2())
                    continue;
                const double y = item.line.y1();
                const bool ao_lado = qMax(item.line.x1(), item.line.x2()) < caixa.left()
                    || qMin(item.line.x1(), item.line.x2()) > caixa.right();
                QVERIFY2(ao_lado || caixa.bottom() <= y || caixa.top() >= y,
                         qPrintable(u"página %1: \"%2\" (%3 a %4 mm) sobre a linha a %5 mm"_s.arg(pagina + 1)
                                        .arg(m.captured(5))
                                        .arg(caixa.top())
                                        .arg(caixa.bottom())
                                        .arg(y)));
            }
        }
        QVERIFY(vistas > 20);
    }

    // With a plant's long texts, the equipment's name and memo, the activity and the product's
    // description are printed whole: every word inside its frame, grown as the text needs, and
    // on the paper.
    void long_texts_printed_whole_data()
    {
        QTest::addColumn<QString>("arquivo");
        QTest::addColumn<QString>("selecao");
        QTest::addColumn<bool>("equipamento");
        QTest::newRow("Imprimir Ficha") << u"Process_Flow.report"_s << lote(LOTE_1001) << true;
        QTest::newRow("CodBar 1") << u"Process_Flow_CodBar.report"_s << lote(LOTE_1001) << true;
        QTest::newRow("CodBar 2") << u"Process_Flow_Codbar_2.report"_s << lote(LOTE_1001) << true;
        QTest::newRow("Etiquetas") << u"Process_Flow_Etiqueta.report"_s
                                   << u"{report_product_etiquetas.Prom_Pkey} = '%1'"_s.arg(LOTE_2_1003) << false;
    }
    void long_texts_printed_whole()
    {
        QFETCH(QString, arquivo);
        QFETCH(QString, selecao);
        QFETCH(bool, equipamento);
        db->exec(u"UPDATE Our_Equipments SET ouqu_desc = '%1', ouqu_memo = '%2'"_s.arg(EQUIPAMENTO, MEMO));
        db->exec(u"UPDATE Operations_And_Activities SET oper_desc = '%1'"_s.arg(ATIVIDADE));
        db->exec(u"UPDATE Product SET prod_desc = '%1'"_s.arg(DESCRICAO));
        db->exec(
            u"UPDATE Process_Flow_Report SET flcr_grupo_etiqueta = 1 WHERE flcr_prom_fkey = '{%1}'"_s.arg(LOTE_2_1003));
        db->exec(u"DELETE FROM Report_Product_Etiquetas"_s);
        db->exec(u"INSERT INTO Report_Product_Etiquetas (ordem_etiquetas, prom_pkey) VALUES ('1', '{%1}')"_s.arg(
            LOTE_2_1003));
        const auto report = abrir(arquivo, selecao);
        const QString pdf = exportar(*report);
        const LaidOutReport impresso = run_report(*report);
        const auto palavras = testsupport::palavras_lidas(pdf);
        QVERIFY(palavras.size() > 20);
        const auto textos = textos_de(impresso);
        const QStringList fora = testsupport::palavras_fora(palavras, textos, 297 - 12);
        QVERIFY2(fora.isEmpty(), qPrintable(fora.join(u'\n')));
        QStringList inteiros { ATIVIDADE, DESCRICAO };
        if (equipamento)
            inteiros << EQUIPAMENTO + u' ' + MEMO;
        const QStringList falhas = testsupport::nao_lidos_inteiros(palavras, textos, inteiros);
        QVERIFY2(falhas.isEmpty(), qPrintable(falhas.join(u'\n')));
    }

    // Each label of a batch names the batch among the order's batches.
    void labels_name_their_batch()
    {
        db->exec(
            u"UPDATE Process_Flow_Report SET flcr_grupo_etiqueta = 1 WHERE flcr_prom_fkey = '{%1}'"_s.arg(LOTE_2_1003));
        db->exec(u"DELETE FROM Report_Product_Etiquetas"_s);
        db->exec(u"INSERT INTO Report_Product_Etiquetas (ordem_etiquetas, prom_pkey) VALUES ('1', '{%1}')"_s.arg(
            LOTE_2_1003));
        const QString t = texto(exportar(u"Process_Flow_Etiqueta.report"_s,
                                         u"{report_product_etiquetas.Prom_Pkey} = '%1'"_s.arg(LOTE_2_1003)));
        QVERIFY2(t.contains(u"OP 0000001003 - Lote 2/3 - Etiqueta 1"_s), qPrintable(t));
    }
    // The group list and the three sheets print an order's batches in the order of their units,
    // by the first unit of the sequence text (a decimal comma read as such), whatever their keys.
    void batches_in_the_order_of_their_units_data()
    {
        QTest::addColumn<QString>("arquivo");
        QTest::addColumn<QString>("prefixo"); // of the text that names a batch
        QTest::newRow("group list") << u"Production_Order_Group.report"_s << QString();
        QTest::newRow("Imprimir Ficha") << u"Process_Flow.report"_s << u"OP 0000002001 - Lote "_s;
        QTest::newRow("CodBar 1") << u"Process_Flow_CodBar.report"_s << u"OP 0000002001 - Lote "_s;
        QTest::newRow("CodBar 2") << u"Process_Flow_Codbar_2.report"_s << u"OP 0000002001 - Lote "_s;
    }
    void batches_in_the_order_of_their_units()
    {
        QFETCH(QString, arquivo);
        QFETCH(QString, prefixo);
        lotes_fora_de_ordem();
        const auto report = abrir(arquivo, u"{Production_Order.pror_pkey} = '%1'"_s.arg(ORDEM_LOTES));
        const QStringList sequencias = sequencias_em_ordem();
        QStringList lidas;
        for (const auto& pagina : textos_de(run_report(*report)))
            for (const testsupport::TextoImpresso& t : pagina)
                if (t.texto.startsWith(prefixo) && sequencias.contains(t.texto.mid(prefixo.size()))
                    && (lidas.isEmpty() || lidas.last() != t.texto.mid(prefixo.size())))
                    lidas << t.texto.mid(prefixo.size());
        QCOMPARE(lidas, sequencias);
    }

    // The order list with an order of 38 batches first: the order runs past the first page by its
    // footer alone, so its last batch goes with the order's quantity to the second page, under the
    // order's heading again; each page counts the pages printed.
    void order_list_last_batch_with_the_quantity()
    {
        const QString ordem = u"0B000000-0000-4000-8000-000000000500"_s;
        db->exec(u"INSERT INTO Production_Order (pror_id, pror_pkey, pror_docu_numb, pror_prod_fkey, pror_qty) VALUES "
                 u"(500, '{%1}', '0000000500', 'PA00000000002001', 38)"_s.arg(ordem));
        for (int k = 1; k <= 38; ++k)
            db->exec(u"INSERT INTO Production_Order_Moviment (prom_id, prom_pkey, prom_pror_fkey, prom_qty, "
                     u"prom_qty_sequencia) VALUES (%1, '{0C000000-0000-4000-8000-000000000%1}', '{%2}', 1, '%3/38')"_s
                         .arg(500 + k)
                         .arg(ordem)
                         .arg(k));
        const QString pdf = exportar(u"Production_Order_Group.report"_s, QString());
        const auto paginas = texto(pdf).count(u'\f');
        QVERIFY2(paginas >= 2, qPrintable(texto(pdf)));
        for (int p = 1; p <= paginas; ++p)
            QVERIFY2(texto(pdf, p).contains(u"página %1 de %2"_s.arg(p).arg(paginas)), qPrintable(texto(pdf, p)));
        QStringList linhas;
        for (const QString& l : texto(pdf, 2).split(u'\n'))
            if (!l.simplified().isEmpty())
                linhas << l.simplified();
        QVERIFY2(linhas.size() > 5, qPrintable(texto(pdf, 2)));
        QVERIFY2(linhas[2].startsWith(u"OP 0000000500 - "_s), qPrintable(linhas.join(u'\n')));
        QCOMPARE(linhas[3], u"38/38 1,00"_s);
        QCOMPARE(linhas[4], u"Quantidade da ordem: 38,00"_s);
        QVERIFY2(texto(pdf, 1).contains(u"37/38"_s), qPrintable(texto(pdf, 1)));
    }

    // 36 activities of batch 2/3 in four labels of nine, read back from the PDF. With the long
    // texts a label is taller than a page: with descriptions of five lengths of DESCRICAO by many
    // rows, with four by the closing rule of its last page alone.
    void labels_whole_on_their_pages_data()
    {
        const QString longa
            = u"SOLDAGEM MIG DO REFORÇO LATERAL ESQUERDO E DIREITO COM CORDÃO CONTÍNUO E INSPEÇÃO VISUAL DO FILETE"_s;
        QTest::addColumn<QString>("atividade");
        QTest::addColumn<int>("descricoes"); // lengths of DESCRICAO in every product's description
        QTest::addColumn<bool>("mais_alta_que_a_pagina");
        QTest::newRow("product descriptions that wrap") << u"SOLDA"_s << 0 << false;
        QTest::newRow("label taller than a page") << longa << 5 << true;
        QTest::newRow("label taller than a page by its closing rule") << longa << 4 << true;
    }
    void labels_whole_on_their_pages()
    {
        QFETCH(QString, atividade);
        QFETCH(int, descricoes);
        QFETCH(bool, mais_alta_que_a_pagina);
        // Half the rows name a product whose description wraps; in a label taller than a page, every
        // row names a product whose description takes several lines.
        if (descricoes > 0)
            db->exec(
                u"UPDATE Product SET prod_desc = '%1'"_s.arg(QString(DESCRICAO + u' ').repeated(descricoes).trimmed()));
        else
            db->exec(u"UPDATE Product SET prod_desc = '%1' WHERE prod_pkey = 'SA00000000001002'"_s.arg(DESCRICAO));
        db->exec(u"UPDATE Operations_And_Activities SET oper_desc = '%1'"_s.arg(atividade));
        db->exec(u"DELETE FROM Process_Flow_Report WHERE flcr_prom_fkey = '{%1}'"_s.arg(LOTE_2_1003));
        db->exec(u"DELETE FROM Report_Product_Etiquetas"_s);
        QStringList ids;
        for (int i = 1; i <= 36; ++i) {
            ids << u"E%1"_s.arg(i, 9, 10, QChar(u'0'));
            db->exec(u"INSERT INTO Process_Flow_Report (flcr_pkey, flcr_pror_fkey, flcr_prom_fkey, flcr_prod_fkey, "
                     u"flcr_oper_fkey, flcr_oper_code, flcr_id, flcr_order, flcr_sequencia, flcr_grupo_etiqueta) "
                     u"VALUES (NEWID(), '{0B000000-0000-4000-8000-000000000003}', '{%1}', '%2', "
                     u"'{0A000000-0000-4000-8000-000000000005}', '%3', '%4', %5, 0, %6)"_s.arg(LOTE_2_1003)
                         .arg(i % 2 ? u"SA00000000001002"_s : u"PA00000000003001"_s)
                         .arg(i * 10)
                         .arg(ids.last())
                         .arg(i)
                         .arg((i - 1) / 9 + 1));
        }
        for (int k = 1; k <= 4; ++k)
            db->exec(
                u"INSERT INTO Report_Product_Etiquetas (ordem_etiquetas, prom_pkey) VALUES ('%1', '{%2}')"_s.arg(k).arg(
                    LOTE_2_1003));
        const auto report = abrir(u"Process_Flow_Etiqueta.report"_s,
                                  u"{report_product_etiquetas.Prom_Pkey} = '%1'"_s.arg(LOTE_2_1003));
        const QString pdf = exportar(*report);
        const auto palavras = testsupport::palavras_lidas(pdf);
        const auto textos = textos_de(run_report(*report));
        QVERIFY(textos.size() >= 3);

        // The headings read on each page, from top to foot, with their heights.
        QList<QList<QPair<double, int>>> cabecalhos(textos.size());
        for (int p = 0; p < textos.size(); ++p)
            for (const testsupport::TextoImpresso& t : textos[p])
                for (int k = 1; k <= 4; ++k)
                    if (t.texto == cabecalho_etiqueta(k, 4)
                        && testsupport::lido_no_quadro(palavras, p, t.quadro) == testsupport::sem_brancos(t.texto))
                        cabecalhos[p] << qMakePair(t.quadro.top(), k);
        for (int p = 0; p < textos.size(); ++p) {
            QVERIFY2(!cabecalhos[p].isEmpty(), qPrintable(u"página %1 sem cabeçalho"_s.arg(p + 1)));
            for (const testsupport::PalavraLida& w : palavras)
                QVERIFY2(w.pagina != p || w.caixa.top() >= cabecalhos[p].first().first - 1,
                         qPrintable(u"página %1: \"%2\" acima do cabeçalho"_s.arg(p + 1).arg(w.texto)));
        }
        // Each activity under the heading of its own label, the nearest above it on its page.
        for (int i = 0; i < ids.size(); ++i) {
            int vistos = 0;
            for (const testsupport::PalavraLida& w : palavras) {
                if (w.texto != ids[i])
                    continue;
                ++vistos;
                int etiqueta = 0;
                for (const auto& [topo, k] : std::as_const(cabecalhos[w.pagina]))
                    if (topo < w.caixa.top())
                        etiqueta = k;
                QVERIFY2(
                    etiqueta == i / 9 + 1,
                    qPrintable(u"%1 na página %2 sob a etiqueta %3"_s.arg(ids[i]).arg(w.pagina + 1).arg(etiqueta)));
            }
            QCOMPARE(vistos, 1);
        }
        // A page that begins inside a label holds some of its activities: never its heading over
        // its closing rule alone.
        for (int p = 0; p < textos.size(); ++p) {
            const auto [topo, k] = cabecalhos[p].first();
            bool sob = false;
            for (const testsupport::PalavraLida& w : palavras)
                sob = sob
                    || (w.pagina == p && w.caixa.top() > topo && ids.indexOf(w.texto) >= (k - 1) * 9
                        && ids.indexOf(w.texto) < k * 9);
            QVERIFY2(sob, qPrintable(u"página %1: etiqueta %2 sem nenhuma das suas atividades"_s.arg(p + 1).arg(k)));
        }
        if (mais_alta_que_a_pagina) {
            int paginas_da_primeira = 0;
            for (const auto& c : std::as_const(cabecalhos))
                paginas_da_primeira += c.first().second == 1 ? 1 : 0;
            QVERIFY(paginas_da_primeira > 1);
        }
        const QStringList fora = testsupport::palavras_fora(palavras, textos, 297 - 12);
        QVERIFY2(fora.isEmpty(), qPrintable(fora.join(u'\n')));

        // Every barcode once.
        testsupport::saida_da_ferramenta(u"pdftoppm"_s,
                                         { u"-png"_s, u"-r"_s, u"200"_s, pdf, pasta.filePath(u"etiqueta"_s) });
        QStringList lidos;
        for (const QString& png : QDir(pasta.path()).entryList({ u"etiqueta*.png"_s })) {
            for (const QString& l :
                 testsupport::saida_da_ferramenta(u"zbarimg"_s, { u"-q"_s, pasta.filePath(png) }).split(u'\n'))
                if (l.startsWith(u"CODE-128:"_s))
                    lidos << l.mid(9);
            QFile::remove(pasta.filePath(png));
        }
        lidos.sort();
        QCOMPARE(lidos, ids);
    }
};

QTEST_MAIN(TestImpressaoFicha)

#include "tst_impressao_ficha.moc"
