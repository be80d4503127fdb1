#include "core/frmSecurity.h"

#include "core/Cls_Question.h"
#include "core/Cls_Security.h"
#include "core/mod_Coletor.h"
#include "core/mod_Coletor_Screen.h"
#include "core/password.h"
#include "platform/ui/KeyCode.h"
#include "platform/ui/modal.h"
#include "platform/ui/terminal_look.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace platform::ui;

namespace {

const QString kIncorreta = QStringLiteral("Usuário ou Senha incorreta!");
const QString kNegado = QStringLiteral("Acesso Negado. Solicite auxílio do responsável.");

QLineEdit* add_field(QWidget& parent, const QString& name, const QRect& twips)
{
    auto* field = new QLineEdit(&parent);
    field->setObjectName(name);
    field->setGeometry(px_rect(twips.left(), twips.top(), twips.width(), twips.height()));
    field->setFont(terminal_font(15.75));
    return field;
}

} // namespace

frmSecurity::frmSecurity(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSecurity"));
    apply_dialog_look(*this, 9450, 5205);

    lblTitulo = add_label(*this, QStringLiteral("lblTitulo"), QRect(300, 360, 8850, 495),
                          QStringLiteral("Entre com sua Identificação:"), 18);
    lblUsuario = add_label(*this, QStringLiteral("lblUsuario"), QRect(360, 1320, 2460, 495), QStringLiteral("Usuário:"),
                           15.75);
    lblSenha = add_label(*this, QStringLiteral("lblSenha"), QRect(360, 2280, 2460, 495), QStringLiteral("Senha:"), 15.75);
    lblUsuario->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblSenha->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtUsuario = add_field(*this, QStringLiteral("txtUsuario"), QRect(2940, 1200, 6000, 690));
    txtSenha = add_field(*this, QStringLiteral("txtSenha"), QRect(2940, 2160, 6000, 690));
    txtSenha->setEchoMode(QLineEdit::Password);
    cmdSim = add_button(*this, QStringLiteral("cmdSim"), QRect(480, 3240, 4080, 1395), QStringLiteral("&Ok"), 15.75);
    cmdNao = add_button(*this, QStringLiteral("cmdNao"), QRect(4860, 3240, 4080, 1395), QStringLiteral("&Cancelar"),
                        15.75);
    add_frame_strip(*this, 0, 60, 60, 135, 5085);
    add_frame_strip(*this, 1, 9255, 60, 135, 5085);
    add_frame_strip(*this, 2, 180, 5010, 9090, 135);
    add_frame_strip(*this, 3, 180, 60, 9090, 135);

    txtUsuario->installEventFilter(this);
    txtSenha->installEventFilter(this);
    connect(cmdSim, &QPushButton::clicked, this, &frmSecurity::cmdSim_Click);
    connect(cmdNao, &QPushButton::clicked, this, &frmSecurity::cmdNao_Click);

    mod_Coletor::Centralizar_Form(this);
    txtUsuario->setFocus();
}

bool frmSecurity::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || (watched != txtUsuario && watched != txtSenha))
        return QDialog::eventFilter(watched, event);
    const int key = key_code(*static_cast<QKeyEvent*>(event));
    if (watched == txtUsuario) {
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
    m_success = false;
    done(QDialog::Rejected);
}

void frmSecurity::Aceitar()
{
    // The alias as typed, as a parameter: the database's own comparison decides case and
    // trailing blanks, and an apostrophe is just a character of the alias.
    mod_Coletor::Recordset usuario = mod_Coletor::Executar_SQL(
        QStringLiteral("SELECT cuse_pkey, cuse_pass FROM KYX_User WHERE cuse_alia = ?"), nullptr,
        mod_Coletor::adOptionUnspecified, {txtUsuario->text()});
    if (!usuario.is_open() || usuario.eof()) {
        message_box(QMessageBox::Warning, mod_Coletor::TITULO_SISTEMA, kIncorreta, QMessageBox::Ok, this);
        return;
    }
    QString cuse_pkey = usuario.fields(QStringLiteral("cuse_pkey")).toString();
    // The stored form is checked and let go at once: it is never shown, logged or kept.
    const bool senha_confere = core::password::verify(
        txtSenha->text(), usuario.fields(QStringLiteral("cuse_pass")).toString().left(253));
    usuario.close();
    if (!senha_confere) {
        message_box(QMessageBox::Warning, mod_Coletor::TITULO_SISTEMA, kIncorreta, QMessageBox::Ok, this);
        return;
    }

    if (!Diretiva.isEmpty() && !Cls_Security().HasFunctionAcess(Diretiva, QString(), QString(), cuse_pkey)) {
        Cls_Question().ShowQuestion(kNegado, 1, 3000, -1, -1);
        return;
    }

    m_usuario_autorizador_pkey = cuse_pkey;
    m_success = true;
    done(QDialog::Accepted);
}
