/*
 * Reads the routing-sheet row of a scanned activity and decides whether it may be pointed now. The
 * continuity and rework checks query route rows of the programming and sequence, then run one more
 * query per row for its pointed units, compared through falta with the quantity to reach; the
 * minimum-time check counts instead the minutes since each earlier row's last slice ended. The two
 * stored procedures get the same eight keys from preparar_procedimento and run through
 * executar_procedimento, which turns a missing procedure into an empty answer; primeira_resposta
 * reads what they return. verificar_continuidade settles a local verdict first, then lets the
 * restriction procedure have the last word.
 */
#include "terminal/rota.h"

#include "core/mod_Coletor.h"
#include "core/mod_Coletor_Conversoes.h"
#include "core/valores.h"
#include "platform/Error.h"
#include "platform/db/Command.h"
#include "terminal/consultar.h"

#include <QUuid>

namespace terminal {

namespace {

using core::numero;
using core::sim;
using core::texto;
using mod_Coletor::Recordset;

// Quantities are kept with four decimals: compared at that precision, the binary remainder of
// a subtraction (1 - 0.9 - 0.1) is not a unit still to point.
bool falta(double alcancar, double apontada)
{
    // Zero and negative differences mean nothing is missing: reaching 5 with 4.5 pointed gives 0.5
    // and true, while 5 pointed gives 0 and 6 pointed gives -1, both false.
    return mod_Coletor::Arredondar(alcancar - apontada, 4) > 0;
}

// Route rows of the programming and sequence, with the operation they point.
const QString kLinhasRota
    = QStringLiteral("SELECT flcr_id, flcr_oper_fkey, oper_desc, flcr_sequencia, flcr_coletor_bloqueado_memo "
                     "FROM Process_Flow_Report "
                     "INNER JOIN Operations_and_Activities ON flcr_oper_fkey = oper_pkey "
                     "WHERE flcr_prom_fkey = ? AND flcr_sequencia = ? ");

// Units pointed on one row of the route: its operation under its own scan code.
double quantidade_apontada(const QString& prom_pkey, const QVariant& oper_pkey, const QVariant& flcr_id)
{
    // ISNULL makes a row with nothing pointed yet sum to 0; the operation and scan code travel as
    // text.
    Recordset rs = consultar(QStringLiteral("SELECT ISNULL(SUM(prmd_qtde), 0) AS Total "
                                            "FROM Production_Order_Moviment_Detail "
                                            "WHERE prmd_prom_fkey = ? AND prmd_oper_fkey = ? AND prmd_id = ?"),
                             { prom_pkey, texto(oper_pkey), texto(flcr_id) });
    return rs.eof() ? 0.0 : numero(rs.fields(0));
}

// The first row of the query whose pointed units fall short of the quantity to reach.
bool primeira_incompleta(Recordset rs, const QString& prom_pkey, double qtde_alcancar, QString& descricao,
                         QString* memo)
{
    // rs is taken by value and advanced here; rows come in the order the server returns them, as
    // the callers' filters add no ORDER BY.
    for (; !rs.eof(); rs.move_next()) {
        const double apontada = quantidade_apontada(prom_pkey, rs.fields(QStringLiteral("flcr_oper_fkey")),
                                                    rs.fields(QStringLiteral("flcr_id")));
        // Only the first short row writes descricao (and memo, when asked for); when none falls
        // short, both keep what the caller passed.
        if (falta(qtde_alcancar, apontada)) {
            descricao = texto(rs.fields(QStringLiteral("oper_desc"))).trimmed();
            if (memo)
                *memo = texto(rs.fields(QStringLiteral("flcr_coletor_bloqueado_memo"))).trimmed();
            return true;
        }
    }
    return false;
}

void parametro(platform::db::Command& cmd, const QString& nome, QMetaType tipo, int tamanho, const QVariant& valor)
{
    cmd.append_parameter(nome, tipo, platform::db::ParameterDirection::Input, tamanho, valor);
}

// The eight keys both procedures take first, in their order.
void preparar_procedimento(platform::db::Command& cmd, const QString& nome, const ChavesProcedimento& chaves)
{
    const QMetaType guid = QMetaType::fromType<QUuid>();
    const QMetaType varchar = QMetaType::fromType<QString>();
    cmd.CommandText = nome;
    cmd.StoredProcedure = true;
    parametro(cmd, QStringLiteral("@flcr_pkey"), guid, 16, chaves.flcr_pkey);
    parametro(cmd, QStringLiteral("@flcr_pror_fkey"), guid, 16, chaves.pror_pkey);
    parametro(cmd, QStringLiteral("@flcr_ouqu_fkey"), varchar, 6, chaves.ouqu_pkey);
    parametro(cmd, QStringLiteral("@flcr_oper_fkey"), guid, 16, chaves.oper_pkey);
    parametro(cmd, QStringLiteral("@flcr_prom_fkey"), guid, 16, chaves.prom_pkey);
    // sequencia is widened from qint16 to the int the procedure's parameter takes.
    parametro(cmd, QStringLiteral("@flcr_sequencia"), QMetaType::fromType<int>(), 10, int(chaves.sequencia));
    parametro(cmd, QStringLiteral("@pror_prod_fkey"), varchar, 16, chaves.prod_pai_pkey);
    parametro(cmd, QStringLiteral("@tcpr_pkey"), varchar, 16, chaves.tcpr_pkey);
}

// A database without the procedure answers as one that returns no row: the server's error
// 2812 ("could not find stored procedure") is that answer, any other error is a failure.
Recordset executar_procedimento(platform::db::Command& cmd)
{
    try {
        return cmd.execute();
    } catch (const platform::Error& erro) {
        // Only error 2812 is swallowed: the empty Recordset is not open, so primeira_resposta
        // turns it into nullopt.
        if (erro.number() == 2812)
            return Recordset();
        // Any other error leaves as the exception caught, so the caller sees the database's
        // failure.
        throw;
    }
}

std::optional<RespostaProcedimento> primeira_resposta(Recordset rs, const QString& coluna_mensagem,
                                                      const QString& coluna_veredito)
{
    if (!rs.is_open() || rs.eof())
        return std::nullopt;
    RespostaProcedimento r;
    r.mensagem = texto(rs.fields(coluna_mensagem)).trimmed();
    const QVariant v = rs.fields(coluna_veredito);
    // A verdict that is invalid or NULL leaves veredito unset; otherwise QVariant::toBool decides,
    // a 0 reading as false.
    if (v.isValid() && !v.isNull())
        r.veredito = v.toBool();
    return r;
}

} // namespace

std::optional<Atividade> ler_atividade(const QString& flcr_id)
{
    Recordset rs = consultar(
        QStringLiteral(
            "SELECT flcr_pkey, flcr_pror_fkey, flcr_ouqu_fkey, flcr_oper_fkey, flcr_oper_code, flcr_prom_fkey, "
            "pror_prod_fkey, flcr_prod_fkey, oper_bloqueio, flcr_sequencia, flcr_tempo_padrao, flcr_order, "
            "oper_op_retrabalho, oper_operacao_livre, oper_tempo_minimo_anterior, prom_qty, prom_qty_sequencia, "
            "pror_docu_numb, Product_Pai.prod_bar__code AS Cod_Pai, Product_Pai.prod_desc AS Desc_Pai, "
            "Product_Child.prod_bar__code AS Cod_Filho, Product_Child.prod_desc AS Desc_Filho, "
            "oper_desc, ouqu_desc, oper_consulta_externa_url "
            "FROM Process_Flow_Report "
            "INNER JOIN Production_Order ON flcr_pror_fkey = pror_pkey "
            "INNER JOIN Production_Order_Moviment ON flcr_prom_fkey = prom_pkey "
            "INNER JOIN Product AS Product_Pai ON pror_prod_fkey = Product_Pai.prod_pkey "
            "INNER JOIN Product AS Product_Child ON flcr_prod_fkey = Product_Child.prod_pkey "
            "INNER JOIN Operations_and_Activities ON flcr_oper_fkey = oper_pkey "
            "INNER JOIN Our_Equipments ON flcr_ouqu_fkey = ouqu_pkey "
            "WHERE flcr_id = ?"),
        { flcr_id });
    if (!rs.is_open() || rs.eof())
        return std::nullopt;
    const auto f = [&rs](const char* name) { return rs.fields(QString::fromLatin1(name)); };
    Atividade a;
    a.flcr_pkey = texto(f("flcr_pkey"));
    a.flcr_pror_fkey = texto(f("flcr_pror_fkey"));
    a.flcr_ouqu_fkey = texto(f("flcr_ouqu_fkey"));
    a.flcr_oper_fkey = texto(f("flcr_oper_fkey"));
    a.flcr_oper_code = texto(f("flcr_oper_code"));
    a.flcr_prom_fkey = texto(f("flcr_prom_fkey"));
    a.pror_prod_fkey = texto(f("pror_prod_fkey"));
    a.flcr_prod_fkey = texto(f("flcr_prod_fkey"));
    a.oper_bloqueio = sim(f("oper_bloqueio"));
    // toInt then qint16: a route sequence or order outside -32768 to 32767 does not fit the field.
    a.flcr_sequencia = qint16(f("flcr_sequencia").toInt());
    a.flcr_tempo_padrao = numero(f("flcr_tempo_padrao"));
    a.flcr_order = qint16(f("flcr_order").toInt());
    const QVariant retrabalho = f("oper_op_retrabalho");
    const QVariant livre = f("oper_operacao_livre");
    a.verificar_rota = !retrabalho.isNull() && !livre.isNull() && !retrabalho.toBool() && !livre.toBool();
    a.oper_tempo_minimo_anterior = numero(f("oper_tempo_minimo_anterior"));
    // prom_qty stays a QVariant, so a NULL quantity is still told apart from 0.
    a.prom_qty = f("prom_qty");
    a.prom_qty_sequencia = texto(f("prom_qty_sequencia"));
    a.pror_docu_numb = texto(f("pror_docu_numb"));
    a.Cod_Pai = texto(f("Cod_Pai"));
    a.Desc_Pai = texto(f("Desc_Pai"));
    a.Cod_Filho = texto(f("Cod_Filho"));
    a.Desc_Filho = texto(f("Desc_Filho"));
    a.oper_desc = texto(f("oper_desc"));
    a.ouqu_desc = texto(f("ouqu_desc"));
    a.oper_consulta_externa_url = texto(f("oper_consulta_externa_url"));
    return a;
}

std::optional<RespostaProcedimento> consultar_restricao(const ChavesProcedimento& chaves, bool bloquear,
                                                        const QString& motivo)
{
    // mod_Coletor::gobjConexao is dereferenced, so it must point to a connection before any call.
    platform::db::Command cmd(*mod_Coletor::gobjConexao);
    preparar_procedimento(cmd, kRestricaoApontamento, chaves);
    // bloquear and motivo follow the eight keys; motivo holds up to 120 characters.
    parametro(cmd, QStringLiteral("@bloquear"), QMetaType::fromType<bool>(), 0, bloquear);
    parametro(cmd, QStringLiteral("@motivo"), QMetaType::fromType<QString>(), 120, motivo);
    return primeira_resposta(executar_procedimento(cmd), QStringLiteral("MENSAGEM"), QStringLiteral("BLOQUEAR"));
}

std::optional<RespostaProcedimento> consultar_identificacao(const ChavesProcedimento& chaves)
{
    platform::db::Command cmd(*mod_Coletor::gobjConexao);
    preparar_procedimento(cmd, kIdentificacaoColetor, chaves);
    // The identification procedure answers in MSG_ERRO and SUCESSO, the restriction one in
    // MENSAGEM and BLOQUEAR.
    return primeira_resposta(executar_procedimento(cmd), QStringLiteral("MSG_ERRO"), QStringLiteral("SUCESSO"));
}

bool verificar_continuidade(const ChavesProcedimento& chaves, qint16 ordem, double qtde_alcancar, QString& descricao,
                            QString& mensagem)
{
    // Each rule runs only while no earlier one blocked, so descricao and motivo name the first
    // rule that did.
    bool bloqueado = false;
    QString motivo;
    // The same three values fill kLinhasRota's two placeholders and the flcr_order one each filter
    // appends.
    const QVariantList chave_rota = { chaves.prom_pkey, int(chaves.sequencia), int(ordem) };

    // Every earlier activity complete, where the site demands it.
    if (mod_Coletor::Ler_Setting(QStringLiteral("ERP_COLETOR_OBRIG_OPONT_COMPLETO")) == QStringLiteral("1")) {
        // Here every earlier row counts, whatever its flags.
        Recordset rs = consultar(kLinhasRota + QStringLiteral("AND flcr_order < ?"), chave_rota);
        if (primeira_incompleta(rs, chaves.prom_pkey, qtde_alcancar, descricao, nullptr)) {
            bloqueado = true;
            motivo = kMotivoContinuidadeGlobal;
        }
    }
    // A row held on the routing sheet, this one included.
    if (!bloqueado) {
        // The <= takes in the current row: an activity flagged on the sheet blocks itself until
        // its own units are pointed, and its memo goes to mensagem.
        Recordset rs
            = consultar(kLinhasRota + QStringLiteral("AND flcr_order <= ? AND flcr_coletor_bloqueado = 1"), chave_rota);
        if (primeira_incompleta(rs, chaves.prom_pkey, qtde_alcancar, descricao, &mensagem)) {
            bloqueado = true;
            motivo = kMotivoBloqueadaNaRota;
        }
    }
    // An earlier operation that blocks the ones after it.
    if (!bloqueado) {
        // Only oper_bloqueio on the operation counts here, not the sheet's flag.
        Recordset rs = consultar(kLinhasRota + QStringLiteral("AND flcr_order < ? AND oper_bloqueio = 1"), chave_rota);
        if (primeira_incompleta(rs, chaves.prom_pkey, qtde_alcancar, descricao, nullptr)) {
            bloqueado = true;
            motivo = kMotivoBloqueadaNoCadastro;
        }
    }

    // The database has the last word: it may confirm, lift or impose the block.
    const std::optional<RespostaProcedimento> resposta = consultar_restricao(chaves, bloqueado, motivo);
    // Without an answer the local verdict stands and mensagem keeps any memo from the second rule.
    // With one, BLOQUEAR 0 lifts a local block and 1 imposes one the local rules did not find.
    if (!resposta)
        return bloqueado;
    // An empty message leaves mensagem as the rules set it.
    if (!resposta->mensagem.isEmpty())
        mensagem = resposta->mensagem;
    // A NULL verdict is no verdict: the local one stands, as when no row comes back.
    return resposta->veredito.value_or(bloqueado);
}

bool verificar_tempo_minimo(const QString& prom_pkey, qint16 sequencia, qint16 ordem, double minutos,
                            QString& descricao)
{
    Recordset rs
        = consultar(kLinhasRota + QStringLiteral("AND flcr_order < ?"), { prom_pkey, int(sequencia), int(ordem) });
    // minutos passes through Numero_Texto_SQL at two decimals and is read back; that number is
    // what the query compares.
    const double limite = mod_Coletor::Numero_Texto_SQL(minutos, 2).toDouble();
    // One counting query per earlier row; the first row that ended recently answers.
    for (; !rs.eof(); rs.move_next()) {
        // Minute boundaries between the latest end of the activity and the server's clock;
        // an activity that never ended a time slice gives no row to count.
        Recordset recente = consultar(
            QStringLiteral("SELECT COUNT(*) AS Total FROM ("
                           "SELECT DATEDIFF(Minute, MAX(pmdt_fim), GETDATE()) AS Minutos "
                           "FROM Production_Order_Moviment_Detail_Times "
                           "INNER JOIN Production_Order_Moviment_Detail ON pmdt_prmd_fkey = prmd_pkey "
                           "WHERE prmd_prom_fkey = ? AND prmd_oper_fkey = ? AND prmd_id = ? AND pmdt_fim IS NOT NULL"
                           ") AS Ultimo WHERE Minutos < ?"),
            { prom_pkey, texto(rs.fields(QStringLiteral("flcr_oper_fkey"))),
              texto(rs.fields(QStringLiteral("flcr_id"))), limite });
        // DATEDIFF counts minute boundaries, not elapsed time: with limite 5, an end at 10:58:30
        // and the server at 11:02:10 give 4, below 5, so the activity waits; an end at 10:59:59
        // with the server at 11:00:01 already counts 1.
        if (!recente.eof() && numero(recente.fields(0)) > 0) {
            descricao = texto(rs.fields(QStringLiteral("oper_desc"))).trimmed();
            return true;
        }
    }
    return false;
}

bool verificar_retrabalho_pendente(const QString& prom_pkey, qint16 sequencia, double qtde_programada, double saldo_rqd,
                                   QString& lista)
{
    // lista is cleared up front, unlike the other checks' outputs, so it never carries an earlier
    // call's names.
    lista.clear();
    bool pendente = false;
    // One result row per route row: an operation on two rows is checked and listed twice.
    Recordset rs
        = consultar(QStringLiteral("SELECT oper_pkey, oper_desc FROM Process_Flow_Report "
                                   "INNER JOIN Operations_and_Activities ON flcr_oper_fkey = oper_pkey "
                                   "WHERE flcr_prom_fkey = ? AND flcr_sequencia = ? AND oper_op_retrabalho = 1"),
                    { prom_pkey, int(sequencia) });
    for (; !rs.eof(); rs.move_next()) {
        // Every scan code of the programming counts for a rework operation.
        Recordset apontado = consultar(QStringLiteral("SELECT ISNULL(SUM(prmd_qtde), 0) AS Total "
                                                      "FROM Production_Order_Moviment_Detail "
                                                      "WHERE prmd_prom_fkey = ? AND prmd_oper_fkey = ?"),
                                       { prom_pkey, texto(rs.fields(QStringLiteral("oper_pkey"))) });
        const double qtde_apontada = apontado.eof() ? 0.0 : numero(apontado.fields(0));
        // The target is the programmed quantity less the RQD balance: 10 programmed and 2 in RQD
        // leave 8, so 7.5 pointed is pending and 8 is not.
        if (falta(qtde_programada - saldo_rqd, qtde_apontada)) {
            lista += texto(rs.fields(QStringLiteral("oper_desc"))).trimmed() + u'/';
            pendente = true;
        }
    }
    // Each pending name was followed by a slash; the last one goes: "A/B/" becomes "A/B", and a
    // list with no names stays as it was.
    if (lista.endsWith(u'/'))
        lista.chop(1);
    return pendente;
}

} // namespace terminal
