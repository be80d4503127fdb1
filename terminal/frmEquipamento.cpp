/*
 * Lets the operator pick one equipment from a searchable grid and keeps the chosen key.
 * Carregar_Equipamentos rebuilds the grid from the search text, the state of optRota and the
 * reference key. It runs at construction, on each edit of the search field and on each option
 * choice. Key codes move focus between the search field and the grid, and Confirmar accepts only
 * when the selected row has a key in the hidden second column.
 */
#include "terminal/frmEquipamento.h"

#include "core/mod_Coletor.h"
#include "core/mod_Coletor_Screen.h"
#include "platform/ui/KeyCode.h"
#include "platform/ui/OptionButton.h"
#include "platform/ui/ReportGrid.h"
#include "platform/ui/modal.h"
#include "platform/ui/terminal_look.h"
#include "terminal/Dialogos.h"
#include "terminal/dialogo_terminal.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace platform::ui;

frmEquipamento::frmEquipamento(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEquipamento"));
    apply_dialog_look(*this, 14550, 8865);
    lblQuestion = add_label(*this, QStringLiteral("lblQuestion"), QRect(240, 240, 14070, 495),
                            QStringLiteral("Informe o Equipamento Utilizado no Processo"), 18);
    add_label(*this, QStringLiteral("lblBuscar"), QRect(240, 900, 3300, 495), QStringLiteral("Digite para Buscar:"),
              14.25);
    txtSearch = add_field(*this, QStringLiteral("txtSearch"), QRect(3600, 780, 10710, 690), 15.75);
    optTodos = add_option(*this, QStringLiteral("optTodos"), QStringLiteral("Exibir Todos"),
                          QRect(240, 1620, 3300, 600), 12);
    optRota = add_option(*this, QStringLiteral("optRota"),
                         QStringLiteral("Exibir apenas os que pertençam ao mesmo centro de trabalho do equipamento "
                                        "da rota"),
                         QRect(3600, 1620, 10710, 600), 12);
    // optTodos starts chosen. The load at the end of the constructor runs with an empty search
    // text and an empty reference key, since setOuqu_Pkey_Atual can only be called afterwards.
    optTodos->set_value(true);
    rptEquip = new ReportGrid(this);
    rptEquip->setObjectName(QStringLiteral("rptEquip"));
    rptEquip->setGeometry(px_rect(QRect(240, 2340, 14070, 4920)));
    terminal::aparencia_grade(*rptEquip, 16, 16);
    cmdSim = add_button(*this, QStringLiteral("cmdSim"), QRect(240, 7440, 6900, 1095), QStringLiteral("&Confirmar"),
                        15.75);
    cmdNao = add_button(*this, QStringLiteral("cmdNao"), QRect(7410, 7440, 6900, 1095), QStringLiteral("&Desistir"),
                        15.75);
    terminal::emoldurar(*this, 14550, 8865);
    mark_focus(*this);
    escape_keeps_open(*this);

    // The filter sees the search field's key presses before the field does; see eventFilter.
    txtSearch->installEventFilter(this);
    // Each edit reloads the grid, so the list narrows as the operator types.
    connect(txtSearch, &QLineEdit::textChanged, this,
            [this] { terminal::no_evento([this] { Carregar_Equipamentos(); }); });
    for (OptionButton* o : { optTodos, optRota })
        connect(o, &OptionButton::selected, this, [this] {
            terminal::no_evento([this] { Carregar_Equipamentos(); });
            // After an option is chosen the focus goes to the grid, ready to pick a row.
            rptEquip->setFocus();
        });
    connect(rptEquip, &ReportGrid::key_down, this, [this](int key, int) { rptEquip_KeyDown(key); });
    connect(cmdSim, &QPushButton::clicked, this, &frmEquipamento::Confirmar);
    connect(cmdNao, &QPushButton::clicked, this, &frmEquipamento::Cancelar);

    mod_Coletor::Centralizar_Form(this);
    Carregar_Equipamentos();
}

frmEquipamento::~frmEquipamento() = default;

void frmEquipamento::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    txtSearch->setFocus();
}

void frmEquipamento::Carregar_Equipamentos()
{
    // The Ampulheta object lives for the whole reload and ends when the method returns.
    const terminal::Ampulheta ampulheta;
    rptEquip->bind(terminal::listar_equipamentos(txtSearch->text(), optRota->value(), m_ouqu_pkey_atual));
    // Column 1 holds the key Confirmar reads and stays hidden, while column 0 is the visible text;
    // the columns are adjusted after bind and before populate draws the rows.
    if (ReportColumn* chave = rptEquip->columns().find(1))
        chave->set_visible(false);
    if (ReportColumn* texto = rptEquip->columns().find(0)) {
        texto->set_alignment(ReportColumn::Left);
        texto->set_width(100);
    }
    rptEquip->populate();
}

bool frmEquipamento::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtSearch && event->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(event);
        const int codigo = key_code(*tecla);
        // Codes 13 and 40 send focus to the grid and code 27 cancels the dialog. Returning true
        // keeps these keys from the search field, while all other keys go on to the base filter.
        if (codigo == 13 || codigo == 40) {
            rptEquip->setFocus();
            return true;
        }
        if (codigo == 27) {
            Cancelar();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmEquipamento::rptEquip_KeyDown(int key_code)
{
    // From the grid, code 13 confirms the selected row and code 27 goes back to the search field
    // instead of closing.
    if (key_code == 13)
        Confirmar();
    else if (key_code == 27)
        txtSearch->setFocus();
}

void frmEquipamento::Confirmar()
{
    const QString chave = terminal::valor_selecionado(*rptEquip, 1).toString();
    // An empty key means no usable row, so the dialog warns and stays open.
    if (chave.isEmpty()) {
        message_box(QMessageBox::Warning, mod_Coletor::TITULO_SISTEMA,
                    QStringLiteral("Selecione um equipamento primeiro!"), QMessageBox::Ok, this);
        return;
    }
    m_ouqu_pkey = chave;
    m_success = true;
    done(QDialog::Accepted);
}

void frmEquipamento::Cancelar()
{
    m_success = false;
    done(QDialog::Rejected);
}
