#pragma once

#include "bench/tamanho.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

// The console report, keeping each benchmark's time by its name (with any "/iterations:N"
// suffix) for the ratios a benchmark prints against its raw counterpart after the run.
class Relatorio : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            m_tempos[run.benchmark_name()] = run.GetAdjustedRealTime();
    }

    // Zero for a benchmark the filter left out.
    double tempo(const std::string& nome) const
    {
        const auto it = m_tempos.find(nome);
        return it == m_tempos.end() ? 0 : it->second;
    }

    // "rotulo: 2.25x (meta: até 1.5x)" for a pair that ran, and true; nothing when either was
    // left out.
    bool razao(const std::string& rotulo, const std::string& nome, const std::string& bruto, double meta) const
    {
        if (tempo(nome) <= 0 || tempo(bruto) <= 0)
            return false;
        std::printf("%s: %.2fx (meta: até %gx)\n", rotulo.c_str(), tempo(nome) / tempo(bruto), meta);
        return true;
    }

private:
    std::map<std::string, double> m_tempos;
};

} // namespace bench
