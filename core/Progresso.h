#pragma once

#include <QString>

namespace core {

// A progress indicator that rules drive without reaching a screen: its maximum, its value and,
// where the caller shows one, a status text (ignored when it does not).
class Progresso
{
public:
    virtual ~Progresso() = default;
    virtual void definir_maximo(int maximo) = 0;
    virtual void definir_valor(int valor) = 0;
    virtual void definir_texto(const QString& texto) = 0;
};

} // namespace core
