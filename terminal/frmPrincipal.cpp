#include "terminal/frmPrincipal.h"

#include "core/Cls_Question.h"
#include "core/frmSecurity.h"
#include "core/mod_Coletor.h"
#include "core/mod_Coletor_Conversoes.h"
#include "core/mod_Coletor_Direitos.h"
#include "core/mod_Coletor_Screen.h"
#include "platform/Error.h"
#include "platform/Format.h"
#include "platform/ui/KeyCode.h"
#include "platform/ui/MarkupList.h"
#include "platform/ui/OptionButton.h"
#include "platform/ui/TabControl.h"
#include "platform/ui/modal.h"
#include "platform/ui/terminal_look.h"
#include "terminal/operador.h"
#include "terminal/rota.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

using platform::ui::OptionButton;
using platform::ui::terminal_font;

namespace {

const QString kQuebra = QStringLiteral("\r\n");
const QString kFormatoQtde = QStringLiteral("#,###,##0.00##");
const QString kFormatoHora = QStringLiteral("dd/MM/yyyy hh:mm");

const QColor kFundo = platform::ui::bgr(0xD6AA88);
const QColor kVermelho = platform::ui::bgr(0x0000C0);

// ---- building blocks of the screen (pixels: the window is designed for 1024 x 768) ----------

void pintar_fundo(QWidget* w, const QColor& cor)
{
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, cor);
    w->setPalette(p);
}

QGroupBox* grupo(QWidget* parent, const QString& nome, const QString& titulo, const QRect& r)
{
    auto* g = new QGroupBox(titulo, parent);
    if (!nome.isEmpty())
        g->setObjectName(nome);
    g->setGeometry(r);
    g->setFont(terminal_font(9.75));
    return g;
}

// A fixed caption beside a panel.
QLabel* rotulo(QWidget* parent, const QString& texto, const QRect& r, double pontos = 10.5,
               Qt::Alignment alinhamento = Qt::AlignRight | Qt::AlignVCenter)
{
    auto* l = new QLabel(texto, parent);
    l->setGeometry(r);
    l->setFont(terminal_font(pontos));
    l->setAlignment(alinhamento);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// A label the program writes to, by its name.
QLabel* rotulo_nomeado(QWidget* parent, const QString& nome, const QString& texto, const QRect& r, const QFont& fonte,
                       Qt::Alignment alinhamento = Qt::AlignLeft | Qt::AlignVCenter)
{
    QLabel* l = rotulo(parent, texto, r, 10.5, alinhamento);
    l->setObjectName(nome);
    l->setFont(fonte);
    return l;
}

// A sunken text panel the program fills.
QLabel* painel(QWidget* parent, const QString& nome, const QRect& r, double pontos = 11.25)
{
    auto* p = new QLabel(parent);
    p->setObjectName(nome);
    p->setGeometry(r);
    p->setFont(terminal_font(pontos));
    p->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    p->setLineWidth(1);
    p->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    p->setIndent(4);
    p->setTextFormat(Qt::PlainText);
    pintar_fundo(p, QColor(0xF4, 0xF7, 0xFB));
    return p;
}

QLineEdit* campo(QWidget* parent, const QString& nome, const QRect& r)
{
    auto* c = new QLineEdit(parent);
    c->setObjectName(nome);
    c->setGeometry(r);
    c->setFont(terminal_font(20.25));
    return c;
}

QPushButton* botao(QWidget* parent, const QString& nome, const QString& texto, const QRect& r, double pontos)
{
    auto* b = new QPushButton(texto, parent);
    b->setObjectName(nome);
    b->setGeometry(r);
    b->setFont(terminal_font(pontos));
    b->setAutoDefault(false);
    return b;
}

OptionButton* opcao(QWidget* parent, const QString& nome, const QString& texto, const QRect& r, double pontos)
{
    auto* o = new OptionButton(texto, parent);
    o->setObjectName(nome);
    o->setGeometry(r);
    o->setFont(terminal_font(pontos));
    return o;
}

QLabel* linha_alerta(QWidget* parent, const QString& nome, const QRect& r)
{
    auto* l = new QLabel(parent);
    l->setObjectName(nome);
    l->setGeometry(r);
    l->setFont(terminal_font(15.75));
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    l->setTextFormat(Qt::PlainText);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, kVermelho);
    l->setPalette(p);
    return l;
}

// The terminal's own mark, drawn rather than shipped, on the idle page's title band and as the
// equipment list's watermark.
QPixmap logotipo_fixo()
{
    QPixmap pixmap(160, 80);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x2b, 0x4a, 0x78), 3));
    p.setBrush(QColor(0xe6, 0xeb, 0xf2));
    p.drawRoundedRect(QRectF(2, 2, 156, 76), 10, 10);
    p.setPen(QColor(0x2b, 0x4a, 0x78));
    p.setFont(terminal_font(15.75));
    p.drawText(QRect(0, 6, 160, 40), Qt::AlignCenter, QStringLiteral("Orvenar® 5.0"));
    p.setFont(terminal_font(9.75, false));
    p.drawText(QRect(0, 42, 160, 28), Qt::AlignCenter, QStringLiteral("Coletor de Apontamentos"));
    return pixmap;
}

QString texto_acao(const QString& segunda_linha)
{
    return QStringLiteral("Apontamento\n") + segunda_linha;
}

// The character a key types, as a key handler of a text field sees it: 13 Enter, 27 Esc,
// 8 Backspace, else the character; 0 for keys that type nothing.
qint16 caractere_da_tecla(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Backspace:
        return 8;
    default:
        break;
    }
    const QString text = event.text();
    return text.isEmpty() ? qint16(0) : qint16(text.at(0).unicode());
}

void preparar_campo(QLineEdit* c)
{
    c->setEnabled(true);
    c->clear();
    c->setFocus();
}

} // namespace

frmPrincipal::frmPrincipal(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmPrincipal"));
    setWindowTitle(QStringLiteral("Orvenar® 5.0 Coletor de Apontamentos - BUILD: 19/06/2010 13:00"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    resize(1024, 768);
    setWindowState(Qt::WindowMaximized);
    pintar_fundo(this, kFundo);

    Montar_Tela();
    Conectar_Eventos();
    // The window sees every key before its controls do.
    qApp->installEventFilter(this);
    Form_Load();
}

frmPrincipal::~frmPrincipal()
{
    qApp->removeEventFilter(this);
}

// ---- building the screen -----------------------------------------------------------------------

void frmPrincipal::Montar_Tela()
{
    tabColetor = new platform::ui::TabControl(this);
    tabColetor->setObjectName(QStringLiteral("tabColetor"));
    tabColetor->setGeometry(0, 0, 1025, 717);

    const struct
    {
        const char16_t* caption;
        void (frmPrincipal::*montar)(QWidget*);
    } paginas[] = {
        { u"[F2] Coletar Apontamento", &frmPrincipal::Montar_Coleta },
        { u"[F9] Ponto de Coleta Livre", &frmPrincipal::Montar_Livre },
        { u"[F3] Apontamento Não Produtivo", &frmPrincipal::Montar_Nao_Produtivo },
        { u"[F6] Volumes", &frmPrincipal::Montar_Volumes },
        { u"[F7] Outras Funções", &frmPrincipal::Montar_Outras_Funcoes },
        { u"[F12] Sair do Coletor", nullptr },
    };
    for (const auto& pagina : paginas) {
        auto* page = new QWidget;
        pintar_fundo(page, kFundo);
        tabColetor->add_tab(QString::fromUtf16(pagina.caption), page);
        page->resize(1025, 717 - platform::ui::TabControl::kStripHeight);
        if (pagina.montar)
            (this->*pagina.montar)(page);
    }
}

void frmPrincipal::Montar_Coleta(QWidget* page)
{
    page->setObjectName(QStringLiteral("pagColeta"));
    const QFont fonte_campo = terminal_font(11.25);

    QGroupBox* grpAtividade = grupo(page, QStringLiteral("grpAtividade"), QStringLiteral("Identificação da Atividade"),
                                    QRect(6, 4, 300, 84));
    txtCodBar = campo(grpAtividade, QStringLiteral("txtCodBar"), QRect(12, 30, 276, 42));

    grpOperador = grupo(page, QStringLiteral("grpOperador"), QStringLiteral("Identificação do Operador"),
                        QRect(312, 4, 707, 84));
    txtID_Operador = campo(grpOperador, QStringLiteral("txtID_Operador"), QRect(12, 30, 220, 42));
    lblOperador = rotulo_nomeado(grpOperador, QStringLiteral("lblOperador"), QStringLiteral("Operador:"),
                                 QRect(246, 20, 450, 30), terminal_font(14.25, false));
    QPalette vermelho = lblOperador->palette();
    vermelho.setColor(QPalette::WindowText, kVermelho);
    lblOperador->setPalette(vermelho);
    lblMatricula = rotulo_nomeado(grpOperador, QStringLiteral("lblMatricula"), QStringLiteral("Matrícula:"),
                                  QRect(246, 52, 450, 24), fonte_campo);

    // The order panel: one row per value, its caption on the left.
    grpOP = grupo(page, QStringLiteral("grpOP"), QString(), QRect(6, 94, 700, 400));
    panOP_Produto_Pai = painel(grpOP, QStringLiteral("panOP_Produto_Pai"), QRect(10, 14, 680, 30), 12);
    const int esquerda = 10, largura_rotulo = 272, coluna = 290;
    int y = 52;
    const auto linha = [&](const QString& legenda) {
        rotulo(grpOP, legenda, QRect(esquerda, y, largura_rotulo, 28));
        const int topo = y;
        y += 33;
        return topo;
    };
    int topo = linha(QStringLiteral("Ordem de Produção N°:"));
    panOP_Numero = painel(grpOP, QStringLiteral("panOP_Numero"), QRect(coluna, topo, 150, 28));
    rotulo(grpOP, QStringLiteral("Sequencia:"), QRect(450, topo, 110, 28));
    panOP_Sequencia = painel(grpOP, QStringLiteral("panOP_Sequencia"), QRect(566, topo, 124, 28));
    topo = linha(QStringLiteral("Atividade:"));
    panOP_Atividade_Sequ = painel(grpOP, QStringLiteral("panOP_Atividade_Sequ"), QRect(coluna, topo, 60, 28));
    panOP_Atividade_Desc = painel(grpOP, QStringLiteral("panOP_Atividade_Desc"), QRect(coluna + 66, topo, 334, 28));
    topo = linha(QStringLiteral("Componente:"));
    panOP_Componente = painel(grpOP, QStringLiteral("panOP_Componente"), QRect(coluna, topo, 400, 28));
    topo = linha(QStringLiteral("Equipamento:"));
    panOP_Equipamento = painel(grpOP, QStringLiteral("panOP_Equipamento"), QRect(coluna, topo, 400, 28));
    topo = linha(QStringLiteral("Tempo Padrão (Min):"));
    panOP_Tempo_Padrao = painel(grpOP, QStringLiteral("panOP_Tempo_Padrao"), QRect(coluna, topo, 150, 28));
    topo = linha(QStringLiteral("Qtde:"));
    panOP_Qtde = painel(grpOP, QStringLiteral("panOP_Qtde"), QRect(coluna, topo, 150, 28));
    topo = linha(QStringLiteral("Saldo já concluído nessa Atividade:"));
    panOP_Qtde_Concluida = painel(grpOP, QStringLiteral("panOP_Qtde_Concluida"), QRect(coluna, topo, 150, 28));
    topo = linha(QStringLiteral("Saldo em RQD:"));
    panOP_Qtde_RQD = painel(grpOP, QStringLiteral("panOP_Qtde_RQD"), QRect(coluna, topo, 150, 28));
    topo = linha(QStringLiteral("Saldo Pendente:"));
    panOP_Qtde_Pendente = painel(grpOP, QStringLiteral("panOP_Qtde_Pendente"), QRect(coluna, topo, 150, 28));
    cmdLink = botao(grpOP, QStringLiteral("cmdLink"),
                    QStringLiteral("Tabela da Engenharia Disponível: Clique Aqui para Consultar"),
                    QRect(10, 352, 470, 40), 9.75);
    cmdLink->hide();
    cmdRQD = botao(grpOP, QStringLiteral("cmdRQD"), QStringLiteral("&Criar RQD"), QRect(490, 352, 200, 40), 12);

    grpTipoAcao = grupo(page, QStringLiteral("grpTipoAcao"), QString(), QRect(712, 94, 307, 190));
    const QString tipos[] = { QStringLiteral("Setup"), QStringLiteral("Produção"), QStringLiteral("Retrabalho") };
    for (int i = 0; i < 3; ++i)
        optTipo[i]
            = opcao(grpTipoAcao, QStringLiteral("optTipo_%1").arg(i), tipos[i], QRect(12, 16 + 56 * i, 283, 50), 14.25);

    grpAcao = grupo(page, QStringLiteral("grpAcao"), QString(), QRect(712, 290, 307, 204));
    cmdInicio = botao(grpAcao, QStringLiteral("cmdInício"), QString(), QRect(12, 12, 283, 58), 12);
    cmdPausa = botao(grpAcao, QStringLiteral("cmdPausa"), QString(), QRect(12, 74, 283, 58), 12);
    cmdFim = botao(grpAcao, QStringLiteral("cmdFim"), QString(), QRect(12, 136, 283, 58), 12);

    grpDetalheApontamento = grupo(page, QStringLiteral("grpDetalheApontamento"), QString(), QRect(6, 500, 1013, 64));
    rotulo(grpDetalheApontamento, QStringLiteral("Início:"), QRect(8, 18, 62, 30));
    panHora_Inicio = painel(grpDetalheApontamento, QStringLiteral("panHora_Inicio"), QRect(74, 18, 170, 30));
    rotulo(grpDetalheApontamento, QStringLiteral("Fim:"), QRect(250, 18, 46, 30));
    panHora_Fim = painel(grpDetalheApontamento, QStringLiteral("panHora_Fim"), QRect(300, 18, 170, 30));
    panSituacao = painel(grpDetalheApontamento, QStringLiteral("panSituacao"), QRect(480, 18, 523, 30));

    lblAlerta = linha_alerta(page, QStringLiteral("lblAlerta"), QRect(6, 568, 1013, 58));
    tmrAlerta = new QTimer(this);
    tmrAlerta->setObjectName(QStringLiteral("tmrAlerta"));
    tmrAlerta->setInterval(1000);

    QLabel* relogio = painel(page, QStringLiteral("panRelogio"), QRect(6, 632, 500, 46));
    lblDate = rotulo_nomeado(relogio, QStringLiteral("lblDate"), QString(), QRect(8, 8, 380, 30), terminal_font(12));
    lblTime = rotulo_nomeado(relogio, QStringLiteral("lblTime"), QString(), QRect(396, 8, 96, 30), terminal_font(12),
                             Qt::AlignRight | Qt::AlignVCenter);
    tmrDateTime = new QTimer(this);
    tmrDateTime->setObjectName(QStringLiteral("tmrDateTime"));
    tmrDateTime->setInterval(60000);

    QLabel* versao = painel(page, QStringLiteral("panVersao"), QRect(512, 632, 507, 46), 11.25);
    versao->setAlignment(Qt::AlignCenter);
    versao->setText(QStringLiteral("Orvenar® 5.0 - Módulo Coletor - Build: 04/08/2026 15:00"));

    picLogo_Watermark = new QLabel(page);
    picLogo_Watermark->setObjectName(QStringLiteral("picLogo_Watermark"));
    picLogo_Watermark->setPixmap(logotipo_fixo());
    picLogo_Watermark->setGeometry(0, 0, 160, 80);
    picLogo_Watermark->hide();
}

void frmPrincipal::Montar_Livre(QWidget* page)
{
    page->setObjectName(QStringLiteral("pagLivre"));
    QWidget* faixa = new QWidget(page);
    faixa->setGeometry(0, 0, 1025, 92);
    pintar_fundo(faixa, QColor(0xF4, 0xF7, 0xFB));
    auto* logo = new QLabel(faixa);
    logo->setObjectName(QStringLiteral("imgLogo_Fixo"));
    logo->setPixmap(logotipo_fixo());
    logo->setGeometry(8, 6, 160, 80);
    lblLogotipo = rotulo_nomeado(faixa, QStringLiteral("lblLogotipo"), QStringLiteral("PONTO DE COLETA LIVRE"),
                                 QRect(176, 16, 673, 60), terminal_font(20.25), Qt::AlignCenter);
    QFont sublinhado = lblLogotipo->font();
    sublinhado.setUnderline(true);
    lblLogotipo->setFont(sublinhado);
    imgLogo = new QLabel(faixa);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setGeometry(857, 6, 160, 80);
    imgLogo->setScaledContents(true);

    picLivre = new QLabel(page);
    picLivre->setObjectName(QStringLiteral("picLivre"));
    picLivre->setGeometry(0, 92, 1025, 717 - platform::ui::TabControl::kStripHeight - 92);
    picLivre->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void frmPrincipal::Montar_Nao_Produtivo(QWidget* page)
{
    page->setObjectName(QStringLiteral("pagNao_Produtivo"));
    QGroupBox* identificacao = grupo(page, QStringLiteral("grpNP_Identificacao"),
                                     QStringLiteral("Identificação do Operador"), QRect(6, 4, 1013, 84));
    txtNP_ID_Operador = campo(identificacao, QStringLiteral("txtNP_ID_Operador"), QRect(12, 30, 220, 42));
    lblNP_Operador = rotulo_nomeado(identificacao, QStringLiteral("lblNP_Operador"), QStringLiteral("Operador:"),
                                    QRect(246, 20, 750, 30), terminal_font(14.25, false));
    QPalette vermelho = lblNP_Operador->palette();
    vermelho.setColor(QPalette::WindowText, kVermelho);
    lblNP_Operador->setPalette(vermelho);
    lblNP_Matricula = rotulo_nomeado(identificacao, QStringLiteral("lblNP_Matricula"), QStringLiteral("Matrícula:"),
                                     QRect(246, 52, 750, 24), terminal_font(11.25));

    grpNP_Operador_Equipamento = grupo(page, QStringLiteral("grpNP_Operador_Equipamento"),
                                       QStringLiteral("Alvo do Apontamento"), QRect(6, 94, 500, 100));
    optNP_Operador = opcao(grpNP_Operador_Equipamento, QStringLiteral("optNP_Operador"), QStringLiteral("Operador"),
                           QRect(12, 30, 230, 58), 14.25);
    optNP_Equipamento = opcao(grpNP_Operador_Equipamento, QStringLiteral("optNP_Equipamento"),
                              QStringLiteral("Equipamento"), QRect(254, 30, 234, 58), 14.25);

    optNP_Iniciar_Apontamento = opcao(page, QStringLiteral("optNP_Iniciar_Apontamento"),
                                      QStringLiteral("INICIAR Apontamento"), QRect(516, 104, 248, 90), 14.25);
    optNP_Encerrar_Apontamento = opcao(page, QStringLiteral("optNP_Encerrar_Apontamento"),
                                       QStringLiteral("CONCLUIR Apontamento"), QRect(771, 104, 248, 90), 14.25);
    optNP_Iniciar_Apontamento->hide();
    optNP_Encerrar_Apontamento->hide();

    grpNP_Apontamento = grupo(page, QStringLiteral("grpNP_Apontamento"), QString(), QRect(6, 200, 1013, 362));
    rotulo(grpNP_Apontamento, QStringLiteral("Atividade:"), QRect(8, 16, 130, 30));
    panNP_OP_Atividade_Desc
        = painel(grpNP_Apontamento, QStringLiteral("panNP_OP_Atividade_Desc"), QRect(144, 16, 859, 30));
    rotulo(grpNP_Apontamento, QStringLiteral("Início:"), QRect(8, 52, 130, 30));
    panNP_Hora_Inicio = painel(grpNP_Apontamento, QStringLiteral("panNP_Hora_Inicio"), QRect(144, 52, 240, 30));
    rotulo(grpNP_Apontamento, QStringLiteral("Equipamento:"), QRect(8, 88, 130, 30));
    panNP_Equipamento = painel(grpNP_Apontamento, QStringLiteral("panNP_Equipamento"), QRect(144, 88, 859, 30));

    grpOS_Interna = grupo(grpNP_Apontamento, QStringLiteral("grpOS_Interna"),
                          QStringLiteral("Detalhes da Ordem de Serviço Interna Vinculada"), QRect(8, 128, 997, 226));
    rotulo(grpOS_Interna, QStringLiteral("Número:"), QRect(8, 24, 120, 28));
    panOS_Numero = painel(grpOS_Interna, QStringLiteral("panOS_Numero"), QRect(134, 24, 200, 28));
    rotulo(grpOS_Interna, QStringLiteral("Natureza:"), QRect(344, 24, 120, 28));
    panOS_Natureza = painel(grpOS_Interna, QStringLiteral("panOS_Natureza"), QRect(470, 24, 519, 28));
    rotulo(grpOS_Interna, QStringLiteral("Tipo:"), QRect(8, 58, 120, 28));
    panOS_Tipo = painel(grpOS_Interna, QStringLiteral("panOS_Tipo"), QRect(134, 58, 200, 28));
    rotulo(grpOS_Interna, QStringLiteral("Área:"), QRect(344, 58, 120, 28));
    panOS_Area = painel(grpOS_Interna, QStringLiteral("panOS_Area"), QRect(470, 58, 519, 28));
    rotulo(grpOS_Interna, QStringLiteral("Descrição do Problema:"), QRect(8, 92, 300, 24), 10.5,
           Qt::AlignLeft | Qt::AlignVCenter);
    txtDescricao_Problema = new QTextEdit(grpOS_Interna);
    txtDescricao_Problema->setObjectName(QStringLiteral("txtDescricao_Problema"));
    txtDescricao_Problema->setGeometry(8, 118, 981, 100);
    txtDescricao_Problema->setFont(terminal_font(11.25, false));
    grpOS_Interna->hide();

    lblNP_Alerta = linha_alerta(page, QStringLiteral("lblNP_Alerta"), QRect(6, 568, 1013, 58));
    tmrNP_Alerta = new QTimer(this);
    tmrNP_Alerta->setObjectName(QStringLiteral("tmrNP_Alerta"));
    tmrNP_Alerta->setInterval(1000);
}

void frmPrincipal::Montar_Volumes(QWidget* page)
{
    page->setObjectName(QStringLiteral("pagVolumes"));
    cmdVolume = botao(page, QStringLiteral("cmdVolume"), QStringLiteral("Novo Volume"), QRect(6, 4, 220, 50), 12);
}

void frmPrincipal::Montar_Outras_Funcoes(QWidget* page)
{
    page->setObjectName(QStringLiteral("pagOutras_Funcoes"));
    QGroupBox* identificacao = grupo(page, QStringLiteral("grpOpcoes_Identificacao"),
                                     QStringLiteral("Identificação do Operador"), QRect(6, 4, 1013, 84));
    txtOpcoes_ID_Operador = campo(identificacao, QStringLiteral("txtOpcoes_ID_Operador"), QRect(12, 30, 220, 42));
    lblOpcoes_Operador = rotulo_nomeado(identificacao, QStringLiteral("lblOpcoes_Operador"), QString(),
                                        QRect(246, 20, 750, 30), terminal_font(14.25, false));
    QPalette vermelho = lblOpcoes_Operador->palette();
    vermelho.setColor(QPalette::WindowText, kVermelho);
    lblOpcoes_Operador->setPalette(vermelho);
    lblOpcoes_Matricula = rotulo_nomeado(identificacao, QStringLiteral("lblOpcoes_Matricula"), QString(),
                                         QRect(246, 52, 750, 24), terminal_font(11.25));
    grpOutras_Funcoes = grupo(page, QStringLiteral("grpOutras_Funcoes"), QString(), QRect(6, 94, 1013, 584));
    lstOpcoes = new platform::ui::MarkupList(grpOutras_Funcoes);
    lstOpcoes->setObjectName(QStringLiteral("lstOpcoes"));
    lstOpcoes->setGeometry(10, 16, 993, 558);
}

void frmPrincipal::Conectar_Eventos()
{
    connect(tabColetor, &platform::ui::TabControl::tab_clicked, this,
            [this](int item) { Tratar_Evento([=, this] { tabColetor_Click(item); }); });
    connect(tmrAlerta, &QTimer::timeout, this, [this] { Tratar_Evento([this] { tmrAlerta_Timer(); }); });
    connect(tmrNP_Alerta, &QTimer::timeout, this, [this] { Tratar_Evento([this] { tmrNP_Alerta_Timer(); }); });
    connect(tmrDateTime, &QTimer::timeout, this, [this] { Tratar_Evento([this] { tmrDateTime_Timer(); }); });

    for (int i = 0; i < 3; ++i)
        connect(optTipo[i], &OptionButton::selected, this,
                [this, i] { Tratar_Evento([=, this] { optTipo_Click(i); }); });
    const auto ligar = [this](QAbstractButton* b, void (frmPrincipal::*handler)()) {
        connect(b, &QAbstractButton::clicked, this,
                [this, handler] { Tratar_Evento([=, this] { (this->*handler)(); }); });
    };
    ligar(cmdInicio, &frmPrincipal::cmdInicio_Click);
    ligar(cmdPausa, &frmPrincipal::cmdPausa_Click);
    ligar(cmdFim, &frmPrincipal::cmdFim_Click);
    ligar(cmdRQD, &frmPrincipal::cmdRQD_Click);
    ligar(cmdLink, &frmPrincipal::cmdLink_Click);
    ligar(cmdVolume, &frmPrincipal::cmdVolume_Click);
    const auto escolher = [this](OptionButton* o, void (frmPrincipal::*handler)()) {
        connect(o, &OptionButton::selected, this,
                [this, handler] { Tratar_Evento([=, this] { (this->*handler)(); }); });
    };
    escolher(optNP_Operador, &frmPrincipal::optNP_Operador_Click);
    escolher(optNP_Equipamento, &frmPrincipal::optNP_Equipamento_Click);
    escolher(optNP_Iniciar_Apontamento, &frmPrincipal::optNP_Iniciar_Apontamento_Click);
    escolher(optNP_Encerrar_Apontamento, &frmPrincipal::optNP_Encerrar_Apontamento_Click);
    connect(lstOpcoes, &QListWidget::itemClicked, this, [this] { Tratar_Evento([this] { lstOpcoes_Click(); }); });
}

// ---- the window's events ---------------------------------------------------------------------

void frmPrincipal::Form_Load()
{
    // The day the window opened; only the time follows the clock.
    lblDate->setText(platform::format_value(QDate::currentDate(), QStringLiteral("LONG DATE")));
    tmrDateTime_Timer();
    cmdInicio->setText(texto_acao(QStringLiteral("INICIAR")));
    cmdPausa->setText(texto_acao(QStringLiteral("INTERROMPER")));
    cmdFim->setText(texto_acao(QStringLiteral("CONCLUIR")));
    tabColetor->set_tab_enabled(3, false);
    tmrDateTime->start();
    Definir_Estado(Estado::Livre);

    const QDir pasta(mod_Coletor::Pasta_Programa());
    const QString fundo = pasta.filePath(QStringLiteral("coletor_bkg.jpg"));
    if (QFileInfo::exists(fundo))
        picLivre->setPixmap(QPixmap(fundo));
    const QString logo = pasta.filePath(QStringLiteral("coletor_logo.jpg"));
    if (QFileInfo::exists(logo))
        imgLogo->setPixmap(QPixmap(logo));
}

void frmPrincipal::Form_Activate()
{
    // Centred in the window when it fits; a smaller window keeps it at the top left.
    const QSize abas = tabColetor->size();
    const int x = abas.width() < width() ? width() / 2 - abas.width() / 2 : 0;
    const int y = abas.height() < height() ? height() / 2 - abas.height() / 2 : 0;
    tabColetor->move(x, y);
}

bool frmPrincipal::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        Form_Activate();
    return QWidget::event(event);
}

void frmPrincipal::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A maximised window gets its size after it was activated.
    Form_Activate();
}

bool frmPrincipal::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this)
        return false;
    const auto& tecla = *static_cast<QKeyEvent*>(event);

    qint16 codigo = qint16(platform::ui::key_code(tecla));
    if (codigo != 0) {
        const int shift = platform::ui::shift_state(tecla.modifiers());
        Tratar_Evento([&, this] { Form_KeyDown(codigo, shift); });
        if (codigo == 0)
            return true;
    }

    qint16 caractere = caractere_da_tecla(tecla);
    if (caractere == 0)
        return false;
    if (watched == txtCodBar)
        Tratar_Evento([&, this] { txtCodBar_KeyPress(caractere); },
                      [this] {
                          Limpar_Tela();
                          Definir_Estado(Estado::Identificar_Atividade);
                      });
    else if (watched == txtID_Operador)
        Tratar_Evento([&, this] { txtID_Operador_KeyPress(caractere); },
                      [this] {
                          sTcpr_Pkey.clear();
                          sPrmd_Pkey.clear();
                          sPmdt_Pkey.clear();
                          Definir_Estado(Estado::Identificar_Operador);
                      });
    else if (watched == txtNP_ID_Operador)
        Tratar_Evento([&, this] { txtNP_ID_Operador_KeyPress(caractere); });
    else if (watched == txtOpcoes_ID_Operador)
        Tratar_Evento([&, this] { txtOpcoes_ID_Operador_KeyPress(caractere); });
    else
        return false;
    return caractere == 0;
}

void frmPrincipal::Form_KeyDown(qint16& KeyCode, int Shift)
{
    Q_UNUSED(Shift);
    qint32 estado = -1;
    switch (KeyCode) {
    case 113: // F2
        estado = 2;
        break;
    case 114: // F3
        estado = 7;
        break;
    case 117: // F6: the volumes page is not offered
        KeyCode = 0;
        return;
    case 118: // F7
        estado = 12;
        break;
    case 120: // F9
        estado = 0;
        break;
    case 123: // F12
        estado = 1;
        break;
    default:
        return;
    }
    KeyCode = 0;
    Definir_Estado(estado);
}

void frmPrincipal::tabColetor_Click(int item)
{
    // A tab does what its function key does; the caption carries the key.
    static const QHash<QString, qint16> teclas = {
        { QStringLiteral("[F2]"), 113 }, { QStringLiteral("[F3]"), 114 }, { QStringLiteral("[F6]"), 117 },
        { QStringLiteral("[F7]"), 118 }, { QStringLiteral("[F9]"), 120 }, { QStringLiteral("[F12]"), 123 },
    };
    const QString chave = tabColetor->caption(item).left(5).trimmed();
    if (!teclas.contains(chave))
        return;
    qint16 codigo = teclas.value(chave);
    Form_KeyDown(codigo, 0);
}

void frmPrincipal::tmrAlerta_Timer()
{
    lblAlerta->setHidden(!lblAlerta->isHidden());
}

void frmPrincipal::tmrNP_Alerta_Timer()
{
    lblNP_Alerta->setHidden(!lblNP_Alerta->isHidden());
}

void frmPrincipal::tmrDateTime_Timer()
{
    lblTime->setText(platform::format_value(QDateTime::currentDateTime(), QStringLiteral("hh:mm")));
}

void frmPrincipal::Tratar_Evento(const std::function<void()>& acao, const std::function<void()>& recuperar)
{
    const auto falhou = [&](const std::exception& erro) {
        // Nothing half-written may stay behind the error box, and nothing left open may stop
        // the operator's next write.
        mod_Coletor::encerrar_transacoes();
        mod_Coletor::Exibir_Erro(erro);
        try {
            if (recuperar)
                recuperar();
            else
                Definir_Estado(Estado::Livre);
        } catch (const std::exception&) {
            Definir_Estado(Estado::Livre);
        }
    };
    try {
        acao();
    } catch (const std::exception& erro) {
        falhou(erro);
    } catch (...) {
        falhou(platform::Error(-1, QStringLiteral("frmPrincipal"), QStringLiteral("Falha inesperada.")));
    }
}

// ---- screen states -----------------------------------------------------------------------------

void frmPrincipal::Exibir_Alerta(const QString& texto, bool piscar)
{
    lblAlerta->setText(texto);
    if (!piscar)
        tmrAlerta->stop();
    else if (!tmrAlerta->isActive())
        tmrAlerta->start();
}

void frmPrincipal::Exibir_Alerta_NP(const QString& texto, bool piscar)
{
    lblNP_Alerta->setText(texto);
    if (!piscar)
        tmrNP_Alerta->stop();
    else if (!tmrNP_Alerta->isActive())
        tmrNP_Alerta->start();
}

void frmPrincipal::Limpar_Tela()
{
    sFlcr_Id.clear();
    sFlcr_Pkey.clear();
    sPror_Pkey.clear();
    sTcpr_Pkey.clear();
    sOuqu_Pkey.clear();
    sOper_Pkey.clear();
    sOper_Code.clear();
    sPrmd_Pkey.clear();
    sProm_Pkey.clear();
    sProd_Filho_Pkey.clear();
    sPmdt_Pkey.clear();
    dTempo_Padrao = 0;
    iFlcr_Sequencia = -1;
    dSaldo_Pendente = 0;

    for (QLabel* p :
         { panOP_Atividade_Desc, panOP_Atividade_Sequ, panOP_Componente, panOP_Equipamento, panOP_Numero,
           panOP_Produto_Pai, panOP_Qtde, panOP_Qtde_Concluida, panOP_Qtde_RQD, panOP_Qtde_Pendente, panOP_Sequencia })
        p->clear();
    cmdLink->hide();

    Exibir_Alerta_NP(QString(), false);
    lblNP_Operador->setText(QStringLiteral("Operador:"));
    lblNP_Matricula->setText(QStringLiteral("Matrícula:"));
    txtNP_ID_Operador->clear();
    grpNP_Operador_Equipamento->hide();
    optNP_Operador->set_value(false);
    optNP_Equipamento->set_value(false);
    grpNP_Apontamento->hide();
    panNP_OP_Atividade_Desc->clear();
    panNP_Equipamento->clear();
    panNP_Hora_Inicio->setText(QStringLiteral("Aguardando"));
    for (OptionButton* o : { optNP_Iniciar_Apontamento, optNP_Encerrar_Apontamento }) {
        o->hide();
        o->setEnabled(false);
    }
}

void frmPrincipal::Definir_Estado(qint32 estado)
{
    const qint32 anterior = lEstado;
    lEstado = estado;
    if (estado < 0 || estado > 13)
        return;

    switch (static_cast<Estado>(estado)) {
    case Estado::Livre:
        tabColetor->select(1);
        Limpar_Tela();
        break;

    case Estado::Encerrar:
        // A declined or unauthorised exit leaves the screen as it was, its state included.
        if (!Encerrar_Modulo())
            lEstado = anterior;
        break;

    case Estado::Identificar_Atividade:
        for (QWidget* g :
             { static_cast<QWidget*>(grpOperador), static_cast<QWidget*>(grpAcao), static_cast<QWidget*>(grpTipoAcao),
               static_cast<QWidget*>(grpOP), static_cast<QWidget*>(grpDetalheApontamento) })
            g->hide();
        tabColetor->select(0);
        Exibir_Alerta(QStringLiteral("POR FAVOR, IDENTIFIQUE A OPERAÇÃO"), true);
        preparar_campo(txtCodBar);
        break;

    case Estado::Identificar_Operador:
        grpOperador->show();
        grpAcao->hide();
        grpTipoAcao->hide();
        grpOP->hide();
        grpDetalheApontamento->hide();
        Exibir_Alerta(QStringLiteral("POR FAVOR, ENTRE COM SUA IDENTIFICAÇÃO"), true);
        txtCodBar->setEnabled(false);
        lblOperador->setText(QStringLiteral("Operador:"));
        lblMatricula->setText(QStringLiteral("Matrícula:"));
        preparar_campo(txtID_Operador);
        break;

    case Estado::Operador_Identificado:
        grpOperador->show();
        grpAcao->show();
        grpTipoAcao->show();
        grpOP->show();
        grpDetalheApontamento->hide();
        txtID_Operador->setEnabled(false);
        cmdInicio->setEnabled(false);
        cmdPausa->setEnabled(false);
        cmdFim->setEnabled(false);
        for (int i : { 0, 2, 1 }) {
            optTipo[i]->set_value(false);
            optTipo[i]->setEnabled(false);
        }
        Carregar_Apontamento_Aberto();
        break;

    case Estado::Apontamento_Em_Andamento:
    case Estado::Apontamento_Em_Pausa: {
        const bool pausa = estado == 6;
        cmdInicio->setEnabled(false);
        cmdPausa->setEnabled(true);
        cmdFim->setEnabled(true);
        cmdInicio->setText(texto_acao(QStringLiteral("INICIAR")));
        cmdPausa->setText(texto_acao(pausa ? QStringLiteral("CONTINUAR") : QStringLiteral("INTERROMPER")));
        cmdFim->setText(texto_acao(QStringLiteral("CONCLUIR")));
        Exibir_Alerta(pausa ? QStringLiteral("APONTAMENTO EM PAUSA, CONTINUE OU INFORME SUA CONCLUSÃO")
                            : QStringLiteral("APONTAMENTO EM ANDAMENTO, CONCLUA OU INFORME INTERRUPÇÃO"),
                      true);
        grpDetalheApontamento->show();
        break;
    }

    case Estado::NP_Identificar_Operador:
        tabColetor->select(2);
        Limpar_Tela();
        Exibir_Alerta_NP(QStringLiteral("POR FAVOR, ENTRE COM SUA IDENTIFICAÇÃO"), true);
        lblNP_Operador->setText(QStringLiteral("Operador:"));
        lblNP_Matricula->setText(QStringLiteral("Matrícula:"));
        preparar_campo(txtNP_ID_Operador);
        grpNP_Operador_Equipamento->hide();
        optNP_Equipamento->set_value(false);
        optNP_Operador->set_value(false);
        grpNP_Apontamento->hide();
        break;

    case Estado::NP_Escolher_Alvo:
        Exibir_Alerta_NP(QStringLiteral("POR FAVOR, ESCOLHA O ALVO DO APONTAMENTO"), true);
        txtNP_ID_Operador->setEnabled(false);
        grpNP_Operador_Equipamento->show();
        grpNP_Operador_Equipamento->setEnabled(true);
        optNP_Equipamento->set_value(false);
        optNP_Operador->set_value(false);
        optNP_Operador->setEnabled(true);
        if (mod_Coletor::Ler_Setting(QStringLiteral("ERP_COLETOR_BLOCK_AP_NP_OPERADOR")) == QStringLiteral("1"))
            optNP_Operador->setEnabled(false);
        optNP_Equipamento->setEnabled(true);
        break;

    case Estado::NP_Confirmar_Inicio: {
        Exibir_Alerta_NP(QStringLiteral("POR FAVOR, CONFIRME O INÍCIO DA COLETA"), true);
        grpOS_Interna->hide();
        grpNP_Operador_Equipamento->setEnabled(false);
        grpNP_Operador_Equipamento->show();
        optNP_Operador->setEnabled(false);
        optNP_Equipamento->setEnabled(false);
        panNP_OP_Atividade_Desc->setText(mod_Coletor::Buscar_Campo(QStringLiteral("oper_desc"),
                                                                   QStringLiteral("Operations_and_Activities"),
                                                                   QStringLiteral("oper_pkey"), sOper_Pkey)
                                             .toString()
                                             .trimmed());
        if (sOuqu_Pkey.isEmpty()) {
            panNP_Equipamento->setText(QStringLiteral("N/A"));
        } else {
            const auto equipamento = [this](const QString& coluna) {
                return mod_Coletor::Buscar_Campo(coluna, QStringLiteral("Our_Equipments"), QStringLiteral("ouqu_pkey"),
                                                 sOuqu_Pkey)
                    .toString()
                    .trimmed();
            };
            panNP_Equipamento->setText(equipamento(QStringLiteral("ouqu_desc")) + QStringLiteral(" [")
                                       + equipamento(QStringLiteral("ouqu_memo")) + QStringLiteral("]"));
        }
        panNP_Hora_Inicio->setText(QStringLiteral("Aguardando"));
        grpNP_Apontamento->show();
        optNP_Iniciar_Apontamento->show();
        optNP_Iniciar_Apontamento->setEnabled(true);
        optNP_Encerrar_Apontamento->setEnabled(false);
        optNP_Encerrar_Apontamento->show();
        break;
    }

    case Estado::NP_Confirmar_Fim:
        Exibir_Alerta_NP(QStringLiteral("POR FAVOR, CONFIRME O FIM DA COLETA"), true);
        grpNP_Operador_Equipamento->setEnabled(true);
        grpNP_Operador_Equipamento->show();
        optNP_Operador->setEnabled(false);
        optNP_Equipamento->setEnabled(false);
        grpNP_Apontamento->show();
        optNP_Iniciar_Apontamento->show();
        optNP_Iniciar_Apontamento->setEnabled(false);
        optNP_Encerrar_Apontamento->show();
        optNP_Encerrar_Apontamento->setEnabled(true);
        break;

    case Estado::Volumes:
        tabColetor->select(3);
        Limpar_Tela();
        break;

    case Estado::Opcoes_Identificar_Operador:
        tabColetor->select(4);
        grpOutras_Funcoes->hide();
        // The prompt goes to the collection page's line: this page has none of its own.
        Exibir_Alerta(QStringLiteral("POR FAVOR, ENTRE COM SUA IDENTIFICAÇÃO"), true);
        preparar_campo(txtOpcoes_ID_Operador);
        lblOpcoes_Matricula->clear();
        lblOpcoes_Operador->clear();
        break;

    case Estado::Opcoes_Escolher:
        grpOutras_Funcoes->show();
        Carregar_Outras_Funcoes();
        Exibir_Alerta(QStringLiteral("POR FAVOR, SELECIONE UMA OPÇÃO"), true);
        txtOpcoes_ID_Operador->setEnabled(false);
        break;
    }
}

bool frmPrincipal::Encerrar_Modulo()
{
    if (!Cls_Question().ShowQuestion(QStringLiteral("Confirma o encerramento do Módulo Coletor?"), 0, 0, -1, -1))
        return false;
    {
        frmSecurity seguranca;
        platform::ui::run_modal(seguranca);
        if (!seguranca.Success())
            return false;
    }
    // Nothing is saved at this point: the window goes and the program ends.
    m_saida_autorizada = true;
    close();
    QCoreApplication::exit(0);
    return true;
}

void frmPrincipal::closeEvent(QCloseEvent* event)
{
    // Closing the window any other way (the window manager, Alt+F4) asks the same question and
    // the same authorisation as F12.
    if (m_saida_autorizada) {
        event->accept();
        return;
    }
    event->ignore();
    Tratar_Evento([this] {
        qint16 codigo = 123;
        Form_KeyDown(codigo, 0);
    });
    // The authorised exit's own close() is swallowed while this one runs: finish it here.
    if (m_saida_autorizada)
        event->accept();
}

void frmPrincipal::Exibir_Recusa(const QString& mensagem, int fechar_ms, qint16 topo)
{
    Exibir_Alerta(QString(), false);
    Cls_Question().ShowQuestion(mensagem, 2, fechar_ms, -1, topo);
}

terminal::Chaves_Procedimento frmPrincipal::Chaves() const
{
    return { sFlcr_Pkey, sPror_Pkey, sOuqu_Pkey, sOper_Pkey, sProm_Pkey, iFlcr_Sequencia, sProd_Pai_Pkey, sTcpr_Pkey };
}

// ---- activity identification -------------------------------------------------------------------

void frmPrincipal::txtCodBar_KeyPress(qint16& KeyAscii)
{
    if (KeyAscii == 27) {
        KeyAscii = 0;
        Definir_Estado(Estado::Livre);
        return;
    }
    if (KeyAscii != 13)
        return;
    KeyAscii = 0;
    bool recusa_exibida = false;
    if (Identificar_Atividade(txtCodBar->text().trimmed(), recusa_exibida)) {
        Definir_Estado(Estado::Identificar_Operador);
        return;
    }
    if (recusa_exibida)
        return;
    platform::ui::message_box(QMessageBox::Warning, mod_Coletor::TITULO_SISTEMA,
                              QStringLiteral("Código de identificação inválido."), QMessageBox::Ok, this);
    txtCodBar->clear();
    txtCodBar->setFocus();
}

bool frmPrincipal::Identificar_Atividade(const QString& texto, bool& recusa_exibida)
{
    bOper_Bloqueio = false;
    recusa_exibida = false;
    Limpar_Tela();

    const std::optional<terminal::Atividade> linha = terminal::ler_atividade(texto);
    if (!linha)
        return false;
    const terminal::Atividade& a = *linha;

    sFlcr_Id = texto;
    sFlcr_Pkey = a.flcr_pkey;
    sPror_Pkey = a.flcr_pror_fkey;
    sOuqu_Pkey = a.flcr_ouqu_fkey;
    sOper_Pkey = a.flcr_oper_fkey;
    sOper_Code = a.flcr_oper_code;
    sProm_Pkey = a.flcr_prom_fkey;
    sProd_Pai_Pkey = a.pror_prod_fkey;
    sProd_Filho_Pkey = a.flcr_prod_fkey;
    bOper_Bloqueio = a.oper_bloqueio;
    iFlcr_Sequencia = a.flcr_sequencia;
    dTempo_Padrao = a.flcr_tempo_padrao;

    const double saldo_rqd = Saldo_RQD();

    const auto recusar = [&] {
        sTcpr_Pkey.clear();
        Definir_Estado(Estado::Livre);
        recusa_exibida = true;
        return false;
    };

    if (a.verificar_rota) {
        const QString sequencia = QString::number(a.flcr_sequencia);
        const double qtde_alcancar = mod_Coletor::Numero_Texto_SQL(a.prom_qty, 2).toDouble() - saldo_rqd;
        QString descricao;
        QString mensagem;
        if (Verificar_Continuidade(sProm_Pkey, a.flcr_order, sequencia, qtde_alcancar, descricao, mensagem)) {
            if (mensagem.isEmpty())
                Exibir_Recusa(
                    QStringLiteral("Acesso Negado!") + kQuebra
                        + QStringLiteral("Existe uma atividade anterior a essa que precisa ser concluída para "
                                         "liberar atividades seguintes.")
                        + kQuebra + kQuebra + QStringLiteral("Atividade incompleta que está causando o bloqueio:")
                        + kQuebra + kQuebra + descricao.toUpper(),
                    10000, 300);
            else
                Exibir_Recusa(QStringLiteral("OPERAÇÃO CONTINUIDADE EM SUSPENSÃO") + kQuebra + kQuebra
                                  + QStringLiteral("Operação: ") + descricao + kQuebra + kQuebra + mensagem,
                              5000, 300);
            return recusar();
        }

        const double minutos = mod_Coletor::Numero_Texto_SQL(a.oper_tempo_minimo_anterior, 2).toDouble();
        if (minutos > 0) {
            descricao.clear();
            if (Verificar_Tempo_Minimo(sProm_Pkey, a.flcr_order, sequencia, minutos, descricao)) {
                Exibir_Recusa(QStringLiteral("Acesso Negado!") + kQuebra
                                  + QStringLiteral("Esta atividade exige um tempo mínimo de ")
                                  + QString::number(qint64(minutos))
                                  + QStringLiteral(" minutos em relação à atividade anterior.") + kQuebra + kQuebra
                                  + QStringLiteral("Atividade anterior:") + kQuebra + kQuebra + descricao.toUpper(),
                              10000, 300);
                return recusar();
            }
        }

        QString lista;
        if (Verificar_Retrabalho_Pendente(a.prom_qty.toDouble(), lista, sequencia)) {
            Exibir_Recusa(
                QStringLiteral("Acesso Negado!") + kQuebra
                    + QStringLiteral("Existem uma ou mais atividades de RETRABALHO que precisam ser concluídas "
                                     "totalmente para liberar atividades seguintes.")
                    + kQuebra + kQuebra + QStringLiteral("Retrabalhos Pendentes:") + lista.toUpper(),
                10000, 300);
            return recusar();
        }
    }

    panOP_Atividade_Desc->setText(a.oper_desc.trimmed());
    panOP_Atividade_Sequ->setText(a.flcr_oper_code.trimmed());
    const QString endereco = a.oper_consulta_externa_url.trimmed();
    cmdLink->setProperty("Tag", endereco);
    cmdLink->setVisible(!endereco.isEmpty());
    panOP_Componente->setText(a.Cod_Filho.trimmed() + QStringLiteral(" - ") + a.Desc_Filho.trimmed());
    panOP_Equipamento->setText(a.ouqu_desc.trimmed());
    panOP_Numero->setText(a.pror_docu_numb.trimmed());
    panOP_Produto_Pai->setText(a.Cod_Pai.trimmed() + QStringLiteral(" - ") + a.Desc_Pai.trimmed());
    panOP_Qtde->setText(platform::format_value(a.prom_qty, kFormatoQtde));
    panOP_Sequencia->setText(a.prom_qty_sequencia.trimmed());
    panOP_Tempo_Padrao->setText(platform::format_value(dTempo_Padrao, QStringLiteral("STANDARD")));
    const double concluida = terminal::quantidade_concluida(sFlcr_Id);
    const double pendente = a.prom_qty.toDouble() - concluida - saldo_rqd;
    panOP_Qtde_Concluida->setText(platform::format_value(concluida, kFormatoQtde));
    panOP_Qtde_RQD->setText(platform::format_value(saldo_rqd, kFormatoQtde));
    panOP_Qtde_Pendente->setText(platform::format_value(pendente, kFormatoQtde));
    // Kept as a number: the caption is for the operator, in his regional format.
    dSaldo_Pendente = mod_Coletor::Numero_Texto_SQL(pendente, 2).toDouble();

    if (!(dSaldo_Pendente > 0)) {
        Exibir_Recusa(
            QStringLiteral("Acesso Negado!") + kQuebra + kQuebra
                + QStringLiteral("Essa atividade já atingiu o total programado ou esta programação não possui "
                                 "mais pendência, não sendo possível efetuar novos apontamentos."),
            3000, 850);
        return recusar();
    }
    return true;
}

double frmPrincipal::Saldo_RQD()
{
    return terminal::saldo_rqd(sProm_Pkey, sProd_Pai_Pkey);
}

bool frmPrincipal::Verificar_Continuidade(const QString& prom_pkey, qint16 ordem, const QString& sequencia,
                                          double qtde_alcancar, QString& descricao, QString& mensagem)
{
    terminal::Chaves_Procedimento chaves = Chaves();
    chaves.prom_pkey = prom_pkey;
    chaves.sequencia = sequencia.trimmed().toShort();
    return terminal::verificar_continuidade(chaves, ordem, qtde_alcancar, descricao, mensagem);
}

bool frmPrincipal::Verificar_Tempo_Minimo(const QString& prom_pkey, qint16 ordem, const QString& sequencia,
                                          double minutos, QString& descricao)
{
    return terminal::verificar_tempo_minimo(prom_pkey, sequencia.trimmed().toShort(), ordem, minutos, descricao);
}

bool frmPrincipal::Verificar_Retrabalho_Pendente(double qtde_programada, QString& lista, const QString& sequencia)
{
    return terminal::verificar_retrabalho_pendente(sProm_Pkey, sequencia.trimmed().toShort(), qtde_programada,
                                                   Saldo_RQD(), lista);
}

// ---- operator identification -------------------------------------------------------------------

void frmPrincipal::txtID_Operador_KeyPress(qint16& KeyAscii)
{
    if (KeyAscii == 27) {
        KeyAscii = 0;
        Definir_Estado(Estado::Identificar_Atividade);
        return;
    }
    if (KeyAscii != 13)
        return;
    KeyAscii = 0;
    if (Identificar_Operador(txtID_Operador->text().trimmed(), false)) {
        Definir_Estado(Estado::Operador_Identificado);
        return;
    }
    platform::ui::message_box(QMessageBox::Warning, mod_Coletor::TITULO_SISTEMA,
                              QStringLiteral("Operador não registrado ou autorizado."), QMessageBox::Ok, this);
    txtID_Operador->clear();
    txtID_Operador->setFocus();
}

bool frmPrincipal::Identificar_Operador(const QString& cracha, bool np, bool opcoes)
{
    // The badge is split as scanned; its parts reach SQL as parameters.
    const QString codigo = terminal::codigo_verificacao(cracha);
    const QString chave = terminal::chave_funcionario(cracha);
    const QString usuario = terminal::usuario_do_funcionario(chave);

    const std::optional<QString> nome = terminal::nome_tecnico(chave, codigo);
    if (!nome)
        return false;

    // Only the collection page points the scanned activity: a flag left by an abandoned scan
    // does not concern a badge read on the other pages.
    if (!np && !opcoes && bOper_Bloqueio && !mod_Coletor::Operador_Habilitado_Operacao(usuario, sOper_Pkey)) {
        Exibir_Recusa(QStringLiteral("Acesso Negado!") + kQuebra + kQuebra
                          + QStringLiteral("Essa operação bloqueia operações seguintes e somente usuários autorizados "
                                           "podem apontá-la."),
                      10000, 300);
        return false;
    }

    sTcpr_Pkey = chave;
    if (Possui_Restricao_Procedure()) {
        sTcpr_Pkey.clear();
        return false;
    }

    QLabel* rotulo_nome = np ? lblNP_Operador : opcoes ? lblOpcoes_Operador : lblOperador;
    QLabel* rotulo_matricula = np ? lblNP_Matricula : opcoes ? lblOpcoes_Matricula : lblMatricula;
    rotulo_nome->setText(QStringLiteral("Operador: ") + nome->trimmed());
    rotulo_matricula->setText(QStringLiteral("Matrícula: ") + chave.mid(5));
    return true;
}

bool frmPrincipal::Possui_Restricao_Procedure()
{
    if (sFlcr_Pkey.isEmpty())
        return false;
    const std::optional<terminal::Resposta_Procedimento> resposta = terminal::consultar_identificacao(Chaves());
    if (!resposta)
        return false;
    if (!resposta->mensagem.isEmpty())
        Exibir_Recusa(resposta->mensagem, 10000, 300);
    // A NULL verdict is no verdict: nobody is restricted, as when no row comes back.
    return resposta->veredito.has_value() && !*resposta->veredito;
}

void frmPrincipal::Carregar_Apontamento_Aberto()
{
    if (const std::optional<terminal::Apontamento_Aberto> aberto = terminal::apontamento_aberto(sFlcr_Id)) {
        if (aberto->prmd_tcpr_fkey != sTcpr_Pkey) {
            Exibir_Recusa(QStringLiteral("Acesso Negado!") + kQuebra
                              + QStringLiteral("Este apontamento está em andamento e pertence a ")
                              + aberto->empl_desc.trimmed(),
                          3000, -1);
            sTcpr_Pkey.clear();
            Definir_Estado(Estado::Livre);
            return;
        }
        if (const std::optional<terminal::Ultima_Fatia> fatia = terminal::ultima_fatia(aberto->prmd_pkey)) {
            // Set before the type is chosen, so that choosing it does not arm a new start.
            sPrmd_Pkey = aberto->prmd_pkey;
            sPmdt_Pkey = fatia->pmdt_pkey;
            optTipo[fatia->pmdt_is_setup ? 0 : fatia->pmdt_is_retrabalho ? 2 : 1]->set_value(true);
            const auto hora = [](const QDateTime& quando) {
                return quando.isValid() ? platform::format_value(quando, kFormatoHora) : QString();
            };
            if (!fatia->pausa) {
                Definir_Estado(Estado::Apontamento_Em_Andamento);
                panHora_Inicio->setText(hora(fatia->pmdt_inicio));
                panHora_Fim->clear();
                panSituacao->clear();
            } else {
                Definir_Estado(Estado::Apontamento_Em_Pausa);
                panHora_Inicio->setText(hora(fatia->pmdt_inicio));
                panHora_Fim->setText(hora(fatia->pmdt_fim));
                panSituacao->setText(QStringLiteral("Apontamento em Pausa justiciado por: ") + fatia->motivo);
            }
            cmdRQD->setEnabled(true);
            return;
        }
    }

    // A new appointment: the types the operation allows.
    for (OptionButton* o : optTipo) {
        o->setEnabled(true);
        o->set_value(false);
    }
    Exibir_Alerta(QStringLiteral("POR FAVOR, ESCOLHA ENTRE APONTAMENTO DE SETUP OU PRODUÇÃO"), true);
    if (sOper_Pkey.isEmpty()) {
        for (OptionButton* o : optTipo)
            o->setEnabled(false);
    } else if (mod_Coletor::Buscar_Campo(QStringLiteral("oper_op_retrabalho"),
                                         QStringLiteral("operations_and_activities"), QStringLiteral("oper_pkey"),
                                         sOper_Pkey)
                   .toBool()) {
        optTipo[0]->setEnabled(false);
        optTipo[1]->setEnabled(false);
    } else {
        optTipo[2]->setEnabled(false);
    }
    if (mod_Coletor::Ler_Setting(QStringLiteral("QX_TEMP_RQD_COLETOR")) != QStringLiteral("1"))
        cmdRQD->setEnabled(false);
}
