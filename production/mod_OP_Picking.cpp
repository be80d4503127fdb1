/*
 * Reads a programming's components still in picking and shows them in the generic grid window.
 * Verificar_Picking_Andamento chains the two: it answers true when there are no rows, and
 * otherwise shows the list modally and answers false.
 */
#include "production/mod_OP_Picking.h"

#include "core/mod_Coletor.h"
#include "production/Relatorio_Generico.h"

using namespace Qt::Literals::StringLiterals;

namespace production {

platform::db::Recordset itens_em_picking(const QString& sProm_Pkey, bool travar)
{
    // The hint sits right after the picking table's name, and the trailing space keeps it apart
    // from the following INNER JOIN.
    const QString picking = travar ? u"Production_Order_Moviment_History_Picking WITH (UPDLOCK, HOLDLOCK) "_s
                                   : u"Production_Order_Moviment_History_Picking "_s;
    // The query gives one row per order item. It sums only rows not yet consumed, and HAVING drops
    // items whose picked quantities cancel, e.g. +5 and -5. Its single parameter is the
    // programming key.
    return mod_Coletor::Executar_SQL(u"SELECT"
                                     u"    RTRIM(LTRIM(MAX(prod_bar__code))) AS Codigo,"
                                     u"    MAX(prod_desc) AS Descrição,"
                                     u"    SUM(pomhp_qtde) As Quantidade "
                                     u"FROM "_s
                                         + picking
                                         + u"INNER JOIN Production_Order_Moviment_History ON pomhp_prhy_id = prhy_id "
                                           u"INNER JOIN Product ON prhy_prod_fkey = prod_pkey "
                                           u"WHERE prhy_prom_fkey = ? "
                                           u"    AND prhy_baixa_kard_fkey IS NULL "
                                           u"GROUP BY prhy_poit_fkey "
                                           u"HAVING SUM(pomhp_qtde) <> 0 "
                                           u"ORDER BY RTRIM(LTRIM(MAX(prod_bar__code)))"_s,
                                     nullptr, mod_Coletor::adOptionUnspecified, { sProm_Pkey });
}

void mostrar_itens_em_picking(const platform::db::Recordset& itens)
{
    std::unique_ptr<RelatorioGenerico> janela = novo_relatorio_generico();
    // With no factory installed nothing is shown, yet Verificar_Picking_Andamento still answers
    // false.
    if (!janela)
        return;
    janela->definir_hide_on_close(false);
    janela->definir_titulo(u"Relação de Itens com Picking em Andamento"_s);
    janela->vincular(itens);
    // Widths 30, 50 and 20 add up to 100 as shares of the grid. Quantidade, column 2, is
    // right-aligned in both body and header.
    janela->definir_largura(0, 30);
    janela->definir_largura(1, 50);
    janela->definir_largura(2, 20);
    janela->definir_alinhamento(2, 2);
    janela->definir_alinhamento_cabecalho(2, 2);
    janela->popular();
    janela->mostrar_modal();
}

} // namespace production

namespace mod_OP {

bool Verificar_Picking_Andamento(const QString& sProm_Pkey)
{
    // With travar false no lock hints are added, so this is a plain read outside any writing
    // transaction.
    const platform::db::Recordset itens = production::itens_em_picking(sProm_Pkey, false);
    // A recordset that failed to open counts as no picking and lets the operation go on.
    if (!itens.is_open() || itens.eof())
        return true;
    production::mostrar_itens_em_picking(itens);
    return false;
}

} // namespace mod_OP
