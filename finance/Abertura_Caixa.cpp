/*
 * Opens this workstation's cash desk. conta_caixa_da_estacao looks up the station's cash bank
 * account. abrir_caixa, given that account, returns the key of the station's open Cash_Desk row,
 * or inserts a new row, within one transaction level.
 */
#include "finance/Abertura_Caixa.h"

#include "core/mod_Coletor.h"
#include "core/valores.h"
#include "finance/Cls_CashDesk.h"
#include "platform/Error.h"
#include "platform/db/Clock.h"

using namespace Qt::Literals::StringLiterals;

namespace finance {

namespace {

const QString kOrigem = u"frmAbertura_Caixa.cmdAbrir_Click()"_s;

} // namespace

QString conta_caixa_da_estacao()
{
    Cls_CashDesk caixa;
    return caixa.GetCash_Bank_Account_Pkey(mod_Coletor::gsComp_Name);
}

QString abrir_caixa(const QString& conta)
{
    using mod_Coletor::Executar_SQL;

    const QString estacao = core::aparar(mod_Coletor::gsComp_Name);
    // Both checks throw before any SQL runs; values are trimmed, so a blank value counts as empty.
    if (estacao.isEmpty())
        throw platform::Error(-1, kOrigem, u"O nome desta estação de trabalho não é conhecido."_s);
    if (core::aparar(conta).isEmpty())
        throw platform::Error(-1, kOrigem, u"Esta estação de trabalho não possui conta bancária de caixa."_s);

    mod_Coletor::NivelTransacao nivel(kOrigem);
    // UPDLOCK with HOLDLOCK keeps the range it reads locked until the transaction ends, so two
    // openers on one station cannot both find no open row and both insert.
    const mod_Coletor::Recordset aberto
        = Executar_SQL(u"SELECT TOP 1 cade_pkey FROM Cash_Desk WITH (UPDLOCK, HOLDLOCK) WHERE cade_comp_name = ? AND "
                       "cade_end__time IS NULL"_s,
                       nullptr, mod_Coletor::adOptionUnspecified, { estacao });
    // An open session is reused whatever account it holds; the given account is written only on
    // insert.
    if (aberto.is_open() && !aberto.eof()) {
        const QString chave = core::aparar(core::texto(aberto.fields(0)));
        nivel.commit();
        return chave;
    }
    QDateTime agora = platform::db::WorkstationClock::now();
    // Drops fractions of a second, e.g. 14:03:27.815 is stored as 14:03:27.
    agora.setTime(QTime(agora.time().hour(), agora.time().minute(), agora.time().second()));
    const QString chave = mod_Coletor::novo_guid();
    Executar_SQL(u"INSERT INTO Cash_Desk (cade_pkey, cade_comp_name, cade_star_time, cade_end__time, "
                 "cade_bacc_fkey) VALUES (?, ?, ?, NULL, ?)"_s,
                 nullptr, mod_Coletor::adExecuteNoRecords, { chave, estacao, agora, core::aparar(conta) });
    nivel.commit();
    return chave;
}

} // namespace finance
