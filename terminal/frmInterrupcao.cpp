/*
 * Sets up the shared activity search dialog with this name, its question and
 * terminal::listar_justificativas as its source of rows.
 */
#include "terminal/frmInterrupcao.h"

#include "terminal/Dialogos.h"

frmInterrupcao::frmInterrupcao(QWidget* parent)
    : DialogoBuscaAtividade(QStringLiteral("frmInterrupcao"),
                            QStringLiteral("Informe a Justificativa para a Interrupção do Apontamento"),
                            terminal::listar_justificativas, parent)
{
}
