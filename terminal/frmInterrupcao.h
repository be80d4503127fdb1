#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;

namespace platform::ui {
class MarkupList;
} // namespace platform::ui

// The reason of a pause: the terminal's active interruption reasons, narrowed while the
// operator types. The caller shows it through platform::ui::run_modal and reads Success() and
// Oper_Pkey().
class frmInterrupcao : public QDialog
{
    Q_OBJECT

public:
    explicit frmInterrupcao(QWidget* parent = nullptr);
    ~frmInterrupcao() override;

    QString Oper_Pkey() const { return m_oper_pkey; }
    bool Success() const { return m_success; }

    QLabel* lblQuestion = nullptr;
    QLineEdit* txtBuscar = nullptr;
    platform::ui::MarkupList* lstJustificativa = nullptr;
    QPushButton* cmdSim = nullptr;
    QPushButton* cmdNao = nullptr;

    void Carregar_Justificativas();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void cmdSim_Click();
    void cmdNao_Click();

    QStringList m_chaves; // the reasons' keys, in list order
    QString m_oper_pkey;
    bool m_success = false;
};
