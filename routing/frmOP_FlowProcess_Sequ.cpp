/*
 * Two rework-sequence dialogs for one batch, each shown by a caller that reads the result
 * afterwards. In the "new sequence" dialog, the caller fills the departure list with
 * KYXLoad_Divergente. Picking a departure refills the return list through KYXLoad_Convergente.
 * Confirmar demands both picks, sets the success flag and hides the dialog, and the caller then
 * reads the two keys back from the chosen texts. In the "order" dialog, KYXLoad binds the
 * sequence's activities to a grid. The selected row's hidden order value decides which arrows are
 * enabled, and each arrow move is saved through Mover_Atividade, then the grid is reloaded and the
 * moved row selected again.
 */
#include "routing/frmOP_FlowProcess_Sequ.h"

#include "core/mod_Coletor.h"
#include "core/mod_Coletor_Screen.h"
#include "core/valores.h"
#include "platform/ui/ReportColumn.h"
#include "platform/ui/ReportGrid.h"
#include "platform/ui/ReportRecord.h"
#include "platform/ui/dialog_look.h"
#include "platform/ui/modal.h"
#include "platform/ui/terminal_look.h"
#include "routing/Sequencia_Retrabalho.h"
#include "routing/tela_comum.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

using namespace platform::ui;
using namespace Qt::Literals::StringLiterals;

using routing_tela::combo;
using routing_tela::no_evento;

frmOP_FlowProcess_Sequ_Novo::frmOP_FlowProcess_Sequ_Novo(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(u"frmOP_FlowProcess_Sequ_Novo"_s);
    apply_dialog_look(*this, 13875, 4470);
    lblTitulo = add_label(*this, u"lblTitulo"_s, QRect(240, 240, 13395, 600), u"Nova Sequência de Retrabalho"_s, 24);
    lblTitulo->setAlignment(Qt::AlignCenter);
    add_label(*this, u"lblLabel_0"_s, QRect(360, 1020, 6000, 435), u"Operação de Partida:"_s, 18);
    cboOperacoes_Divergentes = combo(*this, u"cboOperacoes_Divergentes"_s, QRect(360, 1470, 13155, 495));
    add_label(*this, u"lblLabel_1"_s, QRect(360, 2100, 6000, 435), u"Operação de Retorno:"_s, 18);
    cboOperacoes_Convergentes = combo(*this, u"cboOperacoes_Convergentes"_s, QRect(360, 2550, 13155, 495));
    cmdSalvar = add_button(*this, u"cmdSalvar"_s, QRect(3480, 3240, 3375, 855), u"&Confirmar"_s, 15.75);
    cmdFechar = add_button(*this, u"cmdFechar"_s, QRect(7020, 3240, 3375, 855), u"&Fechar"_s, 15.75);
    frame_dialog(*this, 13875, 4470);
    mark_focus(*this);
    escape_keeps_open(*this);
    connect(cmdSalvar, &QPushButton::clicked, this, &frmOP_FlowProcess_Sequ_Novo::cmdSalvar_Click);
    connect(cmdFechar, &QPushButton::clicked, this, &frmOP_FlowProcess_Sequ_Novo::cmdFechar_Click);
    // Clearing a list or setting its index to -1 reports index -1, so this guard keeps an empty
    // departure from reloading the return list.
    connect(cboOperacoes_Divergentes, &QComboBox::currentIndexChanged, this, [this](int indice) {
        if (indice >= 0)
            no_evento([&] { KYXLoad_Convergente(Flcr_Pkey_Divergente()); });
    });
    mod_Coletor::Centralizar_Form(this);
}

QString frmOP_FlowProcess_Sequ_Novo::Flcr_Pkey_Divergente() const
{
    // The key is read back from the shown entry text through core::chave_do_item, not from item
    // data, so the list texts must carry it.
    return core::chave_do_item(cboOperacoes_Divergentes->currentText(), 50);
}

QString frmOP_FlowProcess_Sequ_Novo::Flcr_Pkey_Convergente() const
{
    return core::chave_do_item(cboOperacoes_Convergentes->currentText(), 50);
}

void frmOP_FlowProcess_Sequ_Novo::KYXLoad_Divergente()
{
    // Without the blocker, the first addItem into the empty list would select index 0 and fire the
    // reload handler for each refill.
    const QSignalBlocker bloqueio(cboOperacoes_Divergentes);
    cboOperacoes_Divergentes->clear();
    for (const auto& operacao : sequencia_retrabalho::Listar_Partidas(m_prom_pkey))
        cboOperacoes_Divergentes->addItem(operacao.texto);
    // No departure is preselected, and the return list is emptied because its entries belonged to
    // the departure shown before.
    cboOperacoes_Divergentes->setCurrentIndex(-1);
    cboOperacoes_Convergentes->clear();
}

void frmOP_FlowProcess_Sequ_Novo::KYXLoad_Convergente(const QString& sFlcr_Pkey)
{
    cboOperacoes_Convergentes->clear();
    for (const auto& operacao : sequencia_retrabalho::Listar_Retornos(m_prom_pkey, sFlcr_Pkey))
        cboOperacoes_Convergentes->addItem(operacao.texto);
    // No return operation is preselected, so the operator must pick one before Confirmar accepts.
    cboOperacoes_Convergentes->setCurrentIndex(-1);
}

void frmOP_FlowProcess_Sequ_Novo::cmdSalvar_Click()
{
    // Both lists must have a chosen entry, since an index of -1 means nothing is picked and the
    // keys would then be read from empty text.
    if (cboOperacoes_Divergentes->currentIndex() < 0 || cboOperacoes_Convergentes->currentIndex() < 0) {
        message_box(QMessageBox::Warning, mod_Coletor::TITULO_SISTEMA,
                    u"Selecione as operações de partida (diverente) e retorno (convergente) primeiro."_s,
                    QMessageBox::Ok, this);
        return;
    }
    // The dialog is hidden, not accepted, so the caller learns the outcome only from Sucess().
    m_sucess = true;
    hide();
}

void frmOP_FlowProcess_Sequ_Novo::cmdFechar_Click()
{
    // Closing always reports no success, even if both lists hold a choice.
    m_sucess = false;
    hide();
}

frmOP_FlowProcess_Sequ_Ordem::frmOP_FlowProcess_Sequ_Ordem(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(u"frmOP_FlowProcess_Sequ_Ordem"_s);
    apply_dialog_look(*this, 13875, 7380);
    lblTitulo = add_label(*this, u"lblTitulo"_s, QRect(240, 240, 13395, 495),
                          u"Confirme a Ordem das Operações de Retrabalho"_s, 18);
    lblTitulo->setAlignment(Qt::AlignCenter);
    rptFicha = new ReportGrid(this);
    rptFicha->setObjectName(u"rptFicha"_s);
    rptFicha->setGeometry(px_rect(QRect(360, 900, 11655, 4980)));
    cmdUp = add_button(*this, u"cmdUp"_s, QRect(12135, 900, 1380, 1095), u"▲"_s, 18);
    cmdUp->setToolTip(u"Movimentar operação para cima"_s);
    cmdDown = add_button(*this, u"cmdDown"_s, QRect(12135, 2100, 1380, 1095), u"▼"_s, 18);
    cmdDown->setToolTip(u"Movimentar operação para baixo"_s);
    cmdFechar = add_button(*this, u"cmdFechar"_s, QRect(5250, 6120, 3375, 855), u"&Fechar"_s, 15.75);
    frame_dialog(*this, 13875, 7380);
    mark_focus(*this);
    escape_keeps_open(*this);
    dialog_grid_look(*rptFicha, 16, 16);
    // The arrows start disabled and are enabled only once rptFicha_SelectionChanged finds a
    // selected row.
    cmdUp->setEnabled(false);
    cmdDown->setEnabled(false);
    connect(rptFicha, &ReportGrid::selection_changed, this, &frmOP_FlowProcess_Sequ_Ordem::rptFicha_SelectionChanged);
    // A direction of -1 moves the activity up and 1 moves it down, both passed unchanged to
    // Mover_Atividade.
    connect(cmdUp, &QPushButton::clicked, this, [this] { mover(-1); });
    connect(cmdDown, &QPushButton::clicked, this, [this] { mover(1); });
    connect(cmdFechar, &QPushButton::clicked, this, &QDialog::hide);
    mod_Coletor::Centralizar_Form(this);
}

void frmOP_FlowProcess_Sequ_Ordem::KYXLoad()
{
    const WaitCursor ampulheta;
    // The bound list's columns are 0 for the sequence number, 1 for the activity, 2 for the key
    // used by mover and 3 for the order read on selection. Columns 2 and 3 are hidden below.
    rptFicha->bind(sequencia_retrabalho::Listar_Sequencia(m_prom_pkey, m_sequencia));
    ReportColumns& colunas = rptFicha->columns();
    if (ReportColumn* seq = colunas.find(0)) {
        seq->set_alignment(ReportColumn::Centre);
        seq->set_width(20);
    }
    if (ReportColumn* atividade = colunas.find(1)) {
        atividade->set_alignment(ReportColumn::Left);
        atividade->set_width(80);
    }
    for (int oculta : { 2, 3 })
        if (ReportColumn* coluna = colunas.find(oculta))
            coluna->set_visible(false);
    // populate runs after the column settings so the grid draws with them.
    rptFicha->populate();
}

void frmOP_FlowProcess_Sequ_Ordem::rptFicha_SelectionChanged()
{
    // The hidden order column of the selected row is invalid when no row is selected, and then
    // both arrows are disabled.
    const QVariant ordem = selected_value(*rptFicha, 3);
    if (!ordem.isValid()) {
        cmdUp->setEnabled(false);
        cmdDown->setEnabled(false);
        return;
    }
    const ReportRows& linhas = rptFicha->rows();
    const ReportRow* selecionada = rptFicha->selected_rows().row(0);
    // The last row is recognised by its pointer. Example: with three rows, selecting the third
    // with order 3 enables Up and disables Down.
    const bool ultima = linhas.count() > 0 && selecionada == linhas.row(linhas.count() - 1);
    // Order 1 is the first activity, so it cannot go up. This branch is tested before the last-row
    // check.
    if (int(core::numero(ordem)) == 1) {
        cmdUp->setEnabled(false);
        cmdDown->setEnabled(true);
    } else if (ultima) {
        cmdUp->setEnabled(true);
        cmdDown->setEnabled(false);
    } else {
        cmdUp->setEnabled(true);
        cmdDown->setEnabled(true);
    }
}

void frmOP_FlowProcess_Sequ_Ordem::mover(int sentido)
{
    // The hidden key in column 2 identifies the activity. An empty key means no row is selected,
    // and then nothing moves.
    const QString chave = core::texto(selected_value(*rptFicha, 2));
    if (chave.isEmpty())
        return;
    no_evento([&] {
        // When the move is refused, the grid is left as it was and is not reloaded.
        if (!sequencia_retrabalho::Mover_Atividade(m_prom_pkey, m_sequencia, chave, sentido))
            return;
        // Rebinding rebuilds the rows, so the earlier selection is lost and has to be found again
        // by key.
        KYXLoad();
        // The moved row stays selected, so that it can go on moving.
        const ReportRows& linhas = rptFicha->rows();
        for (int i = 0; i < linhas.count(); ++i) {
            ReportRow* linha = linhas.row(i);
            if (linha && linha->record() && linha->record()->item(2)
                && core::texto(linha->record()->item(2)->value()) == chave)
                linha->set_selected(true);
        }
        // Called directly so the arrows match the moved row's new position.
        rptFicha_SelectionChanged();
    });
}
