/*
 * Saves and deletes supplier quotations of a product on the shared connection, each call inside
 * one level of the shared transaction that is committed only at its end. Save gathers the columns
 * in a Cls_Record, builds an insert or an update from them and runs it. A new quotation gets its
 * numbers from the table's largest values, read under update locks. Delete removes the requisition
 * releases that point at a quotation before the quotation itself.
 */
#include "products/Cls_Product_Quotation.h"

#include "core/Cls_Record.h"
#include "core/mod_Coletor.h"
#include "platform/Error.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The largest stored number + 1, read inside the writer's level: the embedded file's write lock
// and, on the server, the hints keep a second terminal waiting until this one commits.
qint64 proximo(const QString& sql, const QVariantList& valores = {})
{
    const auto rs = mod_Coletor::Executar_SQL(sql, nullptr, mod_Coletor::adOptionUnspecified, valores);
    // The query always yields a row through ISNULL, so an empty result set is only a fallback and
    // counts as numbering from 1.
    return rs.eof() ? 1 : rs.fields(0).toLongLong();
}

} // namespace

void Cls_Product_Quotation::Save(QString& sProq_Pkey)
{
    mod_Coletor::NivelTransacao nivel(u"Cls_Product_Quotation.Save()"_s);
    // This clears every quotation of the product, the one being updated included; its own flag is
    // written again further down.
    if (m_preferencial)
        mod_Coletor::Executar_SQL(u"UPDATE Product_Quotation SET proq_preferencial = 0 WHERE proq_prod_fkey = ?"_s,
                                  nullptr, mod_Coletor::adExecuteNoRecords, { m_prod_pkey });

    Cls_Record rec;
    rec.setDatabaseType(2);
    const bool novo = sProq_Pkey.isEmpty();
    QString chave = sProq_Pkey;
    if (novo) {
        chave = mod_Coletor::novo_guid();
        rec.AddNew(u"Product_Quotation"_s);
        rec.Fd(u"proq_pkey"_s, chave, Fd_Text);
        rec.Fd(u"proq_id"_s,
               proximo(u"SELECT ISNULL(MAX(proq_id), 0) + 1 AS Proximo FROM Product_Quotation "
                       u"WITH (UPDLOCK, HOLDLOCK)"_s),
               Fd_Long);
        rec.Fd(u"proq_regi_date"_s, u"GetDate()"_s, Fd_Raw);
    } else {
        rec.Edit(u"Product_Quotation"_s, u"WHERE proq_pkey = ?"_s);
    }
    rec.Fd(u"proq_data_cotacao"_s, m_data_cotacao, Fd_Date);
    rec.Fd(u"proq_prod_fkey"_s, m_prod_pkey, Fd_Text);
    rec.Fd(u"proq_dist_fkey"_s, m_dist_pkey, Fd_Text);
    // Recomputed on every save, an update included, so an edited quotation takes the next number
    // of its product and distributor pair. For example, with sequences 1 and 2 stored, it becomes
    // 3.
    rec.Fd(u"proq_sequ"_s,
           proximo(u"SELECT ISNULL(MAX(proq_sequ), 0) + 1 AS Proximo FROM Product_Quotation WITH (UPDLOCK, HOLDLOCK) "
                   u"WHERE proq_prod_fkey = ? AND proq_dist_fkey = ?"_s,
                   { m_prod_pkey, m_dist_pkey }),
           Fd_Long);
    rec.Fd(u"proq_unit_pric"_s, m_preco_unitario.to_variant(), Fd_Currency);
    rec.Fd(u"proq_ipi"_s, m_perc_ipi, Fd_Double);
    rec.Fd(u"proq_entrega"_s, m_entrega_dias, Fd_Integer);
    rec.Fd(u"proq_cuse_fkey"_s, mod_Coletor::USUARIO_PADRAO, Fd_Text);
    rec.Fd(u"proq_cust_sem_imposto"_s, m_preco_net.to_variant(), Fd_Currency);
    rec.Fd(u"proq_icms"_s, m_perc_icms, Fd_Double);
    rec.Fd(u"proq_preferencial"_s, m_preferencial, Fd_Boolean);
    // A quantity of zero or below is stored as 1.
    rec.Fd(u"proq_qty"_s, m_qtde > 0 ? m_qtde : 1.0, Fd_Double);
    rec.Fd(u"proq_desconto"_s, m_perc_desconto, Fd_Double);
    rec.Fd(u"proq_observacoes"_s, Observacoes, Fd_Text);
    rec.CreateSQL();

    qint64 alteradas = 0;
    // The update's WHERE placeholder comes after every SET value, so the key is appended last.
    mod_Coletor::Executar_SQL(rec.SQL(), &alteradas, mod_Coletor::adExecuteNoRecords,
                              novo ? rec.parameters() : rec.parameters() + QVariantList { chave });
    // An update of a quotation removed meanwhile would otherwise pass for done, with the
    // product's preferred flags already taken away.
    if (alteradas == 0)
        throw platform::Error(-1, u"Cls_Product_Quotation.Save()"_s,
                              u"A cotação %1 não existe mais; nada foi gravado."_s.arg(chave));
    // The throw above skips this commit, leaving the level uncommitted.
    nivel.commit();
    sProq_Pkey = chave;
}

bool Cls_Product_Quotation::Delete(const QString& sProq_Pkey)
{
    mod_Coletor::NivelTransacao nivel(u"Cls_Product_Quotation.Delete()"_s);
    // The releases go first because they refer to the quotation by its key.
    mod_Coletor::Executar_SQL(u"DELETE FROM Requisition_Liberation WHERE relh_proq_fkey = ?"_s, nullptr,
                              mod_Coletor::adExecuteNoRecords, { sProq_Pkey });
    mod_Coletor::Executar_SQL(u"DELETE FROM Product_Quotation WHERE proq_pkey = ?"_s, nullptr,
                              mod_Coletor::adExecuteNoRecords, { sProq_Pkey });
    nivel.commit();
    return true;
}
