#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace platform::ui {
class NumericEdit;
class OptionButton;
} // namespace platform::ui

// One custom attribute's value typed or chosen by the operator: a text (TipoDados 1), a number
// (2), a date (3) or yes/no (4). The caller sets the kind, the captions of lblAtributo and
// lblMemo and Obrigatorio, shows it through platform::ui::run_modal, reads Success() and then
// the input of the kind. It only collects: the caller writes the answer.
class frmCustomAttr : public QDialog
{
    Q_OBJECT

public:
    explicit frmCustomAttr(QWidget* parent = nullptr);
    ~frmCustomAttr() override;

    void setTipoDados(int tipo);
    void setObrigatorio(bool obrigatorio) { m_obrigatorio = obrigatorio; }
    bool Success() const { return m_success; }

    QLabel* lblAtributo = nullptr;
    QLabel* lblMemo = nullptr;
    QLineEdit* txtDado = nullptr;
    platform::ui::NumericEdit* txtNumero = nullptr;
    platform::ui::OptionButton* optSim = nullptr;
    platform::ui::OptionButton* optNao = nullptr;
    QPushButton* cmdConfirmar = nullptr;
    QPushButton* cmdDesistir = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void cmdConfirmar_Click();
    void cmdDesistir_Click();
    void Recusar(const QString& texto);
    void Obrigatorio_Vazio();

    int m_tipo = 0;
    bool m_obrigatorio = false;
    bool m_success = false;
};
