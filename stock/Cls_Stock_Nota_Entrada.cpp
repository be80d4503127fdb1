// Removal of a received invoice, or of one of its items: the receipt undone (accounting,
// stock by reversal rows, buy orders, lots, the rows that hang on the item) and, with its last
// item, the invoice with its own rows and, when the setting says so, its payables.

#include "core/mod_Coletor.h"
#include "core/valores.h"
#include "finance/Cls_FinanceMoviment.h"
#include "finance/financeiro_comum.h"
#include "stock/Anfitriao_Estoque.h"
#include "stock/Cls_Stock.h"
#include "stock/Cls_Stock_Interno.h"
#include "stock/Sentido_No_Saldo.h"

#include <QLoggingCategory>
#include <cmath>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using platform::db::Recordset;
using stock::detalhe::cortar;
using stock::detalhe::sql;
using stock::detalhe::valor;
using stock::detalhe::vazio;

namespace {

Q_LOGGING_CATEGORY(lcNotaEntrada, "coletor.estoque.nota_entrada")

const QString kOrigem = u"Cls_Stock.Document_In_Cancel()"_s;

const QString kMensagemRqd = u"A nota fiscal de entrada não pode ser excluída porque um ou mais itens possui RQD "
                             u"(Registro da Qualidade da Disposição) atrelado a ele."_s;
const QString kMensagemQuarentena
    = u"A nota fiscal de entrada não pode ser excluída porque um ou mais itens já foram liberados no processo de "
      u"quarentena. Somente após estorno dessa liberação será possível excluir a nota fiscal."_s;

// The consignment return of one customer's database, and the family it applies to.
const QString kMotyRetornoConsignacao = u"010079"_s;
const QString kFamiliaConsignacao = u"01460101"_s;
const QString kMemoRetornoConsignacao = u"SISTEMA: CANCELAMENTO DE RETORNO AUTOMÁTICO DE CONSIGNAÇÃO"_s;

// The hourglass while the removal runs, the arrow back on every way out.
class Ampulheta
{
public:
    Ampulheta()
        : m_anfitriao(stock::anfitriao())
    {
        if (m_anfitriao)
            m_anfitriao->ampulheta();
    }
    ~Ampulheta() { restaurar(); }
    Ampulheta(const Ampulheta&) = delete;
    Ampulheta& operator=(const Ampulheta&) = delete;

    void restaurar()
    {
        if (m_anfitriao)
            m_anfitriao->cursor_padrao();
        m_anfitriao = nullptr;
    }

    // The arrow first, then the warning the operator must read.
    void avisar(const QString& mensagem)
    {
        restaurar();
        qCWarning(lcNotaEntrada).noquote() << mensagem;
        if (stock::AnfitriaoEstoque* anfitriao = stock::anfitriao())
            anfitriao->avisar(mensagem);
    }

private:
    stock::AnfitriaoEstoque* m_anfitriao;
};

struct ItemNota
{
    QString pkey;
    QVariant id;
    QString produto;
    double qtde = 0;
    QVariant pendente;
    double tamanho = 0;
    double custo = 0;
    QString kard;
    QString moty;
};

// A quantity of goods in whole thousandths, cut as the ledger's row cuts it.
qint64 milesimos(const QVariant& v)
{
    return mod_Coletor::Inteiro_64(cortar(v, 3) * 1000.0, u"Cls_Stock.milesimos()"_s);
}

// What the removal takes out of the stock of an item: what was received less what is still
// pending (a NULL pending counts 0), both in thousandths as the entry's row recorded them, so
// that an item all pending takes nothing and no thousandth of one is left or taken twice.
qint64 retirado_do_item(const ItemNota& item)
{
    return milesimos(QVariant(item.qtde)) - milesimos(item.pendente);
}

// The items to remove: the invoice's, or the one named of it. Read inside the level, under the
// server's lock hints, so that no other terminal changes them before the removal ends.
std::vector<ItemNota> itens_da_nota(const QString& nota, const QString& item, bool travar)
{
    QString texto = u"SELECT fiit_pkey, fiit_id, fiit_prod_fkey, fiit_qty, fiit_qtde_pend, fiit_tamanho, "
                    u"fiit_unit_cust, fiit_kard_fkey, fiit_moty_fkey FROM Fiscal_Document_In_Item"_s
        + (travar ? u" WITH (UPDLOCK, HOLDLOCK)"_s : QString()) + u" WHERE fiit_fiin_fkey = ?"_s;
    QVariantList params { nota };
    if (!item.isEmpty()) {
        texto += u" AND fiit_pkey = ?"_s;
        params << item;
    }
    std::vector<ItemNota> itens;
    for (Recordset rs = sql(texto, params); !rs.eof(); rs.move_next())
        itens.push_back({ core::texto(rs.fields(0)), rs.fields(1), core::texto(rs.fields(2)),
                          core::numero(rs.fields(3)), rs.fields(4), core::numero(rs.fields(5)),
                          core::numero(rs.fields(6)), core::aparar(core::texto(rs.fields(7))),
                          core::aparar(core::texto(rs.fields(8))) });
    return itens;
}

bool tem_rqd(const QString& nota)
{
    return core::numero(
               valor(u"SELECT COUNT(0) AS Total FROM RQD WITH (UPDLOCK, HOLDLOCK) INNER JOIN "
                     u"Fiscal_Document_In_Item ON rrqd_origem_fiit_fkey = fiit_pkey WHERE fiit_fiin_fkey = ?"_s,
                     { nota }))
        > 0;
}

// Whether a lot of an item has left quarantine: each lot's pending quantity against that lot's
// share of the item's entry (an item received in several lots has several shares). An item
// received without lots has no share by which its pending quantity could be told: any release
// of it on record counts, or its removal would take out of quarantine goods that already left
// and leave the released ones with no invoice behind them.
bool liberado_da_quarentena(Cls_Stock& estoque, const QString& nota)
{
    if (core::numero(valor(u"SELECT COUNT(0) AS Total FROM Historico_Quarentena WITH (UPDLOCK, HOLDLOCK) INNER JOIN "
                           u"Fiscal_Document_In_Item ON hsqr_fiit_fkey = fiit_pkey WHERE fiit_fiin_fkey = ?"_s,
                           { nota }))
        <= 0)
        return false;
    if (core::numero(valor(u"SELECT COUNT(0) AS Total FROM Fiscal_Document_In_Item INNER JOIN Historico_Quarentena ON "
                           u"hsqr_fiit_fkey = fiit_pkey WHERE fiit_fiin_fkey = ? AND NOT EXISTS (SELECT 1 FROM "
                           u"Kardex_Lote WHERE klot_kard_fkey = fiit_kard_fkey)"_s,
                           { nota }))
        > 0)
        return true;
    for (Recordset lotes = sql(u"SELECT fiit_prod_fkey, klot_lote_numero_fkey, fiit_pkey, SUM(klot_qtde) AS Parte "
                               u"FROM Fiscal_Document_In_Item INNER JOIN Kardex_Lote ON fiit_kard_fkey = "
                               u"klot_kard_fkey WHERE fiit_fiin_fkey = ? GROUP BY fiit_pkey, fiit_prod_fkey, "
                               u"klot_lote_numero_fkey"_s,
                               { nota });
         !lotes.eof(); lotes.move_next()) {
        const double pendente = estoque.Get_Saldo_Pendente_Quarentena(
            core::aparar(core::texto(lotes.fields(0))), core::aparar(core::texto(lotes.fields(1))),
            core::aparar(core::texto(lotes.fields(2))), QString());
        if (milesimos(QVariant(pendente)) != milesimos(lotes.fields(3)))
            return true;
    }
    return false;
}

// Whether a quarantine warehouse no longer holds what the removal would take out of it: goods
// released without naming the item leave no trace by it, only a stock (or a lot's balance) in
// quarantine smaller than the entries. The removal takes every item out of the warehouse's stock
// row, and a lotted one out of its lots too: both are checked, summed per warehouse, product and
// lot; read under the server's lock hints, so that it holds until the removal ends.
bool quarentena_sem_o_recebido(const QString& nota, const std::vector<ItemNota>& itens)
{
    struct Chave
    {
        QString almx;
        QString produto;
        QString lote;
        bool em_lote = false;
        bool operator<(const Chave& o) const
        {
            return std::tie(almx, produto, lote, em_lote) < std::tie(o.almx, o.produto, o.lote, o.em_lote);
        }
    };
    // Where each item of the invoice entered, when that is a quarantine, and its lot shares:
    // read once for the whole invoice, then taken for the items being removed.
    std::map<QString, QString> quarentena_do_item;
    for (Recordset rs = sql(u"SELECT fiit_pkey, kard_almx_fkey FROM Fiscal_Document_In_Item INNER JOIN Kardex ON "
                            u"kard_pkey = fiit_kard_fkey INNER JOIN Almoxarifados ON kard_almx_fkey = almx_pkey "
                            u"WHERE fiit_fiin_fkey = ? AND almx_quarentena = 1"_s,
                            { nota });
         !rs.eof(); rs.move_next())
        quarentena_do_item[core::texto(rs.fields(0))] = core::aparar(core::texto(rs.fields(1)));
    std::multimap<QString, std::pair<QString, QVariant>> lotes_do_item;
    for (Recordset rs = sql(u"SELECT fiit_pkey, klot_lote_numero_fkey, SUM(klot_qtde) AS Parte FROM "
                            u"Fiscal_Document_In_Item INNER JOIN Kardex_Lote ON klot_kard_fkey = fiit_kard_fkey "
                            u"WHERE fiit_fiin_fkey = ? GROUP BY fiit_pkey, klot_lote_numero_fkey"_s,
                            { nota });
         !rs.eof(); rs.move_next())
        lotes_do_item.emplace(core::texto(rs.fields(0)),
                              std::pair(core::aparar(core::texto(rs.fields(1))), rs.fields(2)));

    // In ten-thousandths, as the columns hold them: the stock moves by thousandths, so a
    // release of less than a hundredth still leaves less than the removal takes.
    std::map<Chave, qint64> retirado;
    const auto dez_milesimos = [](const QVariant& v) {
        return mod_Coletor::Inteiro_64(cortar(v, 4) * 10000, u"Cls_Stock.dez_milesimos()"_s);
    };
    for (const ItemNota& item : itens) {
        // Serial pieces leave the stock rows they entered, wherever those are.
        if (item.produto.mid(2, 6) == u"999999"_s || item.kard.isEmpty() || item.tamanho > 0)
            continue;
        const auto entrada = quarentena_do_item.find(item.pkey);
        if (entrada == quarentena_do_item.end() || entrada->second.isEmpty())
            continue;
        const QString& almx = entrada->second;
        // What the removal takes out of the stock row, lots or not.
        retirado[{ almx, item.produto, QString(), false }] += retirado_do_item(item) * 10;
        const auto [primeiro, ultimo] = lotes_do_item.equal_range(item.pkey);
        for (auto lote = primeiro; lote != ultimo; ++lote)
            retirado[{ almx, item.produto, lote->second.first, true }] += dez_milesimos(lote->second.second);
    }
    for (const auto& [chave, quantidade] : retirado) {
        const QVariant saldo = chave.em_lote
            ? valor(u"SELECT ISNULL(SUM(loax_saldo), 0) FROM Lote_Almoxarifado WITH (UPDLOCK, HOLDLOCK) WHERE "
                    u"loax_prod_fkey = ? AND loax_numero = ? AND loax_almx_fkey = ?"_s,
                    { chave.produto, chave.lote, chave.almx })
            : valor(u"SELECT ISNULL(SUM(stoc_actu_qty + stoc_lock_qty), 0) FROM Stock WITH (UPDLOCK, HOLDLOCK) "
                    u"WHERE stoc_prod_fkey = ? AND stoc_site = ? AND stoc_almx_fkey = ?"_s,
                    { chave.produto, mod_Coletor::gsSite, chave.almx });
        if (dez_milesimos(saldo) < quantidade)
            return true;
    }
    return false;
}

// Whether the removal will reach payables that have bank movements: then, on the server, the
// bank movements' table is locked before anything else, as every writer of them does.
bool apagara_titulos_com_banco(const QString& nota, const QString& item)
{
    if (mod_Coletor::Ler_Setting(u"ERP_FIIN_DROP_TOPA"_s) != u"1"_s)
        return false;
    if (!item.isEmpty()
        && valor(u"SELECT TOP 1 fiit_pkey FROM Fiscal_Document_In_Item WHERE fiit_fiin_fkey = ? AND fiit_pkey <> ?"_s,
                 { nota, item })
               .isValid())
        return false;
    return valor(u"SELECT TOP 1 pamo_pkey FROM Account_ToPay INNER JOIN Account_ToPay_Moviment ON pamo_topa_fkey = "
                 u"topa_pkey WHERE topa_fiin_fkey = ? AND pamo_bamo_fkey IS NOT NULL"_s,
                 { nota })
        .isValid();
}

// How an item's stock entry is undone, worked out before anything is written: the warehouse it
// entered (none: no stock reversal), the movement type of its reversal rows, and the automatic
// consignment return that goes back with it.
struct EstornoDoItem
{
    QString almx;
    QString moty;
    QVariant entrada;
    QVariant retorno;
    bool pecas = false;
};

EstornoDoItem planejar_estorno(const ItemNota& item, const QString& moty_nota)
{
    EstornoDoItem plano;
    if (item.produto.mid(2, 6) == u"999999"_s || item.kard.isEmpty())
        return plano;
    plano.entrada = item.kard.toLongLong();
    const Recordset entrada
        = sql(u"SELECT kard_almx_fkey, kard_moty_fkey FROM Kardex WHERE kard_pkey = ?"_s, { plano.entrada });
    if (entrada.eof())
        return plano;
    plano.almx = core::aparar(core::texto(entrada.fields(0)));
    if (plano.almx.isEmpty())
        return plano;
    // An item and an invoice that name no type leave the reversal the type its entry was made
    // with: a reversal of no type would count as goods coming in.
    plano.moty = !item.moty.isEmpty() ? item.moty : !moty_nota.isEmpty() ? moty_nota : core::texto(entrada.fields(1));
    if (item.tamanho > 0) {
        plano.pecas = valor(u"SELECT TOP 1 fits_pkey FROM Fiscal_Document_In_Item_Series WHERE fits_fiit_pkey = ?"_s,
                            { item.pkey })
                          .isValid();
        return plano;
    }
    // One customer's automatic consignment return of the item goes back with it.
    if (mod_Coletor::gsDatabase_Name.left(13).toUpper() == u"BELQON_DORVIA"_s
        && core::texto(mod_Coletor::Buscar_Campo(u"prod_fal3_fkey"_s, u"Product"_s, u"prod_pkey"_s, item.produto))
            == kFamiliaConsignacao) {
        const QVariant retorno
            = valor(u"SELECT TOP 1 kard_pkey FROM Kardex WHERE kard_fiit_fkey = ? AND kard_moty_fkey = ?"_s,
                    { item.pkey, kMotyRetornoConsignacao });
        if (retorno.isValid() && !retorno.isNull())
            plano.retorno = retorno;
    }
    return plano;
}

// Why the reversal rows of an item would not undo what its rows did, or nothing when they
// would: each must count against the row it undoes, by the sign the recalculation gives both.
std::optional<QString> estorno_invertido(const ItemNota& item, const EstornoDoItem& plano)
{
    // Without its row, a reversal goes the way the removal moves the stock row itself.
    const auto conferir
        = [&](const QString& moty, const QVariant& linha, stock::Sentido sem_linha) -> std::optional<QString> {
        const std::optional<stock::Sentido> feito = stock::sentido_da_linha(linha);
        const stock::Sentido esperado = feito ? stock::oposto(*feito) : sem_linha;
        const stock::Sentido estorno = stock::sentido_do_estorno(moty, plano.almx);
        if (estorno == esperado)
            return std::nullopt;
        const QString qual = u"O item %1 (produto %2)"_s.arg(item.pkey, item.produto);
        if (esperado == stock::Sentido::Retira && stock::entrada_sem_estorno_em_terceiros(moty, plano.almx))
            return qual
                + u" entrou no almoxarifado de terceiros %1 com o tipo de movimento %2, de entrada e não de produção: "
                  u"uma entrada assim não pode ser estornada. A nota fiscal de entrada não foi excluída."_s.arg(
                      plano.almx, stock::tipo_no_aviso(moty));
        return qual
            + u" não pode ser estornado com o tipo de movimento %1 no almoxarifado %2: o estorno %3. A nota "
              u"fiscal de entrada não foi excluída."_s.arg(stock::tipo_no_aviso(moty), plano.almx,
                                                           estorno == stock::Sentido::Coloca
                                                               ? u"somaria a quantidade ao estoque em vez de "
                                                                 u"retirá-la"_s
                                                               : u"retiraria a quantidade do estoque em vez "
                                                                 u"de devolvê-la"_s);
    };
    if (plano.almx.isEmpty() || (item.tamanho > 0 && !plano.pecas))
        return std::nullopt;
    if (auto recusa = conferir(plano.moty, plano.entrada, stock::Sentido::Retira))
        return recusa;
    if (plano.retorno.isValid())
        return conferir(kMotyRetornoConsignacao, plano.retorno, stock::Sentido::Coloca);
    return std::nullopt;
}

// One reversal row of the ledger, dated by the server's clock just before it.
void estornar(Cls_Stock& estoque, const QString& produto, const QString& moty, const QString& qtde,
              const QString& serie, const QString& nota, double custo, const QString& memo, const QString& almx)
{
    QString kard;
    QString documento;
    QString lote;
    estoque.Make_Kardex_Moviment_New(mod_Coletor::Data_Hora_Servidor(), produto, moty, u"C"_s, qtde, serie, QString(),
                                     nota, QString(), QString(), QString(), kard, documento, custo, memo, almx,
                                     QString(), QString(), QString(), QString(), lote, QString(), QString(), 0, 0,
                                     false, QString(), QString());
}

// The item's stock entry undone as planned: the stock rows, the ledger's link and the reversal
// rows.
void estornar_estoque(Cls_Stock& estoque, const ItemNota& item, const EstornoDoItem& plano, double Q,
                      const QString& nota)
{
    if (plano.almx.isEmpty())
        return;
    const QString& almx = plano.almx;
    const QString& moty = plano.moty;

    if (item.tamanho > 0) {
        // Serial pieces: each left the stock row it entered.
        for (Recordset series = sql(u"SELECT fits_stoc_fkey, fits_serie_numb FROM Fiscal_Document_In_Item_Series "
                                    u"WHERE fits_fiit_pkey = ?"_s,
                                    { item.pkey });
             !series.eof(); series.move_next()) {
            sql(u"UPDATE Stock SET stoc_actu_qty = stoc_actu_qty - ? WHERE stoc_pkey = ?"_s,
                { cortar(QVariant(item.tamanho), 3), series.fields(0) });
            estornar(estoque, item.produto, moty, mod_Coletor::value_text(item.tamanho),
                     core::aparar(core::texto(series.fields(1))), nota, item.custo, QString(), almx);
        }
        return;
    }

    const QVariantList estoque_do_item { item.produto, mod_Coletor::gsSite, almx };
    sql(u"UPDATE Stock SET stoc_actu_qty = stoc_actu_qty - ? WHERE stoc_prod_fkey = ? AND stoc_site = ? AND "
        u"stoc_almx_fkey = ?"_s,
        QVariantList { cortar(QVariant(Q), 3) } + estoque_do_item);
    sql(u"UPDATE Kardex SET kard_fiin_fkey = NULL WHERE kard_pkey = ?"_s, { plano.entrada });
    estornar(estoque, item.produto, moty, mod_Coletor::value_text(Q), QString(), QString(), item.custo, QString(),
             almx);

    if (!plano.retorno.isValid())
        return;
    sql(u"UPDATE Stock SET stoc_actu_qty = stoc_actu_qty + ? WHERE stoc_prod_fkey = ? AND stoc_site = ? AND "
        u"stoc_almx_fkey = ?"_s,
        QVariantList { cortar(QVariant(Q), 3) } + estoque_do_item);
    sql(u"UPDATE Kardex SET kard_fiin_fkey = NULL, kard_fiit_fkey = NULL WHERE kard_pkey = ?"_s, { plano.retorno });
    estornar(estoque, item.produto, kMotyRetornoConsignacao, mod_Coletor::value_text(Q), QString(), QString(),
             item.custo, kMemoRetornoConsignacao, almx);
}

// The buy-order items the item delivered get their quantities back; then the links go.
void devolver_pedidos_de_compra(const QString& item)
{
    for (Recordset entregas = sql(u"SELECT fioi_buoi_fkey, fioi_qty FROM Fiscal_Document_In_Item_Buy_Order_item WHERE "
                                  u"fioi_fiit_fkey = ?"_s,
                                  { item });
         !entregas.eof(); entregas.move_next())
        sql(u"UPDATE buy_order_iten SET buoi_deli_qty = buoi_deli_qty - ?, buoi_expo_date = NULL WHERE buoi_pkey = ?"_s,
            { cortar(entregas.fields(1), 3), entregas.fields(0) });
    sql(u"DELETE FROM Fiscal_Document_In_Item_Buy_Order_item WHERE fioi_fiit_fkey = ?"_s, { item });
}

// The item and every row that hangs on it; each lot it moved is recomputed as its share goes.
void apagar_item(Cls_Stock& estoque, const ItemNota& item)
{
    const QVariantList chave { item.pkey };
    sql(u"DELETE FROM Fiscal_Document_In_Item_Series WHERE fits_fiit_pkey = ?"_s, chave);
    sql(u"DELETE FROM Requisition_Liberation WHERE relh_fiit_fkey = ?"_s, chave);
    const Recordset partes = sql(
        u"SELECT klot_pkey, klot_prod_fkey, klot_lote_numero_fkey FROM Kardex_Lote WHERE klot_fiit_fkey = ?"_s, chave);
    for (const QVariantList& parte : partes.rows()) {
        sql(u"DELETE FROM Kardex_Lote WHERE klot_pkey = ?"_s, { parte[0] });
        estoque.Atualiza_Saldo_Lote(core::texto(parte[1]), core::texto(parte[2]), true);
    }
    sql(u"DELETE FROM Certificado_Terceiros WHERE crtt_fiit_fkey = ?"_s, chave);
    sql(u"DELETE FROM Historico_Quarentena WHERE hsqr_fiit_fkey = ?"_s, chave);
    sql(u"DELETE FROM Fiscal_Document_In_Item_Source WHERE fitsr_fiit_pkey = ?"_s, chave);
    sql(u"DELETE FROM Fiscal_Document_Out_Dependency WHERE fddp_origem_fiit_fkey = ?"_s, chave);
    sql(u"DELETE FROM Ressarcimento_ICMS_CAT42 WHERE rict_fiit_fkey = ?"_s, chave);
    // The item's accounting lines go with their cost-centre shares, none left naming a lost line.
    sql(u"DELETE FROM Lancamentos_Contabeis_Detalhe_CC WHERE lcdcc_lacod_id IN (SELECT lacod_id FROM "
        u"Lancamentos_Contabeis_Detalhe WHERE lacod_fiit_id = ?)"_s,
        { item.id });
    sql(u"DELETE FROM Lancamentos_Contabeis_Detalhe WHERE lacod_fiit_id = ?"_s, { item.id });
    sql(u"DELETE FROM Fiscal_Document_In_Item WHERE fiit_pkey = ?"_s, chave);
}

} // namespace

bool Cls_Stock::Document_In_Cancel(const QString& sFiin_Pkey, const QString& sFiit_Pkey)
{
    const QString nota = core::aparar(sFiin_Pkey);
    const QString item_unico = core::aparar(sFiit_Pkey);
    // A blank invoice names none, never every one.
    if (nota.isEmpty())
        return false;
    Ampulheta ampulheta;
    // Nothing to remove: nothing begun.
    if (itens_da_nota(nota, item_unico, false).empty())
        return false;

    mod_Coletor::NivelTransacao nivel(kOrigem);
    if (apagara_titulos_com_banco(nota, item_unico))
        finance::travar_movimentos_bancarios();

    // The checks read under lock inside the level, so that what they let through stays so
    // until the removal commits; a refusal ends the level with nothing written.
    if (tem_rqd(nota)) {
        nivel.commit();
        ampulheta.avisar(kMensagemRqd);
        return false;
    }
    if (liberado_da_quarentena(*this, nota)) {
        nivel.commit();
        ampulheta.avisar(kMensagemQuarentena);
        return false;
    }
    const std::vector<ItemNota> itens = itens_da_nota(nota, item_unico, true);
    if (itens.empty()) {
        nivel.commit();
        return false;
    }
    if (quarentena_sem_o_recebido(nota, itens)) {
        nivel.commit();
        ampulheta.avisar(kMensagemQuarentena);
        return false;
    }

    const Recordset documento
        = sql(u"SELECT fiin_id, fiin_moty_fkey FROM Fiscal_Document_In WHERE fiin_pkey = ?"_s, { nota });
    const QVariant fiin_id = documento.eof() ? QVariant() : documento.fields(0);
    const QString moty_nota = documento.eof() ? QString() : core::aparar(core::texto(documento.fields(1)));

    // Every reversal row is known before anything goes; one that would not take out what its
    // entry put in refuses the whole removal.
    std::vector<EstornoDoItem> planos;
    planos.reserve(itens.size());
    for (const ItemNota& item : itens) {
        planos.push_back(planejar_estorno(item, moty_nota));
        if (const std::optional<QString> recusa = estorno_invertido(item, planos.back())) {
            nivel.commit();
            ampulheta.avisar(*recusa);
            return false;
        }
    }

    // The invoice's accounting entries, whichever item goes: their lines' shares, the lines and
    // the entries through their links to the invoice, then the links.
    const QString entradas
        = u"SELECT lcntr_lacon_id FROM Lancamentos_Contabeis_Nota_Terceiros WHERE lcntr_fiin_id = ?"_s;
    sql(u"DELETE FROM Lancamentos_Contabeis_Detalhe_CC WHERE lcdcc_lacod_id IN (SELECT lacod_id FROM "
        u"Lancamentos_Contabeis_Detalhe WHERE lacod_lacon_id IN ("_s
            + entradas + u"))"_s,
        { fiin_id });
    sql(u"DELETE FROM Lancamentos_Contabeis_Detalhe WHERE lacod_lacon_id IN ("_s + entradas + u")"_s, { fiin_id });
    sql(u"DELETE FROM Lancamentos_Contabeis WHERE lacon_id IN ("_s + entradas + u")"_s, { fiin_id });
    sql(u"DELETE FROM Lancamentos_Contabeis_Nota_Terceiros WHERE lcntr_fiin_id = ?"_s, { fiin_id });

    for (std::size_t i = 0; i < itens.size(); ++i) {
        const ItemNota& item = itens[i];
        const double Q = double(retirado_do_item(item)) / 1000.0;
        estornar_estoque(*this, item, planos[i], Q, nota);
        devolver_pedidos_de_compra(item.pkey);
        apagar_item(*this, item);
    }

    if (core::numero(
            valor(u"SELECT COUNT(0) AS Total FROM Fiscal_Document_In_Item WHERE fiit_fiin_fkey = ?"_s, { nota }))
        <= 0) {
        sql(u"DELETE FROM Fiscal_Document_In_Service WHERE finsv_fiin_fkey = ?"_s, { nota });
        sql(u"DELETE FROM Vormtek_Integracao WHERE vmtit_fiin_fkey = ?"_s, { nota });
        sql(u"UPDATE Pre_DFe_NFe SET pdnfe_fiin_id = NULL WHERE pdnfe_fiin_id = ?"_s, { fiin_id });
        sql(u"DELETE FROM Fiscal_Document_In_Email WHERE fdiem_fiin_id = ?"_s, { fiin_id });
        sql(u"DELETE FROM Fiscal_Document_In_Info_Complementar WHERE fincp_fiin_fkey = ?"_s, { nota });
        sql(u"DELETE FROM fiscal_document_in_referenciada WHERE fdirf_fiin_fkey = ?"_s, { nota });
        sql(u"DELETE FROM Fiscal_Document_In WHERE fiin_pkey = ?"_s, { nota });

        if (mod_Coletor::Ler_Setting(u"ERP_FIIN_DROP_TOPA"_s) == u"1"_s) {
            const Recordset titulos = sql(u"SELECT topa_pkey FROM Account_ToPay WHERE topa_fiin_fkey = ?"_s, { nota });
            for (const QVariantList& titulo : titulos.rows()) {
                Cls_FinanceMoviment financeiro;
                QString erro;
                // A payable that cannot go has rolled the shared transaction back: the removal
                // stops there, with nothing of it left.
                if (!financeiro.Delete(core::aparar(core::texto(titulo[0])), 1, erro)) {
                    ampulheta.avisar(erro);
                    return false;
                }
            }
        }
    }

    nivel.commit();
    return true;
}
