/*
 * Builds and runs the disposable-product screen in its guide-driven variant: a supplier lookup
 * decides whether the type, name, line and designer lists come from that supplier's guide or from
 * the general lists, and the description is rebuilt from those choices, the dimensions and the
 * texts. Every rule call follows one path: valores() gathers the members and controls into an
 * encomenda::ValoresEncomenda, an encomenda rule works on that copy, and mostrar() puts the result
 * back with the controls' signals blocked. Operator actions go through tratar, which shows an
 * error box only for the outermost action. Calls nested inside the opener's calls let their errors
 * reach the opener. The two pictures live in m_picture, m_bytes and m_tag, and resized temporary
 * files are removed when the screen is destroyed.
 */
#include "disposable_products/frm_DirectSell_BELQON.h"

#include "core/mod_Coletor.h"
#include "core/mod_Coletor_Screen.h"
#include "disposable_products/Cls_Search.h"
#include "disposable_products/Dialogos_Descartavel.h"
#include "disposable_products/DirectSell_Regras.h"
#include "disposable_products/Guia_Encomenda.h"
#include "disposable_products/aparencia.h"
#include "platform/Error.h"
#include "platform/ui/CodeDescriptionEdit.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MaskedEdit.h"
#include "platform/ui/NumericEdit.h"
#include "platform/ui/TabControl.h"
#include "platform/ui/modal.h"
#include "platform/ui/terminal_look.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>

using namespace Qt::Literals::StringLiterals;
using platform::ui::bgr;
using platform::ui::px;
using platform::ui::px_rect;

namespace {

// Required fields (supplier code, type, name, supplier reference, unit, line) take kObrigatorio,
// the read-only dimension and description fields take kFundo, and the cost and price labels take
// kVermelho as their text colour.
const QColor kObrigatorio = bgr(0xC0FFFF);
const QColor kFundo = bgr(0xFFDBBF);
const QColor kVermelho = bgr(0x0000C0);

// The picture stretched to fit its panel (4500 x 3375) keeps a margin inside it.
constexpr int kFitWidthTwips = 4350;
// The panel is 4500 x 3375 twips and the picture label sits at 75,75 inside it, so 4500 - 4350 =
// 150 and 3375 - 3225 = 150 leave 75 twips on each side.
constexpr int kFitHeightTwips = 3225;

// The text each place shows before any picture has been chosen.
const QString kSemImagem = u"Dimensões: 0 x 0 Pixels"_s;
// Shown with the image reader's own error string appended after a blank line.
const QString kImagemInvalida
    = u"Não foi possível carregar a imagem. Certifique-se de que ela é uma imagem válida do tipo BMP ou JPG."_s;

// Non-editable lists get the colour through a style sheet, and every other widget gets it through
// the palette's Base role.
void colorir(QWidget* w, const QColor& cor)
{
    // A list that takes no typing is drawn as a button, which the style shades nearly white: it
    // is given the colour by a style of its own.
    if (auto* lista = qobject_cast<QComboBox*>(w); lista && !lista->isEditable()) {
        // A style sheet drops the native frame, so the border and the focus border are drawn here
        // as well.
        lista->setStyleSheet(
            u"QComboBox { background-color: %1; border: 1px solid #A0A0A0; border-radius: 2px; "
            u"padding: 1px 4px; } QComboBox:focus { border: 1px solid palette(highlight); }"_s.arg(cor.name()));
        return;
    }
    // Base is the background of text entry, so line edits, numeric boxes and editable lists take
    // the colour through it.
    QPalette p = w->palette();
    p.setColor(QPalette::Base, cor);
    w->setPalette(p);
}

// Labels are bold unless asked otherwise, and the label is returned so callers can keep it
// (lblCusto and lblPreco are hidden and shown later).
QLabel* rotulo(QWidget* pai, const QString& texto, const QRect& twips, bool negrito = true)
{
    auto* l = new QLabel(texto, pai);
    l->setGeometry(px_rect(twips));
    if (negrito) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

// A tab_index of -1 leaves the widget without a TabIndex property, so eventFilter climbs past it
// to a parent that has one (txtDimensoes, the panels and the picture labels are such widgets).
template <typename W> W* campo(QWidget* pai, const QString& nome, const QRect& twips, int tab_index)
{
    auto* w = new W(pai);
    w->setObjectName(nome);
    w->setGeometry(px_rect(twips));
    if (tab_index >= 0)
        w->setProperty("TabIndex", tab_index);
    return w;
}

// What a keyed entry shows: its text before the blanks that hide its key. The whole entry, key
// included, is the item's data, which the rules read back.
QString visivel(const QString& item)
{
    // Entries hide their key behind a run of 200 blanks: "Caixa" followed by 200 spaces and a key
    // shows only "Caixa".
    static const QString brancos(200, u' ');
    // indexOf returns -1 when there is no such run, and the whole entry is then shown.
    const qsizetype fim = item.indexOf(brancos);
    return fim < 0 ? item : item.left(fim);
}

// The visible text is what the operator sees and what currentText() returns, while the whole entry
// with its key rides along as item data.
void adicionar_itens(QComboBox* combo, const QStringList& itens)
{
    for (const QString& item : itens)
        combo->addItem(visivel(item), item);
}

// The whole entry at a position of the list (its key included).
QString item_inteiro(const QComboBox* combo, int indice)
{
    // An item added without data falls back to its visible text.
    const QVariant inteiro = combo->itemData(indice);
    return inteiro.isValid() ? inteiro.toString() : combo->itemText(indice);
}

// The keys that write into a field (and so are discarded where the field takes no typing).
bool escreve(const QKeyEvent* tecla)
{
    // Enter, Esc and the tab keys move the focus, so they are not writing keys. Backspace and
    // Delete edit without producing text. Every other key counts only if it produces text, so
    // arrow keys still move through a list.
    switch (tecla->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return false;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return true;
    default:
        return !tecla->text().isEmpty();
    }
}

} // namespace

// With no resizer given, the default one is used. build must run before Form_Load because the load
// reads and fills the controls, and an error from the load leaves the constructor to its caller.
frm_DirectSell_BELQON::frm_DirectSell_BELQON(QWidget* parent, std::unique_ptr<Redimensionador_Foto> redimensionador)
    : QDialog(parent)
    , m_redimensionador(redimensionador ? std::move(redimensionador) : Redimensionador_Padrao())
{
    setObjectName(u"frm_DirectSell_BELQON"_s);
    setWindowTitle(u"Geração de Produto Descartável"_s);
    build();
    Form_Load();
}

// Each resized file is listed once in m_redimensionados, and it is removed here whether or not a
// save happened.
frm_DirectSell_BELQON::~frm_DirectSell_BELQON()
{
    // The resized pictures were only needed until the save stored them.
    for (const QString& arquivo : std::as_const(m_redimensionados))
        QFile::remove(arquivo);
}

// ---- layout ------------------------------------------------------------------------------------

void frm_DirectSell_BELQON::build()
{
    disposable_products::aparencia_descartavel(*this, 13230, 9885);

    // Left column: what describes the product; right column: what prices and classifies it.
    constexpr int xr = 120, xc = 1980, wl = 6960;
    // Rows are 390 twips apart for 315-twip fields, and labels drop 45 twips so their 240-twip
    // text lines up with the field.
    constexpr int passo = 390;
    int y = 120;
    rotulo(this, u"Fornecedor:"_s, { xr, y + 45, 1900, 240 });
    perFornecedor = campo<platform::ui::CodeDescriptionEdit>(this, u"perFornecedor"_s, { xc, y, wl - xc + xr, 315 }, 0);
    // The supplier code box takes six characters, and the same length is passed to the rules and
    // to the all-zeros check.
    perFornecedor->setCodeLength(6);
    colorir(perFornecedor->code_box(), kObrigatorio);

    y += passo;
    rotulo(this, u"Tipo de Produto:"_s, { xr, y + 45, 1900, 240 });
    cboTipo_Produto = campo<QComboBox>(this, u"cboTipo_Produto"_s, { xc, y, wl - xc + xr, 315 }, 1);
    colorir(cboTipo_Produto, kObrigatorio);

    y += passo;
    rotulo(this, u"Nome do Produto:"_s, { xr, y + 45, 1900, 240 });
    cboNome_Produto = campo<QComboBox>(this, u"cboNome_Produto"_s, { xc, y, wl - xc + xr, 315 }, 2);
    // The name list can be typed into, but NoInsert keeps typed names out of the items and there
    // is no completer, so only the rules fill the list.
    cboNome_Produto->setEditable(true);
    cboNome_Produto->setInsertPolicy(QComboBox::NoInsert);
    cboNome_Produto->setCompleter(nullptr);
    cboNome_Produto->lineEdit()->setMaxLength(120);
    colorir(cboNome_Produto, kObrigatorio);

    y += passo;
    rotulo(this, u"Acabamentos:"_s, { xr, y + 45, 1900, 240 });
    txtAcabamento = campo<QLineEdit>(this, u"txtAcabamento"_s, { xc, y, wl - xc + xr, 315 }, 3);
    txtAcabamento->setMaxLength(120);

    y += passo;
    rotulo(this, u"Dimensões (cm):"_s, { xr, y + 45, 1900, 240 });
    // Each dimension box follows a label: "L:" is 240 twips wide, the two "x" labels 420. Traced
    // from x = 1980, the boxes sit at 2220, 3300 and 4380 (630 wide, 660 apart), and x ends at
    // 5040.
    const QString letras[3] = { u"L:"_s, u"x P:"_s, u"x H:"_s };
    int x = xc;
    for (int i = 0; i < 3; ++i) {
        rotulo(this, letras[i], { x, y + 45, i == 0 ? 240 : 420, 240 });
        x += i == 0 ? 240 : 420;
        // The three boxes take tab indices 4, 5 and 6 and are named txtCubagem(0) to
        // txtCubagem(2).
        txtCubagem[i] = campo<platform::ui::NumericEdit>(this, u"txtCubagem(%1)"_s.arg(i), { x, y, 630, 315 }, 4 + i);
        txtCubagem[i]->set_format(u"#,##0.00"_s);
        txtCubagem[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        x += 660;
    }
    // From x = 5040 the width 6960 + 120 - 5040 = 2040 ends at the column edge of 7080. The field
    // gets no tab index and no focus because txtCubagem_Change fills it.
    txtDimensoes = campo<QLineEdit>(this, u"txtDimensoes"_s, { x, y, wl + xr - x, 315 }, -1);
    txtDimensoes->setMaxLength(120);
    txtDimensoes->setFocusPolicy(Qt::NoFocus);

    y += passo;
    rotulo(this, u"Designer:"_s, { xr, y + 45, 1900, 240 });
    // In guide mode, eventFilter drops writing keys here whenever the list holds entries.
    cboDesigner = campo<QComboBox>(this, u"cboDesigner"_s, { xc, y, wl - xc + xr, 315 }, 7);
    cboDesigner->setEditable(true);
    cboDesigner->setInsertPolicy(QComboBox::NoInsert);
    cboDesigner->setCompleter(nullptr);

    y += passo;
    rotulo(this, u"Info Adicionais:"_s, { xr, y + 45, 1900, 240 });
    txtInfo_Adiconal = campo<QLineEdit>(this, u"txtInfo_Adiconal"_s, { xc, y, wl - xc + xr, 315 }, 8);

    y += passo;
    rotulo(this, u"Ref. do Fornecedor:"_s, { xr, y + 45, 1900, 240 });
    // The supplier reference is 2400 twips wide and limited to 20 characters.
    txtReferencia_Fornecedor = campo<QLineEdit>(this, u"txtReferencia_Fornecedor"_s, { xc, y, 2400, 315 }, 9);
    txtReferencia_Fornecedor->setMaxLength(20);
    colorir(txtReferencia_Fornecedor, kObrigatorio);

    // Right column: labels at 7140, fields at 9000, and widths of 13110 - 9000 = 4110, so every
    // field ends at 13110.
    constexpr int xr2 = 7140, xc2 = 9000, w2 = 13110 - xc2;
    y = 120;
    rotulo(this, u"Unidade Medida:"_s, { xr2, y + 45, 1900, 240 });
    cboUnidade = campo<QComboBox>(this, u"cboUnidade"_s, { xc2, y, w2, 315 }, 10);
    colorir(cboUnidade, kObrigatorio);

    y += passo;
    rotulo(this, u"Linha de Produto:"_s, { xr2, y + 45, 1900, 240 });
    cboLinhaProduto = campo<QComboBox>(this, u"cboLinhaProduto"_s, { xc2, y, w2, 315 }, 11);
    colorir(cboLinhaProduto, kObrigatorio);

    y += passo;
    // The cost label and box are kept in members so mostrar can show or hide them from
    // v.custo_visivel.
    lblCusto = rotulo(this, u"Custo do Produto:"_s, { xr2, y + 45, 1900, 240 });
    lblCusto->setObjectName(u"lblCusto"_s);
    txtCusto = campo<platform::ui::NumericEdit>(this, u"txtCusto"_s, { xc2, y, 1200, 315 }, 12);
    lblPreco = rotulo(this, u"Preço de Venda:"_s, { xc2 + 1320, y + 45, 1380, 240 });
    lblPreco->setObjectName(u"lblPreco"_s);
    // The price box starts at 9000 + 2760 = 11760 and is 4110 - 2760 = 1350 wide, ending at 13110
    // like the rest of the column.
    txtSell_Pric = campo<platform::ui::NumericEdit>(this, u"txtSell_Pric"_s, { xc2 + 2760, y, w2 - 2760, 315 }, 13);
    for (auto* l : { lblCusto, lblPreco }) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, kVermelho);
        l->setPalette(p);
    }
    for (auto* n : { txtCusto, txtSell_Pric }) {
        n->set_allow_negative(false);
        n->set_format(u"#,##0.00"_s);
        n->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // Cost starts hidden, and only values with custo_visivel set show it.
    lblCusto->hide();
    txtCusto->hide();

    y += passo;
    rotulo(this, u"Descrição do Produto:"_s, { xr2, y + 45, 1900, 240 });
    txtDesc_Prod = campo<QLineEdit>(this, u"txtDesc_Prod"_s, { xc2, y, w2, 315 }, 14);
    // Build_Description writes this field, so it is read-only.
    txtDesc_Prod->setReadOnly(true);
    txtDesc_Prod->setMaxLength(120);

    y += passo;
    rotulo(this, u"Descrição Técnica:"_s, { xr2, y + 45, 1900, 240 });
    // With setTabChangesFocus, Tab leaves this read-only box instead of being taken by it.
    txtDescricaoTecnica = campo<QPlainTextEdit>(this, u"txtDescricaoTecnica"_s, { xc2, y, w2, 1095 }, 15);
    txtDescricaoTecnica->setReadOnly(true);
    txtDescricaoTecnica->setTabChangesFocus(true);

    // The tab control itself has no tab index, so Enter and Esc inside its pages find their
    // control through the widgets' own indices.
    tabDescartavel = campo<platform::ui::TabControl>(this, u"tabDescartavel"_s, { 120, 3300, 12990, 5580 }, -1);
    tabDescartavel->add_tab(u"Foto do Produto"_s, build_pagina_foto());
    tabDescartavel->add_tab(u"Parâmetros Fiscais"_s, build_pagina_fiscal());
    tabDescartavel->select(0);
    // A clicked tab becomes the selected page through this connection.
    connect(tabDescartavel, &platform::ui::TabControl::tab_clicked, tabDescartavel, &platform::ui::TabControl::select);

    auto* linha = new QFrame(this);
    linha->setGeometry(px_rect(60, 8970, 13110, 135));
    linha->setFrameShape(QFrame::HLine);
    linha->setFrameShadow(QFrame::Sunken);

    // The buttons take tab indices 40 and 41, after every field on the screen.
    cmdClose = campo<QPushButton>(this, u"cmdClose"_s, { 9780, 9210, 1635, 495 }, 40);
    cmdClose->setText(u"&Salvar"_s);
    cmdCancelar = campo<QPushButton>(this, u"cmdCancelar"_s, { 11475, 9210, 1635, 495 }, 41);
    cmdCancelar->setText(u"&Fechar"_s);
    // With auto-default off, a focused button does not become the Enter target, and Enter stays
    // with eventFilter.
    for (auto* b : { cmdClose, cmdCancelar })
        b->setAutoDefault(false);

    // The natural tab order follows the tab indices.
    QList<QWidget*> ordem
        = { perFornecedor,       cboTipo_Produto, cboNome_Produto, txtAcabamento,    txtCubagem[0],
            txtCubagem[1],       txtCubagem[2],   cboDesigner,     txtInfo_Adiconal, txtReferencia_Fornecedor,
            cboUnidade,          cboLinhaProduto, txtCusto,        txtSell_Pric,     txtDesc_Prod,
            txtDescricaoTecnica, cmdClose,        cmdCancelar };
    // Each widget is chained to the one before it. The tab pages' controls are not in this list.
    for (qsizetype i = 1; i < ordem.size(); ++i)
        setTabOrder(ordem.at(i - 1), ordem.at(i));

    // The lookup's key, validity and mode are reference arguments, and perFornecedor_Lookup writes
    // them back to the field.
    connect(perFornecedor, &platform::ui::CodeDescriptionEdit::lookup, this,
            [this](QString& key, bool& valid, int& mode) { tratar([&] { perFornecedor_Lookup(key, valid, mode); }); });
    // A supplier change clears the guide lists directly, outside tratar.
    connect(perFornecedor, &platform::ui::CodeDescriptionEdit::changed, this,
            &frm_DirectSell_BELQON::perFornecedor_Changed);
    connect(cboTipo_Produto, &QComboBox::currentIndexChanged, this,
            [this] { tratar([this] { cboTipo_Produto_Click(); }); });
    // An index of -1 means no name is chosen, and nothing runs for it.
    connect(cboNome_Produto, &QComboBox::currentIndexChanged, this, [this](int indice) {
        if (indice >= 0)
            tratar([&] { cboNome_Produto_Click(cboNome_Produto->itemText(indice)); });
    });
    // Typing a name rebuilds the description at once, without choosing an item.
    connect(cboNome_Produto, &QComboBox::editTextChanged, this, &frm_DirectSell_BELQON::Build_Description);
    for (auto* t : { txtAcabamento, txtDimensoes, txtInfo_Adiconal })
        connect(t, &QLineEdit::textChanged, this, &frm_DirectSell_BELQON::Build_Description);
    // Each box change rebuilds txtDimensoes, and its textChanged in turn runs Build_Description.
    for (auto* c : txtCubagem)
        connect(c, &QLineEdit::textChanged, this, &frm_DirectSell_BELQON::txtCubagem_Change);
    // The technical description follows the description, as on the standard screen.
    connect(txtDesc_Prod, &QLineEdit::textChanged, this,
            [this](const QString& texto) { txtDescricaoTecnica->setPlainText(texto); });
    // This handler is not wrapped in tratar. The mostrar_lista call inside mostrar blocks this
    // list's signals, so showing the applied values does not run the handler again.
    connect(cboHistorico, &QComboBox::currentIndexChanged, this, [this](int indice) {
        // A fiscal history applies "SEMPRE" until the operator says otherwise; none clears it.
        encomenda::ValoresEncomenda v = valores();
        encomenda::Aplicar_Historico(v, indice);
        mostrar(v);
    });
    // cmdClose_Click wraps itself in tratar, so it is connected directly.
    connect(cmdClose, &QPushButton::clicked, this, &frm_DirectSell_BELQON::cmdClose_Click);
    connect(cmdCancelar, &QPushButton::clicked, this, [this] { tratar([this] { cmdCancelar_Click(); }); });

    // The screen sees every key before the field that has the focus.
    const QList<QWidget*> filhos = findChildren<QWidget*>();
    // Only children that exist now get the filter. Both tab pages are built above, and the lists'
    // inner line edits are children too, which is why eventFilter checks them.
    for (QWidget* filho : filhos)
        filho->installEventFilter(this);
}

QWidget* frm_DirectSell_BELQON::build_pagina_foto()
{
    auto* pagina = new QWidget;
    pagina->setObjectName(u"pagFoto"_s);
    auto* grupo = new QGroupBox(pagina);
    grupo->setObjectName(u"fraFoto"_s);
    grupo->setGeometry(px_rect(120, 60, 12720, 4950));

    for (int i = 0; i < 2; ++i) {
        // The two picture places sit side by side, at 1200 and 6960 twips.
        const int x = i == 0 ? 1200 : 6960;
        const QString n = u"(%1)"_s.arg(i);

        // Each place takes three tab indices, 50 + 3i to 52 + 3i: place 0 takes 50, 51 and 52, and
        // place 1 takes 53, 54 and 55.
        cmdFoto_Novo[i] = campo<QPushButton>(grupo, u"cmdFoto_Novo"_s + n, { x, 240, 375, 375 }, 50 + 3 * i);
        cmdFoto_Novo[i]->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
        cmdFoto_Novo[i]->setToolTip(u"Limpar a imagem"_s);
        cmdFoto_Abrir[i] = campo<QPushButton>(grupo, u"cmdFoto_Abrir"_s + n, { x + 420, 240, 375, 375 }, 51 + 3 * i);
        cmdFoto_Abrir[i]->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
        cmdFoto_Abrir[i]->setToolTip(u"Abrir uma imagem"_s);
        for (auto* b : { cmdFoto_Novo[i], cmdFoto_Abrir[i] })
            b->setAutoDefault(false);

        chkFoto_Redimensionar[i]
            = campo<QCheckBox>(grupo, u"chkFoto_Redimensionar"_s + n, { x + 900, 330, 3375, 225 }, 52 + 3 * i);
        chkFoto_Redimensionar[i]->setText(u" Redimensionar para caber na tela"_s);

        // The panel's size, 4500 x 3375, is the frame that kFitWidthTwips and kFitHeightTwips fit
        // inside.
        panImage[i] = campo<QFrame>(grupo, u"panImage"_s + n, { x, 690, 4500, 3375 }, -1);
        panImage[i]->setFrameShape(QFrame::Panel);
        panImage[i]->setFrameShadow(QFrame::Sunken);
        panImage[i]->setAutoFillBackground(true);

        // 3525 x 3060 is the label's empty size, which mostrar_foto restores when there is no
        // picture and no stretching.
        imgFoto[i] = campo<QLabel>(panImage[i], u"imgFoto"_s + n, { 75, 75, 3525, 3060 }, -1);
        imgFoto[i]->setAlignment(Qt::AlignLeft | Qt::AlignTop);

        lblFoto_Dimensao[i] = campo<QLabel>(grupo, u"lblFoto_Dimensao"_s + n, { x, 4140, 4500, 240 }, -1);
        lblFoto_Dimensao[i]->setText(kSemImagem);

        // Clearing a place runs outside tratar, while opening a file runs inside it. Toggling
        // stretching only redraws.
        connect(cmdFoto_Novo[i], &QPushButton::clicked, this, [this, i] { cmdFoto_Novo_Click(i); });
        connect(cmdFoto_Abrir[i], &QPushButton::clicked, this, [this, i] { tratar([&] { cmdFoto_Abrir_Click(i); }); });
        connect(chkFoto_Redimensionar[i], &QCheckBox::toggled, this, [this, i] { mostrar_foto(i); });
    }
    return pagina;
}

QWidget* frm_DirectSell_BELQON::build_pagina_fiscal()
{
    auto* pagina = new QWidget;
    pagina->setObjectName(u"pagFiscal"_s);
    auto* grupo = new QGroupBox(u"Parâmetros Fiscais"_s, pagina);
    grupo->setObjectName(u"fraFiscal"_s);
    grupo->setGeometry(px_rect(120, 60, 12720, 2850));

    // Each row points at the screen's member pointer, so the loop stores the widget it creates
    // straight into that member.
    struct Linha
    {
        QString rotulo_taxa;
        platform::ui::NumericEdit** taxa;
        const char* nome_taxa;
        QString rotulo_lista;
        const char* nome_lista;
    };
    // The last row has no list name: its right-hand field is the NCM masked edit.
    const Linha linhas[] = {
        { u"ICMS Alíquota Interna:"_s, &txtAliquota_ICMS, "txtAliquota_ICMS", u"Origem:"_s, "cboSituacao_Trib_A" },
        { u"ICMS Base de Cálculo:"_s, &txtBase_ICMS, "txtBase_ICMS", u"CST:"_s, "cboSituacao_Trib_B" },
        { u"IPI Alíquota:"_s, &txtAliquota_IPI, "txtAliquota_IPI", u"CST:"_s, "cboCST_IPI" },
        { u"PIS Alíquota:"_s, &txtAliquota_PIS, "txtAliquota_PIS", u"CST:"_s, "cboCST_PIS" },
        { u"COFINS Alíquota:"_s, &txtAliquota_COFINS, "txtAliquota_COFINS", u"CST:"_s, "cboCST_COFINS" },
        { u"ISSQN Alíquota:"_s, &txtTax3_Rate, "txtTax3_Rate", u"NCM:"_s, nullptr },
    };
    // listas matches the first five rows and is read only when a row has a list name, so row 5
    // never indexes past its five entries.
    QComboBox** listas[] = { &cboSituacao_Trib_A, &cboSituacao_Trib_B, &cboCST_IPI, &cboCST_PIS, &cboCST_COFINS };
    // Rows start at 300 twips and step 420. Each row takes two tab indices from 20: row i gets 20
    // + 2i and 21 + 2i, the NCM gets 31, and the history lists get 32 and 33.
    int y = 300;
    int tab = 20;
    for (int i = 0; i < 6; ++i, y += 420) {
        const Linha& l = linhas[i];
        rotulo(grupo, l.rotulo_taxa, { 240, y + 45, 2100, 240 });
        *l.taxa
            = campo<platform::ui::NumericEdit>(grupo, QString::fromLatin1(l.nome_taxa), { 2400, y, 1200, 315 }, tab++);
        (*l.taxa)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        rotulo(grupo, l.rotulo_lista, { 3900, y + 45, 900, 240 });
        if (l.nome_lista) {
            *listas[i] = campo<QComboBox>(grupo, QString::fromLatin1(l.nome_lista), { 4800, y, 7680, 315 }, tab++);
        } else {
            // The NCM field is built as an NcmEdit and kept through the MaskedEdit member.
            mskClass_Fiscal = new platform::ui::NcmEdit(grupo);
            mskClass_Fiscal->setObjectName(u"mskClass_Fiscal"_s);
            mskClass_Fiscal->setGeometry(px_rect(4800, y, 1500, 315));
            mskClass_Fiscal->setProperty("TabIndex", tab++);
        }
    }
    // The ISSQN rate is disabled from the start and takes no negatives.
    txtTax3_Rate->set_allow_negative(false);
    txtTax3_Rate->setEnabled(false);

    fraHistorico = new QGroupBox(u"Histórico ou Exceção Fiscal"_s, pagina);
    fraHistorico->setObjectName(u"fraHistorico"_s);
    fraHistorico->setGeometry(px_rect(120, 3000, 12720, 1260));
    cboHistorico = campo<QComboBox>(fraHistorico, u"cboHistorico"_s, { 240, 330, 12240, 315 }, tab++);
    cboHistorico_Usar = campo<QComboBox>(fraHistorico, u"cboHistorico_Usar"_s, { 240, 750, 4200, 315 }, tab++);
    return pagina;
}

// ---- load ----------------------------------------------------------------------------------

// ---- errors ------------------------------------------------------------------------------------

// One catch site per handler: the operator's action that started it shows the error box and the
// screen stays as it is. A rule reached from inside another (a list the rules fill choosing its
// only entry, the opener's load) lets its error go to that outer one, so the opener's own calls
// report to the opener.
void frm_DirectSell_BELQON::tratar(const std::function<void()>& passo)
{
    // Inside an action already running, the step runs bare and any exception goes to that outer
    // call.
    if (m_em_curso > 0) {
        passo();
        return;
    }
    // The counter is set back to zero, not decremented, both after a failure and after success.
    ++m_em_curso;
    try {
        passo();
    } catch (const std::exception& erro) {
        // The counter is cleared before the error box, so an action taken later starts as an outer
        // one.
        m_em_curso = 0;
        mod_Coletor::Exibir_Erro(erro);
        return;
    }
    m_em_curso = 0;
}

// Form_Load is not run through tratar, and the Em_Curso guard makes handlers it sets off let their
// errors reach the load's caller.
void frm_DirectSell_BELQON::Form_Load()
{
    const Em_Curso em_curso(m_em_curso);
    // The dimensions text is read-only and takes the background colour, and the descriptions are
    // coloured the same way after the values are shown.
    txtDimensoes->setReadOnly(true);
    colorir(txtDimensoes, kFundo);
    // Carregar_Tela fills the lists and defaults on the gathered copy, and mostrar shows the
    // result.
    encomenda::ValoresEncomenda v = valores();
    encomenda::Carregar_Tela(v, *this);
    mostrar(v);
    colorir(txtDesc_Prod, kFundo);
    colorir(txtDescricaoTecnica, kFundo);
}

// Loading a stored product follows the same pattern: gather, run the rule with the screen, show.
void frm_DirectSell_BELQON::KYXLoad(const QString& sProd_Pkey, bool bAlteracao_Descricao)
{
    const Em_Curso em_curso(m_em_curso);
    encomenda::ValoresEncomenda v = valores();
    encomenda::KYXLoad(v, sProd_Pkey, bAlteracao_Descricao, *this);
    mostrar(v);
}

// ---- what the opener sets --------------------------------------------------------------------

void frm_DirectSell_BELQON::set_Moty_Pkey(const QString& value)
{
    // Guarded like the load, so errors from the handlers it sets off reach the opener.
    const Em_Curso em_curso(m_em_curso);
    encomenda::ValoresEncomenda v = valores();
    encomenda::Aplicar_Moty_Pkey(v, value, *this);
    mostrar(v);
}

// This rule gets no screen and no guard, and only the values change.
void frm_DirectSell_BELQON::set_Sopo_Pkey(const QString& value)
{
    encomenda::ValoresEncomenda v = valores();
    encomenda::Aplicar_Sopo_Pkey(v, value);
    mostrar(v);
}

// setText here is not blocked, so the textChanged connection copies the text into the technical
// description as well.
void frm_DirectSell_BELQON::set_txtDesc_Prod(const QString& text)
{
    txtDesc_Prod->setText(text);
}

void frm_DirectSell_BELQON::set_mskClass_Fiscal(const QString& text)
{
    // The NCM goes through mod_Coletor's masked-text setter.
    mod_Coletor::Definir_Texto_Mascara(mskClass_Fiscal, text);
}

void frm_DirectSell_BELQON::Exibir()
{
    // Runs the screen through the platform's modal runner.
    platform::ui::run_modal(*this);
}

// ---- the guide ---------------------------------------------------------------------------------

void frm_DirectSell_BELQON::encher(QComboBox* lista, const QStringList& itens, bool selecionar_unico)
{
    {
        // Emptying and filling a list chooses nothing; only the selection below is a choice.
        const QSignalBlocker bloqueio(lista);
        // The blocker covers only the emptying and filling. The single-entry choice below is
        // outside it, so its currentIndexChanged runs the list's handler.
        lista->clear();
        adicionar_itens(lista, itens);
        // No item is chosen, and an editable list's typed text is cleared too.
        lista->setCurrentIndex(-1);
        if (lista->isEditable())
            lista->setEditText(QString());
    }
    // With selecionar_unico and exactly one entry, index 0 is chosen. For example, a guide
    // offering one type chooses it at once and runs cboTipo_Produto_Click.
    if (selecionar_unico && lista->count() == 1)
        lista->setCurrentIndex(0);
}

// Returns the whole entry with its hidden key, or an empty string when no type is chosen.
QString frm_DirectSell_BELQON::tipo_selecionado() const
{
    const int indice = cboTipo_Produto->currentIndex();
    return indice >= 0 ? item_inteiro(cboTipo_Produto, indice) : QString();
}

QString frm_DirectSell_BELQON::fornecedor_guia() const
{
    // The guide is keyed from the supplier code as the field holds it now.
    return encomenda::Chave_Fornecedor(perFornecedor->Code());
}

// Consultar_Fornecedor receives the field's state and the key. Code and description are read back
// from that struct afterwards, then written to the field and the reference arguments.
void frm_DirectSell_BELQON::perFornecedor_Lookup(QString& key, bool& valid, int& mode)
{
    disposable_products::CampoCodigoDescricao fornecedor { perFornecedor->Code(), perFornecedor->Description(), key,
                                                           perFornecedor->CodeLength(), perFornecedor->isEnabled() };
    const disposable_products::Consulta consulta = disposable_products::Consultar_Fornecedor(fornecedor, mode, *this);
    // A code that is empty or all zeros after a valid query stands for no supplier.
    const bool zeros = consulta.valido
        && (fornecedor.codigo.isEmpty() || encomenda::Codigo_So_Zeros(fornecedor.codigo, perFornecedor->CodeLength()));
    perFornecedor->setCode(fornecedor.codigo);
    perFornecedor->setDescription(fornecedor.descricao);
    key = consulta.chave;
    valid = consulta.valido;

    // The supplier's guide decides what the type list offers.
    encher(cboTipo_Produto, {}, false);
    if (zeros) {
        // A supplier of zeros stands for none: no type can be chosen until another is looked up.
        perFornecedor->setCode(QString());
        m_modo_guia = false;
        return;
    }
    // Guide mode holds when the guide has entries for this key. Outside it, the types load with an
    // empty supplier key.
    m_modo_guia = encomenda::Contar_Guia(key) > 0;
    Load_Product_Types(m_modo_guia ? key : QString());
}

// ExpireCheck and the cleared lists make the next confirmation run the lookup again.
void frm_DirectSell_BELQON::perFornecedor_Changed()
{
    // A changed supplier drops what its guide offered; the designer and the texts stay. The code
    // confirmed again, even unchanged, brings the guide back.
    perFornecedor->ExpireCheck();
    encher(cboTipo_Produto, {}, false);
    encher(cboNome_Produto, {}, false);
    encher(cboLinhaProduto, {}, false);
}

void frm_DirectSell_BELQON::Load_Product_Types(const QString& sDist_Pkey)
{
    // A single offered type is chosen at once.
    encher(cboTipo_Produto, encomenda::Tipos_Produto(sDist_Pkey), true);
}

// Lines are cleared first. Without a chosen type, names and designers are left alone, and only the
// description is rebuilt.
void frm_DirectSell_BELQON::cboTipo_Produto_Click()
{
    encher(cboLinhaProduto, {}, false);
    // Outside guide mode the lines come from the general list. In guide mode they wait for the
    // chosen name.
    if (cboTipo_Produto->currentIndex() >= 0) {
        if (!m_modo_guia)
            encher(cboLinhaProduto, encomenda::Linhas_Produto(), true);
        // The designers are emptied before the names are filled: a guide that offers one name
        // chooses it at once, and the lines and designers that name brings must stay.
        encher(cboDesigner, {}, false);
        encher(cboNome_Produto, {}, false);
        // The guide's names depend on supplier and type. Outside the guide, the designers offered
        // are earlier ones and the name list stays empty for typing.
        if (m_modo_guia)
            encher(cboNome_Produto, encomenda::Nomes_Guia(fornecedor_guia(), tipo_selecionado()), true);
        else
            encher(cboDesigner, encomenda::Designers_Anteriores(), true);
    }
    // Rebuilt even with no type, so a cleared type leaves the description.
    Build_Description();
}

void frm_DirectSell_BELQON::cboNome_Produto_Click(const QString& nome)
{
    // In guide mode the lines depend on the supplier, type and name, and the designers on the
    // supplier and type. Outside it both lists are the general ones. A single entry is chosen in
    // either case.
    encher(cboLinhaProduto,
           m_modo_guia ? encomenda::Linhas_Guia(fornecedor_guia(), tipo_selecionado(), nome)
                       : encomenda::Linhas_Produto(),
           true);
    encher(cboDesigner,
           m_modo_guia ? encomenda::Designers_Guia(fornecedor_guia(), tipo_selecionado())
                       : encomenda::Designers_Anteriores(),
           true);
    Build_Description();
}

// The type is passed as the whole entry with its key, and the name as the list's current text,
// typed or chosen.
void frm_DirectSell_BELQON::Build_Description()
{
    const encomenda::Textos textos
        = encomenda::Montar_Descricao(tipo_selecionado(), cboNome_Produto->currentText(), txtDimensoes->text(),
                                      txtAcabamento->text(), txtInfo_Adiconal->text());
    // Setting the description fires the connection that copies it into the technical description,
    // so the next line must come after it for the rule's technical text to stay.
    txtDesc_Prod->setText(textos.descricao);
    txtDescricaoTecnica->setPlainText(textos.descricao_tecnica);
}

// Rebuilt from all three boxes. The comparison avoids a textChanged, and with it a description
// rebuild, when the result is the same.
void frm_DirectSell_BELQON::txtCubagem_Change()
{
    // Rebuilt from all three values, so a value set to 0 leaves the text at once.
    const QString dimensoes
        = encomenda::Montar_Dimensoes(txtCubagem[0]->text(), txtCubagem[1]->text(), txtCubagem[2]->text());
    if (dimensoes != txtDimensoes->text())
        txtDimensoes->setText(dimensoes);
}

// ---- keys and activation ---------------------------------------------------------------------

bool frm_DirectSell_BELQON::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses are handled, and every other event goes to QDialog.
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto* tecla = static_cast<QKeyEvent*>(event);

    // In guide mode the name is only chosen, and so is the designer when the guide gives one.
    if (m_modo_guia && escreve(tecla)) {
        if (watched == cboNome_Produto || watched == cboNome_Produto->lineEdit())
            return true;
        if ((watched == cboDesigner || watched == cboDesigner->lineEdit()) && cboDesigner->count() > 0)
            return true;
    }

    // Past this point only Enter and Esc are handled, and other keys go on as usual.
    const bool enter = tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
    const bool esc = tecla->key() == Qt::Key_Escape;
    if (!enter && !esc)
        return QDialog::eventFilter(watched, event);
    // A key inside an open list is the list's.
    if (auto* w = qobject_cast<QWidget*>(watched); !w || w->window() != this)
        return QDialog::eventFilter(watched, event);

    // The control of the screen that holds the key (the code box of a field is the field).
    QWidget* controle = qobject_cast<QWidget*>(watched);
    // The climb stops at the first widget carrying TabIndex. A supplier's code box thus becomes
    // perFornecedor, and a list's line edit becomes the list.
    while (controle && controle != this && !controle->property("TabIndex").isValid())
        controle = controle->parentWidget();
    // A key with no such control, or one that reached the dialog itself, moves no focus.
    if (!controle || controle == this)
        controle = nullptr;

    // Enter is always consumed. It moves to the next control, except on the price and where no
    // control was found.
    if (enter) {
        // Nothing saves on Enter here, not even the price.
        if (controle != txtSell_Pric && controle)
            mod_Coletor::Mover_Foco(this, controle, mod_Coletor::FOCO_PROXIMO, true);
        return true;
    }
    // Esc on the description closes the screen without the question that the Fechar button asks,
    // and marks no success.
    if (controle == txtDesc_Prod) {
        m_sucess = false;
        reject();
        return true;
    }
    // Esc elsewhere moves to the previous control, and is consumed even with no control.
    if (controle)
        mod_Coletor::Mover_Foco(this, controle, mod_Coletor::FOCO_ANTERIOR, true);
    return true;
}

// QDialog would press the default button on Enter and reject on Esc, and both keys are kept from
// it.
void frm_DirectSell_BELQON::keyPressEvent(QKeyEvent* event)
{
    // Enter and Esc are the screen's own (above), never the dialog's default buttons.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

// Every showing starts on the picture page.
void frm_DirectSell_BELQON::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    tabDescartavel->select(0);
}

// When ShowFactory is set, every activation puts the focus on the type list, returning from a
// message box included.
bool frm_DirectSell_BELQON::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && m_show_factory)
        cboTipo_Produto->setFocus(Qt::ActiveWindowFocusReason);
    return QDialog::event(event);
}

// ---- buttons -------------------------------------------------------------------------------

void frm_DirectSell_BELQON::cmdCancelar_Click()
{
    if (!Perguntar(u"Confirma desistência?"_s))
        return;
    m_sucess = false;
    reject();
}

// The rule validates, asks and saves on the gathered copy. The result is shown back before the
// success flag read from mostrar decides whether the dialog closes.
void frm_DirectSell_BELQON::cmdClose_Click()
{
    tratar([this] {
        encomenda::ValoresEncomenda v = valores();
        encomenda::cmdClose_Click(v, *this);
        mostrar(v);
        if (m_sucess)
            accept();
    });
}

// The rule's copy is not shown back, so anything it changes stays off the screen.
bool frm_DirectSell_BELQON::ValuesValidation()
{
    encomenda::ValoresEncomenda v = valores();
    return encomenda::ValuesValidation(v, *this);
}

// Unlike ValuesValidation, the saved copy is shown back, so the key and flags it set reach the
// members.
bool frm_DirectSell_BELQON::KYXSave()
{
    encomenda::ValoresEncomenda v = valores();
    const bool gravou = encomenda::KYXSave(v, *this);
    mostrar(v);
    return gravou;
}

// ---- pictures ------------------------------------------------------------------------------

void frm_DirectSell_BELQON::cmdFoto_Novo_Click(int i)
{
    m_picture[i] = QImage();
    m_bytes[i].clear();
    m_tag[i] = disposable_products::kTagExcluir;
    lblFoto_Dimensao[i]->setText(u"Dimensões: 0 x 0"_s);
    mostrar_foto(i);
}

void frm_DirectSell_BELQON::cmdFoto_Abrir_Click(int i)
{
    // A cancelled or failed choice leaves the place as it was: it is no request to clear it.
    const std::optional<QString> escolhido = platform::ui::file_dialog().open_file(
        this, u"Procurar foto ou imagem de produto..."_s, mod_Coletor::Pasta_Programa(),
        u"Arquivos de Imagens (JPEG ou BITMAP)|*.bmp;*.jpg"_s);
    // A cancelled dialog or a path that is not a file changes nothing.
    if (!escolhido || !QFileInfo(*escolhido).isFile())
        return;

    // While the resize runs the screen waits; the resizer bounds that wait itself.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString redimensionado = m_redimensionador->Resize_Image(*escolhido);
    QApplication::restoreOverrideCursor();
    // A resized file is listed once, so the destructor removes it once.
    if (!redimensionado.isEmpty() && !m_redimensionados.contains(redimensionado))
        m_redimensionados << redimensionado;
    // An empty result from the resizer means the chosen file itself is read.
    const QString arquivo = redimensionado.isEmpty() ? QFileInfo(*escolhido).absoluteFilePath() : redimensionado;

    QImageReader leitor(arquivo);
    // Orientation metadata is ignored, so the width and height shown are those of the stored
    // pixels.
    leitor.setAutoTransform(false);
    const QImage imagem = leitor.read();
    // An image that does not decode leaves the place as it was, and the reader's error goes with
    // the warning.
    if (imagem.isNull()) {
        Avisar(kImagemInvalida + u"\n\n"_s + leitor.errorString());
        return;
    }
    // The bytes are cleared, and the tag carries the file's path for this place in the values.
    m_picture[i] = imagem;
    m_bytes[i].clear();
    m_tag[i] = arquivo;
    // The label shows the read image's size in pixels, for example "Dimensões: 800 x 600 Pixels".
    lblFoto_Dimensao[i]->setText(u"Dimensões: %1 x %2 Pixels"_s.arg(imagem.width()).arg(imagem.height()));
    mostrar_foto(i);
}

// Stretched, the label takes the fitted size. Unstretched, it takes the picture's own size, and a
// child larger than the panel is clipped by it. Empty, it returns to 3525 x 3060.
void frm_DirectSell_BELQON::mostrar_foto(int i)
{
    QLabel* img = imgFoto[i];
    const bool esticar = chkFoto_Redimensionar[i]->isChecked();
    img->setScaledContents(esticar);
    if (m_picture[i].isNull())
        img->clear();
    else
        img->setPixmap(QPixmap::fromImage(m_picture[i]));
    if (esticar)
        img->resize(px(kFitWidthTwips), px(kFitHeightTwips));
    else if (!m_picture[i].isNull())
        img->resize(m_picture[i].size()); // unstretched, the picture's own size
    else
        img->resize(px(3525), px(3060));
}

// ---- messages and searches -------------------------------------------------------------------

void frm_DirectSell_BELQON::Avisar(const QString& texto)
{
    dialogos_descartavel::avisar(this, texto);
}

void frm_DirectSell_BELQON::Avisar_Critico(const QString& texto)
{
    dialogos_descartavel::avisar_critico(this, texto);
}

void frm_DirectSell_BELQON::Exibir_Erro(const platform::Error& erro)
{
    mod_Coletor::Exibir_Erro(erro);
}

bool frm_DirectSell_BELQON::Perguntar(const QString& texto)
{
    return dialogos_descartavel::perguntar(this, texto);
}

disposable_products::TelaDirectSell::Resposta frm_DirectSell_BELQON::Perguntar_Sim_Nao_Cancelar(const QString& texto)
{
    // The save button is disabled while the operator decides; the values show it again after.
    cmdClose->setEnabled(false);
    return dialogos_descartavel::perguntar_sim_nao_cancelar(this, texto);
}

QString frm_DirectSell_BELQON::Pesquisa_Generica(const QString& tabela, const QString& campo_pesquisa,
                                                 const QString& campo_retorno, const QString& condicao,
                                                 const QString& complemento, const QString& titulo)
{
    return dialogos_descartavel::pesquisa_generica(tabela, campo_pesquisa, campo_retorno, condicao, complemento,
                                                   titulo);
}

QString frm_DirectSell_BELQON::Pesquisa_Fornecedor()
{
    return dialogos_descartavel::pesquisa_fornecedor();
}

QString frm_DirectSell_BELQON::Pesquisa_Cliente()
{
    return dialogos_descartavel::pesquisa_cliente();
}

// ---- the guide's steps for the rules ---------------------------------------------------------

void frm_DirectSell_BELQON::Validar_Fornecedor(encomenda::ValoresEncomenda& v)
{
    mostrar(v);
    perFornecedor->ForceSearch(1);
    v = valores();
}

// The handler runs directly, not through tratar, so its errors reach the rule that called it.
void frm_DirectSell_BELQON::Tipo_Escolhido(encomenda::ValoresEncomenda& v)
{
    mostrar(v);
    cboTipo_Produto_Click();
    v = valores();
}

// The name passed is the list's current text as mostrar left it.
void frm_DirectSell_BELQON::Nome_Escolhido(encomenda::ValoresEncomenda& v)
{
    mostrar(v);
    cboNome_Produto_Click(cboNome_Produto->currentText());
    v = valores();
}

// ---- values and controls ---------------------------------------------------------------------

namespace {

// Keeps whole entries with their keys and the current index, which is -1 when none is chosen.
disposable_products::Lista lista_de(const QComboBox* combo)
{
    disposable_products::Lista lista;
    for (int i = 0; i < combo->count(); ++i)
        lista.itens << item_inteiro(combo, i);
    lista.indice = combo->currentIndex();
    return lista;
}

QStringList itens_de(const QComboBox* combo)
{
    return lista_de(combo).itens;
}

// Shown as the values hold it, choosing nothing: the rules have already run.
void mostrar_lista(QComboBox* combo, const disposable_products::Lista& lista)
{
    // The list is rebuilt only when its entries differ, and the blocker keeps the handlers from
    // treating the shown index as a choice.
    const QSignalBlocker bloqueio(combo);
    if (itens_de(combo) != lista.itens) {
        combo->clear();
        adicionar_itens(combo, lista.itens);
    }
    combo->setCurrentIndex(lista.selecionado() ? lista.indice : -1);
}

// The current item is kept only if its text equals the values' text. Otherwise no item is chosen
// and the text stands as typed: "Caixa" chosen with values "Caixa" stays chosen, while values
// "Caixa 2" leave index -1 with that text.
void mostrar_editavel(QComboBox* combo, const QStringList& itens, const QString& texto)
{
    const QSignalBlocker bloqueio(combo);
    if (itens_de(combo) != itens) {
        combo->clear();
        adicionar_itens(combo, itens);
    }
    const int indice
        = combo->currentIndex() >= 0 && combo->itemText(combo->currentIndex()) == texto ? combo->currentIndex() : -1;
    combo->setCurrentIndex(indice);
    combo->setEditText(texto);
}

// Setting only on a difference leaves the cursor and the undo history alone when nothing changed.
void mostrar_texto(QLineEdit* campo, const QString& texto)
{
    const QSignalBlocker bloqueio(campo);
    if (campo->text() != texto)
        campo->setText(texto);
}

// Compared with the box's text before the blocker. Blank or all-space text becomes an empty
// QVariant, and anything else is handed to set_value as given.
void mostrar_numero(platform::ui::NumericEdit* campo, const QString& texto)
{
    if (campo->text() == texto)
        return;
    const QSignalBlocker bloqueio(campo);
    campo->set_value(texto.trimmed().isEmpty() ? QVariant() : QVariant(texto));
}

// Keeps only the ASCII digits, in order: "1234.56.78" gives "12345678".
QString digitos(const QString& texto)
{
    QString d;
    for (const QChar c : texto)
        if (c >= u'0' && c <= u'9')
            d += c;
    return d;
}

} // namespace

// A snapshot with no side effects: the members, the controls' texts and lists, and each picture's
// bytes and tag. The decoded images stay behind.
encomenda::ValoresEncomenda frm_DirectSell_BELQON::valores() const
{
    encomenda::ValoresEncomenda v;
    v.CurrentKey = m_current_key;
    v.Sucess = m_sucess;
    v.ShowFactory = m_show_factory;
    // Saving's state comes from the button itself, which Perguntar_Sim_Nao_Cancelar and mostrar
    // both set.
    v.salvar_habilitado = cmdClose->isEnabled();
    v.modo_guia = m_modo_guia;
    v.Moty_Pkey = m_moty_pkey;
    v.Sopo_Pkey = m_sopo_pkey;

    v.perFornecedor = { perFornecedor->Code(), perFornecedor->Description(), perFornecedor->Key(),
                        perFornecedor->CodeLength(), perFornecedor->isEnabled() };
    v.cboTipo_Produto = lista_de(cboTipo_Produto);
    // The name and designer lists are editable, so their entries and current text go separately
    // and no index does.
    v.cboNome_Produto_itens = itens_de(cboNome_Produto);
    v.cboNome_Produto = cboNome_Produto->currentText();
    v.txtAcabamento = txtAcabamento->text();
    for (int i = 0; i < 3; ++i)
        v.txtCubagem[i] = txtCubagem[i]->text();
    v.txtDimensoes = txtDimensoes->text();
    v.cboDesigner_itens = itens_de(cboDesigner);
    v.cboDesigner = cboDesigner->currentText();
    v.txtInfo_Adiconal = txtInfo_Adiconal->text();
    v.txtReferencia_Fornecedor = txtReferencia_Fornecedor->text();
    v.cboUnidade = lista_de(cboUnidade);
    v.cboLinhaProduto = lista_de(cboLinhaProduto);
    v.txtCusto = txtCusto->text();
    // isHidden is the widget's own flag, so the answer holds even while the dialog is not shown.
    v.custo_visivel = !txtCusto->isHidden();
    v.txtSell_Pric = txtSell_Pric->text();
    v.preco_visivel = !txtSell_Pric->isHidden();
    v.txtDesc_Prod = txtDesc_Prod->text();
    v.txtDescricaoTecnica = txtDescricaoTecnica->toPlainText();

    v.txtAliquota_ICMS = txtAliquota_ICMS->text();
    v.txtBase_ICMS = txtBase_ICMS->text();
    v.txtAliquota_IPI = txtAliquota_IPI->text();
    v.txtAliquota_PIS = txtAliquota_PIS->text();
    v.txtAliquota_COFINS = txtAliquota_COFINS->text();
    v.txtTax3_Rate = txtTax3_Rate->text();
    v.cboSituacao_Trib_A = lista_de(cboSituacao_Trib_A);
    v.cboSituacao_Trib_B = lista_de(cboSituacao_Trib_B);
    v.cboCST_IPI = lista_de(cboCST_IPI);
    v.cboCST_PIS = lista_de(cboCST_PIS);
    v.cboCST_COFINS = lista_de(cboCST_COFINS);
    v.mskClass_Fiscal = mskClass_Fiscal->Text();
    v.cboHistorico = lista_de(cboHistorico);
    v.cboHistorico_Usar = lista_de(cboHistorico_Usar);
    v.historico_habilitado = fraHistorico->isEnabled();

    // Only the bytes and the tag go to the rules, and a picture opened from a file has empty
    // bytes.
    for (int i = 0; i < 2; ++i)
        v.imgFoto[i] = { m_bytes[i], m_tag[i] };
    return v;
}

void frm_DirectSell_BELQON::mostrar(const encomenda::ValoresEncomenda& v)
{
    m_current_key = v.CurrentKey;
    m_sucess = v.Sucess;
    m_show_factory = v.ShowFactory;
    // The button follows salvar_habilitado, and this is where a save disabled during a question
    // comes back.
    cmdClose->setEnabled(v.salvar_habilitado);
    m_modo_guia = v.modo_guia;
    m_moty_pkey = v.Moty_Pkey;
    m_sopo_pkey = v.Sopo_Pkey;

    {
        // With its signals blocked, showing a supplier does not run perFornecedor_Changed, which
        // would clear the guide lists.
        const QSignalBlocker bloqueio(perFornecedor);
        if (perFornecedor->Code() != v.perFornecedor.codigo)
            perFornecedor->setCode(v.perFornecedor.codigo);
        if (perFornecedor->Description() != v.perFornecedor.descricao)
            perFornecedor->setDescription(v.perFornecedor.descricao);
        perFornecedor->setEnabled(v.perFornecedor.habilitado);
    }
    mostrar_lista(cboTipo_Produto, v.cboTipo_Produto);
    mostrar_editavel(cboNome_Produto, v.cboNome_Produto_itens, v.cboNome_Produto);
    mostrar_texto(txtAcabamento, v.txtAcabamento);
    for (int i = 0; i < 3; ++i)
        mostrar_numero(txtCubagem[i], v.txtCubagem[i]);
    mostrar_texto(txtDimensoes, v.txtDimensoes);
    mostrar_editavel(cboDesigner, v.cboDesigner_itens, v.cboDesigner);
    mostrar_texto(txtInfo_Adiconal, v.txtInfo_Adiconal);
    mostrar_texto(txtReferencia_Fornecedor, v.txtReferencia_Fornecedor);
    mostrar_lista(cboUnidade, v.cboUnidade);
    mostrar_lista(cboLinhaProduto, v.cboLinhaProduto);
    mostrar_numero(txtCusto, v.txtCusto);
    // Each label follows its box's visibility.
    lblCusto->setHidden(!v.custo_visivel);
    txtCusto->setHidden(!v.custo_visivel);
    mostrar_numero(txtSell_Pric, v.txtSell_Pric);
    lblPreco->setHidden(!v.preco_visivel);
    txtSell_Pric->setHidden(!v.preco_visivel);
    {
        // Blocked so the copying connection does not overwrite the technical description, which is
        // set on its own below.
        const QSignalBlocker bloqueio(txtDesc_Prod);
        txtDesc_Prod->setText(v.txtDesc_Prod);
    }
    if (txtDescricaoTecnica->toPlainText() != v.txtDescricaoTecnica)
        txtDescricaoTecnica->setPlainText(v.txtDescricaoTecnica);

    mostrar_numero(txtAliquota_ICMS, v.txtAliquota_ICMS);
    mostrar_numero(txtBase_ICMS, v.txtBase_ICMS);
    mostrar_numero(txtAliquota_IPI, v.txtAliquota_IPI);
    mostrar_numero(txtAliquota_PIS, v.txtAliquota_PIS);
    mostrar_numero(txtAliquota_COFINS, v.txtAliquota_COFINS);
    mostrar_numero(txtTax3_Rate, v.txtTax3_Rate);
    mostrar_lista(cboSituacao_Trib_A, v.cboSituacao_Trib_A);
    mostrar_lista(cboSituacao_Trib_B, v.cboSituacao_Trib_B);
    mostrar_lista(cboCST_IPI, v.cboCST_IPI);
    mostrar_lista(cboCST_PIS, v.cboCST_PIS);
    mostrar_lista(cboCST_COFINS, v.cboCST_COFINS);
    // Compared with the masked text, and set with the digits alone so the mask places the
    // separators.
    if (mskClass_Fiscal->Text() != v.mskClass_Fiscal)
        mod_Coletor::Definir_Texto_Mascara(mskClass_Fiscal, digitos(v.mskClass_Fiscal));
    mostrar_lista(cboHistorico, v.cboHistorico);
    mostrar_lista(cboHistorico_Usar, v.cboHistorico_Usar);
    // The usage list is enabled only when a history entry past the first is chosen.
    cboHistorico_Usar->setEnabled(v.cboHistorico.indice > 0);
    fraHistorico->setEnabled(v.historico_habilitado);

    for (int i = 0; i < 2; ++i) {
        // The tag is always taken from the values, while the picture is reloaded only when the
        // bytes differ.
        m_tag[i] = v.imgFoto[i].tag;
        if (m_bytes[i] != v.imgFoto[i].imagem) {
            // A stored picture that does not load leaves the place as it was.
            m_bytes[i] = v.imgFoto[i].imagem;
            QImage imagem;
            // Empty bytes give a null image and clear the place. Bytes that do not decode are kept
            // in m_bytes, but the old picture stays on screen.
            if (m_bytes[i].isEmpty() || imagem.loadFromData(m_bytes[i]))
                m_picture[i] = imagem;
            mostrar_foto(i);
        }
    }
}
