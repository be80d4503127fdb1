#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace platform::ui {
class ReportGrid;
} // namespace platform::ui

// A text attribute answered from its allowed values. The caller sets the captions of
// lblAtributo and lblMemo and Obrigatorio (a required attribute cannot be skipped), calls
// KYXLoad with the attribute, shows it through platform::ui::run_modal and reads Success()
// and Texto.
class frmCustomAttr_Lista : public QDialog
{
    Q_OBJECT

public:
    explicit frmCustomAttr_Lista(QWidget* parent = nullptr);
    ~frmCustomAttr_Lista() override;

    void KYXLoad(const QString& sCttr_Pkey);
    void setObrigatorio(bool obrigatorio);
    bool Success() const { return m_success; }
    QString Texto;

    QLabel* lblAtributo = nullptr;
    QLabel* lblMemo = nullptr;
    platform::ui::ReportGrid* rptLista = nullptr;
    QPushButton* cmdConfirmar = nullptr;
    QPushButton* cmdDesistir = nullptr;

private:
    void cmdConfirmar_Click();
    void cmdDesistir_Click();

    bool m_obrigatorio = false;
    bool m_success = false;
};
