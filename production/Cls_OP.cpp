/*
 * Works on production orders: loads an order's header into the object, refits the stock
 * reservations of its items, deletes process-flow reports, classifies its items on an ABC curve,
 * and computes lead time, pending, produced, in-production and servable quantities. Most methods
 * run one parameterised statement through Executar_SQL and read a single value or a few rows.
 * Ajustar_Empenho and Capacidade_Atendimento (with analytic rows) write inside a NivelTransacao
 * level and commit only at the end. Capacidade_Atendimento builds on Get_Saldo_Pendente and
 * Get_Requerido_Programado. Get_Saldo_EmProducao shares its statement builder with callers that
 * want the SQL text itself.
 */
#include "production/Cls_OP.h"

#include "core/mod_Coletor.h"
#include "core/mod_Coletor_Conversoes.h"
#include "core/valores.h"
#include "platform/Error.h"
#include "platform/db/Command.h"
#include "production/op_valores.h"
#include "stock/Cls_Stock.h"

#include <QSet>
#include <QUuid>
#include <algorithm>
#include <cfenv>
#include <cmath>
#include <limits>
#include <optional>

using mod_Coletor::Executar_SQL;
using mod_Coletor::Numero_Texto_SQL;
using mod_Coletor::Tratar_Aspas;
using platform::db::Recordset;
using production::data_hora;
using production::duas_casas;
using production::inteiro_16;
using production::milesimos;
using production::primeiro;
using production::tres_casas;

namespace {

// Option passed to every Executar_SQL call in this file.
const int kPadrao = mod_Coletor::adOptionUnspecified;

// A blank or whitespace-only key becomes a typed GUID null rather than a text, so the server is
// never asked to convert blanks into a GUID.
QVariant chave_ou_nulo(const QString& chave)
{
    return chave.trimmed().isEmpty() ? platform::db::null_of(QMetaType::fromType<QUuid>()) : QVariant(chave);
}

// Marks every order one of whose programmings has a packing list (or a cancelled one) and
// none of whose items is named by a reservation row of any quantity.
const QString kRomaneioConcluido
    = QStringLiteral("UPDATE Production_Order "
                     "SET pror_romaneio_concluido = 1 "
                     "WHERE pror_pkey IN ("
                     "    SELECT DISTINCT prom_pror_fkey"
                     "    FROM Production_Order_Moviment"
                     "    WHERE (NOT prom_romaneio_fiou_fkey IS NULL OR prom_romaneio_cancelado = 1)"
                     "        AND prom_pror_fkey NOT IN ("
                     "            SELECT DISTINCT poit_pror_fkey"
                     "            FROM Stock_Lock"
                     "            INNER JOIN Production_Order_Moviment_Itens ON stol_poit_fkey = poit_pkey"
                     "            WHERE Not stol_poit_fkey Is Null"
                     "        )"
                     ")");

} // namespace

// Reads one production order into the members. If the query fails or finds no row, it returns
// early and every member keeps whatever an earlier Load left in it.
void Cls_OP::Load(const QString& sPror_Pkey)
{
    auto rs = Executar_SQL(QStringLiteral("select * from production_order where pror_pkey = ?"), nullptr, kPadrao,
                           { sPror_Pkey });
    if (!rs.is_open() || rs.eof())
        return;
    // The key is stored only once a row was found, so a failed Load never pairs a new key with old
    // values.
    m_pror_pkey = sPror_Pkey;
    m_prod_pkey = core::texto(rs.fields(QStringLiteral("pror_prod_fkey")));
    m_documento = core::texto(rs.fields(QStringLiteral("pror_docu_numb")));
    m_data_emissao = data_hora(rs.fields(QStringLiteral("pror_regi_date")));
    m_data_previsao = data_hora(rs.fields(QStringLiteral("pror_prev_date")));
    m_cuse_pkey = core::texto(rs.fields(QStringLiteral("pror_cuse_fkey")));
    m_quantidade_solicitada = core::numero(rs.fields(QStringLiteral("pror_qty")));
    msMoty_Entrada = core::texto(rs.fields(QStringLiteral("pror_entrada_moty_fkey")));
    msMoty_Saida = core::texto(rs.fields(QStringLiteral("pror_saida_moty_fkey")));
}

// With a blank order key the reservation step is skipped, but the packing-list flag at the end
// still runs.
void Cls_OP::Ajustar_Empenho(const QString& sPror_Pkey, const QString& sPoit_Pkey)
{
    // The server cannot convert a blank key to a GUID: without an order there is nothing to fit.
    if (!sPror_Pkey.trimmed().isEmpty()) {
        // What the order still needs is read inside the level that writes its reservations, the
        // order's row held first, so that two fittings of one order (or a posting committed
        // meanwhile) never reserve from what the other is changing. Leaving the block by an error
        // rolls this level back: no half-made reservations and no transaction left holding the
        // write lock.
        mod_Coletor::NivelTransacao nivel(QStringLiteral("Cls_OP.Ajustar_Empenho()"));
        // If the order's exit movement type is not flagged to move stock, or the join finds none,
        // existing reservations are still zeroed below but none are made again.
        const bool movimenta = core::sim(primeiro(Executar_SQL(
            QStringLiteral("SELECT moty_movi_esto FROM Production_Order WITH (UPDLOCK, HOLDLOCK) "
                           "LEFT JOIN Moviment_Type ON pror_saida_moty_fkey = moty_pkey WHERE pror_pkey = ?"),
            nullptr, kPadrao, { sPror_Pkey })));

        // The procedure returns one row per item that still needs goods. With a null item key it
        // is called for the whole order, otherwise for that item.
        platform::db::Command cmd(*mod_Coletor::gobjConexao);
        cmd.CommandText = QStringLiteral("sp_clsOrdem_Producao_Item_Levantar_Pendencia");
        cmd.StoredProcedure = true;
        const QMetaType guid = QMetaType::fromType<QUuid>();
        cmd.append_parameter(QStringLiteral("@pror_pkey"), guid, platform::db::ParameterDirection::Input, 0,
                             sPror_Pkey);
        cmd.append_parameter(QStringLiteral("@poit_pkey"), guid, platform::db::ParameterDirection::Input, 0,
                             chave_ou_nulo(sPoit_Pkey));
        Recordset rs = cmd.execute();

        Cls_Stock estoque;
        // Each row holds the item, its product, the raw-material and WIP quantities to reserve,
        // and the two warehouses they come from.
        for (; rs.is_open() && !rs.eof(); rs.move_next()) {
            const QString poit = core::aparar(core::texto(rs.fields(QStringLiteral("poit_pkey"))));
            // Old reservations are zeroed, not deleted, before new ones are added, so repeated
            // fittings replace the quantities instead of piling them up.
            Executar_SQL(QStringLiteral("UPDATE Stock_Lock SET stol_qty = 0 WHERE stol_poit_fkey = ?"), nullptr,
                         kPadrao, { poit });
            if (!movimenta)
                continue;
            const QString produto = core::aparar(core::texto(rs.fields(QStringLiteral("poit_prod_fkey"))));
            // Quantities of goods, as the reservation keeps them: three decimals, in whole
            // thousandths, so that a need of 1.239 is reserved whole and not as 1.23.
            const qint64 mp
                = std::max<qint64>(milesimos(tres_casas(rs.fields(QStringLiteral("Empenhar_Almx_MP"))))
                                       - milesimos(tres_casas(rs.fields(QStringLiteral("Utilizado_Romaneio")))),
                                   0);
            // Unlike the raw material, the WIP need is reserved whole, with nothing taken off for
            // packing-list use.
            const qint64 wip = milesimos(tres_casas(rs.fields(QStringLiteral("Empenhar_Almx_WIP"))));
            // Add_Lock writes the serial it chose back: each call starts from a blank one.
            QString serie;
            // Raw material is locked in the order's raw-material warehouse and WIP in its WIP
            // warehouse. Each call runs only for a positive quantity in thousandths, divided back
            // to units.
            if (mp > 0)
                estoque.Add_Lock(produto, double(mp) / 1000, serie, {}, {}, {}, poit,
                                 core::aparar(core::texto(rs.fields(QStringLiteral("pror_mp_almx_fkey")))), {});
            serie.clear();
            if (wip > 0)
                estoque.Add_Lock(produto, double(wip) / 1000, serie, {}, {}, {}, poit,
                                 core::aparar(core::texto(rs.fields(QStringLiteral("pror_wip_almx_fkey")))), {});
        }
        // The commit comes after every item, so either all items of the order are refitted or none
        // are.
        nivel.commit();
    }
    // This runs outside the level and over every order, not just this one. It only ever sets the
    // flag to 1 and never clears it.
    Executar_SQL(kRomaneioConcluido);
}

// Deletes at one of three scopes. A programming with a sequence deletes that sequence only, -1
// means every sequence of the programming, and an empty programming key means every report of the
// order. It always returns true.
bool Cls_OP::Delete_Process_Flow_Report(const QString& sProm_Pkey, qint16 iSequencia, const QString& sPror_Pkey)
{
    if (!sProm_Pkey.isEmpty() && iSequencia != -1) {
        // Items go first because their delete finds its rows through the report headers. Once the
        // headers are gone the subquery would match nothing and the items would stay.
        Executar_SQL(QStringLiteral("DELETE FROM Process_Flow_Report_Item WHERE flcri_flcr_fkey IN (SELECT flcr_pkey "
                                    "FROM Process_Flow_Report WHERE flcr_prom_fkey = ?  AND flcr_sequencia = ?)"),
                     nullptr, kPadrao, { sProm_Pkey, iSequencia });
        Executar_SQL(QStringLiteral("DELETE FROM Process_Flow_Report WHERE flcr_prom_fkey = ? AND flcr_sequencia = ?"),
                     nullptr, kPadrao, { sProm_Pkey, iSequencia });
    } else if (!sProm_Pkey.isEmpty()) {
        // Programming given without a sequence: every report of that programming.
        Executar_SQL(QStringLiteral("DELETE FROM Process_Flow_Report_Item WHERE flcri_flcr_fkey IN (SELECT flcr_pkey "
                                    "FROM Process_Flow_Report WHERE flcr_prom_fkey = ?)"),
                     nullptr, kPadrao, { sProm_Pkey });
        Executar_SQL(QStringLiteral("DELETE FROM Process_Flow_Report WHERE flcr_prom_fkey = ?"), nullptr, kPadrao,
                     { sProm_Pkey });
    } else {
        // The order key is used only here. It is not checked, so with both keys empty this runs
        // against an empty key.
        Executar_SQL(QStringLiteral("DELETE FROM Process_Flow_Report_Item WHERE flcri_flcr_fkey IN (SELECT flcr_pkey "
                                    "FROM Process_Flow_Report WHERE flcr_pror_fkey = ?)"),
                     nullptr, kPadrao, { sPror_Pkey });
        Executar_SQL(QStringLiteral("DELETE FROM Process_Flow_Report WHERE flcr_pror_fkey = ?"), nullptr, kPadrao,
                     { sPror_Pkey });
    }
    return true;
}

// Labels each item of the order A, B or C by its own share of the order's value, requested
// quantity times unit cost. Each share is compared one by one, not as a running sum.
void Cls_OP::Calcula_ABC(const QString& sPror_Pkey)
{
    const double a = duas_casas(mod_Coletor::Ler_Setting(QStringLiteral("PCP_CURVA_ABC_A")));
    const double b = duas_casas(mod_Coletor::Ler_Setting(QStringLiteral("PCP_CURVA_ABC_B")));
    // For example, with A = 20 and B = 30, limite_a = 80 and limite_b = 50. An item holding 85% is
    // A, 60% is B and 40% is C.
    const double limite_a = 100 - a;
    const double limite_b = limite_a - b;
    // When the order's total value is zero or negative, Representa is the item's raw value instead
    // of a percentage, and the same limits are applied to it.
    auto rs = Executar_SQL(
        QStringLiteral("SELECT poit_pkey,"
                       "    CASE"
                       "        WHEN (SELECT SUM(poit_qty_requisitado * poit_custo_unitario) FROM "
                       "Production_Order_Moviment_Itens WHERE poit_pror_fkey = ?) <=0 THEN (poit_qty_requisitado * "
                       "poit_custo_unitario)"
                       "        ELSE ((poit_qty_requisitado * poit_custo_unitario) / (SELECT SUM(poit_qty_requisitado "
                       "* poit_custo_unitario) FROM Production_Order_Moviment_Itens WHERE poit_pror_fkey = ?) * 100.0)"
                       "    END  AS Representa "
                       "FROM Production_Order_Moviment_Itens "
                       "WHERE poit_pror_fkey = ? "
                       "ORDER BY (poit_qty_requisitado * poit_custo_unitario) DESC"),
        nullptr, kPadrao, { sPror_Pkey, sPror_Pkey, sPror_Pkey });
    for (; rs.is_open() && !rs.eof(); rs.move_next()) {
        const double parte = core::numero(rs.fields(QStringLiteral("Representa")));
        const QString classe = parte > limite_a ? QStringLiteral("A")
            : parte > limite_b                  ? QStringLiteral("B")
                                                : QStringLiteral("C");
        Executar_SQL(
            QStringLiteral("UPDATE Production_Order_Moviment_Itens SET poit_curva_abc = ? WHERE poit_pkey = ?"),
            nullptr, kPadrao, { classe, rs.fields(QStringLiteral("poit_pkey")) });
    }
}

// Sums the partial lead times of '+' components, adds the largest partial lead time among '>'
// components, and returns the product's own lead time if that is larger.
qint16 Cls_OP::Get_Lead_Time_Total(const QString& sPror_Pkey)
{
    const QString origem = QStringLiteral("Cls_OP.Get_Lead_Time_Total()");
    // For example, '+' components of 3 and 4 days with '>' components of 2 and 5 give 7 + 5 = 12.
    // A product lead time of 15 makes the result 15.
    const qint16 soma = inteiro_16(
        core::numero(primeiro(Executar_SQL(QStringLiteral("SELECT ISNULL(SUM(prod_lead_time_parcial), 0) AS LT_Total "
                                                          "FROM Production_Order_Moviment_Itens "
                                                          "INNER JOIN Product ON poit_prod_fkey = prod_pkey "
                                                          "WHERE poit_pror_fkey = ?"
                                                          "    AND prod_lead_time_parcial_tipo = '+'"),
                                           nullptr, kPadrao, { sPror_Pkey }))),
        origem);
    const qint16 sobreposicao
        = inteiro_16(core::numero(primeiro(
                         Executar_SQL(QStringLiteral("SELECT ISNULL(MAX(prod_lead_time_parcial), 0) AS LT_Sobreposicao "
                                                     "FROM Production_Order_Moviment_Itens "
                                                     "INNER JOIN Product ON poit_prod_fkey = prod_pkey "
                                                     "WHERE poit_pror_fkey = ?"
                                                     "    AND prod_lead_time_parcial_tipo = '>'"),
                                      nullptr, kPadrao, { sPror_Pkey }))),
                     origem);
    // The sum goes through double before the 16-bit conversion, so adding the two values is not
    // done in qint16 arithmetic.
    qint16 total = inteiro_16(double(soma) + double(sobreposicao), origem);
    const double produto
        = duas_casas(primeiro(Executar_SQL(QStringLiteral("SELECT ISNULL(MAX(prod_lead_time), 0) AS LT "
                                                          "FROM Production_Order "
                                                          "INNER JOIN Product ON pror_prod_fkey = "
                                                          "prod_pkey "
                                                          "WHERE pror_pkey = ?"),
                                           nullptr, kPadrao, { sPror_Pkey })));
    // The product's lead time is read with two decimals and compared before conversion, so 12.5
    // beats a component total of 12.
    if (produto > total)
        total = inteiro_16(produto, origem);
    return total;
}

namespace {

// The in-production statement of a product, keys written by `chave`: quoted for the text the
// callers receive, as placeholders for the statement this class runs; otherwise the same text.
struct ConsultaEmProducao
{
    QString pendente;
    QString consulta;
};

// Pending per order is its quantity, minus what was produced, minus RQD quantities recorded from
// its programmings for the order's own product with rrqd_registro_ocorrencia = 0, plus deviations.
// Only orders whose entry movement type moves stock count, and only those whose pending is above
// zero.
template <typename Chave>
ConsultaEmProducao consulta_em_producao(const QString& sProd_Pkey, const QString& sAlmx_PA_Fkey, Chave chave)
{
    ConsultaEmProducao c;
    c.pendente = QStringLiteral(" (MAX(pror_qty) - ISNULL(SUM(prom_qty_produzido), 0) - "
                                "ISNULL(("
                                "    SELECT SUM(rrqd_qtde)"
                                "    FROM RQD"
                                "    INNER JOIN Production_Order_Moviment ON rrqd_origem_prom_fkey = prom_pkey"
                                "    WHERE prom_pror_fkey = Production_Order_Principal.pror_pkey"
                                "        AND rrqd_prod_fkey = MAX(pror_prod_fkey)"
                                "        AND rrqd_registro_ocorrencia = 0"
                                "    GROUP BY prom_pror_fkey), 0) "
                                " + ISNULL(SUM(prom_qty_desvio),0)) ");
    // The same pending expression is used twice, once as the selected column and once in HAVING,
    // so the rows kept are exactly those whose column is positive.
    c.consulta = QStringLiteral("SELECT MAX(pror_prod_fkey) AS pror_prod_fkey, ") + QStringLiteral("    ") + c.pendente
        + QStringLiteral(" AS qtde_pendente "
                         "FROM Production_Order AS Production_Order_Principal (NOLOCK) "
                         "LEFT JOIN Production_Order_Moviment (NOLOCK) ON pror_pkey = prom_pror_fkey "
                         "INNER JOIN Moviment_Type (NOLOCK) ON pror_entrada_moty_fkey = moty_pkey "
                         "WHERE"
                         "    moty_movi_esto = 1 AND ");
    // The key callable runs first for the warehouse and then for the product. The placeholder
    // values are collected in that same order.
    if (!sAlmx_PA_Fkey.isEmpty())
        c.consulta += QStringLiteral("    pror_pa_almx_fkey = ") + chave(sAlmx_PA_Fkey) + QStringLiteral(" AND ");
    c.consulta += QStringLiteral("    pror_prod_fkey = ") + chave(sProd_Pkey)
        + QStringLiteral(" "
                         "GROUP BY pror_pkey, pror_docu_numb "
                         "HAVING"
                         "    ")
        + c.pendente + QStringLiteral(" > 0");
    return c;
}

} // namespace

// A non-empty sRET_SQL_Consulta on entry is a request for the statement text. Both out-parameters
// are filled and 0 is returned without running anything. Otherwise the out-parameters are left as
// they are.
double Cls_OP::Get_Saldo_EmProducao(const QString& sProd_Pkey, const QString& sAlmx_PA_Fkey,
                                    double dPercentual_Depreciacao_Producao, QString& sRET_SQL_Consulta,
                                    QString& sRET_SQL_Campo_Pendente)
{
    if (!sRET_SQL_Consulta.isEmpty()) {
        const auto texto = consulta_em_producao(sProd_Pkey, sAlmx_PA_Fkey, [](const QString& chave) {
            return QStringLiteral("'") + Tratar_Aspas(chave) + QStringLiteral("'");
        });
        sRET_SQL_Consulta = texto.consulta;
        sRET_SQL_Campo_Pendente = texto.pendente;
        return 0;
    }
    QVariantList valores;
    // Each key is appended as the builder meets it, so the placeholders and the values line up.
    const auto sql = consulta_em_producao(sProd_Pkey, sAlmx_PA_Fkey, [&valores](const QString& chave) {
        valores << chave;
        return QStringLiteral("?");
    });
    double total = 0;
    for (auto rs = Executar_SQL(sql.consulta, nullptr, kPadrao, valores); rs.is_open() && !rs.eof(); rs.move_next())
        total += core::numero(rs.fields(QStringLiteral("qtde_pendente")));
    // The depreciation percentage is taken back out of the total. For example, 110 pending with
    // 10% gives 110 / 1.1 = 100. A zero or negative percentage leaves the total unchanged.
    if (dPercentual_Depreciacao_Producao > 0)
        total = total / (1 + dPercentual_Depreciacao_Producao / 100);
    return total;
}

// Adds up what the product is still needed for as a component: each programming's remaining
// quantity times the item's structure quantity. For example, a programming of 100 with 40 produced
// and a structure of 2 needs 120.
double Cls_OP::Get_Requerido_Programado(const QString& sProd_Pkey, const QString& sAlmx_WIP,
                                        const QString& sExcluir_Pror_Pkey)
{
    QString sql = QStringLiteral("SELECT ISNULL(SUM((prom_qty - prom_qty_produzido) * poit_qty_estrutura), 0) AS Total "
                                 "FROM Production_Order_Moviment_Itens "
                                 "INNER JOIN Production_Order ON poit_pror_fkey = pror_pkey "
                                 "INNER JOIN Production_Order_Moviment ON pror_pkey = prom_pror_fkey "
                                 "WHERE poit_prod_fkey = ?");
    QVariantList valores { sProd_Pkey };
    if (!sAlmx_WIP.isEmpty()) {
        sql += QStringLiteral(" AND pror_wip_almx_fkey = ?");
        valores << sAlmx_WIP;
    }
    // Lets a caller leave its own order out, as Capacidade_Atendimento does.
    if (!sExcluir_Pror_Pkey.isEmpty()) {
        sql += QStringLiteral(" AND pror_pkey <> ?");
        valores << sExcluir_Pror_Pkey;
    }
    return core::numero(primeiro(Executar_SQL(sql, nullptr, kPadrao, valores)));
}

// Order quantity minus everything produced across its programmings. The left join keeps an order
// that has no programming, with 0 produced.
double Cls_OP::Get_Saldo_Pendente(const QString& sPror_Pkey)
{
    return core::numero(primeiro(
        Executar_SQL(QStringLiteral("SELECT MAX(pror_qty) - ISNULL(SUM(prom_qty_produzido),0) AS qtde_pendente "
                                    "FROM Production_Order AS Production_Order_Principal "
                                    "LEFT JOIN Production_Order_Moviment ON pror_pkey = prom_pror_fkey "
                                    "WHERE pror_pkey = ? "
                                    "GROUP BY pror_pkey, pror_docu_numb"),
                     nullptr, kPadrao, { sPror_Pkey })));
}

// Total produced across the order's programmings, or 0 when it has none.
double Cls_OP::Get_Saldo_Produzido(const QString& sPror_Pkey)
{
    return core::numero(
        primeiro(Executar_SQL(QStringLiteral("SELECT ISNULL(SUM(prom_qty_produzido),0) AS qtde_produzida "
                                             "FROM Production_Order AS Production_Order_Principal "
                                             "LEFT JOIN Production_Order_Moviment ON pror_pkey = prom_pror_fkey "
                                             "WHERE pror_pkey = ? "
                                             "GROUP BY pror_pkey, pror_docu_numb"),
                              nullptr, kPadrao, { sPror_Pkey })));
}

namespace {

// A GUID key as one text whatever its braces and case, to recognise an order met again.
QString mesma_chave(const QString& chave)
{
    // For example, "{ab12-…}" and " AB12-… " both become "AB12-…".
    QString k = core::aparar(chave).toUpper();
    if (k.startsWith(u'{') && k.endsWith(u'}'))
        k = k.mid(1, k.size() - 2);
    return k;
}

} // namespace

// Follows the order's dependency links until it reaches a sales order or a dead end. It returns
// true when it found either a sales-order item or a later production order.
bool Cls_OP::Get_Dependente_Final(const QString& sPror_Pkey, QString& sRET_Seli_Pkey, QString& sRET_Pror_Pkey)
{
    QString atual = sPror_Pkey;
    // A cycle in the data would walk for ever: an order met again ends the walk there.
    QSet<QString> visitadas { mesma_chave(atual) };
    for (;;) {
        // Only the first row of each step is looked at, so with several dependency rows only the
        // one the query yields first is followed.
        auto rs = Executar_SQL(QStringLiteral("SELECT podp_dep_pror_fkey, podp_seli_fkey, Selo_Pkey "
                                              "FROM Production_Order_Dependency "
                                              "LEFT JOIN Sell_Order ON podp_selo_fkey = selo_pkey "
                                              "LEFT JOIN Customer ON selo_cust_fkey = cust_pkey "
                                              "WHERE podp_pror_fkey = ?"),
                               nullptr, kPadrao, { atual });
        if (!rs.is_open() || rs.eof()) {
            sRET_Seli_Pkey.clear();
            // With no dependency row, the order reached is returned, except when it is the
            // starting order itself. In that case both outputs are empty and the result is false.
            sRET_Pror_Pkey = mesma_chave(atual) != mesma_chave(sPror_Pkey) ? atual : QString();
            break;
        }
        // A dependency linked to an existing sales order ends the walk with that dependency's
        // sales-order item key.
        if (!core::aparar(core::texto(rs.fields(QStringLiteral("Selo_Pkey")))).isEmpty()) {
            sRET_Seli_Pkey = core::texto(rs.fields(QStringLiteral("podp_seli_fkey")));
            sRET_Pror_Pkey.clear();
            break;
        }
        const QString dependente = core::aparar(core::texto(rs.fields(QStringLiteral("podp_dep_pror_fkey"))));
        // An empty dependent, or one already visited, ends the walk at the current order.
        if (dependente.isEmpty() || visitadas.contains(mesma_chave(dependente))) {
            sRET_Seli_Pkey.clear();
            sRET_Pror_Pkey = atual;
            break;
        }
        visitadas.insert(mesma_chave(dependente));
        atual = dependente;
    }
    return !sRET_Seli_Pkey.isEmpty() || !sRET_Pror_Pkey.isEmpty();
}

// The HAVING clause gives no row when nothing was picked or when the picks net to zero.
double Cls_OP::Get_Qtde_Picking(const QString& sPoit_Pkey)
{
    // Goods picked, to the thousandth the picking rows keep.
    return production::tres_casas(
        primeiro(Executar_SQL(QStringLiteral("SELECT SUM(pomhp_qtde) AS Qtde "
                                             "FROM Production_Order_Moviment_History_Picking "
                                             "INNER JOIN Production_Order_Moviment_History ON "
                                             "pomhp_prhy_id = prhy_id "
                                             "WHERE prhy_poit_fkey = ? "
                                             "HAVING SUM(pomhp_qtde) <> 0"),
                              nullptr, kPadrao, { sPoit_Pkey })));
}

// A programming with an end date counts as concluded. Any one is enough.
bool Cls_OP::Possui_Programacao_Concluida(const QString& sPror_Pkey)
{
    return core::numero(primeiro(Executar_SQL(QStringLiteral("SELECT COUNT(0) AS Total "
                                                             "FROM Production_Order_Moviment "
                                                             "WHERE prom_pror_fkey = ?"
                                                             "    AND NOT prom_end__date IS NULL"),
                                              nullptr, kPadrao, { sPror_Pkey })))
        > 0;
}

// Computes how many units of the order the free stock of its components could serve, and the
// order's pending quantity. With bGerar_Analitico it also rewrites the order's rows in
// Report_OP_Componentes.
void Cls_OP::Capacidade_Atendimento(const QString& sPror_Pkey, const QString& sAlmx_Pkey, bool bGerar_Analitico,
                                    double& dRET_Saldo_Possivel_Producao, double& dRET_OP_Saldo_Pendente)
{
    // If every item has a zero structure quantity, this starting value is what the caller gets
    // back.
    dRET_Saldo_Possivel_Producao = kSem_Limite_Capacidade;
    // The analytic rows of one order are replaced together: another terminal's analysis of
    // another order keeps its rows, and none sees this one half written. The order's pending
    // they carry is read in the same level, with the stock beside it.
    std::optional<mod_Coletor::NivelTransacao> nivel;
    if (bGerar_Analitico) {
        nivel.emplace(QStringLiteral("Cls_OP.Capacidade_Atendimento()"));
        Executar_SQL(QStringLiteral("DELETE FROM Report_OP_Componentes WHERE ropc_pror_fkey = ?"), nullptr, kPadrao,
                     { sPror_Pkey });
    }
    // Read after the old analytic rows are deleted, inside the same level, so the rows inserted
    // below carry this value.
    dRET_OP_Saldo_Pendente = Get_Saldo_Pendente(sPror_Pkey);
    // Only items not tied to a programming are used, sorted by description.
    auto rs = Executar_SQL(QStringLiteral("SELECT prod_pkey, poit_qty_estrutura, prod_desc "
                                          "FROM Production_Order_Moviment_Itens "
                                          "INNER JOIN Product ON poit_prod_fkey = prod_pkey "
                                          "WHERE poit_pror_fkey = ? "
                                          "AND poit_prom_fkey IS NULL "
                                          "ORDER BY prod_desc"),
                           nullptr, kPadrao, { sPror_Pkey });
    // An order with no such items can produce nothing, so the result is 0.
    if (!rs.is_open() || rs.eof()) {
        dRET_Saldo_Possivel_Producao = 0;
    } else {
        Cls_Stock estoque;
        for (; !rs.eof(); rs.move_next()) {
            const QString produto = core::texto(rs.fields(QStringLiteral("prod_pkey")));
            const double estrutura = core::numero(rs.fields(QStringLiteral("poit_qty_estrutura")));
            const double fisico = estoque.GetTotal_Qty(produto, {}, sAlmx_Pkey);
            // Free stock is the physical stock minus what other orders' programmings still need.
            // It can go negative, and so can the result.
            const double livre = fisico - Get_Requerido_Programado(produto, {}, sPror_Pkey);
            if (estrutura > 0) {
                // The order's capacity is its scarcest component. For example, 2 per unit with 40
                // free gives 20, and 3 per unit with 30 free gives 10, so the result is 10.
                const double possivel = livre / estrutura;
                if (possivel < dRET_Saldo_Possivel_Producao)
                    dRET_Saldo_Possivel_Producao = possivel;
            }
            if (bGerar_Analitico) {
                // Shadows production::tres_casas. It formats the value with three decimals and
                // reads the text back, so each stored figure keeps three decimals.
                auto tres_casas = [](double v) { return Numero_Texto_SQL(v, 3).toDouble(); };
                // The required quantity is the structure quantity times the order's pending. For
                // example, 2 × 50 pending = 100.
                Executar_SQL(QStringLiteral("INSERT INTO Report_OP_Componentes (ropc_pkey, ropc_pror_fkey, "
                                            "ropc_prod_fkey, ropc_saldo_requerido_op, ropc_saldo_disponivel, "
                                            "ropc_saldo_empenhado, ropc_saldo_fisico, "
                                            "ropc_saldo_fisico_menos_programado) "
                                            "VALUES (NEWID(), ?, ?, ?, ?, ?, ?, ?)"),
                             nullptr, kPadrao,
                             { sPror_Pkey, produto, tres_casas(estrutura * dRET_OP_Saldo_Pendente),
                               tres_casas(estoque.GetActual_Qty(produto, {}, sAlmx_Pkey)),
                               tres_casas(estoque.GetLock_Qty(produto, {}, sAlmx_Pkey)), tres_casas(fisico),
                               tres_casas(livre) });
            }
        }
    }
    // Without the analytic option there is no level and nothing was written, so there is nothing
    // to commit.
    if (nivel)
        nivel->commit();
}
