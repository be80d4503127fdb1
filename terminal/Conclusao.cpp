/*
 * Reads an operation's custom attributes, writes the operator's answers, parses typed dates and
 * concludes the open appointment. Terminal::Concluir_Apontamento checks the quantity before
 * opening a transaction. Under update locks it then reads the programmed quantity, the
 * appointment's concluded flag and the pending balance. It writes the answers, closes the running
 * time slice, sums every slice's minutes into setup, rework and production totals, and marks the
 * appointment concluded. Each refusal returns before commit and is carried as text in the result,
 * which stays empty on success.
 */
#include "terminal/Conclusao.h"

#include "core/Cls_Record.h"
#include "core/mod_Coletor.h"
#include "core/valores.h"
#include "platform/Format.h"
#include "platform/db/Connection.h"
#include "stock/Quantidade_Armazenavel.h"
#include "terminal/Terminal.h"
#include "terminal/consultar.h"
#include "terminal/operador.h"
#include "terminal/rota.h"

namespace terminal {

// Lists each attribute of the operation, ordered by name; the subquery counts the attribute's
// allowed values so that com_lista can be decided row by row. A recordset that fails to open gives
// an empty list.
QList<Atributo> atributos_da_operacao(const QString& oper_pkey)
{
    QList<Atributo> lista;
    mod_Coletor::Recordset rs
        = consultar(QStringLiteral("SELECT cttr_pkey, cttr_name, cttr_description, cttr_type, cttr_required, "
                                   "(SELECT COUNT(0) FROM Custom_Attributes_Defaults WHERE cadf_cttr_fkey = cttr_pkey) "
                                   "AS Total FROM Custom_Attributes WHERE cttr_oper_fkey = ? ORDER BY cttr_name"),
                    { oper_pkey });
    for (; rs.is_open() && !rs.eof(); rs.move_next()) {
        Atributo a;
        a.cttr_pkey = core::texto(rs.fields(QStringLiteral("cttr_pkey")));
        a.cttr_name = core::texto(rs.fields(QStringLiteral("cttr_name"))).trimmed();
        a.cttr_description = core::texto(rs.fields(QStringLiteral("cttr_description"))).trimmed();
        a.cttr_type = core::texto(rs.fields(QStringLiteral("cttr_type")));
        a.cttr_required = core::sim(rs.fields(QStringLiteral("cttr_required")));
        // A list is offered only for type S with at least one allowed value: an S attribute whose
        // Total is 0 is asked as free text.
        a.com_lista
            = a.cttr_type.trimmed() == QStringLiteral("S") && core::numero(rs.fields(QStringLiteral("Total"))) > 0;
        lista << a;
    }
    return lista;
}

// Surrounding spaces are trimmed first, and the first format that gives a valid date wins.
// Day-first forms come before the year-first one, so 05/03/2024 is 5 March. No valid match in any
// format gives nullopt.
std::optional<QDate> ler_data(const QString& texto)
{
    const QString t = texto.trimmed();
    for (const QString& formato :
         { QStringLiteral("dd/MM/yyyy"), QStringLiteral("d/M/yyyy"), QStringLiteral("dd/MM/yy"),
           QStringLiteral("d/M/yy"), QStringLiteral("dd-MM-yyyy"), QStringLiteral("yyyy-MM-dd") }) {
        QDate data = QDate::fromString(t, formato);
        // Only the two-digit /yy formats shift the year: 05/03/24, read by Qt as 1924, becomes
        // 2024. The dash and year-first forms carry four-digit years and are kept as read.
        if (data.isValid()) {
            // Two-digit years are of this century, as the operator means them.
            if (formato.endsWith(QStringLiteral("/yy")) && data.year() < 2000)
                data = data.addYears(100);
            return data;
        }
    }
    return std::nullopt;
}

// Executes one INSERT per answer at once on the shared connection, so each falls inside whatever
// transaction the caller has open; an empty list writes nothing. The key comes from NEWID() on the
// server, and the customer and product links are written as NULL.
void gravar_respostas(const QString& prmd_pkey, const QList<RespostaAtributo>& respostas)
{
    Cls_Record rec;
    rec.setDatabaseType(2);
    for (const RespostaAtributo& resposta : respostas) {
        rec.AddNew(QStringLiteral("Custom_Attributes_Values"));
        rec.Fd(QStringLiteral("catv_pkey"), QStringLiteral("NEWID()"), Fd_Raw);
        rec.Fd(QStringLiteral("catv_cttr_fkey"), resposta.cttr_pkey, Fd_Text);
        rec.Fd(QStringLiteral("catv_cust_fkey"), QStringLiteral("NULL"), Fd_Raw);
        rec.Fd(QStringLiteral("catv_prod_fkey"), QStringLiteral("NULL"), Fd_Raw);
        // An empty coluna writes the row with only its links; otherwise an invalid or null value
        // goes in as a raw NULL instead of a bound value.
        if (!resposta.coluna.isEmpty()) {
            if (!resposta.valor.isValid() || resposta.valor.isNull())
                rec.Fd(resposta.coluna, QStringLiteral("NULL"), Fd_Raw);
            else
                rec.Fd(resposta.coluna, resposta.valor);
        }
        rec.Fd(QStringLiteral("catv_prmd_fkey"), prmd_pkey, Fd_Text);
        rec.CreateSQL();
        mod_Coletor::Executar_SQL(rec, nullptr, mod_Coletor::adExecuteNoRecords);
    }
}

// Returns true also when the recordset fails to open or no row matches, so a deleted appointment
// is refused like a concluded one. The UPDLOCK is taken here, before the pending balance is read.
bool concluido_ou_ausente(const QString& prmd_pkey)
{
    mod_Coletor::Recordset rs = consultar(QStringLiteral("SELECT prmd_concluido FROM Production_Order_Moviment_Detail "
                                                         "WITH (UPDLOCK, ROWLOCK) WHERE prmd_pkey = ?"),
                                          { prmd_pkey });
    return !rs.is_open() || rs.eof() || core::sim(rs.fields(QStringLiteral("prmd_concluido")));
}

bool quantidade_concluivel(double qtde)
{
    // Compared as quantities are kept, cut to thousandths: -0.0005 is not below 0.
    return stock::quantidade_armazenavel(qtde) && !(mod_Coletor::Numero_SQL(QVariant(qtde), 3) < 0);
}

QString mensagem_quantidade_invalida()
{
    return QStringLiteral("A quantidade informada é inválida. Informe as unidades concluídas: um número de zero até o "
                          "saldo pendente da atividade.");
}

QString mensagem_saldo_excedido(double qtde)
{
    return QStringLiteral("O saldo informado (") + platform::text_form(qtde)
        + QStringLiteral(") excede o total programado, o que não é permitido conforme as configurações atuais. Em "
                         "caso de dúvidas contate o responsável pelo setor.");
}

ResultadoConclusao Terminal::Concluir_Apontamento(double qtde, const QString& equipamento,
                                                  const QList<RespostaAtributo>& respostas)
{
    const Contexto& c = m_contexto;
    ResultadoConclusao r;
    // The screen's dialog never hands such a quantity over; a program calling here may. The
    // quantity as passed decides, not what is left of it after the units taken over at the
    // start: that difference is what the appointment records, and may well be negative.
    if (!quantidade_concluivel(qtde)) {
        r.quantidade_invalida = mensagem_quantidade_invalida();
        return r;
    }
    // Opened only after the quantity has passed, so an invalid quantity takes no locks; every
    // later return leaves before commit.
    platform::db::TransactionGuard transacao(*mod_Coletor::gobjConexao);

    // Everything the pending balance is made of is read under the transaction's lock, the
    // programming's row first and then its appointments, the order a deletion of the programming
    // takes: two terminals concluding appointments of one activity take their turns, and what
    // the other one concluded meanwhile counts.
    const double programada = quantidade_programada(c.sProm_Pkey);
    if (concluido_ou_ausente(c.sPrmd_Pkey)) {
        r.aviso = recusa_concluido_em_outro_terminal();
        return r;
    }
    const double pendente = saldo_atividade::pendente_travado(programada, c.sProm_Pkey, c.sProd_Pai_Pkey, c.sFlcr_Id);
    // Equal is allowed: a pending 10 accepts 10 and refuses 10.5.
    if (pendente < qtde) {
        r.saldo_excedido = mensagem_saldo_excedido(qtde);
        return r;
    }

    // Written before the appointment row so that a refusal at the final update undoes them with
    // the rest.
    gravar_respostas(c.sPrmd_Pkey, respostas);

    Cls_Record rec;
    rec.setDatabaseType(2);

    // Only a running slice is closed; a paused appointment keeps its pause, end and reason, and
    // ends where the pause began.
    mod_Coletor::Recordset aberta
        = consultar(QStringLiteral("SELECT TOP 1 pmdt_pkey, pmdt_inicio FROM Production_Order_Moviment_Detail_Times "
                                   "WITH (UPDLOCK, ROWLOCK) WHERE pmdt_prmd_fkey = ? AND pmdt_fim IS NULL ")
                        + kOrdemFatiaMaisNova,
                    { c.sPrmd_Pkey });
    // The slice must be closed before the totals below are summed, or its minutes would be missing
    // from them.
    if (aberta.is_open() && !aberta.eof())
        fechar_fatia(core::texto(aberta.fields(QStringLiteral("pmdt_pkey"))),
                     aberta.fields(QStringLiteral("pmdt_inicio")).toDateTime(), QString());

    mod_Coletor::Recordset totais = consultar(
        QStringLiteral("SELECT ISNULL(SUM(CASE WHEN pmdt_is_setup = 1 THEN pmdt_total_minutos ELSE 0 END), 0) "
                       "AS Total_Setup, "
                       "ISNULL(SUM(CASE WHEN pmdt_is_retrabalho = 1 THEN pmdt_total_minutos ELSE 0 END), 0) "
                       "AS Total_Retrabalho, "
                       "ISNULL(SUM(CASE WHEN pmdt_is_setup = 0 AND pmdt_is_retrabalho = 0 THEN pmdt_total_minutos "
                       "ELSE 0 END), 0) AS Total_Producao "
                       "FROM Production_Order_Moviment_Detail_Times WHERE pmdt_prmd_fkey = ?"),
        { c.sPrmd_Pkey });
    // Each total becomes a whole number through qint32, dropping any fraction of a minute: 12.7
    // minutes is stored as 12.
    const auto total
        = [&](const char* nome) { return double(qint32(core::numero(totais.fields(QString::fromLatin1(nome))))); };
    // The units this appointment took over from earlier ones at its start, kept at three decimals.
    const double continuada = mod_Coletor::Numero_SQL(
        core::numero(mod_Coletor::Buscar_Campo(QStringLiteral("prmd_qtde_parcial_continuada"),
                                               QStringLiteral("Production_Order_Moviment_Detail"),
                                               QStringLiteral("prmd_pkey"), c.sPrmd_Pkey)),
        3);

    rec.Edit(QStringLiteral("Production_Order_Moviment_Detail"),
             QStringLiteral("WHERE prmd_pkey = ? AND prmd_concluido = 0"));
    rec.Fd(QStringLiteral("prmd_tempo_producao"), total("Total_Producao"), Fd_Double);
    rec.Fd(QStringLiteral("prmd_tempo_setup"), total("Total_Setup"), Fd_Double);
    rec.Fd(QStringLiteral("prmd_tempo_retrabalho"), total("Total_Retrabalho"), Fd_Double);
    // The appointment records only its own units: concluding 10 with 3 continued stores 7, and
    // concluding 2 with 3 continued stores -1.
    rec.Fd(QStringLiteral("prmd_qtde"), qtde - continuada, Fd_Double);
    rec.Fd(QStringLiteral("prmd_concluido"), true, Fd_Boolean);
    // Zero left over, so no later start finds units of this appointment to take over.
    rec.Fd(QStringLiteral("prmd_qtde_parcial_deixada"), 0, Fd_Double);
    rec.Fd(QStringLiteral("prmd_ouqu_fkey"), equipamento, Fd_Text);
    rec.CreateSQL();
    // The key for the WHERE placeholder is appended after the field values, matching its place at
    // the end of the statement.
    QVariantList valores = rec.parameters();
    valores << c.sPrmd_Pkey;
    // The guard of the write itself: concluded first elsewhere, everything here is undone.
    qint64 linhas = 0;
    mod_Coletor::Executar_SQL(rec.SQL(), &linhas, mod_Coletor::adExecuteNoRecords, valores);
    if (linhas == 0) {
        r.aviso = recusa_concluido_em_outro_terminal();
        return r;
    }

    // Reached only when the update changed a row; the result's messages stay empty.
    transacao.commit();
    return r;
}

} // namespace terminal
