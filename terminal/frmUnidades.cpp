/*
 * Asks for the quantity concluded against a pending balance. Keys arrive through NumericEdit's
 * key_down signal. Esc rejects, and Enter checks the value in txtQtde_KeyDown. The check either
 * accepts or warns and selects the text for retyping. Other keys are left to the field.
 */
#include "terminal/frmUnidades.h"

#include "core/mod_Coletor.h"
#include "core/mod_Coletor_Screen.h"
#include "platform/ui/NumericEdit.h"
#include "platform/ui/modal.h"
#include "platform/ui/terminal_look.h"
#include "terminal/dialogo_terminal.h"

#include <QLabel>
#include <cmath>

using namespace platform::ui;

frmUnidades::frmUnidades(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmUnidades"));
    apply_dialog_look(*this, 9015, 1815);
    lblQuestion = add_label(*this, QStringLiteral("lblQuestion"), QRect(300, 480, 5400, 855),
                            QStringLiteral("Unidades Trabalhadas e Concluídas:"), 18);
    lblQuestion->setWordWrap(true);
    txtQtde = new NumericEdit(this);
    txtQtde->setObjectName(QStringLiteral("txtQtde"));
    txtQtde->setGeometry(px_rect(QRect(5820, 420, 2880, 975)));
    txtQtde->set_allow_negative(false);
    txtQtde->set_format(QStringLiteral("#,###,##0.00##"));
    txtQtde->setFont(terminal_font(24));
    terminal::emoldurar(*this, 9015, 1815);
    mark_focus(*this);
    connect(txtQtde, &NumericEdit::key_down, this, [this](int key, int) { txtQtde_KeyDown(key); });
    mod_Coletor::Centralizar_Form(this);
}

frmUnidades::~frmUnidades() = default;

void frmUnidades::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    txtQtde->setFocus();
}

// The refused text stays as typed, selected, so the operator's next typing replaces it.
void frmUnidades::select_refused()
{
    txtQtde->setFocus();
    txtQtde->selectAll();
}

void frmUnidades::setSaldo_Pendente(double saldo)
{
    // Kept at three decimals, the same scale Quantidade reads the typed value at, so the exact
    // equality test in txtQtde_KeyDown compares like with like.
    m_saldo_pendente = mod_Coletor::Numero_SQL(saldo, 3);
}

double frmUnidades::Quantidade() const
{
    return mod_Coletor::Numero_Texto_SQL(txtQtde->value(), 3).toDouble();
}

void frmUnidades::txtQtde_KeyDown(int key_code)
{
    if (key_code == 27) {
        m_success = false;
        done(QDialog::Rejected);
        return;
    }
    if (key_code != 13)
        return;
    const double q = Quantidade();
    // The remainder closes the batch whatever its fraction: a batch of 1,239 would otherwise
    // never be finished.
    if (q == m_saldo_pendente) {
        m_success = true;
        done(QDialog::Accepted);
        return;
    }
    // Reached only when the value is not the exact balance. For example, typing 10 against a
    // balance of 9,5 is refused here.
    if (q > m_saldo_pendente) {
        message_box(QMessageBox::Warning, mod_Coletor::TITULO_SISTEMA,
                    QStringLiteral("O saldo informado excede o total programado, o que não é permitido conforme as "
                                   "configurações atuais. Em caso de dúvidas contate o responsável pelo setor."),
                    QMessageBox::Ok, this);
        select_refused();
        return;
    }
    // Below the balance, only whole units and quarters pass. For example, 3.75 leaves 0.75 and is
    // accepted, 3.3 leaves about 0.3 and is refused, and 0 leaves 0 and passes.
    const double fracao = q - std::trunc(q);
    if (fracao != 0 && fracao != 0.25 && fracao != 0.5 && fracao != 0.75) {
        message_box(QMessageBox::Warning, mod_Coletor::TITULO_SISTEMA,
                    QStringLiteral("A quantidade parcial informada é inválida. Para informar quantidades fracionadas "
                                   "utilize as variações 0,25 ou 0,5 ou 0,75."),
                    QMessageBox::Ok, this);
        select_refused();
        return;
    }
    m_success = true;
    done(QDialog::Accepted);
}
