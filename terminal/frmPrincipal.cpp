/*
 * The main window of a keyboard-driven collection terminal. It builds one tab control with six
 * tabs: production collection, an idle page, non-productive appointments, volumes, other functions
 * and an exit tab. It moves among fourteen numbered screen states, each a row of the aparencias
 * table that Definir_Estado applies to controls looked up by object name in m_controles. That map
 * must be filled after Montar_Tela and before the first state is entered. Keys reach the window
 * through an application-wide event filter: function keys go to Form_KeyDown and characters go to
 * the barcode and badge fields' handlers, and tab clicks are mapped back to function keys. Every
 * handler runs inside Tratar_Evento, which on an exception closes open transactions, shows the
 * error and falls back to a recovery step or to the idle state; m_terminal and the shared
 * contexto() supply the data and the decisions the handlers show.
 */
#include "terminal/frmPrincipal.h"

#include "core/Cls_Question.h"
#include "core/frmSecurity.h"
#include "core/mod_Coletor.h"
#include "core/mod_Coletor_Screen.h"
#include "core/valores.h"
#include "platform/Error.h"
#include "platform/Format.h"
#include "platform/os/x_keyboard.h"
#include "platform/ui/KeyCode.h"
#include "platform/ui/MarkupList.h"
#include "platform/ui/NumericEdit.h"
#include "platform/ui/OptionButton.h"
#include "platform/ui/TabControl.h"
#include "platform/ui/modal.h"
#include "platform/ui/terminal_look.h"
#include "routing/frmRQD.h"
#include "terminal/Outras_Funcoes.h"
#include "terminal/RQD.h"
#include "terminal/frmAtividade_Nao_Produtiva.h"
#include "terminal/frmAtividades.h"
#include "terminal/frmCustomAttr.h"
#include "terminal/frmCustomAttr_Lista.h"
#include "terminal/frmEquipamento.h"
#include "terminal/frmInterrupcao.h"
#include "terminal/frmLiberacao_Repova_Dimensional.h"
#include "terminal/frmOS_Interna_Novo.h"
#include "terminal/frmQX_OP_Localizacao.h"
#include "terminal/frmUnidades.h"
#include "terminal/frmVolume_Novo.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextEdit>
#include <QTimer>

using platform::ui::OptionButton;
using namespace platform::ui;
using namespace Qt::Literals::StringLiterals;

namespace {

// Display format for every quantity and balance panel on the collection page: the order quantity,
// the balance done, the RQD balance and the pending balance.
const QString kFormatoQtde = QStringLiteral("#,###,##0.00##");
// Day, month and year with hours and minutes, used for the start and end panels of both productive
// and non-productive appointments; Exibir_Apontamento shows an invalid time blank rather than
// formatting it.
const QString kFormatoHora = QStringLiteral("dd/MM/yyyy hh:mm");

// The terminal's own mark, drawn rather than shipped, on the idle page's title band and as the
// equipment list's watermark.
QPixmap logotipo_fixo()
{
    // Painted on a 160 by 80 transparent canvas. The frame is inset 2 pixels on every side so the
    // 3-pixel pen stays inside the pixmap instead of being clipped at its edges.
    QPixmap pixmap(160, 80);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x2b, 0x4a, 0x78), 3));
    p.setBrush(QColor(0xe6, 0xeb, 0xf2));
    p.drawRoundedRect(QRectF(2, 2, 156, 76), 10, 10);
    p.setPen(QColor(0x2b, 0x4a, 0x78));
    // The top 40 pixels hold the product line in the larger face; the band starting at 42 holds
    // the subtitle in the lighter one.
    p.setFont(terminal_font(15.75));
    p.drawText(QRect(0, 6, 160, 40), Qt::AlignCenter, QStringLiteral("Orvenar® 5.0"));
    p.setFont(terminal_font(9.75, false));
    p.drawText(QRect(0, 42, 160, 28), Qt::AlignCenter, QStringLiteral("Coletor de Apontamentos"));
    // A fresh pixmap is painted on every call; the idle page's band and the collection page's
    // watermark each call it once.
    return pixmap;
}

// Builds the two-line caption of the three action buttons: the fixed first line above the verb
// passed in, so "INICIAR" becomes the start button's text.
QString texto_acao(const QString& segunda_linha)
{
    return QStringLiteral("Apontamento\n") + segunda_linha;
}

// ---- the screen states ------------------------------------------------------------------------

enum class Linha { Nenhuma, Principal, NaoProdutivo };

// What a state does to the screen, in this order: the page, the clearing, the controls hidden,
// shown, disabled, enabled and unset, the texts, the prompt (blinking) and the field made ready
// (enabled, emptied, focused). Controls go by their object names.
struct Aparencia
{
    // Index into the tab control, in the order Montar_Tela adds pages: 0 collection, 1 idle, 2
    // non-productive, 3 volumes, 4 other functions.
    int pagina = -1; // tab item; -1 leaves the page
    // When set, Definir_Estado calls Limpar_Tela after selecting the page and before any of the
    // lists below, so the lists act on a cleared context and cleared panels.
    bool limpar = false;
    // The lists are applied in field order, so a name that is both hidden and shown ends up shown,
    // and one that is both disabled and enabled ends up enabled.
    QStringList esconder;
    QStringList mostrar;
    QStringList desabilitar;
    QStringList habilitar;
    // Every name here must be an OptionButton, because Definir_Estado casts it without checking.
    QStringList desmarcar;
    // Pairs of object name and caption. A QLabel gets setText; any other control is treated as a
    // button.
    QList<std::pair<QString, QString>> textos;
    // Chooses which alert line receives the prompt. Nenhuma leaves both alert lines as they were.
    Linha linha = Linha::Nenhuma;
    QString prompt;
    // Object name of a QLineEdit to enable, empty and focus. An empty name means no field is
    // prepared.
    QString campo;
};

// Bare captions restored when no operator is known, shared by the collection and non-productive
// pages.
const QString kOperador = QStringLiteral("Operador:");
const QString kMatricula = QStringLiteral("Matrícula:");

// Shared by the running and paused appointment states, which differ only in the pause button's
// verb and the prompt: pausa true gives CONTINUAR, false gives INTERROMPER.
Aparencia andamento(bool pausa)
{
    Aparencia a;
    // Start stays disabled for an open appointment, so pause and finish are its only actions.
    a.desabilitar = { u"cmdInício"_s };
    a.habilitar = { u"cmdPausa"_s, u"cmdFim"_s };
    a.textos = { { u"cmdInício"_s, texto_acao(u"INICIAR"_s) },
                 { u"cmdPausa"_s, texto_acao(pausa ? u"CONTINUAR"_s : u"INTERROMPER"_s) },
                 { u"cmdFim"_s, texto_acao(u"CONCLUIR"_s) } };
    a.linha = Linha::Principal;
    a.prompt = pausa ? u"APONTAMENTO EM PAUSA, CONTINUE OU INFORME SUA CONCLUSÃO"_s
                     : u"APONTAMENTO EM ANDAMENTO, CONCLUA OU INFORME INTERRUPÇÃO"_s;
    // The detail band shows the open appointment's times and situation, which Exibir_Apontamento
    // fills after entering the state.
    a.mostrar = { u"grpDetalheApontamento"_s };
    return a;
}

// The fourteen states, by number.
const std::array<Aparencia, 14>& aparencias()
{
    // Built once, on the first call, by an immediately invoked lambda. Entries not set below keep
    // Aparencia's defaults, which change nothing on the screen.
    static const std::array<Aparencia, 14> tabela = [] {
        std::array<Aparencia, 14> t;
        // Every group of the collection page below the activity field; all of them are hidden
        // together while a new activity is awaited.
        const QStringList grupos_coleta
            = { u"grpOperador"_s, u"grpAcao"_s, u"grpTipoAcao"_s, u"grpOP"_s, u"grpDetalheApontamento"_s };
        // The three type options. They are disabled and unchecked together when an operator is
        // identified, and Exibir_Apontamento then opens the ones the operation allows.
        const QStringList tipos = { u"optTipo_0"_s, u"optTipo_2"_s, u"optTipo_1"_s };

        // State 0, idle: the free collection page, with the context and panels cleared.
        Aparencia& livre = t[0];
        livre.pagina = 1;
        livre.limpar = true;

        // State 1, the exit, asks its question and changes nothing on the screen.

        Aparencia& atividade = t[2];
        // State 2 waits for an activity barcode: the collection page shows only the activity
        // field, which is enabled, emptied and focused.
        atividade.esconder = grupos_coleta;
        atividade.pagina = 0;
        atividade.linha = Linha::Principal;
        atividade.prompt = u"POR FAVOR, IDENTIFIQUE A OPERAÇÃO"_s;
        atividade.campo = u"txtCodBar"_s;

        // State 3 asks for the badge after an activity was read. The barcode field is locked so
        // the activity already read cannot change, and the operator captions return to their bare
        // labels.
        Aparencia& operador = t[3];
        operador.mostrar = { u"grpOperador"_s };
        operador.esconder = { u"grpAcao"_s, u"grpTipoAcao"_s, u"grpOP"_s, u"grpDetalheApontamento"_s };
        operador.desabilitar = { u"txtCodBar"_s };
        operador.textos = { { u"lblOperador"_s, kOperador }, { u"lblMatricula"_s, kMatricula } };
        operador.linha = Linha::Principal;
        operador.prompt = u"POR FAVOR, ENTRE COM SUA IDENTIFICAÇÃO"_s;
        operador.campo = u"txtID_Operador"_s;

        // State 4, operator identified. The action and type groups appear, but every action button
        // and type stays disabled and unchecked until Exibir_Apontamento opens the ones that
        // apply. This state has no prompt of its own; Exibir_Apontamento sets one.
        Aparencia& identificado = t[4];
        identificado.mostrar = { u"grpOperador"_s, u"grpAcao"_s, u"grpTipoAcao"_s, u"grpOP"_s };
        identificado.esconder = { u"grpDetalheApontamento"_s };
        identificado.desabilitar
            = QStringList { u"txtID_Operador"_s, u"cmdInício"_s, u"cmdPausa"_s, u"cmdFim"_s } + tipos;
        identificado.desmarcar = tipos;

        // States 5 and 6 are an open appointment, running and paused.
        t[5] = andamento(false);
        t[6] = andamento(true);

        // State 7 starts the non-productive page from a cleared screen, with the target and
        // appointment panels hidden until a badge is accepted.
        Aparencia& np_operador = t[7];
        np_operador.pagina = 2;
        np_operador.limpar = true;
        np_operador.esconder = { u"grpNP_Operador_Equipamento"_s, u"grpNP_Apontamento"_s };
        np_operador.desmarcar = { u"optNP_Equipamento"_s, u"optNP_Operador"_s };
        np_operador.textos = { { u"lblNP_Operador"_s, kOperador }, { u"lblNP_Matricula"_s, kMatricula } };
        np_operador.linha = Linha::NaoProdutivo;
        np_operador.prompt = u"POR FAVOR, ENTRE COM SUA IDENTIFICAÇÃO"_s;
        np_operador.campo = u"txtNP_ID_Operador"_s;

        // The operator as target is switched off again when the site allows only equipment.
        Aparencia& alvo = t[8];
        // State 8 locks the badge field and offers both targets enabled and unchecked, so either
        // can be clicked.
        alvo.mostrar = { u"grpNP_Operador_Equipamento"_s };
        alvo.desabilitar = { u"txtNP_ID_Operador"_s };
        alvo.habilitar = { u"grpNP_Operador_Equipamento"_s, u"optNP_Operador"_s, u"optNP_Equipamento"_s };
        alvo.desmarcar = { u"optNP_Equipamento"_s, u"optNP_Operador"_s };
        alvo.linha = Linha::NaoProdutivo;
        alvo.prompt = u"POR FAVOR, ESCOLHA O ALVO DO APONTAMENTO"_s;

        // The activity and equipment panels come from the state's load.
        Aparencia& inicio = t[9];
        // The internal-order group is hidden because a new appointment has none yet, and only the
        // start option is enabled.
        inicio.esconder = { u"grpOS_Interna"_s };
        inicio.mostrar = { u"grpNP_Operador_Equipamento"_s, u"grpNP_Apontamento"_s, u"optNP_Iniciar_Apontamento"_s,
                           u"optNP_Encerrar_Apontamento"_s };
        inicio.desabilitar = { u"grpNP_Operador_Equipamento"_s, u"optNP_Operador"_s, u"optNP_Equipamento"_s,
                               u"optNP_Encerrar_Apontamento"_s };
        inicio.habilitar = { u"optNP_Iniciar_Apontamento"_s };
        inicio.textos = { { u"panNP_Hora_Inicio"_s, u"Aguardando"_s } };
        inicio.linha = Linha::NaoProdutivo;
        inicio.prompt = u"POR FAVOR, CONFIRME O INÍCIO DA COLETA"_s;

        // State 10 closes an open non-productive appointment. It sets no texts, so the panels
        // Carregar_Apontamento_Nao_Produtivo filled stay. Only the finish option and the target
        // group are enabled.
        Aparencia& fim = t[10];
        fim.mostrar = { u"grpNP_Operador_Equipamento"_s, u"grpNP_Apontamento"_s, u"optNP_Iniciar_Apontamento"_s,
                        u"optNP_Encerrar_Apontamento"_s };
        fim.desabilitar = { u"optNP_Operador"_s, u"optNP_Equipamento"_s, u"optNP_Iniciar_Apontamento"_s };
        fim.habilitar = { u"grpNP_Operador_Equipamento"_s, u"optNP_Encerrar_Apontamento"_s };
        fim.linha = Linha::NaoProdutivo;
        fim.prompt = u"POR FAVOR, CONFIRME O FIM DA COLETA"_s;

        Aparencia& volumes = t[11];
        // State 11, the volumes page, cleared on entry; its tab is disabled at load and F6 does
        // not lead here.
        volumes.pagina = 3;
        volumes.limpar = true;

        // The other-functions page has no alert line: its prompts go to the main one.
        Aparencia& opcoes_operador = t[12];
        // State 12 hides the option list and blanks the operator captions until a badge is
        // accepted.
        opcoes_operador.pagina = 4;
        opcoes_operador.esconder = { u"grpOutras_Funcoes"_s };
        opcoes_operador.textos = { { u"lblOpcoes_Matricula"_s, QString() }, { u"lblOpcoes_Operador"_s, QString() } };
        opcoes_operador.linha = Linha::Principal;
        opcoes_operador.prompt = u"POR FAVOR, ENTRE COM SUA IDENTIFICAÇÃO"_s;
        opcoes_operador.campo = u"txtOpcoes_ID_Operador"_s;

        // The list is rebuilt on entry.
        Aparencia& opcoes = t[13];
        // State 13 shows the list and locks the badge field; Definir_Estado refills the list
        // through Carregar_Outras_Funcoes.
        opcoes.mostrar = { u"grpOutras_Funcoes"_s };
        opcoes.desabilitar = { u"txtOpcoes_ID_Operador"_s };
        opcoes.linha = Linha::Principal;
        opcoes.prompt = u"POR FAVOR, SELECIONE UMA OPÇÃO"_s;
        return t;
    }();
    return tabela;
}

// Readies a state's input field for a new scan: enabled, emptied, then focused, so focus is only
// asked for once the field is already enabled.
void preparar_campo(QLineEdit* c)
{
    c->setEnabled(true);
    c->clear();
    c->setFocus();
}

// Gives focus to the first candidate, in the order given, that is both visible and enabled; if
// none is, focus stays where it was. With the operator target disabled, {optNP_Operador,
// optNP_Equipamento} focuses the equipment option.
void focar(std::initializer_list<QWidget*> opcoes)
{
    for (QWidget* opcao : opcoes)
        if (opcao->isVisible() && opcao->isEnabled()) {
            opcao->setFocus();
            return;
        }
}

} // namespace

// The order of the steps matters: the screen is built, every named child is registered, the
// signals are connected, and only then does Form_Load enter the first state, which looks controls
// up by name.
frmPrincipal::frmPrincipal(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmPrincipal"));
    setWindowTitle(QStringLiteral("Orvenar® 5.0 Coletor de Apontamentos - BUILD: 19/06/2010 13:00"));
    // A frameless top-level window, maximised over a 1024 by 768 starting size.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    resize(1024, 768);
    setWindowState(Qt::WindowMaximized);
    paint_background(*this, kScreenBack);

    // Builds all pages and stores the member pointers that the connections and handlers below use.
    Montar_Tela();
    // A terminal driven by keyboard alone: the operator must see where Tab and Space act.
    platform::ui::mark_focus(*this);
    // Unnamed widgets, such as captions made with an empty name, are left out. If two children
    // shared a name, the one found later would replace the earlier one in the map.
    for (QWidget* w : findChildren<QWidget*>())
        if (!w->objectName().isEmpty())
            m_controles.insert(w->objectName(), w);
    Conectar_Eventos();
    // The window sees every key before its controls do.
    qApp->installEventFilter(this);
    // Enters the idle state, which needs both the registered controls and the connected timers.
    Form_Load();
    // After every dialog the keyboard comes back to the field the state last gave it to; the
    // window asks for it only while no other program's window (a refused copy's box) awaits an
    // answer, and gets it back when that one goes, and never from another program's window that
    // took it while the dialog stood.
    platform::ui::set_after_modal([this] {
        if (platform::os::may_take_back_x_keyboard())
            activateWindow();
        // focusWidget is the widget that last held focus inside this window, so setFocus hands the
        // keyboard back to it.
        if (QWidget* campo = focusWidget())
            campo->setFocus();
    });
}

frmPrincipal::~frmPrincipal()
{
    // The callback captures this, so it is cleared before the window goes; the application filter
    // is removed for the same reason.
    platform::ui::set_after_modal({});
    qApp->removeEventFilter(this);
}

// ---- building the screen -----------------------------------------------------------------------

void frmPrincipal::Montar_Tela()
{
    tabColetor = new platform::ui::TabControl(this);
    tabColetor->setObjectName(QStringLiteral("tabColetor"));
    // Geometry is in the units px_rect converts. Form_Activate later centres this control within
    // the window.
    tabColetor->setGeometry(px_rect(QRect(0, 0, 15375, 10755)));

    // The order of this table fixes each tab's index, which Aparencia.pagina and
    // set_tab_enabled(3, ...) rely on. The exit tab gets a page but no builder.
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
        paint_background(*page, kScreenBack);
        tabColetor->add_tab(QString::fromUtf16(pagina.caption), page);
        // Each page fills the control below its tab strip.
        page->resize(px(15375), px(10755) - platform::ui::TabControl::kStripHeight);
        if (pagina.montar)
            (this->*pagina.montar)(page);
    }
}

// Builds the production page. Its members are driven both directly by handlers and by name through
// the state table, so the object names given here must match the strings in aparencias.
void frmPrincipal::Montar_Coleta(QWidget* page)
{
    page->setObjectName(QStringLiteral("pagColeta"));
    const QFont fonte_campo = terminal_font(11.25);

    QGroupBox* grpAtividade = add_group(*page, QStringLiteral("grpAtividade"),
                                        QStringLiteral("Identificação da Atividade"), QRect(90, 60, 4500, 1260));
    txtCodBar = add_field(*grpAtividade, QStringLiteral("txtCodBar"), QRect(180, 450, 4140, 630));

    grpOperador = add_group(*page, QStringLiteral("grpOperador"), QStringLiteral("Identificação do Operador"),
                            QRect(4680, 60, 10605, 1260));
    txtID_Operador = add_field(*grpOperador, QStringLiteral("txtID_Operador"), QRect(180, 450, 3300, 630));
    lblOperador
        = add_caption(*grpOperador, QStringLiteral("lblOperador"), QStringLiteral("Operador:"),
                      QRect(3690, 300, 6750, 450), terminal_font(14.25, false), Qt::AlignLeft | Qt::AlignVCenter);
    // The operator's name appears in the alert colour.
    paint_text(*lblOperador, kAlertRed);
    lblMatricula = add_caption(*grpOperador, QStringLiteral("lblMatricula"), QStringLiteral("Matrícula:"),
                               QRect(3690, 780, 6750, 360), fonte_campo, Qt::AlignLeft | Qt::AlignVCenter);

    // The order panel: one row per value, its caption on the left.
    grpOP = add_group(*page, QStringLiteral("grpOP"), QString(), QRect(90, 1410, 10500, 6000));
    panOP_Produto_Pai = add_panel(*grpOP, QStringLiteral("panOP_Produto_Pai"), QRect(150, 210, 10200, 450), 12);
    // Rows of the order panel: captions at x 150, 4080 wide, with values starting at x 4350.
    const int esquerda = 150, largura_rotulo = 4080, coluna = 4350;
    int y = 780;
    // Adds a caption at the current row, moves y down 495 and returns the row's top for its value
    // panels. Starting at 780, the nine rows sit at 780, 1275, 1770 and so on up to 4740, leaving
    // room for the buttons at 5280.
    const auto linha = [&](const QString& legenda) {
        add_caption(*grpOP, QString(), legenda, QRect(esquerda, y, largura_rotulo, 420), terminal_font(10.5));
        const int topo = y;
        y += 495;
        return topo;
    };
    int topo = linha(QStringLiteral("Ordem de Produção N°:"));
    panOP_Numero = add_panel(*grpOP, QStringLiteral("panOP_Numero"), QRect(coluna, topo, 2250, 420));
    add_caption(*grpOP, QString(), QStringLiteral("Sequencia:"), QRect(6750, topo, 1650, 420), terminal_font(10.5));
    panOP_Sequencia = add_panel(*grpOP, QStringLiteral("panOP_Sequencia"), QRect(8490, topo, 1860, 420));
    topo = linha(QStringLiteral("Atividade:"));
    panOP_Atividade_Sequ = add_panel(*grpOP, QStringLiteral("panOP_Atividade_Sequ"), QRect(coluna, topo, 900, 420));
    panOP_Atividade_Desc
        = add_panel(*grpOP, QStringLiteral("panOP_Atividade_Desc"), QRect(coluna + 990, topo, 5010, 420));
    topo = linha(QStringLiteral("Componente:"));
    panOP_Componente = add_panel(*grpOP, QStringLiteral("panOP_Componente"), QRect(coluna, topo, 6000, 420));
    topo = linha(QStringLiteral("Equipamento:"));
    panOP_Equipamento = add_panel(*grpOP, QStringLiteral("panOP_Equipamento"), QRect(coluna, topo, 6000, 420));
    topo = linha(QStringLiteral("Tempo Padrão (Min):"));
    panOP_Tempo_Padrao = add_panel(*grpOP, QStringLiteral("panOP_Tempo_Padrao"), QRect(coluna, topo, 2250, 420));
    topo = linha(QStringLiteral("Qtde:"));
    panOP_Qtde = add_panel(*grpOP, QStringLiteral("panOP_Qtde"), QRect(coluna, topo, 2250, 420));
    topo = linha(QStringLiteral("Saldo já concluído nessa Atividade:"));
    panOP_Qtde_Concluida = add_panel(*grpOP, QStringLiteral("panOP_Qtde_Concluida"), QRect(coluna, topo, 2250, 420));
    topo = linha(QStringLiteral("Saldo em RQD:"));
    panOP_Qtde_RQD = add_panel(*grpOP, QStringLiteral("panOP_Qtde_RQD"), QRect(coluna, topo, 2250, 420));
    topo = linha(QStringLiteral("Saldo Pendente:"));
    panOP_Qtde_Pendente = add_panel(*grpOP, QStringLiteral("panOP_Qtde_Pendente"), QRect(coluna, topo, 2250, 420));
    // Hidden until an activity with a consultation address is read; txtCodBar_KeyPress stores that
    // address in the button's Tag property.
    cmdLink = add_button(*grpOP, QStringLiteral("cmdLink"), QRect(150, 5280, 7050, 600),
                         QStringLiteral("Tabela da Engenharia Disponível: Clique Aqui para Consultar"), 9.75);
    cmdLink->hide();
    cmdRQD
        = add_button(*grpOP, QStringLiteral("cmdRQD"), QRect(7350, 5280, 3000, 600), QStringLiteral("&Criar RQD"), 12);

    grpTipoAcao = add_group(*page, QStringLiteral("grpTipoAcao"), QString(), QRect(10680, 1410, 4605, 2850));
    const QString tipos[] = { QStringLiteral("Setup"), QStringLiteral("Produção"), QStringLiteral("Retrabalho") };
    // Three stacked options 840 apart starting at 240, so at 240, 1080 and 1920. Their object
    // names optTipo_0 to optTipo_2 are the names the state table uses.
    for (int i = 0; i < 3; ++i)
        optTipo[i] = add_option(*grpTipoAcao, QStringLiteral("optTipo_%1").arg(i), tipos[i],
                                QRect(180, 240 + 840 * i, 4245, 750), 14.25);

    grpAcao = add_group(*page, QStringLiteral("grpAcao"), QString(), QRect(10680, 4350, 4605, 3060));
    // The object name carries an accent, exactly as the state table spells it; the captions come
    // from Form_Load and the states.
    cmdInicio = add_button(*grpAcao, QStringLiteral("cmdInício"), QRect(180, 180, 4245, 870), QString(), 12);
    cmdPausa = add_button(*grpAcao, QStringLiteral("cmdPausa"), QRect(180, 1110, 4245, 870), QString(), 12);
    cmdFim = add_button(*grpAcao, QStringLiteral("cmdFim"), QRect(180, 2040, 4245, 870), QString(), 12);

    grpDetalheApontamento
        = add_group(*page, QStringLiteral("grpDetalheApontamento"), QString(), QRect(90, 7500, 15195, 960));
    add_caption(*grpDetalheApontamento, QString(), QStringLiteral("Início:"), QRect(120, 270, 930, 450),
                terminal_font(10.5));
    panHora_Inicio = add_panel(*grpDetalheApontamento, QStringLiteral("panHora_Inicio"), QRect(1110, 270, 2550, 450));
    add_caption(*grpDetalheApontamento, QString(), QStringLiteral("Fim:"), QRect(3750, 270, 690, 450),
                terminal_font(10.5));
    panHora_Fim = add_panel(*grpDetalheApontamento, QStringLiteral("panHora_Fim"), QRect(4500, 270, 2550, 450));
    panSituacao = add_panel(*grpDetalheApontamento, QStringLiteral("panSituacao"), QRect(7200, 270, 7845, 450));

    lblAlerta = add_alert_line(*page, QStringLiteral("lblAlerta"), QRect(90, 8520, 15195, 870));
    // Toggled once a second by tmrAlerta_Timer, which is what makes the prompt blink.
    tmrAlerta = new QTimer(this);
    tmrAlerta->setObjectName(QStringLiteral("tmrAlerta"));
    tmrAlerta->setInterval(1000);

    QLabel* relogio = add_panel(*page, QStringLiteral("panRelogio"), QRect(90, 9480, 7500, 690));
    lblDate = add_caption(*relogio, QStringLiteral("lblDate"), QString(), QRect(120, 120, 5700, 450), terminal_font(12),
                          Qt::AlignLeft | Qt::AlignVCenter);
    lblTime = add_caption(*relogio, QStringLiteral("lblTime"), QString(), QRect(5940, 120, 1440, 450),
                          terminal_font(12), Qt::AlignRight | Qt::AlignVCenter);
    tmrDateTime = new QTimer(this);
    tmrDateTime->setObjectName(QStringLiteral("tmrDateTime"));
    // A one-minute tick for the time label; the date label is set only at load.
    tmrDateTime->setInterval(60000);

    QLabel* versao = add_panel(*page, QStringLiteral("panVersao"), QRect(7680, 9480, 7605, 690), 11.25);
    versao->setAlignment(Qt::AlignCenter);
    versao->setText(QStringLiteral("Orvenar® 5.0 - Módulo Coletor - Build: 04/08/2026 15:00"));

    // Carries the drawn mark and starts hidden.
    picLogo_Watermark = new QLabel(page);
    picLogo_Watermark->setObjectName(QStringLiteral("picLogo_Watermark"));
    picLogo_Watermark->setPixmap(logotipo_fixo());
    picLogo_Watermark->setGeometry(px_rect(QRect(0, 0, 2400, 1200)));
    picLogo_Watermark->hide();
}

// Builds the idle page: a title band with the drawn mark on the left, the title, and an image slot
// on the right that Form_Load fills from coletor_logo.jpg when that file exists. Below it,
// picLivre takes coletor_bkg.jpg.
void frmPrincipal::Montar_Livre(QWidget* page)
{
    page->setObjectName(QStringLiteral("pagLivre"));
    QWidget* faixa = new QWidget(page);
    faixa->setGeometry(px_rect(QRect(0, 0, 15375, 1380)));
    paint_background(*faixa, kPanelBack);
    auto* logo = new QLabel(faixa);
    logo->setObjectName(QStringLiteral("imgLogo_Fixo"));
    logo->setPixmap(logotipo_fixo());
    logo->setGeometry(px_rect(QRect(120, 90, 2400, 1200)));
    lblLogotipo = add_caption(*faixa, QStringLiteral("lblLogotipo"), QStringLiteral("PONTO DE COLETA LIVRE"),
                              QRect(2640, 240, 10095, 900), terminal_font(20.25), Qt::AlignCenter);
    QFont sublinhado = lblLogotipo->font();
    sublinhado.setUnderline(true);
    lblLogotipo->setFont(sublinhado);
    imgLogo = new QLabel(faixa);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setGeometry(px_rect(QRect(12855, 90, 2400, 1200)));
    imgLogo->setScaledContents(true);

    picLivre = new QLabel(page);
    picLivre->setObjectName(QStringLiteral("picLivre"));
    // Spans from the band's bottom edge to the bottom of the page.
    picLivre->setGeometry(0, px(1380), px(15375), px(10755) - platform::ui::TabControl::kStripHeight - px(1380));
    picLivre->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

// Builds the non-productive page. The start and finish options and the order group start hidden;
// states 9 and 10 or Carregar_Apontamento_Nao_Produtivo show them.
void frmPrincipal::Montar_Nao_Produtivo(QWidget* page)
{
    page->setObjectName(QStringLiteral("pagNao_Produtivo"));
    QGroupBox* identificacao = add_group(*page, QStringLiteral("grpNP_Identificacao"),
                                         QStringLiteral("Identificação do Operador"), QRect(90, 60, 15195, 1260));
    txtNP_ID_Operador = add_field(*identificacao, QStringLiteral("txtNP_ID_Operador"), QRect(180, 450, 3300, 630));
    lblNP_Operador
        = add_caption(*identificacao, QStringLiteral("lblNP_Operador"), QStringLiteral("Operador:"),
                      QRect(3690, 300, 11250, 450), terminal_font(14.25, false), Qt::AlignLeft | Qt::AlignVCenter);
    paint_text(*lblNP_Operador, kAlertRed);
    lblNP_Matricula = add_caption(*identificacao, QStringLiteral("lblNP_Matricula"), QStringLiteral("Matrícula:"),
                                  QRect(3690, 780, 11250, 360), terminal_font(11.25), Qt::AlignLeft | Qt::AlignVCenter);

    grpNP_Operador_Equipamento = add_group(*page, QStringLiteral("grpNP_Operador_Equipamento"),
                                           QStringLiteral("Alvo do Apontamento"), QRect(90, 1410, 7500, 1500));
    optNP_Operador = add_option(*grpNP_Operador_Equipamento, QStringLiteral("optNP_Operador"),
                                QStringLiteral("Operador"), QRect(180, 450, 3450, 870), 14.25);
    optNP_Equipamento = add_option(*grpNP_Operador_Equipamento, QStringLiteral("optNP_Equipamento"),
                                   QStringLiteral("Equipamento"), QRect(3810, 450, 3510, 870), 14.25);

    optNP_Iniciar_Apontamento = add_option(*page, QStringLiteral("optNP_Iniciar_Apontamento"),
                                           QStringLiteral("INICIAR Apontamento"), QRect(7740, 1560, 3720, 1350), 14.25);
    optNP_Encerrar_Apontamento
        = add_option(*page, QStringLiteral("optNP_Encerrar_Apontamento"), QStringLiteral("CONCLUIR Apontamento"),
                     QRect(11565, 1560, 3720, 1350), 14.25);
    optNP_Iniciar_Apontamento->hide();
    optNP_Encerrar_Apontamento->hide();

    grpNP_Apontamento = add_group(*page, QStringLiteral("grpNP_Apontamento"), QString(), QRect(90, 3000, 15195, 5430));
    add_caption(*grpNP_Apontamento, QString(), QStringLiteral("Atividade:"), QRect(120, 240, 1950, 450),
                terminal_font(10.5));
    panNP_OP_Atividade_Desc
        = add_panel(*grpNP_Apontamento, QStringLiteral("panNP_OP_Atividade_Desc"), QRect(2160, 240, 12885, 450));
    add_caption(*grpNP_Apontamento, QString(), QStringLiteral("Início:"), QRect(120, 780, 1950, 450),
                terminal_font(10.5));
    panNP_Hora_Inicio = add_panel(*grpNP_Apontamento, QStringLiteral("panNP_Hora_Inicio"), QRect(2160, 780, 3600, 450));
    add_caption(*grpNP_Apontamento, QString(), QStringLiteral("Equipamento:"), QRect(120, 1320, 1950, 450),
                terminal_font(10.5));
    panNP_Equipamento
        = add_panel(*grpNP_Apontamento, QStringLiteral("panNP_Equipamento"), QRect(2160, 1320, 12885, 450));

    grpOS_Interna
        = add_group(*grpNP_Apontamento, QStringLiteral("grpOS_Interna"),
                    QStringLiteral("Detalhes da Ordem de Serviço Interna Vinculada"), QRect(120, 1920, 14955, 3390));
    add_caption(*grpOS_Interna, QString(), QStringLiteral("Número:"), QRect(120, 360, 1800, 420), terminal_font(10.5));
    panOS_Numero = add_panel(*grpOS_Interna, QStringLiteral("panOS_Numero"), QRect(2010, 360, 3000, 420));
    add_caption(*grpOS_Interna, QString(), QStringLiteral("Natureza:"), QRect(5160, 360, 1800, 420),
                terminal_font(10.5));
    panOS_Natureza = add_panel(*grpOS_Interna, QStringLiteral("panOS_Natureza"), QRect(7050, 360, 7785, 420));
    add_caption(*grpOS_Interna, QString(), QStringLiteral("Tipo:"), QRect(120, 870, 1800, 420), terminal_font(10.5));
    panOS_Tipo = add_panel(*grpOS_Interna, QStringLiteral("panOS_Tipo"), QRect(2010, 870, 3000, 420));
    add_caption(*grpOS_Interna, QString(), QStringLiteral("Área:"), QRect(5160, 870, 1800, 420), terminal_font(10.5));
    panOS_Area = add_panel(*grpOS_Interna, QStringLiteral("panOS_Area"), QRect(7050, 870, 7785, 420));
    add_caption(*grpOS_Interna, QString(), QStringLiteral("Descrição do Problema:"), QRect(120, 1380, 4500, 360),
                terminal_font(10.5), Qt::AlignLeft | Qt::AlignVCenter);
    // A multi-line edit. setTabChangesFocus makes Tab move to the next control instead of
    // inserting a tab, so keyboard navigation still works here.
    txtDescricao_Problema = new QTextEdit(grpOS_Interna);
    txtDescricao_Problema->setObjectName(QStringLiteral("txtDescricao_Problema"));
    txtDescricao_Problema->setGeometry(px_rect(QRect(120, 1770, 14715, 1500)));
    txtDescricao_Problema->setFont(terminal_font(11.25, false));
    txtDescricao_Problema->setTabChangesFocus(true);
    // Shown only when an open appointment has an internal order linked to it.
    grpOS_Interna->hide();

    lblNP_Alerta = add_alert_line(*page, QStringLiteral("lblNP_Alerta"), QRect(90, 8520, 15195, 870));
    // The page's own blinking alert, toggled the same way as tmrAlerta.
    tmrNP_Alerta = new QTimer(this);
    tmrNP_Alerta->setObjectName(QStringLiteral("tmrNP_Alerta"));
    tmrNP_Alerta->setInterval(1000);
}

// The volumes page holds only the new-volume button; its tab is disabled at load.
void frmPrincipal::Montar_Volumes(QWidget* page)
{
    page->setObjectName(QStringLiteral("pagVolumes"));
    cmdVolume
        = add_button(*page, QStringLiteral("cmdVolume"), QRect(90, 60, 3300, 750), QStringLiteral("Novo Volume"), 12);
}

// Builds the other-functions page: a badge field, then the option list, which state 12 hides until
// the badge is accepted.
void frmPrincipal::Montar_Outras_Funcoes(QWidget* page)
{
    page->setObjectName(QStringLiteral("pagOutras_Funcoes"));
    QGroupBox* identificacao = add_group(*page, QStringLiteral("grpOpcoes_Identificacao"),
                                         QStringLiteral("Identificação do Operador"), QRect(90, 60, 15195, 1260));
    txtOpcoes_ID_Operador
        = add_field(*identificacao, QStringLiteral("txtOpcoes_ID_Operador"), QRect(180, 450, 3300, 630));
    lblOpcoes_Operador
        = add_caption(*identificacao, QStringLiteral("lblOpcoes_Operador"), QString(), QRect(3690, 300, 11250, 450),
                      terminal_font(14.25, false), Qt::AlignLeft | Qt::AlignVCenter);
    paint_text(*lblOpcoes_Operador, kAlertRed);
    lblOpcoes_Matricula
        = add_caption(*identificacao, QStringLiteral("lblOpcoes_Matricula"), QString(), QRect(3690, 780, 11250, 360),
                      terminal_font(11.25), Qt::AlignLeft | Qt::AlignVCenter);
    grpOutras_Funcoes = add_group(*page, QStringLiteral("grpOutras_Funcoes"), QString(), QRect(90, 1410, 15195, 8760));
    // Rows come from Carregar_Outras_Funcoes. A row's index is also its key's index in
    // contexto().objCol_Opcoes.
    lstOpcoes = new platform::ui::MarkupList(grpOutras_Funcoes);
    lstOpcoes->setObjectName(QStringLiteral("lstOpcoes"));
    lstOpcoes->setGeometry(px_rect(QRect(150, 240, 14895, 8370)));
}

// Every signal reaches its handler through Tratar_Evento, so an exception from any handler ends in
// the error box and a fallback state instead of escaping into the event loop.
void frmPrincipal::Conectar_Eventos()
{
    connect(tabColetor, &platform::ui::TabControl::tab_clicked, this,
            [this](int item) { Tratar_Evento([=, this] { tabColetor_Click(item); }); });
    connect(tmrAlerta, &QTimer::timeout, this, [this] { Tratar_Evento([this] { tmrAlerta_Timer(); }); });
    connect(tmrNP_Alerta, &QTimer::timeout, this, [this] { Tratar_Evento([this] { tmrNP_Alerta_Timer(); }); });
    connect(tmrDateTime, &QTimer::timeout, this, [this] { Tratar_Evento([this] { tmrDateTime_Timer(); }); });

    // The index is captured by value for each connection; optTipo_Click ignores it.
    for (int i = 0; i < 3; ++i)
        connect(optTipo[i], &OptionButton::selected, this,
                [this, i] { Tratar_Evento([=, this] { optTipo_Click(i); }); });
    // Connects a push button's clicked signal to a member handler, with the member pointer
    // captured by value.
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
    // The same wiring for option buttons, triggered by their selected signal.
    const auto escolher = [this](OptionButton* o, void (frmPrincipal::*handler)()) {
        connect(o, &OptionButton::selected, this,
                [this, handler] { Tratar_Evento([=, this] { (this->*handler)(); }); });
    };
    escolher(optNP_Operador, &frmPrincipal::optNP_Operador_Click);
    escolher(optNP_Equipamento, &frmPrincipal::optNP_Equipamento_Click);
    escolher(optNP_Iniciar_Apontamento, &frmPrincipal::optNP_Iniciar_Apontamento_Click);
    escolher(optNP_Encerrar_Apontamento, &frmPrincipal::optNP_Encerrar_Apontamento_Click);
    // lstOpcoes_Click reads the current index itself, so the clicked item is not passed along.
    connect(lstOpcoes, &QListWidget::itemClicked, this, [this] { Tratar_Evento([this] { lstOpcoes_Click(); }); });
}

// ---- the window's events ---------------------------------------------------------------------

void frmPrincipal::Form_Load()
{
    // The day the window opened; only the time follows the clock.
    lblDate->setText(platform::format_value(QDate::currentDate(), QStringLiteral("LONG DATE")));
    // Called once directly so the time shows before the first one-minute tick.
    tmrDateTime_Timer();
    cmdInicio->setText(texto_acao(QStringLiteral("INICIAR")));
    cmdPausa->setText(texto_acao(QStringLiteral("INTERROMPER")));
    cmdFim->setText(texto_acao(QStringLiteral("CONCLUIR")));
    // Tab 3 is the volumes page; Form_KeyDown also consumes F6 without acting on it.
    tabColetor->set_tab_enabled(3, false);
    tmrDateTime->start();
    // The idle state clears the screen before the optional images are loaded.
    Definir_Estado(Estado::Livre);

    // Both images are optional: a missing file leaves its label empty.
    const QDir pasta(mod_Coletor::Pasta_Programa());
    const QString fundo = pasta.filePath(QStringLiteral("coletor_bkg.jpg"));
    if (QFileInfo::exists(fundo))
        picLivre->setPixmap(QPixmap(fundo));
    const QString logo = pasta.filePath(QStringLiteral("coletor_logo.jpg"));
    if (QFileInfo::exists(logo))
        imgLogo->setPixmap(QPixmap(logo));
}

// Places the tab control in the window. Traced: a window 1280 wide with tabs 1025 wide gives x =
// 640 − 512 = 128; a window narrower than the tabs gives x = 0.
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
    // Runs on every activation, including the return from each dialog.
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

// Only key presses for widgets of this window are handled. Other event types go to the base
// filter, and keys for other windows pass through untouched.
bool frmPrincipal::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this)
        return false;
    const auto& tecla = *static_cast<QKeyEvent*>(event);

    // A function key goes first to Form_KeyDown, which zeroes the code when it acted on it. A
    // zeroed code means the key is consumed and no character handling follows.
    qint16 codigo = qint16(platform::ui::key_code(tecla));
    if (codigo != 0) {
        const int shift = platform::ui::shift_state(tecla.modifiers());
        // Captured by reference, so the zeroing done by Form_KeyDown is seen on the next line.
        Tratar_Evento([&, this] { Form_KeyDown(codigo, shift); });
        if (codigo == 0)
            return true;
    }

    // For characters, only the four input fields below have handlers. Each handler sets the
    // character to 0 when it consumed Enter or Escape.
    qint16 caractere = platform::ui::key_ascii(tecla);
    if (caractere == 0)
        return false;
    // If reading a barcode fails, the screen is cleared and the activity prompt is shown again,
    // rather than returning to the idle page.
    if (watched == txtCodBar)
        Tratar_Evento([&, this] { txtCodBar_KeyPress(caractere); },
                      [this] {
                          Limpar_Tela();
                          Definir_Estado(Estado::Identificar_Atividade);
                      });
    else if (watched == txtID_Operador)
        Tratar_Evento([&, this] { txtID_Operador_KeyPress(caractere); },
                      [this] {
                          // If reading a badge fails, three context keys are cleared and the badge
                          // prompt is shown again.
                          terminal::Contexto& c = contexto();
                          c.sTcpr_Pkey.clear();
                          c.sPrmd_Pkey.clear();
                          c.sPmdt_Pkey.clear();
                          Definir_Estado(Estado::Identificar_Operador);
                      });
    else if (watched == txtNP_ID_Operador)
        Tratar_Evento([&, this] { txtNP_ID_Operador_KeyPress(caractere); });
    else if (watched == txtOpcoes_ID_Operador)
        Tratar_Evento([&, this] { txtOpcoes_ID_Operador_KeyPress(caractere); });
    else
        return false;
    // True only when a handler consumed the character, so every other key still reaches the field
    // and is typed.
    return caractere == 0;
}

// Maps function keys to states. An unmapped key returns with KeyCode untouched, so it goes on to
// the widget. The state's data is loaded by m_terminal before the state is entered.
void frmPrincipal::Form_KeyDown(qint16& KeyCode, int Shift)
{
    // The modifiers play no part in the choice.
    Q_UNUSED(Shift);
    Estado estado;
    switch (KeyCode) {
    case 113: // F2
        estado = Estado::Identificar_Atividade;
        break;
    case 114: // F3
        estado = Estado::NP_Identificar_Operador;
        break;
    case 117: // F6: the volumes page is not offered
        KeyCode = 0;
        return;
    case 118: // F7
        estado = Estado::Opcoes_Identificar_Operador;
        break;
    case 120: // F9
        estado = Estado::Livre;
        break;
    case 123: // F12
        estado = Estado::Encerrar;
        break;
    default:
        return;
    }
    KeyCode = 0;
    // Carregar_Estado runs for every mapped key, exit and idle included; Definir_Estado reads the
    // load only for the target choice and the start confirmation.
    Definir_Estado(estado, m_terminal.Carregar_Estado(estado));
}

void frmPrincipal::tabColetor_Click(int item)
{
    // A tab does what its function key does; the caption carries the key.
    static const QHash<QString, qint16> teclas = {
        { QStringLiteral("[F2]"), 113 }, { QStringLiteral("[F3]"), 114 }, { QStringLiteral("[F6]"), 117 },
        { QStringLiteral("[F7]"), 118 }, { QStringLiteral("[F9]"), 120 }, { QStringLiteral("[F12]"), 123 },
    };
    // Takes the first five characters, trimmed: "[F12] Sair do Coletor" gives "[F12]", and "[F2]
    // Coletar Apontamento" gives "[F2] ", which trims to "[F2]". A caption without a known key
    // does nothing.
    const QString chave = tabColetor->caption(item).left(5).trimmed();
    if (!teclas.contains(chave))
        return;
    qint16 codigo = teclas.value(chave);
    Form_KeyDown(codigo, 0);
}

void frmPrincipal::tmrAlerta_Timer()
{
    // Each tick flips visibility, so a one-second interval gives a two-second blink cycle.
    lblAlerta->setHidden(!lblAlerta->isHidden());
}

void frmPrincipal::tmrNP_Alerta_Timer()
{
    // The non-productive page's prompt blinks the same way.
    lblNP_Alerta->setHidden(!lblNP_Alerta->isHidden());
}

void frmPrincipal::tmrDateTime_Timer()
{
    // Only the time is refreshed on each tick.
    lblTime->setText(platform::format_value(QDateTime::currentDateTime(), QStringLiteral("hh:mm")));
}

// Runs one handler. Only the handler's own exceptions are caught here.
void frmPrincipal::Tratar_Evento(const std::function<void()>& acao, const std::function<void()>& recuperar)
{
    // Shared by both catch clauses. recuperar runs after the error box; if it throws too, or none
    // was given, the window falls back to idle.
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
        // Non-standard exceptions are wrapped so that the same error box shows a generic message.
        falhou(platform::Error(-1, QStringLiteral("frmPrincipal"), QStringLiteral("Falha inesperada.")));
    }
}

// ---- screen states -----------------------------------------------------------------------------

void frmPrincipal::Exibir_Alerta(const QString& texto, bool piscar)
{
    // The timer is started only when it is stopped, so repeated prompts do not restart the blink;
    // piscar false stops it.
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

// Clears the shared context first, then the order panels of the collection page and the whole
// non-productive page. The activity field, the badge field and the type options are left to the
// states.
void frmPrincipal::Limpar_Tela()
{
    contexto().Limpar();

    for (QLabel* p :
         { panOP_Atividade_Desc, panOP_Atividade_Sequ, panOP_Componente, panOP_Equipamento, panOP_Numero,
           panOP_Produto_Pai, panOP_Qtde, panOP_Qtde_Concluida, panOP_Qtde_RQD, panOP_Qtde_Pendente, panOP_Sequencia })
        p->clear();
    // The link button hides with its activity; txtCodBar_KeyPress shows it again for the next one
    // with an address.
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
    // Both are hidden and disabled, so Tab cannot reach either until a state shows and enables it.
    for (OptionButton* o : { optNP_Iniciar_Apontamento, optNP_Encerrar_Apontamento }) {
        o->hide();
        o->setEnabled(false);
    }
}

// Looks up a control registered at construction. An unknown name stops a debug build with the name
// in the message.
QWidget* frmPrincipal::controle(const QString& nome) const
{
    QWidget* w = m_controles.value(nome);
    Q_ASSERT_X(w, "frmPrincipal::controle", qPrintable(nome));
    return w;
}

// Applies the state's row in the order Aparencia lists, then the data loaded for the state, then
// focus. carga is read only for the target choice and the start confirmation; other callers pass
// the default.
void frmPrincipal::Definir_Estado(Estado estado, const terminal::CargaEstado& carga)
{
    // Set before the exit question, so m_estado already reads Encerrar while those dialogs stand.
    const Estado anterior = m_estado;
    m_estado = estado;
    if (estado == Estado::Encerrar) {
        // A declined or unauthorised exit leaves the screen as it was, its state included.
        if (!Encerrar_Modulo())
            m_estado = anterior;
        return;
    }

    // The state's number indexes the table. at() throws std::out_of_range beyond the fourteenth
    // entry, which Tratar_Evento turns into an error box.
    const Aparencia& a = aparencias().at(std::size_t(estado));
    // The page is selected first, so the clearing and the shown controls act on the page the
    // operator sees.
    if (a.pagina >= 0)
        tabColetor->select(a.pagina);
    if (a.limpar)
        Limpar_Tela();
    for (const QString& nome : a.esconder)
        controle(nome)->hide();
    for (const QString& nome : a.mostrar)
        controle(nome)->show();
    for (const QString& nome : a.desabilitar)
        controle(nome)->setEnabled(false);
    for (const QString& nome : a.habilitar)
        controle(nome)->setEnabled(true);
    for (const QString& nome : a.desmarcar)
        static_cast<OptionButton*>(controle(nome))->set_value(false);
    for (const auto& [nome, texto] : a.textos) {
        QWidget* w = controle(nome);
        if (auto* rotulo = qobject_cast<QLabel*>(w))
            rotulo->setText(texto);
        else
            static_cast<QAbstractButton*>(w)->setText(texto);
    }
    if (a.linha == Linha::Principal)
        Exibir_Alerta(a.prompt, true);
    else if (a.linha == Linha::NaoProdutivo)
        Exibir_Alerta_NP(a.prompt, true);
    if (!a.campo.isEmpty())
        preparar_campo(static_cast<QLineEdit*>(controle(a.campo)));

    // What the state shows from the database was loaded before it was entered.
    switch (estado) {
    // Runs after the row, so it overrides the row's enabling of the operator target.
    case Estado::NP_Escolher_Alvo:
        if (carga.alvo_operador_bloqueado)
            optNP_Operador->setEnabled(false);
        break;
    case Estado::NP_Confirmar_Inicio:
        panNP_OP_Atividade_Desc->setText(carga.atividade_np);
        panNP_Equipamento->setText(carga.equipamento_np);
        break;
    case Estado::Opcoes_Escolher:
        Carregar_Outras_Funcoes();
        break;
    default:
        break;
    }

    // A page whose next step is a choice, not a field: the keyboard goes to its first choice
    // that is open, so Tab and Space start from the same place whatever came before (otherwise
    // the focus falls wherever the disabled badge field's successor happens to be). An open
    // appointment's likeliest step is its pause or resumption. The type choice of a new
    // appointment gets its focus once its types are open (Exibir_Apontamento).
    if (estado == Estado::NP_Escolher_Alvo)
        focar({ optNP_Operador, optNP_Equipamento });
    else if (estado == Estado::NP_Confirmar_Inicio)
        focar({ optNP_Iniciar_Apontamento });
    else if (estado == Estado::NP_Confirmar_Fim)
        focar({ optNP_Encerrar_Apontamento });
    else if (estado == Estado::Apontamento_Em_Andamento || estado == Estado::Apontamento_Em_Pausa)
        focar({ cmdPausa });
}

// Two gates guard the exit: the question, then the security dialog. Either refusal returns false
// and leaves the window open.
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
    // Ignored first, so a refused exit keeps the window; the F12 path makes the decision.
    event->ignore();
    Tratar_Evento([this] {
        qint16 codigo = 123;
        Form_KeyDown(codigo, 0);
    });
    // The authorised exit's own close() is swallowed while this one runs: finish it here.
    if (m_saida_autorizada)
        event->accept();
}

// The main alert is cleared and stopped before the refusal box, which takes its text, closing time
// and position from the refusal.
void frmPrincipal::Exibir_Recusa(const terminal::Recusa& recusa)
{
    Exibir_Alerta(QString(), false);
    Cls_Question().ShowQuestion(recusa.texto, 2, recusa.fechar_ms, -1, recusa.topo);
}

// ---- activity and operator on the collection page ----------------------------------------------

void frmPrincipal::txtCodBar_KeyPress(qint16& KeyAscii)
{
    // Escape returns to idle; the code is zeroed so the event filter consumes the key.
    if (KeyAscii == 27) {
        KeyAscii = 0;
        Definir_Estado(Estado::Livre);
        return;
    }
    if (KeyAscii != 13)
        return;
    KeyAscii = 0;

    // Clears panels and context before the lookup, so a failed read leaves nothing of the previous
    // activity on screen.
    Limpar_Tela();
    const terminal::ResultadoAtividade r = m_terminal.Identificar_Atividade(txtCodBar->text().trimmed());
    // The panels are filled only when both the activity and its balances came back. A refusal can
    // arrive alongside them and is shown after the panels are filled.
    if (r.atividade && r.saldos) {
        const terminal::Atividade& a = *r.atividade;
        const terminal::Saldos& s = *r.saldos;
        panOP_Atividade_Desc->setText(a.oper_desc.trimmed());
        panOP_Atividade_Sequ->setText(a.flcr_oper_code.trimmed());
        const QString endereco = a.oper_consulta_externa_url.trimmed();
        // The address is kept on the button for cmdLink_Click, and the button is shown only when
        // there is one.
        cmdLink->setProperty("Tag", endereco);
        cmdLink->setVisible(!endereco.isEmpty());
        panOP_Componente->setText(a.Cod_Filho.trimmed() + QStringLiteral(" - ") + a.Desc_Filho.trimmed());
        panOP_Equipamento->setText(a.ouqu_desc.trimmed());
        panOP_Numero->setText(a.pror_docu_numb.trimmed());
        panOP_Produto_Pai->setText(a.Cod_Pai.trimmed() + QStringLiteral(" - ") + a.Desc_Pai.trimmed());
        panOP_Qtde->setText(platform::format_value(a.prom_qty, kFormatoQtde));
        panOP_Sequencia->setText(a.prom_qty_sequencia.trimmed());
        panOP_Tempo_Padrao->setText(platform::format_value(a.flcr_tempo_padrao, QStringLiteral("STANDARD")));
        panOP_Qtde_Concluida->setText(platform::format_value(s.concluida, kFormatoQtde));
        panOP_Qtde_RQD->setText(platform::format_value(s.rqd, kFormatoQtde));
        panOP_Qtde_Pendente->setText(platform::format_value(s.pendente, kFormatoQtde));
    }
    // A refusal takes precedence over an accepted activity: the operator is told, and the window
    // returns to idle.
    if (r.recusa) {
        Exibir_Recusa(*r.recusa);
        Definir_Estado(Estado::Livre);
        return;
    }
    if (r.atividade) {
        Definir_Estado(Estado::Identificar_Operador);
        return;
    }
    // Neither an activity nor a refusal means an unknown code: the field is emptied for another
    // scan and the state stays.
    platform::ui::message_box(QMessageBox::Warning, mod_Coletor::TITULO_SISTEMA,
                              QStringLiteral("Código de identificação inválido."), QMessageBox::Ok, this);
    txtCodBar->clear();
    txtCodBar->setFocus();
}

// Shared by the three badge fields. Escape goes to ao_desistir, Enter tries the badge, and any
// other key is left to the field. Returns true only for an accepted badge.
bool frmPrincipal::Ler_Cracha(QLineEdit* campo, qint16& KeyAscii, Estado ao_desistir, terminal::Pagina pagina)
{
    if (KeyAscii == 27) {
        KeyAscii = 0;
        Definir_Estado(ao_desistir);
        return false;
    }
    if (KeyAscii != 13)
        return false;
    KeyAscii = 0;
    // A rejected badge keeps the current state; the field is emptied and focused for another scan.
    if (!Identificar_Operador(campo->text().trimmed(), pagina)) {
        platform::ui::message_box(QMessageBox::Warning, mod_Coletor::TITULO_SISTEMA,
                                  QStringLiteral("Operador não registrado ou autorizado."), QMessageBox::Ok, this);
        campo->clear();
        campo->setFocus();
        return false;
    }
    return true;
}

void frmPrincipal::txtID_Operador_KeyPress(qint16& KeyAscii)
{
    if (!Ler_Cracha(txtID_Operador, KeyAscii, Estado::Identificar_Atividade, terminal::Pagina::Coleta))
        return;
    // After an accepted badge, the open appointment is loaded if there is one; a refusal sends the
    // operator back to idle.
    const terminal::AberturaApontamento abertura = m_terminal.Carregar_Apontamento_Aberto();
    if (abertura.recusa) {
        Exibir_Recusa(*abertura.recusa);
        Definir_Estado(Estado::Livre);
        return;
    }
    // State 4 comes first and disables every type; Exibir_Apontamento then enables or checks what
    // applies.
    Definir_Estado(Estado::Operador_Identificado);
    Exibir_Apontamento(abertura);
}

bool frmPrincipal::Identificar_Operador(const QString& cracha, terminal::Pagina pagina)
{
    const terminal::ResultadoOperador r = m_terminal.Identificar_Operador(cracha, pagina);
    // The warning is shown even when the badge is accepted.
    if (r.aviso)
        Exibir_Recusa(*r.aviso);
    if (!r.aceito)
        return false;
    // Picks the page whose captions get the name and registration: non-productive, other
    // functions, or otherwise the collection page.
    const bool np = pagina == terminal::Pagina::NaoProdutivo;
    const bool opcoes = pagina == terminal::Pagina::OutrasFuncoes;
    (np ? lblNP_Operador : opcoes ? lblOpcoes_Operador : lblOperador)->setText(r.operador);
    (np ? lblNP_Matricula : opcoes ? lblOpcoes_Matricula : lblMatricula)->setText(r.matricula);
    return true;
}

void frmPrincipal::Exibir_Apontamento(const terminal::AberturaApontamento& abertura)
{
    // For an open appointment, its type selects the option at the same index (0 Setup, 1 Produção,
    // 2 Retrabalho by their captions), and its pause flag picks the state.
    if (const auto& e = abertura.em_curso) {
        optTipo[std::size_t(e->tipo)]->set_value(true);
        Definir_Estado(e->pausa ? Estado::Apontamento_Em_Pausa : Estado::Apontamento_Em_Andamento);
        const auto hora = [](const QDateTime& quando) {
            // An unset start or end shows blank instead of a formatted invalid time.
            return quando.isValid() ? platform::format_value(quando, kFormatoHora) : QString();
        };
        panHora_Inicio->setText(hora(e->inicio));
        panHora_Fim->setText(hora(e->fim));
        panSituacao->setText(e->situacao);
        // RQD is offered for an open appointment.
        cmdRQD->setEnabled(true);
        return;
    }
    // A new appointment: the types the operation allows, under the captions of a new one
    // whatever appointment was shown before.
    Exibir_Captions_Acao();
    for (std::size_t i = 0; i < optTipo.size(); ++i) {
        optTipo[i]->set_value(false);
        // tipos_permitidos is indexed the same way as optTipo.
        optTipo[i]->setEnabled(abertura.tipos_permitidos[i]);
    }
    Exibir_Alerta(QStringLiteral("POR FAVOR, ESCOLHA ENTRE APONTAMENTO DE SETUP OU PRODUÇÃO"), true);
    // Here the RQD button is only ever disabled; when RQD is allowed the button keeps whatever
    // state it already had.
    if (!abertura.rqd_permitido)
        cmdRQD->setEnabled(false);
    // Only now are the types open: the state's own entry found them all closed, and the focus
    // had fallen on whatever followed the badge field (the engineering table's button, or
    // nothing at all after F9).
    focar({ optTipo[0], optTipo[1], optTipo[2] });
}

// ---- handlers of the terminal's other functions -------------------------------------------------

void frmPrincipal::optTipo_Click(int Index)
{
    Q_UNUSED(Index);
    // An open appointment on screen only shows its type.
    if (!contexto().sPrmd_Pkey.isEmpty())
        return;
    // Only start is opened; pause and finish need an open appointment.
    cmdInicio->setEnabled(true);
    cmdPausa->setEnabled(false);
    cmdFim->setEnabled(false);
    Exibir_Captions_Acao();
    Exibir_Alerta(QStringLiteral("POR FAVOR, CONFIRME O INÍCIO DA COLETA"), true);
}

void frmPrincipal::Exibir_Captions_Acao()
{
    cmdInicio->setText(texto_acao(QStringLiteral("INICIAR")));
    cmdPausa->setText(texto_acao(QStringLiteral("INTERROMPER")));
    cmdFim->setText(texto_acao(QStringLiteral("CONCLUIR")));
}

// Preselects the equipment held in the context. Returns nullopt when the dialog is cancelled,
// otherwise the chosen key.
std::optional<QString> frmPrincipal::Escolher_Equipamento()
{
    frmEquipamento escolha(this);
    escolha.setOuqu_Pkey_Atual(contexto().sOuqu_Pkey);
    platform::ui::run_modal(escolha);
    if (!escolha.Success())
        return std::nullopt;
    return escolha.Ouqu_Pkey();
}

// Returns 0 when Setup is checked and 2 when Retrabalho is checked; otherwise 1, so Produção is
// also the answer when nothing is checked.
int frmPrincipal::Tipo_Escolhido() const
{
    if (optTipo[0]->value())
        return 0;
    return optTipo[2]->value() ? 2 : 1;
}

// Checks run in this order: suspension, pending inspections (a release dialog that must succeed),
// confirmation, equipment. Only then does the start write, with the chosen type.
void frmPrincipal::cmdInicio_Click()
{
    terminal::Terminal& regras = m_terminal;
    if (const std::optional<terminal::Recusa> suspensa = regras.Verificar_Suspensao()) {
        Exibir_Recusa(*suspensa);
        return;
    }
    if (regras.Inspecoes_Pendentes()) {
        frmLiberacao_Repova_Dimensional liberacao(this);
        liberacao.KYXLoad(contexto().sProm_Pkey);
        platform::ui::run_modal(liberacao);
        if (!liberacao.Success()) {
            Exibir_Recusa(terminal::Terminal::Recusa_Inspecoes());
            return;
        }
    }
    if (!Cls_Question().ShowQuestion(QStringLiteral("Confirma o INÍCIO do processo de coleta?"), 0, 0, -1, -1))
        return;
    const std::optional<QString> equipamento = Escolher_Equipamento();
    if (!equipamento)
        return;

    const terminal::ResultadoInicio r = regras.Iniciar_Apontamento(Tipo_Escolhido(), *equipamento);
    if (r.recusa) {
        Exibir_Recusa(*r.recusa);
        // Some refusals keep the operator on the page; only those flagged pagina_inicial return to
        // idle.
        if (r.pagina_inicial)
            Definir_Estado(Estado::Livre);
        return;
    }
    // Shown once the start is committed: the operator's reading holds no lock. The notice gives the
    // balance doubled (1,5 left reads 3), as the suite's terminals have always shown it; the new
    // appointment stores the balance itself.
    if (r.saldo_parcial > 0)
        Cls_Question().ShowQuestion(
            QStringLiteral("ATENÇÃO! Existem unidades não completadas em apontamentos anteriores que deverão ser "
                           "continuados nestes (Saldo: ")
                + platform::text_form(r.saldo_parcial / 0.5) + QStringLiteral(" Unidades)"),
            1, 0, -1, -1);
    // The appointment is collected whatever the picking met: its failure is shown, then the start confirmed.
    if (const std::optional<platform::Error> falha = regras.Picking_Apos_Inicio())
        mod_Coletor::Exibir_Erro(*falha);
    Cls_Question().ShowQuestion(QStringLiteral("Apontamento coletado com sucesso."), 2, 2000, -1, -1);
    // Idle after a committed start, whatever the picking reported.
    Definir_Estado(Estado::Livre);
}

// The same button pauses a running appointment or resumes a paused one, chosen by the current
// state; in any other state it does nothing.
void frmPrincipal::cmdPausa_Click()
{
    std::optional<terminal::Recusa> aviso;
    if (m_estado == Estado::Apontamento_Em_Andamento) {
        QString motivo;
        {
            frmInterrupcao justificativa(this);
            platform::ui::run_modal(justificativa);
            if (!justificativa.Success())
                return;
            // The reason chosen in the dialog is copied out before the dialog is destroyed at the
            // end of the block.
            motivo = justificativa.Oper_Pkey();
        }
        aviso = m_terminal.Interromper_Apontamento(motivo);
        if (!aviso)
            Cls_Question().ShowQuestion(QStringLiteral("Apontamento interrompido com sucesso."), 2, 2000, -1, -1);
    } else if (m_estado == Estado::Apontamento_Em_Pausa) {
        if (!Cls_Question().ShowQuestion(QStringLiteral("Confirma continuidade do apontamento?"), 0, 0, -1, -1))
            return;
        // Resumes with the type checked on screen, which Exibir_Apontamento set from the
        // appointment.
        aviso = m_terminal.Continuar_Apontamento(Tipo_Escolhido());
        if (!aviso)
            Cls_Question().ShowQuestion(QStringLiteral("Apontamento retomado com sucesso."), 2, 2000, -1, -1);
    } else {
        return;
    }
    // Paused or resumed meanwhile on another terminal: nothing was written here.
    if (aviso)
        Exibir_Recusa(*aviso);
    // Every path that reached a write returns to idle, whether it was refused or not.
    Definir_Estado(Estado::Livre);
}

// Steps run in this order: confirmation, quantity, local balance check, confirmation of a zero
// quantity, equipment, attribute answers, and only then the write.
void frmPrincipal::cmdFim_Click()
{
    if (!Cls_Question().ShowQuestion(QStringLiteral("Confirma a CONCLUSÃO deste apontamento?"), 0, 0, -1, -1))
        return;
    const double pendente = contexto().dSaldo_Pendente;
    double qtde = 0;
    {
        frmUnidades unidades(this);
        unidades.setSaldo_Pendente(pendente);
        platform::ui::run_modal(unidades);
        if (!unidades.Success())
            return;
        qtde = unidades.Quantidade();
    }
    // Checked locally before anything is written. Traced: pending 10 and 12 entered gives the
    // excess message and a return with nothing written; the terminal can still report an excess on
    // the write.
    if (pendente < qtde) {
        platform::ui::message_box(QMessageBox::Warning, mod_Coletor::TITULO_SISTEMA,
                                  terminal::mensagem_saldo_excedido(qtde), QMessageBox::Ok, this);
        return;
    }
    // A zero quantity is accepted without question for Setup; for Produção or Retrabalho the
    // operator must answer Yes to continue.
    if (qtde == 0 && !optTipo[0]->value()
        && platform::ui::message_box(QMessageBox::Question, mod_Coletor::TITULO_SISTEMA,
                                     QStringLiteral("Você especificou uma quantidade igual a zero para um apontamento "
                                                    "de Produção/Retrabalho, confirma essa posição?"),
                                     QMessageBox::Yes | QMessageBox::No, this)
            != QMessageBox::Yes)
        return;
    const std::optional<QString> equipamento = Escolher_Equipamento();
    if (!equipamento)
        return;
    // Every answer is collected before anything is written: a cancel leaves nothing behind.
    QList<terminal::RespostaAtributo> respostas;
    for (const terminal::Atributo& a : terminal::atributos_da_operacao(contexto().sOper_Pkey)) {
        const std::optional<terminal::RespostaAtributo> resposta = Perguntar_Atributo(a);
        if (!resposta)
            return;
        respostas << *resposta;
    }

    const terminal::ResultadoConclusao r = m_terminal.Concluir_Apontamento(qtde, *equipamento, respostas);
    // An invalid quantity is reported before an excess balance. Either one stops the conclusion
    // with no state change, so the operator can try again.
    if (const std::optional<QString>& recusa = r.quantidade_invalida ? r.quantidade_invalida : r.saldo_excedido) {
        platform::ui::message_box(QMessageBox::Warning, mod_Coletor::TITULO_SISTEMA, *recusa, QMessageBox::Ok, this);
        return;
    }
    if (r.aviso)
        Exibir_Recusa(*r.aviso);
    else
        Cls_Question().ShowQuestion(QStringLiteral("Apontamento concluído com sucesso."), 2, 2000, -1, -1);
    Definir_Estado(Estado::Livre);
}

// Asks one attribute. A list attribute gets the list dialog only when com_lista is set; otherwise
// the free-entry dialog is used, typed by the attribute's letter. Returns nullopt when the
// operator cancels.
std::optional<terminal::RespostaAtributo> frmPrincipal::Perguntar_Atributo(const terminal::Atributo& a, bool com_lista)
{
    terminal::RespostaAtributo r { a.cttr_pkey, {}, {} };
    if (com_lista && a.com_lista) {
        frmCustomAttr_Lista lista(this);
        lista.lblAtributo->setText(a.cttr_name);
        lista.lblMemo->setText(a.cttr_description);
        lista.setObrigatorio(a.cttr_required);
        lista.KYXLoad(a.cttr_pkey);
        platform::ui::run_modal(lista);
        if (!lista.Success())
            return std::nullopt;
        r.coluna = QStringLiteral("catv_value_string");
        r.valor = lista.Texto.trimmed();
        return r;
    }
    frmCustomAttr livre(this);
    const QString& tipo = a.cttr_type;
    // S maps to 1 (text), N to 2 (number), D to 3 (date) and B to 4 (boolean). Any other letter
    // gives 0, and the answer goes back with no column and no value.
    const int tipo_dados = tipo == u"S"_s ? 1 : tipo == u"N"_s ? 2 : tipo == u"D"_s ? 3 : tipo == u"B"_s ? 4 : 0;
    livre.setTipoDados(tipo_dados);
    livre.lblAtributo->setText(a.cttr_name);
    livre.lblMemo->setText(a.cttr_description);
    livre.setObrigatorio(a.cttr_required);
    platform::ui::run_modal(livre);
    if (!livre.Success())
        return std::nullopt;
    switch (tipo_dados) {
    case 1:
        r.coluna = u"catv_value_string"_s;
        r.valor = livre.txtDado->text().trimmed();
        break;
    case 2:
        r.coluna = u"catv_value_numeric"_s;
        // The number passes through the two-place SQL text form before it is stored as a double.
        r.valor = mod_Coletor::Numero_Texto_SQL(livre.txtNumero->value(), 2).toDouble();
        break;
    case 3: {
        r.coluna = u"catv_value_datetime"_s;
        const std::optional<QDate> data = terminal::ler_data(livre.txtDado->text());
        // A date that cannot be read is stored as a null value.
        r.valor = data ? QVariant(*data) : QVariant();
        break;
    }
    case 4:
        r.coluna = u"catv_value_boolean"_s;
        // If neither Sim nor Não is chosen, the value is null.
        r.valor = livre.optSim->value() ? QVariant(true) : livre.optNao->value() ? QVariant(false) : QVariant();
        break;
    default:
        break;
    }
    return r;
}

// Passes the context's keys and balance to the RQD dialog. The activity chooser is a callback that
// runs from inside that dialog and fills the selection only when confirmed.
void frmPrincipal::cmdRQD_Click()
{
    const terminal::Contexto& ctx = contexto();
    frmRQD rqd(this);
    rqd.setProd_Pkey(ctx.sProd_Pai_Pkey);
    rqd.setProm_Pkey(ctx.sProm_Pkey);
    // The balance the terminal computed, not the panel's caption read back, to the thousandth.
    rqd.setQtde_Pendente(ctx.dSaldo_Pendente_RQD);
    rqd.setFlcr_Id(ctx.sFlcr_Id);
    rqd.setempl_pkey(ctx.sTcpr_Pkey);
    rqd.setPrmd_Pkey(ctx.sPrmd_Pkey);
    rqd.setEscolha_Atividades([this](QStringList& selecionadas) {
        frmAtividades atividades(this);
        run_modal(atividades);
        if (!atividades.Success())
            return false;
        selecionadas = atividades.Oper_Pkey_Selecionados();
        return true;
    });
    run_modal(rqd);
    if (!rqd.Success())
        return;
    // The activity and the operator again, so that the balances and the appointment shown are
    // current; the badge only when the scan was accepted, or it would be read as a scan.
    const QString cracha = txtID_Operador->text();
    // Simulates Enter on the barcode field, which reads the activity again from the text still in
    // that field.
    qint16 enter = 13;
    txtCodBar_KeyPress(enter);
    // A refused or unknown activity leaves a different state, and then the badge is not replayed.
    if (m_estado != Estado::Identificar_Operador)
        return;
    txtID_Operador->setText(cracha);
    enter = 13;
    txtID_Operador_KeyPress(enter);
}

void frmPrincipal::cmdLink_Click()
{
    // An empty Tag means there is no address, so nothing opens.
    const QString endereco = core::aparar(cmdLink->property("Tag").toString());
    if (endereco.isEmpty())
        return;
    // The phrase, the PIN and the address with it are never logged nor shown in an error.
    const QString pin = terminal::pin_operador(contexto().sTcpr_Pkey, terminal::frase_pin());
    mod_Coletor::Abrir_Link(terminal::endereco_consulta(endereco, pin));
}

void frmPrincipal::txtNP_ID_Operador_KeyPress(qint16& KeyAscii)
{
    if (!Ler_Cracha(txtNP_ID_Operador, KeyAscii, Estado::Livre, terminal::Pagina::NaoProdutivo))
        return;
    // An accepted badge leads to the target choice, with its load, which can lock the operator
    // target.
    Definir_Estado(Estado::NP_Escolher_Alvo, m_terminal.Carregar_Estado(Estado::NP_Escolher_Alvo));
}

void frmPrincipal::optNP_Operador_Click()
{
    // Clicks outside the target choice are ignored.
    if (m_estado == Estado::NP_Escolher_Alvo)
        Carregar_Apontamento_Nao_Produtivo(0);
}

void frmPrincipal::optNP_Equipamento_Click()
{
    if (m_estado == Estado::NP_Escolher_Alvo)
        Carregar_Apontamento_Nao_Produtivo(1);
}

// alvo 0 is the operator and 1 is the equipment, as the two click handlers pass. The result leads
// to nothing, a new appointment, or the open one.
void frmPrincipal::Carregar_Apontamento_Nao_Produtivo(int alvo)
{
    using Situacao = terminal::AberturaNaoProdutivo::Situacao;
    const terminal::AberturaNaoProdutivo r = m_terminal.Carregar_Apontamento_Nao_Produtivo(alvo);
    // With no slot, nothing happens and the state stays.
    if (r.situacao == Situacao::SemFatia)
        return;
    if (r.situacao == Situacao::Novo) {
        QString equipamento;
        // Only the equipment target asks for an equipment, with the route and all-equipment
        // filters hidden; for the operator target the equipment stays empty.
        if (alvo == 1) {
            frmEquipamento escolha(this);
            escolha.optRota->hide();
            escolha.optTodos->hide();
            platform::ui::run_modal(escolha);
            if (!escolha.Success())
                return;
            equipamento = escolha.Ouqu_Pkey();
        }
        // Created once and kept, so later openings reuse the same dialog.
        if (!m_atividade_np)
            m_atividade_np = std::make_unique<frmAtividade_Nao_Produtiva>(this);
        platform::ui::run_modal(*m_atividade_np);
        if (!m_atividade_np->Success())
            return;
        m_terminal.Preparar_Apontamento_Nao_Produtivo(m_atividade_np->Oper_Pkey(), equipamento);
        // State 9 with its load, which fills the activity and equipment panels.
        Definir_Estado(Estado::NP_Confirmar_Inicio, m_terminal.Carregar_Estado(Estado::NP_Confirmar_Inicio));
        return;
    }

    // For an open appointment the panels are filled here, before state 10, which leaves them as
    // they are.
    panNP_OP_Atividade_Desc->setText(r.atividade);
    panNP_Equipamento->setText(r.equipamento);
    // The target already clicked; choosing it again must not load a second time.
    OptionButton* opcao = r.alvo_equipamento ? optNP_Equipamento : optNP_Operador;
    {
        const QSignalBlocker sem_evento(opcao);
        opcao->set_value(true);
    }
    panNP_Hora_Inicio->setText(platform::format_value(r.inicio, kFormatoHora));
    if (const auto& os = r.ordem) {
        panOS_Numero->setText(os->numero);
        panOS_Natureza->setText(os->natureza);
        panOS_Tipo->setText(os->tipo);
        panOS_Area->setText(os->area);
        txtDescricao_Problema->setPlainText(os->descricao_problema);
        grpOS_Interna->show();
    } else {
        grpOS_Interna->hide();
    }
    // The default load is passed, since state 10 reads none.
    Definir_Estado(Estado::NP_Confirmar_Fim);
}

// Starts a non-productive appointment. The internal order is asked for only when the terminal
// requires one, and cancelling it cancels the start.
void frmPrincipal::optNP_Iniciar_Apontamento_Click()
{
    // It acts as a push button: once pressed it shows its normal look again, whatever the
    // answer, so a Não does not leave it looking chosen.
    optNP_Iniciar_Apontamento->set_value(false);
    if (!Cls_Question().ShowQuestion(QStringLiteral("Confirma o INÍCIO do apontamento não produtivo?"), 0, 0, -1, -1))
        return;
    std::optional<terminal::OrdemInterna> ordem;
    if (m_terminal.Pede_Ordem_Interna()) {
        frmOS_Interna_Novo abertura(this);
        abertura.lblEquipamento->setText(m_terminal.Equipamento_Ordem_Interna());
        platform::ui::run_modal(abertura);
        if (!abertura.Sucess())
            return;
        ordem = abertura.Ordem();
    }
    // Either the refusal or the success notice is shown, and idle follows in both cases.
    if (const std::optional<terminal::Recusa> recusa = m_terminal.Iniciar_Apontamento_Nao_Produtivo(ordem))
        Exibir_Recusa(*recusa);
    else
        Cls_Question().ShowQuestion(QStringLiteral("Apontamento iniciado com sucesso."), 2, 2000, -1, -1);
    Definir_Estado(Estado::Livre);
}

// Closes the open non-productive appointment. Attributes are asked with the free-entry dialog only
// (com_lista false), all before the write.
void frmPrincipal::optNP_Encerrar_Apontamento_Click()
{
    // A push button, as INICIAR.
    optNP_Encerrar_Apontamento->set_value(false);
    if (!Cls_Question().ShowQuestion(QStringLiteral("Confirma a CONCLUSÃO deste apontamento?"), 0, 0, -1, -1))
        return;
    // Every answer is collected before anything is written: a cancel leaves nothing behind.
    QList<terminal::RespostaAtributo> respostas;
    for (const terminal::Atributo& a : terminal::atributos_da_operacao(contexto().sOper_Pkey)) {
        const std::optional<terminal::RespostaAtributo> resposta = Perguntar_Atributo(a, false);
        if (!resposta)
            return;
        respostas << *resposta;
    }
    if (const std::optional<terminal::Recusa> aviso = m_terminal.Concluir_Apontamento_Nao_Produtivo(respostas))
        Exibir_Recusa(*aviso);
    else
        Cls_Question().ShowQuestion(QStringLiteral("Apontamento concluído com sucesso."), 2, 2000, -1, -1);
    Definir_Estado(Estado::Livre);
}

void frmPrincipal::cmdVolume_Click()
{
    // The volume dialog runs modally, and nothing is read back from it.
    frmVolume_Novo volume(this);
    platform::ui::run_modal(volume);
}

void frmPrincipal::txtOpcoes_ID_Operador_KeyPress(qint16& KeyAscii)
{
    // An accepted badge opens the list; Escape returns to idle.
    if (!Ler_Cracha(txtOpcoes_ID_Operador, KeyAscii, Estado::Livre, terminal::Pagina::OutrasFuncoes))
        return;
    Definir_Estado(Estado::Opcoes_Escolher);
}

// The list row and the key list share indices. An index out of range, including -1 for no current
// row, does nothing.
void frmPrincipal::lstOpcoes_Click()
{
    const int indice = lstOpcoes->list_index();
    if (indice < 0 || indice >= contexto().objCol_Opcoes.size())
        return;
    const int tipo = terminal::tipo_localizacao(contexto().objCol_Opcoes.at(indice));
    // A location type of 0 has nothing to open.
    if (tipo == 0)
        return;
    bool gravado = false;
    {
        frmQX_OP_Localizacao localizacao(this);
        localizacao.Tipo = tipo;
        platform::ui::run_modal(localizacao);
        gravado = localizacao.Sucess();
    }
    // Only a saved location returns to idle; a cancelled dialog leaves the list on screen.
    if (gravado)
        Definir_Estado(Estado::Livre);
}

// Clears both the keys and the rows so that row i and key i stay aligned, then adds one row per
// option found for the database name.
void frmPrincipal::Carregar_Outras_Funcoes()
{
    contexto().objCol_Opcoes.clear();
    lstOpcoes->clear();
    for (const terminal::OpcaoOutrasFuncoes& o : terminal::opcoes_outras_funcoes(mod_Coletor::gsDatabase_Name))
        Adicionar_Opcao(o.chave, o.titulo, o.observacao);
}

void frmPrincipal::Adicionar_Opcao(const QString& chave, const QString& titulo, const QString& observacao)
{
    // The emptied list's first entry is framed in orange, the ones after it in blue.
    const QString cor = lstOpcoes->count() == 0 ? QStringLiteral("Orange") : QStringLiteral("DodgerBlue");
    // The row and its key are appended together, keeping their indices equal.
    lstOpcoes->add_item(platform::ui::list_item_markup(QStringLiteral("Opção:"), cor, titulo, observacao));
    contexto().objCol_Opcoes << chave;
}
