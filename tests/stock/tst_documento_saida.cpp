// Cancelling an issued fiscal document: refusals, the stock given back, lots, titles, the
// sales order and its reservations, service orders, links, and nothing half-written.
#include "core/valores.h"
#include "database/Schema.h"
#include "finance/Cls_FinanceMoviment.h"
#include "platform/db/connection_sqlite.h"
#include "stock/Anfitriao_Estoque.h"
#include "tests/stock/anfitriao_gravado.h"
#include "tests/stock/documento_saida_fixture.h"
#include "tests/stock/estoque_fixture.h"
#include "tests/stock/retrato_estoque.h"
#include "tests/support/ConexaoRepassada.h"
#include "tests/support/Terminais.h"

#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>
#include <gmpxx.h>
#include <optional>
#include <sqlite3.h>

using namespace estoque_teste;

namespace {

// Key of the one fiscal document every case plants; kardex, item, venda, ligacoes and titulos all
// tie their rows to it, and each cancellation is asked for it.
const QString DOC = u"{D0C00000-0000-4000-8000-000000000001}"_s;
// First item of the document; in documento_completo it carries P1's exit of 10 in two lots and is
// the item that ligacoes hangs its import, dependency and disposal rows on.
const QString IT1 = u"{D0C10000-0000-4000-8000-000000000001}"_s;
// Second item; in documento_completo it carries P2's exit with a shipment to T3, and ligacoes ties
// the points statement to it.
const QString IT2 = u"{D0C10000-0000-4000-8000-000000000002}"_s;
// Sales order whose key the cancellation hands back through its out-parameter when it gives
// quantities back to the order (documento_inteiro expects it).
const QString SELO = u"{5E100000-0000-4000-8000-000000000001}"_s;
// Two service orders billed by the document's items; EmpenhoFalso records which of them production
// is asked to reserve again.
const QString OS1 = u"{05000000-0000-4000-8000-000000000001}"_s;
const QString OS2 = u"{05000000-0000-4000-8000-000000000002}"_s;
// Service-order items that plantar_item links to IT1 and IT2; after a full cancellation no
// document item may still point at one.
const QString OSIT1 = u"{05100000-0000-4000-8000-000000000001}"_s;
const QString OSIT2 = u"{05100000-0000-4000-8000-000000000002}"_s;
// Movement type that init inserts with moty_vale = 1; in tipos it must keep stock, ledger and lots
// as they were and write no reversal.
const QString VALE = u"VALE"_s;
// Inserted only by sentido_dos_estornos, with moty_producao = 1, to see how a production type
// changes the direction a reversal counts in.
const QString SAIPROD = u"SAIPROD"_s; // exit of production

// Warning expected word for word in the host's record when the sales order's reservation cannot be
// made again; any change to the message text must be made here too.
const QString kAvisoReservaPedido = u"Não foi possível refazer as reservas do pedido de venda; a nota fiscal "
                                    u"[000777] não foi cancelada."_s;
// Same for a service-order reservation that production reports as undone.
const QString kAvisoReservaOrdem = u"Não foi possível refazer as reservas da ordem de serviço; a nota fiscal [000777] "
                                   u"não foi cancelada."_s;
// Warning expected when the deletion of title movement R1-001 takes no row.
const QString kAvisoMovimento = u"Não foi possível remover o movimento R1-001 do título."_s;
// Warning for a receivable already in a collection file; the cancellation is refused with it
// before and after the transaction begins.
const QString kAvisoCnab
    = u"ATENÇÃO! A nota fiscal [000777] possui uma ou mais duplicatas que já foram processadas pelo CNAB no "
      u"financeiro. Isto impede que a nota seja cancelada.\r\n\r\nPara liberar o cancelamento, as duplicatas "
      u"submetidas ao CNAB precisam ser manualmente excluídas no financeiro."_s;

// Production's service-order reservation as the cancellation reaches it: each call recorded,
// answered as the case sets (an undone answer rolls its own level back first).
struct EmpenhoFalso
{
    // Sim answers true; NadaAReservar answers false with no level touched, which the cancellation
    // must accept; Desfeito opens a level and drops it uncommitted before answering false, which
    // the cancellation must treat as a failure.
    enum class Resposta { Sim, NadaAReservar, Desfeito };
    // Answer given to every call; init resets it to Sim through empenho = {}.
    Resposta resposta = Resposta::Sim;
    // Each service order asked for, in call order, duplicates kept, so tests can count calls as
    // well as see which orders came.
    QStringList chamadas;

    // Replaces production's calls with one that records and answers; the lambda captures this, so
    // the member must stay where it is, which holds because init assigns a fresh value into the
    // same object rather than replacing it.
    void instalar()
    {
        stock::ChamadasProducao c;
        c.Empenhar = [this](const QString& oser) {
            chamadas << oser;
            if (resposta == Resposta::Desfeito) {
                // Left without commit, so the level ends inside the call and the cancellation
                // meets a transaction undone under it.
                mod_Coletor::NivelTransacao nivel;
                return false;
            }
            // NadaAReservar falls through to here and answers false without any rollback.
            return resposta == Resposta::Sim;
        };
        stock::definir_chamadas_producao(std::move(c));
    }
};

// Passes everything on but takes no row away in the deletion of one title movement, as when
// another terminal removed it between the check and the deletion.
class MovimentoQueNaoSai final : public testsupport::ConexaoRepassada
{
public:
    using ConexaoRepassada::ConexaoRepassada;

protected:
    // Intercepts by text prefix only, so any other statement on Account_ToReceive_Moviment, and a
    // deletion written differently, still reaches the database.
    platform::db::Recordset do_execute(const QString& sql, qint64* rows_affected, const QVariantList& params,
                                       int timeout_seconds) override
    {
        // Reports zero rows and an empty result, which is what the cancellation must read as a
        // movement it could not remove (kAvisoMovimento).
        if (sql.startsWith(u"DELETE FROM Account_ToReceive_Moviment WHERE remo_pkey"_s)) {
            // The caller may pass no counter, so it is written only when given.
            if (rows_affected)
                *rows_affected = 0;
            return {};
        }
        return ConexaoRepassada::do_execute(sql, rows_affected, params, timeout_seconds);
    }
};

// Passes everything on, and right after the first look at the collection files lets another
// terminal put a receivable of the document into one, as between the check and the begin.
class CnabDepoisDaChecagem final : public testsupport::ConexaoRepassada
{
public:
    using ConexaoRepassada::ConexaoRepassada;

protected:
    // The read is answered first, so the check that triggered it still sees no collection row; the
    // insert then lands before the next statement.
    platform::db::Recordset do_execute(const QString& sql, qint64* rows_affected, const QVariantList& params,
                                       int timeout_seconds) override
    {
        platform::db::Recordset rs = ConexaoRepassada::do_execute(sql, rows_affected, params, timeout_seconds);
        // Only once: later reads of the table, including the re-read under lock inside the
        // transaction, must find the row this put there.
        if (!m_feito && sql.contains(u"FROM CNAB_File_Tore"_s)) {
            m_feito = true;
            // Written on the wrapped connection directly so it bypasses this override; R1 is a
            // receivable of the document in titulos, which is what makes the second check refuse.
            inner().execute(u"INSERT INTO CNAB_File_Tore (cnft_pkey, cnft_tore_fkey) VALUES ('C1', 'R1')"_s);
        }
        return rs;
    }

private:
    // Set after the first matching read so the row is inserted exactly once.
    bool m_feito = false;
};

// Fails the Nth statement from now, as a lost connection or a constraint would fail it, and
// hands the wrapped connection back afterwards.
class FalhaNoComando final : public testsupport::ConexaoRepassada
{
public:
    // Counting starts with the next statement after wrapping: n = 1 fails the very first one the
    // cancellation runs.
    FalhaNoComando(std::unique_ptr<platform::db::Connection> inner, int n)
        : ConexaoRepassada(std::move(inner))
        , m_n(n)
    {
    }

protected:
    platform::db::Recordset do_execute(const QString& sql, qint64* rows_affected, const QVariantList& params,
                                       int timeout_seconds) override
    {
        // Pre-increment, so statement number m_n throws instead of running and none of it reaches
        // the database; every later statement passes through again.
        if (++m_vistos == m_n)
            throw platform::Error(-2147467259, u"tests.FalhaNoComando"_s, u"Falha simulada no comando %1."_s.arg(m_n));
        return ConexaoRepassada::do_execute(sql, rows_affected, params, timeout_seconds);
    }

private:
    // One-based position of the statement to fail.
    int m_n;
    // Statements seen so far through this wrapper, the failing one included.
    int m_vistos = 0;
};

// Copies the whole main database page by page with SQLite's online backup; a step of -1 copies
// everything at once, so DONE is the only good answer and finish must then report OK.
void copiar_banco(sqlite3* de, sqlite3* para)
{
    // Destination first, source second, as sqlite3_backup_init takes them; used both to snapshot
    // the fixture and to put it back before each run.
    sqlite3_backup* copia = sqlite3_backup_init(para, "main", de, "main");
    QVERIFY(copia);
    QCOMPARE(sqlite3_backup_step(copia, -1), SQLITE_DONE);
    QCOMPARE(sqlite3_backup_finish(copia), SQLITE_OK);
}

// When this variable is set, main runs as one terminal of the race instead of running the tests.
const char* kVariavel = "COLETOR_NF_SAIDA_TERMINAL";

// One terminal of the race, told the file, the barrier and its part: "cancela" cancels the
// document, "sai" takes 5 of the product out of the same warehouse. Writes 1 or 0.
int terminal(const QString& papel)
{
    // Fields in order: the database file, the barrier folder, and the part, cancela or sai.
    const QStringList p = papel.split(u'|');
    bool ok = false;
    // The lambda runs against the given file; the returned status is handed back as the process's
    // exit status through main.
    const int saida = testsupport::trabalhar_como_terminal(p.at(0), [&] {
        // Both processes arm the same barrier for two, which is what brings the cancellation and
        // the other work to one instant.
        testsupport::conexao_na_barreira(p.at(1), 2).armar();
        if (p.at(2) == u"cancela"_s) {
            QString selo;
            // Own transaction and giving back to the sales order, both on, as cancelar does by
            // default.
            ok = Cls_Stock().Document_Out_Cancel(DOC, true, true, selo);
        } else {
            QString kard;
            QString doc;
            QString lote;
            // An exit of 5 of P1 from A1 at cost 8 with no sales-order item, so it takes no
            // reservation and changes only stock and ledger.
            ok = Cls_Stock().Make_Moviment_New(mod_Coletor::Data_Hora_Servidor(), SAI, P1, {}, {}, {}, {}, {}, {}, {},
                                               {}, {}, {}, kard, 5, doc, 8, u"OUTRA SAIDA"_s, A1, {}, {}, {}, {}, lote,
                                               {}, {}, false);
        }
    });
    // The parent reads what each terminal printed and sorts it, so only the count of 1s and 0s
    // matters, not which process wrote them.
    std::fputs(ok ? "1" : "0", stdout);
    return saida;
}

} // namespace

// Each slot gets a fresh shared database from init, a recorded host and a fake production call,
// and cleanup checks that no transaction and no hourglass was left behind.
class TestDocumentoSaida : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;
    // Records warnings, hourglasses and cursors; cleanup requires as many cursors as hourglasses,
    // so every path that shows one must take it back.
    std::shared_ptr<AnfitriaoGravado> anfitriao;
    EmpenhoFalso empenho;
    // Critical exits reported by the stock module during falha_em_cada_comando; it must see at
    // least one.
    QStringList saidas_criticas;

    // Reads the first field of a query as a number; contar reads it as an integer count.
    double numero(const QString& s) { return core::numero(db->scalar(s)); }
    int contar(const QString& s) { return db->scalar(s).toInt(); }

    // A ledger row of the day before, as the issue wrote it.
    void kardex(int chave, const QString& produto, const QString& almx, const QString& tipo, double qtde, double saldo,
                double custo, double medio, const QString& terceiros = {})
    {
        // Ledger rows carry a fixed date on the day before the cancellation, zero reserved, and
        // the owner as a quoted literal or NULL when none is given.
        db->exec(u"INSERT INTO Kardex (kard_pkey, kard_data, kard_moty_fkey, kard_tipo, kard_prod_fkey, "
                 u"kard_almx_fkey, kard_qtde, kard_actu_qtde, kard_lock_qtde, kard_custo, kard_custo_medio, "
                 u"kard_terceiros_cust_fkey, kard_fiou_fkey) VALUES (%1, '2026-03-09 10:00:00', 'SAI', '%2', '%3', "
                 u"'%4', %5, %6, 0, %7, %8, %9, '%10')"_s.arg(chave)
                     .arg(tipo, produto, almx)
                     .arg(qtde)
                     .arg(saldo)
                     .arg(custo)
                     .arg(medio)
                     .arg(terceiros.isEmpty() ? u"NULL"_s : u"'"_s + terceiros + u"'"_s, DOC));
    }
    // One stock row per product and warehouse with nothing reserved; the ledger row that matches
    // it gives the balance the reversal is checked against.
    void estoque(const QString& produto, const QString& almx, double qtde)
    {
        // NEWID() is taken by the shared database as written; the serial is '0' as every stock row
        // of the suite.
        db->exec(u"INSERT INTO Stock (stoc_pkey, stoc_ente, stoc_site, stoc_prod_fkey, stoc_almx_fkey, "
                 u"stoc_seri_numb, stoc_actu_qty, stoc_lock_qty) VALUES (NEWID(), '01', '001', '%1', '%2', '0', %3, "
                 u"0)"_s.arg(produto, almx)
                     .arg(qtde));
    }
    // Adds one lot's share of a ledger row; two shares of one lot on one product reuse the same
    // Lote row.
    void parte_lote(int kard, const QString& produto, const QString& lote, double qtde, const QString& tipo = u"S"_s)
    {
        // The lot is created with balance 0 only when missing, so calling twice for the same lot
        // number does not fail on a duplicate.
        db->exec(u"INSERT INTO Lote (lote_prod_fkey, lote_numero, lote_saldo) SELECT '%1', '%2', 0 WHERE NOT EXISTS "
                 u"(SELECT 1 FROM Lote WHERE lote_prod_fkey = '%1' AND lote_numero = '%2')"_s.arg(produto, lote));
        // The lot movement points at the ledger row by its integer key, which is how the
        // cancellation finds the lots of each item.
        db->exec(u"INSERT INTO Kardex_Lote (klot_pkey, klot_data, klot_prod_fkey, klot_lote_numero_fkey, klot_qtde, "
                 u"klot_tipo, klot_kard_fkey) VALUES (NEWID(), '2026-03-09 10:00:00', '%1', '%2', %3, '%4', %5)"_s
                     .arg(produto, lote)
                     .arg(qtde)
                     .arg(tipo)
                     .arg(kard));
    }
    // Series defaults to '1', the model-55 series init inserts; recusas moves the document to '9'
    // to be refused.
    void documento(const QString& moty, const QString& serie = u"1"_s)
    {
        documento_saida_teste::plantar_documento(*db, DOC, moty, serie);
    }
    // remessa_kard and remessa_almx name the shipment's ledger row and warehouse; osit links the
    // item to a service-order item.
    void item(const QString& fiot, const QString& produto, double qtde, const QString& kard,
              const QString& remessa_kard = {}, const QString& remessa_almx = {}, const QString& osit = {})
    {
        documento_saida_teste::plantar_item(*db, DOC, fiot, produto, qtde, kard, remessa_kard, remessa_almx, osit);
    }
    // Receivables R1 (a batch of two movements) and R2 of the document; R1 renegotiated into R3,
    // which carries a fee payable with a movement.
    void titulos()
    {
        // One movement type marked as issue, used by every title movement below.
        db->exec(u"INSERT INTO Moviment_Finance_Type (mofi_pkey, mofi_desc, mofi_valo_nomina, mofi_valo_liquid, "
                 u"mofi_emissao) VALUES ('EMI', 'Emissão', 1, 1, 1)"_s);
        // R3 belongs to no document and comes in only through the renegotiation of R1, so the
        // cancellation must follow that link to find it.
        db->exec(u"INSERT INTO Account_ToReceive (tore_pkey, tore_fiou_fkey, tore_desc, tore_valu, tore_valu_liqu) "
                 u"VALUES ('R1', '%1', 'DUPLICATA 1', 60, 60), ('R2', '%1', 'SINAL PEDIDO 77', 40, 40), ('R3', NULL, "
                 u"'RENEGOCIADO', 60, 60)"_s.arg(DOC));
        // R1's two movements share batch 5: documento_inteiro expects one removal to take both.
        db->exec(u"INSERT INTO Account_ToReceive_Moviment (remo_pkey, remo_tore_fkey, remo_sequ, remo_mofi_fkey, "
                 u"remo_valu, remo_lote) VALUES ('R1-001', 'R1', '001', 'EMI', 30, 5), ('R1-002', 'R1', '002', 'EMI', "
                 u"30, 5), ('R2-001', 'R2', '001', 'EMI', 40, 0), ('R3-001', 'R3', '001', 'EMI', 60, 0)"_s);
        // The only route from the document to R3 and its fee.
        db->exec(u"INSERT INTO Account_ToReceive_Renegotiation (rere_pkey, rere_old__tore_fkey, rere_new__tore_fkey) "
                 u"VALUES ('RR1', 'R1', 'R3')"_s);
        // T1 is the fee tied to R3; T9 is tied to nothing and must survive the cancellation.
        db->exec(u"INSERT INTO Account_ToPay (topa_pkey, topa_taxa_tore_fkey) VALUES ('T1', 'R3'), ('T9', NULL)"_s);
        db->exec(u"INSERT INTO Account_ToPay_Moviment (pamo_pkey, pamo_topa_fkey, pamo_sequ, pamo_mofi_fkey, "
                 u"pamo_valu) VALUES ('T1-001', 'T1', '001', 'EMI', 2)"_s);
        // Account and check rows hang off T1, R1 and R3; documento_inteiro expects every one of
        // them gone.
        db->exec(u"INSERT INTO Account_ToPay_Account (toac_pkey, toac_topa_fkey) VALUES ('TA1', 'T1')"_s);
        db->exec(u"INSERT INTO Checks_Account (chac_pkey, chac_tore_fkey) VALUES ('CA1', 'R1'), ('CA3', 'R3')"_s);
        db->exec(u"INSERT INTO Invoice_Moviment_Day (invd_pkey, invd_tore_fkey) VALUES (NEWID(), 'R2'), (NEWID(), "
                 u"'R3')"_s);
        // Retroactive report row on R1, also expected to be removed.
        db->exec(u"INSERT INTO Report_Account_Retroative (acre_pkey, acre_tore_fkey) VALUES ('AR1', 'R1')"_s);
    }
    // The sales order: one item of P1 in A1 billed 10 by the document, reserved 3.
    void venda(double comprimento = 0, double largura = 0, double seli_qty = 20, const QString& almx = A1,
               double total = 20, double faturado = 10, double fise_qty = 10)
    {
        // The item of SELI1 in SELO; the billed quantity and the document's share are separate so
        // tests can give back more or less than was billed.
        db->exec(u"INSERT INTO Sell_Order_Iten (seli_pkey, seli_selo_fkey, seli_prod_fkey, seli_almx_fkey, seli_qty, "
                 u"seli_qty_total, seli_qty_faturado, seli_qty_cancelado, seli_comprimento, seli_largura) VALUES "
                 u"('%1', '%2', '%3', '%4', %5, %6, %7, 0, %8, %9)"_s.arg(SELI1, SELO, P1, almx)
                     .arg(seli_qty)
                     .arg(total)
                     .arg(faturado)
                     .arg(comprimento)
                     .arg(largura));
        // The share is written through value_text so a fractional quantity keeps its digits
        // exactly as the columns hold them.
        db->exec(u"INSERT INTO Fiscal_Document_Out_Sell_Order (fise_pkey, fise_fiou_fkey, fise_selo_fkey, "
                 u"fise_seli_fkey, fise_qty) VALUES (NEWID(), '%1', '%2', '%3', %4)"_s.arg(DOC, SELO, SELI1)
                     .arg(mod_Coletor::value_text(fise_qty)));
        // Reserves 3 on P1's stock row in A1 whatever warehouse the item names; with no such row
        // nothing is reserved, since the SELECT yields no row.
        db->exec(
            u"INSERT INTO Stock_Lock (stol_pkey, stol_stoc_fkey, stol_qty, stol_seli_fkey) SELECT NEWID(), "
            u"stoc_pkey, 3, '%1' FROM Stock WHERE stoc_prod_fkey = '%2' AND stoc_almx_fkey = 'A1'"_s.arg(SELI1, P1));
    }
    // Every link of the document and its items besides titles and sales orders.
    void ligacoes()
    {
        // Import declaration of IT1 and its additions, both expected to be removed.
        db->exec(u"INSERT INTO Fiscal_Document_Out_Item_DI (ftdi_pkey, ftdi_fiot_fkey) VALUES "
                 u"('{D1000000-0000-4000-8000-000000000001}', '%1')"_s.arg(IT1));
        db->exec(u"INSERT INTO Fiscal_Document_Out_Item_DI_Adicoes (diad_pkey, diad_ftdi_fkey) VALUES (NEWID(), "
                 u"'{D1000000-0000-4000-8000-000000000001}')"_s);
        db->exec(u"INSERT INTO Fiscal_Document_Out_Dependency (fddp_pkey, fddp_origem_fiot_fkey) VALUES (NEWID(), "
                 u"'%1')"_s.arg(IT1));
        db->exec(u"INSERT INTO RQD_Disposicao (rqdd_pkey, rqdd_fiot_fkey) VALUES (NEWID(), '%1')"_s.arg(IT1));
        // Buy order delivered 10, of which the document delivered 4.567: giving it back leaves 10
        // - 4.567 = 5.433.
        db->exec(u"INSERT INTO Buy_Order_Iten (buoi_pkey, buoi_deli_qty) VALUES "
                 u"('{B0000000-0000-4000-8000-000000000001}', 10)"_s);
        db->exec(u"INSERT INTO Fiscal_Document_Out_Item_Buy_Order_Item (fooi_pkey, fooi_fiou_fkey, fooi_buoi_fkey, "
                 u"fooi_qty) VALUES (NEWID(), '%1', '{B0000000-0000-4000-8000-000000000001}', 4.567)"_s.arg(DOC));
        // Buyer account closed 9, of which the document took 2: giving it back leaves 7.
        db->exec(u"INSERT INTO Buyer_Account_Iten (buai_pkey, buai_qty_fechado) VALUES "
                 u"('{BA000000-0000-4000-8000-000000000001}', 9)"_s);
        db->exec(u"INSERT INTO Fiscal_Document_Out_Buyer_Account (fiba_pkey, fiba_fiou_fkey, fiba_buai_fkey, "
                 u"fiba_qty) VALUES (NEWID(), '%1', '{BA000000-0000-4000-8000-000000000001}', 2)"_s.arg(DOC));
        db->exec(
            u"INSERT INTO Fiscal_Document_Out_Comission (fico_pkey, fico_fiou_fkey) VALUES (NEWID(), '%1')"_s.arg(DOC));
        db->exec(u"INSERT INTO Pontuacao_Extrato (poex_pkey, poex_fiot_fkey) VALUES (NEWID(), '%1')"_s.arg(IT2));
        // The document's extension names release request 1, while request 2 names the document
        // directly; both must return to situation 0 with no document, and request 3, named by
        // neither, keeps situation 2.
        db->exec(u"INSERT INTO Fiscal_Document_Out_Ex (fiex_fiou_fkey, fiex_solbp_id) VALUES ('%1', 1)"_s.arg(DOC));
        db->exec(u"INSERT INTO Solicitacao_Liberacao (solbp_id, solbp_situacao, solbp_fiou_fkey) VALUES (1, 2, NULL), "
                 u"(2, 2, '%1'), (3, 2, NULL)"_s.arg(DOC));
    }
    // Service orders: two items of the document bill items of OS1 and OS2.
    void ordens()
    {
        // Two service orders, each with one item, so the cancellation must ask production about
        // each order once.
        db->exec(u"INSERT INTO OS (oser_pkey, oser_docu_numb) VALUES ('%1', '1'), ('%2', '2')"_s.arg(OS1, OS2));
        db->exec(u"INSERT INTO OS_Itens (osit_pkey, osit_oser_fkey) VALUES ('%1', '%2'), ('%3', '%4')"_s.arg(
            OSIT1, OS1, OSIT2, OS2));
    }

    // The whole document: IT1 (P1, 10 out of A1 in two lots) and IT2 (P2, 4 shipped to T3).
    void documento_completo()
    {
        // Stock before the cancellation: P1 50 in A1, P2 20 in A1 and 4 in T3; giving back 10 and
        // 4 and taking the 4 shipped leaves 60, 24 and 0, with P1's 3 reserved then held apart.
        documento(SAI);
        estoque(P1, A1, 50);
        estoque(P2, A1, 20);
        estoque(P2, T3, 4);
        // P1's exit of 10 at cost 8, split 6 and 4 across lots L1 and L2.
        kardex(1, P1, A1, u"S"_s, 10, 50, 8, 8);
        parte_lote(1, P1, u"L1"_s, 6);
        parte_lote(1, P1, u"L2"_s, 4);
        // P2's exit of 4 at cost 3, then its shipment row into T3 for owner C1 at average 3.5,
        // which the shipment's reversal must use.
        kardex(2, P2, A1, u"S"_s, 4, 20, 3, 3);
        kardex(3, P2, T3, u"E"_s, 4, 4, 3, 3.5, u"C1"_s);
        item(IT1, P1, 10, u"1"_s, {}, {}, OSIT1);
        item(IT2, P2, 4, u"2"_s, u"3"_s, T3, OSIT2);
        titulos();
        venda();
        ligacoes();
        ordens();
    }

    // A sales-order item of the sales order SELO in A1, ordered `qtde` (its total too), billed
    // `faturado`, of which the document billed `fise`; another document billed `outra` of it.
    // Quantities as SQL literals, as the columns keep them.
    void item_de_pedido(const QString& qtde, const QString& faturado, const QString& fise, const QString& comprimento,
                        const QString& largura, const QString& outra = {})
    {
        // Builds the order itself, unlike venda, so quantities go in as SQL literals without
        // passing through double.
        db->exec(u"INSERT INTO Sell_Order (selo_pkey, selo_moty_fkey) VALUES ('%1', 'SAI')"_s.arg(SELO));
        db->exec(u"INSERT INTO Sell_Order_Iten (seli_pkey, seli_selo_fkey, seli_prod_fkey, seli_almx_fkey, seli_qty, "
                 u"seli_qty_total, seli_qty_faturado, seli_qty_cancelado, seli_comprimento, seli_largura) VALUES "
                 u"('%1', '%2', '%3', 'A1', %4, %4, %5, 0, %6, %7)"_s.arg(SELI1, SELO, P1, qtde, faturado, comprimento,
                                                                          largura));
        // The document's own share of the item; with outra, a second row under document key OUTRA
        // bills more of the same item, which the cancellation must leave standing.
        db->exec(u"INSERT INTO Fiscal_Document_Out_Sell_Order (fise_pkey, fise_fiou_fkey, fise_selo_fkey, "
                 u"fise_seli_fkey, fise_qty) VALUES (NEWID(), '%1', '%2', '%3', %4)"_s.arg(DOC, SELO, SELI1, fise));
        if (!outra.isEmpty())
            db->exec(u"INSERT INTO Fiscal_Document_Out_Sell_Order (fise_pkey, fise_fiou_fkey, fise_selo_fkey, "
                     u"fise_seli_fkey, fise_qty) VALUES (NEWID(), 'OUTRA', '%1', '%2', %3)"_s.arg(SELO, SELI1, outra));
    }
    // Scales to whole thousandths and rounds, so comparisons do not depend on binary fractions:
    // 1.239 gives 1239.
    qint64 em_milesimos(const QString& s) { return std::llround(numero(s) * 1000); }
    // ISNULL makes an item with no reservation rows read as 0 rather than null.
    qint64 reservado_do_item()
    {
        return em_milesimos(
            u"SELECT ISNULL(SUM(stol_qty), 0) FROM Stock_Lock WHERE stol_seli_fkey = '%1'"_s.arg(SELI1));
    }
    // Runs both audits the way the suite runs them, with progress discarded; the reservation audit
    // runs only when a reservation row exists, since its key comes from that row.
    void auditar()
    {
        // A progress sink that does nothing, as these tests check only the database.
        struct : core::Progresso
        {
            void definir_maximo(int) override { }
            void definir_valor(int) override { }
            void definir_texto(const QString&) override { }
        } progresso;
        Cls_Stock().SellOrder_Lock_Audit(progresso);
        const QString reserva
            = core::texto(db->scalar(u"SELECT stol_pkey FROM Stock_Lock WHERE stol_seli_fkey = '%1'"_s.arg(SELI1)));
        if (!reserva.isEmpty())
            Cls_Stock().Clear_Lost_Lock(reserva);
    }

    // The out-parameter starts as antes so a test can tell whether the cancellation wrote it:
    // refusals leave it, a run without giving back clears it, a full run sets the sales order.
    bool cancelar(bool devolver = true, QString* selo = nullptr)
    {
        QString s = u"antes"_s;
        // The second argument asks for a transaction of the cancellation's own; the third is
        // whether quantities go back to the sales order.
        const bool ok = Cls_Stock().Document_Out_Cancel(DOC, true, devolver, s);
        if (selo)
            *selo = s;
        return ok;
    }

private slots:
    void init()
    {
        db = abrir();
        // Voucher type for tipos; every other type comes from the shared fixture.
        db->exec(u"INSERT INTO Moviment_Type (moty_pkey, moty_desc, moty_tipo, moty_movi_esto, moty_vale) VALUES "
                 u"('VALE', 'VALE', 'S', 1, 1)"_s);
        // Series '9' is model 59 with the cloud flag on; putting the document in it is one of the
        // refusals.
        db->exec(u"INSERT INTO fiscal_series (seri_pkey, seri_modelo, seri_sat_cloud) VALUES ('1', '55', 0), ('9', "
                 u"'59', 1)"_s);
        anfitriao = std::make_shared<AnfitriaoGravado>();
        stock::definir_anfitriao(anfitriao);
        // Reset before install so each test starts with a Sim answer and no recorded calls.
        empenho = {};
        empenho.instalar();
        saidas_criticas.clear();
        // Default database name; bases_de_clientes sets others to get the behaviours that depend
        // on it, and cleanup clears it again.
        mod_Coletor::gsDatabase_Name = u"COLETOR"_s;
    }
    // Cleanup is also called in the middle of falha_em_cada_comando, so its checks run there
    // between the counting run and the loop.
    void cleanup()
    {
        // Every hourglass the cancellation showed must have been taken back, on success, refusal
        // or exception alike.
        QCOMPARE(anfitriao->cursores, anfitriao->ampulhetas);
        QVERIFY(!mod_Coletor::gbTransacao_Aberta);
        stock::definir_chamadas_producao({});
        stock::definir_anfitriao({});
        mod_Coletor::gsDatabase_Name.clear();
        fechar(db);
    }

    // Refused before anything is begun: every table as it was.
    void recusas_data()
    {
        // Each case damages the complete document in one way and expects a refusal with the named
        // warning, or none when empty.
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("aviso");
        QTest::newRow("cupom eletrônico") << u"59"_s << QString();
        QTest::newRow("duplicata no CNAB") << u"cnab"_s << kAvisoCnab;
        QTest::newRow("sem tipo de movimento") << u"sem tipo"_s << QString();
        QTest::newRow("documento desconhecido") << u"desconhecido"_s << QString();
        // A title without a document, in a collection file, names no document to refuse.
        QTest::newRow("documento em branco") << u"em branco"_s << QString();
        // Cancelled once already: a second run would give its stock back twice.
        QTest::newRow("já cancelada") << u"cancelada"_s << u"A nota fiscal [000777] já está cancelada."_s;
    }
    void recusas()
    {
        QFETCH(QString, caso);
        QFETCH(QString, aviso);
        documento_completo();
        if (caso == u"59"_s)
            db->exec(u"UPDATE Fiscal_Document_Out SET fiou_seri = '9'"_s);
        else if (caso == u"cnab"_s)
            db->exec(u"INSERT INTO CNAB_File_Tore (cnft_pkey, cnft_tore_fkey) VALUES ('C1', 'R2')"_s);
        else if (caso == u"sem tipo"_s)
            db->exec(u"UPDATE Fiscal_Document_Out SET fiou_moty_fkey = 'NENHUM'"_s);
        else if (caso == u"cancelada"_s)
            db->exec(u"UPDATE Fiscal_Document_Out SET fiou_stat = '6'"_s);
        else if (caso == u"em branco"_s) {
            // A receivable whose document key is one blank, placed in a collection file; the
            // cancellation is then asked for the document ' '.
            db->exec(u"UPDATE Account_ToReceive SET tore_fiou_fkey = ' ' WHERE tore_pkey = 'R2'"_s);
            db->exec(u"INSERT INTO CNAB_File_Tore (cnft_pkey, cnft_tore_fkey) VALUES ('C1', 'R2')"_s);
        } else
            db->exec(u"DELETE FROM Fiscal_Document_Out"_s);
        // Snapshot of every table taken after the damage, so only the cancellation's own writes
        // would show up.
        const auto antes = digestos(*db);
        // Records each statement and whether a transaction was open when it ran.
        testsupport::ConexaoGravadora& gravadora = testsupport::gravar_conexao_compartilhada();
        QString selo = u"antes"_s;
        // Refusal means false; the blank case asks for the blank key instead of DOC.
        QVERIFY(!Cls_Stock().Document_Out_Cancel(caso == u"em branco"_s ? u" "_s : DOC, true, true, selo));
        QCOMPARE(selo, u"antes"_s);
        QCOMPARE(anfitriao->avisos, aviso.isEmpty() ? QStringList() : QStringList { aviso });
        // No statement at all ran inside a transaction: each refusal comes before the begin.
        QCOMPARE(gravadora.em_transacao.count(true), 0);
        QCOMPARE(tabelas_alteradas(antes, digestos(*db)), QStringList());
    }

    // A title put into a collection file after the first check is seen again inside the
    // transaction: refused, with nothing of the cancellation written.
    void cnab_depois_da_checagem()
    {
        // Digests are taken before the wrapper is installed, so the row it inserts shows up as the
        // one changed table.
        documento_completo();
        const auto antes = digestos(*db);
        mod_Coletor::gobjConexao = std::make_unique<CnabDepoisDaChecagem>(std::move(mod_Coletor::gobjConexao));
        // Refused even though the first check saw no collection row, because the transaction reads
        // the table again.
        QVERIFY(!cancelar());
        QCOMPARE(anfitriao->avisos, QStringList { kAvisoCnab });
        // Only the wrapper's own insert remains: the cancellation wrote nothing.
        QCOMPARE(tabelas_alteradas(antes, digestos(*db)), QStringList { u"CNAB_File_Tore"_s });
    }

    // The stock given back by the movement type: an exit back and an entry out with the reversal
    // row's three decimals, another kind only the reversal row; a voucher keeps stock, ledger and
    // lots. The row is the one the issue of such a document wrote: an entry for an entry type.
    void tipos_data()
    {
        // Expected stock, count of direct stock-row updates, reversal rows and remaining lot
        // movements per movement type.
        QTest::addColumn<QString>("moty");
        QTest::addColumn<QString>("linha");
        QTest::addColumn<double>("estoque");
        QTest::addColumn<int>("diretas");
        QTest::addColumn<int>("estornos");
        QTest::addColumn<int>("lotes");
        // Stock 50 and a ledger quantity of 1.2345: the reversal keeps three decimals, 1.234, so
        // an exit comes back to 50 + 1.234 = 51.234.
        QTest::newRow("saída") << SAI << u"S"_s << 51.234 << 1 << 1 << 0;
        // An entry is taken out: 50 - 1.234 = 48.766.
        QTest::newRow("entrada") << ENT << u"E"_s << 48.766 << 1 << 1 << 0;
        // The recalculation behind the reversal row brings the stock row to the ledger.
        QTest::newRow("outro tipo") << OUTRO << u"S"_s << 51.234 << 0 << 1 << 0;
        // The voucher keeps stock at 50, writes no reversal and keeps both lot movements.
        QTest::newRow("vale") << VALE << u"S"_s << 50.0 << 0 << 0 << 2;
    }
    void tipos()
    {
        QFETCH(QString, moty);
        QFETCH(QString, linha);
        QFETCH(double, estoque);
        QFETCH(int, diretas);
        QFETCH(int, estornos);
        QFETCH(int, lotes);
        documento(moty);
        this->estoque(P1, A1, 50);
        // Stock 50 and a ledger row of 1.2345, written as an exit or an entry by the case.
        kardex(1, P1, A1, linha, 1.2345, 50, 8, 8);
        // The ledger row takes the case's type, as the issue of such a document writes it.
        db->exec(u"UPDATE Kardex SET kard_moty_fkey = '%1'"_s.arg(moty));
        // Lot shares 1 and 0.2345 add up to the row's 1.2345.
        parte_lote(1, P1, u"L1"_s, 1, linha);
        parte_lote(1, P1, u"L2"_s, 0.2345, linha);
        item(IT1, P1, 1.2345, u"1"_s);
        testsupport::ConexaoGravadora& gravadora = testsupport::gravar_conexao_compartilhada();
        QVERIFY(cancelar());
        // Counts the statements that move the stock row directly, as opposed to moving it through
        // a recalculation.
        QCOMPARE(testsupport::comandos_com(gravadora, u"stoc_actu_qty = stoc_actu_qty"_s).size(), diretas);
        QCOMPARE(numero(u"SELECT stoc_actu_qty FROM Stock WHERE stoc_prod_fkey = 'P000000000000001'"_s), estoque);
        QCOMPARE(contar(u"SELECT COUNT(*) FROM Kardex WHERE kard_tipo = 'C'"_s), estornos);
        QCOMPARE(contar(u"SELECT COUNT(*) FROM Kardex_Lote"_s), lotes);
        // Status 6 is what the suite reads as cancelled, and the export date is cleared.
        QCOMPARE(db->raw_text(u"SELECT fiou_stat || '|' || IFNULL(fiou_expo_date, 'NULL') FROM Fiscal_Document_Out"_s),
                 u"6|NULL"_s);
        // The reversal row carries the document's type, the warehouse, the issue's cost 8 with
        // recalculation turned off for it, and the document's key.
        if (estornos)
            QCOMPARE(db->raw_text(u"SELECT kard_moty_fkey || '|' || kard_almx_fkey || '|' || kard_custo || '|' || "
                                  u"kard_custo_ignorar_recalculo || '|' || kard_fiou_fkey || '|' || kard_data FROM "
                                  u"Kardex WHERE kard_tipo = 'C'"_s),
                     moty + u"|A1|8|1|"_s + DOC + u"|2026-03-10 08:00:00"_s);
    }

    // Each reversal row must count against the row it undoes, as the recalculation counts both:
    // the exit row in its warehouse, the shipment's row in the shipment's; with that row gone,
    // the way the cancellation moves the shipment's stock row. An exit of 10 of P1 (50 left) and
    // its shipment into a warehouse that had 0; a reversal that would count the wrong way
    // refuses the cancellation with nothing written.
    void sentido_dos_estornos_data()
    {
        QTest::addColumn<QString>("moty");
        QTest::addColumn<QString>("almx");
        QTest::addColumn<QString>("remessa");
        QTest::addColumn<bool>("com_linha");
        QTest::addColumn<bool>("cancelada");
        QTest::newRow("saída com remessa a terceiros") << SAI << A1 << T3 << true << true;
        // In a warehouse held for others a reversal of a type that is not a production one counts
        // in its own direction.
        QTest::newRow("saída de terceiros") << SAI << T3 << QString() << true << false;
        QTest::newRow("saída de terceiros, tipo de produção") << SAIPROD << T3 << QString() << true << true;
        QTest::newRow("remessa a terceiros, tipo de produção") << SAIPROD << A1 << T3 << true << false;
        QTest::newRow("remessa sem linha, a terceiros") << SAI << A1 << T3 << false << true;
        QTest::newRow("remessa sem linha, almoxarifado comum") << SAI << A1 << A2 << false << false;
        // Neither entry nor exit: the cancellation moves no stock row to tell the direction by.
        QTest::newRow("remessa sem linha, tipo de outra espécie") << OUTRO << A1 << T3 << false << false;
    }
    void sentido_dos_estornos()
    {
        QFETCH(QString, moty);
        QFETCH(QString, almx);
        QFETCH(QString, remessa);
        QFETCH(bool, com_linha);
        QFETCH(bool, cancelada);
        // The production type is inserted here only, with moty_producao on, for the cases that
        // need it.
        db->exec(u"INSERT INTO Moviment_Type (moty_pkey, moty_desc, moty_tipo, moty_movi_esto, moty_producao) VALUES "
                 u"('%1', 'SAIDA PRODUCAO', 'S', 1, 1)"_s.arg(SAIPROD));
        documento(moty);
        estoque(P1, almx, 50);
        // The exit of 10 that left 50 in the item's warehouse.
        kardex(1, P1, almx, u"S"_s, 10, 50, 8, 8);
        if (!remessa.isEmpty()) {
            // The shipment warehouse received those 10 for owner C1, so undoing the shipment must
            // take it back to 0.
            estoque(P1, remessa, 10);
            kardex(2, P1, remessa, u"E"_s, 10, 10, 8, 8, u"C1"_s);
        }
        // With com_linha off the item names ledger row 99, which does not exist, so the direction
        // must come from how the cancellation moves the shipment's stock row.
        item(IT1, P1, 10, u"1"_s, remessa.isEmpty() ? QString() : com_linha ? u"2"_s : u"99"_s, remessa);
        // Snapshot taken after the fixture so a refusal can be checked to write nothing.
        const auto antes = digestos(*db);

        // Success must match the case: a reversal that would count the wrong way refuses the whole
        // cancellation.
        QCOMPARE(cancelar(), cancelada);

        if (cancelada) {
            QVERIFY(anfitriao->avisos.isEmpty());
            // 50 + 10 = 60 back in the exit's warehouse, at the same average cost 8.
            QCOMPARE(numero(u"SELECT stoc_actu_qty FROM Stock WHERE stoc_almx_fkey = '%1'"_s.arg(almx)), 60.0);
            QCOMPARE(medio_do_kardex(*db, P1, almx), 8.0);
            if (!remessa.isEmpty())
                QCOMPARE(numero(u"SELECT stoc_actu_qty FROM Stock WHERE stoc_almx_fkey = '%1'"_s.arg(remessa)), 0.0);
            // The ledger's last balance of every warehouse is its stock row.
            QCOMPARE(db->raw_text(u"SELECT COUNT(*) FROM Stock WHERE stoc_actu_qty <> (SELECT k.kard_actu_qtde FROM "
                                  u"Kardex k WHERE k.kard_almx_fkey = stoc_almx_fkey ORDER BY k.kard_data DESC, "
                                  u"k.kard_orde DESC LIMIT 1)"_s),
                     u"0"_s);
            return;
        }
        // Exactly one warning, naming the item, the product, the quoted movement type and the
        // warehouse where the reversal would have counted.
        QCOMPARE(anfitriao->avisos.size(), 1);
        const QString aviso = anfitriao->avisos.first();
        // With a shipment, the warning names the shipment's warehouse, since that is where the
        // direction is decided.
        const QString onde = remessa.isEmpty() ? almx : remessa;
        QVERIFY2(aviso.contains(IT1) && aviso.contains(P1) && aviso.contains(u"\""_s + moty + u"\""_s)
                     && aviso.contains(u"almoxarifado "_s + onde),
                 qPrintable(aviso));
        // Refused with every table as it was.
        QCOMPARE(tabelas_alteradas(antes, digestos(*db)), QStringList());
    }

    // The whole document: stock back, the shipment pair with the owner's keys, lots, buy orders,
    // titles (the batch of two taken by one removal), the sales order, its reservation and its
    // buyer account, service orders and every link.
    void documento_inteiro()
    {
        documento_completo();
        QString selo;
        // Full cancellation with giving back on; the out-parameter must name the sales order.
        QVERIFY(cancelar(true, &selo));
        QCOMPARE(selo, SELO);
        QCOMPARE(anfitriao->avisos, QStringList());

        // P1's 3 reserved units are held apart from its 60 by the recalculation behind the reversal.
        QCOMPARE(db->raw_text(u"SELECT group_concat(stoc_prod_fkey || '/' || stoc_almx_fkey || '=' || stoc_actu_qty, "
                              u"' ') FROM (SELECT * FROM Stock ORDER BY stoc_prod_fkey, stoc_almx_fkey)"_s),
                 u"P000000000000001/A1=57 P000000000000002/A1=24 P000000000000002/T3=0"_s);
        // Exit reversals use the rows' costs 8 and 3 with recalculation off; the shipment's
        // reversal uses its average 3.5, keeps owner C1 and leaves recalculation on.
        QCOMPARE(db->raw_text(u"SELECT group_concat(kard_prod_fkey || '/' || kard_almx_fkey || '/' || kard_qtde || '/' "
                              u"|| kard_custo || '/' || kard_custo_ignorar_recalculo || '/' || "
                              u"IFNULL(kard_terceiros_cust_fkey, '-'), ' ') FROM (SELECT * FROM Kardex WHERE "
                              u"kard_tipo = 'C' ORDER BY kard_pkey)"_s),
                 u"P000000000000001/A1/10/8/1/- P000000000000002/A1/4/3/1/- P000000000000002/T3/4/3.5/0/C1"_s);
        // Every lot movement of the document is gone; the document's two items stay.
        QCOMPARE(contar(u"SELECT COUNT(*) FROM Kardex_Lote"_s), 0);
        QCOMPARE(contar(u"SELECT COUNT(*) FROM Fiscal_Document_Out_Item"_s), 2);

        // 10 delivered minus the 4.567 the document delivered.
        QCOMPARE(numero(u"SELECT buoi_deli_qty FROM Buy_Order_Iten"_s), 5.433);
        // Every receivable goes: R1 and R2 of the document and R3 through the renegotiation; the
        // same empty check as the loop below.
        QCOMPARE(db->table_text(u"Account_ToReceive"_s).left(2), u"0:"_s);
        QCOMPARE(contar(u"SELECT COUNT(*) FROM Account_ToReceive_Moviment"_s), 0);
        // The fee T1 on R3 is gone; T9, tied to no title, stays.
        QCOMPARE(db->raw_text(u"SELECT group_concat(topa_pkey) FROM Account_ToPay"_s), u"T9"_s);
        for (const QString& tabela :
             { u"Account_ToPay_Moviment"_s, u"Account_ToPay_Account"_s, u"Checks_Account"_s, u"Invoice_Moviment_Day"_s,
               u"Report_Account_Retroative"_s, u"Account_ToReceive_Renegotiation"_s, u"Fiscal_Document_Out_Item_DI"_s,
               u"Fiscal_Document_Out_Item_DI_Adicoes"_s, u"Fiscal_Document_Out_Dependency"_s, u"RQD_Disposicao"_s,
               u"Fiscal_Document_Out_Item_Buy_Order_Item"_s, u"Fiscal_Document_Out_Sell_Order"_s,
               u"Fiscal_Document_Out_Buyer_Account"_s, u"Fiscal_Document_Out_Comission"_s, u"Pontuacao_Extrato"_s })
            QVERIFY2(db->table_text(tabela).startsWith(u"0:"_s), qPrintable(tabela));

        // The 10 billed by the document come back, leaving the item billed 0.
        QCOMPARE(numero(u"SELECT seli_qty_faturado FROM Sell_Order_Iten"_s), 0.0);
        // The order's 20 are all pending again, so the reservation goes from 3 to 20.
        QCOMPARE(numero(u"SELECT SUM(stol_qty) FROM Stock_Lock WHERE stol_seli_fkey = '%1'"_s.arg(SELI1)), 20.0);
        QCOMPARE(numero(u"SELECT buai_qty_fechado FROM Buyer_Account_Iten"_s), 7.0);

        // Compared as sets since the order of the calls is not what the test holds the
        // cancellation to.
        QCOMPARE(QSet<QString>(empenho.chamadas.cbegin(), empenho.chamadas.cend()), (QSet<QString> { OS1, OS2 }));
        QCOMPARE(contar(u"SELECT COUNT(*) FROM Fiscal_Document_Out_Item WHERE fiot_osit_fkey IS NOT NULL"_s), 0);
        // Requests 1 and 2, each tied to the document, return to situation 0 with no document;
        // request 3 keeps situation 2.
        QCOMPARE(
            db->raw_text(u"SELECT group_concat(solbp_id || ':' || solbp_situacao || ':' || IFNULL(solbp_fiou_fkey, "
                         u"'-'), ' ') FROM (SELECT * FROM Solicitacao_Liberacao ORDER BY solbp_id)"_s),
            u"1:0:- 2:0:- 3:2:-"_s);
    }

    // An exit made by the stock movement and its cancellation leave every stock row, ledger
    // balance, lot balance and average as before the exit: the goods come back at the exit's and
    // the shipment's full costs, of three decimals, and in the quantity the exit's row took.
    void saida_e_cancelamento_data()
    {
        // Quantity entered before the exit and the exit's quantity, with or without a lot or a
        // shipment to T3.
        QTest::addColumn<QString>("lote");
        QTest::addColumn<bool>("remessa");
        QTest::addColumn<double>("entrada");
        QTest::addColumn<double>("saida");
        QTest::newRow("saída") << QString() << false << 30.375 << 10.125;
        QTest::newRow("saída em lote") << u"L1"_s << false << 30.375 << 10.125;
        QTest::newRow("saída com remessa a terceiros") << QString() << true << 30.375 << 10.125;
        // An exit of 1.2345: the goods come back in the quantity the exit's row took, whatever the
        // row holds.
        QTest::newRow("item de 1.2345") << QString() << false << 10.0 << 1.2345;
    }
    void saida_e_cancelamento()
    {
        QFETCH(QString, lote);
        QFETCH(bool, remessa);
        QFETCH(double, entrada);
        QFETCH(double, saida);
        documento(SAI);
        // The entry comes two hours before t0 and the exit one hour before, so the ledger's order
        // is fixed.
        Movimento m;
        m.data = t0().addSecs(-7200);
        m.qtde = entrada;
        m.custo = 6.666;
        m.lote = lote;
        QVERIFY(mover(m));
        // Gives T3 a stock of 5.5 of its own so the shipment lands on a warehouse that already has
        // goods.
        if (remessa) {
            m.almx = T3;
            m.qtde = 5.5;
            m.lote.clear();
            QVERIFY(mover(m));
        }
        // Stock rows, balances, lots and averages as they stand before the exit, which the
        // cancellation must restore exactly.
        const QString antes = retrato_do_estoque(*db);

        m = {};
        m.tipo = SAI;
        m.data = t0().addSecs(-3600);
        m.qtde = saida;
        m.custo = 6.666;
        m.lote = lote;
        QString kard_saida;
        // The exit's ledger key becomes the item's.
        QVERIFY(mover(m, &kard_saida));
        QString envio;
        if (remessa) {
            m.tipo = ENT;
            m.almx = T3;
            m.lote.clear();
            // The shipment is an entry of the same quantity into T3, marked for owner C1 as the
            // issue marks it.
            QVERIFY(mover(m, &envio));
            db->exec(u"UPDATE Kardex SET kard_terceiros_cust_fkey = 'C1' WHERE kard_pkey = %1"_s.arg(envio));
        }
        item(IT1, P1, saida, kard_saida, envio, remessa ? T3 : QString());
        // The exit must have changed the picture, or the final comparison would prove nothing.
        QVERIFY(retrato_do_estoque(*db) != antes);

        QVERIFY(cancelar());
        QCOMPARE(retrato_do_estoque(*db), antes);
        // Average cost 6.666 back in A1 (and in T3), so the goods must have returned at full cost,
        // not at a rounded one.
        QCOMPARE(medio_do_kardex(*db, P1, A1), 6.666);
        if (remessa)
            QCOMPARE(medio_do_kardex(*db, P1, T3), 6.666);
    }

    // A product that is never stocked loses its lot movements only; a ledger row without a
    // warehouse gives no stock back and writes no reversal.
    void sem_estoque_data()
    {
        // A directly sold product and a ledger row with no warehouse, each with a lot share of 10
        // and stock 50.
        QTest::addColumn<QString>("produto");
        QTest::addColumn<QString>("almx");
        QTest::newRow("venda direta") << DIRETA << A1;
        QTest::newRow("kardex sem almoxarifado") << P1 << QString();
    }
    void sem_estoque()
    {
        QFETCH(QString, produto);
        QFETCH(QString, almx);
        documento(SAI);
        estoque(produto, A1, 50);
        kardex(1, produto, almx, u"S"_s, 10, 50, 8, 8);
        parte_lote(1, produto, u"L1"_s, 10);
        item(IT1, produto, 10, u"1"_s);
        // Succeeds in both cases, with stock 50, the single ledger row and no reversal, and only
        // the lot movement removed.
        QVERIFY(cancelar());
        QCOMPARE(numero(u"SELECT stoc_actu_qty FROM Stock"_s), 50.0);
        QCOMPARE(contar(u"SELECT COUNT(*) FROM Kardex"_s), 1);
        QCOMPARE(contar(u"SELECT COUNT(*) FROM Kardex_Lote"_s), 0);
    }

    void bases_de_clientes_data()
    {
        // Database name, the receivables expected to remain, calls to production and document
        // items still linked to service-order items.
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("titulos");
        QTest::addColumn<int>("empenhos");
        QTest::addColumn<int>("itens_ligados");
        // The default name removes every title and asks production about both service orders.
        QTest::newRow("outra") << u"COLETOR"_s << QString() << 2 << 0;
        // Here R2 stays with its movement and with its document key cleared, shown as '-'.
        QTest::newRow("deposito de sinal") << u"jnq_solvane"_s << u"R2:-"_s << 2 << 0;
        // Here production is never asked and both items keep their service-order links.
        QTest::newRow("ordens de servico ficam") << u"Kovantis"_s << QString() << 0 << 2;
    }
    void bases_de_clientes()
    {
        QFETCH(QString, base);
        QFETCH(QString, titulos);
        QFETCH(int, empenhos);
        QFETCH(int, itens_ligados);
        mod_Coletor::gsDatabase_Name = base;
        documento_completo();
        QVERIFY(cancelar());
        QCOMPARE(db->raw_text(u"SELECT group_concat(tore_pkey || ':' || IFNULL(tore_fiou_fkey, '-')) FROM "
                              u"Account_ToReceive"_s),
                 titulos);
        // When R2 stays, its single movement must stay with it.
        if (!titulos.isEmpty())
            QCOMPARE(contar(u"SELECT COUNT(*) FROM Account_ToReceive_Moviment WHERE remo_tore_fkey = 'R2'"_s), 1);
        QCOMPARE(empenho.chamadas.size(), empenhos);
        QCOMPARE(contar(u"SELECT COUNT(*) FROM Fiscal_Document_Out_Item WHERE fiot_osit_fkey IS NOT NULL"_s),
                 itens_ligados);
    }

    // The quantity a sales-order item gets back by its length and width; a negative measure
    // counts as none.
    void devolucao_ao_pedido_data()
    {
        // The document billed 10 of an item of 20 billed 10; the share given back is 10 divided by
        // the measures that are above 0.
        QTest::addColumn<double>("comprimento");
        QTest::addColumn<double>("largura");
        QTest::addColumn<double>("seli_qty");
        QTest::addColumn<double>("faturado");
        QTest::newRow("sem medidas") << 0.0 << 0.0 << 20.0 << 0.0;
        // 10 / 2 = 5 back, leaving 10 - 5 = 5 billed.
        QTest::newRow("2 x 0") << 2.0 << 0.0 << 20.0 << 5.0;
        // 10 / 4 = 2.5 back, leaving 7.5.
        QTest::newRow("0 x 4") << 0.0 << 4.0 << 20.0 << 7.5;
        // 10 / (2 x 0.5) = 10 back, leaving 0.
        QTest::newRow("2 x 0,5") << 2.0 << 0.5 << 20.0 << 0.0;
        // With a negative ordered quantity the 5 go the other way: 10 + 5 = 15.
        QTest::newRow("quantidade negativa") << 2.0 << 0.0 << -20.0 << 15.0;
        // A length of -2 counts as none, so all 10 come back.
        QTest::newRow("comprimento negativo") << -2.0 << 0.0 << 20.0 << 0.0;
        // A width of -3 counts as none: 10 / 2 = 5 back, leaving 5.
        QTest::newRow("largura negativa") << 2.0 << -3.0 << 20.0 << 5.0;
    }
    void devolucao_ao_pedido()
    {
        QFETCH(double, comprimento);
        QFETCH(double, largura);
        QFETCH(double, seli_qty);
        QFETCH(double, faturado);
        documento(SAI);
        estoque(P1, A1, 50);
        // The default billed 10 and share 10 of venda, with the case's measures and quantity.
        venda(comprimento, largura, seli_qty);
        QVERIFY(cancelar());
        QCOMPARE(numero(u"SELECT seli_qty_faturado FROM Sell_Order_Iten"_s), faturado);
    }

    // What the document billed or delivered comes back with its thousandths: the buy order and
    // the buyer account their quantities, the sales-order item the billed quantity over its
    // measures as stored (four decimals), the quotient rounded to the nearest thousandth.
    void devolucao_em_milesimos_data()
    {
        // Share given back, measures, billed before, and what must remain billed after.
        QTest::addColumn<double>("qtde");
        QTest::addColumn<double>("comprimento");
        QTest::addColumn<double>("largura");
        QTest::addColumn<double>("faturado");
        QTest::addColumn<double>("resta");
        QTest::newRow("1.239 sem medidas") << 1.239 << 0.0 << 0.0 << 1.239 << 0.0;
        QTest::newRow("2.345 sem medidas") << 2.345 << 0.0 << 0.0 << 2.345 << 0.0;
        QTest::newRow("1.239 em 0,5 x 2") << 1.239 << 0.5 << 2.0 << 1.239 << 0.0;
        // 5.01 / 2.505 = 2 exactly, as the stored four-decimal length gives it: 3 - 2 = 1.
        QTest::newRow("comprimento lido com quatro casas") << 5.01 << 2.505 << 0.0 << 3.0 << 1.0;
        // 1 / 3 = 0.333..., rounded to 0.333: 1 - 0.333 = 0.667.
        QTest::newRow("quociente arredondado na terceira casa") << 1.0 << 3.0 << 0.0 << 1.0 << 0.667;
        // 0.6666... and 1.0005: cutting would give back 0.666 and 1.000.
        QTest::newRow("arredondado acima do corte") << 2.0 << 3.0 << 0.0 << 1.0 << 0.333;
        // 2.001 / 2 = 1.0005 rounds half up to 1.001, leaving 2 - 1.001 = 0.999.
        QTest::newRow("meio milésimo") << 2.001 << 2.0 << 0.0 << 2.0 << 0.999;
    }
    void devolucao_em_milesimos()
    {
        QFETCH(double, qtde);
        QFETCH(double, comprimento);
        QFETCH(double, largura);
        QFETCH(double, faturado);
        QFETCH(double, resta);
        // One literal for the share, the buy order and the buyer account, so all three hold
        // exactly the same digits.
        const QString q = mod_Coletor::value_text(qtde);
        documento(SAI);
        estoque(P1, A1, 50);
        // The item billed the case's quantity, of which the document billed qtde.
        venda(comprimento, largura, 20, A1, 20, faturado, qtde);
        db->exec(u"INSERT INTO Buy_Order_Iten (buoi_pkey, buoi_qty, buoi_deli_qty) VALUES "
                 u"('{B0000000-0000-4000-8000-000000000001}', 5, %1)"_s.arg(q));
        db->exec(u"INSERT INTO Fiscal_Document_Out_Item_Buy_Order_Item (fooi_pkey, fooi_fiou_fkey, fooi_buoi_fkey, "
                 u"fooi_qty) VALUES (NEWID(), '%1', '{B0000000-0000-4000-8000-000000000001}', %2)"_s.arg(DOC, q));
        db->exec(u"INSERT INTO Buyer_Account_Iten (buai_pkey, buai_qty_fechado) VALUES "
                 u"('{BA000000-0000-4000-8000-000000000001}', %1)"_s.arg(q));
        db->exec(u"INSERT INTO Fiscal_Document_Out_Buyer_Account (fiba_pkey, fiba_fiou_fkey, fiba_buai_fkey, "
                 u"fiba_qty) VALUES (NEWID(), '%1', '{BA000000-0000-4000-8000-000000000001}', %2)"_s.arg(DOC, q));

        QVERIFY(cancelar());

        // Every result is compared in whole thousandths: the buy order and buyer account must
        // reach exactly 0.
        const auto milesimos = [&](const QString& sql) { return std::llround(numero(sql) * 1000); };
        QCOMPARE(milesimos(u"SELECT buoi_deli_qty FROM Buy_Order_Iten"_s), 0LL);
        QCOMPARE(milesimos(u"SELECT buai_qty_fechado FROM Buyer_Account_Iten"_s), 0LL);
        QCOMPARE(milesimos(u"SELECT seli_qty_faturado FROM Sell_Order_Iten"_s), std::llround(resta * 1000));
    }

    // A sales-order item after its document is cancelled, in whole thousandths: the share over
    // the item's measures, rounded, is taken back without passing 0 on the item's side; the
    // cancellation and both audits reserve the same pending quantity; billing that quantity
    // again through the reservation leaves nothing reserved and nothing pending.
    void pedido_em_milesimos_data()
    {
        // Item quantities and measures as SQL literals, with the expected billed remainder and
        // reservation in thousandths.
        QTest::addColumn<QString>("qtde");
        QTest::addColumn<QString>("faturado");
        QTest::addColumn<QString>("fise");
        QTest::addColumn<QString>("comprimento");
        QTest::addColumn<QString>("largura");
        QTest::addColumn<QString>("outra");
        QTest::addColumn<qint64>("resta");
        QTest::addColumn<qint64>("reservado");
        // 1 / 3 = 0.333 back: 667 stays billed and 333 are pending and reserved.
        QTest::newRow("1 peça de 3 m") << u"1"_s << u"1"_s << u"1"_s << u"3"_s << u"0"_s << QString() << 667LL << 333LL;
        // No measures: 10 - 1.239 = 8.761 stays, and 1.239 is reserved.
        QTest::newRow("parte de 1.239 sem medidas")
            << u"10"_s << u"10"_s << u"1.239"_s << u"0"_s << u"0"_s << QString() << 8761LL << 1239LL;
        // 2.5 / 0.75 = 3.333...; rounded, 3.333 come back: 6.667 stay, 3.333 reserved.
        QTest::newRow("2,5 m a 0,75 m") << u"10"_s << u"10"_s << u"2.5"_s << u"0.75"_s << u"0"_s << QString() << 6667LL
                                        << 3333LL;
        // 5.01 / 2.505 = 2: both pieces come back and both are reserved.
        QTest::newRow("2 peças de 2,505 m")
            << u"2"_s << u"2"_s << u"5.01"_s << u"2.505"_s << u"0"_s << QString() << 0LL << 2000LL;
        // 0.1235 / 0.1235 = 1, the whole item.
        QTest::newRow("1 peça de 0,1235 m")
            << u"1"_s << u"1"_s << u"0.1235"_s << u"0.1235"_s << u"0"_s << QString() << 0LL << 1000LL;
        // Another document billed the other 2 pieces, so of 4 billed 2 stay and 2 are reserved.
        QTest::newRow("duas notas de 2 peças de 2,505 m, uma cancelada")
            << u"4"_s << u"4"_s << u"5.01"_s << u"2.505"_s << u"0"_s << u"5.01"_s << 2000LL << 2000LL;
        // 1 / (0.3 x 0.7) = 4.7619...; rounded, 4.762 come back: 5.238 stay and 4.762 are
        // reserved.
        QTest::newRow("1 m² em 0,3 x 0,7")
            << u"10"_s << u"10"_s << u"1"_s << u"0.3"_s << u"0.7"_s << QString() << 5238LL << 4762LL;
        // 2 would come back from 1 billed: the billed quantity stops at 0 and the 2 ordered are
        // reserved.
        QTest::newRow("devolução acima do faturado para em 0")
            << u"2"_s << u"1"_s << u"5.01"_s << u"2.505"_s << u"0"_s << QString() << 0LL << 2000LL;
        // The negative item's billed -1 stops at 0 and nothing is reserved.
        QTest::newRow("item negativo para em 0")
            << u"-2"_s << u"-1"_s << u"5.01"_s << u"2.505"_s << u"0"_s << QString() << 0LL << 0LL;
    }
    void pedido_em_milesimos()
    {
        QFETCH(QString, qtde);
        QFETCH(QString, faturado);
        QFETCH(QString, fise);
        QFETCH(QString, comprimento);
        QFETCH(QString, largura);
        QFETCH(QString, outra);
        QFETCH(qint64, resta);
        QFETCH(qint64, reservado);
        documento(SAI);
        estoque(P1, A1, 50);
        item_de_pedido(qtde, faturado, fise, comprimento, largura, outra);

        // The cancellation itself must leave the expected remainder and reservation.
        QVERIFY(cancelar());
        QCOMPARE(em_milesimos(u"SELECT seli_qty_faturado FROM Sell_Order_Iten"_s), resta);
        QCOMPARE(reservado_do_item(), reservado);
        // Both audits must agree with what the cancellation reserved.
        auditar();
        QCOMPARE(reservado_do_item(), reservado);
        // Nothing to bill again when nothing is reserved.
        if (reservado == 0)
            return;

        // Billed again through the reservation, as the suite bills a sales order.
        Movimento m;
        m.tipo = SAI;
        // The reservation, taken back out of thousandths, is the quantity billed again.
        m.qtde = double(reservado) / 1000;
        m.seli = SELI1;
        m.data = t0().addDays(1);
        QVERIFY(mover(m));
        // The test adds the billed quantity itself, as the suite bills a sales order.
        db->exec(u"UPDATE Sell_Order_Iten SET seli_qty_faturado = seli_qty_faturado + %1"_s.arg(
            mod_Coletor::value_text(m.qtde)));
        // The exit through the item consumed the reservation down to 0, and the audits must not
        // put any back.
        QCOMPARE(reservado_do_item(), 0LL);
        auditar();
        QCOMPARE(reservado_do_item(), 0LL);
        // Ordered minus billed is 0: nothing remains pending.
        QCOMPARE(em_milesimos(u"SELECT seli_qty - seli_qty_faturado FROM Sell_Order_Iten"_s), 0LL);
    }

    // The quantity given back over many shares and measures, against the quotient of the stored
    // decimals taken as exact fractions and rounded to the nearest thousandth (halves up); with
    // no measure, the share cut to three.
    void quociente_exato()
    {
        struct Caso
        {
            qint64 f, c, l; // ten-thousandths
        };
        // Fixed cases: exact quotients, halves, a share with no measure, and the extremes of share
        // and measure.
        QList<Caso> casos { { 50100, 25050, 0 }, { 20010, 20000, 0 }, { 1235, 1235, 0 },     { 10000, 30000, 0 },
                            { 20000, 30000, 0 }, { 25000, 7500, 0 },  { 10000, 3000, 7000 }, { 12345, 0, 0 },
                            { 12345, 0, 5 },     { 1, 9999, 9999 },   { 999999, 1, 1 } };
        // A fixed seed, so the 389 random cases added below are the same on every run.
        QRandomGenerator gerador(20260315);
        // One measure in four is 0; the rest lie between 0.0001 and 9.9999.
        const auto medida = [&] { return gerador.bounded(4) == 0 ? 0 : qint64(gerador.bounded(1, 100000)); };
        // Shares lie between 0.0001 and 99.9999.
        while (casos.size() < 400)
            casos << Caso { qint64(gerador.bounded(1, 1000000)), medida(), medida() };
        // Writes ten-thousandths with four decimal places: 25050 becomes 2.5050.
        const auto texto = [](qint64 v) { return u"%1.%2"_s.arg(v / 10000).arg(v % 10000, 4, 10, QChar(u'0')); };

        documento(SAI);
        db->exec(u"INSERT INTO Sell_Order (selo_pkey, selo_moty_fkey) VALUES ('%1', 'SAI')"_s.arg(SELO));
        // A distinct item key per case, built from its index.
        const auto chave
            = [](qsizetype i) { return u"{5E2%1-0000-4000-8000-000000000000}"_s.arg(i, 5, 10, QChar(u'0')); };
        for (qsizetype i = 0; i < casos.size(); ++i) {
            // No warehouse, so only the billed quantity changes; billed far above any quotient, so
            // that none stops at 0.
            db->exec(
                u"INSERT INTO Sell_Order_Iten (seli_pkey, seli_selo_fkey, seli_prod_fkey, seli_almx_fkey, "
                u"seli_qty, seli_qty_total, seli_qty_faturado, seli_qty_cancelado, seli_comprimento, "
                u"seli_largura) VALUES ('%1', '%2', '%3', NULL, 100000000000, 100000000000, 100000000000, 0, %4, %5)"_s
                    .arg(chave(i), SELO, P1, texto(casos[i].c), texto(casos[i].l)));
            // Each item gets its share of the one document, so a single cancellation checks all
            // 400.
            db->exec(u"INSERT INTO Fiscal_Document_Out_Sell_Order (fise_pkey, fise_fiou_fkey, fise_selo_fkey, "
                     u"fise_seli_fkey, fise_qty) VALUES (NEWID(), '%1', '%2', '%3', %4)"_s.arg(DOC, SELO, chave(i),
                                                                                               texto(casos[i].f)));
        }
        // One cancellation gives back every share at once.
        QVERIFY(cancelar());

        for (qsizetype i = 0; i < casos.size(); ++i) {
            const Caso& k = casos[i];
            // The share and measures as exact fractions, so the expectation carries no binary
            // rounding.
            mpq_class quociente(mpz_class(static_cast<long>(k.f)), mpz_class(10000));
            if (k.c > 0)
                quociente /= mpq_class(mpz_class(static_cast<long>(k.c)), mpz_class(10000));
            if (k.l > 0)
                quociente /= mpq_class(mpz_class(static_cast<long>(k.l)), mpz_class(10000));
            // Into thousandths; adding one half before the floor below rounds halves up, while
            // with no measure the share is simply cut.
            quociente *= 1000;
            if (k.c > 0 || k.l > 0)
                quociente += mpq_class(1, 2);
            quociente.canonicalize();
            mpz_class devolvido;
            // Floor of numerator over denominator: 0.6666... plus one half gives 1.1666...,
            // floored to 1 returned thousandth... scaled as the quotient already is.
            mpz_fdiv_q(devolvido.get_mpz_t(), quociente.get_num_mpz_t(), quociente.get_den_mpz_t());
            // Billed 100000000000 is 10^14 thousandths; what remains is that minus what came back.
            const qint64 esperado = 100000000000000LL - devolvido.get_si();
            QCOMPARE(
                em_milesimos(u"SELECT seli_qty_faturado FROM Sell_Order_Iten WHERE seli_pkey = '%1'"_s.arg(chave(i))),
                esperado);
        }
    }

    // A share beyond what a quantity column holds, or a quotient beyond it, stops the cancellation
    // with an error, everything as it was; a quotient near that bound goes through exactly.
    void quantidade_fora_da_coluna_data()
    {
        // Share and length as literals, whether the cancellation goes through, and the remainder
        // when it does.
        QTest::addColumn<QString>("fise");
        QTest::addColumn<QString>("comprimento");
        QTest::addColumn<bool>("aceita");
        QTest::addColumn<qint64>("resta");
        // A share of 1e20 does not fit the quantity column.
        QTest::newRow("parte além da coluna") << u"1e20"_s << u"0"_s << false << 0LL;
        // 99999999999999 / 0.0001 is far past what the column holds.
        QTest::newRow("quociente além da coluna") << u"99999999999999"_s << u"0.0001"_s << false << 0LL;
        // 99999.9999 / 0.0001 = 999999999 back from 1000000000 billed leaves 1, that is 1000
        // thousandths.
        QTest::newRow("quociente grande que cabe") << u"99999.9999"_s << u"0.0001"_s << true << 1000LL;
    }
    void quantidade_fora_da_coluna()
    {
        QFETCH(QString, fise);
        QFETCH(QString, comprimento);
        QFETCH(bool, aceita);
        QFETCH(qint64, resta);
        documento(SAI);
        estoque(P1, A1, 50);
        // Billed 1000000000 so that only the size of the quotient decides.
        item_de_pedido(u"1000000000"_s, u"1000000000"_s, fise, comprimento, u"0"_s);
        const auto antes = digestos(*db);
        QString erro;
        try {
            // An exception skips the comparison and is kept below; a plain false would fail the
            // test here.
            QCOMPARE(cancelar(), true);
        } catch (const platform::Error& e) {
            erro = e.description();
        }
        // Even on an error the transaction must be closed.
        QVERIFY(!mod_Coletor::gbTransacao_Aberta);
        if (!aceita) {
            // The error must name the quantity column, and every table stays as it was.
            QVERIFY2(erro.contains(u"coluna de quantidades"_s), qPrintable(erro));
            QCOMPARE(tabelas_alteradas(antes, digestos(*db)), QStringList());
            return;
        }
        QCOMPARE(erro, QString());
        QCOMPARE(em_milesimos(u"SELECT seli_qty_faturado FROM Sell_Order_Iten"_s), resta);
    }

    // The reservation is cleared and re-made for what the item still lacks; an item with
    // nothing pending keeps it at 0, one without a warehouse keeps what it had, one whose
    // reservation cannot be made stops the cancellation and says so once everything is undone.
    void reservas_do_pedido_data()
    {
        // The item's total, its warehouse, the cancellation's answer, the reserved sum after and
        // the warnings shown.
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("almx");
        QTest::addColumn<bool>("resultado");
        QTest::addColumn<double>("reservado");
        QTest::addColumn<QStringList>("avisos");
        // Total 25 with billing back to 0: the reservation of 3 is cleared and made again for 25.
        QTest::newRow("pendente") << 25.0 << A1 << true << 25.0 << QStringList();
        // A total of 0 leaves nothing pending, so the reservation ends at 0.
        QTest::newRow("nada pendente") << 0.0 << A1 << true << 0.0 << QStringList();
        // An item with a blank warehouse keeps the 3 it had.
        QTest::newRow("sem almoxarifado") << 25.0 << QString() << true << 3.0 << QStringList();
        // ZZ has no stock row, so the reservation cannot be made: refused, the 3 stay, and the
        // warning comes once.
        QTest::newRow("reserva recusada") << 25.0 << u"ZZ"_s << false << 3.0 << QStringList { kAvisoReservaPedido };
    }
    void reservas_do_pedido()
    {
        QFETCH(double, total);
        QFETCH(QString, almx);
        QFETCH(bool, resultado);
        QFETCH(double, reservado);
        QFETCH(QStringList, avisos);
        documento(SAI);
        estoque(P1, A1, 50);
        // The item of 20 ordered, total per case, billed 10 by the document.
        venda(0, 0, 20, almx, total);
        const auto antes = digestos(*db);
        QCOMPARE(cancelar(), resultado);
        QCOMPARE(numero(u"SELECT SUM(stol_qty) FROM Stock_Lock"_s), reservado);
        QCOMPARE(anfitriao->avisos, avisos);
        // No warning was shown while a transaction was open: the message waits until everything is
        // undone.
        QCOMPARE(anfitriao->avisos_em_transacao, 0);
        // A refusal leaves every table as it was.
        if (!resultado)
            QCOMPARE(tabelas_alteradas(antes, digestos(*db)), QStringList());
    }

    // Giving back is off: sales order, buyer account and reservation keep their quantities, but
    // the links from the document to them are removed.
    void sem_devolucao_ao_pedido()
    {
        documento_completo();
        QString selo;
        QVERIFY(cancelar(false, &selo));
        // No sales order is handed back when nothing was given to it.
        QCOMPARE(selo, QString());
        QCOMPARE(numero(u"SELECT seli_qty_faturado FROM Sell_Order_Iten"_s), 10.0);
        QCOMPARE(numero(u"SELECT buai_qty_fechado FROM Buyer_Account_Iten"_s), 9.0);
        QCOMPARE(numero(u"SELECT SUM(stol_qty) FROM Stock_Lock"_s), 3.0);
        QCOMPARE(contar(u"SELECT COUNT(*) FROM Fiscal_Document_Out_Sell_Order"_s), 0);
        QCOMPARE(contar(u"SELECT COUNT(*) FROM Fiscal_Document_Out_Buyer_Account"_s), 0);
    }

    // Production's answer: nothing to reserve is no failure; a reservation undone is, and says
    // so once everything is undone.
    void empenho_de_ordens_data()
    {
        // Production's answer as an int, the cancellation's result and the warnings expected.
        QTest::addColumn<int>("resposta");
        QTest::addColumn<bool>("resultado");
        QTest::addColumn<QStringList>("avisos");
        QTest::newRow("reservou") << int(EmpenhoFalso::Resposta::Sim) << true << QStringList();
        QTest::newRow("nada a reservar") << int(EmpenhoFalso::Resposta::NadaAReservar) << true << QStringList();
        QTest::newRow("desfeito") << int(EmpenhoFalso::Resposta::Desfeito) << false
                                  << QStringList { kAvisoReservaOrdem };
    }
    void empenho_de_ordens()
    {
        QFETCH(int, resposta);
        QFETCH(bool, resultado);
        QFETCH(QStringList, avisos);
        // Takes effect at once, since the installed call reads the member on each call.
        empenho.resposta = EmpenhoFalso::Resposta(resposta);
        documento_completo();
        const auto antes = digestos(*db);
        QCOMPARE(cancelar(), resultado);
        // Two orders asked on success; an undone reservation stops at the first one.
        QCOMPARE(empenho.chamadas.size(), resultado ? 2 : 1);
        QCOMPARE(anfitriao->avisos, avisos);
        QCOMPARE(anfitriao->avisos_em_transacao, 0);
        // A failure must leave every table as it was; a success marks the document cancelled
        // (status 6).
        if (!resultado)
            QCOMPARE(tabelas_alteradas(antes, digestos(*db)), QStringList());
        else
            QCOMPARE(numero(u"SELECT COUNT(*) FROM Fiscal_Document_Out WHERE fiou_stat = '6'"_s), 1.0);
    }

    // A movement that cannot be removed ends the cancellation with everything as it was, the
    // caller's own work included.
    void remocao_de_movimento_falha()
    {
        documento_completo();
        // Snapshot is taken after this deletion, so the removal counts as part of the starting
        // state.
        db->exec(u"DELETE FROM Account_ToReceive_Renegotiation"_s);
        const auto antes = digestos(*db);
        mod_Coletor::gobjConexao = std::make_unique<MovimentoQueNaoSai>(std::move(mod_Coletor::gobjConexao));
        {
            // The caller's own open level, with a write of its own that must also be undone when
            // the cancellation fails inside it.
            mod_Coletor::NivelTransacao chamador;
            mod_Coletor::Executar_SQL(u"UPDATE Product SET prod_desc = 'DO CHAMADOR'"_s);
            QVERIFY(!cancelar());
        }
        // The warning names the movement that would not go.
        QCOMPARE(anfitriao->avisos, QStringList { kAvisoMovimento });
        // Product's update by the caller is gone too: nothing at all changed.
        QCOMPARE(tabelas_alteradas(antes, digestos(*db)), QStringList());
    }

    // On the server the bank movements' table is locked right after the begin, before the kardex.
    void ordem_dos_bloqueios()
    {
        documento_completo();
        // A bank account for the bank movement below, which R1-001 is then linked to.
        db->exec(u"INSERT INTO Bank_Account (bacc_pkey) VALUES ('BCO1')"_s);
        Cls_FinanceMoviment fin;
        QString bamo;
        QVERIFY(fin.Add_Bank_Moviment(false, u"2026-03-09"_s, u"BCO1"_s, QString(), Currency::from_text(u"30"_s), 1,
                                      u"h"_s, false, nullptr, bamo, QString(), QString(), QString(), QString(), true));
        // Ties R1's first movement to the bank movement, so the cancellation must remove it too.
        db->exec(u"UPDATE Account_ToReceive_Moviment SET remo_bamo_fkey = '%1' WHERE remo_pkey = 'R1-001'"_s.arg(bamo));
        testsupport::ConexaoGravadora& gravadora = testsupport::gravar_conexao_compartilhada(true);
        QVERIFY(cancelar());
        // Index of the first recorded statement containing the text, or -1 when none does.
        const auto primeiro = [&](const QString& trecho) {
            for (qsizetype i = 0; i < gravadora.comandos.size(); ++i)
                if (gravadora.comandos[i].contains(trecho))
                    return i;
            return qsizetype(-1);
        };
        // The bank movements' table must be locked inside the transaction and before the ledger's
        // lock.
        const qsizetype banco = primeiro(u"Bank_Account_Moviment WITH (TABLOCKX, HOLDLOCK)"_s);
        QVERIFY(banco >= 0);
        // A missing ledger lock gives -1 here, which fails the comparison as well.
        QVERIFY(banco < primeiro(u"Kardex WITH (TABLOCKX)"_s));
        QVERIFY(gravadora.em_transacao.value(banco));
        // The titles' collection files are read again under the lock hints, after the bank's lock.
        const qsizetype cnab = primeiro(u"CNAB_File_Tore WITH (UPDLOCK, HOLDLOCK)"_s);
        QVERIFY(cnab > banco);
        QVERIFY(gravadora.em_transacao.value(cnab));
        // The bank movement linked through R1-001 is removed with it.
        QCOMPARE(contar(u"SELECT COUNT(*) FROM Bank_Account_Moviment"_s), 0);
    }

    // A cancellation and another terminal's exit of the same product from the same warehouse, at
    // one instant on one file: both land, and the stock row is the ledger's last balance. Two
    // terminals cancelling the document at once: one cancels, the other is refused, and the stock
    // comes back once.
    void cancelamento_e_saida_ao_mesmo_tempo_data()
    {
        // The other terminal's part, the sorted outputs, the final stock and the count of reversal
        // rows.
        QTest::addColumn<QString>("outro");
        QTest::addColumn<QStringList>("respostas");
        QTest::addColumn<double>("estoque");
        QTest::addColumn<int>("estornos");
        // Both land: 50 + 10 back - 5 out = 55, with one reversal.
        QTest::newRow("saída") << u"sai"_s << QStringList { u"1"_s, u"1"_s } << 55.0 << 1;
        // Only one cancellation succeeds, so the stock comes back once to 60 and one reversal row
        // is written.
        QTest::newRow("outro cancelamento") << u"cancela"_s << QStringList { u"0"_s, u"1"_s } << 60.0 << 1;
    }
    void cancelamento_e_saida_ao_mesmo_tempo()
    {
        QFETCH(QString, outro);
        QFETCH(QStringList, respostas);
        QFETCH(double, estoque);
        QFETCH(int, estornos);
        // The folder holds the database file and the barrier and is removed at the end of the
        // test.
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(u"nf.db"_s);
        database::create_database(arquivo).reset();
        // The file is seeded by a terminal of its own, with a document of 10 of P1 out of A1 that
        // left 50.
        QCOMPARE(testsupport::trabalhar_como_terminal(arquivo,
                                                      [] {
                                                          for (const QString& s :
                                                               { u"INSERT INTO Product (prod_pkey, prod_desc, "
                                                                 u"prod_fal3_fkey, prod_service) VALUES "
                                                                 u"('P000000000000001', 'CHAPA', '01000001', 0)"_s,
                                                                 u"INSERT INTO Almoxarifados (almx_pkey, almx_desc) "
                                                                 u"VALUES ('A1', 'EXPEDICAO')"_s,
                                                                 u"INSERT INTO Moviment_Type (moty_pkey, moty_tipo, "
                                                                 u"moty_movi_esto) VALUES ('SAI', 'S', 1)"_s,
                                                                 u"INSERT INTO fiscal_series (seri_pkey, seri_modelo) "
                                                                 u"VALUES ('1', '55')"_s,
                                                                 u"INSERT INTO Fiscal_Document_Out (fiou_pkey, "
                                                                 u"fiou_docu_numb, fiou_moty_fkey, fiou_seri, "
                                                                 u"fiou_stat) VALUES ('%1', '000777', 'SAI', '1', "
                                                                 u"'1')"_s.arg(DOC),
                                                                 u"INSERT INTO Stock (stoc_pkey, stoc_ente, stoc_site, "
                                                                 u"stoc_prod_fkey, stoc_almx_fkey, stoc_seri_numb, "
                                                                 u"stoc_actu_qty, stoc_lock_qty) VALUES (NEWID(), "
                                                                 u"'01', '001', 'P000000000000001', 'A1', '0', 50, "
                                                                 u"0)"_s,
                                                                 u"INSERT INTO Kardex (kard_pkey, kard_data, "
                                                                 u"kard_moty_fkey, kard_tipo, kard_prod_fkey, "
                                                                 u"kard_almx_fkey, kard_qtde, kard_actu_qtde, "
                                                                 u"kard_lock_qtde, kard_custo, kard_custo_medio) "
                                                                 u"VALUES (1, '2026-03-09 10:00:00', 'SAI', 'S', "
                                                                 u"'P000000000000001', 'A1', 10, 50, 0, 8, 8)"_s,
                                                                 u"INSERT INTO Fiscal_Document_Out_Item (fiot_pkey, "
                                                                 u"fiot_fiou_fkey, fiot_prod_fkey, fiot_qty, "
                                                                 u"fiot_kard_fkey) VALUES ('%1', '%2', "
                                                                 u"'P000000000000001', 10, 1)"_s.arg(IT1, DOC) })
                                                              mod_Coletor::Executar_SQL(s);
                                                      }),
                 0);
        const QString barreira = pasta.filePath(u"barreira"_s);
        // Terminal 0 always cancels; terminal 1 plays the case's other part.
        testsupport::Terminais terminais(
            kVariavel, 2, [&](int i) { return arquivo + u'|' + barreira + u'|' + (i == 0 ? u"cancela"_s : outro); });
        const QStringList falhas = terminais.esperar();
        QVERIFY2(falhas.isEmpty(), qPrintable(falhas.join(u'\n')));
        // Process output order is not fixed, so outputs are sorted before comparing.
        QStringList saidas = terminais.saidas();
        saidas.sort();
        QCOMPARE(saidas, respostas);
        // A fresh connection to the file once both processes have ended.
        auto c = platform::db::open_embedded(arquivo, platform::db::EmbeddedOpen::Existing);
        database::prepare_embedded(*c);
        QCOMPARE(c->execute(u"SELECT stoc_actu_qty FROM Stock"_s).fields(0).toDouble(), estoque);
        // The last ledger row's balance plus its reserved quantity must be the stock row.
        QCOMPARE(c->execute(u"SELECT TOP 1 kard_actu_qtde + kard_lock_qtde FROM Kardex ORDER BY kard_data DESC, "
                            u"kard_orde DESC"_s)
                     .fields(0)
                     .toDouble(),
                 estoque);
        QCOMPARE(c->execute(u"SELECT COUNT(*) FROM Kardex WHERE kard_tipo = 'C'"_s).fields(0).toInt(), estornos);
        // The document ends cancelled in both cases.
        QCOMPARE(c->execute(u"SELECT fiou_stat FROM Fiscal_Document_Out"_s).fields(0).toString(), u"6"_s);
    }

    // Whatever statement fails (one inside a recalculation too, whose critical exit is
    // recorded), every table is as it was, with or without a caller's transaction, and also when
    // the caller asked for no transaction of the cancellation's own (there every tenth statement
    // fails, which is enough to see writes left behind).
    void falha_em_cada_comando_data()
    {
        // Whether a caller's level is open, whether the cancellation is asked for its own
        // transaction, and the step between failing statements.
        QTest::addColumn<bool>("chamador");
        QTest::addColumn<bool>("transacao_propria");
        QTest::addColumn<int>("passo");
        QTest::newRow("sozinho") << false << true << 1;
        QTest::newRow("na transação do chamador") << true << true << 1;
        QTest::newRow("sozinho, sem transação pedida") << false << false << 10;
    }
    void falha_em_cada_comando()
    {
        QFETCH(bool, chamador);
        QFETCH(bool, transacao_propria);
        QFETCH(int, passo);
        // Records critical exits so a failure inside a recalculation can be counted.
        stock::definir_saida_critica([this](const QString& m) { saidas_criticas << m; });
        // First a clean run on a fresh fixture, only to count the statements a full cancellation
        // runs.
        int comandos = 0;
        {
            documento_completo();
            testsupport::ConexaoGravadora& gravadora = testsupport::gravar_conexao_compartilhada();
            QVERIFY(cancelar());
            comandos = int(gravadora.comandos.size());
        }
        // At least 60 statements, so the loop below covers a real cancellation rather than an
        // early refusal.
        QVERIFY(comandos > 60);
        // The clean run must report no critical exit, so any counted later came from an injected
        // failure.
        QVERIFY(saidas_criticas.isEmpty());

        // The fixture is built once and copied back before each run: a fresh database for each
        // statement would spend the loop creating the schema.
        cleanup();
        // A fresh fixture for the loop, its state then copied aside.
        init();
        stock::definir_saida_critica([this](const QString& m) { saidas_criticas << m; });
        documento_completo();
        // Raw SQLite handle of the live connection, the one the backup copies from and back into.
        sqlite3* vivo = platform::db::sqlite_handle(*mod_Coletor::gobjConexao);
        sqlite3* copia = nullptr;
        QCOMPARE(sqlite3_open(":memory:", &copia), SQLITE_OK);
        // Closes the in-memory copy when the test leaves, on failure too.
        const std::unique_ptr<sqlite3, int (*)(sqlite3*)> fecha_copia(copia, sqlite3_close);
        copiar_banco(vivo, copia);
        const auto antes = digestos(*db);
        int criticas = 0;
        // Each run fails statement n, from the first up to the last the clean run counted.
        for (int n = 1; n <= comandos; n += passo) {
            // Every run starts from the same fixture the digests were taken of.
            copiar_banco(copia, vivo);
            auto falha = std::make_unique<FalhaNoComando>(std::move(mod_Coletor::gobjConexao), n);
            // Kept as a reference because ownership moves into the global connection on the next
            // line.
            FalhaNoComando& falhando = *falha;
            mod_Coletor::gobjConexao = std::move(falha);
            bool lancou = false;
            try {
                // Empty unless a caller's level is wanted; that level is dropped uncommitted when
                // the try block ends.
                std::optional<mod_Coletor::NivelTransacao> nivel;
                if (chamador)
                    nivel.emplace();
                QString selo;
                // The result is ignored: with a failing statement the cancellation must throw.
                Cls_Stock().Document_Out_Cancel(DOC, transacao_propria, true, selo);
            } catch (const std::exception&) {
                lancou = true;
            }
            // Unwraps before the checks, so they read the database directly and the next run wraps
            // again from scratch.
            mod_Coletor::gobjConexao = falhando.devolver();
            // The run number is shown when a check fails, to find the statement.
            QVERIFY2(lancou, qPrintable(QString::number(n)));
            QVERIFY2(!mod_Coletor::gbTransacao_Aberta, qPrintable(QString::number(n)));
            // Whichever statement failed, nothing of the cancellation or of the caller is left.
            QCOMPARE(tabelas_alteradas(antes, digestos(*db)), QStringList());
            QCOMPARE(anfitriao->cursores, anfitriao->ampulhetas);
            // Failures inside a recalculation show up here; at least one run must hit one.
            criticas += int(saidas_criticas.size());
            saidas_criticas.clear();
        }
        QVERIFY(criticas > 0);
    }
};

int main(int argc, char** argv)
{
    // Read before the application object, so a child process goes straight to its part of the
    // race.
    const QByteArray papel = qgetenv(kVariavel);
    QCoreApplication app(argc, argv);
    // A set variable means this process is one of the race's terminals, and its exit status is the
    // terminal's.
    if (!papel.isEmpty())
        return terminal(QString::fromUtf8(papel));
    // Otherwise the tests run normally.
    TestDocumentoSaida teste;
    return QTest::qExec(&teste, argc, argv);
}

#include "tst_documento_saida.moc"
