#pragma once

// A file system that takes a write only in part, as a full disk does: while the object lives,
// this process makes no file larger than the limit (RLIMIT_FSIZE). The write that crosses it is
// cut short and the next one fails with "File too large"; SIGXFSZ is ignored meanwhile, so the
// process lives on to say so. The limit and the signal's handling are given back at the end.

#include <algorithm>
#include <csignal>
#include <sys/resource.h>

namespace testsupport {

class LimiteDeGravacao
{
public:
    explicit LimiteDeGravacao(rlim_t bytes)
    {
        struct sigaction ignorar
        {
        };
        ignorar.sa_handler = SIG_IGN;
        sigemptyset(&ignorar.sa_mask);
        m_sinal_ok = sigaction(SIGXFSZ, &ignorar, &m_sinal) == 0;
        m_limite_ok = getrlimit(RLIMIT_FSIZE, &m_limite) == 0;
        if (!m_sinal_ok || !m_limite_ok)
            return;
        rlimit menor = m_limite;
        menor.rlim_cur = std::min(bytes, m_limite.rlim_max);
        m_valido = setrlimit(RLIMIT_FSIZE, &menor) == 0;
    }
    ~LimiteDeGravacao()
    {
        if (m_valido)
            setrlimit(RLIMIT_FSIZE, &m_limite);
        if (m_sinal_ok)
            sigaction(SIGXFSZ, &m_sinal, nullptr);
    }
    LimiteDeGravacao(const LimiteDeGravacao&) = delete;
    LimiteDeGravacao& operator=(const LimiteDeGravacao&) = delete;

    // Whether the limit holds (it is the test's premise).
    bool valido() const { return m_valido; }

private:
    struct sigaction m_sinal
    {
    };
    rlimit m_limite {};
    bool m_sinal_ok = false;
    bool m_limite_ok = false;
    bool m_valido = false;
};

} // namespace testsupport
