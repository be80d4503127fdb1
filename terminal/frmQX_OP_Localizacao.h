#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// Where a part lies: the operator scans a programming and records the location J (Tipo 1) or
// K (Tipo 2) of its production order as free text. The caller sets Tipo, shows a fresh
// instance through platform::ui::run_modal and reads Sucess().
class frmQX_OP_Localizacao : public QDialog
{
    Q_OBJECT

public:
    explicit frmQX_OP_Localizacao(QWidget* parent = nullptr);
    ~frmQX_OP_Localizacao() override;

    qint32 Tipo = 0; // 1 location J, 2 location K
    bool Sucess() const { return m_sucess; }

    QLabel* lblQuestion = nullptr;
    QLineEdit* txtCodBar = nullptr;
    QLineEdit* txtOP = nullptr; // the order's pror_id in its "Tag" property
    QLineEdit* txtProduto = nullptr;
    QLineEdit* txtLocalizacao = nullptr;
    QPushButton* cmdSim = nullptr;
    QPushButton* cmdNao = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void txtCodBar_Enter();
    void cmdSim_Click();
    void cmdNao_Click();

    bool m_sucess = false;
};
