#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// The authorisation dialog: a user of the suite identifies with alias and password before the
// terminal lets an exception through. The caller sets Diretiva (a function right the user must
// hold; empty: any valid user), shows the dialog through platform::ui::run_modal, then reads
// Success() and Usuario_Autorizador_Pkey(). Refusals keep the dialog open for another try.
// Nothing is written to the database. The check itself is Cls_Security's.
class frmSecurity : public QDialog
{
    Q_OBJECT

public:
    explicit frmSecurity(QWidget* parent = nullptr);

    QString Diretiva;

    bool Success() const { return m_success; }
    QString Usuario_Autorizador_Pkey() const { return m_usuario_autorizador_pkey; }

    QLabel* lblTitulo = nullptr;
    QLabel* lblUsuario = nullptr;
    QLabel* lblSenha = nullptr;
    QLineEdit* txtUsuario = nullptr;
    QLineEdit* txtSenha = nullptr; // masked
    QPushButton* cmdSim = nullptr;
    QPushButton* cmdNao = nullptr;
    QTimer* tmrEspera = nullptr; // counts down the wait after repeated failures

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void cmdSim_Click();
    void cmdNao_Click();
    void Aceitar();
    void Exibir_Espera(int segundos);
    void tmrEspera_Timer();

    bool m_success = false;
    QString m_usuario_autorizador_pkey;
    bool m_verificando = false;
    int m_segundos_espera = 0;
};
