#pragma once

#include <QDialog>

class QLabel;

namespace platform::ui {
class NumericEdit;
} // namespace platform::ui

// The units worked and concluded: the pending balance itself, whatever its fraction, or less
// than it in whole units or quarters. Enter confirms, Esc cancels. The caller sets
// Saldo_Pendente (to the thousandth), shows it through platform::ui::run_modal, reads Success()
// and then the value of txtQtde (Quantidade()).
class frmUnidades : public QDialog
{
    Q_OBJECT

public:
    explicit frmUnidades(QWidget* parent = nullptr);
    ~frmUnidades() override;

    // Cut to the thousandth, as the quantity typed is read.
    void setSaldo_Pendente(double saldo);
    // Kept and never read: the caller decides what a zero means.
    void setAllowZero(bool permitir) { m_allow_zero = permitir; }
    bool Success() const { return m_success; }
    // The value of txtQtde with three decimals, the rest cut.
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
