/*
 * Inserts and deletes appointment rows in Production_Order_Moviment_Detail using mod_Coletor's SQL
 * calls. Callers set the private values through the setters and the public Prmd_ fields, then call
 * Adicionar. Adicionar refuses a blank programming key or a quantity the stock rules reject;
 * otherwise it builds one insert under a fresh GUID. Delete removes the rows that point at an
 * appointment before the appointment row itself.
 */
#include "production/Cls_OP_Appointments.h"

#include "core/Cls_Record.h"
#include "core/mod_Coletor.h"
#include "core/valores.h"
#include "stock/Quantidade_Armazenavel.h"

#include <QLoggingCategory>

using namespace Qt::Literals::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(lcApontamentos, "coletor.producao")

// A key column written as the text given, or NULL when the text is blank.
void chave_ou_nulo(Cls_Record& registro, const QString& coluna, const QString& valor)
{
    // Whitespace-only text counts as blank and goes in raw, so the statement gets NULL rather than
    // a quoted string; "  " becomes NULL, while " A1 " is written untrimmed.
    if (core::aparar(valor).isEmpty())
        registro.Fd(coluna, u"NULL"_s, Fd_Raw);
    else
        registro.Fd(coluna, valor, Fd_Text);
}

} // namespace

bool Cls_OP_Appointments::Delete(const QString& sPrmd_Pkey)
{
    // A blank key names no appointment (and the server could not compare it with a key).
    if (core::aparar(sPrmd_Pkey).isEmpty())
        return true;
    // The same single-key list serves all three deletes.
    const QVariantList chave { sPrmd_Pkey };
    // Attribute values and time slices name the appointment through their prmd foreign keys, so
    // they are removed before the detail row they refer to.
    mod_Coletor::Executar_SQL(u"DELETE FROM Custom_Attributes_Values WHERE catv_prmd_fkey = ?"_s, nullptr,
                              mod_Coletor::adExecuteNoRecords, chave);
    mod_Coletor::Executar_SQL(u"DELETE FROM Production_Order_Moviment_Detail_Times WHERE pmdt_prmd_fkey = ?"_s, nullptr,
                              mod_Coletor::adExecuteNoRecords, chave);
    mod_Coletor::Executar_SQL(u"DELETE FROM Production_Order_Moviment_Detail WHERE prmd_pkey = ?"_s, nullptr,
                              mod_Coletor::adExecuteNoRecords, chave);
    return true;
}

void Cls_OP_Appointments::getMedia_Apontamentos(const QString&, const QString&, const QString&, const QString&,
                                                const QString&, const QString&)
{
}

bool Cls_OP_Appointments::Adicionar(QString& sRET_Prmd_Pkey)
{
    // An appointment of no programming would belong to nothing that ever deletes it.
    if (core::aparar(m_prom_pkey).isEmpty()) {
        // Cleared so a refused call never hands back a key left from an earlier call.
        sRET_Prmd_Pkey.clear();
        return false;
    }
    // Nor is an appointment of a quantity no goods can have recorded.
    for (const double quantidade : { m_qtde, Prmd_qtde_parcial_deixada, Prmd_qtde_parcial_continuada }) {
        // Each of the three quantities is tested in turn; the first one refused stops the insert,
        // and it is logged in its record form.
        if (!stock::quantidade_armazenavel(quantidade)) {
            sRET_Prmd_Pkey.clear();
            qCWarning(lcApontamentos).noquote()
                << "Cls_OP_Appointments.Adicionar(): quantidade recusada" << stock::quantidade_no_registro(quantidade);
            return false;
        }
    }
    // Generated before the row is built, so the caller receives exactly the value written to
    // prmd_pkey.
    sRET_Prmd_Pkey = mod_Coletor::novo_guid();
    Cls_Record registro;
    registro.setDatabaseType(2);
    registro.AddNew(u"Production_Order_Moviment_Detail"_s);
    registro.Fd(u"prmd_pkey"_s, sRET_Prmd_Pkey, Fd_Text);
    registro.Fd(u"prmd_prom_fkey"_s, m_prom_pkey, Fd_Text);
    registro.Fd(u"prmd_tcpr_fkey"_s, m_tcpr_pkey, Fd_Text);
    registro.Fd(u"prmd_ouqu_fkey"_s, m_ouqu_pkey, Fd_Text);
    registro.Fd(u"prmd_oper_fkey"_s, m_oper_pkey, Fd_Text);
    // The column holds the code as text, as the terminal writes it: the whole number's digits.
    registro.Fd(u"prmd_oper_code"_s, QString::number(m_oper_code), Fd_Text);
    registro.Fd(u"prmd_tempo_producao_padrao"_s, m_tempo_producao_padrao, Fd_Double);
    registro.Fd(u"prmd_tempo_producao"_s, m_tempo_producao, Fd_Double);
    registro.Fd(u"prmd_tempo_setup"_s, m_tempo_setup, Fd_Double);
    registro.Fd(u"prmd_prod_fkey"_s, m_prod_pkey, Fd_Text);
    // Fd_Raw sends the expression unquoted, so the server evaluates it when the statement runs.
    registro.Fd(u"prmd_regi_date"_s, u"GetDate()"_s, Fd_Raw);
    registro.Fd(u"prmd_apon_date"_s, m_apon_date, Fd_Date);
    registro.Fd(u"prmd_qtde"_s, m_qtde, Fd_Double);
    registro.Fd(u"prmd_qtde_parcial_deixada"_s, Prmd_qtde_parcial_deixada, Fd_Double);
    registro.Fd(u"prmd_qtde_parcial_continuada"_s, Prmd_qtde_parcial_continuada, Fd_Double);
    chave_ou_nulo(registro, u"prmd_qtde_parcial_usada_em_prmd_fkey"_s, Prmd_qtde_parcial_usada_em_prmd_fkey);
    registro.Fd(u"prmd_tempo_retrabalho"_s, Prmd_tempo_retrabalho, Fd_Double);
    registro.Fd(u"prmd_sequencia"_s, Prmd_sequencia, Fd_Integer);
    registro.Fd(u"prmd_tempo_nao_produtivo"_s, Prmd_tempo_nao_produtivo, Fd_Double);
    chave_ou_nulo(registro, u"prmd_id"_s, Prmd_id);
    registro.Fd(u"prmd_concluido"_s, Prmd_concluido, Fd_Boolean);
    // Builds the insert from every field set above, so it must follow the last Fd call and precede
    // the execution.
    registro.CreateSQL();
    mod_Coletor::Executar_SQL(registro, nullptr, mod_Coletor::adExecuteNoRecords);
    return true;
}
