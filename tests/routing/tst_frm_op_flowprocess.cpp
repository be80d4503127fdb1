// The routing-sheet editor worked by clicks through the modal seam: its load (columns, footer,
// blocked rows, filter), the route list with its groups and total, carrying ticked activities,
// moving, deleting, restarting, the buttons' states, the equipment chooser and its refusal,
// the custom-activity notice; and a picture of the screen.
#include "core/mod_Coletor.h"
#include "platform/report_engine/Layout.h"
#include "platform/report_engine/Render.h"
#include "platform/report_engine/Report.h"
#include "platform/ui/ReportGrid.h"
#include "platform/ui/modal.h"
#include "reports/ReportHost.h"
#include "routing/Editor_Ficha.h"
#include "routing/frmOP_FlowProcess.h"
#include "routing/frmSelecao_Equipamento.h"
#include "tests/support/TestDatabase.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using platform::ui::ReportGrid;

namespace {

// Drives frmOP_FlowProcess on one batch of one order the way a user would. Controls are found by
// object name and worked by clicks and keys, and message boxes are answered through a ModalScript
// queue. Each test checks the grid, footer, filter, route list and database. init fixes the
// Brazilian Portuguese locale, so every number reads with a decimal comma, and seeds the products,
// operations, equipments and routes. cleanup closes the screen, then fails the test if the script
// recorded a failure or an answer went unused. Prints are captured by RecordingHost installed as
// the report host, then read back as PDF text through pdftotext and as barcodes through zbarimg.
const QString ORDEM = u"{B0000000-0000-4000-8000-000000000001}"_s;
const QString LOTE = u"{A0000000-0000-4000-8000-000000000001}"_s;
const QString TORNEAR = u"{C0000000-0000-4000-8000-000000000001}"_s;
const QString SOLDAR = u"{C0000000-0000-4000-8000-000000000002}"_s; // blocked
// The fixed key of EIXO's SOLDA route, which has alternate equipment 030003 at time 6.5. A sheet
// row linked to it can switch to that alternate.
const QString ROTA_SOLDA = u"{D0000000-0000-4000-8000-000000000002}"_s;

// Keeps what each print would have shown.
struct RecordingHost final : ReportHost
{
    // Warnings and error boxes both land here; the print tests require it to be empty.
    QStringList warnings;
    // Each preview keeps the report object and its request, so a test can run the report itself
    // afterwards.
    QList<std::pair<std::shared_ptr<platform::report_engine::Report>, PreviewRequest>> previews;
    void warning(const QString& text) override { warnings << text; }
    void error_box(const std::exception& e) override { warnings << QString::fromUtf8(e.what()); }
    // Printer setup always succeeds and printing does nothing, so no print dialog or printer is
    // ever reached.
    bool printer_setup(platform::report_engine::Report&) override { return true; }
    void print(platform::report_engine::Report&, bool) override { }
    bool preview(const std::shared_ptr<platform::report_engine::Report>& report, const PreviewRequest& request) override
    {
        previews.append({ report, request });
        return true;
    }
};

// The text of the report's pages as PDF, as pdftotext reads it.
QString texto_pdf(const platform::report_engine::Report& report, const QString& pasta)
{
    // Each call overwrites r.pdf in the folder; an empty text means the file could not be opened.
    const QString arquivo = pasta + u"/r.pdf"_s;
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    platform::report_engine::write_pdf(platform::report_engine::run_report(report), f);
    f.close();
    QProcess p;
    p.start(u"pdftotext"_s, { arquivo, u"-"_s });
    // Waits at most 30 seconds, and returns whatever text came out by then.
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The barcodes zbarimg reads on the report's first page, drawn at 12 dots per millimetre.
QStringList codigos_de_barras(const platform::report_engine::Report& report, const QString& pasta)
{
    // Only the first page is drawn: the page size is scaled by 12 dots per millimetre to give the
    // image size in pixels.
    const auto paginas = platform::report_engine::run_report(report);
    if (paginas.pages.isEmpty())
        return {};
    constexpr double dpmm = 12;
    QImage imagem((paginas.page_size * dpmm).toSize(), QImage::Format_RGB32);
    imagem.fill(Qt::white);
    {
        QPainter pintor(&imagem);
        platform::report_engine::paint_page(pintor, paginas.pages.first(), dpmm);
    }
    const QString arquivo = pasta + u"/p.png"_s;
    imagem.save(arquivo);
    QProcess p;
    p.start(u"zbarimg"_s, { u"-q"_s, u"--raw"_s, arquivo });
    p.waitForFinished(30000);
    // With -q --raw each code arrives on its own line; sorting makes the result independent of
    // where the codes sit on the page.
    QStringList lidos = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    lidos.sort();
    return lidos;
}

} // namespace

class TestFrmOpFlowProcess : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::SharedDatabase> db;
    std::unique_ptr<platform::ui::ModalScript> script;
    std::unique_ptr<frmOP_FlowProcess> tela;

    void exec(const QString& sql, const QVariantList& params = {}) { db->connection().execute(sql, nullptr, params); }

    // A missing control aborts the whole run with qFatal, not just the current test.
    template <typename T> T* controle(const char* nome)
    {
        T* c = tela->findChild<T*>(QString::fromLatin1(nome));
        if (!c)
            qFatal("sem o controle %s", nome);
        return c;
    }
    ReportGrid& grid() { return *controle<ReportGrid>("rptFicha"); }
    void clicar(const char* nome) { QTest::mouseClick(controle<QPushButton>(nome), Qt::LeftButton); }

    // Each grid row as "Seq|Atividade|Equipamento|Tempo|Ord".
    QStringList linhas()
    {
        QStringList r;
        for (int i = 0; i < grid().rows().count(); ++i) {
            // Grid columns 1, 2, 3, 4 and 10 hold the five fields named above.
            const auto* rec = grid().rows().row(i)->record();
            r << QStringList { rec->item(1)->text(), rec->item(2)->text(), rec->item(3)->text(), rec->item(4)->text(),
                               rec->item(10)->text() }
                     .join(u'|');
        }
        return r;
    }
    // Column 4 of the footer record holds the total time.
    QString rodape() { return grid().footer_records().record(0)->item(4)->text(); }
    void selecionar(int linha)
    {
        // Clears the selection first, so exactly one row is selected.
        grid().selected_rows().clear();
        grid().rows().row(linha)->set_selected(true);
    }
    QString botoes() // up and down enabled
    {
        // Each button reads 1 when enabled, so "01" means up disabled and down enabled.
        return QString::number(controle<QPushButton>("cmdUp")->isEnabled())
            + QString::number(controle<QPushButton>("cmdDown")->isEnabled());
    }

    void linha(const QString& id, int ordem, const QString& oper, const QString& rota, double tempo)
    {
        // Every row is for product EIXO on equipment 030001. The position code follows the
        // position (-1 gives "00"), and an empty route gives a null flcr_prfl_fkey.
        exec(u"INSERT INTO Process_Flow_Report (flcr_pkey, flcr_pror_fkey, flcr_prom_fkey, flcr_prod_fkey, "
             u"flcr_oper_fkey, flcr_ouqu_fkey, flcr_oper_code, flcr_tempo_padrao, flcr_id, flcr_order, "
             u"flcr_prfl_fkey) VALUES (NEWID(), ?, ?, 'EIXO', ?, '030001', ?, ?, ?, ?, ?)"_s,
             { ORDEM, LOTE, oper, ordem < 0 ? u"00"_s : QString::number(ordem * 10), tempo, id, ordem,
               rota.isEmpty() ? QVariant() : QVariant(rota) });
    }

    void abrir()
    {
        tela = std::make_unique<frmOP_FlowProcess>();
        tela->Prom_Pkey(LOTE);
        tela->KYXLoad(ORDEM);
        tela->show();
        // Waits until the window is exposed, so clicks land on widgets that have been laid out.
        QVERIFY(QTest::qWaitForWindowExposed(tela.get()));
    }
    // The screen in front with the keyboard in it, as the user finds it.
    void ativar()
    {
        tela->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(tela.get()));
    }

    // The shipped report files, order 4711 and its batch of 10, which the prints read.
    void lote_para_impressao()
    {
        // Points Report_Directory at the folder holding the shipped Process_Flow.report: the
        // section call strips the file name.
        exec(u"INSERT INTO KYX_Setting (sett_pkey, sett_valu) VALUES ('Report_Directory', ?)"_s,
             { QFINDTESTDATA("../reports/report_files/Process_Flow.report").section(u'/', 0, -2) });
        exec(u"UPDATE Production_Order SET pror_docu_numb = '4711'"_s);
        // Quantity 10 and sequence '2' make the prints read "OP 4711 - Lote 2".
        exec(u"INSERT INTO Production_Order_Moviment (prom_pkey, prom_pror_fkey, prom_qty, prom_qty_sequencia) "
             u"VALUES (?, ?, 10, '2')"_s,
             { LOTE, ORDEM });
    }

private slots:
    void init()
    {
        // Set before any widget is made, so every number on the screen uses a comma, as in "9,50".
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        db = std::make_unique<testsupport::SharedDatabase>();
        script = std::make_unique<platform::ui::ModalScript>();
        exec(u"INSERT INTO Product (prod_pkey, prod_desc) VALUES ('EIXO', 'Eixo'), ('BUCHA', 'Bucha')"_s);
        exec(u"INSERT INTO Operations_and_Activities (oper_pkey, oper_id, oper_desc, oper_bloqueio) VALUES "
             u"(?, 1, 'Tornear', 0), (?, 2, 'Soldar', 1)"_s,
             { TORNEAR, SOLDAR });
        exec(u"INSERT INTO Our_Equipments (ouqu_pkey, ouqu_desc, ouqu_memo) VALUES ('030001', 'Torno', 'CNC'), "
             u"('030003', 'Solda TIG', NULL)"_s);
        exec(u"INSERT INTO Production_Order (pror_id, pror_pkey, pror_prod_fkey) VALUES (1, ?, 'EIXO')"_s, { ORDEM });
        exec(u"INSERT INTO Production_Order_Moviment_Itens (poit_pkey, poit_pror_fkey, poit_prod_fkey) VALUES "
             u"(NEWID(), ?, 'BUCHA')"_s,
             { ORDEM });
        // EIXO has three routes: code 100 at 3 and code 20 at 2.5 in USINAGEM, and code 10 at 4 in
        // SOLDA, using the blocked Soldar with alternate 030003 at 6.5. Its total is 9,50. BUCHA
        // has one route.
        exec(u"INSERT INTO Process_Flow (prfl_pkey, prfl_child_prod_fkey, prfl_oper_fkey, prfl_ouqu_fkey, "
             u"prfl_oper_code, prfl_tempo_padrao, prfl_grupo, prfl_ouqu_alter_1_fkey, prfl_tempo_padrao_alter_1) "
             u"VALUES (NEWID(), 'EIXO', ?, '030001', '100', 3, 'USINAGEM', NULL, NULL), "
             u"(NEWID(), 'EIXO', ?, '030001', '20', 2.5, 'USINAGEM', NULL, NULL), "
             u"(?, 'EIXO', ?, '030001', '10', 4, 'SOLDA', '030003', 6.5), "
             u"(NEWID(), 'BUCHA', ?, '030001', '10', 1, 'USINAGEM', NULL, NULL)"_s,
             { TORNEAR, TORNEAR, ROTA_SOLDA, SOLDAR, TORNEAR });
    }

    void cleanup()
    {
        // The screen goes first; only then must the script have no failures and no answer left
        // unused.
        tela.reset();
        QVERIFY2(script->failures().isEmpty(), qPrintable(script->failures().join(u'\n')));
        QCOMPARE(script->pending(), 0);
        script.reset();
        db.reset();
    }

    // An empty batch: the columns, "0,00" in the footer, the filter's first entry only; the
    // products with a route by description; the first one's route, codes by value, with its total.
    void empty_batch_and_routes()
    {
        abrir();
        QCOMPARE(grid().columns().count(), 11);
        QCOMPARE(grid().columns().column(3)->caption(), u"Equipamento"_s);
        // Only the equipment column can be edited; the activity column next to it cannot.
        QVERIFY(grid().columns().column(3)->editable() && !grid().columns().column(2)->editable());
        QCOMPARE(grid().rows().count(), 0);
        QCOMPARE(rodape(), u"0,00"_s);
        // With no sheet rows, the filter holds only its first entry.
        QCOMPARE(controle<QComboBox>("cboFichaParcial")->count(), 1);
        auto* itens = controle<QTreeWidget>("lvwItens");
        QCOMPARE(itens->topLevelItemCount(), 2);
        QCOMPARE(itens->topLevelItem(0)->text(0), u"Bucha"_s);
        // Products are sorted by description, so item 1 is Eixo.
        QTest::mouseClick(itens->viewport(), Qt::LeftButton, {},
                          itens->visualItemRect(itens->topLevelItem(1)).center());
        auto* operacoes = controle<QTreeWidget>("lvwOperacoes");
        QStringList codigos;
        for (int i = 0; i < operacoes->topLevelItemCount(); ++i)
            codigos << operacoes->topLevelItem(i)->text(0);
        // Codes are sorted by value: 10, 20, 100, though "100" would come before "20" as text.
        QCOMPARE(codigos, (QStringList { u"10"_s, u"20"_s, u"100"_s }));
        QCOMPARE(controle<QLabel>("panTotal_Oper_Minutos")->text(), u"9,50"_s);
        // The USINAGEM group leaves codes 20 and 100: 2,50 plus 3,00 gives 5,50.
        controle<QComboBox>("cboGrupo")->setCurrentText(u"USINAGEM"_s);
        QCOMPARE(operacoes->topLevelItemCount(), 2);
        QCOMPARE(controle<QLabel>("panTotal_Oper_Minutos")->text(), u"5,50"_s);
        operacoes->setCurrentItem(operacoes->topLevelItem(0));
        // Removes the current item, code 20, from the route list only; 3,00 remains.
        clicar("cmdRemover");
        QCOMPARE(operacoes->topLevelItemCount(), 1);
        QCOMPARE(controle<QLabel>("panTotal_Oper_Minutos")->text(), u"3,00"_s);
    }

    // Tick, carry (Yes), then No carries nothing; select, move up; delete (Yes); restart.
    void carry_move_delete_restart()
    {
        abrir();
        auto* itens = controle<QTreeWidget>("lvwItens");
        QTest::mouseClick(itens->viewport(), Qt::LeftButton, {},
                          itens->visualItemRect(itens->topLevelItem(1)).center());
        // After this click, carrying with "Sim" brings all three of Eixo's activities into the
        // sheet.
        clicar("cmdMarcar_Desmarcar_0");
        script->answer(platform::ui::click(u"Sim"_s));
        clicar("cmdAddFlow");
        // The activities become positions 1 to 3 in code order, and the Seq column is renumbered
        // 10, 20, 30; route code 100 is not kept.
        QCOMPARE(linhas(),
                 (QStringList { u"10|Soldar|Torno - CNC|4,00|1"_s, u"20|Tornear|Torno - CNC|2,50|2"_s,
                                u"30|Tornear|Torno - CNC|3,00|3"_s }));
        QCOMPARE(rodape(), u"9,50"_s);
        QCOMPARE(controle<QComboBox>("cboFichaParcial")->count(), 2);
        // The blocked operation's row is bold and red.
        QVERIFY(grid().rows().row(0)->record()->item(0)->bold());
        QCOMPARE(grid().rows().row(0)->record()->item(5)->fore_colour(), 255);
        // Answering "Não" to the same question adds nothing; the grid keeps its three rows.
        script->answer(platform::ui::click(u"Não"_s));
        clicar("cmdAddFlow");
        QCOMPARE(grid().rows().count(), 3);

        selecionar(0);
        // The first row can only go down, the last only up, and a middle row both ways.
        QCOMPARE(botoes(), u"01"_s);
        selecionar(2);
        QCOMPARE(botoes(), u"10"_s);
        selecionar(1);
        QCOMPARE(botoes(), u"11"_s);
        // Up swaps positions 1 and 2 and the Seq codes follow the positions. The selection moves
        // with the row to index 0, so only down stays enabled.
        clicar("cmdUp");
        QCOMPARE(linhas().at(0), u"10|Tornear|Torno - CNC|2,50|1"_s);
        QCOMPARE(linhas().at(1), u"20|Soldar|Torno - CNC|4,00|2"_s);
        QCOMPARE(grid().selected_rows().row(0)->index(), 0);
        QCOMPARE(botoes(), u"01"_s);

        script->answer(platform::ui::click(u"Sim"_s));
        // Deletes the selected row, Tornear at 2,50, leaving 4,00 plus 3,00.
        clicar("cmdRemover_Ficha");
        QCOMPARE(grid().rows().count(), 2);
        QCOMPARE(rodape(), u"7,00"_s);

        script->answer(platform::ui::press(QMessageBox::Yes));
        // Restarting empties the grid, resets the filter and deletes every sheet row in the table.
        clicar("cmdRestartFicha");
        QCOMPARE(grid().rows().count(), 0);
        QCOMPARE(controle<QComboBox>("cboFichaParcial")->count(), 1);
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Process_Flow_Report"_s).toInt(), 0);
    }

    // A rework order's rows (-1, "00") come first; one that is not last has both buttons off;
    // the filter shows one product's rows and sum.
    void rework_rows_and_filter()
    {
        linha(u"X000000001"_s, 1, TORNEAR, QString(), 1);
        linha(u"X000000002"_s, 2, TORNEAR, QString(), 2);
        linha(u"X000000003"_s, -1, TORNEAR, QString(), 4);
        // X2 becomes BUCHA's row, so the filter gains a second product.
        exec(u"UPDATE Process_Flow_Report SET flcr_prod_fkey = 'BUCHA' WHERE flcr_id = 'X000000002'"_s);
        abrir();
        QCOMPARE(linhas().at(0), u"00|Tornear|Torno - CNC|4,00|-1"_s);
        selecionar(0);
        // The -1 row is first yet has both buttons off, since it is not last.
        QCOMPARE(botoes(), u"00"_s);
        // All three rows count in the footer: 1 plus 2 plus 4.
        QCOMPARE(rodape(), u"7,00"_s);
        auto* filtro = controle<QComboBox>("cboFichaParcial");
        // The first entry, then Bucha and Eixo by description.
        QCOMPARE(filtro->count(), 3);
        QCOMPARE(filtro->itemText(1).left(5), u"Bucha"_s);
        filtro->setFocus();
        // Down moves to Bucha, leaving only X2 and its 2,00.
        QTest::keyClick(filtro, Qt::Key_Down);
        QCOMPARE(linhas(), QStringList { u"20|Tornear|Torno - CNC|2,00|2"_s });
        QCOMPARE(rodape(), u"2,00"_s);
    }

    // The product list worked by keyboard: each product the arrows reach shows its own route.
    void product_list_by_keyboard()
    {
        abrir();
        auto* itens = controle<QTreeWidget>("lvwItens");
        auto* operacoes = controle<QTreeWidget>("lvwOperacoes");
        // On opening, the first product, Bucha, is current and its one route is shown.
        QCOMPARE(itens->currentItem()->text(0), u"Bucha"_s);
        QCOMPARE(operacoes->topLevelItemCount(), 1);
        itens->setFocus();
        // Keys go to whichever widget holds the focus, as they would for a user.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(itens->currentItem()->text(0), u"Eixo"_s);
        QCOMPARE(operacoes->topLevelItemCount(), 3);
        // Column 5 of a route item holds its product key.
        QCOMPARE(operacoes->topLevelItem(0)->text(5), u"EIXO"_s);
        QCOMPARE(controle<QLabel>("panTotal_Oper_Minutos")->text(), u"9,50"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(operacoes->topLevelItemCount(), 1);
        QCOMPARE(operacoes->topLevelItem(0)->text(5), u"BUCHA"_s);
    }

    // Enter in the product list loads the highlighted product's route as a click does: every
    // activity unticked, no button pressed.
    void enter_in_product_list_loads_unticked()
    {
        abrir();
        ativar();
        auto* itens = controle<QTreeWidget>("lvwItens");
        auto* operacoes = controle<QTreeWidget>("lvwOperacoes");
        itens->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(itens->currentItem()->text(0), u"Eixo"_s);
        QCOMPARE(operacoes->topLevelItemCount(), 3);
        for (int i = 0; i < operacoes->topLevelItemCount(); ++i)
            QCOMPARE(operacoes->topLevelItem(i)->checkState(0), Qt::Unchecked);
        // Enter loads the route but leaves the focus in the product list.
        QCOMPARE(QApplication::focusWidget(), itens);
    }

    // The arrows worked by Space keep the keyboard: on the arrow pressed, or on the other one
    // when the move switches it off, never on a print button.
    void arrows_by_keyboard_keep_the_focus()
    {
        // The host is installed only to prove that no key press reaches a print: the test ends by
        // checking that no preview was made.
        RecordingHost host;
        install_report_host(&host);
        // X1 to X3 are the main route at positions 1 to 3; X4 and X5 are a rework sequence at
        // positions 1 and 2.
        for (int i = 1; i <= 3; ++i)
            linha(u"X00000000%1"_s.arg(i), i, TORNEAR, QString(), i);
        linha(u"X000000004"_s, 1, SOLDAR, QString(), 1);
        linha(u"X000000005"_s, 2, SOLDAR, QString(), 1);
        exec(u"UPDATE Process_Flow_Report SET flcr_sequencia = 1 WHERE flcr_id IN ('X000000004', 'X000000005')"_s);
        abrir();
        ativar();
        const auto selecionado = [&] { return grid().selected_rows().row(0)->record()->item(5)->text(); };
        const auto ordem = [&](const QString& id) {
            return db->scalar(u"SELECT flcr_order FROM Process_Flow_Report WHERE flcr_id = '%1'"_s.arg(id)).toInt();
        };
        auto* up = controle<QPushButton>("cmdUp");
        auto* down = controle<QPushButton>("cmdDown");
        // The last grid row is X000000003.
        selecionar(grid().rows().count() - 1);
        QCOMPARE(selecionado(), u"X000000003"_s);
        up->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(ordem(u"X000000003"_s), 2);
        QCOMPARE(QApplication::focusWidget(), up);
        // X3 reaches position 1, where up is switched off, so the focus passes to down.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(ordem(u"X000000003"_s), 1);
        QCOMPARE(selecionado(), u"X000000003"_s);
        QCOMPARE(QApplication::focusWidget(), down);

        // Presses down until X3 is the last row, at most five presses, with the focus staying on
        // down before each press.
        for (int vezes = 0; grid().selected_rows().row(0)->index() < grid().rows().count() - 1; ++vezes) {
            QVERIFY(vezes < 5);
            QCOMPARE(QApplication::focusWidget(), down);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        }
        QCOMPARE(selecionado(), u"X000000003"_s);
        // At the bottom down is switched off, so the focus has passed to up.
        QCOMPARE(QApplication::focusWidget(), up);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        install_report_host(nullptr);
        QVERIFY(host.previews.isEmpty());
        QVERIFY(QApplication::focusWidget() == up || QApplication::focusWidget() == down);
    }

    // With a rework sequence sharing the orders, the moved activity stays selected and goes on
    // moving: a second Up takes it to order 1.
    void move_keeps_moved_row_with_rework_sequence()
    {
        // The same main route and rework sequence as the focus test, worked by mouse clicks.
        for (int i = 1; i <= 3; ++i)
            linha(u"X00000000%1"_s.arg(i), i, TORNEAR, QString(), i);
        linha(u"X000000004"_s, 1, SOLDAR, QString(), 1);
        linha(u"X000000005"_s, 2, SOLDAR, QString(), 1);
        exec(u"UPDATE Process_Flow_Report SET flcr_sequencia = 1 WHERE flcr_id IN ('X000000004', 'X000000005')"_s);
        abrir();
        const auto selecionado = [&] { return grid().selected_rows().row(0)->record()->item(5)->text(); };
        const auto ordem = [&](const QString& id) {
            return db->scalar(u"SELECT flcr_order FROM Process_Flow_Report WHERE flcr_id = '%1'"_s.arg(id)).toInt();
        };
        selecionar(grid().rows().count() - 1);
        QCOMPARE(selecionado(), u"X000000003"_s);
        clicar("cmdUp");
        QCOMPARE(ordem(u"X000000003"_s), 2);
        QCOMPARE(selecionado(), u"X000000003"_s);
        clicar("cmdUp");
        QCOMPARE(ordem(u"X000000003"_s), 1);
        // X1 and X2 shift down to 2 and 3.
        QCOMPARE(ordem(u"X000000001"_s), 2);
        QCOMPARE(ordem(u"X000000002"_s), 3);
        // The rework row X5 keeps its position 2.
        QCOMPARE(ordem(u"X000000005"_s), 2);
        QCOMPARE(selecionado(), u"X000000003"_s);
        QCOMPARE(botoes(), u"01"_s);
    }

    // The chooser's alternate is shown and stored, the footer unchanged; a row without route is
    // refused. The custom-activity button only says it is not available here.
    void equipment_choice_and_notices()
    {
        // X1 is linked to the SOLDA route at time 4; X2 has no route. The footer reads 4 plus 1,
        // 5,00.
        linha(u"X000000001"_s, 1, SOLDAR, ROTA_SOLDA, 4);
        linha(u"X000000002"_s, 2, TORNEAR, QString(), 1);
        abrir();
        QCOMPARE(rodape(), u"5,00"_s);
        // The chooser must list two equipments, the route's own and its alternate; it picks the
        // second.
        script->answer([](QDialog& d) {
            auto* lista = d.findChild<QTreeWidget*>(u"lvwEquipamentos"_s);
            QCOMPARE(lista->topLevelItemCount(), 2);
            lista->setCurrentItem(lista->topLevelItem(1));
            QTest::mouseClick(d.findChild<QPushButton*>(u"cmdSelecionar"_s), Qt::LeftButton);
        });
        const auto clicar_botao = [&](int linha_grid) {
            // The button inside the equipment cell, column 3, of the given grid row.
            const QRect r = grid().cell_button_rect(grid().rows().row(linha_grid), 3);
            QVERIFY(!r.isEmpty());
            QTest::mouseClick(grid().focusProxy()->findChild<QWidget*>(u"qt_scrollarea_viewport"_s), Qt::LeftButton, {},
                              r.center());
        };
        clicar_botao(0);
        // The row shows the alternate and its 6,50 while the footer stays at 5,00; the database
        // holds 030003 and 6.5.
        QCOMPARE(linhas().at(0), u"10|Soldar|Solda TIG|6,50|1"_s);
        QCOMPARE(rodape(), u"5,00"_s);
        QCOMPARE(db->raw_text(u"SELECT flcr_ouqu_fkey || ' ' || flcr_tempo_padrao FROM Process_Flow_Report "
                              u"WHERE flcr_id = 'X000000001'"_s),
                 u"030003 6.5"_s);

        // X2 has no route, so the chooser is refused with a message and the row is unchanged.
        script->answer(platform::ui::click(u"OK"_s));
        clicar_botao(1);
        QVERIFY(script->shown().last().text.contains(u"Acesso Negado"_s));
        QCOMPARE(linhas().at(1), u"20|Tornear|Torno - CNC|1,00|2"_s);

        script->answer(platform::ui::click(u"OK"_s));
        // The custom-activity button only shows its notice and adds no row.
        clicar("cmdAdicionar");
        QVERIFY(script->shown().last().text.contains(u"não está disponível nesta instalação"_s));
        QCOMPARE(grid().rows().count(), 2);
    }

    // A failure shows its error and leaves the screen open.
    void failure_shows_error()
    {
        linha(u"X000000001"_s, 1, TORNEAR, QString(), 1);
        linha(u"X000000002"_s, 2, TORNEAR, QString(), 1);
        abrir();
        selecionar(1);
        // The move's first statement fails: its error is answered with Ok, the screen stays open
        // and X2 keeps position 2.
        db->fail_statement(1);
        script->answer(platform::ui::press(QMessageBox::Ok));
        clicar("cmdUp");
        QVERIFY(script->shown().last().text.contains(u"Falha simulada"_s));
        QVERIFY(tela->isVisible());
        QCOMPARE(db->raw_text(u"SELECT flcr_order FROM Process_Flow_Report WHERE flcr_id = 'X000000002'"_s), u"2"_s);
    }

    // The four prints: their files, selections and title; the sheets hold the rows and the
    // barcodes read back; the labels cover the batch's groups.
    void prints()
    {
        QTemporaryDir pasta;
        RecordingHost host;
        install_report_host(&host);
        lote_para_impressao();
        // X000000001 to X000000010, with times 1 to 10 summing to 55; the number is padded to nine
        // digits.
        for (int i = 1; i <= 10; ++i)
            linha(u"X%1"_s.arg(i, 9, 10, QChar(u'0')), i, TORNEAR, QString(), i);
        abrir();
        // The four buttons, in this order, give the four report files compared below.
        for (const char* b : { "cmdPint_Ficha", "cmdTemp", "PushButton1", "cmdEtiqueta" })
            clicar(b);
        install_report_host(nullptr);

        QCOMPARE(host.previews.size(), 4);
        // The record selection quotes the batch key without its braces.
        const QString lote = u"'A0000000-0000-4000-8000-000000000001'"_s;
        QStringList arquivos;
        for (const auto& [relatorio, pedido] : host.previews) {
            arquivos << pedido.Report_Filename;
            QCOMPARE(pedido.WindowTitle, u"Ficha Circulante - PREVIEW"_s);
            QCOMPARE(pedido.WindowState, 2);
        }
        QCOMPARE(arquivos,
                 (QStringList { u"Process_Flow.rpt"_s, u"Process_Flow_CodBar.rpt"_s, u"Process_Flow_Codbar_2.rpt"_s,
                                u"Process_Flow_Etiqueta.rpt"_s }));
        QVERIFY2(host.warnings.isEmpty(), qPrintable(host.warnings.join(u'\n')));

        const auto& ficha = *host.previews[0].first;
        QCOMPARE(ficha.record_selection(), u"{Production_Order_Moviment.Prom_Pkey} = "_s + lote);
        const QString texto = texto_pdf(ficha, pasta.path());
        QVERIFY2(texto.contains(u"OP 4711 - Lote 2"_s) && texto.contains(u"Tornear"_s)
                     && texto.contains(u"X000000010"_s) && texto.contains(u"55,00"_s),
                 qPrintable(texto));

        QStringList esperados;
        for (int i = 1; i <= 10; ++i)
            esperados << u"X%1"_s.arg(i, 9, 10, QChar(u'0'));
        // The CodBar sheet's barcodes are the ten scan codes; the zero padding makes the sorted
        // text order match the numeric order.
        QCOMPARE(codigos_de_barras(*host.previews[1].first, pasta.path()), esperados);

        const auto& etiquetas = *host.previews[3].first;
        // The labels select on report_product_etiquetas, unlike the sheet's selection on
        // Production_Order_Moviment.
        QCOMPARE(etiquetas.record_selection(), u"{report_product_etiquetas.Prom_Pkey} = "_s + lote);
        const QString texto_etiquetas = texto_pdf(etiquetas, pasta.path());
        QVERIFY2(texto_etiquetas.contains(u"OP 4711 - Lote 2 - Etiqueta 1"_s)
                     && texto_etiquetas.contains(u"OP 4711 - Lote 2 - Etiqueta 2"_s),
                 qPrintable(texto_etiquetas));
        QCOMPARE(codigos_de_barras(etiquetas, pasta.path()), esperados);
    }

    // A batch of 28 activities gives four labels, each reading which of the four it is.
    void labels_count_their_batch()
    {
        QTemporaryDir pasta;
        RecordingHost host;
        install_report_host(&host);
        lote_para_impressao();
        for (int i = 1; i <= 28; ++i)
            linha(u"X%1"_s.arg(i, 9, 10, QChar(u'0')), i, TORNEAR, QString(), i);
        abrir();
        clicar("cmdEtiqueta");
        install_report_host(nullptr);
        QCOMPARE(host.previews.size(), 1);
        QVERIFY2(host.warnings.isEmpty(), qPrintable(host.warnings.join(u'\n')));
        const QString texto = texto_pdf(*host.previews[0].first, pasta.path());
        for (int k = 1; k <= 4; ++k)
            QVERIFY2(texto.contains(u"OP 4711 - Lote 2 - Etiqueta %1 de 4"_s.arg(k)), qPrintable(texto));
        QVERIFY2(!texto.contains(u"Etiqueta 5"_s), qPrintable(texto));
    }

    // With the filter on one product, the sheet prints select that product too.
    void print_with_filter()
    {
        RecordingHost host;
        install_report_host(&host);
        // A report folder without the sheet: the print stops at its warning.
        QTemporaryDir vazia;
        // An empty folder as the report directory: the sheet print warns once and makes no
        // preview.
        exec(u"INSERT INTO KYX_Setting (sett_pkey, sett_valu) VALUES ('Report_Directory', ?)"_s, { vazia.path() });
        linha(u"X000000001"_s, 1, TORNEAR, QString(), 1);
        abrir();
        auto* filtro = controle<QComboBox>("cboFichaParcial");
        filtro->setFocus();
        QTest::keyClick(filtro, Qt::Key_Down);
        clicar("cmdPint_Ficha");
        install_report_host(nullptr);
        QCOMPARE(host.warnings.size(), 1);
        QCOMPARE(host.previews.size(), 0);
        // With a product given, the sheet formula ends with a clause on that product's key.
        QCOMPARE(ficha_circulante::Formula_Ficha(LOTE, u"EIXO"_s).endsWith(u" AND {Product.prod_pkey} = 'EIXO'"_s),
                 true);
    }

    // "CodBar 2" filtered on a component or on the order's own product prints exactly that
    // product's rows, each naming its product, under a heading that names the order only.
    void codbar2_with_filter_data()
    {
        QTest::addColumn<QString>("produto");
        QTest::addColumn<QStringList>("dentro");
        QTest::addColumn<QStringList>("fora");
        // On the component, only X2 prints, and the order's product, Eixo, must not appear, since
        // the heading names only the order.
        QTest::newRow("component") << u"Bucha"_s << QStringList { u"X000000002"_s }
                                   << QStringList { u"X000000001"_s, u"X000000003"_s, u"Eixo"_s };
        QTest::newRow("order's product") << u"Eixo"_s << QStringList { u"X000000001"_s, u"X000000003"_s }
                                         << QStringList { u"X000000002"_s, u"Bucha"_s };
    }
    void codbar2_with_filter()
    {
        QFETCH(QString, produto);
        QFETCH(QStringList, dentro);
        QFETCH(QStringList, fora);
        QTemporaryDir pasta;
        RecordingHost host;
        install_report_host(&host);
        lote_para_impressao();
        for (int i = 1; i <= 3; ++i)
            linha(u"X00000000%1"_s.arg(i), i, TORNEAR, QString(), i);
        exec(u"UPDATE Process_Flow_Report SET flcr_prod_fkey = 'BUCHA' WHERE flcr_id = 'X000000002'"_s);
        abrir();
        auto* filtro = controle<QComboBox>("cboFichaParcial");
        int indice = 1;
        // Finds the entry whose text starts with the description, skipping the first entry at
        // index 0.
        while (indice < filtro->count() && !filtro->itemText(indice).startsWith(produto))
            ++indice;
        QVERIFY(indice < filtro->count());
        filtro->setFocus();
        // One Down per step moves from the first entry to the found one.
        for (int i = 0; i < indice; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        // The grid shows only the chosen product's rows before the print runs.
        QCOMPARE(grid().rows().count(), dentro.size());
        clicar("PushButton1");
        install_report_host(nullptr);
        QCOMPARE(host.previews.size(), 1);
        const QString texto = texto_pdf(*host.previews[0].first, pasta.path());
        QVERIFY2(texto.contains(u"OP 4711"_s) && texto.contains(produto), qPrintable(texto));
        for (const QString& d : dentro)
            QVERIFY2(texto.contains(d), qPrintable(d + u"\n"_s + texto));
        for (const QString& f : fora)
            QVERIFY2(!texto.contains(f), qPrintable(f + u"\n"_s + texto));
    }

    void screenshot()
    {
        linha(u"X000000001"_s, 1, SOLDAR, ROTA_SOLDA, 4);
        linha(u"X000000002"_s, 2, TORNEAR, QString(), 1.5);
        abrir();
        auto* itens = controle<QTreeWidget>("lvwItens");
        QTest::mouseClick(itens->viewport(), Qt::LeftButton, {},
                          itens->visualItemRect(itens->topLevelItem(1)).center());
        selecionar(1);
        // COLETOR_SCREENSHOT chooses where the picture goes; when it is unset, the picture is
        // saved to the temporary folder.
        const QString destino = qEnvironmentVariable("COLETOR_SCREENSHOT");
        QVERIFY(tela->grab().save(destino.isEmpty() ? QDir::temp().filePath(u"frmOP_FlowProcess.png"_s) : destino));
    }
};

QTEST_MAIN(TestFrmOpFlowProcess)
#include "tst_frm_op_flowprocess.moc"
