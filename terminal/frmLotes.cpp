/*
 * Collects material and lot pairs for an operation without recording them. setOper_Pkey fills the
 * material list through Carregar_Materiais. Adicionar checks the chosen material and the typed
 * lot, appends a record whose hidden third column holds the material key, and clears both inputs.
 * Remover drops the first selected record, and Lotes() reads the records back. Confirmar and
 * Desistir only set Success() and close.
 */
#include "terminal/frmLotes.h"

#include "core/mod_Coletor.h"
#include "core/mod_Coletor_Screen.h"
#include "core/valores.h"
#include "platform/ui/ReportColumn.h"
#include "platform/ui/ReportGrid.h"
#include "platform/ui/ReportRecord.h"
#include "platform/ui/modal.h"
#include "platform/ui/terminal_look.h"
#include "terminal/Dialogos.h"
#include "terminal/dialogo_terminal.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace platform::ui;

frmLotes::frmLotes(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLotes"));
    setWindowTitle(QStringLiteral("Registro de Consumo de Lotes"));
    apply_dialog_look(*this, 13095, 7470);
    lblQuestion = add_label(*this, QStringLiteral("lblQuestion"), QRect(240, 240, 12615, 495),
                            QStringLiteral("Registro de Consumo de Lotes"), 18);
    add_label(*this, QStringLiteral("lblMaterial"), QRect(240, 960, 1800, 450), QStringLiteral("Material:"), 14.25);
    cboProduto = new QComboBox(this);
    cboProduto->setObjectName(QStringLiteral("cboProduto"));
    cboProduto->setGeometry(px_rect(QRect(2160, 900, 10695, 570)));
    cboProduto->setFont(terminal_font(14.25));
    add_label(*this, QStringLiteral("lblLote"), QRect(240, 1680, 1800, 450), QStringLiteral("Lote:"), 14.25);
    txtLote = add_field(*this, QStringLiteral("txtLote"), QRect(2160, 1590, 5400, 630), 14.25);
    txtLote->setFrame(false);
    rptLotes = new ReportGrid(this);
    rptLotes->setObjectName(QStringLiteral("rptLotes"));
    rptLotes->setGeometry(px_rect(QRect(240, 2400, 10515, 3480)));
    cmdAdicionar = add_button(*this, QStringLiteral("cmdAdicionar"), QRect(10875, 2400, 1980, 855),
                              QStringLiteral("Adicionar"), 12);
    cmdRemover
        = add_button(*this, QStringLiteral("cmdRemover"), QRect(10875, 3375, 1980, 855), QStringLiteral("Remover"), 12);
    cmdSim = add_button(*this, QStringLiteral("cmdSim"), QRect(240, 6060, 6180, 1095), QStringLiteral("&Confirmar"),
                        15.75);
    cmdNao = add_button(*this, QStringLiteral("cmdNao"), QRect(6675, 6060, 6180, 1095), QStringLiteral("&Desistir"),
                        15.75);
    terminal::emoldurar(*this, 13095, 7470);
    mark_focus(*this);
    escape_keeps_open(*this);

    connect(cmdAdicionar, &QPushButton::clicked, this, &frmLotes::cmdAdicionar_Click);
    connect(cmdRemover, &QPushButton::clicked, this, &frmLotes::cmdRemover_Click);
    connect(cmdSim, &QPushButton::clicked, this, &frmLotes::cmdSim_Click);
    connect(cmdNao, &QPushButton::clicked, this, &frmLotes::cmdNao_Click);
    mod_Coletor::Centralizar_Form(this);
    // At construction no operation is set yet, so this leaves the list empty with nothing chosen;
    // setOper_Pkey fills it later.
    Carregar_Materiais();
    GridFormat();
    terminal::aparencia_grade(*rptLotes, 16, 16);
}

frmLotes::~frmLotes() = default;

void frmLotes::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    cboProduto->setFocus();
}

void frmLotes::setOper_Pkey(const QString& oper_pkey)
{
    m_oper_pkey = oper_pkey;
    Carregar_Materiais();
}

void frmLotes::Carregar_Materiais()
{
    cboProduto->clear();
    // With no operation key the list is only cleared. Each row becomes one entry that carries
    // prod_desc and operp_prod_fkey through core::item_com_chave.
    if (!m_oper_pkey.isEmpty())
        for (mod_Coletor::Recordset rs = terminal::listar_materiais_operacao(m_oper_pkey); rs.is_open() && !rs.eof();
             rs.move_next())
            cboProduto->addItem(core::item_com_chave(core::texto(rs.fields(QStringLiteral("prod_desc"))),
                                                     core::texto(rs.fields(QStringLiteral("operp_prod_fkey")))));
    // No material is preselected, and cmdAdicionar refuses while the index is -1.
    cboProduto->setCurrentIndex(-1);
}

void frmLotes::GridFormat()
{
    // Any records are dropped along with the columns, so calling this again empties the pairs
    // already added.
    rptLotes->records().delete_all();
    ReportColumns& colunas = rptLotes->columns();
    colunas.delete_all();
    const struct
    {
        const char16_t* caption;
        int largura;
        bool auto_size;
    } definicao[] = { { u"Produto", 70, true }, { u"Lote", 30, true }, { u"", 0, false } };
    // Column 2 has no caption and width 0 and is hidden just below; it holds the material key that
    // Lotes() returns as prod_pkey.
    for (int i = 0; i < 3; ++i) {
        ReportColumn* c
            = colunas.add(i, QString::fromUtf16(definicao[i].caption), definicao[i].largura, definicao[i].auto_size);
        c->set_alignment(ReportColumn::Left);
        c->set_header_alignment(ReportColumn::Left);
        c->set_editable(false);
    }
    colunas.column(2)->set_visible(false);
    rptLotes->populate();
}

QList<frmLotes::Lote> frmLotes::Lotes() const
{
    QList<Lote> lotes;
    const ReportRecords& registros = rptLotes->records();
    for (int i = 0; i < registros.count(); ++i) {
        const ReportRecord* r = registros.record(i);
        // Items are read by position: 2 is the key, 0 the description and 1 the lot, matching the
        // order in which cmdAdicionar adds them.
        lotes << Lote { r->item(2)->value().toString(), r->item(0)->value().toString(),
                        r->item(1)->value().toString() };
    }
    return lotes;
}

void frmLotes::cmdAdicionar_Click()
{
    const QString lote = txtLote->text().trimmed();
    // A chosen material and a lot that is not blank after trimming are both required, so a lot of
    // only spaces is refused.
    if (cboProduto->currentIndex() < 0 || lote.isEmpty()) {
        message_box(QMessageBox::Warning, mod_Coletor::TITULO_SISTEMA,
                    QStringLiteral("Informe o produto e o lote corretamente."), QMessageBox::Ok, this);
        return;
    }
    const QString item = cboProduto->currentText();
    ReportRecord* registro = rptLotes->records().add();
    // Column 0 gets the entry text through core::cortar with 100, trimmed. Column 2 gets the key
    // that core::chave_do_item takes from the same text with 30.
    registro->add_item(core::cortar(item, 100).trimmed());
    registro->add_item(lote);
    registro->add_item(core::chave_do_item(item, 30));
    rptLotes->populate();
    // Both inputs are cleared so the next pair starts fresh.
    cboProduto->setCurrentIndex(-1);
    txtLote->clear();
}

void frmLotes::cmdRemover_Click()
{
    // With several rows selected only the first is removed; with none nothing happens.
    if (rptLotes->selected_rows().count() == 0)
        return;
    const ReportRow* linha = rptLotes->selected_rows().row(0);
    if (!linha || !linha->record())
        return;
    // The record is removed by its own index, not by the row's position, and populate redraws the
    // grid.
    rptLotes->records().remove_at(linha->record()->index());
    rptLotes->populate();
}

void frmLotes::cmdSim_Click()
{
    // Nothing is recorded here: the caller takes the pairs and decides what they become.
    m_success = true;
    done(QDialog::Accepted);
}

void frmLotes::cmdNao_Click()
{
    m_success = false;
    done(QDialog::Rejected);
}
