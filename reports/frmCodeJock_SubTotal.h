#pragma once

#include <QDialog>

class QPushButton;

namespace platform::ui {
class ReportGrid;
}

// The choice of group totals: one row per registered total, ticked in its first column.
// Cls_CodeJock fills rptColunas, shows the dialog and reads Sucess.
class frmCodeJock_SubTotal : public QDialog
{
    Q_OBJECT

public:
    explicit frmCodeJock_SubTotal(QWidget* parent = nullptr);

    // True once the user applied at least one ticked total.
    bool Sucess() const { return m_sucess; }

    platform::ui::ReportGrid* rptColunas = nullptr;
    QPushButton* cmdAplicar = nullptr;
    QPushButton* cmdSair = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void cmdAplicar_Click();
    void cmdSair_Click();

    bool m_sucess = false;
};
