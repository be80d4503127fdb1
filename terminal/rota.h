#pragma once

#include "routing/Saldo_Atividade.h"

#include <QString>
#include <QVariant>
#include <optional>

// The activity scanned on the collection page and the route checks that decide whether it may
// be pointed now. Plain database work; the main screen shows what these answer.
namespace terminal {

// The routing-sheet row of a scan code with its order, programming, products, operation and
// equipment, as the collection page shows it. Texts read NULL as empty, numbers NULL as 0.
struct Atividade
{
    QString flcr_pkey;
    QString flcr_pror_fkey;
    QString flcr_ouqu_fkey;
    QString flcr_oper_fkey;
    QString flcr_oper_code;
    QString flcr_prom_fkey;
    QString pror_prod_fkey;
    QString flcr_prod_fkey;
    bool oper_bloqueio = false;
    qint16 flcr_sequencia = 0;
    double flcr_tempo_padrao = 0;
    qint16 flcr_order = 0;
    // The route checks run only for an operation that is neither rework nor free; a NULL in
    // either flag skips them as well.
    bool verificar_rota = false;
    double oper_tempo_minimo_anterior = 0;
    QVariant prom_qty;
    QString prom_qty_sequencia;
    QString pror_docu_numb;
    QString Cod_Pai;
    QString Desc_Pai;
    QString Cod_Filho;
    QString Desc_Filho;
    QString oper_desc;
    QString ouqu_desc;
    QString oper_consulta_externa_url;
};

// The row whose scan code is flcr_id, compared as typed (the code travels as a parameter).
// nullopt when no row matches or one of its joined records is missing.
std::optional<Atividade> ler_atividade(const QString& flcr_id);

// The activity's balances: the RQD of the programming and of the order's product, and the units
// pointed on a scan code (the readers live with the routing sheet and its RQDs, which the RQD
// screen's recording reads under the same locks).
using saldo_atividade::quantidade_concluida;
using saldo_atividade::saldo_rqd;

// The keys both of the terminal's stored procedures receive, in their order.
struct ChavesProcedimento
{
    QString flcr_pkey;
    QString pror_pkey;
    QString ouqu_pkey;
    QString oper_pkey;
    QString prom_pkey;
    qint16 sequencia = 0;
    QString prod_pai_pkey;
    QString tcpr_pkey;
};

inline const QString kRestricaoApontamento = QStringLiteral("SP_FLUXO_TOLVEX_RESTRICAO_APONTAMENTO_V01");
inline const QString kIdentificacaoColetor = QStringLiteral("SP_FLUXO_TOLVEX_IDENTIFICACAO_COLETOR_V01");

// The first row a stored procedure answered: its message trimmed (NULL as empty) and its
// verdict, nullopt when the column is NULL (no verdict given).
struct RespostaProcedimento
{
    QString mensagem;
    std::optional<bool> veredito;
};

// Runs the identification procedure for the operator in chaves.tcpr_pkey; nullopt when it
// answers no row or the database has no such procedure.
std::optional<RespostaProcedimento> consultar_identificacao(const ChavesProcedimento& chaves);

// Block-reason codes handed to the restriction procedure.
inline const QString kMotivoContinuidadeGlobal = QStringLiteral("PARAMETRO_GLOBAL_CONTINUIDADE");
inline const QString kMotivoBloqueadaNaRota = QStringLiteral("OPERACAO_BLOQUEADA_NA_ROTA");
inline const QString kMotivoBloqueadaNoCadastro = QStringLiteral("OPERACAO_BLOQUEADA_NO_CADASTRO");

// Runs the restriction procedure with the local verdict and its reason; nullopt when it
// answers no row or the database has no such procedure.
std::optional<RespostaProcedimento> consultar_restricao(const ChavesProcedimento& chaves, bool bloquear,
                                                        const QString& motivo);

// The continuity rules of the route (earlier activities complete where the site's setting or the
// route demands it) followed by the restriction procedure's final word. True when the activity
// is blocked. descricao receives the operation that blocks; mensagem the flagged row's memo or
// the procedure's message; both stay as given when nothing sets them.
bool verificar_continuidade(const ChavesProcedimento& chaves, qint16 ordem, double qtde_alcancar, QString& descricao,
                            QString& mensagem);

// True when an earlier activity of the route ended fewer than `minutos` minute boundaries ago by
// the server's clock; descricao receives its operation.
bool verificar_tempo_minimo(const QString& prom_pkey, qint16 sequencia, qint16 ordem, double minutos,
                            QString& descricao);

// True when a rework operation of the programming and sequence, before or after the current
// activity, still has units to point; lista receives their descriptions joined by "/".
bool verificar_retrabalho_pendente(const QString& prom_pkey, qint16 sequencia, double qtde_programada, double saldo_rqd,
                                   QString& lista);

} // namespace terminal
