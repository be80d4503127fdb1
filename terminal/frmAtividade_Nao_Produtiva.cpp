/*
 * Binds the shared search dialog to the non-productive activity query, with its own object name
 * and title.
 */
#include "terminal/frmAtividade_Nao_Produtiva.h"

#include "terminal/Nao_Produtivo.h"

frmAtividade_Nao_Produtiva::frmAtividade_Nao_Produtiva(QWidget* parent)
    : DialogoBuscaAtividade(QStringLiteral("frmAtividade_Nao_Produtiva"), QStringLiteral("Apontamento Não Produtivo"),
                            terminal::listar_atividades_nao_produtivas, parent)
{
}
