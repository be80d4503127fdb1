/*
 * Base of the terminal's search dialogs: the caller's Listagem query runs with the search text,
 * and its rows fill the markup list while their keys fill objCol_Atividades in the same order.
 * Each change of the search text reloads both through terminal::no_evento. Confirmar turns the
 * selected list index into the key at that index. showEvent clears the success flag each time the
 * dialog is shown, so Success() reflects only the latest showing.
 */
#include "terminal/dialogo_busca_atividade.h"

#include "core/mod_Coletor_Screen.h"
#include "core/valores.h"
#include "platform/ui/MarkupList.h"
#include "platform/ui/modal.h"
#include "platform/ui/terminal_look.h"
#include "terminal/dialogo_terminal.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace platform::ui;

DialogoBuscaAtividade::DialogoBuscaAtividade(const QString& nome, const QString& titulo, Listagem listagem,
                                             QWidget* parent)
    : QDialog(parent)
    , m_listagem(std::move(listagem))
{
    setObjectName(nome);
    apply_dialog_look(*this, 13095, 8235);
    lblQuestion = add_label(*this, QStringLiteral("lblQuestion"), QRect(240, 240, 12615, 495), titulo, 18);
    add_label(*this, QStringLiteral("lblBuscar"), QRect(240, 900, 3300, 495), QStringLiteral("Digite para Buscar:"),
              14.25);
    txtBuscar = add_field(*this, QStringLiteral("txtBuscar"), QRect(3600, 780, 9255, 690), 15.75);
    lstJustificativa = new MarkupList(this);
    lstJustificativa->setObjectName(QStringLiteral("lstJustificativa"));
    lstJustificativa->setGeometry(px_rect(QRect(240, 1620, 12615, 4980)));
    cmdSim = add_button(*this, QStringLiteral("cmdSim"), QRect(240, 6780, 6180, 1095), QStringLiteral("&Confirmar"),
                        15.75);
    cmdNao = add_button(*this, QStringLiteral("cmdNao"), QRect(6675, 6780, 6180, 1095), QStringLiteral("&Desistir"),
                        15.75);
    terminal::emoldurar(*this, 13095, 8235);
    mark_focus(*this);
    escape_keeps_open(*this);

    // Through no_evento, a query that fails while the operator types shows the error box and keeps
    // the dialog open with its last list.
    connect(txtBuscar, &QLineEdit::textChanged, this, [this] { terminal::no_evento([this] { carregar(); }); });
    connect(cmdSim, &QPushButton::clicked, this, &DialogoBuscaAtividade::cmdSim_Click);
    connect(cmdNao, &QPushButton::clicked, this, &DialogoBuscaAtividade::cmdNao_Click);
    mod_Coletor::Centralizar_Form(this);
    // The first load runs with an empty search text, so the list starts with whatever the query
    // gives for "".
    carregar();
}

DialogoBuscaAtividade::~DialogoBuscaAtividade() = default;

void DialogoBuscaAtividade::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog kept between uses answers afresh each time: closing it never confirms the
    // choice of an earlier showing (whose key it keeps, as a cancel does).
    m_success = false;
    txtBuscar->setFocus();
}

void DialogoBuscaAtividade::carregar()
{
    objCol_Atividades.clear();
    lstJustificativa->clear();
    mod_Coletor::Recordset rs = m_listagem(txtBuscar->text());
    // Positions count from 1 and set the alternating border colour; each key is appended right
    // after its item, so list index i matches objCol_Atividades[i]. A closed recordset leaves both
    // empty.
    for (int posicao = 1; rs.is_open() && !rs.eof(); rs.move_next(), ++posicao) {
        lstJustificativa->add_item(list_item_markup(
            QStringLiteral("Justificativa:"), alternating_border_colour(posicao),
            core::texto(rs.fields(QStringLiteral("oper_desc"))), core::texto(rs.fields(QStringLiteral("oper_memo")))));
        objCol_Atividades << core::texto(rs.fields(QStringLiteral("oper_pkey"))).trimmed();
    }
}

void DialogoBuscaAtividade::cmdSim_Click()
{
    const int indice = lstJustificativa->list_index();
    // An index outside the keys, such as one below 0 or one past the loaded rows, is refused with
    // a warning and the dialog stays open.
    if (indice < 0 || indice >= objCol_Atividades.size()) {
        message_box(QMessageBox::Warning, mod_Coletor::TITULO_SISTEMA,
                    QStringLiteral("Selecione uma justificativa primeiro."), QMessageBox::Ok, this);
        return;
    }
    // E.g. the third row, index 2, gives the third key appended by carregar.
    m_oper_pkey = objCol_Atividades.at(indice);
    m_success = true;
    done(QDialog::Accepted);
}

void DialogoBuscaAtividade::cmdNao_Click()
{
    // Giving up leaves m_oper_pkey as it was.
    m_success = false;
    done(QDialog::Rejected);
}
