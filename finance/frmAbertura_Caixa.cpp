/*
 * Supplies the cash-opening dialog and the form hooks the finance layer calls.
 * instalar_formularios_caixa_da_tela hands finance::instalar_formularios_caixa three things: a
 * factory for this dialog, a lookup of a loaded frmProgresso, and a warning message box. The
 * finance side sets the cashier, calls Show, then reads Sucess, Error and Cash_Desk. Show clears
 * those answers, fills the workstation and account panels, and runs the dialog modally. Abrir asks
 * finance::abrir_caixa for the desk's key, and any way of closing without success leaves a reason
 * in Error.
 */
#include "finance/frmAbertura_Caixa.h"

#include "core/mod_Coletor.h"
#include "core/mod_Coletor_Screen.h"
#include "finance/Abertura_Caixa.h"
#include "platform/Error.h"
#include "platform/ui/modal.h"
#include "platform/ui/terminal_look.h"
#include "stock/frmProgresso.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;
using namespace platform::ui;

namespace {

// The progress window the stock screens keep loaded, when there is one.
class ProgressoTela final : public Janela_Progresso
{
public:
    explicit ProgressoTela(frmProgresso* form)
        : m_form(form)
    {
    }
    bool Visible() const override { return m_form && m_form->isVisible(); }
    void setVisible(bool visible) override
    {
        if (m_form)
            m_form->setVisible(visible);
    }

private:
    // A QPointer, so a form destroyed after it was found reads as not visible and setVisible does
    // nothing with it.
    QPointer<frmProgresso> m_form;
};

// Prefers a visible frmProgresso among the top-level widgets, else the last hidden one met; null
// when none is loaded. The answer is one static wrapper reassigned on each call, so a pointer
// handed out earlier follows the form found most recently.
Janela_Progresso* progresso_carregado()
{
    static ProgressoTela janela(nullptr);
    frmProgresso* achado = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* form = qobject_cast<frmProgresso*>(w)) {
            achado = form;
            if (form->isVisible())
                break;
        }
    }
    if (!achado)
        return nullptr;
    janela = ProgressoTela(achado);
    return &janela;
}

} // namespace

// The controls are built before the connections, which need cmdAbrir and cmdFechar to exist;
// centring comes after the controls and the dialog look are in place.
frmAbertura_Caixa::frmAbertura_Caixa(QWidget* parent)
    : QDialog(parent)
{
    criar_controles();
    connect(cmdAbrir, &QPushButton::clicked, this, [this] { cmdAbrir_Click(); });
    connect(cmdFechar, &QPushButton::clicked, this, [this] { cmdFechar_Click(); });
    mod_Coletor::Centralizar_Form(this);
}

// Positions are in the units the ui helpers take, the dialog being 9000 by 5100; the four frame
// strips, by their coordinates, run down the left and right edges and along the bottom and top.
void frmAbertura_Caixa::criar_controles()
{
    setObjectName(u"frmAbertura_Caixa"_s);
    setWindowTitle(mod_Coletor::TITULO_SISTEMA);
    apply_dialog_look(*this, 9000, 5100);
    lblTitulo = add_label(*this, u"lblTitulo"_s, QRect(300, 240, 8400, 495), u"Abertura de Caixa"_s, 15.75);
    lblTitulo->setAlignment(Qt::AlignCenter);
    lblEstacao = add_label(*this, u"lblEstacao"_s, QRect(300, 960, 2310, 495), u"Estação:"_s, 12);
    panEstacao = add_panel(*this, u"panEstacao"_s, QRect(2760, 960, 5940, 495), 12);
    lblOperador = add_label(*this, u"lblOperador"_s, QRect(300, 1620, 2310, 495), u"Operador:"_s, 12);
    panOperador = add_panel(*this, u"panOperador"_s, QRect(2760, 1620, 5940, 495), 12);
    lblConta = add_label(*this, u"lblConta"_s, QRect(300, 2280, 2310, 495), u"Conta:"_s, 12);
    panConta = add_panel(*this, u"panConta"_s, QRect(2760, 2280, 5940, 495), 12);
    for (QLabel* rotulo : { lblEstacao, lblOperador, lblConta })
        rotulo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cmdAbrir = add_button(*this, u"cmdAbrir"_s, QRect(300, 3300, 4050, 1245), u"&Abrir"_s, 15.75);
    cmdFechar = add_button(*this, u"cmdFechar"_s, QRect(4650, 3300, 4050, 1245), u"&Fechar"_s, 15.75);
    cmdAbrir->setDefault(true);
    mark_focus(*this);
    add_frame_strip(*this, 0, 60, 60, 135, 4980);
    add_frame_strip(*this, 1, 8805, 60, 135, 4980);
    add_frame_strip(*this, 2, 180, 4905, 8640, 135);
    add_frame_strip(*this, 3, 180, 60, 8640, 135);
}

void frmAbertura_Caixa::setCashier_Pkey(const QString& cashier_pkey)
{
    panOperador->setText(cashier_pkey);
}

// Resets the three answers first, so a second Show never reports the previous run. When the
// account lookup throws, its text is kept in Error and shown, and the dialog never opens, so
// Sucess stays false.
void frmAbertura_Caixa::Show()
{
    m_sucess = false;
    m_error.clear();
    m_cash_desk.clear();
    try {
        panEstacao->setText(mod_Coletor::gsComp_Name);
        // May come back blank; Abrir then closes with its own reason instead of calling
        // abrir_caixa.
        m_conta = finance::conta_caixa_da_estacao();
        panConta->setText(m_conta);
    } catch (const std::exception& erro) {
        m_error = QString::fromUtf8(erro.what());
        mod_Coletor::Exibir_Erro(erro);
        return;
    }
    cmdAbrir->setFocus();
    run_modal(*this);
}

// A blank account closes as rejected with a reason. A failing abrir_caixa only shows its error and
// keeps the dialog open, leaving m_sucess false and m_error untouched for another try.
void frmAbertura_Caixa::cmdAbrir_Click()
{
    if (m_conta.trimmed().isEmpty()) {
        m_error = u"Esta estação de trabalho não possui conta bancária de caixa."_s;
        done(QDialog::Rejected);
        return;
    }
    try {
        m_cash_desk = finance::abrir_caixa(m_conta);
    } catch (const std::exception& erro) {
        // The operator reads why, and may try again or give up.
        mod_Coletor::Exibir_Erro(erro);
        return;
    }
    m_sucess = true;
    done(QDialog::Accepted);
}

void frmAbertura_Caixa::cmdFechar_Click()
{
    reject();
}

// Esc, Fechar and the window's close button all end here; the cancel reason is written only when
// the desk is not open and no reason is already set, so a message from Show or Abrir is kept.
void frmAbertura_Caixa::reject()
{
    if (!m_sucess && m_error.isEmpty())
        m_error = u"Abertura cancelada pelo operador."_s;
    QDialog::reject();
}

// Return and Enter never reach QDialog's default-button handling: with Fechar focused they close,
// anywhere else they open.
void frmAbertura_Caixa::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter opens, wherever the focus is.
        if (cmdFechar->hasFocus())
            cmdFechar_Click();
        else
            cmdAbrir_Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void instalar_formularios_caixa_da_tela()
{
    Formularios_Caixa formularios;
    formularios.gfrmAbertura_Caixa = [] { return std::make_unique<frmAbertura_Caixa>(); };
    formularios.gfrmProgresso = [] { return progresso_carregado(); };
    formularios.avisar = [](const QString& mensagem) {
        message_box(QMessageBox::Warning, mod_Coletor::TITULO_SISTEMA, mensagem, QMessageBox::Ok);
    };
    finance::instalar_formularios_caixa(std::move(formularios));
}
