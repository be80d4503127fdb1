// The RQD screen driven through its controls, its modals answered through the seam; and the
// two dialogs of a new rework sequence.
#include "core/mod_Coletor.h"
#include "platform/Error.h"
#include "platform/db/Clock.h"
#include "platform/db/values.h"
#include "platform/ui/NumericEdit.h"
#include "platform/ui/OptionButton.h"
#include "platform/ui/ReportGrid.h"
#include "platform/ui/ReportRecord.h"
#include "platform/ui/modal.h"
#include "production/Cls_OP.h"
#include "routing/Cls_RQD.h"
#include "routing/RQD_Impressao.h"
#include "routing/RQD_Tela.h"
#include "routing/Sequencia_Retrabalho.h"
#include "routing/frmOP_FlowProcess_Sequ.h"
#include "routing/frmRQD.h"
#include "tests/routing/rqd_retrabalho_fixture.h"
#include "tests/support/FocusFrame.h"
#include "tests/support/SecurityFixture.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace rqd_retrabalho_fixture;
using platform::ui::ModalScript;

namespace {

const QDateTime kAgora(QDate(2026, 12, 13), QTime(10, 15, 30));
const QString kFuncao = u"{1C000000-0000-4000-8000-000000000001}"_s;

// What the operator chooses on the screen.
struct Escolha
{
    // Each kind is chosen by clicking its option button. "C" selects the component kind and keeps
    // the component the list selects first. "C-" also clears the product combo, so a kind is
    // chosen but no item. An empty value clicks neither option.
    QString item = u"PA"_s; // "PA", "C", "C-" (the component kind, no item) or empty
    // The defaults describe a finished-product rework of 2 with defect D01. Tests that pass `{}`
    // to escolher rely on this, and later check `rrqd_qtde = 2` and `rrqd_ncon_fkey = 'NC1'`.
    double qtde = 2;
    // Matched by prefix against the defect combo's texts, so "D01" takes the first row starting
    // with it. An empty value leaves the combo as the screen set it, which the checks answer with
    // "Selecione o Defeito.".
    QString defeito = u"D01"_s; // shown code, empty for none
    QString motivo;
    // An empty value, or any other value, leaves every disposition option unchecked.
    QString disposicao = u"R"_s; // "R", "S", "O" or empty
};

// Returns the first index whose text starts with `inicio`, or -1 when none does. Passing -1 to
// setCurrentIndex clears the selection. For example, "D01" finds the first of the two D01 rows in
// the all-areas list.
int indice_por_inicio(QComboBox* combo, const QString& inicio)
{
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i).startsWith(inicio))
            return i;
    return -1;
}

} // namespace

// Drives frmRQD and the two rework-sequence dialogs through their widgets. init builds a fresh
// database before each test and cleanup drops it, so no test sees another's rows.
class TestFrmRQD : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::SharedDatabase> db;

    // The connection the fixture helpers write through.
    platform::db::Connection& c() { return db->connection(); }
    // Runs a scalar query directly on the database, bypassing the application layer, and reads the
    // result as an int. A non-numeric result reads as 0.
    int contar(const QString& sql) { return db->raw_text(sql).toInt(); }
    // Every table a confirmation writes, counted past the layer.
    QString retrato()
    {
        // Builds a string such as "RQD=0 Lote=1 …" from row counts. Two equal snapshots show that
        // no row was added to or removed from these tables. Changed contents would not show.
        QStringList contagens;
        for (const QString& t : { u"RQD"_s, u"Lote"_s, u"Production_Order"_s, u"Production_Order_Dependency"_s,
                                  u"Production_Order_Moviment"_s, u"Production_Order_Moviment_History"_s,
                                  u"Process_Flow_Report"_s, u"RQD_Disposicao"_s, u"Security_Events"_s })
            contagens << t + u"="_s + db->raw_text(u"SELECT COUNT(*) FROM "_s + t);
        return contagens.join(u' ');
    }

    // Called by init, and again inside the loops of tests that need a clean state several times
    // within one test.
    void preparar()
    {
        // The old database is dropped before the new one is made, so the two never exist at once.
        db.reset();
        db = std::make_unique<testsupport::SharedDatabase>();
        // Pinned before any row is written, so everything stamped with the current time reads
        // kAgora on every run.
        platform::db::Clock::set_fixed(kAgora);
        plantar(c());
        // Three route lines for the batch. They come from the fixture helper, like the rest of the
        // base data planted just above.
        linha(c(), 1, kSolda, u"EQ2"_s, 1);
        linha(c(), 2, kCorte, u"EQ1"_s, 2);
        linha(c(), 3, kCorte, u"EQ1"_s, 3);
        // The one movement item of the origin order is component C1. The lists test expects it as
        // the component offered.
        executar(c(),
                 u"INSERT INTO Production_Order_Moviment_Itens (poit_pkey, poit_pror_fkey, poit_prod_fkey) "
                 u"VALUES (NEWID(), ?, 'C1')"_s,
                 { kOrigem });
        executar(c(),
                 u"INSERT INTO JNQ_Areas_Fabris (arfab_id, arfab_descricao) VALUES (1, 'CALDEIRARIA'), "
                 u"(2, 'SOLDAGEM')"_s);
        // D02 sets `ncon_forcar_desc_rqd` to 1 and so demands a motive. D03 has NULL there, and
        // the "no disposition" check row shows it demands none.
        executar(c(),
                 u"INSERT INTO Nao_Conformidades (ncon_pkey, ncon_codigo, ncon_desc, ncon_forcar_desc_rqd) VALUES "
                 u"('NC1', 'D01', 'DIMENSIONAL', 0), ('NC2', 'D02', 'SOLDA FALHA', 1), "
                 u"('NC3', 'D03', 'SEM AREA', NULL)"_s);
        // NC1 belongs to both areas, NC2 only to SOLDAGEM, and NC3 to none. So the all-areas list
        // shows D01 twice, D03 once and D02 once.
        executar(c(),
                 u"INSERT INTO JNQ_Areas_Fabris_Defeitos (arfdf_arfab_id, arfdf_ncon_fkey) VALUES (1, 'NC1'), "
                 u"(2, 'NC1'), (2, 'NC2')"_s);
        // The user and password every `sign_in` answer below types in.
        testsupport::add_user(*db, u"0000000001"_s, u"SUPERVISOR"_s, u"coletor123"_s);
        // Both disposal rights go to the supervisor. Each right gets its own key in
        // `KYX_Function_Security`, then a link row to user '0000000001'.
        for (const QString& direito : { u"PODE DISPOR RETRABALHO"_s, u"PODE DISPOR SUCATA"_s }) {
            const QString chave = platform::db::new_guid();
            executar(c(), u"INSERT INTO KYX_Function_Security (fuse_pkey, fuse_function_name) VALUES (?, ?)"_s,
                     { chave, direito });
            executar(c(),
                     u"INSERT INTO KYX_Function_Security_User (fscu_fuse_fkey, fscu_cuse_fkey) VALUES (?, "
                     u"'0000000001')"_s,
                     { chave });
        }
    }

    // A screen set up for product PA1 on batch kLote with an empty Prmd key. `pendente` is the
    // pending quantity the "nesta programação" check compares against. With the default 10, 10.01
    // is refused and 10 passes.
    std::unique_ptr<frmRQD> tela(double pendente = 10)
    {
        auto t = std::make_unique<frmRQD>();
        t->setProd_Pkey(u"PA1"_s);
        t->setProm_Pkey(kLote);
        t->setQtde_Pendente(pendente);
        t->setFlcr_Id(u"X000000001"_s);
        t->setempl_pkey(u"E001"_s);
        t->setPrmd_Pkey(QString());
        return t;
    }

    // Sets the controls in the order an operator would. The item kind comes first, since clicking
    // it fills the product combo. The area is set before the defect so the defect list holds the
    // defects of every area.
    void escolher(frmRQD& t, const Escolha& e)
    {
        if (e.item == u"PA"_s)
            t.optItem_PA->click();
        else if (e.item == u"C"_s || e.item == u"C-"_s)
            t.optItem_Componentes->click();
        if (e.item == u"C-"_s)
            t.cboProduto->setCurrentIndex(-1);
        t.txtQtde->set_value(e.qtde);
        t.cboArea->setCurrentIndex(0); // <TODOS>
        if (!e.defeito.isEmpty())
            t.cboNaoConformidade->setCurrentIndex(indice_por_inicio(t.cboNaoConformidade, e.defeito));
        t.txtMotivo->setPlainText(e.motivo);
        // Options are checked directly rather than clicked, and only one is ever checked.
        if (e.disposicao == u"R"_s)
            t.optDisposicao_Retrabalho->setChecked(true);
        else if (e.disposicao == u"S"_s)
            t.optDisposicao_Sucata->setChecked(true);
        else if (e.disposicao == u"O"_s)
            t.optDisposicao_Ocorrencia->setChecked(true);
    }

private slots:
    // A fresh database for each test function.
    void init() { preparar(); }
    // Dropping the database here also drops its connection before the next test's preparar runs.
    void cleanup() { db.reset(); }

    // The lists: the finished product and the one component selected at once; the defects of
    // every area (a defect of two areas twice, of none once) or of one area.
    void lists()
    {
        // Built with no item kind chosen.
        auto t = tela();
        QCOMPARE(t->cboArea->itemText(0), u"<TODOS>"_s);
        QCOMPARE(t->cboArea->count(), 3);
        // The product combo stays empty until an item kind is clicked.
        QCOMPARE(t->cboProduto->count(), 0);
        t->optItem_PA->click();
        // Only the first 16 characters are compared: the bracketed code and description plus
        // padding.
        QCOMPARE(t->cboProduto->currentText().left(16), u"[PA1]-[FLANGE]  "_s);
        t->optItem_Componentes->click();
        // Trimmed so the code C1 is what ends the text.
        QCOMPARE(t->cboProduto->currentText().trimmed().right(2), u"C1"_s);
        t->cboArea->setCurrentIndex(0);
        QStringList defeitos;
        for (int i = 0; i < t->cboNaoConformidade->count(); ++i)
            defeitos << t->cboNaoConformidade->itemText(i).left(8);
        // Order as listed, not sorted by code: D01 for each of its two areas, then D03, which has
        // no area, then D02. Only the first 8 characters are compared.
        QCOMPARE(defeitos, (QStringList { u"D01 - DI"_s, u"D01 - DI"_s, u"D03 - SE"_s, u"D02 - SO"_s }));
        t->cboArea->setCurrentIndex(indice_por_inicio(t->cboArea, u"SOLDAGEM"_s));
        // SOLDAGEM holds NC1 and NC2, so 2 rows.
        QCOMPARE(t->cboNaoConformidade->count(), 2);
        t->cboNaoConformidade->setCurrentIndex(1);
        // Row 1 is D02, and its description is shown in panDescricao.
        QCOMPARE(t->panDescricao->text(), u"SOLDA FALHA"_s);
    }

    // Each row is refused by exactly one notice, the first check to fail. A "passes" row is proven
    // by the next check's notice appearing instead. For example, 10 against 10 pending reaches
    // "Selecione o Defeito.".
    void checks_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<double>("qtde");
        QTest::addColumn<QString>("defeito");
        QTest::addColumn<QString>("motivo");
        QTest::addColumn<QString>("disposicao");
        QTest::addColumn<QString>("aviso");
        // When above 0, checks inserts one history row for C1 with this balance allocated and 1.5
        // used.
        QTest::addColumn<double>("alocado"); // the component's allocation in the batch; 0 for none
        QTest::newRow("no item kind") << QString() << 2.0 << u"D01"_s << QString() << u"O"_s
                                      << u"Selecione se o RQD será sobre o Produto Acabado ou sobre o Componente"_s
                                      << 0.0;
        // 0.0004 is below a thousandth and counts as a zero quantity.
        QTest::newRow("0.0004 is 0") << u"PA"_s << 0.0004 << u"D01"_s << QString() << u"O"_s
                                     << u"A quantidade informada é inválida."_s << 0.0;
        // The pending check applies to the occurrence disposition too.
        QTest::newRow("above pending, also for an occurrence")
            << u"PA"_s << 10.01 << u"D01"_s << QString() << u"O"_s
            << u"A quantidade informada é superior à quantidade pendente nesta programação."_s << 0.0;
        QTest::newRow("equal to pending passes")
            << u"PA"_s << 10.0 << QString() << QString() << u"O"_s << u"Selecione o Defeito."_s << 0.0;
        // With no history row for the component, 9999 is its limit: 9999 passes and 9999.01 is
        // refused.
        QTest::newRow("component limit 9999 passes")
            << u"C"_s << 9999.0 << QString() << QString() << u"O"_s << u"Selecione o Defeito."_s << 0.0;
        QTest::newRow("component above 9999")
            << u"C"_s << 9999.01 << QString() << QString() << u"O"_s
            << u"A quantidade informada é superior à quantidade pendente deste item."_s << 0.0;
        // D02 demands a motive, and three blanks count as no motive.
        QTest::newRow("motive of blanks") << u"PA"_s << 2.0 << u"D02"_s << u"   "_s << u"O"_s
                                          << u"O Defeito escolhido exige que haja preenchimento do campo de \"Motivo "
                                             u"pelo qual o RQD foi aberto\"."_s
                                          << 0.0;
        // D03 demands no motive, so the missing disposition is the first failure.
        QTest::newRow("no disposition") << u"PA"_s << 2.0 << u"D03"_s << QString() << QString()
                                        << u"Selecione o Tipo de Disposção."_s << 0.0;
        // The allocated balance not yet used of the batch's history row is the component's limit.
        QTest::newRow("component within allocated less used")
            << u"C"_s << 3.5 << QString() << QString() << u"O"_s << u"Selecione o Defeito."_s << 5.0;
        // The limit is 5 allocated less 1.5 used, which is 3.5. So 3.5 passes and 3.51 is refused.
        QTest::newRow("component above allocated less used")
            << u"C"_s << 3.51 << QString() << QString() << u"O"_s
            << u"A quantidade informada é superior à quantidade pendente deste item."_s << 5.0;
        // To the thousandth: 3.505 allocated, 1.5 used.
        QTest::newRow("component equal to 2.005 left passes")
            << u"C"_s << 2.005 << QString() << QString() << u"O"_s << u"Selecione o Defeito."_s << 3.505;
        // With no item chosen, a history row of 5 does not limit the quantity. 9999 passes and the
        // missing item is reported.
        QTest::newRow("component kind, no item: 9999 passes, the item is asked")
            << u"C-"_s << 9999.0 << u"D01"_s << QString() << u"O"_s << u"Informe o Item/Produto objeto do RQD."_s
            << 5.0;
    }

    void checks()
    {
        QFETCH(QString, item);
        QFETCH(double, qtde);
        QFETCH(QString, defeito);
        QFETCH(QString, motivo);
        QFETCH(QString, disposicao);
        QFETCH(QString, aviso);
        QFETCH(double, alocado);
        // The used balance is always 1.5 in these rows, so the limit is `alocado` less 1.5.
        if (alocado > 0)
            executar(c(),
                     u"INSERT INTO Production_Order_Moviment_History (prhy_pkey, prhy_prom_fkey, prhy_prod_fkey, "
                     u"prhy_saldo_alocado, prhy_saldo_utilizado) VALUES (NEWID(), ?, 'C1', ?, 1.5)"_s,
                     { kLote, alocado });
        auto t = tela();
        escolher(*t, { item, qtde, defeito, motivo, disposicao });
        // One answer is scripted because exactly one box is expected. Any further box would go
        // unanswered.
        ModalScript script;
        script.answer(platform::ui::expire_timers());
        t->cmdSim->click();
        QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
        // A single box means the checks ran before the confirmation question could appear.
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.shown().first().text, aviso);
        // Refusal writes no RQD row and leaves Success false.
        QCOMPARE(contar(u"SELECT COUNT(*) FROM RQD"_s), 0);
        QVERIFY(!t->Success());
    }

    // The quantity as typed into the focused field, cut to three decimals, is both what the
    // checks judge and what is recorded.
    void typed_quantity_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<double>("pendente");
        QTest::addColumn<QString>("defeito");
        QTest::addColumn<QString>("aviso"); // empty: recorded
        QTest::addColumn<QString>("gravado");
        // The comma is typed as the decimal separator of the focused field.
        QTest::newRow("three decimals recorded") << u"1,239"_s << 10.0 << u"D01"_s << QString() << u"1.239"_s;
        // 1.2399 is cut, not rounded: rounding would give 1.240, but 1.239 is recorded.
        QTest::newRow("fourth decimal cut") << u"1,2399"_s << 10.0 << u"D01"_s << QString() << u"1.239"_s;
        // 2.009 over a pending 2 is refused at the thousandth.
        QTest::newRow("2,009 above a pending 2")
            << u"2,009"_s << 2.0 << u"D01"_s
            << u"A quantidade informada é superior à quantidade pendente nesta programação."_s << QString();
        // Unlike 0.0004 in the checks, 0.004 is a nonzero quantity and passes. The missing defect
        // is reported next.
        QTest::newRow("0,004 is a quantity")
            << u"0,004"_s << 10.0 << QString() << u"Selecione o Defeito."_s << QString();
    }
    void typed_quantity()
    {
        QFETCH(QString, digitado);
        QFETCH(double, pendente);
        QFETCH(QString, defeito);
        QFETCH(QString, aviso);
        QFETCH(QString, gravado);
        auto t = tela(pendente);
        // The quantity is set to 0 here and the field cleared afterwards, so only the typed keys
        // make the value.
        escolher(*t, { u"PA"_s, 0, defeito, QString(), u"O"_s });
        t->txtQtde->clear();
        // The window must be exposed and the field focused, since keyClicks go to whichever widget
        // has the focus.
        t->show();
        QVERIFY(QTest::qWaitForWindowExposed(t.get()));
        t->activateWindow();
        t->txtQtde->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(t->txtQtde));
        QTest::keyClicks(QApplication::focusWidget(), digitado);
        ModalScript script;
        // The occurrence disposition needs no sign-in. A recorded case answers only the
        // confirmation question, and a refused one meets only the notice.
        if (aviso.isEmpty())
            script.answer(platform::ui::click(u"Sim"_s));
        else
            script.answer(platform::ui::expire_timers());
        // A real mouse click, so the field loses focus as it would for an operator before the
        // checks read it.
        QTest::mouseClick(t->cmdSim, Qt::LeftButton);
        QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
        if (aviso.isEmpty()) {
            QVERIFY(t->Success());
            // The stored quantity read back as raw text.
            QCOMPARE(db->raw_text(u"SELECT rrqd_qtde FROM RQD"_s), gravado);
        } else {
            // The notice is the last box shown. No row is written.
            QCOMPARE(script.shown().last().text, aviso);
            QCOMPARE(contar(u"SELECT COUNT(*) FROM RQD"_s), 0);
            QVERIFY(!t->Success());
        }
    }

    void pending_taken_meanwhile_data()
    {
        QTest::addColumn<QString>("disposicao");
        QTest::newRow("scrap") << u"S"_s;
        QTest::newRow("occurrence") << u"O"_s;
    }

    // The screen was shown 10 pending; since then another terminal recorded 9 of the batch in
    // RQD and 0.5 were pointed on the activity. The 2 asked pass the screen's check and are
    // refused when recorded, with the screen's own notice, shown after the transaction ended;
    // nothing is written and the screen stays open.
    void pending_taken_meanwhile()
    {
        QFETCH(QString, disposicao);
        // Another RQD of 9 for the batch. With the 0.5 pointed below, 10 − 9 − 0.5 leaves 0.5.
        executar(c(),
                 u"INSERT INTO RQD (rrqd_pkey, rrqd_origem_prom_fkey, rrqd_prod_fkey, rrqd_qtde) VALUES (NEWID(), ?, "
                 u"'PA1', 9)"_s,
                 { kLote });
        executar(c(),
                 u"INSERT INTO Production_Order_Moviment_Detail (prmd_pkey, prmd_prom_fkey, prmd_id, prmd_qtde) "
                 u"VALUES (NEWID(), ?, 'X000000001', 0.5)"_s,
                 { kLote });
        // Snapshot taken after these rows, so only the confirmation's writes would change it.
        const QString antes = retrato();
        auto t = tela();
        escolher(*t, { u"PA"_s, 2, u"D01"_s, QString(), disposicao });
        ModalScript script;
        // Scrap asks for the supervisor's authorisation, while an occurrence goes straight to the
        // question.
        if (disposicao == u"S"_s)
            script.answer(testsupport::sign_in(u"SUPERVISOR"_s, u"coletor123"_s));
        script.answer(platform::ui::click(u"Sim"_s));
        // Starts true so the check fails if the callback never runs.
        bool em_transacao = true;
        // Reads the transaction state while the notice is open, then lets it go.
        script.answer(platform::ui::then([&](QDialog&) { em_transacao = mod_Coletor::gobjConexao->in_transaction(); },
                                         platform::ui::expire_timers()));
        t->cmdSim->click();
        QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
        QCOMPARE(script.shown().last().text,
                 u"A quantidade informada é superior à quantidade pendente nesta programação."_s);
        // The notice came after the transaction ended, and nothing was written.
        QVERIFY(!em_transacao);
        QCOMPARE(retrato(), antes);
        QVERIFY(!t->Success());

        // What is left, 0.5, is still recorded.
        t->txtQtde->set_value(0.5);
        if (disposicao == u"S"_s)
            script.answer(testsupport::sign_in(u"SUPERVISOR"_s, u"coletor123"_s));
        script.answer(platform::ui::click(u"Sim"_s));
        // A finished-product scrap asks for the RQD print, answered with no.
        if (disposicao == u"S"_s)
            script.answer(platform::ui::click(u"Não"_s)); // no print
        t->cmdSim->click();
        QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
        QVERIFY(t->Success());
        QCOMPARE(contar(u"SELECT COUNT(*) FROM RQD WHERE rrqd_qtde = 0.5"_s), 1);
    }

    // The road of a rework order: authorised, confirmed, two activities; one transaction, then
    // the print question.
    void rework_order_road()
    {
        auto t = tela();
        // Replaces the activity picker. Returning true means the two listed activities were
        // chosen.
        t->setEscolha_Atividades([](QStringList& atividades) {
            atividades = { kRetB, kRetA };
            return true;
        });
        escolher(*t, {});
        ModalScript script;
        // Authorisation, then yes to the question, then no to the print question.
        script.answer(testsupport::sign_in(u"SUPERVISOR"_s, u"coletor123"_s));
        script.answer(platform::ui::click(u"Sim"_s));
        script.answer(platform::ui::click(u"Não"_s));
        t->cmdSim->click();
        QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
        QCOMPARE(script.shown().last().text, u"Confirma impressão da Nova Ficha Circulante (OP)?"_s);
        QVERIFY(t->Success());
        QCOMPARE(contar(u"SELECT COUNT(*) FROM RQD WHERE rrqd_qtde = 2 AND rrqd_ncon_fkey = 'NC1'"_s), 1);
        // One route row per chosen activity, both with `flcr_order` of -1.
        QCOMPARE(contar(u"SELECT COUNT(*) FROM Process_Flow_Report WHERE flcr_order = -1"_s), 2);
        // One rework order with this document number exists.
        QCOMPARE(contar(u"SELECT COUNT(*) FROM Production_Order WHERE pror_docu_numb = 'RQ01312261'"_s), 1);
    }

    // Two entry movement types qualify, so the rework order's batch cannot be programmed: the
    // refusal shows in the batch screen's own box, its OK whole in the RQD screen's type, then
    // the rework order's failure in the program's error box; nothing is written, the screen
    // stays open. COLETOR_SCREENSHOT_DIR keeps a picture of each box.
    void rework_order_batch_refused()
    {
        // A second entry movement type that, per the comment above, also qualifies.
        executar(c(),
                 u"INSERT INTO Moviment_Type (moty_pkey, moty_code, moty_desc, moty_tipo, moty_movi_esto, moty_stat, "
                 u"moty_gera_nota, moty_transf_almx, moty_transf_picking) VALUES "
                 u"('E02', 'E02', 'ENTRADA 2', 'E', 1, 0, 0, 1, 0)"_s);
        // Snapshot after the extra type, so only the confirmation could change it.
        const QString antes = retrato();
        auto t = tela();
        t->setEscolha_Atividades([](QStringList& atividades) {
            atividades = { kRetA };
            return true;
        });
        escolher(*t, {});
        t->show();
        QVERIFY(QTest::qWaitForWindowExposed(t.get()));
        // Every button of the box shows its whole caption inside its frame, the focus frame
        // included.
        const auto inteira = [](const QString& foto) {
            return [foto](QDialog& d) {
                d.activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(&d));
                const auto botoes = d.findChildren<QPushButton*>();
                QVERIFY(!botoes.isEmpty());
                for (QPushButton* b : botoes) {
                    QStyleOptionButton opcao;
                    opcao.initFrom(b);
                    opcao.text = b->text();
                    const QRect dentro = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opcao, b);
                    const QRect texto = b->fontMetrics().boundingRect(b->text());
                    QVERIFY2(dentro.width() >= texto.width() && dentro.height() >= b->fontMetrics().height(),
                             qPrintable(u"\"%1\": %2x%3 para %4x%5"_s.arg(b->text())
                                            .arg(dentro.width())
                                            .arg(dentro.height())
                                            .arg(texto.width())
                                            .arg(b->fontMetrics().height())));
                }
                const QString pasta = qEnvironmentVariable("COLETOR_SCREENSHOT_DIR");
                if (!pasta.isEmpty())
                    QVERIFY(d.grab().save(QDir(pasta).filePath(foto)));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            };
        };
        // Over the RQD screen the batch screen's box reads and is worked as the terminal's own
        // boxes, as the error box shown after it.
        double pontos = 0;
        QSize ok_lote;
        QSize ok_erro;
        ModalScript script;
        script.answer(testsupport::sign_in(u"SUPERVISOR"_s, u"coletor123"_s));
        script.answer(platform::ui::click(u"Sim"_s));
        // The third box shown, after sign-in and question: the batch screen's refusal. Its label
        // size and OK size are read before the box is checked and closed.
        script.answer(platform::ui::then(
            [&](QDialog& d) {
                pontos = d.findChild<QLabel*>(u"lblConteudo"_s)->font().pointSizeF();
                ok_lote = d.findChild<QPushButton*>(u"cmdOK"_s)->size();
            },
            inteira(u"frmRQD_recusa_programacao.png"_s)));
        // The fourth box, the error, with its standard OK button's size.
        script.answer(platform::ui::then(
            [&](QDialog& d) { ok_erro = static_cast<QMessageBox&>(d).button(QMessageBox::Ok)->size(); },
            inteira(u"frmRQD_recusa_erro.png"_s)));
        QTest::mouseClick(t->cmdSim, Qt::LeftButton);
        QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
        // The batch box's text point size.
        QCOMPARE(pontos, 14.25);
        // Both OK buttons are the same size.
        QCOMPARE(ok_lote, ok_erro);
        // Sign-in, question, batch refusal and error: four boxes.
        QCOMPARE(script.shown().size(), 4);
        // The batch refusal carries the system title and its own text, not the generic failure
        // wording.
        const auto& caixa = script.shown().at(2);
        QCOMPARE(caixa.title, mod_Coletor::TITULO_SISTEMA);
        QVERIFY2(caixa.text.contains(u"Programação de Produção"_s)
                     && caixa.text.contains(u"Selecione os tipos movimentos utilizados nas transferências entre "
                                            u"almoxarifados primeiro."_s)
                     && !caixa.text.contains(u"Ocorreu a falha"_s),
                 qPrintable(caixa.text));
        QVERIFY2(script.shown().at(3).text.contains(u"Falha ao gerar a OP de retrabalho."_s),
                 qPrintable(script.shown().at(3).text));
        // Nothing written, and the screen is still open and visible.
        QCOMPARE(retrato(), antes);
        QVERIFY(!t->Success());
        QVERIFY(t->isVisible());
    }

    // A batch that is not there stops the confirmation with a notice, records nothing and keeps
    // the screen open; an order whose copied data is NULL reads as empty text and the zero
    // date-time.
    void batch_missing_or_null()
    {
        auto t = tela();
        // A batch key that no row has.
        t->setProm_Pkey(u"{A0000000-0000-4000-8000-00000000FFFF}"_s);
        escolher(*t, { u"PA"_s, 2, u"D01"_s, QString(), u"O"_s });
        ModalScript script;
        // The question is answered yes. The missing batch shows only at that point, as the notice
        // after it.
        script.answer(platform::ui::click(u"Sim"_s));
        script.answer(platform::ui::expire_timers());
        t->cmdSim->click();
        QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
        QCOMPARE(script.shown().last().text, u"Programação não encontrada."_s);
        QCOMPARE(contar(u"SELECT COUNT(*) FROM RQD"_s), 0);
        QVERIFY(!t->Success());

        // NULLs every copied column of the origin order.
        executar(c(),
                 u"UPDATE Production_Order SET pror_entrada_moty_fkey = NULL, pror_saida_moty_fkey = NULL, "
                 u"pror_mp_almx_fkey = NULL, pror_wip_almx_fkey = NULL, pror_memo = NULL, pror_prev_date = NULL, "
                 u"pror_classificacao = NULL WHERE pror_pkey = ?"_s,
                 { kOrigem });
        rqd_tela::Dados_Lote dados;
        // The read still succeeds with the NULL columns.
        QVERIFY(rqd_tela::Ler_Dados_Lote(kLote, dados));
        for (const QString& texto : { dados.pror_entrada_moty_fkey, dados.pror_saida_moty_fkey, dados.pror_mp_almx_fkey,
                                      dados.pror_wip_almx_fkey, dados.pror_memo, dados.pror_classificacao })
            QVERIFY(texto.isEmpty());
        // A NULL date reads as the zero date-time, not an invalid one.
        QCOMPARE(dados.pror_prev_date, production::DATA_HORA_ZERO);
    }

    // Cancelled authorisation, question or activity choice record nothing; an occurrence needs
    // no authorisation and offers no print.
    void cancels_and_occurrence()
    {
        auto t = tela();
        // False makes the activity choice count as cancelled.
        bool escolhe = false;
        t->setEscolha_Atividades([&](QStringList& atividades) {
            atividades = { kRetA };
            return escolhe;
        });
        // Defaults: a finished-product rework of 2.
        escolher(*t, {});
        {
            ModalScript script;
            // Cancelling authorisation ends the confirmation with no further box.
            script.answer(platform::ui::click(u"Cancelar"_s));
            t->cmdSim->click();
            QVERIFY(script.failures().isEmpty());
        }
        {
            ModalScript script;
            script.answer(testsupport::sign_in(u"SUPERVISOR"_s, u"coletor123"_s));
            // Authorised, then no to the question.
            script.answer(platform::ui::click(u"Não"_s));
            t->cmdSim->click();
            QVERIFY(script.failures().isEmpty());
        }
        {
            ModalScript script;
            script.answer(testsupport::sign_in(u"SUPERVISOR"_s, u"coletor123"_s));
            // Authorised and confirmed, but the activity choice returns false.
            script.answer(platform::ui::click(u"Sim"_s));
            t->cmdSim->click();
            QVERIFY(script.failures().isEmpty());
        }
        // None of the three cancellations recorded anything.
        QCOMPARE(contar(u"SELECT COUNT(*) FROM RQD"_s), 0);
        QVERIFY(!t->Success());

        // Same screen, now an occurrence: one question, no sign-in, no print.
        t->optDisposicao_Ocorrencia->setChecked(true);
        ModalScript script;
        script.answer(platform::ui::click(u"Sim"_s));
        t->cmdSim->click();
        QVERIFY(script.failures().isEmpty());
        QCOMPARE(script.shown().size(), 1);
        QVERIFY(t->Success());
        // The RQD is flagged as an occurrence and no disposition row is written.
        QCOMPARE(contar(u"SELECT COUNT(*) FROM RQD WHERE rrqd_registro_ocorrencia = 1"_s), 1);
        QCOMPARE(contar(u"SELECT COUNT(*) FROM RQD_Disposicao"_s), 0);
    }

    // Scrap: of the finished product asks for the RQD's print, of a component asks nothing.
    void scrap()
    {
        // A new screen for each item on the same database, so the disposition rows add up.
        for (const QString& item : { u"PA"_s, u"C"_s }) {
            auto t = tela();
            escolher(*t, { item, 1, u"D01"_s, QString(), u"S"_s });
            ModalScript script;
            script.answer(testsupport::sign_in(u"SUPERVISOR"_s, u"coletor123"_s));
            script.answer(platform::ui::click(u"Sim"_s));
            if (item == u"PA"_s)
                script.answer(platform::ui::click(u"Não"_s));
            t->cmdSim->click();
            QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
            QVERIFY(t->Success());
            if (item == u"PA"_s)
                QCOMPARE(script.shown().last().text, u"Confirma impressão do RQD?"_s);
            else
                QCOMPARE(script.shown().size(), 2);
        }
        // One disposition row for each scrap.
        QCOMPARE(contar(u"SELECT COUNT(*) FROM RQD_Disposicao"_s), 2);
    }

    // A component's rework: no activity ticked is refused; a cancelled departure dialog records
    // the RQD alone; then the sequence, its reorder dialog and the print question.
    void component_rework()
    {
        auto t = tela();
        // Empty at first, so the picker returns no activity while still reporting success.
        QStringList escolhidas;
        t->setEscolha_Atividades([&](QStringList& atividades) {
            atividades = escolhidas;
            return true;
        });
        escolher(*t, { u"C"_s, 1, u"D01"_s, QString(), u"R"_s });
        {
            ModalScript script;
            script.answer(testsupport::sign_in(u"SUPERVISOR"_s, u"coletor123"_s));
            script.answer(platform::ui::click(u"Sim"_s));
            // Lets the refusal notice go. It comes before anything is written.
            script.answer(platform::ui::expire_timers());
            t->cmdSim->click();
            QVERIFY(script.failures().isEmpty());
            QCOMPARE(script.shown().last().text, u"Selecione ao menos uma atividade de retrabalho."_s);
            QCOMPARE(contar(u"SELECT COUNT(*) FROM RQD"_s), 0);
        }
        // Activities given in reverse order.
        escolhidas = { kRetB, kRetA };
        {
            ModalScript script;
            script.answer(testsupport::sign_in(u"SUPERVISOR"_s, u"coletor123"_s));
            script.answer(platform::ui::click(u"Sim"_s));
            // The departure dialog closed without saving.
            script.answer(platform::ui::click(u"Fechar"_s));
            t->cmdSim->click();
            QVERIFY(script.failures().isEmpty());
            QVERIFY(!t->Success());
            // The RQD is recorded alone, with no disposition row, and the screen does not report
            // success.
            QCOMPARE(contar(u"SELECT COUNT(*) FROM RQD"_s), 1);
            QCOMPARE(contar(u"SELECT COUNT(*) FROM RQD_Disposicao"_s), 0);
        }
        ModalScript script;
        script.answer(testsupport::sign_in(u"SUPERVISOR"_s, u"coletor123"_s));
        script.answer(platform::ui::click(u"Sim"_s));
        // The departure dialog: row 1 of each list is picked, then saved.
        script.answer([](QDialog& d) {
            auto& novo = static_cast<frmOP_FlowProcess_Sequ_Novo&>(d);
            novo.cboOperacoes_Divergentes->setCurrentIndex(1);
            novo.cboOperacoes_Convergentes->setCurrentIndex(1);
            novo.cmdSalvar->click();
        });
        // The reorder dialog lists the two activities and is closed.
        script.answer([](QDialog& d) {
            auto& ordem = static_cast<frmOP_FlowProcess_Sequ_Ordem&>(d);
            QCOMPARE(ordem.rptFicha->records().count(), 2);
            ordem.cmdFechar->click();
        });
        script.answer(platform::ui::click(u"Não"_s));
        t->cmdSim->click();
        QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
        QVERIFY(t->Success());
        QCOMPARE(script.shown().last().text, u"Confirma impressão da Sequência de Retrabalho?"_s);
        // Exactly one row of sequence 1 has a divergent key.
        QCOMPARE(contar(u"SELECT COUNT(*) FROM Process_Flow_Report WHERE flcr_sequencia = 1 AND "
                        u"flcr_divergente_flcr_fkey IS NOT NULL"_s),
                 1);
    }

    // A failure at any statement of the record and its disposition leaves nothing, shows the
    // error and keeps the screen open.
    void failure_at_each_statement()
    {
        // Fails the n-th statement in each round until one round succeeds. That round shows n has
        // passed the last statement. The bound of 400 stops a confirmation that never ends.
        for (int n = 1;; ++n) {
            QVERIFY2(n < 400, "the confirmation never ended");
            // A fresh database each round, since a round that wrote anything would spoil the next.
            preparar();
            const QString antes = retrato();
            auto t = tela();
            t->setEscolha_Atividades([&](QStringList& atividades) {
                atividades = { kRetA, kRetB };
                // Armed when activities are chosen, so statements run before that point are never
                // failed.
                db->fail_statement(n);
                return true;
            });
            escolher(*t, {});
            ModalScript script;
            script.answer(testsupport::sign_in(u"SUPERVISOR"_s, u"coletor123"_s));
            script.answer(platform::ui::click(u"Sim"_s));
            // Answers every later box: no to the print question, OK to an error. Any other box is
            // rejected.
            script.answer([](QDialog& d) {
                for (auto* b : d.findChildren<QAbstractButton*>())
                    if (b->isVisible() && (b->text().remove(u'&') == u"Não"_s || b->text() == u"OK"_s))
                        return b->click();
                d.reject();
            });
            t->cmdSim->click();
            if (t->Success()) {
                QCOMPARE(script.shown().last().text, u"Confirma impressão da Nova Ficha Circulante (OP)?"_s);
                // More than 20 statements were each failed before success.
                QVERIFY(n > 20);
                break;
            }
            QVERIFY(script.shown().last().text.startsWith(u"Ocorreu a falha abaixo:"_s));
            // Each failed round leaves every counted table as it was.
            QVERIFY2(retrato() == antes, qPrintable(u"statement %1: %2"_s.arg(n).arg(retrato())));
            // Closes any transaction the failure left open before the next round.
            mod_Coletor::encerrar_transacoes();
        }
    }

    // The departure list in route order ("100" after "20"), the return list from the departure
    // on, and the message of a confirmation with only the departure.
    void departure_and_return()
    {
        preparar();
        // Only the lines planted next remain in the route.
        executar(c(), u"DELETE FROM Process_Flow_Report"_s);
        // Twelve lines at orders 10 to 120.
        for (int i = 1; i <= 12; ++i)
            linha(c(), i, kCorte, u"EQ1"_s, i);
        // A line of another sequence, which the departure list must leave out.
        linha(c(), 20, kCorte, u"EQ1"_s, 1, 1);
        frmOP_FlowProcess_Sequ_Novo novo;
        novo.setProm_Pkey(kLote);
        novo.KYXLoad_Divergente();
        // Only the twelve lines of sequence 0.
        QCOMPARE(novo.cboOperacoes_Divergentes->count(), 12);
        for (int i = 0; i < 12; ++i)
            QVERIFY(novo.cboOperacoes_Divergentes->itemText(i).startsWith(u"SEQ: 0 | %1 |"_s.arg((i + 1) * 10)));
        // Index 9 is the line at 100. The return list then starts there: 100, 110 and 120.
        novo.cboOperacoes_Divergentes->setCurrentIndex(9);
        QCOMPARE(novo.cboOperacoes_Convergentes->count(), 3);
        QVERIFY(novo.cboOperacoes_Convergentes->itemText(0).startsWith(u"SEQ: 0 | 100 |"_s));
        // The key of the line chosen as departure.
        QCOMPARE(novo.Flcr_Pkey_Divergente(), u"{0D000000-0000-4000-8000-000000000010}"_s);
        ModalScript script;
        script.answer(platform::ui::press(QMessageBox::Ok));
        // Saving with no return chosen shows the notice and fails.
        novo.cmdSalvar->click();
        QCOMPARE(script.shown().first().text,
                 u"Selecione as operações de partida (diverente) e retorno (convergente) primeiro."_s);
        QVERIFY(!novo.Sucess());
    }

    // Moves swap within the sequence, codes following; the buttons follow the selection; a
    // move that fails rolls back whole.
    void reorder()
    {
        preparar();
        // A copy, since the call takes its arguments by reference.
        QString rqd_chave = kRQD;
        rqd_retrabalho_fixture::executar(c(), u"INSERT INTO RQD (rrqd_pkey, rrqd_origem_prom_fkey) VALUES (?, ?)"_s,
                                         { kRQD, kLote });
        QStringList atividades { kRetA, kRetB, kRetC };
        QString produto = u"C1"_s, lote = kLote;
        QString partida = u"{0D000000-0000-4000-8000-000000000001}"_s;
        QString retorno = partida;
        qint16 seq = 0;
        // Builds a rework sequence of A, B and C on the batch, with departure and return on the
        // same line. `seq` receives the sequence number.
        Cls_RQD().Efetuar_Disposicao_OP_Retrabalho_Sequencia(rqd_chave, atividades, produto, lote, seq, partida,
                                                             retorno);
        frmOP_FlowProcess_Sequ_Ordem ordem;
        ordem.setProm_Pkey(kLote);
        ordem.setSequencia(seq);
        ordem.KYXLoad();
        // With nothing selected, up is disabled.
        QVERIFY(!ordem.cmdUp->isEnabled());
        // The first row can only go down, and the last only up.
        ordem.rptFicha->rows().row(0)->set_selected(true);
        QVERIFY(!ordem.cmdUp->isEnabled());
        QVERIFY(ordem.cmdDown->isEnabled());
        ordem.rptFicha->selected_rows().clear();
        ordem.rptFicha->rows().row(2)->set_selected(true);
        QVERIFY(ordem.cmdUp->isEnabled());
        QVERIFY(!ordem.cmdDown->isEnabled());
        ordem.rptFicha->selected_rows().clear();
        ordem.rptFicha->rows().row(1)->set_selected(true);
        // Moves B, the middle row, down. C and B swap places, and orders and codes follow
        // position: 1/10, 2/20, 3/30.
        ordem.cmdDown->click();
        auto sequencia = [&] {
            return db->raw_text(u"SELECT GROUP_CONCAT(o.oper_desc || ':' || f.flcr_order || ':' || f.flcr_oper_code, "
                                u"';') FROM (SELECT * FROM Process_Flow_Report WHERE flcr_sequencia = 1 ORDER BY "
                                u"flcr_order) f JOIN Operations_and_Activities o ON o.oper_pkey = f.flcr_oper_fkey"_s);
        };
        QCOMPARE(sequencia(), u"A RETRABALHO:1:10;C RETRABALHO:2:20;B RETRABALHO:3:30"_s);
        // B is now last, so down is disabled.
        QVERIFY(!ordem.cmdDown->isEnabled());

        // A failure at the last update leaves the sequence as it was.
        const QString chave_b = ordem.rptFicha->selected_rows().row(0)->record()->item(2)->value().toString();
        // The sixth statement of the move fails, so the move up throws and nothing changes.
        db->fail_statement(6);
        QVERIFY_THROWS_EXCEPTION(platform::Error, sequencia_retrabalho::Mover_Atividade(kLote, seq, chave_b, -1));
        // Closes the transaction the failure left open before reading again.
        mod_Coletor::encerrar_transacoes();
        QCOMPARE(sequencia(), u"A RETRABALHO:1:10;C RETRABALHO:2:20;B RETRABALHO:3:30"_s);
    }

    // Worked by keys, the motive field and then a disposition choice wear the focus frame, and
    // only the one that has the focus.
    void focus_frame()
    {
        auto t = tela();
        // No disposition chosen, so the disposition options can take the focus unchecked.
        escolher(*t, { u"PA"_s, 1.239, u"D02"_s, u"Cordão falhado"_s, QString() });
        ModalScript script;
        QStringList quadros;
        // The single answer receives the screen itself, which run_modal shows as a modal.
        script.answer([&](QDialog& d) {
            d.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&d));
            // Tabs at most 12 times to reach the motive field.
            for (int i = 0; i < 12 && QApplication::focusWidget() != t->txtMotivo; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(t->txtMotivo));
            // A frame width of 4 marks the focused widget, and 0 the others.
            QCOMPARE(testsupport::frame_width(*t->txtMotivo), 4);
            QCOMPARE(testsupport::frame_width(*t->optDisposicao_Retrabalho), 0);
            const QString destino = qEnvironmentVariable("COLETOR_SCREENSHOT_DIR");
            if (!destino.isEmpty())
                QVERIFY(d.grab().save(QDir(destino).filePath(u"frmRQD_motivo.png"_s)));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(t->optDisposicao_Retrabalho));
            QCOMPARE(testsupport::frame_width(*t->optDisposicao_Retrabalho), 4);
            QCOMPARE(testsupport::frame_width(*t->txtMotivo), 0);
            if (!destino.isEmpty())
                QVERIFY(d.grab().save(QDir(destino).filePath(u"frmRQD_disposicao.png"_s)));
            // Nothing chosen unseen: the choice is still open.
            QVERIFY(!t->optDisposicao_Retrabalho->isChecked());
            // Closes the screen through its no button by keys.
            t->cmdNao->setFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        });
        // Returns only once the answer has closed the screen.
        platform::ui::run_modal(*t);
        QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
    }

    // A picture of the screen with its choices made.
    void screenshot()
    {
        auto t = tela();
        escolher(*t, { u"PA"_s, 1.239, u"D02"_s, u"Cordão falhado"_s, u"R"_s });
        t->show();
        QVERIFY(QTest::qWaitForWindowExposed(t.get()));
        // A path in the environment variable wins. Otherwise the picture goes to the temporary
        // folder.
        const QString destino = qEnvironmentVariable("COLETOR_SCREENSHOT");
        QVERIFY(t->grab().save(destino.isEmpty() ? QDir::temp().filePath(u"frmRQD.png"_s) : destino));
    }

    // The prints' selections.
    void print_formulas()
    {
        // The key is written without braces, and a sequence of -1 adds no sequence clause.
        QCOMPARE(rqd_impressao::Formula_Ficha_Circulante(u"{A0000000-0000-4000-8000-000000000001}"_s, -1),
                 u"{Production_Order_Moviment.Prom_Pkey} = 'A0000000-0000-4000-8000-000000000001'"_s);
        // Sequence 0 and above adds the sequence clause. A key given without braces is kept as it
        // is.
        QCOMPARE(rqd_impressao::Formula_Ficha_Circulante(u"{A1}"_s, 0),
                 u"{Production_Order_Moviment.Prom_Pkey} = 'A1' AND {Process_Flow_Report.flcr_sequencia} = 0"_s);
        QCOMPARE(rqd_impressao::Formula_Ficha_Circulante(u"A1"_s, 3),
                 u"{Production_Order_Moviment.Prom_Pkey} = 'A1' AND {Process_Flow_Report.flcr_sequencia} = 3"_s);
        // The RQD print selects by the RQD key, also without braces.
        QCOMPARE(rqd_impressao::Formula_RQD(u"{D1}"_s), u"{RQD.rrqd_pkey} = 'D1'"_s);
        QCOMPARE(rqd_impressao::kTitulo_Preview, u"Form1 - PREVIEW"_s);
    }
};

// Builds the QApplication the widgets and modals need, then runs every private slot as a test.
QTEST_MAIN(TestFrmRQD)

#include "tst_frmrqd.moc"
