/*
 * Reads what the routing-sheet editor shows from the database and returns it as plain vectors of
 * rows. Every query goes through mod_Coletor::Executar_SQL with its keys as ? parameters, and a
 * recordset that is not open or has no rows gives an empty vector. The two sheet reads find each
 * column's index once with coluna before walking the rows and then read by index. The shorter
 * reads look each field up by name on every row through campo. The filter entries join a product
 * description and its key in one text, and Chave_Item_Filtro takes the key back out of that text.
 */
#include "routing/Ficha_Circulante_Leitura.h"

#include "core/mod_Coletor.h"
#include "core/valores.h"

namespace ficha_circulante {

namespace {

// A field of the current row, found by name on every call and converted with core::texto.
QString campo(const platform::db::Recordset& rs, const char* nome)
{
    return core::texto(rs.fields(QString::fromLatin1(nome)));
}

// Where a field stands in the result: found once for a long read rather than again for every
// row. A field the result lacks raises the recordset's own error, as reading it by name does.
int coluna(const platform::db::Recordset& rs, const char* nome)
{
    const QString nome_campo = QString::fromLatin1(nome);
    const int indice = rs.field_index(nome_campo);
    // The index is returned only when the field exists; the read by name in the branch is kept
    // only for the error it raises, and its value is dropped.
    if (indice < 0)
        rs.fields(nome_campo);
    return indice;
}

} // namespace

QString Produto_Da_Ordem(const QString& sPror_Pkey)
{
    return core::texto(mod_Coletor::Buscar_Campo(QStringLiteral("pror_prod_fkey"), QStringLiteral("production_order"),
                                                 QStringLiteral("pror_pkey"), sPror_Pkey));
}

// The first half of the UNION takes the order's component items that are children in Process_Flow,
// and the second half takes the order's own product. UNION drops a product found by both halves,
// since each half gives one MAX description per key. The ORDER BY sorts the combined result, and
// the same order key fills both placeholders.
std::vector<Produto_Com_Roteiro> Produtos_Com_Roteiro(const QString& sPror_Pkey)
{
    auto rs = mod_Coletor::Executar_SQL(
        QStringLiteral("SELECT Process_Flow.prfl_child_prod_fkey, MAX(Product.Prod_Desc) As Prod_Desc "
                       "FROM Process_Flow "
                       "INNER JOIN Product ON Process_Flow.prfl_child_prod_fkey = Product.prod_pkey "
                       "INNER JOIN Production_Order_Moviment_Itens "
                       "ON Process_Flow.prfl_child_prod_fkey = Production_Order_Moviment_Itens.poit_prod_fkey "
                       "WHERE Production_Order_Moviment_Itens.poit_pror_fkey = ? "
                       "GROUP BY Process_Flow.prfl_child_prod_fkey "
                       "UNION "
                       "SELECT Process_Flow.prfl_child_prod_fkey, MAX(Product.Prod_Desc) As Prod_Desc "
                       "FROM Process_Flow "
                       "INNER JOIN Product ON Process_Flow.prfl_child_prod_fkey = Product.prod_pkey "
                       "INNER JOIN Production_Order "
                       "ON Process_Flow.prfl_child_prod_fkey = Production_Order.pror_prod_fkey "
                       "WHERE Production_Order.pror_pkey = ? "
                       "GROUP BY Process_Flow.prfl_child_prod_fkey "
                       "ORDER BY Prod_Desc"),
        nullptr, mod_Coletor::adOptionUnspecified, { sPror_Pkey, sPror_Pkey });
    std::vector<Produto_Com_Roteiro> produtos;
    // is_open is checked on every pass, so a result that never opened yields an empty list.
    for (; rs.is_open() && !rs.eof(); rs.move_next())
        produtos.push_back({ core::aparar(campo(rs, "prfl_child_prod_fkey")), campo(rs, "Prod_Desc") });
    return produtos;
}

std::vector<Linha_Ficha> Carregar_Ficha(const QString& sProm_Pkey, const QString& sProd_Pkey)
{
    QString sql = QStringLiteral(
        "SELECT flcr_pkey, flcr_oper_fkey, flcr_ouqu_fkey, prod_desc, flcr_oper_code, oper_desc, ouqu_desc, ouqu_memo, "
        "flcr_tempo_padrao, flcr_id, flcr_prfl_fkey, oper_bloqueio, flcr_order "
        "FROM Process_Flow_Report "
        "INNER JOIN Operations_And_Activities ON flcr_oper_fkey = oper_pkey "
        "INNER JOIN Our_Equipments ON flcr_ouqu_fkey = ouqu_pkey "
        "INNER JOIN Product ON flcr_prod_fkey = prod_pkey "
        "WHERE flcr_prom_fkey = ?");
    QVariantList valores { sProm_Pkey };
    // An empty product key adds no filter and loads the batch's whole sheet.
    if (!sProd_Pkey.isEmpty()) {
        sql += QStringLiteral(" AND flcr_prod_fkey = ?");
        valores << sProd_Pkey;
    }
    // Rows of different sequences may share a position; a fixed tie order keeps the sheet from
    // reshuffling them between two loads.
    sql += QStringLiteral(" ORDER BY flcr_order, flcr_sequencia, flcr_id");
    auto rs = mod_Coletor::Executar_SQL(sql, nullptr, mod_Coletor::adOptionUnspecified, valores);
    std::vector<Linha_Ficha> linhas;
    // Columns are resolved only once a row exists; a closed or empty result returns before coluna
    // is called.
    if (!rs.is_open() || rs.eof())
        return linhas;
    const int pkey = coluna(rs, "flcr_pkey"), oper_fkey = coluna(rs, "flcr_oper_fkey"),
              ouqu_fkey = coluna(rs, "flcr_ouqu_fkey"), prod_desc = coluna(rs, "prod_desc"),
              oper_code = coluna(rs, "flcr_oper_code"), oper_desc = coluna(rs, "oper_desc"),
              ouqu_desc = coluna(rs, "ouqu_desc"), ouqu_memo = coluna(rs, "ouqu_memo"),
              tempo_padrao = coluna(rs, "flcr_tempo_padrao"), id = coluna(rs, "flcr_id"),
              prfl_fkey = coluna(rs, "flcr_prfl_fkey"), bloqueio = coluna(rs, "oper_bloqueio"),
              ordem = coluna(rs, "flcr_order");
    const auto texto = [&rs](int indice) { return core::texto(rs.fields(indice)); };
    for (; !rs.eof(); rs.move_next()) {
        Linha_Ficha l;
        l.flcr_pkey = texto(pkey);
        l.flcr_oper_fkey = texto(oper_fkey);
        l.flcr_ouqu_fkey = texto(ouqu_fkey);
        l.prod_desc = texto(prod_desc);
        l.flcr_oper_code = texto(oper_code);
        l.oper_desc = texto(oper_desc);
        l.ouqu_desc = texto(ouqu_desc);
        l.ouqu_memo = texto(ouqu_memo);
        l.flcr_tempo_padrao = mod_Coletor::Numero_SQL(rs.fields(tempo_padrao), 2);
        l.flcr_id = texto(id);
        l.flcr_prfl_fkey = texto(prfl_fkey);
        l.oper_bloqueio = core::sim(rs.fields(bloqueio));
        // The position is cut to 16 bits, the width of flcr_order.
        l.flcr_order = qint16(core::numero(rs.fields(ordem)));
        linhas.push_back(std::move(l));
    }
    return linhas;
}

std::vector<Produto_Da_Ficha> Carregar_Filtro_Ficha(const QString& sProm_Pkey)
{
    // DISTINCT over key and description gives one entry per product, however many rows the product
    // has in the sheet.
    auto rs = mod_Coletor::Executar_SQL(QStringLiteral("SELECT DISTINCT flcr_prod_fkey, prod_desc "
                                                       "FROM Process_Flow_Report "
                                                       "INNER JOIN Product ON flcr_prod_fkey = prod_pkey "
                                                       "WHERE flcr_prom_fkey = ? "
                                                       "ORDER BY prod_desc"),
                                        nullptr, mod_Coletor::adOptionUnspecified, { sProm_Pkey });
    std::vector<Produto_Da_Ficha> produtos;
    if (!rs.is_open() || rs.eof())
        return produtos;
    const int chave = coluna(rs, "flcr_prod_fkey"), descricao = coluna(rs, "prod_desc");
    for (; !rs.eof(); rs.move_next())
        produtos.push_back({ core::texto(rs.fields(chave)), core::texto(rs.fields(descricao)) });
    return produtos;
}

QString Texto_Item_Filtro(const Produto_Da_Ficha& produto)
{
    return core::item_com_chave(core::aparar(produto.prod_desc), produto.flcr_prod_fkey);
}

QString Chave_Item_Filtro(const QString& sTexto)
{
    // This is the inverse of Texto_Item_Filtro only while the product key fits in the 50
    // characters read back.
    return core::chave_do_item(sTexto, 50);
}

} // namespace ficha_circulante
