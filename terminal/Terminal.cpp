/*
 * Answers the main screen's questions about a scan, a badge and the open appointment, all through
 * the shared m_contexto. Identificar_Atividade fills the context from the scanned activity and
 * runs the route and pending-balance checks. Identificar_Operador then sets the operator key, and
 * Carregar_Apontamento_Aberto uses both the activity id and that key to load the operator's open
 * appointment or the choice of a new one. Each refusal is returned as data for the screen to show,
 * and those that reject the operator also clear sTcpr_Pkey, so a later step cannot act for a
 * refused operator.
 */
#include "terminal/Terminal.h"

#include "core/mod_Coletor.h"
#include "core/mod_Coletor_Conversoes.h"
#include "core/mod_Coletor_Direitos.h"
#include "terminal/Inicio.h"
#include "terminal/Nao_Produtivo.h"
#include "terminal/RQD.h"

namespace terminal {

namespace {

// Line break used inside every refusal text.
const QString kQuebra = QStringLiteral("\r\n");

// Cut to two decimals as SQL text by Numero_Texto_SQL, then read back as a number.
double duas_casas(const QVariant& valor)
{
    return mod_Coletor::Numero_Texto_SQL(valor, 2).toDouble();
}

// Quantities count to the thousandth, as orders and RQDs are recorded; a fourth decimal is cut.
double tres_casas(double valor)
{
    return mod_Coletor::Numero_SQL(valor, 3);
}

} // namespace

// The owner's name is trimmed. The box closes after 3 seconds at the dialog's own place.
Recusa recusa_de_outro_operador(const QString& empl_desc)
{
    return Recusa { QStringLiteral("Acesso Negado!") + kQuebra
                        + QStringLiteral("Este apontamento está em andamento e pertence a ") + empl_desc.trimmed(),
                    3000, -1 };
}

Recusa recusa_iniciado_em_outro_terminal()
{
    return Recusa { QStringLiteral("Este apontamento já foi iniciado em outro terminal."), 5000, -1 };
}

Recusa recusa_concluido_em_outro_terminal()
{
    return Recusa { QStringLiteral("Este apontamento já foi concluído em outro terminal."), 5000, -1 };
}

// Aggregate order matters: the eight keys must follow ChavesProcedimento's fields. sTcpr_Pkey is
// whatever the context holds at the time of the call.
ChavesProcedimento Terminal::Chaves() const
{
    const Contexto& c = m_contexto;
    return { c.sFlcr_Pkey, c.sPror_Pkey,      c.sOuqu_Pkey,     c.sOper_Pkey,
             c.sProm_Pkey, c.iFlcr_Sequencia, c.sProd_Pai_Pkey, c.sTcpr_Pkey };
}

ResultadoAtividade Terminal::Identificar_Atividade(const QString& texto)
{
    Contexto& c = m_contexto;
    // Cleared explicitly so that a code matching no activity leaves no blocking flag for the badge
    // check.
    c.bOper_Bloqueio = false;
    c.Limpar();

    ResultadoAtividade r;
    r.atividade = ler_atividade(texto);
    // No activity: the context stays cleared and neither saldos nor a refusal is returned.
    if (!r.atividade)
        return r;
    const Atividade& a = *r.atividade;

    c.sFlcr_Id = texto;
    c.sFlcr_Pkey = a.flcr_pkey;
    c.sPror_Pkey = a.flcr_pror_fkey;
    c.sOuqu_Pkey = a.flcr_ouqu_fkey;
    c.sOper_Pkey = a.flcr_oper_fkey;
    c.sOper_Code = a.flcr_oper_code;
    c.sProm_Pkey = a.flcr_prom_fkey;
    c.sProd_Pai_Pkey = a.pror_prod_fkey;
    c.sProd_Filho_Pkey = a.flcr_prod_fkey;
    c.bOper_Bloqueio = a.oper_bloqueio;
    c.iFlcr_Sequencia = a.flcr_sequencia;
    c.dTempo_Padrao = a.flcr_tempo_padrao;

    // The RQD balance is read once here and passed to the route check.
    const double rqd = saldo_rqd(c.sProm_Pkey, c.sProd_Pai_Pkey);
    if (a.verificar_rota) {
        r.recusa = Verificar_Rota(a, rqd);
        if (r.recusa) {
            c.sTcpr_Pkey.clear();
            // A route refusal returns before saldos is set, so the order panel stays empty.
            return r;
        }
    }

    Saldos s;
    s.qtde = a.prom_qty.toDouble();
    s.concluida = quantidade_concluida(c.sFlcr_Id);
    s.rqd = rqd;
    // For example 100 programmed, 30 concluded and 5 in RQD leave 65 pending.
    s.pendente = s.qtde - s.concluida - s.rqd;
    r.saldos = s;
    // Kept as a number: the caption is for the operator, in his regional format.
    c.dSaldo_Pendente = tres_casas(s.pendente);
    c.dSaldo_Pendente_RQD = c.dSaldo_Pendente;
    // Written as !(x > 0) so that 0, a negative figure and NaN are all refused. The saldos are
    // still returned for the panel.
    if (!(c.dSaldo_Pendente > 0)) {
        r.recusa = Recusa { QStringLiteral("Acesso Negado!") + kQuebra + kQuebra
                                + QStringLiteral("Essa atividade já atingiu o total programado ou esta programação "
                                                 "não possui mais pendência, não sendo possível efetuar novos "
                                                 "apontamentos."),
                            3000, 850 };
        c.sTcpr_Pkey.clear();
    }
    return r;
}

std::optional<Recusa> Terminal::Verificar_Rota(const Atividade& a, double saldo_rqd)
{
    const Contexto& c = m_contexto;
    const qint16 sequencia = a.flcr_sequencia;
    QString descricao;
    QString mensagem;
    // Programmed less RQD, cut to thousandths: 100 - 2.5 gives 97.5. A true answer with no message
    // is a blocking earlier activity; with a message, it is a suspended continuity.
    if (verificar_continuidade(Chaves(), a.flcr_order, tres_casas(a.prom_qty.toDouble() - saldo_rqd), descricao,
                               mensagem)) {
        if (mensagem.isEmpty())
            return Recusa { QStringLiteral("Acesso Negado!") + kQuebra
                                + QStringLiteral("Existe uma atividade anterior a essa que precisa ser concluída "
                                                 "para liberar atividades seguintes.")
                                + kQuebra + kQuebra
                                + QStringLiteral("Atividade incompleta que está causando o bloqueio:") + kQuebra
                                + kQuebra + descricao.toUpper(),
                            10000, 300 };
        return Recusa { QStringLiteral("OPERAÇÃO CONTINUIDADE EM SUSPENSÃO") + kQuebra + kQuebra
                            + QStringLiteral("Operação: ") + descricao + kQuebra + kQuebra + mensagem,
                        5000, 300 };
    }

    // Checked only when above 0. The text shows whole minutes: 7.5 reads as "7 minutos".
    const double minutos = duas_casas(a.oper_tempo_minimo_anterior);
    if (minutos > 0) {
        descricao.clear();
        if (verificar_tempo_minimo(c.sProm_Pkey, sequencia, a.flcr_order, minutos, descricao))
            return Recusa { QStringLiteral("Acesso Negado!") + kQuebra
                                + QStringLiteral("Esta atividade exige um tempo mínimo de ")
                                + QString::number(qint64(minutos))
                                + QStringLiteral(" minutos em relação à atividade anterior.") + kQuebra + kQuebra
                                + QStringLiteral("Atividade anterior:") + kQuebra + kQuebra + descricao.toUpper(),
                            10000, 300 };
    }

    QString lista;
    // The saldo_rqd parameter hides the function of the same name, hence the terminal:: qualifier.
    // The balance is read from the database a second time.
    if (verificar_retrabalho_pendente(c.sProm_Pkey, sequencia, a.prom_qty.toDouble(),
                                      terminal::saldo_rqd(c.sProm_Pkey, c.sProd_Pai_Pkey), lista))
        return Recusa { QStringLiteral("Acesso Negado!") + kQuebra
                            + QStringLiteral("Existem uma ou mais atividades de RETRABALHO que precisam ser "
                                             "concluídas totalmente para liberar atividades seguintes.")
                            + kQuebra + kQuebra + QStringLiteral("Retrabalhos Pendentes:") + lista.toUpper(),
                        10000, 300 };
    // All three route checks passed.
    return std::nullopt;
}

ResultadoOperador Terminal::Identificar_Operador(const QString& cracha, Pagina pagina)
{
    Contexto& c = m_contexto;
    ResultadoOperador r;
    // The badge is split as scanned; its parts reach SQL as parameters.
    const QString codigo = codigo_verificacao(cracha);
    const QString chave = chave_funcionario(cracha);
    const QString usuario = usuario_do_funcionario(chave);

    const std::optional<QString> nome = nome_tecnico(chave, codigo);
    // An unrecognised badge returns unaccepted with no notice.
    if (!nome)
        return r;

    // Only the collection page points the scanned activity: a flag left by an abandoned scan
    // does not concern a badge read on the other pages.
    if (pagina == Pagina::Coleta && c.bOper_Bloqueio
        && !mod_Coletor::Operador_Habilitado_Operacao(usuario, c.sOper_Pkey)) {
        r.aviso = Recusa { QStringLiteral("Acesso Negado!") + kQuebra + kQuebra
                               + QStringLiteral("Essa operação bloqueia operações seguintes e somente usuários "
                                                "autorizados podem apontá-la."),
                           10000, 300 };
        return r;
    }

    // Set before the procedure is asked, because Chaves() carries the operator key to it.
    c.sTcpr_Pkey = chave;
    // The identification procedure is asked only about an identified activity.
    if (!c.sFlcr_Pkey.isEmpty()) {
        if (const std::optional<RespostaProcedimento> resposta = consultar_identificacao(Chaves())) {
            // The procedure's message is shown whether or not the operator is accepted.
            if (!resposta->mensagem.isEmpty())
                r.aviso = Recusa { resposta->mensagem, 10000, 300 };
            // A NULL verdict is no verdict: nobody is restricted, as when no row comes back.
            if (resposta->veredito.has_value() && !*resposta->veredito) {
                c.sTcpr_Pkey.clear();
                return r;
            }
        }
    }

    r.aceito = true;
    r.operador = QStringLiteral("Operador: ") + nome->trimmed();
    // Drops the key's first five characters: for example "00001234" shows "234".
    r.matricula = QStringLiteral("Matrícula: ") + chave.mid(5);
    return r;
}

AberturaApontamento Terminal::Carregar_Apontamento_Aberto()
{
    Contexto& c = m_contexto;
    AberturaApontamento r;
    if (const std::optional<ApontamentoAberto> aberto = apontamento_aberto(c.sFlcr_Id)) {
        // The activity's open appointment belongs to another operator: refused, and the key is
        // cleared.
        if (aberto->prmd_tcpr_fkey != c.sTcpr_Pkey) {
            r.recusa = recusa_de_outro_operador(aberto->empl_desc);
            c.sTcpr_Pkey.clear();
            return r;
        }
        if (const std::optional<UltimaFatia> fatia = ultima_fatia(aberto->prmd_pkey)) {
            c.sPrmd_Pkey = aberto->prmd_pkey;
            c.sPmdt_Pkey = fatia->pmdt_pkey;
            ApontamentoEmCurso e;
            // A setup flag wins over a rework flag, and neither means production (1).
            e.tipo = fatia->pmdt_is_setup ? 0 : fatia->pmdt_is_retrabalho ? 2 : 1;
            e.pausa = fatia->pausa;
            e.inicio = fatia->pmdt_inicio;
            // The end and the reason are filled only for a pause.
            if (e.pausa) {
                e.fim = fatia->pmdt_fim;
                e.situacao = QStringLiteral("Apontamento em Pausa justiciado por: ") + fatia->motivo;
            }
            r.em_curso = e;
            return r;
        }
    }
    // No open appointment, or one with no slice: the screen offers the allowed types and the RQD
    // switch instead.
    r.tipos_permitidos = tipos_permitidos(c.sOper_Pkey);
    r.rqd_permitido = rqd_no_coletor();
    return r;
}

CargaEstado Terminal::Carregar_Estado(Estado estado) const
{
    CargaEstado carga;
    // Only states 8 and 9 load anything, and every other state gets an empty load.
    if (estado == Estado::NP_Escolher_Alvo)
        carga.alvo_operador_bloqueado = alvo_operador_bloqueado();
    if (estado == Estado::NP_Confirmar_Inicio) {
        carga.atividade_np = descricao_atividade(m_contexto.sOper_Pkey);
        carga.equipamento_np = descricao_equipamento(m_contexto.sOuqu_Pkey);
    }
    return carga;
}

} // namespace terminal
