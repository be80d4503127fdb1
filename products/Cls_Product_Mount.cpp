/*
 * Prices a product's bill of materials and keeps per-sale-item copies of it. GetCust reads the
 * product's bill key, then adds the items' cost at current purchase prices to the bill's
 * additional cost. Registrar_Historico_Ficha_Tecnica deletes a sale item's earlier copies and
 * creates a new header through Generate_Prmo. It then copies the live bill's item rows under that
 * header with fresh keys, and finally ties the header to the item, all in one transaction. Later
 * edits to the product's bill touch other rows, so they do not reach the copy.
 */
#include "products/Cls_Product_Mount.h"

#include "core/Cls_Record.h"
#include "core/mod_Coletor.h"
#include "platform/Error.h"
#include "products/valores_preco.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The item columns a snapshot copies, key and header excepted.
const QString kColunas_Copiadas = u"prmi_prod_fkey, prmi_size, prmi_qty, prmi_unit_cust, prmi_memo, "
                                  u"prmi_expo_date, prmi_sell_price, prmi_order, prmi_preco_dolar, prmi_preco_euro, "
                                  u"prmi_offline_prmo_fkey, prmi_composicao_base, prmi_composicao_base_qty, "
                                  u"prmi_composicao_base_compr, prmi_composicao_base_largr, "
                                  u"prmi_composicao_orientacao, prmi_composicao_centro"_s;

} // namespace

Currency Cls_Product_Mount::GetCust(const QString& sProd_Pkey)
{
    const QString prmo = products::texto_aparado(
        mod_Coletor::Buscar_Campo(u"prod_prmo_fkey"_s, u"Product"_s, u"prod_pkey"_s, sProd_Pkey));
    if (prmo.isEmpty())
        return {};
    // A bill has no base-material part; only its items and its additional cost count.
    return GetCust_Itens(prmo) + GetCust_Adicional(prmo);
}

Currency Cls_Product_Mount::GetCust_Itens(const QString& sPrmo_Pkey)
{
    // An item with a size of 0 or less is costed by quantity alone. Quantity 3, size 2 and price
    // 1.5 give 9; with size 0 the same item gives 4.5.
    const auto rs
        = mod_Coletor::Executar_SQL(u"SELECT SUM(CASE WHEN prmi_size > 0 THEN prmi_qty * prmi_size * prod_buy__pric "
                                    u"ELSE prmi_qty * prod_buy__pric END) AS Custo "
                                    u"FROM Product_Mount_Iten "
                                    u"INNER JOIN Product ON prmi_prod_fkey = prod_pkey "
                                    u"WHERE prmi_prmo_fkey = ?"_s,
                                    nullptr, mod_Coletor::adOptionUnspecified, { sPrmo_Pkey });
    // SUM returns one row even when the bill has no items, so an empty bill reaches moeda_cortada
    // as a null Custo, not through eof.
    return rs.eof() ? Currency() : products::moeda_cortada(rs.fields(u"Custo"_s));
}

Currency Cls_Product_Mount::GetCust_Adicional(const QString& sPrmo_Pkey)
{
    return products::moeda_cortada(
        mod_Coletor::Buscar_Campo(u"prmo_add__cust"_s, u"Product_Mount"_s, u"prmo_pkey"_s, sPrmo_Pkey));
}

QString Cls_Product_Mount::Generate_Prmo(bool bUseChild)
{
    // The key is taken from the server before the insert, so it can be written into the header and
    // returned to the caller.
    const QString chave = mod_Coletor::Executar_SQL(u"SELECT NewId() AS Id"_s).fields(u"Id"_s).toString();
    Cls_Record rec;
    rec.setDatabaseType(2);
    rec.AddNew(u"Product_Mount"_s);
    rec.Fd(u"prmo_pkey"_s, chave, Fd_Text);
    // The Fd_Raw values are SQL expressions, such as NULL here and GetDate() below, not quoted
    // text.
    rec.Fd(u"prmo_memo"_s, u"NULL"_s, Fd_Raw);
    rec.Fd(u"prmo_add__cust"_s, 0, Fd_Currency);
    rec.Fd(u"prmo_regi_date"_s, u"GetDate()"_s, Fd_Raw);
    rec.Fd(u"prmo_cuse_fkey"_s, mod_Coletor::USUARIO_PADRAO, Fd_Text);
    rec.Fd(u"prmo_paco_fkey"_s, u"NULL"_s, Fd_Raw);
    rec.Fd(u"prmo_expo_date"_s, u"NULL"_s, Fd_Raw);
    rec.Fd(u"prmo_taxg_fkey"_s, u"NULL"_s, Fd_Raw);
    rec.Fd(u"prmo_sell1_comi"_s, 0, Fd_Currency);
    rec.Fd(u"prmo_sell2_comi"_s, 0, Fd_Currency);
    // Stored as 1 or 0, not as a boolean.
    rec.Fd(u"prmo_use_child"_s, bUseChild ? 1 : 0, Fd_Integer);
    rec.CreateSQL();
    mod_Coletor::Executar_SQL(rec, nullptr, mod_Coletor::adExecuteNoRecords);
    return chave;
}

void Cls_Product_Mount::Registrar_Historico_Ficha_Tecnica(const QString& sProd_Pkey, const QString& sSeli_Pkey)
{
    // The check runs before any read or write, so a blank key touches nothing.
    if (sSeli_Pkey.trimmed().isEmpty())
        throw platform::Error(-1, u"Cls_Product_Mount.Registrar_Historico_Ficha_Tecnica()"_s,
                              u"O item do pedido de venda não foi informado."_s);
    const QString prmo = products::texto_aparado(
        mod_Coletor::Buscar_Campo(u"prod_prmo_fkey"_s, u"Product"_s, u"prod_pkey"_s, sProd_Pkey));
    // Returns before the transaction opens, so no lock is taken on the item's copies.
    if (prmo.isEmpty())
        return;

    mod_Coletor::NivelTransacao nivel(u"Cls_Product_Mount.Registrar_Historico_Ficha_Tecnica()"_s);
    // The item's snapshots held first: a second terminal copying for the same item waits here
    // and then replaces this copy, so one copy is left.
    mod_Coletor::Executar_SQL(
        u"SELECT prmo_pkey FROM Product_Mount WITH (UPDLOCK, HOLDLOCK) WHERE prmo_seli_fkey = ?"_s, nullptr,
        mod_Coletor::adOptionUnspecified, { sSeli_Pkey });
    // Items are deleted before their headers. The subquery finds the items through those headers,
    // and would match nothing once the next statement had removed them. Every earlier copy for the
    // item is removed, however many there are.
    mod_Coletor::Executar_SQL(u"DELETE FROM Product_Mount_Iten WHERE prmi_prmo_fkey IN ("
                              u"    SELECT prmo_pkey FROM Product_Mount WHERE prmo_seli_fkey = ?"
                              u")"_s,
                              nullptr, mod_Coletor::adExecuteNoRecords, { sSeli_Pkey });
    mod_Coletor::Executar_SQL(u"DELETE FROM Product_Mount WHERE prmo_seli_fkey = ?"_s, nullptr,
                              mod_Coletor::adExecuteNoRecords, { sSeli_Pkey });
    // The new header is created without prmo_seli_fkey. It is only tied to the item after its rows
    // are copied.
    const QString nova = Generate_Prmo(false);
    // The rows are copied from the product's live bill prmo into the new header. A bill with no
    // items yields a header with none.
    mod_Coletor::Executar_SQL(u"INSERT INTO Product_Mount_Iten (prmi_pkey, prmi_prmo_fkey, "_s + kColunas_Copiadas
                                  + u") SELECT NEWID(), ?, "_s + kColunas_Copiadas
                                  + u" FROM Product_Mount_Iten WHERE prmi_prmo_fkey = ?"_s,
                              nullptr, mod_Coletor::adExecuteNoRecords, { nova, prmo });
    qint64 linhas = 0;
    // linhas receives the number of rows the update changed.
    mod_Coletor::Executar_SQL(u"UPDATE Product_Mount SET prmo_seli_fkey = ? WHERE prmo_pkey = ?"_s, &linhas,
                              mod_Coletor::adExecuteNoRecords, { sSeli_Pkey, nova });
    // Anything other than exactly one header updated raises before commit, so the deletes and the
    // copy are not committed.
    if (linhas != 1)
        throw platform::Error(-1, u"Cls_Product_Mount.Registrar_Historico_Ficha_Tecnica()"_s,
                              u"O cabeçalho da cópia da ficha técnica não foi gravado."_s);
    nivel.commit();
}
