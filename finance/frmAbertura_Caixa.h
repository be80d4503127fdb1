#pragma once

#include "finance/Formularios_Caixa.h"

#include <QDialog>

class QLabel;
class QPushButton;

// Our cash-opening form: the workstation, the cashier and the desk's account; Abrir (Enter)
// opens the desk and answers with its key, Fechar (Esc) answers that the operator gave up.
class frmAbertura_Caixa : public QDialog, public Formulario_Abertura_Caixa
{
    Q_OBJECT

public:
    explicit frmAbertura_Caixa(QWidget* parent = nullptr);

    void setCashier_Pkey(const QString& cashier_pkey) override;
    void Show() override;
    bool Sucess() const override { return m_sucess; }
    QString Error() const override { return m_error; }
    QString Cash_Desk() const override { return m_cash_desk; }

    QLabel* lblTitulo = nullptr;
    QLabel* lblEstacao = nullptr;
    QLabel* panEstacao = nullptr;
    QLabel* lblOperador = nullptr;
    QLabel* panOperador = nullptr;
    QLabel* lblConta = nullptr;
    QLabel* panConta = nullptr;
    QPushButton* cmdAbrir = nullptr;
    QPushButton* cmdFechar = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    void criar_controles();
    void cmdAbrir_Click();
    void cmdFechar_Click();

    QString m_conta;
    bool m_sucess = false;
    QString m_error;
    QString m_cash_desk;
};

// Installs the cash desk's forms of this program: our cash-opening form, warnings in message
// boxes, and frmProgresso as the progress window. The payment forms stay not available.
void instalar_formularios_caixa_da_tela();
