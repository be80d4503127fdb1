/*
 * Records where a production order's parts lie. The operator scans a programming code into
 * txtCodBar and presses Enter; terminal::localizar_programacao finds the order, whose number and
 * product fill two read-only displays, while its current J or K location, chosen by Tipo, fills
 * the editable field. Confirm asks once more, then terminal::gravar_localizacao writes the typed
 * text under the order's pror_id. That id travels in txtOP's "Tag" property from the lookup to the
 * save. Tipo must be set before the dialog is shown, because both the caption and the location
 * read depend on it.
 */
#include "terminal/frmQX_OP_Localizacao.h"

#include "core/Cls_Question.h"
#include "core/mod_Coletor.h"
#include "core/mod_Coletor_Screen.h"
#include "platform/ui/KeyCode.h"
#include "platform/ui/modal.h"
#include "platform/ui/terminal_look.h"
#include "terminal/Outras_Funcoes.h"
#include "terminal/dialogo_terminal.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace platform::ui;

namespace {

// Lays out one labelled row. The label's object name swaps the field's three-letter prefix for
// "lbl", so "txtOP" gives "lblOP". Its top sits 120 below the field's top so the smaller type
// lines up with the field's text.
QLineEdit* add_linha(QWidget& dialogo, const QString& rotulo, const QString& nome, int topo)
{
    add_label(dialogo, QStringLiteral("lbl") + nome.mid(3), QRect(240, topo + 120, 2400, 450), rotulo, 14.25);
    auto* campo = add_field(dialogo, nome, QRect(2760, topo, 9285, 690), 15.75);
    return campo;
}

} // namespace

frmQX_OP_Localizacao::frmQX_OP_Localizacao(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmQX_OP_Localizacao"));
    apply_dialog_look(*this, 12285, 6390);
    lblQuestion = add_label(*this, QStringLiteral("lblQuestion"), QRect(240, 240, 11805, 495),
                            QStringLiteral("Preparação para Montagem"), 18);
    txtCodBar = add_linha(*this, QStringLiteral("ID:"), QStringLiteral("txtCodBar"), 960);
    txtOP = add_linha(*this, QStringLiteral("OP Nº:"), QStringLiteral("txtOP"), 1800);
    txtProduto = add_linha(*this, QStringLiteral("Produto:"), QStringLiteral("txtProduto"), 2640);
    txtLocalizacao = add_linha(*this, QStringLiteral("Localização:"), QStringLiteral("txtLocalizacao"), 3480);
    // The order number and product only display what the lookup found; with no focus policy,
    // neither Tab nor the scanner ever lands in them.
    for (QLineEdit* exibicao : { txtOP, txtProduto }) {
        exibicao->setReadOnly(true);
        exibicao->setFocusPolicy(Qt::NoFocus);
    }
    // An empty Tag is what cmdSim_Click reads as "no order yet", so a confirm before any
    // successful scan is refused.
    txtOP->setProperty("Tag", QString());
    cmdSim = add_button(*this, QStringLiteral("cmdSim"), QRect(240, 4980, 5790, 1095), QStringLiteral("&Confirmar"),
                        15.75);
    cmdNao = add_button(*this, QStringLiteral("cmdNao"), QRect(6255, 4980, 5790, 1095), QStringLiteral("&Desistir"),
                        15.75);
    terminal::emoldurar(*this, 12285, 6390);
    mark_focus(*this);

    // Enter and Esc on the scan field are handled in eventFilter before the field sees them.
    txtCodBar->installEventFilter(this);
    connect(cmdSim, &QPushButton::clicked, this, [this] { terminal::no_evento([this] { cmdSim_Click(); }); });
    connect(cmdNao, &QPushButton::clicked, this, &frmQX_OP_Localizacao::cmdNao_Click);
    Form_Load();
}

frmQX_OP_Localizacao::~frmQX_OP_Localizacao() = default;

void frmQX_OP_Localizacao::Form_Load()
{
    mod_Coletor::Centralizar_Form(this);
    // The display fields take the dialog's own blue.
    for (QLineEdit* exibicao : { txtOP, txtProduto }) {
        QPalette cores = exibicao->palette();
        cores.setColor(QPalette::Base, kDialogBack);
        cores.setColor(QPalette::Text, Qt::white);
        exibicao->setPalette(cores);
    }
}

void frmQX_OP_Localizacao::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    txtCodBar->setFocus();
    // Any other Tipo keeps the "Preparação para Montagem" caption.
    if (Tipo == 1)
        lblQuestion->setText(QStringLiteral("Local J"));
    else if (Tipo == 2)
        lblQuestion->setText(QStringLiteral("Local K"));
}

bool frmQX_OP_Localizacao::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtCodBar && event->type() == QEvent::KeyPress) {
        const int codigo = key_code(*static_cast<QKeyEvent*>(event));
        if (codigo == 13) {
            terminal::no_evento([this] { txtCodBar_Enter(); });
            // Returning true consumes the key, so it never reaches the field.
            return true;
        }
        if (codigo == 27) {
            cmdNao_Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmQX_OP_Localizacao::txtCodBar_Enter()
{
    const std::optional<terminal::OrdemLocalizacao> ordem = terminal::localizar_programacao(txtCodBar->text());
    // A miss also wipes the previous order, so Confirm cannot save a location under an order that
    // no longer matches the last scan.
    if (!ordem) {
        Cls_Question().ShowQuestion(QStringLiteral("Ordem de Produção não encontrada."), 1, 3000, -1, -1);
        txtOP->clear();
        txtOP->setProperty("Tag", QString());
        txtProduto->clear();
        txtLocalizacao->clear();
        txtCodBar->clear();
        cmdSim->setEnabled(false);
        return;
    }
    txtOP->setText(ordem->pror_docu_numb);
    txtOP->setProperty("Tag", ordem->pror_id);
    txtProduto->setText(ordem->produto);
    // Every Tipo other than 1 reads location K.
    txtLocalizacao->setText(Tipo == 1 ? ordem->local_j : ordem->local_k);
    cmdSim->setEnabled(true);
    // The scan field is emptied for the next read, and focus moves to the location so the operator
    // can edit it.
    txtCodBar->clear();
    txtLocalizacao->setFocus();
}

void frmQX_OP_Localizacao::cmdSim_Click()
{
    const QString pror_id = txtOP->property("Tag").toString().trimmed();
    if (pror_id.isEmpty()) {
        message_box(QMessageBox::Warning, mod_Coletor::TITULO_SISTEMA,
                    QStringLiteral("Informe a Ordem de Produção Primeiro"), QMessageBox::Ok, this);
        return;
    }
    if (!Cls_Question().ShowQuestion(QStringLiteral("Confirma alteração?"), 0, 0, -1, -1))
        return;
    // The location text is passed exactly as typed.
    terminal::gravar_localizacao(pror_id, Tipo, txtLocalizacao->text());
    // Sucess() becomes true only here, after the write, so it is the caller's sign that something
    // was saved.
    m_sucess = true;
    done(QDialog::Accepted);
}

void frmQX_OP_Localizacao::cmdNao_Click()
{
    m_sucess = false;
    done(QDialog::Rejected);
}
