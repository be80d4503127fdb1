#pragma once

#include "terminal/Terminal.h"

#include <QHash>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class frmAtividade_Nao_Produtiva;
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

// The terminal's main window: six pages on one tab control, the screen states, the two blinking
// alert lines, the clock, the function keys and the authorised exit. It gathers what the
// operator types, asks the terminal's rules (terminal::Terminal) and shows their answer.
//
// Pages change only through Definir_Estado: a function key or a tab click asks for a state, and
// the state's row of one table decides the page, the groups shown, the prompt and the field
// that takes the scan.
class frmPrincipal : public QWidget
{
    Q_OBJECT

public:
    using Estado = terminal::Estado;

    explicit frmPrincipal(QWidget* parent = nullptr);
    ~frmPrincipal() override;

    // The state the screen was last put into.
    Estado estado() const { return m_estado; }

    // Puts the screen into a state: the table's row, then what the state shows from `carga`,
    // which the caller loaded through the rules before. The exit keeps the screen as it was;
    // when the exit is declined or not authorised the state returns to the one before it, so
    // the screen's buttons keep acting.
    void Definir_Estado(Estado estado, const terminal::CargaEstado& carga = {});

    // Empties the terminal context and the activity and non-productive panels.
    void Limpar_Tela();

    // The main and the non-productive alert lines: the text, and their blinking on or off. The
    // visibility stays as the last blink left it.
    void Exibir_Alerta(const QString& texto, bool piscar);
    void Exibir_Alerta_NP(const QString& texto, bool piscar);

    // The rules and the context they own.
    terminal::Terminal& regras() { return m_terminal; }
    terminal::Contexto& contexto() { return m_terminal.contexto(); }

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
    // The badge fields of the three pages: Esc goes back to `ao_desistir`; Enter identifies the
    // badge for the page, and a refused badge is said and typed again. True when accepted.
    bool Ler_Cracha(QLineEdit* campo, qint16& KeyAscii, Estado ao_desistir, terminal::Pagina pagina);
    void txtID_Operador_KeyPress(qint16& KeyAscii);

    // Asks the rules about a badge read on a page and shows their notice and the operator's
    // labels. True when accepted.
    bool Identificar_Operador(const QString& cracha, terminal::Pagina pagina);

    // ---- handlers of the terminal's other functions -----------------------------------------
    void optTipo_Click(int Index);
    void cmdInicio_Click();
    void cmdPausa_Click();
    void cmdFim_Click();
    void cmdRQD_Click();
    void cmdLink_Click();
    void txtNP_ID_Operador_KeyPress(qint16& KeyAscii);
    void optNP_Operador_Click();
    void optNP_Equipamento_Click();
    void optNP_Iniciar_Apontamento_Click();
    void optNP_Encerrar_Apontamento_Click();
    void cmdVolume_Click();
    void txtOpcoes_ID_Operador_KeyPress(qint16& KeyAscii);
    void lstOpcoes_Click();
    // Rebuilds the other-functions list; run by state 13.
    void Carregar_Outras_Funcoes();
    // Appends one entry to the other-functions list and its key to objCol_Opcoes.
    void Adicionar_Opcao(const QString& chave, const QString& titulo, const QString& observacao);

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

    // Shows the open appointment the rules found, or offers the type choice of a new one.
    void Exibir_Apontamento(const terminal::AberturaApontamento& abertura);
    // Asks one custom attribute of the conclusion; nullopt when the operator gave up. Without
    // com_lista an attribute with allowed values is typed like any other.
    std::optional<terminal::RespostaAtributo> Perguntar_Atributo(const terminal::Atributo& a, bool com_lista = true);
    // The target's open non-productive appointment on the page (state 10), or the activity and
    // equipment of a new one (state 9); a cancelled dialog keeps state 8. Target 0 the operator,
    // 1 an equipment.
    void Carregar_Apontamento_Nao_Produtivo(int alvo);
    // The three action buttons' captions of a running or new appointment.
    void Exibir_Captions_Acao();
    // The equipment used, with the routing-sheet row's as reference; nullopt when cancelled.
    std::optional<QString> Escolher_Equipamento();
    // The type chosen on the type buttons: 0 Setup, 1 Produção, 2 Retrabalho.
    int Tipo_Escolhido() const;
    // Clears the main alert line and shows a refusal that closes itself.
    void Exibir_Recusa(const terminal::Recusa& recusa);
    bool Encerrar_Modulo();

    // A control of the state table, by its object name.
    QWidget* controle(const QString& nome) const;

    terminal::Terminal m_terminal;
    Estado m_estado = Estado::Livre;
    bool m_saida_autorizada = false;
    QHash<QString, QWidget*> m_controles;
    // Kept between uses, so the operator finds his search and choice again.
    std::unique_ptr<frmAtividade_Nao_Produtiva> m_atividade_np;
};
