#pragma once

#include "platform/Error.h"
#include "terminal/Conclusao.h"
#include "terminal/Contexto.h"
#include "terminal/Nao_Produtivo.h"
#include "terminal/operador.h"
#include "terminal/rota.h"

#include <QDateTime>
#include <array>
#include <optional>

// The terminal's rules: it owns the context and answers what the main screen asks, returning
// what to show and never showing it. Runs on the shared connection.
namespace terminal {

// A refusal or notice as the question dialog shows it: it closes itself after fechar_ms, its
// text at topo twips from the dialog's top (-1: the dialog's own place).
struct Recusa
{
    QString texto;
    int fechar_ms = 0;
    qint16 topo = -1;
};

// The quantities of the order panel.
struct Saldos
{
    double qtde = 0;
    double concluida = 0;
    double rqd = 0;
    double pendente = 0;
};

// What the scan of an activity found. No atividade: the code matches no activity. With a
// recusa the scan is refused; saldos are given when the order panel is to be filled, which
// happens before the pending-balance refusal and not before the route's.
struct ResultadoAtividade
{
    std::optional<Atividade> atividade;
    std::optional<Saldos> saldos;
    std::optional<Recusa> recusa;
};

// The page a badge is read on.
enum class Pagina { Coleta, NaoProdutivo, OutrasFuncoes };

// What the reading of a badge answers. aviso is shown in either case, before the refusal box.
struct ResultadoOperador
{
    bool aceito = false;
    QString operador; // "Operador: <name>"
    QString matricula; // "Matrícula: <number>"
    std::optional<Recusa> aviso;
};

// The open appointment of the operator on the activity.
struct ApontamentoEmCurso
{
    int tipo = 1; // the type of its last time slice: 0 Setup, 1 Produção, 2 Retrabalho
    bool pausa = false;
    QDateTime inicio;
    QDateTime fim;
    QString situacao; // for a pause, with its reason
};

// What follows an accepted badge on the collection page: a refusal (the appointment is another
// operator's), the operator's open appointment, or the types of a new one.
struct AberturaApontamento
{
    std::optional<Recusa> recusa;
    std::optional<ApontamentoEmCurso> em_curso;
    std::array<bool, 3> tipos_permitidos {};
    bool rqd_permitido = true; // false: the RQD button is switched off
};

// What a screen state shows from the database, loaded before the state is entered.
struct CargaEstado
{
    bool alvo_operador_bloqueado = false; // state 8
    QString atividade_np; // state 9
    QString equipamento_np; // state 9
};

// The internal service order of a loaded non-productive appointment, as the page shows it.
struct OrdemInternaVinculada
{
    QString numero;
    QString natureza; // "Preventiva", "Corretiva" or "Outros"
    QString tipo;
    QString area;
    QString descricao_problema;
};

// What a target choice on the non-productive page found: no open appointment (a new one is to
// be prepared), an open one without a time slice (nothing to show), or the open one loaded.
struct AberturaNaoProdutivo
{
    enum class Situacao { Novo, SemFatia, Carregado };
    Situacao situacao = Situacao::Novo;
    QString atividade; // trimmed description
    QString equipamento; // "description [memo]", or "N/A" for the operator
    bool alvo_equipamento = false;
    QDateTime inicio;
    std::optional<OrdemInternaVinculada> ordem;
};

// An instant cut to the minute. Slices are counted in whole minutes with the seconds dropped at
// both ends, and a pause or a conclusion ends its slice at the server's minute.
QDateTime no_minuto(const QDateTime& instante);

// Closes the slice, if it is still open, at the server's minute with the interruption reason
// (empty: none). A slice that began later in that minute ends at its own start, with 0 minutes:
// no end comes before its start. inicio is the slice's start as stored. The rows closed: 0 when
// the slice was closed meanwhile.
qint64 fechar_fatia(const QString& pmdt_pkey, const QDateTime& inicio, const QString& motivo);

// Refusals of a step that another terminal took first; nothing is written.
Recusa recusa_de_outro_operador(const QString& empl_desc);
Recusa recusa_iniciado_em_outro_terminal();
Recusa recusa_concluido_em_outro_terminal();

// What a start answers: a refusal (nothing written), or the appointment started with the
// partial units S it took over from earlier appointments (0: none). pagina_inicial: after the
// refusal the screen returns to the idle page (the activity was opened meanwhile elsewhere).
struct ResultadoInicio
{
    std::optional<Recusa> recusa;
    bool pagina_inicial = false;
    double saldo_parcial = 0;
};

// What a conclusion answers: nothing when concluded; the refusal of a quantity no conclusion
// records (not finite, 10^14 or more, below 0 once cut to thousandths) or of one above the
// pending balance read again from the database (each a message box); or a notice when the
// appointment was concluded elsewhere. No refusal writes anything.
struct ResultadoConclusao
{
    std::optional<QString> quantidade_invalida;
    std::optional<QString> saldo_excedido;
    std::optional<Recusa> aviso;
};

class Terminal
{
public:
    Contexto& contexto() { return m_contexto; }
    const Contexto& contexto() const { return m_contexto; }

    // Finds the scanned activity (trimmed by the caller), loads the context and runs the route
    // and pending-balance checks. A refusal empties the operator key.
    ResultadoAtividade Identificar_Atividade(const QString& texto);

    // Accepts a badge: on the collection page the operation's blocking right and the
    // identification procedure decide too. Sets sTcpr_Pkey when accepted.
    ResultadoOperador Identificar_Operador(const QString& cracha, Pagina pagina);

    // The operator's open appointment on the activity, or the type choice of a new one. Sets
    // sPrmd_Pkey and sPmdt_Pkey for an open one; empties sTcpr_Pkey when it is another's.
    AberturaApontamento Carregar_Apontamento_Aberto();

    // ---- start (state 4, type chosen) --------------------------------------------------------
    // A suspended programming refuses the start.
    std::optional<Recusa> Verificar_Suspensao() const;
    // True when the programming has failed samples waiting for a release.
    bool Inspecoes_Pendentes() const;
    static Recusa Recusa_Inspecoes();
    // Starts an appointment of the type (0 Setup, 1 Produção, 2 Retrabalho) on the equipment, in
    // one transaction whose checks read under locks held to its end (the embedded write lock,
    // update locks on the server): the activity still without an open appointment (refused with
    // a return to the idle page), the crew limit, then the routing-sheet row moved to the
    // equipment, the appointment, the partial units it takes over and its first slice.
    // Sets sOuqu_Pkey and sPrmd_Pkey once committed.
    ResultadoInicio Iniciar_Apontamento(int tipo, const QString& equipamento);
    // After a committed start: the order's automatic picking, when the order asks for it. The
    // failure that ended it, if any: the allocation it was writing is undone, the start and the
    // allocations before it stay.
    std::optional<platform::Error> Picking_Apos_Inicio();

    // ---- pause and resumption (states 5 and 6) ---------------------------------------------
    // Closes the appointment's running slice (sPmdt_Pkey) at the server's minute with the
    // reason. A notice, and nothing written, when it was no longer running.
    std::optional<Recusa> Interromper_Apontamento(const QString& motivo);
    // Opens a new slice of the type for the paused appointment. A notice, and nothing
    // written, when it has an open slice already or was concluded.
    std::optional<Recusa> Continuar_Apontamento(int tipo);

    // ---- conclusion (states 5 and 6) --------------------------------------------------------
    // A quantity no conclusion records is refused before anything else. Then, in one
    // transaction: the pending balance checked again under locks, the answers of the custom
    // attributes, the running slice closed at the server's minute (a paused appointment keeps
    // its pause), the totals per type and the quantity less the units taken over at the start.
    // Concluded meanwhile on another terminal: a notice, and nothing written, answers included.
    ResultadoConclusao Concluir_Apontamento(double qtde, const QString& equipamento,
                                            const QList<RespostaAtributo>& respostas);

    // ---- non-productive appointments (states 8 to 10) ----------------------------------------
    // The operator's open non-productive appointment of the target (0 the operator, 1 an
    // equipment). When loaded, sets sPrmd_Pkey, sPmdt_Pkey, sOper_Pkey and sOuqu_Pkey.
    AberturaNaoProdutivo Carregar_Apontamento_Nao_Produtivo(int alvo);
    // A new appointment of the activity, for the equipment (empty: the operator).
    void Preparar_Apontamento_Nao_Produtivo(const QString& oper_pkey, const QString& ouqu_pkey);
    // Whether the start opens an internal service order: the activity asks for one and the
    // target is an equipment.
    bool Pede_Ordem_Interna() const;
    // The equipment as the order's dialog names it: "Equipamento: description - memo".
    QString Equipamento_Ordem_Interna() const;
    // Starts the prepared appointment in one transaction. With an order (only for an equipment)
    // the order is written instead, and with it, when the equipment is stopped, its downtime
    // appointment; the order's id and number are taken under the transaction's lock.
    // Sets sPrmd_Pkey when an appointment was written. Refused, with nothing written, when the
    // operator has meanwhile opened one of the target's kind on another terminal.
    std::optional<Recusa> Iniciar_Apontamento_Nao_Produtivo(const std::optional<OrdemInterna>& ordem = std::nullopt);
    // In one transaction: the answers of the custom attributes, the slice closed at the
    // server's minute, the appointment's total, the totals of every non-productive appointment
    // mended, and the linked order closed. Concluded meanwhile on another terminal: a notice,
    // and nothing written, answers included.
    std::optional<Recusa> Concluir_Apontamento_Nao_Produtivo(const QList<RespostaAtributo>& respostas);

    // What the state shows from the database, for the current context.
    CargaEstado Carregar_Estado(Estado estado) const;

private:
    ChavesProcedimento Chaves() const;
    std::optional<Recusa> Verificar_Rota(const Atividade& a, double saldo_rqd);

    Contexto m_contexto;
};

} // namespace terminal
