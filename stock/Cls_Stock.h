#pragma once

#include "core/Progresso.h"
#include "platform/db/Recordset.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace stock {

// What ends the program after a failure inside the kardex recalculation, once the shared
// transaction has been rolled back: it shows the message and ends the program. The
// default one, for a program without screens, writes the message to the log and ends the
// process; the terminal installs one that shows the message box first, and tests one that
// records the call.
using SaidaCritica = std::function<void(const QString& mensagem)>;
void definir_saida_critica(SaidaCritica saida);

// The first words of that message, as the operator reads them.
extern const QString MENSAGEM_ERRO_CRITICO;

// How a long recalculation writes its rows back: staged in a work table and applied by one
// update (a few hundred statements for 100,000 rows, as a server reached over the network
// wants), or one update per row (as the embedded file wants: its statements are cheap, and a
// work table changes its schema). By default the backend decides; tests choose either.
enum class GravacaoLonga { PeloBackend, PorLinha, EmLote };
void definir_gravacao_longa(GravacaoLonga modo);

// What stock calls of production, which it does not link: production fills it
// (production::instalar_no_estoque()). Without it an audit that reaches a production-order item
// raises error -1.
struct ChamadasProducao
{
    // Cls_OP.Ajustar_Empenho: an order and one of its items, or all of them (item blank).
    std::function<void(const QString& sPror_Pkey, const QString& sPoit_Pkey)> Ajustar_Empenho;
    // Cls_Ordem_Servico.Empenhar: re-reserves what a service order still lacks; false when it
    // has nothing to reserve or a reservation could not be made (then its level rolled back).
    std::function<bool(const QString& sOser_Pkey)> Empenhar;
};
void definir_chamadas_producao(ChamadasProducao chamadas);

// The entry of a warehouse list to select for a default key: the first whose key, braces
// removed, equals the default in any case; else the first entry when a default is given and
// the list has entries; else none (-1).
int item_padrao_almoxarifado(const QStringList& chaves, const QString& padrao);

} // namespace stock

// The stock class: sole writer of stock rows, reservations, lots and the kardex ledger. It
// keeps no state: a caller creates one, calls, and drops it. Arguments the system passes by
// reference and writes back into are non-const references here; the others are read only.
class Cls_Stock
{
public:
    // ---- stock rows and product kinds
    bool Generate_Stock_Record(const QString& sProd_Pkey, double dActu_Qty, const QString& sAlmx_Pkey,
                               QString& sRET_Stock_Pkey_Created);
    void Initialize_Product_Stock();
    bool SerieExist(const QString& sSerie, const QString& sProd_Pkey, QString& sStoc_Pkey);
    bool IsVendaDireta(const QString& sProd_Pkey);
    bool IsMontado(const QString& sProd_Pkey);
    bool IsConfeccionado(const QString& sProd_Pkey, QString& sPrco_Pkey);

    // ---- kardex ledger and moving-average cost
    void Make_Kardex_Moviment_New(const QDateTime& dData_Movimento, const QString& sProd_Pkey,
                                  const QString& sMovimentType, const QString& sTipo, const QString& sQtde,
                                  const QString& sSeri_Numb, const QString& sFiou_Pkey, const QString& sFiin_Pkey,
                                  const QString& sBuac_Pkey, const QString& sPror_Pkey, const QString& sProm_Pkey,
                                  QString& sKardPkey, QString& sDocument_Number, double dCusto, const QString& sMemo,
                                  const QString& sAlmx_Pkey, const QString& sChave_Transferencia_Almoxarifados,
                                  const QString& sAcer_Pkey, const QString& sFiit_Pkey, const QString& sOsit_Pkey,
                                  QString& sLote, const QString& sLote_Validade, const QString& sOser_Pkey,
                                  double dLote_Comprimento, double dLote_Largura, bool bIgnorar_Recalculo_Custo,
                                  const QString& sTerceiros_Cust_Pkey, const QString& sTerceiros_Dist_Pkey);
    void Recalculate_Kardex(const QString& sProd_Pkey, const QDateTime& dData_Referencia, const QString& sAlmx_Pkey);
    void GetCusto(const QString& sProd_Pkey, const QString& sAlmx_Pkey, double& dRET_Custo_Medio,
                  double& dRET_Ultimo_Custo_Reposicao);
    double GetTotal_Qty_Retroative(const QString& sProd_Pkey, const QDate& dDate, const QString& sAlmx_Pkey,
                                   double& cRET_Custo, double& dRET_Custo_Medio, const QString& sExcluir_Kard_Pkey,
                                   const QString& sHora);

    // ---- quantities (the serial arguments are accepted and not used)
    double GetActual_Qty(const QString& sProd_Pkey, const QString& sSerie_ID, const QString& sAlmx_Pkey);
    double GetLock_Qty(const QString& sProd_Pkey, const QString& sSerie_ID, const QString& sAlmx_Pkey);
    // A currency value: four decimals.
    double GetTotal_Qty(const QString& sProd_Pkey, const QString& sSerie_ID, const QString& sAlmx_Pkey);
    double GetLock_Qty_SellOrder_Specific(const QString& sSelo_PKey, const QString& sProd_Pkey,
                                          const QString& sSerie_ID, const QString& sAlmx_Pkey,
                                          std::optional<QStringList>& objCol_Itens_Salvos);
    double GetLock_Qty_SellOrder_Iten_Specific(const QString& sSeli_Pkey, const QString& sProd_Pkey,
                                               const QString& sAlmx_Pkey);

    // ---- reservations
    bool Add_Lock(const QString& sProd_Fkey, double dQty, QString& sSerie_ID, const QString& sStol_card_fkey,
                  const QString& sStol_clci_fkey, const QString& sStol_seli_fkey, const QString& sStol_poit_fkey,
                  const QString& sAlmx_Pkey, const QString& sStol_osit_fkey);
    bool Clear_Lock(const QString& sProd_Fkey, QString& sSerie_ID, const QString& sStol_card_fkey,
                    const QString& sStol_clci_fkey, const QString& sStol_seli_fkey, const QString& sStol_poit_fkey,
                    const QString& sStol_osit_fkey, const QString& sAlmx_Pkey);

    // ---- lots
    bool Make_Moviment_Lote(bool bTransaction, const QString& sProd_Pkey, QString& sLote, const QString& sValidade,
                            const QDateTime& dData_Registro, double dQtde, const QString& sKard_Pkey,
                            bool bLoteAutomatico, const QString& sFiit_Pkey_Especifico, const QString& sSeli_Pkey,
                            bool bLimpar_Lotes_Fantasmas, double dComprimento, double dLargura,
                            const QString& sKlot_Pai_Retorno_Pkey, QString& sRET_Klot_Pkey);
    void Atualiza_Saldo_Lote(const QString& sProd_Pkey, const QString& sLote, bool bLimpar_Lotes_Fantasmas);
    void Delete_Lote(bool bTransaction, const QString& sKlot_Pkey, const QString& sSift_Pkey);
    double Get_Total_Saidas_Lote(const QString& sProd_Pkey, const QString& sLote);
    double GetSaldo_Lote(const QString& sProd_Pkey, const QString& sLote, const QString& sAlmx_Pkey);

    // ---- stock movements
    bool Make_Moviment_New(const QDateTime& dData_Movimento, const QString& sMovimentType, const QString& sProd_Pkey,
                           const QString& sSeri_Numb, const QString& sSeli_Pkey, const QString& sCard_Pkey,
                           const QString& sClci_Pkey, const QString& sPoit_Pkey, const QString& sFiou_Pkey,
                           const QString& sFiin_Pkey, const QString& sBuac_Pkey, const QString& sPror_Pkey,
                           const QString& sProm_Pkey, QString& sKardPkey, double dQtdeRef, QString& sDocument_Number,
                           double dCusto, const QString& sKardex_Memo, const QString& sAlmx_Pkey,
                           const QString& sChave_Transferencia_Almoxarifados, const QString& sOsit_Pkey,
                           const QString& sAcer_Pkey, const QString& sFiit_Pkey, QString& sLote,
                           const QString& sLote_Validade, const QString& sOser_Pkey, bool bIgnorar_Recalculo_Custo);

    // ---- quarantine
    // A lot given without an invoice item or a programming is answered over the product's
    // shares of that lot.
    double Get_Saldo_Pendente_Quarentena(const QString& sProd_Pkey, const QString& sLote_Especifico,
                                         const QString& sFiit_Especifica_Pkey, const QString& sProm_Especifica_Pey);
    double Get_Saldo_Quarentena(const QString& sProd_Pkey);
    double Get_Saldo_WIP(const QString& sProd_Pkey);
    // False, nothing written, when the product's stock over all quarantine warehouses is below
    // the quantity (read under lock inside the release's level), or when a movement fails (the
    // whole shared transaction rolled back).
    bool Liberar_Quarentena(const QString& sMoty_Entrada, const QString& sMoty_Saida, const QString& sAlmx_Origem,
                            const QString& sAlmx_Destino, const QString& sDocumento, const QString& sProd_Pkey,
                            double dQtde_Liberada, double dCusto, const QString& sLote, const QString& sFiit_Pkey,
                            const QString& sProm_Pkey, const QString& sPror_Pkey, const QString& sMemo,
                            const QString& sCuse_Pkey);
    void Checar_Liberacao_Automatica_Quarentena(const QString& sFiin_Pkey);
    bool Teve_Quarentena_Liberada(const QString& sProd_Pkey, const QString& sLote_Especifico,
                                  const QString& sFiit_Especifica_Pkey, const QString& sProm_Especifica_Pkey);

    // ---- product codes, unit conversion, warehouse lists
    // The next code of a schema. The read of the codes in use joins the caller's transaction
    // and holds them, so a caller that takes a code and inserts its product in one
    // transaction never shares it with another terminal. An unknown schema, a run whose "?"
    // positions cannot hold the next number, or a failing query raise error -1.
    QString GetCode_Schema(const QString& sPaco_Pkey, QString& sRET_Descricao_Sugerida, QString& sRET_Apelido_Sugerido);
    QString GetCode_Schema_OLD(const QString& sPaco_Pkey, QString& sRET_Descricao_Sugerida,
                               QString& sRET_Apelido_Sugerido);
    double GetConvertion_Qty(const QString& sPumc_Pkey, double dQtde);
    QString SetConversion(const QString& sUnit_Original, double dQtde_Original, const QString& sUnit_Destination,
                          double dQtde_Destination);
    // The warehouses a combo offers, open for reading, by description: each kind 1 (flag on),
    // -1 (flag off) or any other value (either); open to the default user; offered in the
    // branch when one is given.
    platform::db::Recordset Almoxarifados_Para_Combo(int eAlmx_Vendas, int eAlmx_Recebimento, int eAlmx_WIP,
                                                     int eAlmx_Terceiros, int eAlmx_Quarentena, const QString& sFilial);

    // ---- lot report grids: the open recordsets the screens bind. Load_Lotes_Local's balance
    // of a lot per warehouse (only positive ones) and Load_Lotes_Det's movement lines; an empty
    // warehouse, item or programming is not a condition.
    platform::db::Recordset Lotes_Local(const QString& sProd_Pkey, const QString& sLote, const QString& sAlmx_Pkey);
    platform::db::Recordset Lotes_Det(const QString& sProd_Pkey, const QString& sLote, const QString& sAlmx_Pkey,
                                      const QString& sKlot_Fiit_Fkey, const QString& sKlot_Prom_Fkey);

    // ---- reservation audits: each sales-order item and its reservation are read again in the one
    // level that writes what they decide; a failing item is undone and stops the audit naming it.
    void Clear_Lost_Lock(const QString& sStol_Pkey);
    void Auditar_Empenhos(core::Progresso& objPan_Progress_Bar);
    void OP_Lock_Audit(core::Progresso& pgbStatus);
    void SellOrder_Lock_Audit(core::Progresso& pgbStatus);

    // ---- cancellation of a received invoice
    // Deletes the item sFiit_Pkey of the received invoice sFiin_Pkey (blank: every item) and
    // undoes its receipt; the invoice goes with its last item. One level of the shared
    // transaction, joining the caller's. False, nothing written, for no such item (silently),
    // and for an RQD on an item, a lot released from quarantine or a payable that cannot be
    // deleted (a warning each; the last has rolled the shared transaction back). Errors roll
    // the shared transaction back and reach the caller.
    bool Document_In_Cancel(const QString& sFiin_Pkey, const QString& sFiit_Pkey);
    // ---- cancellation of an issued fiscal document: marks it cancelled ("6") and undoes its
    // stock exits, lots, buy-order deliveries, receivables, sales-order billing and
    // reservations, service-order reservations and links, all in one level that joins the
    // caller's transaction whatever bUseTransaction says. False with nothing written for a
    // document whose receivables went to the bank (the operator told), one without a movement
    // type, and an electronic coupon; false with everything undone when a title movement, a
    // reservation or a service order's reservations could not be handled. Errors reach the
    // caller with everything undone.
    bool Document_Out_Cancel(const QString& sFiou_Pkey, bool bUseTransaction, bool bReturn_SellOrder,
                             QString& sSelo_PKey);

private:
    void Limpar_Lotes_Fantasmas();
};
