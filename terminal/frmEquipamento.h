#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace platform::ui {
class OptionButton;
class ReportGrid;
} // namespace platform::ui

// The equipment used for the work: the operator searches, may keep to the work centre of the
// reference equipment, and picks one row. The caller sets Ouqu_Pkey_Atual (or hides both
// options when there is no reference), shows it through platform::ui::run_modal, then reads
// Success() and Ouqu_Pkey(). The list is filled at opening by the "Exibir Todos" rule.
class frmEquipamento : public QDialog
{
    Q_OBJECT

public:
    explicit frmEquipamento(QWidget* parent = nullptr);
    ~frmEquipamento() override;

    void setOuqu_Pkey_Atual(const QString& ouqu_pkey) { m_ouqu_pkey_atual = ouqu_pkey; }
    QString Ouqu_Pkey() const { return m_ouqu_pkey; }
    bool Success() const { return m_success; }

    QLabel* lblQuestion = nullptr;
    QLineEdit* txtSearch = nullptr;
    platform::ui::OptionButton* optTodos = nullptr;
    platform::ui::OptionButton* optRota = nullptr;
    platform::ui::ReportGrid* rptEquip = nullptr;
    QPushButton* cmdSim = nullptr;
    QPushButton* cmdNao = nullptr;

    void Carregar_Equipamentos();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void rptEquip_KeyDown(int key_code);
    void Confirmar();
    void Cancelar();

    QString m_ouqu_pkey_atual;
    QString m_ouqu_pkey;
    bool m_success = false;
};
