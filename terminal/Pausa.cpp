#include "terminal/Pausa.h"

#include "core/Cls_Record.h"
#include "core/mod_Coletor.h"
#include "core/valores.h"
#include "terminal/Terminal.h"

namespace terminal {

std::optional<Recusa> Terminal::Interromper_Apontamento(const QString& motivo)
{
    const Contexto& c = m_contexto;
    const QDateTime inicio
        = no_minuto(mod_Coletor::Buscar_Campo(QStringLiteral("pmdt_inicio"),
                                              QStringLiteral("Production_Order_Moviment_Detail_Times"),
                                              QStringLiteral("pmdt_pkey"), c.sPmdt_Pkey)
                        .toDateTime());
    const QDateTime fim = agora_no_servidor();

    Cls_Record rec;
    rec.setDatabaseType(2);
    // Only a slice still open is closed: one closed meanwhile keeps its end and reason.
    rec.Edit(QStringLiteral("Production_Order_Moviment_Detail_Times"),
             QStringLiteral("WHERE pmdt_pkey = ? AND pmdt_fim IS NULL"));
    rec.Fd(QStringLiteral("pmdt_fim"), fim, Fd_Date);
    rec.Fd(QStringLiteral("pmdt_interrupcao_oper_fkey"), motivo, Fd_Text);
    rec.Fd(QStringLiteral("pmdt_total_minutos"), inicio.isValid() ? double(inicio.secsTo(fim) / 60) : 0.0, Fd_Double);
    rec.CreateSQL();
    QVariantList valores = rec.parameters();
    valores << c.sPmdt_Pkey;
    qint64 linhas = 0;
    mod_Coletor::Executar_SQL(rec.SQL(), &linhas, mod_Coletor::adExecuteNoRecords, valores);
    if (linhas == 0)
        return Recusa { QStringLiteral("Este apontamento já foi interrompido ou concluído em outro terminal."), 5000,
                        -1 };
    return std::nullopt;
}

std::optional<Recusa> Terminal::Continuar_Apontamento(int tipo)
{
    const Contexto& c = m_contexto;
    // One statement: a new slice only for an appointment still open that has none open.
    qint64 linhas = 0;
    mod_Coletor::Executar_SQL(
        QStringLiteral("INSERT INTO Production_Order_Moviment_Detail_Times (pmdt_pkey, pmdt_prmd_fkey, pmdt_inicio, "
                       "pmdt_fim, pmdt_total_minutos, pmdt_is_setup, pmdt_is_retrabalho, pmdt_interrupcao_oper_fkey) "
                       "SELECT NEWID(), prmd_pkey, ?, NULL, 0, ?, ?, NULL FROM Production_Order_Moviment_Detail "
                       "WHERE prmd_pkey = ? AND prmd_concluido = 0 AND NOT EXISTS (SELECT 1 FROM "
                       "Production_Order_Moviment_Detail_Times WHERE pmdt_prmd_fkey = ? AND pmdt_fim IS NULL)"),
        &linhas, mod_Coletor::adExecuteNoRecords,
        { agora_no_servidor(), tipo == 0 ? 1 : 0, tipo == 2 ? 1 : 0, c.sPrmd_Pkey, c.sPrmd_Pkey });
    if (linhas == 0)
        return Recusa { QStringLiteral("Este apontamento já foi retomado ou concluído em outro terminal."), 5000, -1 };
    return std::nullopt;
}

} // namespace terminal
