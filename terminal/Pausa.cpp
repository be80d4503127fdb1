/*
 * Closes and reopens the time slices of an appointment, counting time in whole minutes.
 * fechar_fatia closes an open slice at the server's minute and returns the rows it changed.
 * Interromper_Apontamento and the non-productive conclusion use that count to detect a slice
 * closed on another terminal. Continuar_Apontamento opens the next slice with a single guarded
 * INSERT. All of them act on the context's sPmdt_Pkey or sPrmd_Pkey, set when the appointment was
 * started or loaded.
 */
#include "terminal/Pausa.h"

#include "core/Cls_Record.h"
#include "core/mod_Coletor.h"
#include "core/valores.h"
#include "platform/db/Connection.h"
#include "terminal/Terminal.h"
#include "terminal/consultar.h"

namespace terminal {

// Drops the seconds and milliseconds, e.g. 10:05:50.300 becomes 10:05:00. An invalid time is
// returned as it is.
QDateTime no_minuto(const QDateTime& instante)
{
    if (!instante.isValid())
        return instante;
    return QDateTime(instante.date(), QTime(instante.time().hour(), instante.time().minute()));
}

qint64 fechar_fatia(const QString& pmdt_pkey, const QDateTime& inicio, const QString& motivo)
{
    // Both ends are cut to the minute. For example, a start of 10:05:50 and a server time of
    // 10:07:20 give 10:05 to 10:07: 120 s / 60 = 2 minutes, using integer division.
    const QDateTime fim = no_minuto(mod_Coletor::Data_Hora_Servidor());
    // Started later in the end's minute: the stored start, as it is, is the end.
    const bool no_inicio = inicio.isValid() && fim < inicio;
    // An invalid start gives 0 minutes, and the server's minute becomes the end.
    const double minutos = inicio.isValid() && !no_inicio ? double(no_minuto(inicio).secsTo(fim) / 60) : 0.0;

    Cls_Record rec;
    rec.setDatabaseType(2);
    // The WHERE makes the edit touch only a slice still open. The row count returned is 0 when it
    // was closed meanwhile.
    rec.Edit(QStringLiteral("Production_Order_Moviment_Detail_Times"),
             QStringLiteral("WHERE pmdt_pkey = ? AND pmdt_fim IS NULL"));
    if (no_inicio)
        rec.Fd(QStringLiteral("pmdt_fim"), QStringLiteral("pmdt_inicio"), Fd_Raw);
    else
        rec.Fd(QStringLiteral("pmdt_fim"), fim, Fd_Date);
    if (motivo.isEmpty())
        rec.Fd(QStringLiteral("pmdt_interrupcao_oper_fkey"), QStringLiteral("NULL"), Fd_Raw);
    else
        rec.Fd(QStringLiteral("pmdt_interrupcao_oper_fkey"), motivo, Fd_Text);
    rec.Fd(QStringLiteral("pmdt_total_minutos"), minutos, Fd_Integer);
    rec.CreateSQL();
    QVariantList valores = rec.parameters();
    valores << pmdt_pkey;
    qint64 linhas = 0;
    mod_Coletor::Executar_SQL(rec.SQL(), &linhas, mod_Coletor::adExecuteNoRecords, valores);
    return linhas;
}

std::optional<Recusa> Terminal::Interromper_Apontamento(const QString& motivo)
{
    const Contexto& c = m_contexto;
    const Recusa interrompido { QStringLiteral("Este apontamento já foi interrompido ou concluído em outro terminal."),
                                5000, -1 };
    platform::db::TransactionGuard transacao(*mod_Coletor::gobjConexao);
    // Only a slice still open is closed: one closed meanwhile keeps its end and reason.
    mod_Coletor::Recordset fatia
        = consultar(QStringLiteral("SELECT pmdt_inicio FROM Production_Order_Moviment_Detail_Times "
                                   "WITH (UPDLOCK, ROWLOCK) WHERE pmdt_pkey = ? AND pmdt_fim IS NULL"),
                    { c.sPmdt_Pkey });
    if (!fatia.is_open() || fatia.eof())
        return interrompido;
    // A count of 0 means the slice closed between the locked read and the write; the refusal then
    // leaves before the commit.
    if (fechar_fatia(c.sPmdt_Pkey, fatia.fields(QStringLiteral("pmdt_inicio")).toDateTime(), motivo) == 0)
        return interrompido;
    transacao.commit();
    return std::nullopt;
}

std::optional<Recusa> Terminal::Continuar_Apontamento(int tipo)
{
    const Contexto& c = m_contexto;
    // One statement: a new slice only for an appointment still open that has none open. The
    // appointment's row is read under an update lock, so two resumptions take their turns and
    // the second finds the slice of the first.
    qint64 linhas = 0;
    // The flags follow the type: 0 marks the slice as setup, 2 as rework, and 1 marks neither.
    mod_Coletor::Executar_SQL(
        QStringLiteral("INSERT INTO Production_Order_Moviment_Detail_Times (pmdt_pkey, pmdt_prmd_fkey, pmdt_inicio, "
                       "pmdt_fim, pmdt_total_minutos, pmdt_is_setup, pmdt_is_retrabalho, pmdt_interrupcao_oper_fkey) "
                       "SELECT NEWID(), prmd_pkey, GETDATE(), NULL, 0, ?, ?, NULL "
                       "FROM Production_Order_Moviment_Detail WITH (UPDLOCK, ROWLOCK) "
                       "WHERE prmd_pkey = ? AND prmd_concluido = 0 AND NOT EXISTS (SELECT 1 FROM "
                       "Production_Order_Moviment_Detail_Times WITH (UPDLOCK, HOLDLOCK) "
                       "WHERE pmdt_prmd_fkey = ? AND pmdt_fim IS NULL)"),
        &linhas, mod_Coletor::adExecuteNoRecords, { tipo == 0 ? 1 : 0, tipo == 2 ? 1 : 0, c.sPrmd_Pkey, c.sPrmd_Pkey });
    // No row inserted means the appointment was concluded, or already has an open slice from
    // another resumption.
    if (linhas == 0)
        return Recusa { QStringLiteral("Este apontamento já foi retomado ou concluído em outro terminal."), 5000, -1 };
    return std::nullopt;
}

} // namespace terminal
