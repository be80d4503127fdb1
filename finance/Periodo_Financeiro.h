#pragma once

#include <QDate>
#include <QDateTime>
#include <memory>

// The financial period the wider suite allows: its first and last day, and whether a date lies
// inside it. The suite supplies its own object; this program's stand-in reads the period from
// settings.
class Periodo_Financeiro
{
public:
    virtual ~Periodo_Financeiro() = default;
    // Whether the date lies inside the allowed period (both days included); the second argument
    // is passed as 0 by every caller.
    virtual bool Eh_Periodo_Permitido(QDateTime& data, int opcao) = 0;
    virtual QDate Financeiro_Periodo_Inicial() = 0;
    virtual QDate Financeiro_Periodo_Final() = 0;
};

// The stand-in: the period from the settings FIN_PERIODO_INICIAL and FIN_PERIODO_FINAL
// ("yyyy-MM-dd"), read at each call. A missing or invalid one raises an error that names it:
// the period is never taken as open.
class PeriodoFinanceiroConfiguracao final : public Periodo_Financeiro
{
public:
    bool Eh_Periodo_Permitido(QDateTime& data, int opcao) override;
    QDate Financeiro_Periodo_Inicial() override;
    QDate Financeiro_Periodo_Final() override;
};

namespace mod_Coletor {
// The financial-period object; the settings stand-in until a host replaces it.
extern std::unique_ptr<Periodo_Financeiro> gobjPeriodo_Financeiro;
} // namespace mod_Coletor
