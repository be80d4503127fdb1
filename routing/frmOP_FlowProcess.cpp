/*
 * A dialog that builds a batch's routing sheet from the critical routes of the products in an
 * order. The upper half lists the order's products that have a route and, for the highlighted
 * product, that route's activities filtered by route group; the user checks activities and carries
 * them to the sheet. The lower half shows the sheet's rows in a ReportGrid, filtered by product,
 * where rows are moved, deleted, reset, given other equipment or printed. Every write goes through
 * the ficha_circulante functions and is followed by a reload of the filter and the grid. The
 * constructor fills only the group combo; KYXLoad loads the order.
 */
#include "routing/frmOP_FlowProcess.h"

#include "core/mod_Coletor.h"
#include "core/mod_Coletor_Conversoes.h"
#include "core/mod_Coletor_Screen.h"
#include "core/valores.h"
#include "platform/Format.h"
#include "platform/ui/ReportGrid.h"
#include "platform/ui/modal.h"
#include "reports/Cls_CodeJock.h"
#include "reports/Cls_CodeJock_Report.h"
#include "reports/Cls_Crystal.h"
#include "routing/Editor_Ficha.h"
#include "routing/Ficha_Circulante_Leitura.h"
#include "routing/frmSelecao_Equipamento.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStyle>
#include <QTreeWidget>
#include <bit>
#include <unordered_map>

using namespace ficha_circulante;

namespace {

// This is the window title and also the start of the print preview's title.
const QString kCaption = QStringLiteral("Ficha Circulante");
// The format name passed to format_value for every time value and total shown on this screen.
const QString kStandard = QStringLiteral("STANDARD");

// Columns of the sheet grid.
enum Coluna : qint16 {
    // These values are the item indices inside each record. The ranges ColProduto..ColId and
    // ColPkey..ColPrfl are walked by loops, so each range must stay contiguous.
    ColProduto = 0,
    ColSeq,
    ColAtividade,
    ColEquipamento,
    ColTempo,
    ColId,
    ColPkey,
    ColOuqu,
    ColOper,
    ColPrfl,
    ColOrdem
};

// Sub-items of the route list.
enum SubItem { SubCodigo = 0, SubDescricao, SubTempo, SubOuqu, SubOper, SubProduto, SubPrfl };

// Positions in twips on the suite's form, here in pixels.
QRect twips(int left, int top, int width, int height)
{
    // Integer division by 15 turns twips into pixels at 96 dots per inch. For example, 13905
    // becomes 927.
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

QLabel* rotulo(QWidget* parent, const QString& texto, int left, int top, bool negrito = false)
{
    auto* label = new QLabel(texto, parent);
    label->move(left / 15, top / 15 + 2);
    label->adjustSize();
    if (negrito) {
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
        // A second adjustSize is needed because the bold face is wider than the regular one.
        label->adjustSize();
    }
    return label;
}

QPushButton* botao(QWidget* parent, const char* nome, const QString& texto, QRect geometria)
{
    auto* b = new QPushButton(texto, parent);
    b->setObjectName(QString::fromLatin1(nome));
    b->setGeometry(geometria);
    // No button is the screen's default: Enter in a list keeps its own meaning instead of
    // pressing the first button ("&Marcar Todos"), and on a focused button presses that one.
    b->setAutoDefault(false);
    return b;
}

QLabel* painel(QWidget* parent, const QString& texto, QRect geometria)
{
    auto* p = new QLabel(texto, parent);
    p->setGeometry(geometria);
    p->setFrameShape(QFrame::Panel);
    p->setFrameShadow(QFrame::Raised);
    p->setAlignment(Qt::AlignCenter);
    return p;
}

QLineEdit* campo(QWidget* parent, const char* nome, QRect geometria)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(nome));
    e->setGeometry(geometria);
    // These fields are display-only and are filled through the public setters.
    e->setReadOnly(true);
    e->setFrame(false);
    return e;
}

} // namespace

// Only std::exception is caught. Clearing m_carregando lets Selecao_Ficha run again after a load
// that failed partway, and the cursor is restored before the error is shown.
template <typename F> void frmOP_FlowProcess::proteger(F&& f)
{
    try {
        f();
    } catch (const std::exception& erro) {
        m_carregando = false;
        mod_Coletor::Cursor_Padrao();
        mod_Coletor::Exibir_Erro(erro);
    }
}

frmOP_FlowProcess::frmOP_FlowProcess(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOP_FlowProcess"));
    setWindowTitle(kCaption);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The size converts to 927 by 572 pixels.
    setFixedSize(13905 / 15, 8580 / 15);
    setAutoFillBackground(true);
    QPalette fundo = palette();
    fundo.setColor(QPalette::Window, QColor(0xBF, 0xDB, 0xFF)); // &H00FFDBBF&
    setPalette(fundo);
    // Tahoma 8.25 points, as the suite's forms are drawn at 96 dots per inch: 11 pixels; where
    // it is missing, a face of its width, so that the captions fit the suite's places.
    QFont fonte;
    fonte.setFamilies({ QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial") });
    fonte.setPixelSize(11);
    setFont(fonte);

    rotulo(this, QStringLiteral("Cliente:"), 120, 180, true);
    m_ttxtCliente = campo(this, "ttxtCliente", twips(840, 120, 8895, 315));
    rotulo(this, QStringLiteral("UF:"), 9840, 180, true);
    m_txtUF = campo(this, "txtUF", twips(10200, 120, 555, 315));
    rotulo(this, QStringLiteral("Pedido de Venda:"), 10860, 180, true);
    m_ttxtPedidoVenda = campo(this, "ttxtPedidoVenda", twips(12360, 120, 1455, 315));

    auto* grpRotas = new QGroupBox(QStringLiteral("Rotas Críticas Disponíveis"), this);
    grpRotas->setGeometry(twips(60, 540, 13755, 2955));
    painel(grpRotas, QStringLiteral("Rotas Disponíveis Para"), twips(0, 240, 5175, 315));
    lvwItens = new QTreeWidget(grpRotas);
    lvwItens->setObjectName(QStringLiteral("lvwItens"));
    lvwItens->setGeometry(twips(0, 600, 5175, 2295));
    lvwItens->setRootIsDecorated(false);
    lvwItens->setHeaderLabels({ QStringLiteral("Fluxo Para"), QStringLiteral("prod_pkey") });
    // The hidden column holds the product key that the handlers read with text(1).
    lvwItens->setColumnHidden(1, true);
    painel(grpRotas, QStringLiteral("Atividades da Rota"), twips(5220, 240, 2115, 315));
    lvwOperacoes = new QTreeWidget(grpRotas);
    lvwOperacoes->setObjectName(QStringLiteral("lvwOperacoes"));
    lvwOperacoes->setGeometry(twips(5220, 600, 7095, 1935));
    lvwOperacoes->setRootIsDecorated(false);
    lvwOperacoes->setHeaderLabels({ QStringLiteral("Sequ"), QStringLiteral("Operação"), QStringLiteral("Tempo Padrão"),
                                    QStringLiteral("ouqu_pkey"), QStringLiteral("oper_pkey"),
                                    QStringLiteral("prod_pkey"), QStringLiteral("prfl_pkey") });
    // The key sub-items stay in the items as text and are only hidden from view.
    for (int c = SubOuqu; c <= SubPrfl; ++c)
        lvwOperacoes->setColumnHidden(c, true);
    lvwOperacoes->setColumnWidth(SubCodigo, 60);
    lvwOperacoes->setColumnWidth(SubDescricao, 280);
    rotulo(grpRotas, QStringLiteral("Exibir Rotas do Grupo:"), 7440, 300, true);
    cboGrupo = new QComboBox(grpRotas);
    cboGrupo->setObjectName(QStringLiteral("cboGrupo"));
    cboGrupo->setGeometry(twips(9360, 240, 4395, 315));
    auto* cmdMarcar
        = botao(grpRotas, "cmdMarcar_Desmarcar_0", QStringLiteral("&Marcar Todos"), twips(5220, 2580, 1275, 315));
    auto* cmdDesmarcar
        = botao(grpRotas, "cmdMarcar_Desmarcar_1", QStringLiteral("&Desmarcar Todos"), twips(6540, 2580, 1500, 315));
    rotulo(grpRotas, QStringLiteral("Total de Minutos Previstos:"), 8580, 2640, true);
    // This caption shows until Totalizar_Minutos writes the first total.
    panTotal_Oper_Minutos = painel(grpRotas, QStringLiteral("0,00"), twips(10980, 2580, 1335, 315));
    panTotal_Oper_Minutos->setObjectName(QStringLiteral("panTotal_Oper_Minutos"));
    // On two lines, as the suite's button wraps it: on one the caption does not fit the width.
    auto* cmdRemover
        = botao(grpRotas, "cmdRemover", QStringLiteral("&Remover\nAtividade"), twips(12360, 600, 1335, 495));
    auto* cmdAddFlow = botao(grpRotas, "cmdAddFlow", QStringLiteral("Levar para Ficha"), twips(12360, 1140, 1335, 495));

    auto* grpFicha = new QGroupBox(QStringLiteral(" Configuração da Ficha Circulante"), this);
    grpFicha->setGeometry(twips(60, 3600, 13755, 4275));
    rotulo(grpFicha, QStringLiteral("Exibir apenas ficha circulante cuja rota pertence a:"), 120, 300);
    cboFichaParcial = new QComboBox(grpFicha);
    cboFichaParcial->setObjectName(QStringLiteral("cboFichaParcial"));
    cboFichaParcial->setGeometry(twips(3840, 240, 8475, 315));
    rptFicha = new platform::ui::ReportGrid(grpFicha);
    rptFicha->setObjectName(QStringLiteral("rptFicha"));
    rptFicha->setGeometry(twips(0, 600, 12315, 3675));
    rptFicha->set_grid_style(1);
    rptFicha->set_paint_style(4);
    // Stacked buttons start at 180 twips, and each one advances topo by 540: a height of 495 plus
    // a gap of 45.
    int topo = 180;
    const auto empilhar = [&](const char* nome, const QString& texto) {
        auto* b = botao(grpFicha, nome, texto, twips(12360, topo, 1335, 495));
        topo += 540;
        return b;
    };
    // The longest caption of the column, on two lines as the suite's button wraps it.
    auto* cmdAdicionar = empilhar("cmdAdicionar", QStringLiteral("&Adicionar\nCustomizado"));
    auto* cmdRemover_Ficha = empilhar("cmdRemover_Ficha", QStringLiteral("&Excluir Atividade"));
    auto* cmdRestartFicha = empilhar("cmdRestartFicha", QStringLiteral("Reiniciar Ficha"));
    // The two arrows share one row, so topo advances only once, after both have been placed.
    cmdUp = botao(grpFicha, "cmdUp", QString(), twips(12360, topo, 615, 495));
    cmdUp->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    cmdUp->setToolTip(QStringLiteral("Movimentar operação para cima"));
    cmdDown = botao(grpFicha, "cmdDown", QString(), twips(13080, topo, 615, 495));
    cmdDown->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    cmdDown->setToolTip(QStringLiteral("Movimentar operação para baixo"));
    topo += 540;
    auto* cmdPint_Ficha = empilhar("cmdPint_Ficha", QStringLiteral("&Imprimir Ficha"));
    auto* cmdTemp = empilhar("cmdTemp", QStringLiteral("CodBar 1"));
    auto* PushButton1 = empilhar("PushButton1", QStringLiteral("CodBar 2"));
    auto* cmdEtiqueta = botao(this, "cmdEtiqueta", QStringLiteral("Gerar Etiqueta"), twips(60, 7980, 2115, 495));
    auto* cmdFechar = botao(this, "cmdFechar", QStringLiteral("&Fechar"), twips(12360, 7980, 1455, 495));
    // The arrows stay off until Selecao_Ficha finds a selected row that can move.
    cmdUp->setEnabled(false);
    cmdDown->setEnabled(false);

    // Each route load uses the product key from the hidden column.
    connect(lvwItens, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { proteger([&] { Carregar_Rotas(item->text(1)); }); });
    // The arrow keys and Enter choose a product as a click does, so that the route shown is
    // always the highlighted product's and "Levar para Ficha" carries its activities.
    connect(lvwItens, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // The current item is null when the list is cleared, and then nothing is loaded.
        if (item)
            proteger([&] { Carregar_Rotas(item->text(1)); });
    });
    connect(lvwItens, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { proteger([&] { Carregar_Rotas(item->text(1)); }); });
    // A change of group reloads the route of the product that is already highlighted.
    connect(cboGrupo, &QComboBox::currentIndexChanged, this,
            [this] { proteger([&] { Carregar_Rota_Selecionada(); }); });
    connect(cmdMarcar, &QPushButton::clicked, this, [this] {
        for (int i = 0; i < lvwOperacoes->topLevelItemCount(); ++i)
            lvwOperacoes->topLevelItem(i)->setCheckState(0, Qt::Checked);
    });
    connect(cmdDesmarcar, &QPushButton::clicked, this, [this] {
        for (int i = 0; i < lvwOperacoes->topLevelItemCount(); ++i)
            lvwOperacoes->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
    });
    // Not wrapped in proteger, because it touches only the on-screen list.
    connect(cmdRemover, &QPushButton::clicked, this, [this] { Remover_Atividade(); });
    connect(cmdAddFlow, &QPushButton::clicked, this, [this] { proteger([&] { Levar_Para_Ficha(); }); });
    // activated fires only on a choice by the user, so the refills in Carregar_Filtro_Ficha do not
    // reload the grid.
    connect(cboFichaParcial, &QComboBox::activated, this,
            [this] { proteger([&] { Carregar_Ficha(m_prom_pkey, -1); }); });
    connect(rptFicha, &platform::ui::ReportGrid::selection_changed, this, [this] { Selecao_Ficha(); });
    connect(rptFicha, &platform::ui::ReportGrid::cell_button_click, this,
            [this](platform::ui::ReportRow* row, platform::ui::ReportColumn* column) {
                proteger([&] { Escolher_Equipamento(row, column); });
            });
    connect(cmdAdicionar, &QPushButton::clicked, this, [this] { Adicionar_Customizado(); });
    connect(cmdRemover_Ficha, &QPushButton::clicked, this, [this] { proteger([&] { Excluir_Atividade(); }); });
    connect(cmdRestartFicha, &QPushButton::clicked, this, [this] { proteger([&] { Reiniciar_Ficha(); }); });
    connect(cmdUp, &QPushButton::clicked, this, [this] { proteger([&] { Mover(true); }); });
    connect(cmdDown, &QPushButton::clicked, this, [this] { proteger([&] { Mover(false); }); });
    connect(cmdPint_Ficha, &QPushButton::clicked, this,
            [this] { proteger([&] { Imprimir(QStringLiteral("Process_Flow.rpt"), false); }); });
    connect(cmdTemp, &QPushButton::clicked, this,
            [this] { proteger([&] { Imprimir(QStringLiteral("Process_Flow_CodBar.rpt"), false); }); });
    connect(PushButton1, &QPushButton::clicked, this,
            [this] { proteger([&] { Imprimir(QStringLiteral("Process_Flow_Codbar_2.rpt"), false); }); });
    connect(cmdEtiqueta, &QPushButton::clicked, this,
            [this] { proteger([&] { Imprimir(QStringLiteral("Process_Flow_Etiqueta.rpt"), true); }); });
    connect(cmdFechar, &QPushButton::clicked, this, &QDialog::accept);

    // Loading of the screen.
    mod_Coletor::Centralizar_Form(this);
    Formatar_Grid_Ficha();
    // This flag makes the first Carregar_Ficha fill the product filter.
    m_primeira_carga = true;
    proteger([&] {
        // Blocked so that adding items does not fire a route load before any product is listed.
        const QSignalBlocker bloqueio(cboGrupo);
        // GRUPO_TODOS sits at index 0, which Carregar_Rotas reads as all groups.
        cboGrupo->addItem(GRUPO_TODOS);
        cboGrupo->addItems(Grupos_De_Rota());
        cboGrupo->setCurrentIndex(0);
    });
}

void frmOP_FlowProcess::ttxtCliente(const QString& sTexto)
{
    m_ttxtCliente->setText(sTexto);
}

void frmOP_FlowProcess::txtUF(const QString& sTexto)
{
    m_txtUF->setText(sTexto);
}

void frmOP_FlowProcess::ttxtPedidoVenda(const QString& sTexto)
{
    m_ttxtPedidoVenda->setText(sTexto);
}

void frmOP_FlowProcess::KYXLoad(const QString& sPror_Pkey)
{
    proteger([&] {
        setCursor(Qt::WaitCursor);
        mod_Coletor::Processar_Eventos();
        m_pror_pkey = sPror_Pkey;
        m_prod_pkey = Produto_Da_Ordem(sPror_Pkey);
        mod_Specific_Production_Customer::Atualizar_Atributos_QX(sPror_Pkey, *this);
        const auto produtos = Produtos_Com_Roteiro(sPror_Pkey);
        for (const auto& p : produtos)
            new QTreeWidgetItem(lvwItens, { p.prod_desc, p.prfl_child_prod_fkey });
        // If no product is current, the first one is made current and its route is loaded.
        if (!produtos.empty() && lvwItens->topLevelItemCount() > 0) {
            if (!lvwItens->currentItem())
                lvwItens->setCurrentItem(lvwItens->topLevelItem(0));
            Carregar_Rotas(lvwItens->currentItem()->text(1));
        }
        // The sheet loads even when the order has no product with a route.
        Carregar_Ficha(m_prom_pkey, -1);
        unsetCursor();
        mod_Coletor::Cursor_Padrao();
    });
    // The cursor is unset again outside proteger, so an error thrown inside it does not leave the
    // wait cursor on.
    unsetCursor();
}

// This runs from the constructor and from every Carregar_Ficha. It drops the records and rebuilds
// all the columns each time.
void frmOP_FlowProcess::Formatar_Grid_Ficha()
{
    auto& colunas = rptFicha->columns();
    rptFicha->records().delete_all();
    // The grid's parts take the twelve columns once, at the end, not at each one.
    colunas.begin_update();
    colunas.delete_all();
    const auto adicionar = [&](qint16 indice, const QString& titulo, int largura, int alinhamento, bool fixa) {
        auto* c = colunas.add(indice, titulo, largura, false);
        c->set_alignment(alinhamento);
        c->set_header_alignment(alinhamento);
        c->set_fixed(fixa);
        // Only the equipment column is editable; its cell button opens the equipment selector.
        c->set_editable(indice == ColEquipamento);
        return c;
    };
    // In pixels, the suite's proportions fitted to the grid's room.
    adicionar(ColProduto, QStringLiteral("Produto"), 200, 0, false);
    adicionar(ColSeq, QStringLiteral("Seq"), 40, 1, false);
    adicionar(ColAtividade, QStringLiteral("Atividade"), 170, 0, false);
    adicionar(ColEquipamento, QStringLiteral("Equipamento"), 175, 0, false)->set_cell_button(true);
    adicionar(ColTempo, QStringLiteral("Tempo Padrão"), 90, 2, false);
    adicionar(ColId, QStringLiteral("ID"), 90, 1, false);
    // The key columns are fixed at width 0 and carry no title.
    for (qint16 c = ColPkey; c <= ColPrfl; ++c)
        adicionar(c, QString(), 0, 0, true);
    // The order column is added directly rather than through adicionar, then made fixed and not
    // editable.
    colunas.add(ColOrdem, QStringLiteral("Ord"), 30, false)->set_fixed(true);
    colunas.column(ColOrdem)->set_editable(false);
    colunas.end_update();
}

// Loads the filtered rows, rebuilds the grid, fills one record per row and highlights rows whose
// operation is blocked. It then adds the subtotal footer on the time column, optionally reselects
// row iLinha and recomputes the arrows.
void frmOP_FlowProcess::Carregar_Ficha(const QString& sProm_Pkey, int iLinha)
{
    // A caller that reselects a row after the load keeps the flag set until it has done so.
    const bool ja_carregando = m_carregando;
    // While this is set, Selecao_Ficha returns at once, so the grid's selection signals during the
    // rebuild change nothing.
    m_carregando = true;
    const auto linhas = ficha_circulante::Carregar_Ficha(sProm_Pkey, Produto_Filtro());
    Formatar_Grid_Ficha();
    // A sheet repeats a few times over its rows: each is formatted once (keyed by its bits, so
    // that a negative zero keeps its own text).
    std::unordered_map<quint64, QString> tempos;
    // Keying by bits also gives a NaN a stable key, where a map compared as double would not find
    // it again.
    const auto tempo = [&tempos](double valor) -> const QString& {
        auto [posicao, novo] = tempos.try_emplace(std::bit_cast<quint64>(valor));
        if (novo)
            posicao->second = platform::format_value(valor, kStandard);
        return posicao->second;
    };
    for (const Linha_Ficha& l : linhas) {
        Cls_CodeJock_Report registro;
        registro.AddItem(ColProduto, l.prod_desc);
        registro.AddItem(ColSeq, l.flcr_oper_code);
        registro.AddItem(ColAtividade, l.oper_desc);
        registro.AddItem(ColEquipamento, core::aparar(l.ouqu_desc + QStringLiteral(" - ") + l.ouqu_memo));
        // The value stays numeric for the footer subtotal, and the caption carries the formatted
        // text.
        registro.AddItem(ColTempo, l.flcr_tempo_padrao, tempo(l.flcr_tempo_padrao));
        registro.AddItem(ColId, l.flcr_id);
        registro.AddItem(ColPkey, l.flcr_pkey);
        registro.AddItem(ColOuqu, l.flcr_ouqu_fkey);
        registro.AddItem(ColOper, l.flcr_oper_fkey);
        registro.AddItem(ColPrfl, l.flcr_prfl_fkey);
        registro.AddItem(ColOrdem, int(l.flcr_order));
        // When UpdateItem returns null, the row is added without the highlight.
        platform::ui::ReportRecord* record = registro.UpdateItem(*rptFicha);
        if (record && l.oper_bloqueio) {
            // Only the visible columns, ColProduto through ColId, are highlighted.
            for (int i = ColProduto; i <= ColId; ++i) {
                record->item(i)->set_bold(true);
                record->item(i)->set_fore_colour(255);
            }
        }
    }
    rptFicha->populate();
    Cls_CodeJock totais;
    totais.AddSubtotal(ColTempo, kStandard);
    totais.DoSubtotal(*rptFicha);
    // An iLinha of -1, which every caller in this file passes, skips the reselection. An index
    // past the last row is ignored as well.
    if (iLinha >= 0 && iLinha < rptFicha->rows().count()) {
        rptFicha->selected_rows().clear();
        platform::ui::ReportRow* row = rptFicha->rows().row(iLinha);
        row->set_selected(true);
        row->ensure_visible();
    }
    // The flag goes back to its previous value rather than to false, so a caller's hold survives
    // this load.
    m_carregando = ja_carregando;
    if (m_primeira_carga) {
        // The filter is filled on the first load only. Later, each write refreshes it itself
        // before reloading the grid.
        Carregar_Filtro_Ficha(sProm_Pkey);
        m_primeira_carga = false;
    }
    // This recomputes the arrows unless a caller still holds the flag.
    Selecao_Ficha();
}

void frmOP_FlowProcess::Carregar_Filtro_Ficha(const QString& sProm_Pkey)
{
    const QSignalBlocker bloqueio(cboFichaParcial);
    cboFichaParcial->clear();
    // Each refill resets the filter to the complete sheet at index 0, so every write shows the
    // whole sheet again.
    cboFichaParcial->addItem(FICHA_COMPLETA);
    cboFichaParcial->setCurrentIndex(0);
    // The products go in at once: one insertion in the list rather than one (and its relayout)
    // each.
    const auto produtos = ficha_circulante::Carregar_Filtro_Ficha(sProm_Pkey);
    QStringList itens;
    itens.reserve(qsizetype(produtos.size()));
    for (const auto& p : produtos)
        itens << Texto_Item_Filtro(p);
    cboFichaParcial->addItems(itens);
}

QString frmOP_FlowProcess::Produto_Filtro() const
{
    // Index 0 gives an empty key, which means no filter. Any other index extracts the product key
    // from the item's text.
    return cboFichaParcial->currentIndex() > 0 ? Chave_Item_Filtro(cboFichaParcial->currentText()) : QString();
}

void frmOP_FlowProcess::Carregar_Rota_Selecionada()
{
    if (const QTreeWidgetItem* item = lvwItens->currentItem())
        Carregar_Rotas(item->text(1));
}

void frmOP_FlowProcess::Carregar_Rotas(const QString& sProd_Pkey)
{
    // Index 0 is passed as GRUPO_TODOS.
    const QString grupo = cboGrupo->currentIndex() > 0 ? cboGrupo->currentText() : GRUPO_TODOS;
    const auto rotas = Rotas_Do_Produto(sProd_Pkey, grupo);
    // The list is cleared first, so a reload drops any checks the user had made.
    lvwOperacoes->clear();
    for (const auto& r : rotas) {
        auto* item = new QTreeWidgetItem(lvwOperacoes,
                                         { r.prfl_oper_code, r.oper_desc,
                                           platform::format_value(r.prfl_tempo_padrao, kStandard), r.prfl_ouqu_fkey,
                                           r.prfl_oper_fkey, sProd_Pkey, r.prfl_pkey });
        // Setting the check state is what creates the checkbox in column 0.
        item->setCheckState(0, Qt::Unchecked);
        item->setTextAlignment(SubTempo, Qt::AlignRight | Qt::AlignVCenter);
    }
    Totalizar_Minutos();
}

void frmOP_FlowProcess::Totalizar_Minutos()
{
    double total = 0;
    for (int i = 0; i < lvwOperacoes->topLevelItemCount(); ++i)
        total += mod_Coletor::Numero_Texto_SQL(lvwOperacoes->topLevelItem(i)->text(SubTempo), 2).toDouble();
    panTotal_Oper_Minutos->setText(platform::format_value(total, kStandard));
}

platform::ui::ReportRow* frmOP_FlowProcess::Linha_Selecionada() const
{
    // Only the first selected row counts. A row without a record, such as a group row, gives null.
    auto& selecionadas = rptFicha->selected_rows();
    if (selecionadas.count() == 0)
        return nullptr;
    platform::ui::ReportRow* row = selecionadas.row(0);
    return row && row->record() ? row : nullptr;
}

void frmOP_FlowProcess::Selecao_Ficha()
{
    if (m_carregando)
        return;
    const platform::ui::ReportRow* row = Linha_Selecionada();
    if (!row) {
        Habilitar_Setas(false, false);
        return;
    }
    // The tests below run in order. Position 1 enables only down, even when it is the last row.
    // The last row by grid index enables only up. Any other row enables both arrows when its
    // position is above 0, and neither when it is 0 or less.
    const int ordem = row->record()->item(ColOrdem)->value().toInt();
    if (ordem == 1)
        Habilitar_Setas(false, true);
    else if (row->index() == rptFicha->rows().count() - 1)
        Habilitar_Setas(true, false);
    else
        Habilitar_Setas(ordem > 0, ordem > 0);
}

void frmOP_FlowProcess::Habilitar_Setas(bool bCima, bool bBaixo)
{
    // An arrow switched off while it holds the keyboard hands it to the other one: otherwise
    // the focus would move on to the next button, a print, which the next Space would press.
    if (!bCima && bBaixo && focusWidget() == cmdUp)
        cmdDown->setFocus();
    else if (!bBaixo && bCima && focusWidget() == cmdDown)
        cmdUp->setFocus();
    cmdUp->setEnabled(bCima);
    cmdDown->setEnabled(bBaixo);
}

bool frmOP_FlowProcess::Perguntar(const QString& sInstrucao, const QString& sConteudo)
{
    // True only for TD_SIM; closing the dialog counts as no.
    return mod_Coletor::Exibir_TaskDialog(this, sInstrucao, sConteudo, {}, mod_Coletor::TITULO_SISTEMA, {},
                                          mod_Coletor::TD_SIM + mod_Coletor::TD_NAO)
        == mod_Coletor::TD_SIM;
}

void frmOP_FlowProcess::Levar_Para_Ficha()
{
    if (!Perguntar(QStringLiteral("Inserir Atividade"),
                   QStringLiteral("Confirma a adição das atividades marcadas à ficha circulante?")))
        return;
    // Every value comes from the checked items' sub-items. The time is parsed back from its
    // formatted text with two decimals.
    std::vector<Atividade_Marcada> marcadas;
    for (int i = 0; i < lvwOperacoes->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = lvwOperacoes->topLevelItem(i);
        if (item->checkState(0) != Qt::Checked)
            continue;
        marcadas.push_back({ item->text(SubProduto), item->text(SubOuqu), item->text(SubOper),
                             mod_Coletor::Numero_Texto_SQL(item->text(SubTempo), 2).toDouble(),
                             item->text(SubDescricao), item->text(SubPrfl) });
    }
    // The list is passed on as it is, even when it is empty.
    ficha_circulante::Levar_Para_Ficha(m_pror_pkey, m_prom_pkey, marcadas);
    // The filter is refilled before the grid, so a newly added product can be chosen in it.
    Carregar_Filtro_Ficha(m_prom_pkey);
    Carregar_Ficha(m_prom_pkey, -1);
}

void frmOP_FlowProcess::Remover_Atividade()
{
    // This removes the activity from the on-screen list only, then recomputes the total.
    if (QTreeWidgetItem* item = lvwOperacoes->currentItem())
        delete item;
    Totalizar_Minutos();
}

void frmOP_FlowProcess::Mover(bool bAcima)
{
    const platform::ui::ReportRow* row = Linha_Selecionada();
    if (!row)
        return;
    const QString chave = row->record()->item(ColPkey)->value().toString();
    // When the move is refused, nothing is reloaded and the arrows keep their state.
    if (!Mover_Atividade(m_prom_pkey, chave, bAcima))
        return;
    {
        // The arrows keep their state until the moved row is selected again: switched off in
        // between, the one pressed would lose the keyboard.
        const QScopedValueRollback<bool> carregando(m_carregando, true);
        Carregar_Ficha(m_prom_pkey, -1);
        // The moved row stays selected, so that it can go on moving: found by its key, since a
        // rework sequence or the product filter may put another row at the neighbouring index.
        const platform::ui::ReportRows& linhas = rptFicha->rows();
        for (int i = 0; i < linhas.count(); ++i) {
            platform::ui::ReportRow* linha = linhas.row(i);
            if (linha && linha->record() && linha->record()->item(ColPkey)->value().toString() == chave) {
                rptFicha->selected_rows().clear();
                linha->set_selected(true);
                linha->ensure_visible();
                break;
            }
        }
    }
    // Runs after the flag is restored, so the arrows match the reselected row.
    Selecao_Ficha();
}

void frmOP_FlowProcess::Excluir_Atividade()
{
    const platform::ui::ReportRow* row = Linha_Selecionada();
    // With no selected row or an empty key, nothing is asked or deleted.
    const QString chave = row ? row->record()->item(ColPkey)->value().toString() : QString();
    if (chave.isEmpty())
        return;
    if (!Perguntar(QStringLiteral("Remover Atividade"), QStringLiteral("Confirma exclusão da atividade na ficha?")))
        return;
    ficha_circulante::Excluir_Atividade(m_prom_pkey, chave);
    Carregar_Filtro_Ficha(m_prom_pkey);
    Carregar_Ficha(m_prom_pkey, -1);
}

void frmOP_FlowProcess::Reiniciar_Ficha()
{
    if (platform::ui::message_box(
            QMessageBox::Question, mod_Coletor::TITULO_SISTEMA,
            QStringLiteral("Confirma redefinição total da ficha? ATENÇÃO: Esta operação é irreversível!"),
            QMessageBox::Yes | QMessageBox::No, this)
        != QMessageBox::Yes)
        return;
    // The database is reset first, then both the filter and the grid are reloaded.
    ficha_circulante::Reiniciar_Ficha(m_prom_pkey);
    Carregar_Filtro_Ficha(m_prom_pkey);
    Carregar_Ficha(m_prom_pkey, -1);
}

void frmOP_FlowProcess::Escolher_Equipamento(platform::ui::ReportRow* row, platform::ui::ReportColumn* column)
{
    // Only the equipment column's button is handled; clicks on any other column are ignored.
    if (!row || !row->record() || !column || column->item_index() != ColEquipamento)
        return;
    platform::ui::ReportRecord* record = row->record();
    const QString rota = record->item(ColPrfl)->value().toString();
    // A row with no route key cannot use the selector, which is loaded by route.
    if (core::aparar(rota).isEmpty()) {
        mod_Coletor::Exibir_TaskDialog(
            this, QStringLiteral("Acesso Negado"),
            QStringLiteral("Essa atividade da ficha circulante foi inserido manualmente, sem relação com uma rota "
                           "crítica cadastrada previamente. Nessas situações não é possível alterar o equipamento "
                           "mediante clique no grid. Para tal, remova este registro e em seguida adicione um novo "
                           "com o equipamento desejado."),
            {}, mod_Coletor::TITULO_SISTEMA, {}, mod_Coletor::TD_OK);
        return;
    }
    frmSelecao_Equipamento seletor(this);
    seletor.KYXLoad(rota);
    // The selector runs modally; Success is false when it closes without a choice.
    platform::ui::run_modal(seletor);
    if (!seletor.Success())
        return;
    // The database is written first, then the row in place. Value and caption are set together so
    // the stored value and the text shown agree.
    ficha_circulante::Atualizar_Equipamento(record->item(ColPkey)->value().toString(), seletor.Ouqu_Pkey(),
                                            seletor.Tempo_Padrao());
    record->item(ColEquipamento)->set_value(seletor.Ouqu_Desc());
    record->item(ColEquipamento)->set_caption(seletor.Ouqu_Desc());
    record->item(ColOuqu)->set_value(seletor.Ouqu_Pkey());
    record->item(ColOuqu)->set_caption(seletor.Ouqu_Pkey());
    record->item(ColTempo)->set_value(seletor.Tempo_Padrao());
    record->item(ColTempo)->set_caption(platform::format_value(seletor.Tempo_Padrao(), kStandard));
    // The footer keeps its sum until the next load.
    rptFicha->populate();
}

void frmOP_FlowProcess::Adicionar_Customizado()
{
    // Only a message is shown; nothing is added.
    mod_Coletor::Exibir_TaskDialog(
        this, QStringLiteral("Adicionar Customizado"),
        QStringLiteral("A inclusão de atividade customizada não está disponível nesta instalação."), {},
        mod_Coletor::TITULO_SISTEMA, {}, mod_Coletor::TD_OK);
}

void frmOP_FlowProcess::Imprimir(const QString& sArquivo, bool bEtiqueta)
{
    // For labels, the batch's label data is prepared before the report reads it.
    if (bEtiqueta)
        Preparar_Etiquetas(m_prom_pkey);
    // Pending events run so the screen repaints before the report opens.
    mod_Coletor::Processar_Eventos();
    Cls_Crystal relatorio;
    relatorio.Report_Directory(mod_Coletor::Ler_Setting(QStringLiteral("Report_Directory")));
    relatorio.Report_Filename(sArquivo);
    // Labels are selected by batch alone. The sheet uses the batch and the current product filter,
    // so the printout matches the filtered grid.
    relatorio.SelectionFormula(bEtiqueta ? Formula_Etiqueta(m_prom_pkey)
                                         : Formula_Ficha(m_prom_pkey, Produto_Filtro()));
    relatorio.WindowState(2);
    relatorio.WindowTitle(kCaption + QStringLiteral(" - PREVIEW"));
    relatorio.ShowReport(false, false, false);
    // The cursor is restored once the report has been handed off.
    mod_Coletor::Cursor_Padrao();
}
