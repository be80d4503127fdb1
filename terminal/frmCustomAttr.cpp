/*
 * Collects one custom attribute's value: text, number, date or yes/no, set by setTipoDados. The
 * text field, the number field and the yes/no options share one area, and setTipoDados shows only
 * the input of the kind. Confirmar, or Enter in the text field, checks the input against the kind
 * and the required flag. A refusal shows a warning and gives the typed text back selected, while
 * an accepted input sets Success() and closes the dialog. The dialog only holds the answer; the
 * caller reads it from the widgets.
 */
#include "terminal/frmCustomAttr.h"

#include "core/mod_Coletor.h"
#include "core/mod_Coletor_Screen.h"
#include "platform/ui/KeyCode.h"
#include "platform/ui/NumericEdit.h"
#include "platform/ui/OptionButton.h"
#include "platform/ui/modal.h"
#include "platform/ui/terminal_look.h"
#include "terminal/Conclusao.h"
#include "terminal/dialogo_terminal.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace platform::ui;

frmCustomAttr::frmCustomAttr(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCustomAttr"));
    apply_dialog_look(*this, 9015, 4950);
    lblAtributo = add_label(*this, QStringLiteral("lblAtributo"), QRect(300, 300, 8415, 495),
                            QStringLiteral("##Título do Atributo##"), 15.75);
    lblMemo = add_label(*this, QStringLiteral("lblMemo"), QRect(300, 840, 8415, 735),
                        QStringLiteral("##Obs do Atributo##"), 12);
    lblMemo->setWordWrap(true);
    // The text field serves both text (1) and date (3) answers; the number field below takes the
    // same place.
    txtDado = add_field(*this, QStringLiteral("txtDado"), QRect(300, 1740, 8415, 975), 20.25);
    txtNumero = new NumericEdit(this);
    txtNumero->setObjectName(QStringLiteral("txtNumero"));
    txtNumero->setGeometry(px_rect(QRect(300, 1740, 8415, 975)));
    // Numbers can't be negative and are shown with the grouping and up to four decimals of this
    // format.
    txtNumero->set_allow_negative(false);
    txtNumero->set_format(QStringLiteral("#,###,##0.00##"));
    txtNumero->setFont(terminal_font(24));
    optSim = add_option(*this, QStringLiteral("optSim"), QStringLiteral("Sim"), QRect(300, 1740, 4080, 975), 14.25);
    optNao = add_option(*this, QStringLiteral("optNao"), QStringLiteral("Não"), QRect(4635, 1740, 4080, 975), 14.25);
    cmdConfirmar = add_button(*this, QStringLiteral("cmdConfirmar"), QRect(300, 3360, 4080, 1095),
                              QStringLiteral("&Confirmar"), 15.75);
    cmdDesistir = add_button(*this, QStringLiteral("cmdDesistir"), QRect(4635, 3360, 4080, 1095),
                             QStringLiteral("&Desistir"), 15.75);
    terminal::emoldurar(*this, 9015, 4950);
    mark_focus(*this);
    escape_keeps_open(*this);

    // Yes and no exclude each other.
    connect(optSim, &OptionButton::selected, this, [this] { optNao->set_value(false); });
    connect(optNao, &OptionButton::selected, this, [this] { optSim->set_value(false); });
    // The text field's keys go through eventFilter, where Enter confirms and Escape gives up.
    txtDado->installEventFilter(this);
    connect(cmdConfirmar, &QPushButton::clicked, this, &frmCustomAttr::cmdConfirmar_Click);
    connect(cmdDesistir, &QPushButton::clicked, this, &frmCustomAttr::cmdDesistir_Click);
    mod_Coletor::Centralizar_Form(this);
}

frmCustomAttr::~frmCustomAttr() = default;

void frmCustomAttr::setTipoDados(int tipo)
{
    // A kind outside 1 to 4 is ignored, keeping the kind and the visible inputs as they were.
    if (tipo < 1 || tipo > 4)
        return;
    m_tipo = tipo;
    txtDado->setVisible(tipo == 1 || tipo == 3);
    txtNumero->setVisible(tipo == 2);
    optSim->setVisible(tipo == 4);
    optNao->setVisible(tipo == 4);
}

void frmCustomAttr::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Yes/no (4) gets no focus of its own.
    if (m_tipo == 1 || m_tipo == 3)
        txtDado->setFocus();
    else if (m_tipo == 2)
        txtNumero->setFocus();
}

bool frmCustomAttr::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtDado && event->type() == QEvent::KeyPress) {
        const int codigo = key_code(*static_cast<QKeyEvent*>(event));
        // 13 confirms and 27 gives up; returning true keeps the key from reaching the text field.
        if (codigo == 13) {
            cmdConfirmar_Click();
            return true;
        }
        if (codigo == 27) {
            cmdDesistir_Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmCustomAttr::Recusar(const QString& texto)
{
    message_box(QMessageBox::Warning, mod_Coletor::TITULO_SISTEMA, texto, QMessageBox::Ok, this);
    // The refused text stays as typed, selected, so the operator's next typing replaces it.
    // Yes and no hold no typed text: the focus stays where it was.
    QLineEdit* campo = m_tipo == 2 ? txtNumero : m_tipo == 1 || m_tipo == 3 ? txtDado : nullptr;
    if (!campo)
        return;
    campo->setFocus();
    campo->selectAll();
}

void frmCustomAttr::Obrigatorio_Vazio()
{
    Recusar(QStringLiteral("Esse campo é de preenchimento obrigatório"));
}

void frmCustomAttr::cmdConfirmar_Click()
{
    switch (m_tipo) {
    case 1:
        if (m_obrigatorio && txtDado->text().trimmed().isEmpty())
            return Obrigatorio_Vazio();
        break;
    case 2:
        // The number is taken at two decimals, so a required value that shows as 0.00 counts as
        // empty; zero can't be a required answer.
        if (m_obrigatorio && mod_Coletor::Numero_Texto_SQL(txtNumero->value(), 2).toDouble() == 0)
            return Obrigatorio_Vazio();
        break;
    case 3:
        // An empty date is refused only when required, but any typed date must read through
        // ler_data, whether required or not.
        if (txtDado->text().trimmed().isEmpty()) {
            if (m_obrigatorio)
                return Obrigatorio_Vazio();
        } else if (!terminal::ler_data(txtDado->text())) {
            return Recusar(QStringLiteral("A data informada é inválida!"));
        }
        break;
    case 4:
        // Either option is enough; when required, one of them must be on.
        if (m_obrigatorio && !optSim->value() && !optNao->value())
            return Obrigatorio_Vazio();
        break;
    // Kind 0, when setTipoDados was never called with 1 to 4, is accepted without checks.
    default:
        break;
    }
    // Success is set only here, after every check of the kind has passed.
    m_success = true;
    done(QDialog::Accepted);
}

void frmCustomAttr::cmdDesistir_Click()
{
    // Giving up keeps the typed input; only Success() tells the caller to ignore it.
    m_success = false;
    done(QDialog::Rejected);
}
