/*
 * Builds the form for opening an internal service order and checks it before accepting. Form_Load
 * fills the type and area lists, each entry carrying its key after the description. The local
 * delegate and combo box draw and size those entries, and chave_do_item reads the key back from
 * the chosen one. Ordem() gathers the options, both keys and the description into a
 * terminal::OrdemInterna, and cmdSim_Click accepts only when terminal::conferir_ordem_interna
 * reports nothing missing.
 */
#include "terminal/frmOS_Interna_Novo.h"

#include "core/mod_Coletor.h"
#include "core/mod_Coletor_Screen.h"
#include "core/valores.h"
#include "platform/ui/OptionButton.h"
#include "platform/ui/modal.h"
#include "platform/ui/terminal_look.h"
#include "terminal/dialogo_terminal.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTextEdit>

using namespace platform::ui;

namespace {

// A list item carries its key after the description, read back as its last ten characters.
QString item(const QVariant& descricao, const QVariant& chave)
{
    return core::item_com_chave(core::texto(descricao), core::texto(chave));
}

QString chave_do_item(const QComboBox& lista)
{
    // With no entry chosen the key is empty.
    if (lista.currentIndex() < 0)
        return {};
    return core::chave_do_item(lista.currentText(), 10);
}

// An entry of the lists holds its description, 200 blanks and its key. Opened, the list shows
// the description on the left and the key in a column of its own on the right, so the keys
// line up whatever the descriptions' widths.
class ItemComChave : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QString texto = index.data(Qt::DisplayRole).toString();
        const QString chave = core::chave_do_item(texto, 10);
        QStyleOptionViewItem opcao = option;
        // The style draws the item with its text removed, so background, selection and focus look
        // as usual while the text is painted by hand below.
        initStyleOption(&opcao, index);
        opcao.text.clear();
        const QWidget* widget = opcao.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opcao, painter, widget);

        // The text area is inset 6 pixels on each side. The key column is as wide as ten zeros in
        // the item's font, and the description stops 12 pixels before it.
        const QRect area = option.rect.adjusted(6, 0, -6, 0);
        const QFontMetrics medida(option.font);
        const int coluna_chave = medida.horizontalAdvance(QStringLiteral("0000000000"));
        painter->save();
        painter->setFont(option.font);
        // Selected entries use the highlighted text colour so the hand-drawn text stays readable
        // over the selection.
        painter->setPen(option.palette.color(
            QPalette::Normal, option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        const QRect descricao = area.adjusted(0, 0, -(coluna_chave + 12), 0);
        painter->drawText(
            descricao, Qt::AlignLeft | Qt::AlignVCenter,
            medida.elidedText(texto.left(texto.size() - 10).trimmed(), Qt::ElideRight, descricao.width()));
        // The key is right-aligned in the full area, so keys end at the same edge on every row.
        painter->drawText(area, Qt::AlignRight | Qt::AlignVCenter, chave);
        painter->restore();
    }
};

// Opened, the list keeps the width of its box: its entries' 200 blanks would otherwise stretch
// it across the whole screen.
class ListaComChave : public QComboBox
{
public:
    using QComboBox::QComboBox;

    void showPopup() override
    {
        QComboBox::showPopup();
        QWidget* popup = view()->window();
        // The width is fixed only when the list opens in a window of its own.
        if (popup && popup != window()) {
            popup->setFixedWidth(width());
            // The popup is moved so its left edge meets the box's left edge on screen, and its
            // vertical place is kept.
            popup->move(mapToGlobal(QPoint(0, 0)).x(), popup->y());
        }
    }
};

QComboBox* add_lista(QWidget& parent, const QString& name, const QRect& twips)
{
    auto* lista = new ListaComChave(&parent);
    lista->setObjectName(name);
    lista->setGeometry(px_rect(twips));
    lista->setFont(terminal_font(14.25));
    lista->setEditable(false);
    lista->setMaxVisibleItems(10);
    // The delegate is parented to the view, which deletes it along with itself.
    lista->view()->setItemDelegate(new ItemComChave(lista->view()));
    // The view must not elide the text itself, because the delegate already fits the description
    // to its space.
    lista->view()->setTextElideMode(Qt::ElideNone);
    return lista;
}

} // namespace

frmOS_Interna_Novo::frmOS_Interna_Novo(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOS_Interna_Novo"));
    setWindowTitle(QStringLiteral("Abertura de Ordem de Serviço Interna"));
    apply_dialog_look(*this, 13095, 9600);
    add_label(*this, QStringLiteral("lblTitulo"), QRect(240, 240, 12615, 495),
              QStringLiteral("Abertura de Ordem de Serviço Interna"), 18);
    lblEquipamento = add_label(*this, QStringLiteral("lblEquipamento"), QRect(240, 840, 12615, 450), QString(), 12);

    // Each set of options has a container of its own, so each is one group.
    add_label(*this, QStringLiteral("lblNatureza"), QRect(240, 1500, 2400, 450), QStringLiteral("Natureza:"), 14.25);
    auto* natureza = new QWidget(this);
    natureza->setObjectName(QStringLiteral("fraNatureza"));
    natureza->setGeometry(px_rect(QRect(2700, 1380, 10155, 720)));
    optOS_Preventiva = add_option(*natureza, QStringLiteral("optOS_Preventiva"), QStringLiteral("Preventiva"),
                                  QRect(0, 0, 3300, 720), 14.25);
    optOS_Corretiva = add_option(*natureza, QStringLiteral("optOS_Corretiva"), QStringLiteral("Corretiva"),
                                 QRect(3420, 0, 3300, 720), 14.25);
    optOS_Outras = add_option(*natureza, QStringLiteral("optOS_Outras"), QStringLiteral("Outras"),
                              QRect(6840, 0, 3300, 720), 14.25);

    add_label(*this, QStringLiteral("lblParada"), QRect(240, 2340, 2400, 450), QStringLiteral("Parada:"), 14.25);
    auto* parada = new QWidget(this);
    parada->setObjectName(QStringLiteral("fraParada"));
    parada->setGeometry(px_rect(QRect(2700, 2220, 10155, 720)));
    optParada_Nao = add_option(*parada, QStringLiteral("optParada_Nao"), QStringLiteral("Equipamento FUNCIONANDO"),
                               QRect(0, 0, 5010, 720), 14.25);
    optParada_Sim = add_option(*parada, QStringLiteral("optParada_Sim"), QStringLiteral("Equipamento PARADO"),
                               QRect(5130, 0, 5010, 720), 14.25);

    add_label(*this, QStringLiteral("lblTipo"), QRect(240, 3180, 2400, 450), QStringLiteral("Tipo:"), 14.25);
    cboOS_Tipo = add_lista(*this, QStringLiteral("cboOS_Tipo"), QRect(2700, 3120, 10155, 570));
    add_label(*this, QStringLiteral("lblArea"), QRect(240, 3900, 2400, 450), QStringLiteral("Área:"), 14.25);
    cboOS_Area = add_lista(*this, QStringLiteral("cboOS_Area"), QRect(2700, 3840, 10155, 570));

    add_label(*this, QStringLiteral("lblDescricao"), QRect(240, 4620, 12615, 450),
              QStringLiteral("Descrição do Problema:"), 14.25);
    txtDescricao_Problema = new QTextEdit(this);
    txtDescricao_Problema->setObjectName(QStringLiteral("txtDescricao_Problema"));
    txtDescricao_Problema->setGeometry(px_rect(QRect(240, 5100, 12615, 2700)));
    txtDescricao_Problema->setFont(terminal_font(12, false));
    // Only plain text is accepted, which is what Ordem() reads with toPlainText.
    txtDescricao_Problema->setAcceptRichText(false);
    // Tab moves on, as in every field of the terminal: a tab character has no place in the
    // description.
    txtDescricao_Problema->setTabChangesFocus(true);

    cmdSim = add_button(*this, QStringLiteral("cmdSim"), QRect(240, 8100, 6180, 1095), QStringLiteral("&Confirmar"),
                        15.75);
    cmdNao = add_button(*this, QStringLiteral("cmdNao"), QRect(6675, 8100, 6180, 1095), QStringLiteral("&Desistir"),
                        15.75);
    terminal::emoldurar(*this, 13095, 9600);
    mark_focus(*this);

    connect(cmdSim, &QPushButton::clicked, this, &frmOS_Interna_Novo::cmdSim_Click);
    connect(cmdNao, &QPushButton::clicked, this, &frmOS_Interna_Novo::cmdNao_Click);
    // Form_Load runs last, once both lists exist.
    Form_Load();
}

frmOS_Interna_Novo::~frmOS_Interna_Novo() = default;

void frmOS_Interna_Novo::Form_Load()
{
    mod_Coletor::Centralizar_Form(this);
    for (mod_Coletor::Recordset rs = terminal::listar_tipos_os_interna(); rs.is_open() && !rs.eof(); rs.move_next())
        cboOS_Tipo->addItem(item(rs.fields(QStringLiteral("tosi_desc")), rs.fields(QStringLiteral("tosi_pkey"))));
    for (mod_Coletor::Recordset rs = terminal::listar_areas_fabris(); rs.is_open() && !rs.eof(); rs.move_next())
        cboOS_Area->addItem(item(rs.fields(QStringLiteral("arfab_descricao")), rs.fields(QStringLiteral("arfab_id"))));
    // Nothing is chosen for the operator.
    cboOS_Tipo->setCurrentIndex(-1);
    cboOS_Area->setCurrentIndex(-1);
}

terminal::OrdemInterna frmOS_Interna_Novo::Ordem() const
{
    terminal::OrdemInterna o;
    // The first chosen option wins in the order Preventiva, Corretiva, Outras; with none chosen
    // natureza is empty.
    o.natureza = optOS_Preventiva->value() ? QStringLiteral("P")
        : optOS_Corretiva->value()         ? QStringLiteral("C")
        : optOS_Outras->value()            ? QStringLiteral("O")
                                           : QString();
    o.tosi_pkey = chave_do_item(*cboOS_Tipo);
    o.arfab_id = chave_do_item(*cboOS_Area);
    o.descricao = txtDescricao_Problema->toPlainText();
    // parada is true only for Equipamento PARADO. With neither option chosen it is false, the same
    // as FUNCIONANDO.
    o.parada = optParada_Sim->value();
    return o;
}

void frmOS_Interna_Novo::cmdSim_Click()
{
    // A returned message names what is missing; it is shown and the dialog stays open so the
    // operator can complete the form.
    if (const std::optional<QString> falta = terminal::conferir_ordem_interna(Ordem())) {
        message_box(QMessageBox::Warning, mod_Coletor::TITULO_SISTEMA, *falta, QMessageBox::Ok, this);
        return;
    }
    // Nothing is recorded here; accepting only sets the success flag and closes.
    m_sucess = true;
    done(QDialog::Accepted);
}

void frmOS_Interna_Novo::cmdNao_Click()
{
    m_sucess = false;
    done(QDialog::Rejected);
}
