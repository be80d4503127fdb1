#pragma once

#include <QtGlobal>

// Every benchmark also runs in CI, at a small size, so that none stops working unseen:
// COLETOR_BENCH_PEQUENO=1 (ctest sets it) makes each one fill a small database and run few
// iterations. The figures of such a run say nothing; the full sizes are for the commands of
// docs/benchmarks.md.
namespace bench {

inline bool pequeno()
{
    static const bool sim = qEnvironmentVariableIntValue("COLETOR_BENCH_PEQUENO") != 0;
    return sim;
}

// The full size, or the small one under COLETOR_BENCH_PEQUENO.
inline int tamanho(int completo, int reduzido)
{
    return pequeno() ? reduzido : completo;
}

} // namespace bench
