/*
 * Asks for a user name and password and settles the identification through Cls_Security in two
 * steps. Iniciar_Autorizacao starts the attempt, possibly with a password check running as a
 * future, and Concluir_Autorizacao gives the outcome for Diretiva. While the future runs, a local
 * event loop keeps the window painting, with user input excluded and both buttons disabled. The
 * outcome is one of four: a countdown wait shown in the title, a wrong password, a missing right,
 * or acceptance with the user's key. Keys 13 and 27 in the two fields are routed by the event
 * filter.
 */
#include "core/frmSecurity.h"

#include "core/Cls_Question.h"
#include "core/Cls_Security.h"
#include "core/mod_Coletor.h"
#include "core/mod_Coletor_Screen.h"
#include "platform/ui/KeyCode.h"
#include "platform/ui/modal.h"
#include "platform/ui/terminal_look.h"

#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace platform::ui;

namespace {

const QString kIncorreta = QStringLiteral("Usuário ou Senha incorreta!");
const QString kNegado = QStringLiteral("Acesso Negado. Solicite auxílio do responsável.");
const QString kTitulo = QStringLiteral("Entre com sua Identificação:");

QString texto_espera(int segundos)
{
    return QStringLiteral("Muitas tentativas sem sucesso. Aguarde %1 segundos.").arg(segundos);
}

} // namespace

frmSecurity::frmSecurity(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSecurity"));
    apply_dialog_look(*this, 9450, 5205);

    lblTitulo = add_label(*this, QStringLiteral("lblTitulo"), QRect(300, 360, 8850, 495), kTitulo, 18);
    lblUsuario = add_label(*this, QStringLiteral("lblUsuario"), QRect(360, 1320, 2460, 495), QStringLiteral("Usuário:"),
                           15.75);
    lblSenha
        = add_label(*this, QStringLiteral("lblSenha"), QRect(360, 2280, 2460, 495), QStringLiteral("Senha:"), 15.75);
    lblUsuario->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblSenha->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtUsuario = add_field(*this, QStringLiteral("txtUsuario"), QRect(2940, 1200, 6000, 690), 15.75);
    txtSenha = add_field(*this, QStringLiteral("txtSenha"), QRect(2940, 2160, 6000, 690), 15.75);
    txtSenha->setEchoMode(QLineEdit::Password);
    cmdSim = add_button(*this, QStringLiteral("cmdSim"), QRect(480, 3240, 4080, 1395), QStringLiteral("&Ok"), 15.75);
    cmdNao = add_button(*this, QStringLiteral("cmdNao"), QRect(4860, 3240, 4080, 1395), QStringLiteral("&Cancelar"),
                        15.75);
    add_frame_strip(*this, 0, 60, 60, 135, 5085);
    add_frame_strip(*this, 1, 9255, 60, 135, 5085);
    add_frame_strip(*this, 2, 180, 5010, 9090, 135);
    add_frame_strip(*this, 3, 180, 60, 9090, 135);
    mark_focus(*this);
    // The dialog-level escape does not close the window; key 27 is instead given a per-field
    // meaning in eventFilter.
    escape_keeps_open(*this);

    txtUsuario->installEventFilter(this);
    txtSenha->installEventFilter(this);
    connect(cmdSim, &QPushButton::clicked, this, &frmSecurity::cmdSim_Click);
    connect(cmdNao, &QPushButton::clicked, this, &frmSecurity::cmdNao_Click);
    tmrEspera = new QTimer(this);
    tmrEspera->setObjectName(QStringLiteral("tmrEspera"));
    tmrEspera->setInterval(1000);
    connect(tmrEspera, &QTimer::timeout, this, &frmSecurity::tmrEspera_Timer);

    mod_Coletor::Centralizar_Form(this);
    txtUsuario->setFocus();
}

bool frmSecurity::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses in the two fields are intercepted; every other event passes on to QDialog.
    if (event->type() != QEvent::KeyPress || (watched != txtUsuario && watched != txtSenha))
        return QDialog::eventFilter(watched, event);
    const int key = key_code(*static_cast<QKeyEvent*>(event));
    if (watched == txtUsuario) {
        // In the user field, key 13 moves on to the password and key 27 cancels the dialog. In the
        // password field, 13 submits and 27 returns to the user field instead of cancelling.
        if (key == 13) {
            txtSenha->setFocus();
            return true;
        }
        if (key == 27) {
            cmdNao_Click();
            return true;
        }
    } else {
        if (key == 13) {
            cmdSim_Click();
            return true;
        }
        if (key == 27) {
            txtUsuario->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmSecurity::cmdSim_Click()
{
    // A database failure is shown and the dialog stays open: nobody is accepted on an error.
    try {
        Aceitar();
    } catch (const std::exception& erro) {
        mod_Coletor::Exibir_Erro(erro);
    }
}

void frmSecurity::cmdNao_Click()
{
    // Cancel sets m_success to false, so Success reads false after a rejection.
    m_success = false;
    done(QDialog::Rejected);
}

void frmSecurity::Aceitar()
{
    // Re-entry guard: the local event loop below still delivers events, so a second submit during
    // the check returns at once.
    if (m_verificando)
        return;
    // Both fields are passed exactly as typed, without trimming.
    Cls_Security::Tentativa tentativa = Cls_Security::Iniciar_Autorizacao(txtUsuario->text(), txtSenha->text());
    // Only an attempt that carries a valid future needs the wait; any other attempt goes straight
    // to Concluir_Autorizacao.
    if (tentativa.senha_confere.valid()) {
        // The digest is slow on purpose: it runs on another thread while the window keeps
        // drawing and the terminal's clock and alerts keep moving.
        m_verificando = true;
        cmdSim->setEnabled(false);
        cmdNao->setEnabled(false);
        QEventLoop espera;
        QTimer consulta;
        // Every 10 ms the timer polls the future with a zero wait and quits the loop once the
        // future is ready.
        connect(&consulta, &QTimer::timeout, &espera, [&] {
            if (tentativa.senha_confere.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
                espera.quit();
        });
        consulta.start(10);
        // ExcludeUserInputEvents keeps clicks and keys out during the wait, while paint events and
        // timers still run.
        espera.exec(QEventLoop::ExcludeUserInputEvents);
        // The buttons and the guard are restored before the result is read, so every outcome below
        // leaves the dialog usable.
        cmdSim->setEnabled(true);
        cmdNao->setEnabled(true);
        m_verificando = false;
    }
    const Cls_Security::ResultadoAutorizacao r = Cls_Security::Concluir_Autorizacao(tentativa, Diretiva);
    switch (r.resultado) {
    case Cls_Security::Autorizacao::Aguardar:
        // A required wait shows the countdown and leaves the dialog open.
        Exibir_Espera(r.segundos);
        return;
    case Cls_Security::Autorizacao::Incorreta:
        message_box(QMessageBox::Warning, mod_Coletor::TITULO_SISTEMA, kIncorreta, QMessageBox::Ok, this);
        // Both fields stay as typed; the password is selected, so the next typing replaces it.
        txtSenha->setFocus();
        txtSenha->selectAll();
        // The failure that starts the wait shows it at once.
        if (const int segundos = Cls_Security::Segundos_Espera(); segundos > 0)
            Exibir_Espera(segundos);
        return;
    case Cls_Security::Autorizacao::SemDireito:
        // A missing right shows the denial notice, and the dialog stays open.
        Cls_Question().ShowQuestion(kNegado, 1, 3000, -1, -1);
        return;
    case Cls_Security::Autorizacao::Autorizada:
        break;
    }
    // Only the Autorizada case reaches this point; the user key is stored before the dialog
    // accepts.
    m_usuario_autorizador_pkey = r.cuse_pkey;
    m_success = true;
    done(QDialog::Accepted);
}

void frmSecurity::Exibir_Espera(int segundos)
{
    m_segundos_espera = segundos;
    lblTitulo->setText(texto_espera(segundos));
    // Starting the timer again restarts its 1000 ms interval, so each tick counts exactly one
    // second.
    tmrEspera->start();
}

void frmSecurity::tmrEspera_Timer()
{
    // Pre-decrement: from 3 the ticks show 2, then 1, and the tick that reaches 0 stops the timer
    // and restores the prompt. A wait of 3 therefore shows three texts over three seconds.
    if (--m_segundos_espera > 0) {
        lblTitulo->setText(texto_espera(m_segundos_espera));
        return;
    }
    tmrEspera->stop();
    lblTitulo->setText(kTitulo);
}
