#pragma once

#include "terminal/dialogo_busca_atividade.h"

// The reason of a pause: the terminal's active interruption reasons, narrowed while the
// operator types. The caller shows it through platform::ui::run_modal and reads Success() and
// Oper_Pkey().
class frmInterrupcao : public DialogoBuscaAtividade
{
    Q_OBJECT

public:
    explicit frmInterrupcao(QWidget* parent = nullptr);

    void Carregar_Justificativas() { carregar(); }
};
