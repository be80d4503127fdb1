/*
 * Turns a scanned badge into database keys and reads what the main screen asks about an operator
 * and his appointment. nome_tecnico needs the check code and the employee key to match one
 * technician. apontamento_aberto yields the appointment key that ultima_fatia takes. Each lookup
 * answers nullopt both when its query did not open and when no row came back.
 */
#include "terminal/operador.h"

#include "core/mod_Coletor.h"
#include "core/valores.h"
#include "terminal/consultar.h"

namespace terminal {

namespace {

using core::numero;
using core::sim;
using core::texto;
using mod_Coletor::Recordset;

} // namespace

QString codigo_verificacao(const QString& cracha)
{
    // For "A7K1001" this is "A7K"; a badge shorter than three characters is returned whole.
    return cracha.left(3);
}

QString chave_funcionario(const QString& cracha)
{
    // For "A7K1001": "01001" + "1001" = "010011001"; a badge of three characters or fewer gives
    // "01001" alone.
    return QStringLiteral("01001") + cracha.mid(3);
}

QString usuario_do_funcionario(const QString& chave_funcionario)
{
    return texto(mod_Coletor::Buscar_Campo(QStringLiteral("cuse_pkey"), QStringLiteral("KYX_User"),
                                           QStringLiteral("cuse_empl_fkey"), chave_funcionario));
}

std::optional<QString> nome_tecnico(const QString& chave_funcionario, const QString& codigo_verificacao)
{
    // The inner join to Employee means a technician with no employee row gives no name either.
    Recordset rs = consultar(QStringLiteral("SELECT empl_desc FROM Techinical_Production "
                                            "INNER JOIN Employee ON tcpr_pkey = empl_pkey "
                                            "WHERE tcpr_pkey = ? AND tcpr_chave = ?"),
                             { chave_funcionario, codigo_verificacao });
    if (!rs.is_open() || rs.eof())
        return std::nullopt;
    return texto(rs.fields(QStringLiteral("empl_desc")));
}

std::optional<ApontamentoAberto> apontamento_aberto(const QString& flcr_id, bool travar)
{
    // The lock hint goes right after the table name, where SQL Server takes table hints; only
    // unconcluded rows count, and the first row read is the answer.
    Recordset rs = consultar(QStringLiteral("SELECT prmd_pkey, prmd_tcpr_fkey, empl_desc "
                                            "FROM Production_Order_Moviment_Detail ")
                                 + (travar ? QStringLiteral("WITH (UPDLOCK, HOLDLOCK) ") : QString())
                                 + QStringLiteral("INNER JOIN Employee ON prmd_tcpr_fkey = empl_pkey "
                                                  "WHERE prmd_id = ? AND prmd_concluido = 0"),
                             { flcr_id });
    if (!rs.is_open() || rs.eof())
        return std::nullopt;
    return ApontamentoAberto { texto(rs.fields(QStringLiteral("prmd_pkey"))),
                               texto(rs.fields(QStringLiteral("prmd_tcpr_fkey"))),
                               texto(rs.fields(QStringLiteral("empl_desc"))) };
}

std::optional<UltimaFatia> ultima_fatia(const QString& prmd_pkey)
{
    // The LEFT JOIN keeps slices with no interruption reason; their oper_desc comes back NULL.
    Recordset rs
        = consultar(QStringLiteral("SELECT TOP 1 pmdt_pkey, pmdt_inicio, pmdt_fim, pmdt_is_setup, "
                                   "pmdt_is_retrabalho, pmdt_interrupcao_oper_fkey, oper_desc "
                                   "FROM Production_Order_Moviment_Detail_Times "
                                   "LEFT JOIN Operations_and_Activities ON pmdt_interrupcao_oper_fkey = oper_pkey "
                                   "WHERE pmdt_prmd_fkey = ? ")
                        + kOrdemFatiaMaisNova,
                    { prmd_pkey });
    if (!rs.is_open() || rs.eof())
        return std::nullopt;
    UltimaFatia f;
    f.pmdt_pkey = texto(rs.fields(QStringLiteral("pmdt_pkey")));
    f.pmdt_inicio = rs.fields(QStringLiteral("pmdt_inicio")).toDateTime();
    f.pmdt_fim = rs.fields(QStringLiteral("pmdt_fim")).toDateTime();
    f.pmdt_is_setup = sim(rs.fields(QStringLiteral("pmdt_is_setup")));
    f.pmdt_is_retrabalho = sim(rs.fields(QStringLiteral("pmdt_is_retrabalho")));
    // A pause is told by the reason key alone: a key whose operation row is missing still makes a
    // pause, with an empty motivo.
    f.pausa = !rs.fields(QStringLiteral("pmdt_interrupcao_oper_fkey")).isNull();
    f.motivo = texto(rs.fields(QStringLiteral("oper_desc"))).trimmed();
    return f;
}

} // namespace terminal
