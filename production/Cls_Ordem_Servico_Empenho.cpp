// The service order's stock reservations, its link to a sales order and its checking entry.
#include "core/Cls_Record.h"
#include "core/mod_Coletor.h"
#include "core/valores.h"
#include "production/Cls_Ordem_Servico.h"
#include "production/ordem_servico_interno.h"
#include "stock/Cls_Stock.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace {

using mod_Coletor::Executar_SQL;
using ordem_servico::consulta;
using ordem_servico::valor;

// One item read for reservation: its key, its product and its stored quantity, which may be NULL.
struct ItemReservado
{
    QString chave;
    QString produto;
    QVariant quantidade;
};

// A quantity of goods in whole thousandths: cut (not rounded) to three decimals, its binary
// noise rounded away first; NULL reads as 0.
qint64 milesimos(const QVariant& v)
{
    // Example: 2.5 gives 2500, and NULL or an invalid value gives 0. The second argument names
    // this function to Inteiro_64.
    return mod_Coletor::Inteiro_64(mod_Coletor::Numero_SQL(v.isValid() && !v.isNull() ? v : QVariant(0.0), 3) * 1000.0,
                                   QStringLiteral("Cls_Ordem_Servico.milesimos()"));
}

} // namespace

// Zeroes the reservation rows of every item of the order and keeps the rows. It opens no level of
// its own, so it runs within whatever level the caller holds.
bool Cls_Ordem_Servico::Limpar_Empenhos(const QString& sOser_Pkey)
{
    Executar_SQL(QStringLiteral("UPDATE Stock_lock SET stol_qty = 0 WHERE stol_osit_fkey IN (SELECT osit_pkey FROM "
                                "OS_Itens WHERE osit_oser_fkey = ?)"),
                 nullptr, mod_Coletor::adExecuteNoRecords, { sOser_Pkey });
    return true;
}

bool Cls_Ordem_Servico::Empenhar(const QString& sOser_Pkey)
{
    // The reservations are replaced as a whole: one that cannot be made leaves them as they were.
    mod_Coletor::NivelTransacao nivel(QStringLiteral("Cls_Ordem_Servico.Empenhar()"));
    const QVariantList chave { sOser_Pkey };
    // An order already linked to a sales order keeps no reservation: its reservations are zeroed
    // and committed, and the answer is true.
    if (!core::aparar(core::texto(valor(QStringLiteral("SELECT oser_selo_fkey FROM OS WHERE oser_pkey = ?"), chave)))
             .isEmpty()) {
        Limpar_Empenhos(sOser_Pkey);
        nivel.commit();
        return true;
    }
    Limpar_Empenhos(sOser_Pkey);

    // The hourglass covers only the reservation work, not the early return above.
    const ordem_servico::AmpulhetaLigada ampulheta;
    // The default warehouse of the order's branch; every new reservation is made there.
    const QString almoxarifado = core::texto(valor(
        QStringLiteral("SELECT site_almx_padrao FROM os inner join site on oser_site = site_site WHERE oser_pkey = ?"),
        chave));

    // Reservations of items deleted since, of any order.
    Executar_SQL(QStringLiteral("UPDATE Stock_Lock SET stol_qty = 0 WHERE stol_pkey IN (SELECT stol_pkey FROM "
                                "Stock_Lock LEFT JOIN OS_Itens ON stol_osit_fkey = osit_pkey WHERE NOT stol_osit_fkey "
                                "IS NULL AND osit_pkey IS NULL)"),
                 nullptr, mod_Coletor::adExecuteNoRecords);

    // Only items that are still to leave without an invoice, move stock and are not services are
    // read. Budget-rebuild lines have osit_movi_estoque false, so they never appear. Ordering by
    // osit_pkey fixes which item a product's invoiced quantity covers first.
    QList<ItemReservado> itens;
    for (mod_Coletor::Recordset rs = consulta(
             QStringLiteral("SELECT osit_pkey, osit_prod_fkey, osit_qtde FROM OS_Itens INNER JOIN Product ON "
                            "osit_prod_fkey = prod_pkey WHERE osit_oser_fkey = ? AND osit_sai_nota = 0 AND "
                            "osit_movi_estoque = 1 AND prod_fal3_fkey <> '01999999' AND prod_service = 0 ORDER BY "
                            "osit_pkey"),
             chave);
         rs.is_open() && !rs.eof(); rs.move_next())
        itens.append({ core::texto(rs.fields(0)), core::texto(rs.fields(1)), rs.fields(2) });
    // With no such item, the zeroing above is still committed and the answer is false.
    if (itens.isEmpty()) {
        nivel.commit();
        return false;
    }

    // What was invoiced on the order's invoiced lines of a product covers its items once, in
    // the order read, each item taking no more than it still lacks. Counted in whole thousandths,
    // as the invoices and the reservations keep them: a fully invoiced order lacks nothing.
    QHash<QString, qint64> faturado_no_produto;
    Cls_Stock estoque;
    for (const ItemReservado& item : std::as_const(itens)) {
        // What the item still lacks after its own invoiced lines; fiscal documents with status 6
        // are not counted.
        qint64 falta = milesimos(item.quantidade)
            - milesimos(valor(QStringLiteral("SELECT ISNULL(SUM(fiot_qty), 0) FROM Fiscal_Document_Out_Item INNER "
                                             "JOIN Fiscal_Document_Out ON fiot_fiou_fkey = fiou_pkey WHERE "
                                             "fiot_osit_fkey = ? AND fiou_stat <> '6'"),
                              { item.chave }));
        // Each product's invoiced total is read once, on its first item, and is then spent across
        // that product's items.
        if (!faturado_no_produto.contains(item.produto))
            faturado_no_produto.insert(
                item.produto,
                milesimos(valor(QStringLiteral("SELECT ISNULL(SUM(fiot_qty), 0) FROM Fiscal_Document_Out_Item INNER "
                                               "JOIN Fiscal_Document_Out ON fiot_fiou_fkey = fiou_pkey WHERE "
                                               "fiot_osit_fkey IN (SELECT osit_pkey FROM OS_Itens WHERE "
                                               "osit_oser_fkey = ? AND osit_prod_fkey = ? AND osit_sai_nota = 1) AND "
                                               "fiou_stat <> '6'"),
                                { sOser_Pkey, item.produto })));
        qint64& coberto = faturado_no_produto[item.produto];
        // Example: an item of 5 with 1 invoiced lacks 4000, and a product total of 3000 covers
        // 3000 of it. That leaves 1000 to reserve and 0 of cover for the product's next item,
        // which then reserves its whole lack. A negative lack or cover takes nothing.
        const qint64 abatido = std::clamp(falta, qint64(0), std::max(coberto, qint64(0)));
        falta -= abatido;
        coberto -= abatido;

        QString serie;
        // Each item's old reservation is cleared before a new one is made, so an item that now
        // lacks nothing ends with none.
        if (!estoque.Clear_Lock(item.produto, serie, {}, {}, {}, {}, item.chave, {}))
            return false;
        if (falta > 0) {
            // serie is emptied again so that Add_Lock starts from an empty value, whatever
            // Clear_Lock left in it.
            serie.clear();
            // Thousandths back to units: 1000 becomes 1.0.
            if (!estoque.Add_Lock(item.produto, double(falta) / 1000.0, serie, {}, {}, {}, {}, almoxarifado,
                                  item.chave))
                return false;
        }
    }
    nivel.commit();
    return true;
}

void Cls_Ordem_Servico::Atrelar_Pedido_Venda(const QStringList& objCol_Oser_Pkey, const QString& sSelo_PKey)
{
    // If the setting is unset, or its status is not found in os_status, only the sales order link
    // is written.
    QString status = core::aparar(mod_Coletor::Ler_Setting(QStringLiteral("ERP_FL_PV_CLOSE_OS_STAT")));
    bool encerra = false;
    if (!status.isEmpty()) {
        const mod_Coletor::Recordset rs = consulta(
            QStringLiteral("SELECT osst_pkey, osst_encerra_os FROM os_status WHERE osst_pkey = ?"), { status });
        status = rs.is_open() && !rs.eof() ? core::texto(rs.fields(0)) : QString();
        encerra = !status.isEmpty() && core::sim(rs.fields(1));
    }

    // Every order of the list or none.
    mod_Coletor::NivelTransacao nivel(QStringLiteral("Cls_Ordem_Servico.Atrelar_Pedido_Venda()"));
    // Each order gets its own record; the key is appended after the field parameters to fill the
    // WHERE placeholder.
    for (const QString& ordem : objCol_Oser_Pkey) {
        Cls_Record rec;
        rec.setDatabaseType(2);
        rec.Edit(QStringLiteral("OS"), QStringLiteral("WHERE oser_pkey = ?"));
        rec.Fd(QStringLiteral("oser_selo_fkey"), sSelo_PKey, Fd_Text);
        if (!status.isEmpty()) {
            rec.Fd(QStringLiteral("oser_osst_fkey"), status, Fd_Text);
            // GETDATE() is raw, so the closing time is the server's.
            if (encerra)
                rec.Fd(QStringLiteral("oser_encerramento"), QStringLiteral("GETDATE()"), Fd_Raw);
        }
        rec.CreateSQL();
        Executar_SQL(rec.SQL(), nullptr, mod_Coletor::adExecuteNoRecords, rec.parameters() + QVariantList { ordem });
    }
    nivel.commit();
}

bool Cls_Ordem_Servico::Possui_Apontamento_Conferencia(const QString& sOser_Pkey)
{
    const mod_Coletor::Recordset rs
        = consulta(QStringLiteral("SELECT TOP 1 osap_conferencia, osap_data_termino FROM OS_Apontamentos WHERE "
                                  "osap_oser_fkey = ? ORDER BY osap_data_inicio DESC"),
                   { sOser_Pkey });
    // No entry, or a latest entry that is still open (NULL end time), answers false; the checking
    // flag is read through core::sim.
    return rs.is_open() && !rs.eof() && !rs.fields(1).isNull() && core::sim(rs.fields(0));
}
