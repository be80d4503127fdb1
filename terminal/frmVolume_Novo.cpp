/*
 * Creates a packing volume for a sales order. The operator types the order number and presses
 * Enter. Until terminal::localizar_pedido finds the order, the volume fields and Confirm stay
 * hidden, and any later edit of the number hides and empties them again. Choosing a packing kind
 * fills instructions, species, dimensions and empty weight from terminal::ler_embalagem, all still
 * editable. Confirm gathers the fields into a terminal::Volume, then either shows the problem
 * terminal::conferir_volume reports or writes the volume with terminal::gravar_volume and closes.
 * The order's selo_pkey travels in txtPedido's "Tag" property from the lookup to the save.
 */
#include "terminal/frmVolume_Novo.h"

#include "core/mod_Coletor.h"
#include "core/mod_Coletor_Screen.h"
#include "core/valores.h"
#include "platform/ui/KeyCode.h"
#include "platform/ui/NumericEdit.h"
#include "platform/ui/ReportGrid.h"
#include "platform/ui/modal.h"
#include "platform/ui/terminal_look.h"
#include "terminal/Volumes.h"
#include "terminal/dialogo_terminal.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace platform::ui;

namespace {

// The dialog's size, in the same units as every QRect here; the look and the frame are both drawn
// to it.
constexpr int kLargura = 13095;
constexpr int kAltura = 9330;

// A weight field that refuses negatives and uses the same numeric format as the terminal's
// quantity field.
platform::ui::NumericEdit* add_peso(QWidget& parent, const QString& name, const QRect& twips)
{
    auto* peso = new NumericEdit(&parent);
    peso->setObjectName(name);
    peso->setGeometry(px_rect(twips));
    peso->set_allow_negative(false);
    peso->set_format(QStringLiteral("#,###,##0.00##"));
    return peso;
}

} // namespace

frmVolume_Novo::frmVolume_Novo(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmVolume_Novo"));
    setWindowTitle(QStringLiteral("Novo Volume"));
    apply_dialog_look(*this, kLargura, kAltura);
    add_label(*this, QStringLiteral("lblPedido"), QRect(240, 360, 3000, 450), QStringLiteral("Pedido de Venda:"),
              14.25);
    txtPedido = add_field(*this, QStringLiteral("txtPedido"), QRect(3360, 240, 3600, 690), 15.75);
    // An empty Tag means no order has been found yet.
    txtPedido->setProperty("Tag", QString());
    panPedido_Descricao = add_panel(*this, QStringLiteral("panPedido_Descricao"), QRect(7080, 240, 5775, 690), 14.25);

    // Everything below the order row lives in this one panel, so Exibir_Campos can show or hide
    // all of it with a single call.
    panCampos = new QWidget(this);
    panCampos->setObjectName(QStringLiteral("panCampos"));
    panCampos->setGeometry(px_rect(QRect(240, 1080, 12615, 6660)));
    add_label(*panCampos, QStringLiteral("lblEmbalagem"), QRect(0, 120, 3000, 450), QStringLiteral("Embalagem:"),
              14.25);
    cboEmbalagem = new QComboBox(panCampos);
    cboEmbalagem->setObjectName(QStringLiteral("cboEmbalagem"));
    cboEmbalagem->setGeometry(px_rect(QRect(3120, 60, 9495, 570)));
    cboEmbalagem->setFont(terminal_font(14.25));
    panInstrucoes = add_panel(*panCampos, QStringLiteral("panInstrucoes"), QRect(3120, 720, 9495, 450), 11.25);
    add_label(*panCampos, QStringLiteral("lblEspecie"), QRect(0, 1380, 3000, 450), QStringLiteral("Espécie:"), 14.25);
    txtEspecie = add_field(*panCampos, QStringLiteral("txtEspecie"), QRect(3120, 1290, 9495, 630), 14.25);
    add_label(*panCampos, QStringLiteral("lblDimensoes"), QRect(0, 2100, 3000, 450), QStringLiteral("Dimensões:"),
              14.25);
    txtDimensoes = add_field(*panCampos, QStringLiteral("txtDimensoes"), QRect(3120, 2010, 9495, 630), 14.25);
    QGroupBox* peso
        = add_group(*panCampos, QStringLiteral("fraPeso"), QStringLiteral("Peso"), QRect(0, 2760, 12615, 1080));
    // Its caption in the dialog's white type, like the labels around it.
    peso->setFont(terminal_font(12));
    paint_text(*peso, Qt::white);
    add_label(*peso, QStringLiteral("lblPeso_Embalagem"), QRect(120, 420, 2400, 450), QStringLiteral("Embalagem:"),
              14.25);
    txtPeso_Embalagem = add_peso(*peso, QStringLiteral("txtPeso_Embalagem"), QRect(2640, 300, 3600, 690));
    add_label(*peso, QStringLiteral("lblPeso_Total"), QRect(6480, 420, 1800, 450), QStringLiteral("Total:"), 14.25);
    txtPeso_Total = add_peso(*peso, QStringLiteral("txtPeso_Total"), QRect(8400, 300, 3600, 690));
    rptItens = new ReportGrid(panCampos);
    rptItens->setObjectName(QStringLiteral("rptItens"));
    rptItens->setGeometry(px_rect(QRect(0, 3960, 10395, 2640)));
    cmdAdicionar = add_button(*panCampos, QStringLiteral("cmdAdicionar"), QRect(10515, 3960, 2100, 855),
                              QStringLiteral("Adicionar"), 12);
    cmdRemover = add_button(*panCampos, QStringLiteral("cmdRemover"), QRect(10515, 4935, 2100, 855),
                            QStringLiteral("Remover"), 12);
    // A volume's items are not recorded: the buttons are shown and do nothing.
    cmdAdicionar->setEnabled(false);
    cmdRemover->setEnabled(false);

    cmdOk
        = add_button(*this, QStringLiteral("cmdOk"), QRect(240, 7920, 6180, 1095), QStringLiteral("&Confirmar"), 15.75);
    cmdCancelar = add_button(*this, QStringLiteral("cmdCancelar"), QRect(6675, 7920, 6180, 1095),
                             QStringLiteral("&Desistir"), 15.75);
    terminal::emoldurar(*this, kLargura, kAltura);
    mark_focus(*this);

    // Enter on the order field runs the lookup instead of reaching the field.
    txtPedido->installEventFilter(this);
    // Every change to the number forgets the located order, so the fields never show one order
    // under another order's number.
    connect(txtPedido, &QLineEdit::textChanged, this, [this] { Exibir_Campos(false); });
    // The signal also fires on changes made in code, such as the reset to index -1.
    connect(cboEmbalagem, &QComboBox::currentIndexChanged, this,
            [this] { terminal::no_evento([this] { cboEmbalagem_Click(); }); });
    connect(cmdOk, &QPushButton::clicked, this, [this] { terminal::no_evento([this] { cmdOk_Click(); }); });
    connect(cmdCancelar, &QPushButton::clicked, this, &frmVolume_Novo::cmdCancelar_Click);
    Form_Load();
}

frmVolume_Novo::~frmVolume_Novo() = default;

void frmVolume_Novo::Form_Load()
{
    rptItens->set_grid_style(2);
    rptItens->set_paint_style(4);
    mod_Coletor::Centralizar_Form(this);
    txtPeso_Embalagem->setFont(terminal_font(18));
    txtPeso_Total->setFont(terminal_font(18));
    Exibir_Campos(false);
    // Each packing kind is added with its embds_id tied to the description through
    // core::item_com_chave; cboEmbalagem_Click reads that key back from the item's text.
    for (mod_Coletor::Recordset rs = terminal::listar_embalagens(); rs.is_open() && !rs.eof(); rs.move_next())
        cboEmbalagem->addItem(core::item_com_chave(core::texto(rs.fields(QStringLiteral("embds_descricao"))),
                                                   core::texto(rs.fields(QStringLiteral("embds_id")))));
    // No packing kind starts chosen, so the operator has to pick one.
    cboEmbalagem->setCurrentIndex(-1);
}

void frmVolume_Novo::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    txtPedido->setFocus();
}

bool frmVolume_Novo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtPedido && event->type() == QEvent::KeyPress && key_code(*static_cast<QKeyEvent*>(event)) == 13) {
        terminal::no_evento([this] { Localizar_Pedido(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmVolume_Novo::Exibir_Campos(bool exibir)
{
    panPedido_Descricao->setVisible(exibir);
    panCampos->setVisible(exibir);
    cmdOk->setVisible(exibir);
    // Showing changes nothing else; only hiding resets. That is why Localizar_Pedido can set the
    // Tag before it shows the fields.
    if (exibir)
        return;
    txtPedido->setProperty("Tag", QString());
    cboEmbalagem->setCurrentIndex(-1);
    panPedido_Descricao->clear();
    panInstrucoes->clear();
    txtEspecie->clear();
    txtDimensoes->clear();
    txtPeso_Embalagem->set_value(0);
    txtPeso_Total->set_value(0);
    rptItens->records().delete_all();
    rptItens->populate();
}

void frmVolume_Novo::Localizar_Pedido()
{
    const std::optional<terminal::PedidoVolume> pedido = terminal::localizar_pedido(txtPedido->text());
    // For an unknown order, the fields stay hidden and focus returns to the number; this method
    // shows no message of its own.
    if (!pedido) {
        mod_Coletor::Focar_Controle(txtPedido);
        return;
    }
    txtPedido->setProperty("Tag", pedido->selo_pkey);
    panPedido_Descricao->setText(pedido->cliente);
    Exibir_Campos(true);
}

void frmVolume_Novo::cboEmbalagem_Click()
{
    // With no packing kind chosen, only the instructions are cleared; species, dimensions and
    // weight keep what they hold.
    if (cboEmbalagem->currentIndex() < 0) {
        panInstrucoes->clear();
        return;
    }
    const std::optional<terminal::EmbalagemVolume> e
        = terminal::ler_embalagem(core::chave_do_item(cboEmbalagem->currentText(), 10).toLongLong());
    // A kind the lookup cannot read leaves every field as it was.
    if (!e)
        return;
    panInstrucoes->setText(e->instrucoes);
    txtEspecie->setText(e->especie);
    txtDimensoes->setText(e->dimensoes);
    // The total weight is not touched here; it is left for the operator to type.
    txtPeso_Embalagem->set_value(e->peso_vazio);
}

void frmVolume_Novo::cmdOk_Click()
{
    terminal::Volume v;
    // cmdOk is visible only after a successful lookup, so the Tag holds the selo_pkey that lookup
    // stored.
    v.selo_pkey = txtPedido->property("Tag").toString();
    v.especie = txtEspecie->text();
    v.dimensoes = txtDimensoes->text();
    v.peso_embalagem = core::numero(txtPeso_Embalagem->value());
    v.peso_total = core::numero(txtPeso_Total->value());
    // A reported problem keeps the dialog open with everything typed, so the operator can correct
    // it and confirm again.
    if (const std::optional<QString> falta = terminal::conferir_volume(v)) {
        message_box(QMessageBox::Warning, mod_Coletor::TITULO_SISTEMA, *falta, QMessageBox::Ok, this);
        return;
    }
    terminal::gravar_volume(v);
    // The dialog is accepted only after the write; the caller reads nothing else back from it.
    done(QDialog::Accepted);
}

void frmVolume_Novo::cmdCancelar_Click()
{
    done(QDialog::Rejected);
}
