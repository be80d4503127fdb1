// Cancelling an issued fiscal document: the document stays, marked cancelled, and what its
// issue did is undone in one level of the shared transaction.

#include "core/mod_Coletor.h"
#include "core/valores.h"
#include "finance/Cls_FinanceMoviment.h"
#include "finance/financeiro_comum.h"
#include "platform/Error.h"
#include "stock/Anfitriao_Estoque.h"
#include "stock/Cls_NotaFiscal.h"
#include "stock/Cls_Stock.h"
#include "stock/Cls_Stock_Interno.h"
#include "stock/Sentido_No_Saldo.h"

#include <QHash>
#include <QLoggingCategory>
#include <optional>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using platform::db::Recordset;
using stock::detalhe::cortar;
using stock::detalhe::sql;
using stock::detalhe::valor;

namespace {

Q_LOGGING_CATEGORY(lcCancelamento, "coletor.estoque")

const QString kOrigem = u"Cls_Stock.Document_Out_Cancel()"_s;

// The document's receivables, as every step names them.
const QString kReceber = u"SELECT tore_pkey FROM Account_ToReceive WHERE tore_fiou_fkey = ?"_s;

void avisar(const QString& mensagem)
{
    if (auto* anfitriao = stock::anfitriao())
        anfitriao->avisar(mensagem);
    else
        qCWarning(lcCancelamento).noquote() << mensagem;
}

QStringList chaves(const QString& texto, const QVariantList& params)
{
    QStringList lista;
    for (Recordset rs = sql(texto, params); rs.is_open() && !rs.eof(); rs.move_next())
        lista << core::texto(rs.fields(0));
    return lista;
}

bool existe(const QString& texto, const QVariantList& params)
{
    return valor(texto, params).isValid();
}

// A kardex row by its numeric key, read from the text a column holds; none for a blank or
// non-numeric key.
Recordset linha_kardex(const QString& chave, const QString& colunas)
{
    bool numero = false;
    const qlonglong kard = core::aparar(chave).toLongLong(&numero);
    if (!numero)
        return {};
    return sql(u"SELECT "_s + colunas + u" FROM Kardex WHERE kard_pkey = ?"_s, { kard });
}

__extension__ typedef __int128 Largo;

// The quantity a sales-order item gets back, in thousandths, for what the document billed of it
// (`fise`) by its length and width, all three in ten-thousandths as stored: the share over the
// measures rounded to the nearest thousandth (halves away from 0), taken as exact fractions so
// that 5.01 m over pieces of 2.505 m are 2 pieces, not 1.999 or 2.004; with no measure the share
// cut to three. A negative measure counts as none.
qint64 devolvido_em_milesimos(qint64 fise, qint64 comprimento, qint64 largura)
{
    const qint64 c = std::max<qint64>(comprimento, 0);
    const qint64 l = std::max<qint64>(largura, 0);
    if (c == 0 && l == 0)
        return fise / 10;
    // F / C = fise / c and F / (C × L) = fise × 10^4 / (c × l); times 1000 for thousandths.
    const Largo numerador = Largo(fise) * (c > 0 && l > 0 ? 10'000'000 : 1000);
    const Largo denominador = c > 0 && l > 0 ? Largo(c) * l : Largo(c > 0 ? c : l);
    const Largo absoluto = numerador < 0 ? -numerador : numerador;
    const Largo quociente = (2 * absoluto + denominador) / (2 * denominador);
    // Beyond what a quantity column holds (DECIMAL(18,4)), no item was ever billed.
    if (quociente >= Largo(100'000'000'000'000'000))
        throw platform::Error(
            -1, kOrigem, u"A quantidade a devolver ao item de pedido passa do que a coluna de quantidades guarda."_s);
    return numerador < 0 ? -qint64(quociente) : qint64(quociente);
}

// Whether a receivable of the document already went to the bank in a collection file. Inside
// the level the read holds the titles on the server, so that no file takes one of them before
// the cancellation commits.
bool no_cnab(const QVariantList& documento, bool travar)
{
    const QString trava = travar ? u" WITH (UPDLOCK, HOLDLOCK)"_s : QString();
    return core::numero(valor(u"SELECT COUNT(*) FROM CNAB_File_Tore"_s + trava
                                  + u" WHERE cnft_tore_fkey IN (SELECT tore_pkey FROM Account_ToReceive"_s + trava
                                  + u" WHERE tore_fiou_fkey = ?)"_s,
                              documento))
        > 0;
}

void recusar_cnab(const QString& sFiou_Pkey)
{
    const QString numero = core::texto(
        mod_Coletor::Buscar_Campo(u"fiou_docu_numb"_s, u"Fiscal_Document_Out"_s, u"fiou_pkey"_s, sFiou_Pkey));
    avisar(u"ATENÇÃO! A nota fiscal ["_s + numero
           + u"] possui uma ou mais duplicatas que já foram processadas pelo CNAB no financeiro. Isto impede que a "
             u"nota seja cancelada.\r\n\r\nPara liberar o cancelamento, as duplicatas submetidas ao CNAB precisam "
             u"ser manualmente excluídas no financeiro."_s);
}

// Whether the document is cancelled already: a second cancellation would give its stock, lots
// and orders back again. Inside the level the read holds the document on the server, so that two
// terminals cancelling it at once cannot both pass.
bool ja_cancelado(const QVariantList& documento, bool travar)
{
    return core::aparar(core::texto(valor(u"SELECT fiou_stat FROM Fiscal_Document_Out"_s
                                              + (travar ? u" WITH (UPDLOCK, HOLDLOCK)"_s : QString())
                                              + u" WHERE fiou_pkey = ?"_s,
                                          documento)))
        == u"6"_s;
}

void recusar_cancelado(const QString& sFiou_Pkey)
{
    const QString numero = core::texto(
        mod_Coletor::Buscar_Campo(u"fiou_docu_numb"_s, u"Fiscal_Document_Out"_s, u"fiou_pkey"_s, sFiou_Pkey));
    avisar(u"A nota fiscal ["_s + numero + u"] já está cancelada."_s);
}

// A reservation that cannot be made again stops the cancellation: its level is rolled back
// first, so that no lock is held while the operator reads why.
void recusar_reservas(std::optional<mod_Coletor::NivelTransacao>& nivel, const QVariantList& documento,
                      const QString& de_quem)
{
    const QString numero
        = core::texto(valor(u"SELECT fiou_docu_numb FROM Fiscal_Document_Out WHERE fiou_pkey = ?"_s, documento));
    nivel.reset();
    avisar(u"Não foi possível refazer as reservas "_s + de_quem + u"; a nota fiscal ["_s + core::aparar(numero)
           + u"] não foi cancelada."_s);
}

// An item of the document and how its stock is given back, worked out before anything is
// written: its exit row (when it is there), the warehouse the reversal goes into (none: no
// stock to give back) and, for an item shipped to another party, the shipment's row and
// warehouse.
struct ItemSaida
{
    QString fiot;
    QString produto;
    double Q = 0;
    QString kard;
    bool tem_saida = false;
    QString W;
    double custo = 0;
    QString remessa_kard;
    QString remessa_almx;
    bool estorna_remessa = false;
    bool tem_envio = false;
    double custo_envio = 0;
    QString terceiros_cust;
    QString terceiros_dist;
};

// Why a reversal row of `moty` into `almx` would not undo what the item moved there, or nothing
// when it would: it counts against the row it undoes, by the sign the recalculation gives both;
// with that row missing, in the direction the cancellation moves the stock row itself (none for
// a type of another kind).
// The document's one type is read once per warehouse (`lidos`).
std::optional<QString> estorno_invertido(const ItemSaida& item, const QString& moty, const QString& almx,
                                         const QString& linha, const std::optional<stock::Sentido>& sem_linha,
                                         QHash<QString, stock::Sentido>& lidos)
{
    // A direction is copied only where there is one: copying an empty optional whole reads its
    // unset value.
    std::optional<stock::Sentido> esperado = stock::sentido_da_linha(linha);
    if (esperado)
        esperado = stock::oposto(*esperado);
    else if (sem_linha)
        esperado = *sem_linha;
    auto lido = lidos.find(almx);
    if (lido == lidos.end())
        lido = lidos.insert(almx, stock::sentido_do_estorno(moty, almx));
    const stock::Sentido estorno = *lido;
    if (esperado == estorno)
        return std::nullopt;
    const QString porque = !esperado ? u"a linha da remessa não existe e um tipo que não é de entrada nem de saída "
                                       u"não diz como desfazê-la"_s
        : estorno == stock::Sentido::Coloca ? u"o estorno somaria a quantidade ao estoque em vez de retirá-la"_s
                                            : u"o estorno retiraria a quantidade do estoque em vez de devolvê-la"_s;
    return u"O item %1 (produto %2) não pode ser estornado com o tipo de movimento %3 no almoxarifado %4: %5. A nota "
           u"fiscal não foi cancelada."_s.arg(item.fiot, item.produto, stock::tipo_no_aviso(moty), almx, porque);
}

} // namespace

bool Cls_Stock::Document_Out_Cancel(const QString& sFiou_Pkey, bool bUseTransaction, bool bReturn_SellOrder,
                                    QString& sSelo_PKey)
{
    // The level below joins the caller's transaction, or is the whole transaction when there is
    // none: a cancellation is never written statement by statement.
    Q_UNUSED(bUseTransaction);
    const stock::detalhe::Ampulheta ampulheta;
    // A blank key names no document; its titles would be those of no document at all.
    if (core::aparar(sFiou_Pkey).isEmpty())
        return false;
    const QVariantList documento { sFiou_Pkey };

    if (no_cnab(documento, false)) {
        recusar_cnab(sFiou_Pkey);
        return false;
    }
    if (ja_cancelado(documento, false)) {
        recusar_cancelado(sFiou_Pkey);
        return false;
    }

    const Recordset tipo_mov
        = sql(u"SELECT moty_pkey, moty_tipo, moty_vale, moty_movi_esto FROM Moviment_Type WHERE "
              u"moty_pkey = (SELECT fiou_moty_fkey FROM Fiscal_Document_Out WHERE fiou_pkey = ?)"_s,
              documento);
    if (!tipo_mov.is_open() || tipo_mov.eof())
        return false;
    const QString T = core::texto(tipo_mov.fields(0));
    const QString tipo = core::aparar(core::texto(tipo_mov.fields(1))).toUpper();
    const bool vale = core::sim(tipo_mov.fields(2));
    const bool move_estoque = core::sim(tipo_mov.fields(3));

    const Recordset serie = sql(u"SELECT seri_modelo, seri_sat_cloud FROM fiscal_series WHERE seri_pkey = (SELECT "
                                u"fiou_seri FROM Fiscal_Document_Out WHERE fiou_pkey = ?)"_s,
                                documento);
    if (serie.is_open() && !serie.eof() && core::aparar(core::texto(serie.fields(0))) == u"59"_s) {
        QString chave = sFiou_Pkey;
        bool nuvem = core::sim(serie.fields(1));
        if (!Cls_NotaFiscal().Cancelar_CFE_SAT(chave, nuvem))
            return false;
    }

    std::optional<mod_Coletor::NivelTransacao> nivel;
    nivel.emplace(kOrigem);
    platform::db::NestedTransaction& niveis = mod_Coletor::conexao_compartilhada(kOrigem).nested();

    // Titles with bank movements: the bank movements' table is held before the kardex, as by
    // every writer of bank movements.
    const QString novos = u"SELECT rere_new__tore_fkey FROM Account_ToReceive_Renegotiation WHERE "
                          u"rere_old__tore_fkey IN ("_s
        + kReceber + u")"_s;
    if (existe(u"SELECT TOP 1 remo_pkey FROM Account_ToReceive_Moviment WHERE (remo_tore_fkey IN ("_s + kReceber
                   + u") OR remo_tore_fkey IN ("_s + novos + u")) AND ISNULL(remo_bamo_fkey, '') <> ''"_s,
               { sFiou_Pkey, sFiou_Pkey })
        || existe(u"SELECT TOP 1 pamo_pkey FROM Account_ToPay_Moviment INNER JOIN Account_ToPay ON pamo_topa_fkey = "
                  u"topa_pkey WHERE topa_taxa_tore_fkey IN ("_s
                      + novos + u") AND ISNULL(pamo_bamo_fkey, '') <> ''"_s,
                  documento))
        finance::travar_movimentos_bancarios();

    // A collection file may have taken a title since the check above: asked again under lock,
    // and refused with nothing written.
    if (no_cnab(documento, true)) {
        nivel->commit();
        recusar_cnab(sFiou_Pkey);
        return false;
    }
    if (ja_cancelado(documento, true)) {
        nivel->commit();
        recusar_cancelado(sFiou_Pkey);
        return false;
    }

    // Items, read inside the level so that another cancellation of the document waits for this one.
    std::vector<ItemSaida> itens;
    for (Recordset rs = sql(u"SELECT fiot_pkey, fiot_prod_fkey, fiot_qty, fiot_kard_fkey, fiot_remessa_kard_fkey, "
                            u"fiot_remessa_almx_fkey FROM Fiscal_Document_Out_Item WITH (UPDLOCK, HOLDLOCK) WHERE "
                            u"fiot_fiou_fkey = ?"_s,
                            documento);
         !rs.eof(); rs.move_next()) {
        ItemSaida item;
        item.fiot = core::texto(rs.fields(0));
        item.produto = core::texto(rs.fields(1));
        item.Q = core::numero(rs.fields(2));
        item.kard = core::aparar(core::texto(rs.fields(3)));
        item.remessa_kard = core::aparar(core::texto(rs.fields(4)));
        item.remessa_almx = core::aparar(core::texto(rs.fields(5)));
        if (!vale) {
            const Recordset saida = linha_kardex(item.kard, u"kard_almx_fkey, kard_custo"_s);
            item.tem_saida = saida.is_open() && !saida.eof();
            // A row without a warehouse is no stock to give back.
            if (item.tem_saida && !IsVendaDireta(item.produto)) {
                item.W = core::aparar(core::texto(saida.fields(0)));
                item.custo = core::numero(saida.fields(1));
            }
            item.estorna_remessa
                = !item.remessa_kard.isEmpty() && !item.remessa_almx.isEmpty() && !IsVendaDireta(item.produto);
            if (item.estorna_remessa) {
                const Recordset envio = linha_kardex(
                    item.remessa_kard, u"kard_custo_medio, kard_terceiros_cust_fkey, kard_terceiros_dist_fkey"_s);
                item.tem_envio = envio.is_open() && !envio.eof();
                if (item.tem_envio) {
                    item.custo_envio = core::numero(envio.fields(0));
                    item.terceiros_cust = core::texto(envio.fields(1));
                    item.terceiros_dist = core::texto(envio.fields(2));
                }
            }
        }
        itens.push_back(item);
    }

    // Every reversal row is known before anything is written; one that would not undo what its
    // item moved refuses the whole cancellation. Without its row, the shipment is undone the way
    // the cancellation moves the shipment's stock row.
    std::optional<stock::Sentido> remessa_sem_linha;
    if (tipo == u"S"_s)
        remessa_sem_linha = stock::Sentido::Retira;
    else if (tipo == u"E"_s)
        remessa_sem_linha = stock::Sentido::Coloca;
    QHash<QString, stock::Sentido> lidos;
    for (const ItemSaida& item : itens) {
        std::optional<QString> recusa;
        if (!item.W.isEmpty())
            recusa = estorno_invertido(item, T, item.W, item.kard, std::nullopt, lidos);
        if (!recusa && item.estorna_remessa)
            recusa = estorno_invertido(item, T, item.remessa_almx, item.tem_envio ? item.remessa_kard : QString(),
                                       remessa_sem_linha, lidos);
        if (recusa) {
            nivel->commit();
            avisar(*recusa);
            return false;
        }
    }

    for (const ItemSaida& item : itens) {
        const QString& fiot = item.fiot;
        const QString& produto = item.produto;
        const double Q = item.Q;

        if (item.tem_saida) {
            for (const QString& klot :
                 chaves(u"SELECT klot_pkey FROM Kardex_Lote WHERE klot_kard_fkey = ?"_s, { item.kard.toLongLong() }))
                Delete_Lote(false, klot, QString());
            if (!item.W.isEmpty()) {
                const QString& W = item.W;
                // The stock moves by what the reversal row below records: three decimals.
                if (tipo == u"S"_s)
                    sql(u"UPDATE Stock SET stoc_actu_qty = stoc_actu_qty + ? WHERE stoc_prod_fkey = ? AND "
                        u"stoc_site = ? AND stoc_almx_fkey = ?"_s,
                        { cortar(QVariant(Q), 3), produto, mod_Coletor::gsSite, W });
                else if (tipo == u"E"_s)
                    sql(u"UPDATE Stock SET stoc_actu_qty = stoc_actu_qty - ? WHERE stoc_prod_fkey = ? AND "
                        u"stoc_site = ? AND stoc_almx_fkey = ?"_s,
                        { cortar(QVariant(Q), 3), produto, mod_Coletor::gsSite, W });
                QString chave;
                QString numero;
                QString lote;
                // The goods come back at the exit's cost as the ledger keeps it: a cut one would
                // move the average that the exit left alone.
                Make_Kardex_Moviment_New(mod_Coletor::Data_Hora_Servidor(), produto, T, u"C"_s,
                                         mod_Coletor::value_text(Q), QString(), sFiou_Pkey, QString(), QString(),
                                         QString(), QString(), chave, numero, item.custo, QString(), W, QString(),
                                         QString(), QString(), QString(), lote, QString(), QString(), 0, 0, true,
                                         QString(), QString());
            }
        }

        if (item.estorna_remessa) {
            const QString& remessa_almx = item.remessa_almx;
            if (tipo == u"S"_s)
                sql(u"UPDATE Stock SET stoc_actu_qty = stoc_actu_qty - ? WHERE stoc_prod_fkey = ? AND "
                    u"stoc_almx_fkey = ?"_s,
                    { cortar(QVariant(Q), 3), produto, remessa_almx });
            else if (tipo == u"E"_s)
                sql(u"UPDATE Stock SET stoc_actu_qty = stoc_actu_qty + ? WHERE stoc_prod_fkey = ? AND "
                    u"stoc_almx_fkey = ?"_s,
                    { cortar(QVariant(Q), 3), produto, remessa_almx });
            QString chave;
            QString numero;
            QString lote;
            Make_Kardex_Moviment_New(mod_Coletor::Data_Hora_Servidor(), produto, T, u"C"_s, mod_Coletor::value_text(Q),
                                     QString(), sFiou_Pkey, QString(), QString(), QString(), QString(), chave, numero,
                                     item.custo_envio, QString(), remessa_almx, QString(), QString(), QString(),
                                     QString(), lote, QString(), QString(), 0, 0, false, item.terceiros_cust,
                                     item.terceiros_dist);
        }

        const QVariantList chave_item { fiot };
        sql(u"DELETE FROM Fiscal_Document_Out_Item_DI_Adicoes WHERE diad_ftdi_fkey IN (SELECT ftdi_pkey FROM "
            u"Fiscal_Document_Out_Item_DI WHERE ftdi_fiot_fkey = ?)"_s,
            chave_item);
        sql(u"DELETE FROM Fiscal_Document_Out_Item_DI WHERE ftdi_fiot_fkey = ?"_s, chave_item);
        sql(u"DELETE FROM Fiscal_Document_Out_Dependency WHERE fddp_origem_fiot_fkey = ?"_s, chave_item);
        sql(u"DELETE FROM RQD_Disposicao WHERE rqdd_fiot_fkey = ?"_s, chave_item);
    }

    const Recordset entregas = sql(
        u"SELECT fooi_buoi_fkey, fooi_qty FROM Fiscal_Document_Out_Item_Buy_Order_Item WHERE fooi_fiou_fkey = ?"_s,
        documento);
    for (const QVariantList& entrega : entregas.rows())
        sql(u"UPDATE Buy_Order_Iten SET buoi_deli_qty = buoi_deli_qty - ? WHERE buoi_pkey = ?"_s,
            { cortar(entrega[1], 3), entrega[0] });
    sql(u"DELETE FROM Fiscal_Document_Out_Item_Buy_Order_Item WHERE fooi_fiou_fkey = ?"_s, documento);

    sql(u"UPDATE Fiscal_Document_Out SET fiou_stat = '6', fiou_expo_date = NULL WHERE fiou_pkey = ?"_s, documento);

    if (mod_Coletor::gsDatabase_Name.toUpper() == u"JNQ_SOLVANE"_s)
        sql(u"UPDATE Account_ToReceive SET tore_fiou_fkey = NULL WHERE tore_fiou_fkey = ? AND tore_desc LIKE '%SINAL "
            u"PEDIDO%'"_s,
            documento);

    // Each movement is removed unless an earlier removal of its batch already took it; one that
    // is still there and cannot be removed ends the cancellation (the finance class has undone
    // everything by then).
    Cls_FinanceMoviment financeiro;
    const auto remover = [&](const QString& movimento, qint32 natureza) {
        const QString pergunta = natureza == 2
            ? u"SELECT remo_pkey FROM Account_ToReceive_Moviment WHERE remo_pkey = ?"_s
            : u"SELECT pamo_pkey FROM Account_ToPay_Moviment WHERE pamo_pkey = ?"_s;
        if (!existe(pergunta, { movimento }))
            return true;
        if (financeiro.Remove_Account_Moviment(movimento, natureza))
            return true;
        avisar(u"Não foi possível remover o movimento %1 do título."_s.arg(movimento));
        return false;
    };

    sql(u"DELETE FROM Checks_Account WHERE chac_tore_fkey IN ("_s + kReceber + u")"_s, documento);
    sql(u"DELETE FROM Invoice_Moviment_Day WHERE invd_tore_fkey IN ("_s + kReceber + u")"_s, documento);
    for (const QString& N : chaves(novos, documento)) {
        const QVariantList titulo { N };
        sql(u"DELETE FROM Checks_Account WHERE chac_tore_fkey = ?"_s, titulo);
        sql(u"DELETE FROM Invoice_Moviment_Day WHERE invd_tore_fkey = ?"_s, titulo);
        for (const QString& m :
             chaves(u"SELECT remo_pkey FROM Account_ToReceive_Moviment WHERE remo_tore_fkey = ?"_s, titulo))
            if (!remover(m, 2))
                return false;
        const QString taxas = u"SELECT topa_pkey FROM Account_ToPay WHERE topa_taxa_tore_fkey = ?"_s;
        for (const QString& m : chaves(
                 u"SELECT pamo_pkey FROM Account_ToPay_Moviment WHERE pamo_topa_fkey IN ("_s + taxas + u")"_s, titulo))
            if (!remover(m, 1))
                return false;
        sql(u"DELETE FROM Account_ToPay_Account WHERE toac_topa_fkey IN ("_s + taxas + u")"_s, titulo);
        sql(u"DELETE FROM Account_ToPay WHERE topa_taxa_tore_fkey = ?"_s, titulo);
        sql(u"DELETE FROM Account_ToReceive_Renegotiation WHERE rere_new__tore_fkey = ?"_s, titulo);
        sql(u"DELETE FROM Account_ToReceive WHERE tore_pkey = ?"_s, titulo);
    }
    for (const QString& m :
         chaves(u"SELECT remo_pkey FROM Account_ToReceive_Moviment WHERE remo_tore_fkey IN ("_s + kReceber + u")"_s,
                documento))
        if (!remover(m, 2))
            return false;
    sql(u"DELETE FROM Report_Account_Retroative WHERE acre_tore_fkey IN ("_s + kReceber + u")"_s, documento);
    sql(u"DELETE FROM Account_ToReceive WHERE tore_fiou_fkey = ?"_s, documento);

    if (!bReturn_SellOrder) {
        sSelo_PKey.clear();
    } else {
        // The items are held on the server from here: what each has billed decides how much its
        // cancellation may take back.
        const Recordset vendas
            = sql(u"SELECT fise_selo_fkey, fise_seli_fkey, fise_qty, seli_prod_fkey, seli_comprimento, seli_largura, "
                  u"seli_almx_fkey, seli_qty, seli_qty_faturado FROM Fiscal_Document_Out_Sell_Order INNER JOIN "
                  u"Sell_Order_Iten WITH (UPDLOCK, HOLDLOCK) ON fise_seli_fkey = seli_pkey WHERE fise_fiou_fkey = ?"_s,
                  documento);
        const QList<QVariantList> linhas = vendas.rows();
        if (!linhas.isEmpty())
            sSelo_PKey = core::texto(linhas.first()[0]);
        // What each item has billed, as this cancellation leaves it (a document may bill one item
        // on several rows).
        QHash<QString, qint64> faturado;
        for (const QVariantList& linha : linhas)
            faturado.insert(core::texto(linha[1]), stock::detalhe::em_casas(linha[8], 3, kOrigem));
        for (const QVariantList& linha : linhas) {
            const QString seli = core::texto(linha[1]);
            const QString produto = core::texto(linha[3]);
            const QString almx = core::aparar(core::texto(linha[6]));
            qint64 G = devolvido_em_milesimos(stock::detalhe::em_casas(linha[2], 4, kOrigem),
                                              stock::detalhe::em_casas(linha[4], 4, kOrigem),
                                              stock::detalhe::em_casas(linha[5], 4, kOrigem));
            const bool negativo = core::numero(linha[7]) < 0;
            if (negativo && G > 0)
                G = -G;
            // Never more than the item has billed: a positive item's billed quantity stays at 0
            // or above, a negative item's at 0 or below. One already past 0 is left to the
            // subtraction as it was.
            qint64& F = faturado[seli];
            if (!negativo && F >= 0 && F - G < 0)
                G = F;
            else if (negativo && F <= 0 && F - G > 0)
                G = F;
            F -= G;
            sql(u"UPDATE Sell_Order_Iten SET seli_qty_faturado = seli_qty_faturado - ? WHERE seli_pkey = ?"_s,
                { double(G) / 1000, seli });
            // An item without a warehouse keeps its reservations: a blank one would reach them in
            // every warehouse.
            if (!move_estoque || produto.mid(2, 6) == u"999999"_s || almx.isEmpty())
                continue;
            const Recordset item = sql(u"SELECT seli_qty_total, seli_qty_faturado, seli_qty_cancelado FROM "
                                       u"Sell_Order_Iten WHERE seli_pkey = ?"_s,
                                       { seli });
            const qint64 R = item.eof()
                ? 0
                : stock::detalhe::pendente_do_item(item.fields(0), item.fields(1), item.fields(2), kOrigem);
            QString serie_lock;
            // False here only says the item held nothing in the warehouse.
            Clear_Lock(produto, serie_lock, QString(), QString(), seli, QString(), QString(), almx);
            if (R > 0) {
                QString serie_nova;
                if (!Add_Lock(produto, double(R) / 1000, serie_nova, QString(), QString(), seli, QString(), almx,
                              QString())) {
                    recusar_reservas(nivel, documento, u"do pedido de venda"_s);
                    return false;
                }
            }
        }
        const Recordset contas
            = sql(u"SELECT fiba_buai_fkey, fiba_qty FROM Fiscal_Document_Out_Buyer_Account WHERE fiba_fiou_fkey = ?"_s,
                  documento);
        for (const QVariantList& conta : contas.rows())
            sql(u"UPDATE Buyer_Account_Iten SET buai_qty_fechado = buai_qty_fechado - ? WHERE buai_pkey = ?"_s,
                { cortar(conta[1], 3), conta[0] });
    }

    if (mod_Coletor::gsDatabase_Name.toUpper() != u"KOVANTIS"_s) {
        const QStringList ordens
            = chaves(u"SELECT DISTINCT osit_oser_fkey FROM OS_Itens WHERE osit_pkey IN (SELECT fiot_osit_fkey FROM "
                     u"Fiscal_Document_Out_Item WHERE fiot_fiou_fkey = ?)"_s,
                     documento);
        if (!ordens.isEmpty()) {
            const auto& empenhar = stock::detalhe::chamadas_producao().Empenhar;
            if (!empenhar)
                throw platform::Error(-1, kOrigem,
                                      u"A reserva de ordens de serviço não está disponível neste programa."_s);
            // A false with nothing undone only says the order had nothing to reserve.
            for (const QString& ordem : ordens)
                if (!empenhar(ordem) && niveis.undone()) {
                    recusar_reservas(nivel, documento, u"da ordem de serviço"_s);
                    return false;
                }
            sql(u"UPDATE Fiscal_Document_Out_Item SET fiot_osit_fkey = NULL WHERE fiot_fiou_fkey = ?"_s, documento);
        }
    }

    sql(u"DELETE FROM Fiscal_Document_Out_Sell_Order WHERE fise_fiou_fkey = ?"_s, documento);
    sql(u"DELETE FROM Fiscal_Document_Out_Buyer_Account WHERE fiba_fiou_fkey = ?"_s, documento);
    sql(u"DELETE FROM Pontuacao_Extrato WHERE poex_fiot_fkey IN (SELECT fiot_pkey FROM Fiscal_Document_Out_Item WHERE "
        u"fiot_fiou_fkey = ?)"_s,
        documento);
    sql(u"DELETE FROM Fiscal_Document_Out_Comission WHERE fico_fiou_fkey = ?"_s, documento);
    sql(u"UPDATE Solicitacao_Liberacao SET solbp_situacao = 0 WHERE solbp_id IN (SELECT fiex_solbp_id FROM "
        u"Fiscal_Document_Out_Ex WHERE fiex_fiou_fkey = ?)"_s,
        documento);
    sql(u"UPDATE Solicitacao_Liberacao SET solbp_situacao = 0 WHERE solbp_fiou_fkey = ?"_s, documento);
    sql(u"UPDATE Solicitacao_Liberacao SET solbp_fiou_fkey = NULL WHERE solbp_fiou_fkey = ?"_s, documento);

    nivel->commit();
    return true;
}
