// The deletion and reversal of a programming, and the deletion of an order that was never
// programmed, with everything that hangs on them.
#include "core/Cls_Security.h"
#include "core/mod_Coletor.h"
#include "core/valores.h"
#include "production/Atributos_QX.h"
#include "production/Cls_CRM.h"
#include "production/Cls_OP.h"
#include "production/Relatorio_Generico.h"
#include "production/mod_OP_Picking.h"
#include "production/op_avisos.h"
#include "production/op_valores.h"
#include "stock/Cls_Stock.h"

#include <map>
#include <set>
#include <tuple>

using namespace Qt::Literals::StringLiterals;
using mod_Coletor::Executar_SQL;
using platform::db::Recordset;
using production::milesimos;
using production::primeiro;
using production::tres_casas;

namespace {

const int kPadrao = mod_Coletor::adOptionUnspecified;
const int kSemLinhas = mod_Coletor::adExecuteNoRecords;

void executar(const QString& sql, const QVariantList& valores)
{
    Executar_SQL(sql, nullptr, kSemLinhas, valores);
}

// What the deletion and the reversal read of a programming, inside their level: its order with
// the order's product and warehouses, and the quantities posted on it (the row held until the
// level ends, so that no posting slips in between the check and the reversal).
struct Programacao
{
    QString pror_pkey;
    QString prod_pkey;
    QString pa_almx;
    QString wip_almx;
    double produzido = 0;
    double perdido = 0;
};

Programacao ler_programacao(const QString& sProm_Pkey)
{
    Programacao p;
    const Recordset rs = Executar_SQL(u"SELECT prom_pror_fkey, prom_qty_produzido, prom_qty_perdido, pror_prod_fkey, "
                                      u"pror_pa_almx_fkey, pror_wip_almx_fkey "
                                      u"FROM Production_Order_Moviment WITH (UPDLOCK, HOLDLOCK) "
                                      u"LEFT JOIN Production_Order ON prom_pror_fkey = pror_pkey "
                                      u"WHERE prom_pkey = ?"_s,
                                      nullptr, kPadrao, { sProm_Pkey });
    if (!rs.is_open() || rs.eof())
        return p;
    p.pror_pkey = core::aparar(core::texto(rs.fields(u"prom_pror_fkey"_s)));
    p.prod_pkey = core::texto(rs.fields(u"pror_prod_fkey"_s));
    p.pa_almx = core::texto(rs.fields(u"pror_pa_almx_fkey"_s));
    p.wip_almx = core::texto(rs.fields(u"pror_wip_almx_fkey"_s));
    p.produzido = tres_casas(rs.fields(u"prom_qty_produzido"_s));
    p.perdido = tres_casas(rs.fields(u"prom_qty_perdido"_s));
    return p;
}

// Goods of the programming that lie in a quarantine warehouse, partly released: neither all of
// them pending there nor none. Pending and good quantities are compared in whole thousandths:
// a thousandth released is a part released.
bool quarentena_parcial(const QString& sProm_Pkey, const Programacao& p)
{
    // Every quarantine its postings entered, summed: goods released from one are outside it.
    const qint64 pendente = production::quarentenas_da_programacao(p.prod_pkey, sProm_Pkey).pendente();
    return pendente > 0 && pendente != milesimos(p.produzido) - milesimos(p.perdido);
}

// Takes the programming's posted production back (components to the raw-material warehouse,
// goods out of finished goods or quarantine). False when it failed: its roll-back has undone
// the whole operation already.
bool estornar_producao(Cls_OP& op, const QDateTime& dData_Referencia, const QString& sProm_Pkey, const Programacao& p)
{
    QString pa = p.pa_almx;
    return op.Produzir(dData_Referencia, sProm_Pkey, -p.produzido, -p.perdido,
                       QDateTime(QDate(1900, 1, 1), QTime(0, 0)), 0, 2, p.wip_almx, pa, 0);
}

// The programming's lot shares go where they net to nothing per warehouse and lot: there its
// goods came and left under its name. Where they do not, its goods went on by a release that
// named no programming and its reversal took the lot out where they went: those shares carry
// the lot's balance in each warehouse and stay. Every lot they touch is recounted. Read under
// the server's lock hints, so that no release naming the programming slips in before they go.
void apagar_partes_de_lote(const QString& sProm_Pkey)
{
    struct Grupo
    {
        qint64 saldo = 0;
        QStringList partes;
    };
    std::map<std::tuple<QString, QString, QString>, Grupo> grupos; // product, lot, warehouse
    for (Recordset rs = Executar_SQL(u"SELECT klot_pkey, klot_prod_fkey, klot_lote_numero_fkey, kard_almx_fkey, "
                                     u"klot_tipo, klot_qtde FROM Kardex_Lote WITH (UPDLOCK, HOLDLOCK) "
                                     u"LEFT JOIN Kardex ON klot_kard_fkey = kard_pkey WHERE klot_prom_fkey = ?"_s,
                                     nullptr, kPadrao, { sProm_Pkey });
         rs.is_open() && !rs.eof(); rs.move_next()) {
        Grupo& g = grupos[{ core::texto(rs.fields(1)), core::texto(rs.fields(2)), core::texto(rs.fields(3)) }];
        const QString tipo = core::aparar(core::texto(rs.fields(4)));
        const qint64 qtde = milesimos(tres_casas(rs.fields(5)));
        g.saldo += tipo == u"E"_s ? qtde : tipo == u"S"_s ? -qtde : 0;
        g.partes << core::texto(rs.fields(0));
    }
    std::set<std::pair<QString, QString>> lotes;
    for (const auto& [chave, g] : grupos) {
        lotes.emplace(std::get<0>(chave), std::get<1>(chave));
        if (g.saldo != 0)
            continue;
        for (const QString& parte : g.partes)
            executar(u"DELETE FROM Kardex_Lote WHERE klot_pkey = ?"_s, { parte });
    }
    Cls_Stock estoque;
    for (const auto& [produto, lote] : lotes)
        estoque.Atualiza_Saldo_Lote(produto, lote, true);
}

enum class Recusa { Nenhuma, Picking, Quarentena };

} // namespace

bool Cls_OP::Delete_Moviment(const QDateTime& dData_Referencia, const QString& sProm_Pkey)
{
    if (core::aparar(sProm_Pkey).isEmpty())
        return false;
    Recordset picking;
    Recusa recusa = Recusa::Nenhuma;
    {
        // The checks run in the level that deletes, so that no picking or posting of another
        // terminal slips in after them; a refusal rolls the level back before the operator is
        // shown why, so no lock is held while a window is open.
        mod_Coletor::NivelTransacao nivel(u"Cls_OP.Delete_Moviment()"_s);
        const Programacao p = ler_programacao(sProm_Pkey);
        picking = production::itens_em_picking(sProm_Pkey, true);
        if (picking.is_open() && !picking.eof())
            recusa = Recusa::Picking;
        else if (quarentena_parcial(sProm_Pkey, p))
            recusa = Recusa::Quarentena;

        if (recusa == Recusa::Nenhuma) {
            const QVariantList chave { sProm_Pkey };
            for (Recordset rs = Executar_SQL(u"SELECT prmd_pkey "
                                             u"FROM Production_Order_Moviment_Detail "
                                             u"WHERE prmd_prom_fkey = ?"_s,
                                             nullptr, kPadrao, chave);
                 rs.is_open() && !rs.eof(); rs.move_next())
                Appointments.Delete(core::texto(rs.fields(u"prmd_pkey"_s)));
            Delete_Process_Flow_Report(sProm_Pkey, -1, {});
            if (p.produzido > 0 && !estornar_producao(*this, dData_Referencia, sProm_Pkey, p))
                return false; // the reversal rolled the whole operation back already

            executar(u"UPDATE Kardex SET kard_memo = kard_memo + ' [PROGRAMAÇÃO DA OP EXCLUÍDA EM: ' + "
                     u"cast(getdate() as varchar(max)) + ' USUÁRIO: SISTEMA ORVENAR' WHERE kard_prom_fkey = ?"_s,
                     chave);
            executar(u"UPDATE Kardex SET kard_prom_fkey = NULL WHERE kard_prom_fkey = ?"_s, chave);
            apagar_partes_de_lote(sProm_Pkey);
            executar(u"DELETE FROM Production_Order_Moviment_History_Alloc WHERE pral_prhy_fkey IN (SELECT prhy_pkey "
                     u"FROM Production_Order_Moviment_History WHERE prhy_prom_fkey = ?)"_s,
                     chave);
            executar(u"DELETE FROM JNQ_Production_Order_Moviment_History_Separacao WHERE pmhs_prhy_fkey IN (SELECT "
                     u"prhy_pkey FROM Production_Order_Moviment_History WHERE prhy_prom_fkey = ?)"_s,
                     chave);
            executar(u"DELETE FROM Production_Order_Moviment_History_Picking WHERE pomhp_prhy_id IN (SELECT prhy_id "
                     u"FROM Production_Order_Moviment_History WHERE prhy_prom_fkey = ?)"_s,
                     chave);
            executar(u"DELETE FROM Production_Order_Moviment_History WHERE prhy_prom_fkey= ?"_s, chave);
            executar(u"DELETE FROM Historico_Quarentena WHERE hsqr_prom_fkey= ?"_s, chave);
            executar(u"DELETE FROM Production_Order_Moviment WHERE prom_pkey = ?"_s, chave);
            // The order's reservations follow in the same level: an error there leaves the
            // programming as it was rather than deleted under an error.
            Cls_OP().Ajustar_Empenho(p.pror_pkey, {});
            nivel.commit();
        }
    }
    if (recusa == Recusa::Picking) {
        production::mostrar_itens_em_picking(picking);
        return false;
    }
    if (recusa == Recusa::Quarentena) {
        production::avisar(production::kQuarentenaParcial);
        return false;
    }
    return true;
}

bool Cls_OP::Estornar_Movimento(const QDateTime& dData_Referencia, const QString& sProm_Pkey)
{
    if (core::aparar(sProm_Pkey).isEmpty())
        return false;
    {
        mod_Coletor::NivelTransacao nivel(u"Cls_OP.Estornar_Moviment()"_s);
        const Programacao p = ler_programacao(sProm_Pkey);
        if (!quarentena_parcial(sProm_Pkey, p)) {
            if (p.produzido > 0 && !estornar_producao(*this, dData_Referencia, sProm_Pkey, p))
                return false;
            nivel.commit();
            return true;
        }
    }
    production::avisar(production::kQuarentenaParcial);
    return false;
}

namespace {

// Whether the order has a programming or a routing-sheet row; with travar both counts are read
// under the server's update and range locks, so that none can be added until the level ends.
bool movimentada(const QString& sPror_Pkey, bool travar)
{
    const QString dica = travar ? u" WITH (UPDLOCK, HOLDLOCK)"_s : QString();
    if (core::numero(primeiro(Executar_SQL(u"SELECT COUNT(0) AS Total FROM Production_Order_Moviment"_s + dica
                                               + u" WHERE prom_pror_fkey = ?"_s,
                                           nullptr, kPadrao, { sPror_Pkey })))
        > 0)
        return true;
    return core::numero(primeiro(Executar_SQL(u"SELECT COUNT(0) AS TOTAL FROM Process_Flow_Report"_s + dica
                                                  + u" WHERE flcr_pror_fkey = ?"_s,
                                              nullptr, kPadrao, { sPror_Pkey })))
        > 0;
}

} // namespace

bool Cls_OP::Was_Movimented(const QString& sPror_Pkey)
{
    return movimentada(sPror_Pkey, false);
}

bool Cls_OP::Delete_OP(const QString& sPror_Pkey, const QString& sLOG_Mensagem)
{
    if (core::aparar(sPror_Pkey).isEmpty() || Was_Movimented(sPror_Pkey))
        return false;
    mod_Coletor::NivelTransacao nivel(u"Cls_OP.Delete_OP()"_s);
    // A programming or sheet row another terminal added since the test above.
    if (movimentada(sPror_Pkey, true))
        return false;
    const QVariantList chave { sPror_Pkey };
    const QString documento = core::texto(
        mod_Coletor::Buscar_Campo(u"pror_docu_numb"_s, u"production_order"_s, u"pror_pkey"_s, sPror_Pkey));

    for (Recordset rs = Executar_SQL(u"SELECT poit_pkey, poit_prod_fkey FROM Production_Order_Moviment_Itens WHERE "
                                     u"poit_pror_fkey = ?"_s,
                                     nullptr, kPadrao, chave);
         rs.is_open() && !rs.eof(); rs.move_next())
        Delete_Component(core::texto(rs.fields(u"poit_pkey"_s)), core::texto(rs.fields(u"poit_prod_fkey"_s)));
    for (Recordset rs = Executar_SQL(u"SELECT prom_pkey FROM Production_Order_Moviment WHERE prom_pror_fkey = ?"_s,
                                     nullptr, kPadrao, chave);
         rs.is_open() && !rs.eof(); rs.move_next())
        if (!Delete_Moviment(mod_Coletor::Data_Hora_Servidor(), core::texto(rs.fields(u"prom_pkey"_s))))
            return false;
    mod_Specific_Production_Customer::Excluir_Atributos_QX(sPror_Pkey);
    executar(u"DELETE FROM Production_Order_Dependency WHERE podp_dep_pror_fkey = ?"_s, chave);
    executar(u"DELETE FROM Production_Order_Dependency WHERE podp_pror_fkey = ?"_s, chave);
    executar(u"UPDATE Kardex SET kard_memo = kard_memo + ' [OP EXCLUÍDA EM: ' + cast(getdate() as varchar(max)) + ' "
             u"USUÁRIO: SISTEMA ORVENAR' WHERE kard_pror_fkey = ?"_s,
             chave);
    executar(u"UPDATE Kardex SET kard_pror_fkey = NULL WHERE kard_pror_fkey = ?"_s, chave);
    executar(u"DELETE FROM Requisition_Account WHERE rqacc_requ_fkey IN (SELECT requ_pkey FROM Requisition WHERE "
             u"requ_pror_fkey = ?)"_s,
             chave);
    executar(u"DELETE FROM Requisition_Liberation WHERE relh_requ_fkey IN (SELECT requ_pkey FROM Requisition WHERE "
             u"requ_pror_fkey = ?)"_s,
             chave);
    executar(u"DELETE FROM Requisition WHERE requ_pror_fkey = ?"_s, chave);
    {
        Cls_CRM crm;
        for (Recordset rs
             = Executar_SQL(u"SELECT crmf_pkey FROM CRM_Follow_Up WHERE crmf_pror_fkey = ?"_s, nullptr, kPadrao, chave);
             rs.is_open() && !rs.eof(); rs.move_next())
            crm.Delete_Event(core::texto(rs.fields(u"crmf_pkey"_s)));
    }
    executar(u"DELETE FROM RQD_Disposicao WHERE rqdd_pror_fkey = ?"_s, chave);
    executar(u"DELETE FROM MRP_1 WHERE mrp1_requisitante_direto_pror_fkey = ?"_s, chave);
    executar(u"DELETE FROM MRP_1 WHERE mrp1_requisitante_final_pror_fkey = ?"_s, chave);
    executar(u"DELETE FROM Ordem_Producao_Extensao WHERE opext_pror_id IN (SELECT pror_id FROM Production_Order WHERE "
             u"pror_pkey = ?)"_s,
             chave);
    executar(u"DELETE FROM Production_Order WHERE pror_pkey = ?"_s, chave);
    if (!sLOG_Mensagem.isEmpty()) {
        QString evento;
        Cls_Security().Add_Evento(evento, mod_Coletor::Zeros_Esquerda(documento, 10), true, mod_Coletor::USUARIO_PADRAO,
                                  mod_Coletor::USUARIO_PADRAO, {}, sLOG_Mensagem,
                                  mod_Coletor::Data_Hora_Servidor().toString(u"yyyy-MM-dd"), mod_Coletor::gsComp_Name);
    }
    nivel.commit();
    return true;
}

bool Cls_OP::Delete_Component(const QString& sPoit_Pkey, const QString& sProd_Pkey)
{
    if (core::aparar(sPoit_Pkey).isEmpty())
        return false;
    // One level of its own (joining the caller's): a failure leaves no item half deleted.
    mod_Coletor::NivelTransacao nivel(u"Cls_OP.Delete_Component()"_s);
    const QVariantList chave { sPoit_Pkey };
    executar(u"UPDATE Stock_Lock SET stol_qty = 0 WHERE stol_poit_fkey = ?"_s, chave);
    executar(u"DELETE FROM Production_Order_Moviment_Separation_Log WHERE prsl_poit_fkey = ?"_s, chave);
    executar(u"DELETE FROM Production_Order_Moviment_History_Alloc WHERE pral_prhy_fkey IN (SELECT prhy_pkey FROM "
             u"Production_Order_Moviment_History WHERE prhy_poit_fkey = ?)"_s,
             chave);
    executar(u"DELETE FROM JNQ_Production_Order_Moviment_History_Separacao WHERE pmhs_prhy_fkey IN (SELECT prhy_pkey "
             u"FROM Production_Order_Moviment_History WHERE prhy_poit_fkey = ?)"_s,
             chave);
    executar(u"DELETE FROM Production_Order_Moviment_History_Picking WHERE pomhp_prhy_id IN (SELECT prhy_id FROM "
             u"Production_Order_Moviment_History WHERE prhy_poit_fkey = ?)"_s,
             chave);
    executar(u"DELETE FROM Production_Order_Moviment_History WHERE prhy_poit_fkey = ?"_s, chave);
    const QString ordem = core::aparar(core::texto(mod_Coletor::Buscar_Campo(
        u"poit_pror_fkey"_s, u"Production_Order_Moviment_Itens"_s, u"poit_pkey"_s, sPoit_Pkey)));
    // An item that is not there names no order: the server could not compare a blank key.
    if (!ordem.isEmpty())
        executar(u"DELETE FROM Process_Flow_Report_Item WHERE flcri_id IN (SELECT flcri_id FROM "
                 u"Process_Flow_Report_Item INNER JOIN Process_Flow_Report ON flcri_flcr_fkey = flcr_pkey WHERE "
                 u"flcri_prod_fkey = ? AND flcr_pror_fkey = ?)"_s,
                 { sProd_Pkey, ordem });
    executar(u"DELETE FROM Production_Order_Moviment_Itens WHERE poit_pkey = ?"_s, chave);
    nivel.commit();
    return true;
}

bool Cls_OP::Delete_Dependency(const QString& sPodp_Pkey)
{
    if (core::aparar(sPodp_Pkey).isEmpty())
        return false;
    executar(u"DELETE FROM Production_Order_Dependency WHERE podp_pkey = ?"_s, { sPodp_Pkey });
    return true;
}
