#include "products/frmAtualiza_Preco.h"

#include "core/mod_Coletor.h"
#include "core/mod_Coletor_Screen.h"
#include "platform/ui/modal.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// A colour of the suite's BGR form (&H00BBGGRR&).
QColor cor_bgr(double bgr)
{
    const auto v = static_cast<quint32>(bgr);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

constexpr int kColunaCodigo = 2;
constexpr int kColunaDescricao = 3;
constexpr int kColunaChave = 11;
// What the description keeps however long the code and the key are.
constexpr int kDescricaoMinima = 120;

const QStringList kTitulos { u"Custo"_s,       u"Preços"_s,     u"Código"_s,      u"Descrição"_s,
                             u"Custo Atual"_s, u"Novo Custo"_s, u"Direção"_s,     u"Variação"_s,
                             u"Qtde NF"_s,     u"Estoque"_s,    u"Preço Venda"_s, u"Chave"_s };

class HostTela : public Host_Atualiza_Preco
{
public:
    ~HostTela() override
    {
        // A form left loaded is still here when the program's statics go, after the
        // application: a widget is not destroyed then.
        if (!QCoreApplication::instance())
            (void)m_form.release();
    }
    Formulario_Atualiza_Preco& gfrmAtualiza_Preco() override
    {
        if (!m_form)
            m_form = std::make_unique<frmAtualiza_Preco>();
        return *m_form;
    }
    void descarregar_formulario() override { m_form.reset(); }
    void aviso_formula(const QString& mensagem) override
    {
        platform::ui::message_box(QMessageBox::Warning, mod_Coletor::TITULO_SISTEMA, mensagem, QMessageBox::Ok);
    }

private:
    std::unique_ptr<frmAtualiza_Preco> m_form;
};

} // namespace

frmAtualiza_Preco::frmAtualiza_Preco(QWidget* parent)
    : QDialog(parent)
{
    criar_controles();
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdCancelar, &QPushButton::clicked, this, [this] { reject(); });
    connect(flgPrice, &QTableWidget::cellClicked, this,
            [this](int linha, int coluna) { alternar_marca(linha, coluna); });
}

void frmAtualiza_Preco::criar_controles()
{
    setObjectName(u"frmAtualiza_Preco"_s);
    setWindowTitle(mod_Coletor::TITULO_SISTEMA);
    flgPrice = new QTableWidget(this);
    flgPrice->setObjectName(u"flgPrice"_s);
    flgPrice->setEditTriggers(QAbstractItemView::NoEditTriggers);
    flgPrice->setSelectionMode(QAbstractItemView::SingleSelection);
    // Every column but the description as wide as its content; the description takes the
    // rest of the width, cut with "…" when longer, so that nothing scrolls sideways. Where a
    // long code leaves the description too little, the key and then the code give way
    // (ajustar_colunas).
    flgPrice->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    flgPrice->horizontalHeader()->setStretchLastSection(false);
    flgPrice->verticalHeader()->hide(); // row numbers would only take width from the description
    flgPrice->setWordWrap(false);
    flgPrice->setTextElideMode(Qt::ElideRight);
    // Tab leaves the grid for OK and "Cancelar"; the arrows move in it.
    flgPrice->setTabKeyNavigation(false);
    // The grid takes Space for its own selection: here it toggles the mark under the cursor.
    flgPrice->installEventFilter(this);
    // The room for the columns changes with the window and with the vertical scroll bar.
    flgPrice->viewport()->installEventFilter(this);
    cmdOk = new QPushButton(u"&OK"_s, this);
    cmdOk->setObjectName(u"cmdOk"_s);
    cmdOk->setAutoDefault(false);
    cmdCancelar = new QPushButton(u"&Cancelar"_s, this);
    cmdCancelar->setObjectName(u"cmdCancelar"_s);
    cmdCancelar->setAutoDefault(false);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(cmdOk);
    botoes->addWidget(cmdCancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(flgPrice);
    layout->addLayout(botoes);
    resize(1000, 500);
}

void frmAtualiza_Preco::FormatGrid(qint32& Mode)
{
    Q_UNUSED(Mode) // every mode shows the same columns
    flgPrice->clear();
    flgPrice->setRowCount(0);
    flgPrice->setColumnCount(int(kTitulos.size()));
    flgPrice->setHorizontalHeaderLabels(kTitulos);
    flgPrice->horizontalHeader()->setSectionResizeMode(kColunaDescricao, QHeaderView::Stretch);
    flgPrice->horizontalHeader()->setSectionResizeMode(kColunaCodigo, QHeaderView::Fixed);
    flgPrice->horizontalHeader()->setSectionResizeMode(kColunaChave, QHeaderView::Fixed);
}

void frmAtualiza_Preco::ajustar_colunas()
{
    QHeaderView* cabecalho = flgPrice->horizontalHeader();
    if (cabecalho->count() <= kColunaChave)
        return;
    const QAbstractItemView* vista = flgPrice; // where sizeHintForColumn is public
    const auto conteudo
        = [&](int coluna) { return std::max(cabecalho->sectionSizeHint(coluna), vista->sizeHintForColumn(coluna)); };
    int outras = 0;
    for (int coluna = 0; coluna < cabecalho->count(); ++coluna)
        if (coluna != kColunaCodigo && coluna != kColunaDescricao && coluna != kColunaChave)
            outras += conteudo(coluna);
    const int lugar = flgPrice->viewport()->width() - outras - kDescricaoMinima;
    int codigo = conteudo(kColunaCodigo);
    int chave = conteudo(kColunaChave);
    // The key gives way first, then the code, each down to its caption's width.
    if (codigo + chave > lugar)
        chave = std::max(cabecalho->sectionSizeHint(kColunaChave), lugar - codigo);
    if (codigo + chave > lugar)
        codigo = std::max(cabecalho->sectionSizeHint(kColunaCodigo), lugar - chave);
    cabecalho->resizeSection(kColunaCodigo, codigo);
    cabecalho->resizeSection(kColunaChave, chave);
}

void frmAtualiza_Preco::adicionar_linha(const Linha_Atualiza_Preco& linha)
{
    for (int coluna = 0; coluna < int(linha.celulas.size()) && coluna < flgPrice->columnCount(); ++coluna)
        mod_Coletor::Grid_Definir_Celula(flgPrice, linha.celulas.at(coluna), coluna, 0);
    const int row = flgPrice->rowCount() - 1;
    flgPrice->setRowHeight(row, 265 / 15); // 265 twips
    const auto estilo = [this, row](int coluna, bool negrito, int tamanho, const QColor& frente, const QColor& fundo) {
        QTableWidgetItem* item = flgPrice->item(row, coluna);
        if (!item)
            return;
        QFont fonte = item->font();
        fonte.setBold(negrito);
        if (tamanho > 0)
            fonte.setPointSize(tamanho);
        item->setFont(fonte);
        if (frente.isValid())
            item->setForeground(frente);
        if (fundo.isValid())
            item->setBackground(fundo);
    };
    estilo(0, true, 11, cor_bgr(0x0040C0), {});
    estilo(1, true, 11, cor_bgr(0x008000), {});
    estilo(4, false, 0, {}, cor_bgr(mod_Coletor::gdCor_Vermelho_Claro));
    estilo(5, false, 0, {}, cor_bgr(mod_Coletor::gdCor_Verde_Claro));
    // The code and the key may be cut to make room, the description at its 120 px: whole in
    // their tooltips.
    for (const int coluna : { kColunaCodigo, kColunaDescricao, kColunaChave })
        if (QTableWidgetItem* item = flgPrice->item(row, coluna))
            item->setToolTip(item->text());
    const QString direcao = flgPrice->item(row, 6) ? flgPrice->item(row, 6)->text() : QString();
    const QColor cor_direcao = direcao == u"SOBE"_s ? cor_bgr(0x008000)
        : direcao == u"DESCE"_s                     ? cor_bgr(0x0000FF)
                                                    : QColor();
    estilo(6, true, 0, cor_direcao, cor_bgr(mod_Coletor::gdCor_Amarelo_Pastel));
    estilo(7, false, 0, {}, cor_bgr(mod_Coletor::gdCor_Amarelo_Pastel));
}

int frmAtualiza_Preco::Rows() const
{
    return flgPrice->rowCount() + 1;
}

QString frmAtualiza_Preco::TextMatrix(int row, int col) const
{
    const QTableWidgetItem* item = row >= 1 ? flgPrice->item(row - 1, col) : nullptr;
    return item ? item->text() : QString();
}

void frmAtualiza_Preco::cmdOk_Click()
{
    m_sucess = true;
    accept();
}

void frmAtualiza_Preco::mostrar_modal()
{
    m_sucess = false;
    if (flgPrice->rowCount() > 0)
        flgPrice->setCurrentCell(0, 0);
    ajustar_colunas();
    flgPrice->setFocus();
    platform::ui::run_modal(*this);
}

void frmAtualiza_Preco::alternar_marca(int linha, int coluna)
{
    if (coluna != 0 && coluna != 1)
        return;
    if (QTableWidgetItem* item = flgPrice->item(linha, coluna))
        item->setText(item->text() == u"x"_s ? QString() : u"x"_s);
}

bool frmAtualiza_Preco::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == flgPrice->viewport() && event->type() == QEvent::Resize)
        ajustar_colunas();
    if (watched == flgPrice && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        const int coluna = flgPrice->currentColumn();
        if (coluna == 0 || coluna == 1) {
            alternar_marca(flgPrice->currentRow(), coluna);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmAtualiza_Preco::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        cmdOk_Click();
        return;
    default:
        QDialog::keyPressEvent(event); // Esc rejects
    }
}

void instalar_atualiza_preco_da_tela()
{
    Cls_Product_Price::definir_host(std::make_shared<HostTela>());
}
