#pragma once

#include "production/Cls_OP_Appointments.h"
#include "production/Cls_OP_General_Cust.h"
#include "production/Cls_OP_Moviment.h"
#include "production/Cls_OP_Service.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

namespace production {

// The suite's zero date-time: what a date that was never given reads as.
inline const QDateTime DATA_HORA_ZERO { QDate(1899, 12, 30), QTime(0, 0) };

} // namespace production

// The valuation of an order's components: 1 the moving-average cost in the raw-material
// warehouse, 2 the product's purchase price, any other value none.
using Tipo_Valorizacao = qint32;

// The production-order engine. A caller creates one, calls an operation and drops it; the
// object holds the last order loaded. Arguments the suite passes by reference and writes back
// into are non-const references here.
class Cls_OP
{
public:
    Cls_OP_Moviment Moviment;
    Cls_OP_Appointments Appointments;

    // Creates an order with its items, child orders and reservations in one level of the shared
    // transaction. sWIP_Almx_Fkey, sMemo and sPost_Pkey receive what was written. On False or an
    // error nothing is written and the object keeps the order it held.
    bool Add(const QString& sProdPkey, double dQtde, const QDateTime& dtData_Prevista, const QString& sCustom_Docu_Numb,
             const QString& sMoty_Entrada, const QString& sMoty_Saida, const QString& sProd_Desc_Tecn,
             const QString& sDEP_Selo_Fkey, const QString& sDEP_Seli_Fkey, const QString& sDEP_Pror_Fkey,
             double dDep_Qtde, const QDateTime& dEmissao, const QString& sMP_Almx_Fkey, const QString& sPA_Almx_Fkey,
             QString& sWIP_Almx_Fkey, Tipo_Valorizacao eValorizacao, QString& sMemo, const QString& sPoty_Pkey,
             bool bInspecao, const QString& sInspecaoMemo, qint16 iLeadTime_Previsto, const QString& sTipoInspecao,
             QString& sPost_Pkey, const QString& sNorma, const QString& sDesenho, const QString& sClassificacao,
             bool bPrev_Date_Baseado_Lead_Time, bool bRQT, bool bDesenho_Aprovado_Cliente, bool bIgnorar_Quarentena,
             bool bForcar_Cascata, const QString& sProjeto_ID, const QString& sReferencia_Memo,
             const QString& sLOG_Mensagem);
    // The classification of a new order under its parent's (a top-level order: its number).
    QString GetNewClassification(const QString& sPror_Docu_Numb, const QString& sParentClassification,
                                 qint16& iRET_Ordem);
    // One level of the order's bill of materials: -1 when it was written, 0 when a level below
    // (a phantom or a child order) failed.
    qint16 Add_Itens_Recursive(const QString& sProrPkey, const QString& sProd_Pkey,
                               const QString& sPrmi_offline_prmo_fkey, const QString& sOP_Cascata_DEP_Selo_Fkey,
                               double dQtde, double dMultiplicador, const QString& sWIP_Almx_Pkey,
                               const QString& sMP_Almx_Pkey, const QString& sPA_Almx_Pkey,
                               Tipo_Valorizacao eValorizacao, const QString& sPoty_Pkey, const QString& sPost_Pkey,
                               const QString& sNew_Classificacao, bool bPrev_Date_Baseado_Lead_Time,
                               bool bIgnorar_Quarentena, const QString& sProjeto_ID, const QString& sLOG_Mensagem);
    // One component item of the order (added to an existing one of the same product).
    void Add_Itens_New(const QString& sPror_Pkey, const QString& sProm_Pkey, const QString& sProd_Pkey,
                       double dQty_Estrutura, double dQty_Requisitado, const QString& sWIP_Almx_Pkey,
                       Tipo_Valorizacao ePCP_Valorizacao, const QString& sMP_Almx_Pkey);
    // Child orders for the order's semi-finished components; False when a child was not
    // created (the run ends there) or the order is unknown.
    bool Add_Cascata(const QString& sProrPkey, bool bCascataIntegral, const QString& sLOG_Mensagem);

    // Fits the reservations of the order's component items (all, or the one given) to what
    // the pending procedure answers, then marks the orders whose packing lists are done.
    void Ajustar_Empenho(const QString& sPror_Pkey, const QString& sPoit_Pkey);
    // The sale-order item or the topmost order that the order ultimately serves.
    bool Get_Dependente_Final(const QString& sPror_Pkey, QString& sRET_Seli_Pkey, QString& sRET_Pror_Pkey);
    // The order's lead time in whole days.
    qint16 Get_Lead_Time_Total(const QString& sPror_Pkey);
    // The possible quantity starts at kSem_Limite_Capacidade and keeps it when no component has a
    // structure quantity above 0.
    static constexpr double kSem_Limite_Capacidade = 1E+133;
    void Capacidade_Atendimento(const QString& sPror_Pkey, const QString& sAlmx_Pkey, bool bGerar_Analitico,
                                double& dRET_Saldo_Possivel_Producao, double& dRET_OP_Saldo_Pendente);
    double Get_Qtde_Picking(const QString& sPoit_Pkey);
    bool Possui_Programacao_Concluida(const QString& sPror_Pkey);
    void Calcula_ABC(const QString& sPror_Pkey);
    bool Delete_Process_Flow_Report(const QString& sProm_Pkey, qint16 iSequencia, const QString& sPror_Pkey);
    double Get_Saldo_EmProducao(const QString& sProd_Pkey, const QString& sAlmx_PA_Fkey,
                                double dPercentual_Depreciacao_Producao, QString& sRET_SQL_Consulta,
                                QString& sRET_SQL_Campo_Pendente);
    double Get_Requerido_Programado(const QString& sProd_Pkey, const QString& sAlmx_WIP,
                                    const QString& sExcluir_Pror_Pkey);
    double Get_Saldo_Pendente(const QString& sPror_Pkey);
    double Get_Saldo_Produzido(const QString& sPror_Pkey);

    // The services and general costs of the loaded order, each list numbered 1..n per order.
    // Without a loaded order: false, 0 or an unloaded record, and nothing is read or written.
    // A number of no row of the order given to a Delete raises, nothing deleted.
    bool Add_Service(const QString& sTecnico_Pkey, const QDateTime& dtDataExecucao, double dHoraQtde,
                     double dHoraValor);
    qint32 Count_Service();
    Cls_OP_Service get_Service(qint32 iItem);
    bool Delete_Service(qint32 iItem);
    bool Add_Cust(const QString& sDescricao, const QDateTime& dtData_Ocorrencia, double dHora_Qtde, double dHora_Valor);
    qint32 Count_Cust();
    Cls_OP_General_Cust get_Cust(qint32 iItem);
    bool Delete_Cust(qint32 iItem);

    // The order document (sRPT empty: the standard one), previewed or printed directly.
    void Print_OP(const QString& sPror_Pkey, const QString& sPror_Docu_Numb, const QString& sRPT, bool bPrintDirect,
                  const QString& sSelo_PKey, const QString& sPV_Ligado);
    // Previews the list of the orders carrying the tag.
    void Print_OP_Agrupada(const QString& sTag);
    // Analyses the order's capacity in the warehouse and previews the analysis of that order.
    void Report_Capacidade_Atendimento(const QString& sPror_Pkey, const QString& sAlmx_Pkey);
    // Posts the production of a programming (0 or more produced, lost included) or reverses it
    // (below 0), then re-fits the order's reservations; the whole call is one level of the
    // shared transaction. A reversal may replace sPA_Almx_Pkey by the quarantine warehouse it
    // took the goods from. False (a blank WIP warehouse on a posting, a movement refused) or an
    // error: nothing of it remains and a caller's transaction is undone with it.
    bool Produzir(const QDateTime& dData_Referencia, const QString& sProm_Pkey, double dSaldo_Produzir,
                  double dSaldo_Perda, const QDateTime& dData_Producao, double dCusto,
                  Tipo_Valorizacao eSaida_Componentes, const QString& sWIP_Almx_Pkey, QString& sPA_Almx_Pkey,
                  double dCusto_Manual);
    // Values a posted programming again: each component at its moving-average cost in work in
    // process at the end of the production day (bCusto_Medio) or at its last purchase, then the
    // goods at the total over each ledger row's own quantity, in one level. False, nothing
    // written, for an unknown programming, one that produced nothing or one without an end date.
    bool Update_Cust_Prom(const QString& sProm_Pkey, bool bCusto_Medio);

    // Deletes a programming with its appointments, routing sheet, component lines, picking and
    // quarantine history, reversing its posted production first; its ledger rows stay, noted
    // and unlinked. False, nothing written (a caller's transaction undone with it), when a
    // component is being picked (listed in the generic window), when its goods are partly
    // released from quarantine (the operator told), when the reversal fails, or for a blank key.
    bool Delete_Moviment(const QDateTime& dData_Referencia, const QString& sProm_Pkey);
    // Reverses the production posted on a programming and keeps the programming; refused as
    // the deletion is for goods partly released from quarantine.
    bool Estornar_Movimento(const QDateTime& dData_Referencia, const QString& sProm_Pkey);
    // Whether the order has a programming or a routing-sheet row.
    bool Was_Movimented(const QString& sPror_Pkey);
    // Deletes an order that was never programmed, with everything that hangs on it, in one
    // level of the shared transaction; the security event (when sLOG_Mensagem is given) in the
    // same level. False, silent and with nothing written, for an order with a programming or a
    // routing-sheet row, a blank key, or a programming that could not be deleted.
    bool Delete_OP(const QString& sPror_Pkey, const QString& sLOG_Mensagem);
    // One component item with its reservations zeroed and its lines, picking and routing-sheet
    // component rows deleted, in one level. False only for a blank key.
    bool Delete_Component(const QString& sPoit_Pkey, const QString& sProd_Pkey);
    bool Delete_Dependency(const QString& sPodp_Pkey);

    QString Pror_Pkey() const { return m_pror_pkey; }
    QString Prod_Pkey() const { return m_prod_pkey; }
    QString Documento() const { return m_documento; }
    QDateTime Data_Emissao() const { return m_data_emissao; }
    QDateTime Data_Previsao() const { return m_data_previsao; }
    QString Cuse_Pkey() const { return m_cuse_pkey; }
    double Quantidade_Solicitada() const { return m_quantidade_solicitada; }
    double Quantidade_Produzida() const { return m_quantidade_produzida; }
    double Quantidade_Pendente() const { return m_quantidade_pendente; }

    // Loads the order; an unknown key changes nothing.
    void Load(const QString& sPror_Pkey);

private:
    bool Add_Dependency(const QString& sPror_Pkey, QString sSeli_Fkey, QString sDep_Pror_Fkey, QString sSelo_Fkey,
                        double dQtde);
    // The next number of the loaded order's list in that table, read under the write lock:
    // call it inside the level that writes the row.
    qint32 Get_Proxima_Sequencia(const QString& sColuna, const QString& sTabela);

    QString m_pror_pkey;
    QString m_prod_pkey;
    QString m_documento;
    QDateTime m_data_emissao;
    QDateTime m_data_previsao;
    QString m_cuse_pkey;
    double m_quantidade_solicitada = 0;
    double m_quantidade_produzida = 0;
    double m_quantidade_pendente = 0;
    QString msMoty_Saida;
    QString msMoty_Entrada;
    bool mbOP_Cascata = false;
    bool mbMovimenta_Estoque = false;
    bool mbCascata_Integral = false;
    // The (product, mount) pairs being exploded, outermost first, across nested creations.
    QStringList m_caminho_estrutura;
    // Items written since an order's last reservation refresh, by order.
    QHash<QString, QStringList> m_itens_sem_empenho;
};
