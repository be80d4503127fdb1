#pragma once

#include "core/Progresso.h"

#include <QPointer>

class QLabel;
class QProgressBar;

namespace core {

// core::Progresso on a screen's progress bar and, when given, its status label; a control
// that has gone is left alone.
class ProgressoTela final : public Progresso
{
public:
    explicit ProgressoTela(QProgressBar* barra, QLabel* rotulo = nullptr);
    void definir_maximo(int maximo) override;
    void definir_valor(int valor) override;
    void definir_texto(const QString& texto) override;

private:
    QPointer<QProgressBar> m_barra;
    QPointer<QLabel> m_rotulo;
};

} // namespace core
