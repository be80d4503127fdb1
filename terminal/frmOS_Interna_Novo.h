#pragma once

#include "terminal/Nao_Produtivo.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QTextEdit;

namespace platform::ui {
class OptionButton;
} // namespace platform::ui

// The opening of an internal service order for an equipment: its nature, type, plant area,
// problem and whether the equipment is stopped. The caller sets lblEquipamento, shows a fresh
// instance through platform::ui::run_modal and reads Sucess() and Ordem(); the start writes it.
class frmOS_Interna_Novo : public QDialog
{
    Q_OBJECT

public:
    explicit frmOS_Interna_Novo(QWidget* parent = nullptr);
    ~frmOS_Interna_Novo() override;

    // True after a confirmation that passed the checks.
    bool Sucess() const { return m_sucess; }
    // What the operator chose; the type and area keys come from the chosen list items.
    terminal::OrdemInterna Ordem() const;

    QLabel* lblEquipamento = nullptr;
    platform::ui::OptionButton* optOS_Preventiva = nullptr;
    platform::ui::OptionButton* optOS_Corretiva = nullptr;
    platform::ui::OptionButton* optOS_Outras = nullptr;
    platform::ui::OptionButton* optParada_Nao = nullptr;
    platform::ui::OptionButton* optParada_Sim = nullptr;
    QComboBox* cboOS_Tipo = nullptr;
    QComboBox* cboOS_Area = nullptr;
    QTextEdit* txtDescricao_Problema = nullptr;
    QPushButton* cmdSim = nullptr;
    QPushButton* cmdNao = nullptr;

private:
    void Form_Load();
    void cmdSim_Click();
    void cmdNao_Click();

    bool m_sucess = false;
};
