/*
 * Lets the operator tick rework activities in a grid and gives back the keys of the ticked rows.
 * The constructor builds the widgets, loads the grid and then applies its look. Ticking a row
 * makes its activity text bold and coloured, clears the selection and moves the focus to
 * Confirmar. The event filter on the grid's focus proxy selects the current row again when the
 * focus comes back. Oper_Pkey_Selecionados reads the ticks from column 0 and the keys from the
 * hidden column 3.
 */
#include "terminal/frmAtividades.h"

#include "core/mod_Coletor_Screen.h"
#include "platform/ui/ReportColumn.h"
#include "platform/ui/ReportGrid.h"
#include "platform/ui/ReportRecord.h"
#include "platform/ui/terminal_look.h"
#include "terminal/Dialogos.h"
#include "terminal/dialogo_terminal.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>

using namespace platform::ui;

frmAtividades::frmAtividades(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAtividades"));
    apply_dialog_look(*this, 13770, 7470);
    lblQuestion = add_label(*this, QStringLiteral("lblQuestion"), QRect(240, 240, 13290, 495),
                            QStringLiteral("Selecione as Atividades de Retrabalho"), 18);
    rptAtiv = new ReportGrid(this);
    rptAtiv->setObjectName(QStringLiteral("rptAtiv"));
    rptAtiv->setGeometry(px_rect(QRect(240, 900, 13290, 4980)));
    cmdSim = add_button(*this, QStringLiteral("cmdSim"), QRect(240, 6060, 6525, 1095), QStringLiteral("&Confirmar"),
                        15.75);
    cmdNao = add_button(*this, QStringLiteral("cmdNao"), QRect(7005, 6060, 6525, 1095), QStringLiteral("&Desistir"),
                        15.75);
    terminal::emoldurar(*this, 13770, 7470);
    mark_focus(*this);
    escape_keeps_open(*this);

    // The filter goes on the focus proxy, since that is the widget that gets the focus; without a
    // proxy nothing is installed.
    if (QWidget* vista = rptAtiv->focusProxy())
        vista->installEventFilter(this);
    connect(rptAtiv, &ReportGrid::item_check, this, &frmAtividades::rptAtiv_ItemCheck);
    connect(cmdSim, &QPushButton::clicked, this, &frmAtividades::cmdSim_Click);
    connect(cmdNao, &QPushButton::clicked, this, &frmAtividades::cmdNao_Click);
    mod_Coletor::Centralizar_Form(this);
    Carregar_Atividades_Retrabalho();
    // The look is applied after the rows and columns are bound by the load.
    terminal::aparencia_grade(*rptAtiv, 16, 12);
}

frmAtividades::~frmAtividades() = default;

void frmAtividades::Carregar_Atividades_Retrabalho()
{
    // The wait cursor lasts for the whole load.
    const terminal::Ampulheta ampulheta;
    rptAtiv->bind(terminal::listar_atividades_retrabalho());
    ReportColumns& colunas = rptAtiv->columns();
    // The key column is hidden, but Oper_Pkey_Selecionados still reads it.
    if (ReportColumn* chave = colunas.find(3))
        chave->set_visible(false);
    // Column 0 holds the ticks; the widths 3, 57 and 40 add up to 100.
    if (ReportColumn* marca = colunas.find(0)) {
        marca->set_alignment(2097152);
        marca->set_width(3);
    }
    if (ReportColumn* atividade = colunas.find(1)) {
        atividade->set_alignment(ReportColumn::Left);
        atividade->set_width(57);
    }
    if (ReportColumn* observacoes = colunas.find(2)) {
        observacoes->set_alignment(ReportColumn::Left);
        observacoes->set_width(40);
    }
    ReportRecords& registros = rptAtiv->records();
    // Each record starts with an unticked checkbox in its first item, so a reload clears every
    // earlier tick.
    for (int i = 0; i < registros.count(); ++i)
        if (ReportRecordItem* marca = registros.record(i)->item(0)) {
            marca->set_has_checkbox(true);
            marca->set_checked(false);
        }
    // As in rptAtiv_ItemCheck, populate follows the item changes.
    rptAtiv->populate();
}

void frmAtividades::rptAtiv_ItemCheck(ReportRow* row, ReportRecordItem* item)
{
    // Signals without a row, its record or the item are ignored.
    if (!row || !row->record() || !item)
        return;
    if (ReportRecordItem* atividade = row->record()->item(1)) {
        atividade->set_bold(item->checked());
        // An unticked row takes the grid's own text colour: white would vanish on the grid's
        // white background.
        atividade->set_fore_colour(item->checked() ? 0xFF0000 : -1);
    }
    // The cleared selection is restored by eventFilter when the focus goes back to the grid.
    rptAtiv->selected_rows().clear();
    cmdSim->setFocus();
    rptAtiv->populate();
}

bool frmAtividades::eventFilter(QObject* watched, QEvent* event)
{
    // A tick clears the selection and sends the focus to Confirmar; back in the grid, the row
    // Space acts on is shown selected again, so the operator sees it and the arrows move from it.
    if (event->type() == QEvent::FocusIn && watched == rptAtiv->focusProxy())
        if (auto* vista = qobject_cast<QAbstractItemView*>(rptAtiv->focusProxy())) {
            QItemSelectionModel* selecao = vista->selectionModel();
            if (selecao && !selecao->hasSelection() && selecao->currentIndex().isValid())
                selecao->select(selecao->currentIndex(),
                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
    return QDialog::eventFilter(watched, event);
}

QStringList frmAtividades::Oper_Pkey_Selecionados() const
{
    QStringList chaves;
    // Goes through the grid's rows, not its records, so the keys come in the order shown; rows
    // without a tick or a key item are skipped.
    ReportRows& linhas = rptAtiv->rows();
    for (int i = 0; i < linhas.count(); ++i) {
        const ReportRecord* registro = linhas.row(i)->record();
        if (!registro || !registro->item(0) || !registro->item(0)->checked() || !registro->item(3))
            continue;
        chaves << registro->item(3)->value().toString();
    }
    return chaves;
}

void frmAtividades::cmdSim_Click()
{
    // Confirmar accepts even with nothing ticked; the keys are then an empty list.
    m_success = true;
    done(QDialog::Accepted);
}

void frmAtividades::cmdNao_Click()
{
    m_success = false;
    done(QDialog::Rejected);
}
