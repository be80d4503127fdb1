/*
 * Writes one Invoice_Moviment_Day row per call, tying a receivable title (with its fiscal document
 * and series) or a payable title to the day it was recorded. novo_registro opens the insert with a
 * server-generated key and timestamp. Each Add fills in its own links, and gravar adds this
 * workstation's cash account and executes the statement.
 */
#include "finance/Cls_FinanceMoviment_Inv_Hist.h"

#include "core/Cls_Record.h"
#include "core/mod_Coletor.h"
#include "core/valores.h"
#include "finance/financeiro_comum.h"

using namespace Qt::Literals::StringLiterals;

namespace {

void gravar(Cls_Record& registro)
{
    // The workstation's own cash account row; the installation's default (no computer name) is
    // not one.
    const QString caixa = core::aparar(core::texto(mod_Coletor::Buscar_Campo(
        u"csac_pkey"_s, u"Cashdesk_Account_Specific"_s, u"csac_comp_name"_s, core::aparar(mod_Coletor::gsComp_Name))));
    // No matching row for the trimmed computer name gives a NULL account rather than an empty
    // string.
    registro.Fd(u"invd_csac_fkey"_s, caixa.isEmpty() ? finance::nulo_texto() : QVariant(caixa), Fd_Text);
    registro.CreateSQL();
    mod_Coletor::Executar_SQL(registro, nullptr, mod_Coletor::adExecuteNoRecords);
}

Cls_Record novo_registro()
{
    Cls_Record registro;
    registro.setDatabaseType(2);
    registro.AddNew(u"Invoice_Moviment_Day"_s);
    // Both values are passed with Fd_Raw as SQL expressions, so the database server produces the
    // key and the registration time.
    registro.Fd(u"invd_pkey"_s, u"NewId()"_s, Fd_Raw);
    registro.Fd(u"invd_data_regi"_s, u"GetDate()"_s, Fd_Raw);
    return registro;
}

} // namespace

bool Cls_FinanceMoviment_Inv_Hist::Add_ToReceive(const QString& Tore_Fkey, const QString& Fiou_Fkey,
                                                 bool Baixa_Carteira, const QString& sSerie)
{
    Cls_Record registro = novo_registro();
    const QString documento = core::aparar(Fiou_Fkey);
    // A blank fiscal document key is written as NULL, while the title key is written exactly as
    // given.
    registro.Fd(u"invd_fiou_fkey"_s, documento.isEmpty() ? finance::nulo_texto() : QVariant(documento), Fd_Text);
    registro.Fd(u"invd_tore_fkey"_s, Tore_Fkey, Fd_Text);
    registro.Fd(u"invd_pay_carteira"_s, Baixa_Carteira, Fd_Boolean);
    registro.Fd(u"invd_seri"_s, finance::texto_ou_nulo(sSerie), Fd_Text);
    gravar(registro);
    return true;
}

bool Cls_FinanceMoviment_Inv_Hist::Add_ToPay(const QString& Topa_Fkey)
{
    Cls_Record registro = novo_registro();
    // A payable row carries no receivable, document or series, and is never marked as paid from
    // the portfolio.
    registro.Fd(u"invd_fiou_fkey"_s, finance::nulo_texto(), Fd_Text);
    registro.Fd(u"invd_tore_fkey"_s, finance::nulo_texto(), Fd_Text);
    registro.Fd(u"invd_topa_fkey"_s, Topa_Fkey, Fd_Text);
    registro.Fd(u"invd_pay_carteira"_s, false, Fd_Boolean);
    registro.Fd(u"invd_seri"_s, finance::nulo_texto(), Fd_Text);
    gravar(registro);
    return true;
}
