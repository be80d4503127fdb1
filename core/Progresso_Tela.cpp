/*
 * Forwards progress maximum, value and status text to a progress bar and an optional label. Each
 * control is held through a QPointer, so a destroyed control is skipped without error.
 */
#include "core/Progresso_Tela.h"

#include <QLabel>
#include <QProgressBar>

namespace core {

ProgressoTela::ProgressoTela(QProgressBar* barra, QLabel* rotulo)
    : m_barra(barra)
    , m_rotulo(rotulo)
{
}

void ProgressoTela::definir_maximo(int maximo)
{
    if (m_barra)
        m_barra->setMaximum(maximo);
}

void ProgressoTela::definir_valor(int valor)
{
    if (m_barra)
        m_barra->setValue(valor);
}

void ProgressoTela::definir_texto(const QString& texto)
{
    if (m_rotulo)
        m_rotulo->setText(texto);
}

} // namespace core
