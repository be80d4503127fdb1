/*
 * Reads the allowed financial period from two settings at each call. Defines the global period
 * object with this implementation, which stays in use until a host replaces it.
 */
#include "finance/Periodo_Financeiro.h"

#include "core/mod_Coletor.h"
#include "platform/Error.h"

using namespace Qt::Literals::StringLiterals;

namespace {

QDate dia_configurado(const QString& chave)
{
    // Only the exact yyyy-MM-dd form parses; empty or differently formatted text is invalid and
    // raises, naming the setting.
    const QDate dia = QDate::fromString(mod_Coletor::Ler_Setting(chave), u"yyyy-MM-dd"_s);
    if (!dia.isValid())
        throw platform::Error(-1, u"Periodo_Financeiro"_s,
                              u"A configuração %1 está ausente ou não é uma data no formato aaaa-mm-dd: o período "
                              u"financeiro não pode ser conferido."_s.arg(chave));
    return dia;
}

} // namespace

bool PeriodoFinanceiroConfiguracao::Eh_Periodo_Permitido(QDateTime& data, int /*opcao*/)
{
    const QDate inicio = Financeiro_Periodo_Inicial();
    const QDate fim = Financeiro_Periodo_Final();
    // Both bounds are read before the check, so a missing setting raises even for an invalid date.
    // Only the day part is compared, so a time late on the last day still passes.
    return data.isValid() && data.date() >= inicio && data.date() <= fim;
}

QDate PeriodoFinanceiroConfiguracao::Financeiro_Periodo_Inicial()
{
    return dia_configurado(u"FIN_PERIODO_INICIAL"_s);
}

QDate PeriodoFinanceiroConfiguracao::Financeiro_Periodo_Final()
{
    return dia_configurado(u"FIN_PERIODO_FINAL"_s);
}

namespace mod_Coletor {
std::unique_ptr<Periodo_Financeiro> gobjPeriodo_Financeiro = std::make_unique<PeriodoFinanceiroConfiguracao>();
} // namespace mod_Coletor
