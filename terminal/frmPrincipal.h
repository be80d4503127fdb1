#pragma once

#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>

class QEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QTimer;

namespace platform::ui {
class MarkupList;
class OptionButton;
class TabControl;
} // namespace platform::ui

namespace terminal {
struct Chaves_Procedimento;
}

// The terminal's main window: six pages on one tab control, the terminal context (the activity,
// operator and appointment being worked on), the screen states, the two blinking alert lines,
// the clock, the function keys and the authorised exit.
//
// Pages change only through Definir_Estado: a function key or a tab click asks for a state, and
// the state decides the page, the groups shown, the prompt and the field that takes the scan.
//
// The work done inside some states belongs to other functions of the terminal, which fill the
// handlers declared under "Handlers filled by the terminal's other functions" in their own files
// (see frmPrincipal_*.cpp); until then each does nothing.
class frmPrincipal : public QWidget
{
    Q_OBJECT

public:
    explicit frmPrincipal(QWidget* parent = nullptr);
    ~frmPrincipal() override;

    // The screen states. Definir_Estado takes their numbers, as every caller has always passed.
    enum class Estado : qint32 {
        Livre = 0, // idle page
        Encerrar = 1, // exit question
        Identificar_Atividade = 2, // collection page: scan the activity
        Identificar_Operador = 3, // collection page: scan the badge
        Operador_Identificado = 4, // collection page: open appointment or type choice
        Apontamento_Em_Andamento = 5,
        Apontamento_Em_Pausa = 6,
        NP_Identificar_Operador = 7, // non-productive page: scan the badge
        NP_Escolher_Alvo = 8,
        NP_Confirmar_Inicio = 9,
        NP_Confirmar_Fim = 10,
        Volumes = 11,
        Opcoes_Identificar_Operador = 12, // other functions: scan the badge
        Opcoes_Escolher = 13,
    };

    // Puts the screen into a state (0 to 13). Another number is recorded in lEstado and changes
    // nothing else. The exit (1) keeps the screen as it was; when the exit is declined or not
    // authorised, lEstado returns to the state before it, so the screen's buttons keep acting.
    void Definir_Estado(qint32 estado);
    void Definir_Estado(Estado estado) { Definir_Estado(static_cast<qint32>(estado)); }

    // Empties the terminal context and the activity and non-productive panels.
    void Limpar_Tela();

    // The main and the non-productive alert lines: the text, and their blinking on or off. The
    // visibility stays as the last blink left it.
    void Exibir_Alerta(const QString& texto, bool piscar);
    void Exibir_Alerta_NP(const QString& texto, bool piscar);

    // True when the database's identification procedure refuses the operator in sTcpr_Pkey on
    // the current activity; never asks it when no activity is identified. Shows the
    // procedure's message, when it gives one, as a notice.
    bool Possui_Restricao_Procedure();

    // ---- the terminal context ----------------------------------------------------------------
    // Shared by every function of the terminal; no other window reads it. The scanned id and
    // the badge-derived key are kept as scanned: SQL receives them as parameters.
    qint32 lEstado = 0;
    QString sFlcr_Id; // scan code of the activity
    QString sFlcr_Pkey; // its routing-sheet row
    QString sPror_Pkey; // production order
    QString sTcpr_Pkey; // identified operator's employee key
    QString sOuqu_Pkey; // equipment (the row's, then the one chosen at a start)
    QString sOper_Pkey; // operation (or the non-productive activity)
    QString sOper_Code; // operation code on the routing sheet
    QString sPrmd_Pkey; // current appointment
    QString sProm_Pkey; // programming (batch)
    QString sProd_Filho_Pkey; // product of the routing-sheet row
    QString sProd_Pai_Pkey; // the order's product; kept until the next identification
    double dTempo_Padrao = 0; // standard minutes of the row
    QString sPmdt_Pkey; // last time slice of the current appointment
    bool bOper_Bloqueio = false; // the operation blocks later ones; not cleared by Limpar_Tela
    qint16 iFlcr_Sequencia = -1;
    // Units the activity still lacks, cut to two decimals as every reader takes it (the
    // pending-balance check, the conclusion's limit, the non-conformance report).
    double dSaldo_Pendente = 0;
    QStringList objCol_Opcoes; // keys of the other-functions list, in list order

    // ---- controls, by the names the terminal has always given them -------------------------
    platform::ui::TabControl* tabColetor = nullptr;

    // [F2] collection page
    QLineEdit* txtCodBar = nullptr;
    QGroupBox* grpOperador = nullptr;
    QLineEdit* txtID_Operador = nullptr;
    QLabel* lblOperador = nullptr;
    QLabel* lblMatricula = nullptr;
    QGroupBox* grpTipoAcao = nullptr;
    std::array<platform::ui::OptionButton*, 3> optTipo {}; // 0 Setup, 1 Produção, 2 Retrabalho
    QGroupBox* grpAcao = nullptr;
    QPushButton* cmdInicio = nullptr; // object name "cmdInício"
    QPushButton* cmdPausa = nullptr;
    QPushButton* cmdFim = nullptr;
    QGroupBox* grpOP = nullptr;
    QLabel* panOP_Atividade_Sequ = nullptr;
    QLabel* panOP_Atividade_Desc = nullptr;
    QLabel* panOP_Numero = nullptr;
    QLabel* panOP_Sequencia = nullptr;
    QLabel* panOP_Qtde = nullptr;
    QLabel* panOP_Qtde_Concluida = nullptr;
    QLabel* panOP_Qtde_RQD = nullptr;
    QLabel* panOP_Qtde_Pendente = nullptr;
    QLabel* panOP_Produto_Pai = nullptr;
    QLabel* panOP_Componente = nullptr;
    QLabel* panOP_Equipamento = nullptr;
    QLabel* panOP_Tempo_Padrao = nullptr;
    QPushButton* cmdLink = nullptr; // the consultation address in its "Tag" property
    QPushButton* cmdRQD = nullptr;
    QGroupBox* grpDetalheApontamento = nullptr;
    QLabel* panHora_Inicio = nullptr;
    QLabel* panHora_Fim = nullptr;
    QLabel* panSituacao = nullptr;
    QLabel* lblAlerta = nullptr;
    QTimer* tmrAlerta = nullptr;
    QLabel* lblDate = nullptr;
    QLabel* lblTime = nullptr;
    QTimer* tmrDateTime = nullptr;
    QLabel* picLogo_Watermark = nullptr; // hidden; the equipment list's watermark

    // [F9] idle page
    QLabel* imgLogo = nullptr; // "coletor_logo.jpg", stretched
    QLabel* lblLogotipo = nullptr;
    QLabel* picLivre = nullptr; // "coletor_bkg.jpg"

    // [F3] non-productive page
    QLineEdit* txtNP_ID_Operador = nullptr;
    QLabel* lblNP_Operador = nullptr;
    QLabel* lblNP_Matricula = nullptr;
    QGroupBox* grpNP_Operador_Equipamento = nullptr;
    platform::ui::OptionButton* optNP_Operador = nullptr;
    platform::ui::OptionButton* optNP_Equipamento = nullptr;
    platform::ui::OptionButton* optNP_Iniciar_Apontamento = nullptr;
    platform::ui::OptionButton* optNP_Encerrar_Apontamento = nullptr;
    QGroupBox* grpNP_Apontamento = nullptr;
    QLabel* panNP_OP_Atividade_Desc = nullptr;
    QLabel* panNP_Hora_Inicio = nullptr;
    QLabel* panNP_Equipamento = nullptr;
    QGroupBox* grpOS_Interna = nullptr;
    QLabel* panOS_Numero = nullptr;
    QLabel* panOS_Natureza = nullptr;
    QLabel* panOS_Tipo = nullptr;
    QLabel* panOS_Area = nullptr;
    QTextEdit* txtDescricao_Problema = nullptr;
    QLabel* lblNP_Alerta = nullptr;
    QTimer* tmrNP_Alerta = nullptr;

    // [F6] volumes page (its tab is switched off)
    QPushButton* cmdVolume = nullptr;

    // [F7] other functions page
    QLineEdit* txtOpcoes_ID_Operador = nullptr;
    QLabel* lblOpcoes_Operador = nullptr;
    QLabel* lblOpcoes_Matricula = nullptr;
    QGroupBox* grpOutras_Funcoes = nullptr;
    platform::ui::MarkupList* lstOpcoes = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    // ---- the window's own events -------------------------------------------------------------
    void Form_Load();
    void Form_Activate();
    // The function keys; the key code becomes 0 for the six the window acts upon, so the
    // focused control never receives them.
    void Form_KeyDown(qint16& KeyCode, int Shift);
    void tabColetor_Click(int item);
    void tmrAlerta_Timer();
    void tmrNP_Alerta_Timer();
    void tmrDateTime_Timer();

    // ---- activity and operator on the collection page ---------------------------------------
    void txtCodBar_KeyPress(qint16& KeyAscii);
    void txtID_Operador_KeyPress(qint16& KeyAscii);

    // Finds the scanned activity, loads the context, runs the route and pending-balance checks
    // and fills the order panel. False with recusa_exibida when a check refused (the operator
    // has been told and the idle page is back); false alone when the code matches no activity.
    bool Identificar_Atividade(const QString& texto, bool& recusa_exibida);
    double Saldo_RQD();
    bool Verificar_Continuidade(const QString& prom_pkey, qint16 ordem, const QString& sequencia, double qtde_alcancar,
                                QString& descricao, QString& mensagem);
    bool Verificar_Tempo_Minimo(const QString& prom_pkey, qint16 ordem, const QString& sequencia, double minutos,
                                QString& descricao);
    bool Verificar_Retrabalho_Pendente(double qtde_programada, QString& lista, const QString& sequencia);

    // Accepts a badge on the collection page, on the non-productive page (np) or on the
    // other-functions page (opcoes): sets sTcpr_Pkey and the page's name and number labels.
    bool Identificar_Operador(const QString& cracha, bool np, bool opcoes = false);
    // Returns to the operator's open appointment on the activity, or offers the type choice.
    void Carregar_Apontamento_Aberto();

    // ---- handlers filled by the terminal's other functions ----------------------------------
    // Start of an appointment (frmPrincipal_Inicio.cpp).
    void optTipo_Click(int Index);
    void cmdInicio_Click();
    // Pause and resume (frmPrincipal_Pausa.cpp).
    void cmdPausa_Click();
    // Conclusion (frmPrincipal_Conclusao.cpp).
    void cmdFim_Click();
    // Non-conformance report and consultation link (frmPrincipal_RQD.cpp).
    void cmdRQD_Click();
    void cmdLink_Click();
    // Non-productive appointments and internal service orders (frmPrincipal_Nao_Produtivo.cpp).
    void txtNP_ID_Operador_KeyPress(qint16& KeyAscii);
    void optNP_Operador_Click();
    void optNP_Equipamento_Click();
    void optNP_Iniciar_Apontamento_Click();
    void optNP_Encerrar_Apontamento_Click();
    // Packing volumes (frmPrincipal_Volumes.cpp).
    void cmdVolume_Click();
    // Other functions (frmPrincipal_Outras_Funcoes.cpp); Carregar_Outras_Funcoes is run by
    // state 13.
    void txtOpcoes_ID_Operador_KeyPress(qint16& KeyAscii);
    void lstOpcoes_Click();
    void Carregar_Outras_Funcoes();

    // Runs an event handler so that no error escapes it: an open shared transaction is rolled
    // back, the error box is shown, and `recuperar` puts the screen back into a state the
    // operator can go on from (the idle page when none is given).
    void Tratar_Evento(const std::function<void()>& acao, const std::function<void()>& recuperar = {});

private:
    void Montar_Tela();
    void Montar_Coleta(QWidget* page);
    void Montar_Livre(QWidget* page);
    void Montar_Nao_Produtivo(QWidget* page);
    void Montar_Volumes(QWidget* page);
    void Montar_Outras_Funcoes(QWidget* page);
    void Conectar_Eventos();

    bool Encerrar_Modulo();
    bool m_saida_autorizada = false;
    // Clears the main alert line and shows a refusal that closes itself.
    void Exibir_Recusa(const QString& mensagem, int fechar_ms, qint16 topo);
    terminal::Chaves_Procedimento Chaves() const;
};
