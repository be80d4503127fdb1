/*
 * Asks for one value of a custom attribute from a grid of its allowed values. KYXLoad fills the
 * grid from terminal::listar_valores_atributo. setObrigatorio decides whether Desistir is
 * available and whether an empty choice is refused. The two buttons close the dialog and leave
 * Success() and Texto for the caller, and Confirmar takes the first column of the selected row.
 */
#include "terminal/frmCustomAttr_Lista.h"

#include "core/mod_Coletor.h"
#include "core/mod_Coletor_Screen.h"
#include "platform/ui/ReportGrid.h"
#include "platform/ui/modal.h"
#include "platform/ui/terminal_look.h"
#include "terminal/Dialogos.h"
#include "terminal/dialogo_terminal.h"

#include <QLabel>
#include <QPushButton>

using namespace platform::ui;

frmCustomAttr_Lista::frmCustomAttr_Lista(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCustomAttr_Lista"));
    apply_dialog_look(*this, 9015, 8880);
    lblAtributo = add_label(*this, QStringLiteral("lblAtributo"), QRect(300, 300, 8415, 495),
                            QStringLiteral("##Título do Atributo##"), 15.75);
    lblMemo = add_label(*this, QStringLiteral("lblMemo"), QRect(300, 840, 8415, 735),
                        QStringLiteral("##Obs do Atributo##"), 12);
    lblMemo->setWordWrap(true);
    rptLista = new ReportGrid(this);
    rptLista->setObjectName(QStringLiteral("rptLista"));
    rptLista->setGeometry(px_rect(QRect(300, 1680, 8415, 5520)));
    cmdConfirmar = add_button(*this, QStringLiteral("cmdConfirmar"), QRect(300, 7380, 4080, 1095),
                              QStringLiteral("&Confirmar"), 15.75);
    cmdDesistir = add_button(*this, QStringLiteral("cmdDesistir"), QRect(4635, 7380, 4080, 1095),
                             QStringLiteral("&Desistir"), 15.75);
    terminal::emoldurar(*this, 9015, 8880);
    mark_focus(*this);
    escape_keeps_open(*this);
    connect(cmdConfirmar, &QPushButton::clicked, this, &frmCustomAttr_Lista::cmdConfirmar_Click);
    connect(cmdDesistir, &QPushButton::clicked, this, &frmCustomAttr_Lista::cmdDesistir_Click);
    mod_Coletor::Centralizar_Form(this);
}

frmCustomAttr_Lista::~frmCustomAttr_Lista() = default;

// Binds the values of the given attribute and redraws; the grid has no rows until this is called.
void frmCustomAttr_Lista::KYXLoad(const QString& sCttr_Pkey)
{
    rptLista->bind(terminal::listar_valores_atributo(sCttr_Pkey));
    rptLista->populate();
}

void frmCustomAttr_Lista::setObrigatorio(bool obrigatorio)
{
    m_obrigatorio = obrigatorio;
    // A required attribute has no way out but Confirmar, so Desistir is disabled here rather than
    // checked later.
    cmdDesistir->setEnabled(!obrigatorio);
}

void frmCustomAttr_Lista::cmdConfirmar_Click()
{
    const QString valor = terminal::valor_selecionado(*rptLista, 0).toString();
    // Only a required attribute refuses an empty value; an optional one is accepted with an empty
    // Texto.
    if (m_obrigatorio && valor.isEmpty()) {
        message_box(QMessageBox::Warning, mod_Coletor::TITULO_SISTEMA,
                    QStringLiteral("Esse campo é de preenchimento obrigatório"), QMessageBox::Ok, this);
        return;
    }
    Texto = valor;
    m_success = true;
    done(QDialog::Accepted);
}

void frmCustomAttr_Lista::cmdDesistir_Click()
{
    m_success = false;
    done(QDialog::Rejected);
}
