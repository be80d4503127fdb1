/*
 * Fills the RQD screen's pick lists and reads what the screen checks against, each through one
 * parameterized query run by consultar. Item, area and defect lists come back as entries pairing a
 * display text built by core::item_com_chave with the row's key, in the query's order. A blank
 * key, or no row found, gives an empty list, an empty text, false or the limit 9999 rather than an
 * error; Ler_Dados_Lote fills its struct only when it returns true.
 */
#include "routing/RQD_Tela.h"

#include "core/mod_Coletor.h"
#include "core/mod_Coletor_Conversoes.h"
#include "core/valores.h"
#include "production/Cls_OP.h"

using namespace Qt::Literals::StringLiterals;

namespace rqd_tela {

namespace {

platform::db::Recordset consultar(const QString& sql, const QVariantList& params = {})
{
    return mod_Coletor::Executar_SQL(sql, nullptr, mod_Coletor::adOptionUnspecified, params);
}

QString aparado(platform::db::Recordset& rs, const QString& campo)
{
    return core::aparar(core::texto(rs.fields(campo)));
}

// Walks the recordset from its current row to the end; a closed one yields an empty list. Each
// text reads "[code]-[description]", both trimmed, while the key is taken untrimmed from
// campo_chave.
QList<Entrada> produtos(platform::db::Recordset rs, const QString& campo_chave)
{
    QList<Entrada> lista;
    for (; rs.is_open() && !rs.eof(); rs.move_next()) {
        const QString chave = core::texto(rs.fields(campo_chave));
        lista.append(
            { core::item_com_chave(
                  u"["_s + aparado(rs, u"prod_bar__code"_s) + u"]-["_s + aparado(rs, u"prod_desc"_s) + u"]"_s, chave),
              chave });
    }
    return lista;
}

} // namespace

// For a finished product only that one product is offered; otherwise the items of the order the
// batch belongs to, joined through prom_pror_fkey and ordered by description. Either way the key
// returned is a product key (prod_pkey or poit_prod_fkey).
QList<Entrada> Itens(bool bProduto_Acabado, const QString& sProd_Pkey, const QString& sProm_Pkey)
{
    if (bProduto_Acabado) {
        // A blank key skips the query and leaves the list empty.
        if (core::aparar(sProd_Pkey).isEmpty())
            return {};
        return produtos(consultar(u"SELECT prod_pkey, prod_bar__code, prod_desc FROM Product WHERE prod_pkey = ?"_s,
                                  { sProd_Pkey }),
                        u"prod_pkey"_s);
    }
    if (core::aparar(sProm_Pkey).isEmpty())
        return {};
    return produtos(consultar(u"SELECT i.poit_prod_fkey, p.prod_bar__code, p.prod_desc "
                              u"FROM Production_Order_Moviment m "
                              u"INNER JOIN Production_Order_Moviment_Itens i ON i.poit_pror_fkey = m.prom_pror_fkey "
                              u"INNER JOIN Product p ON i.poit_prod_fkey = p.prod_pkey "
                              u"WHERE m.prom_pkey = ? ORDER BY p.prod_desc"_s,
                              { sProm_Pkey }),
                    u"poit_prod_fkey"_s);
}

QList<Entrada> Areas()
{
    QList<Entrada> lista;
    auto rs = consultar(u"SELECT arfab_id, arfab_descricao FROM JNQ_Areas_Fabris ORDER BY arfab_descricao"_s);
    for (; rs.is_open() && !rs.eof(); rs.move_next()) {
        const QString chave = core::texto(rs.fields(u"arfab_id"_s));
        lista.append({ core::item_com_chave(core::texto(rs.fields(u"arfab_descricao"_s)), chave), chave });
    }
    return lista;
}

// Without an area every non-conformity is listed; with one, the WHERE on the joined link table
// keeps only the defects linked to that area, its id bound as a parameter.
QList<Entrada> Defeitos(const QString& sArea)
{
    QString sql = u"SELECT n.ncon_pkey, n.ncon_codigo, n.ncon_desc FROM Nao_Conformidades n "
                  u"LEFT JOIN JNQ_Areas_Fabris_Defeitos d ON d.arfdf_ncon_fkey = n.ncon_pkey"_s;
    QVariantList params;
    const QString area = core::aparar(sArea);
    if (!area.isEmpty()) {
        bool numero = false;
        const qint64 id = area.toLongLong(&numero);
        // An area text that is no whole number lists nothing and runs no query.
        if (!numero)
            return {};
        sql += u" WHERE d.arfdf_arfab_id = ?"_s;
        params << id;
    }
    sql += u" ORDER BY n.ncon_desc"_s;
    QList<Entrada> lista;
    auto rs = consultar(sql, params);
    for (; rs.is_open() && !rs.eof(); rs.move_next()) {
        const QString chave = core::texto(rs.fields(u"ncon_pkey"_s));
        lista.append(
            { core::item_com_chave(
                  core::texto(rs.fields(u"ncon_codigo"_s)) + u" - "_s + core::texto(rs.fields(u"ncon_desc"_s)), chave),
              chave });
    }
    return lista;
}

// Empty for a blank key and for a key with no row alike.
QString Descricao_Defeito(const QString& sNcon_Pkey)
{
    if (core::aparar(sNcon_Pkey).isEmpty())
        return {};
    auto rs = consultar(u"SELECT ncon_desc FROM Nao_Conformidades WHERE ncon_pkey = ?"_s, { sNcon_Pkey });
    return rs.is_open() && !rs.eof() ? aparado(rs, u"ncon_desc"_s) : QString();
}

bool Exige_Motivo(const QString& sNcon_Pkey)
{
    if (core::aparar(sNcon_Pkey).isEmpty())
        return false;
    auto rs = consultar(u"SELECT ncon_forcar_desc_rqd FROM Nao_Conformidades WHERE ncon_pkey = ?"_s, { sNcon_Pkey });
    // Reads the flag by position, the only column selected; false when the defect is not found.
    return rs.is_open() && !rs.eof() && core::sim(rs.fields(0));
}

// The component quantity the batch's history still holds: what was allocated less what was used,
// so 10 allocated and 7.5 used gives 2.5. A blank key or no history row gives 9999 instead of a
// refusal.
double Limite_Componente(const QString& sProm_Pkey, const QString& sProd_Pkey)
{
    if (core::aparar(sProm_Pkey).isEmpty() || core::aparar(sProd_Pkey).isEmpty())
        return 9999;
    auto rs = consultar(u"SELECT TOP 1 prhy_saldo_alocado - prhy_saldo_utilizado AS Saldo "
                        u"FROM Production_Order_Moviment_History WHERE prhy_prom_fkey = ? AND prhy_prod_fkey = ?"_s,
                        { sProm_Pkey, sProd_Pkey });
    if (!rs.is_open() || rs.eof())
        return 9999;
    // To the thousandth, as the quantity it limits is recorded: 2.005 left takes an RQD of 2.005.
    return mod_Coletor::Numero_SQL(rs.fields(0), 3);
}

// Reads the order's warehouses, movement types and other fields through its batch; false, with
// dados untouched, for a blank key or a batch with no order row.
bool Ler_Dados_Lote(const QString& sProm_Pkey, Dados_Lote& dados)
{
    if (core::aparar(sProm_Pkey).isEmpty())
        return false;
    auto rs = consultar(u"SELECT o.pror_mp_almx_fkey, o.pror_wip_almx_fkey, o.pror_pa_almx_fkey, "
                        u"o.pror_entrada_moty_fkey, o.pror_saida_moty_fkey, o.pror_classificacao, "
                        u"m.prom_lote_previsto, o.pror_poty_fkey, o.pror_memo, o.pror_prev_date, o.pror_atende_norma "
                        u"FROM Production_Order_Moviment m INNER JOIN Production_Order o ON m.prom_pror_fkey = "
                        u"o.pror_pkey WHERE m.prom_pkey = ?"_s,
                        { sProm_Pkey });
    if (!rs.is_open() || rs.eof())
        return false;
    dados.pror_mp_almx_fkey = aparado(rs, u"pror_mp_almx_fkey"_s);
    dados.pror_wip_almx_fkey = aparado(rs, u"pror_wip_almx_fkey"_s);
    dados.pror_pa_almx_fkey = aparado(rs, u"pror_pa_almx_fkey"_s);
    dados.pror_entrada_moty_fkey = aparado(rs, u"pror_entrada_moty_fkey"_s);
    dados.pror_saida_moty_fkey = aparado(rs, u"pror_saida_moty_fkey"_s);
    // The classification alone is kept untrimmed.
    dados.pror_classificacao = core::texto(rs.fields(u"pror_classificacao"_s));
    dados.prom_lote_previsto = aparado(rs, u"prom_lote_previsto"_s);
    dados.pror_poty_fkey = aparado(rs, u"pror_poty_fkey"_s);
    dados.pror_memo = aparado(rs, u"pror_memo"_s);
    const QVariant previsao = rs.fields(u"pror_prev_date"_s);
    // A null or absent forecast date becomes production::DATA_HORA_ZERO instead of an invalid
    // QDateTime.
    dados.pror_prev_date
        = previsao.isValid() && !previsao.isNull() ? previsao.toDateTime() : production::DATA_HORA_ZERO;
    dados.pror_atende_norma = aparado(rs, u"pror_atende_norma"_s);
    return true;
}

} // namespace rqd_tela
