#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

// The operator's badge and the appointment he may come back to. Plain database work; the main
// screen shows what these answer.
namespace terminal {

// A badge is the technician's three-letter check code followed by his registration number.
// Both are taken from the badge as scanned: an apostrophe in it is a character like any other.
QString codigo_verificacao(const QString& cracha);
// "01001" followed by the badge from its fourth character: the employee key.
QString chave_funcionario(const QString& cracha);

// The suite user of an employee (empty when he has none).
QString usuario_do_funcionario(const QString& chave_funcionario);

// The name of the production technician with this key and check code; nullopt when there is
// no such technician (or the check code does not match).
std::optional<QString> nome_tecnico(const QString& chave_funcionario, const QString& codigo_verificacao);

// The first open appointment of a scan code that belongs to an employee. With travar, read
// under update locks held to the end of the caller's transaction, so that no other terminal
// opens one on the scan code before it ends.
struct ApontamentoAberto
{
    QString prmd_pkey;
    QString prmd_tcpr_fkey;
    QString empl_desc;
};
std::optional<ApontamentoAberto> apontamento_aberto(const QString& flcr_id, bool travar = false);

// The order that puts an appointment's newest slice first: the open one, then the latest start,
// then the key, so that two slices started in one instant never leave the answer to chance.
inline const QString kOrdemFatiaMaisNova
    = QStringLiteral("ORDER BY CASE WHEN pmdt_fim IS NULL THEN 0 ELSE 1 END, pmdt_inicio DESC, pmdt_pkey DESC");

// The latest time slice of an appointment: a pause when it carries an interruption reason.
struct UltimaFatia
{
    QString pmdt_pkey;
    QDateTime pmdt_inicio;
    QDateTime pmdt_fim;
    bool pmdt_is_setup = false;
    bool pmdt_is_retrabalho = false;
    bool pausa = false;
    QString motivo; // the reason's description, trimmed
};
std::optional<UltimaFatia> ultima_fatia(const QString& prmd_pkey);

} // namespace terminal
