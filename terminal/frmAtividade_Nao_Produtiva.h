#pragma once

#include "terminal/dialogo_busca_atividade.h"

// The activity of a new non-productive appointment: the active non-productive activities,
// narrowed while the operator types. The caller keeps one instance and shows it again through
// platform::ui::run_modal, so the search text, the list and the selection stay as the operator
// left them; it reads Success() and Oper_Pkey() after each showing.
class frmAtividade_Nao_Produtiva : public DialogoBuscaAtividade
{
    Q_OBJECT

public:
    explicit frmAtividade_Nao_Produtiva(QWidget* parent = nullptr);

    void Carregar_Atividades_Nao_Produtivas() { carregar(); }
};
