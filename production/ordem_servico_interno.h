#pragma once

#include <QString>

// What the service-order files share among themselves: the screens' hooks as the class
// installed them.
namespace ordem_servico {

// The hourglass for the life of the object, whatever way the operation leaves.
class AmpulhetaLigada
{
public:
    AmpulhetaLigada();
    ~AmpulhetaLigada();
    AmpulhetaLigada(const AmpulhetaLigada&) = delete;
    AmpulhetaLigada& operator=(const AmpulhetaLigada&) = delete;
};

void avisar(const QString& texto);

} // namespace ordem_servico
