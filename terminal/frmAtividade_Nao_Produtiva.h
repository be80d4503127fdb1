#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;

namespace platform::ui {
class MarkupList;
} // namespace platform::ui

// The activity of a new non-productive appointment: the active non-productive activities,
// narrowed while the operator types. The caller keeps one instance and shows it again through
// platform::ui::run_modal, so the search text, the list and the selection stay as the operator
// left them; it reads Success() and Oper_Pkey() after each showing.
class frmAtividade_Nao_Produtiva : public QDialog
{
    Q_OBJECT

public:
    explicit frmAtividade_Nao_Produtiva(QWidget* parent = nullptr);
    ~frmAtividade_Nao_Produtiva() override;

    QString Oper_Pkey() const { return m_oper_pkey; }
    bool Success() const { return m_success; }

    QLabel* lblQuestion = nullptr;
    QLineEdit* txtBuscar = nullptr;
    platform::ui::MarkupList* lstJustificativa = nullptr;
    QPushButton* cmdSim = nullptr;
    QPushButton* cmdNao = nullptr;

    void Carregar_Atividades_Nao_Produtivas();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void cmdSim_Click();
    void cmdNao_Click();

    QStringList objCol_Atividades; // the activities' keys, in list order
    QString m_oper_pkey;
    bool m_success = false;
};
