#pragma once

#include <QDialog>

class QLabel;

namespace platform::ui {
class NumericEdit;
} // namespace platform::ui

// The units worked and concluded: at most the pending balance, in whole units or quarters.
// Enter confirms, Esc cancels. The caller sets Saldo_Pendente, shows it through
// platform::ui::run_modal, reads Success() and then the value of txtQtde (Quantidade()).
class frmUnidades : public QDialog
{
    Q_OBJECT

public:
    explicit frmUnidades(QWidget* parent = nullptr);
    ~frmUnidades() override;

    void setSaldo_Pendente(double saldo) { m_saldo_pendente = saldo; }
    // Kept and never read: the caller decides what a zero means.
    void setAllowZero(bool permitir) { m_allow_zero = permitir; }
    bool Success() const { return m_success; }
    // The value of txtQtde with two decimals, the rest cut.
    double Quantidade() const;

    QLabel* lblQuestion = nullptr;
    platform::ui::NumericEdit* txtQtde = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void txtQtde_KeyDown(int key_code);
    void select_refused();

    double m_saldo_pendente = 0;
    bool m_allow_zero = false;
    bool m_success = false;
};
