/*
 * Starts, reloads and concludes an operator's non-productive appointment on the terminal, and
 * opens internal service orders for equipment. The start runs in one transaction: it checks that
 * the chosen target has no open appointment, then writes an appointment with one open time slice,
 * an order alone, or an order with a downtime appointment. Carregar_Apontamento_Nao_Produtivo
 * finds an open appointment and fills the context keys (sPrmd_Pkey, sPmdt_Pkey, sOper_Pkey,
 * sOuqu_Pkey) that the conclusion here and the pause and resumption in Pausa.cpp work on.
 * Preparar_Apontamento_Nao_Produtivo sets the activity and equipment that Pede_Ordem_Interna,
 * Equipamento_Ordem_Interna and the start then read. The conclusion closes the open slice, stores
 * the sum of the slices' minutes as the appointment's total, and closes the linked order.
 */
#include "terminal/Nao_Produtivo.h"

#include "core/Cls_Record.h"
#include "core/mod_Coletor.h"
#include "core/valores.h"
#include "platform/db/Connection.h"
#include "terminal/Terminal.h"
#include "terminal/consultar.h"
#include "terminal/operador.h"

namespace terminal {

namespace {

// Looks up one column of the row whose chave equals valor and returns it as trimmed text.
QString campo(const QString& coluna, const QString& tabela, const QString& chave, const QString& valor)
{
    return core::texto(mod_Coletor::Buscar_Campo(coluna, tabela, chave, valor)).trimmed();
}

// Maps the stored one-letter nature to the word the loaded order shows. Any other letter, and the
// empty text, give an empty string.
QString natureza_por_extenso(const QString& natureza)
{
    if (natureza == QStringLiteral("P"))
        return QStringLiteral("Preventiva");
    if (natureza == QStringLiteral("C"))
        return QStringLiteral("Corretiva");
    if (natureza == QStringLiteral("O"))
        return QStringLiteral("Outros");
    return {};
}

// A non-productive appointment: no programming and no scan code. The operator is NULL for an
// equipment's downtime, which only the order names.
void inserir_apontamento(const QString& prmd_pkey, const QString& tcpr_pkey, const QString& ouqu_pkey,
                         const QString& oper_pkey, std::optional<qint64> osin_id, bool parada)
{
    Cls_Record rec;
    rec.setDatabaseType(2);
    rec.AddNew(QStringLiteral("Production_Order_Moviment_Detail"));
    rec.Fd(QStringLiteral("prmd_pkey"), prmd_pkey, Fd_Text);
    // GETDATE() goes in raw, so the SQL takes the server's clock rather than the terminal's. The
    // same holds for every GETDATE() and NewID() below.
    rec.Fd(QStringLiteral("prmd_regi_date"), QStringLiteral("GETDATE()"), Fd_Raw);
    rec.Fd(QStringLiteral("prmd_apon_date"), QStringLiteral("GETDATE()"), Fd_Raw);
    // With no product and no programming the row is non-productive. The open-appointment searches
    // below filter on prmd_prom_fkey IS NULL.
    rec.Fd(QStringLiteral("prmd_prod_fkey"), QStringLiteral("NULL"), Fd_Raw);
    rec.Fd(QStringLiteral("prmd_prom_fkey"), QStringLiteral("NULL"), Fd_Raw);
    // An empty key is written as SQL NULL rather than as empty text. The downtime call passes
    // QString() here, which gives the appointment no operator.
    if (tcpr_pkey.isEmpty())
        rec.Fd(QStringLiteral("prmd_tcpr_fkey"), QStringLiteral("NULL"), Fd_Raw);
    else
        rec.Fd(QStringLiteral("prmd_tcpr_fkey"), tcpr_pkey, Fd_Text);
    if (ouqu_pkey.isEmpty())
        rec.Fd(QStringLiteral("prmd_ouqu_fkey"), QStringLiteral("NULL"), Fd_Raw);
    else
        rec.Fd(QStringLiteral("prmd_ouqu_fkey"), ouqu_pkey, Fd_Text);
    rec.Fd(QStringLiteral("prmd_oper_fkey"), oper_pkey, Fd_Text);
    rec.Fd(QStringLiteral("prmd_oper_code"), QStringLiteral("NULL"), Fd_Raw);
    // Every time starts at 0. The conclusion writes 0 again to production, setup and rework, and
    // stores the slices' sum as the non-productive time.
    for (const char* coluna :
         { "prmd_tempo_producao_padrao", "prmd_tempo_producao", "prmd_tempo_setup", "prmd_tempo_retrabalho" })
        rec.Fd(QString::fromLatin1(coluna), 0, Fd_Integer);
    // A NULL id and prmd_concluido false are, with the NULL programming, what make the searches in
    // abertos_do_alvo and the loading count this row as open.
    rec.Fd(QStringLiteral("prmd_id"), QStringLiteral("NULL"), Fd_Raw);
    rec.Fd(QStringLiteral("prmd_concluido"), false, Fd_Boolean);
    rec.Fd(QStringLiteral("prmd_sequencia"), 0, Fd_Integer);
    // Only the downtime appointment of a stopped equipment carries the order's id; the conclusion
    // later closes that order through it.
    if (osin_id)
        rec.Fd(QStringLiteral("prmd_osin_id"), *osin_id, Fd_Integer);
    else
        rec.Fd(QStringLiteral("prmd_osin_id"), QStringLiteral("NULL"), Fd_Raw);
    rec.Fd(QStringLiteral("prmd_equip_parado"), parada, Fd_Boolean);
    rec.CreateSQL();
    mod_Coletor::Executar_SQL(rec, nullptr, mod_Coletor::adExecuteNoRecords);

    // Its one time slice; its key is the server's and is found again by the appointment.
    rec.AddNew(QStringLiteral("Production_Order_Moviment_Detail_Times"));
    // The server makes the slice's key, so it is unknown here. The loading finds the slice again
    // through pmdt_prmd_fkey.
    rec.Fd(QStringLiteral("pmdt_pkey"), QStringLiteral("NewID()"), Fd_Raw);
    rec.Fd(QStringLiteral("pmdt_prmd_fkey"), prmd_pkey, Fd_Text);
    rec.Fd(QStringLiteral("pmdt_inicio"), QStringLiteral("GETDATE()"), Fd_Raw);
    rec.Fd(QStringLiteral("pmdt_fim"), QStringLiteral("NULL"), Fd_Raw);
    rec.Fd(QStringLiteral("pmdt_total_minutos"), 0, Fd_Integer);
    // A non-productive slice is neither setup nor rework. Continuar_Apontamento sets these flags
    // from its type when it opens later slices.
    rec.Fd(QStringLiteral("pmdt_is_setup"), false, Fd_Boolean);
    rec.Fd(QStringLiteral("pmdt_is_retrabalho"), false, Fd_Boolean);
    rec.Fd(QStringLiteral("pmdt_interrupcao_oper_fkey"), QStringLiteral("NULL"), Fd_Raw);
    rec.CreateSQL();
    mod_Coletor::Executar_SQL(rec, nullptr, mod_Coletor::adExecuteNoRecords);
}

// The next document number: the largest all-digit number stored, plus one, with ten digits at
// least. A stored number with signs, points, exponents or blanks is no document number of
// ours; and one of more than 18 digits could not be added to without overflowing.
const QString kProximoNumero
    = QStringLiteral("(SELECT FORMAT(ISNULL(MAX(CAST(osin_docu_numb AS BIGINT)),0)+1,'0000000000') FROM OS_Interna "
                     "WHERE osin_docu_numb NOT LIKE '%[^0-9]%' AND LEN(osin_docu_numb) BETWEEN 1 AND 18)");

// Writes the order; returns its id. Runs inside the start's transaction: the exclusive lock
// taken with the id is held to the commit, so no other terminal reads the same id or number.
qint64 inserir_ordem(const OrdemInterna& ordem, const QString& ouqu_pkey, const QString& tcpr_pkey)
{
    // An empty table gives ISNULL(NULL,0)+1 = 1. Otherwise the id is the largest one plus one,
    // e.g. 41 gives 42.
    const qint64 osin_id
        = mod_Coletor::Executar_SQL(
              QStringLiteral("SELECT ISNULL(MAX(osin_id),0)+1 AS ID FROM OS_Interna WITH (TABLOCKX, HOLDLOCK)"))
              .fields(QStringLiteral("ID"))
              .toLongLong();

    Cls_Record rec;
    rec.setDatabaseType(2);
    rec.AddNew(QStringLiteral("OS_Interna"));
    rec.Fd(QStringLiteral("osin_id"), osin_id, Fd_Integer);
    rec.Fd(QStringLiteral("osin_tosi_fkey"), ordem.tosi_pkey, Fd_Text);
    // The number's subquery runs inside this INSERT, under the table lock just taken. For example,
    // a stored largest "0000000041" gives "0000000042", and the text "A-12" is skipped.
    rec.Fd(QStringLiteral("osin_docu_numb"), kProximoNumero, Fd_Raw);
    rec.Fd(QStringLiteral("osin_ouqu_fkey"), ouqu_pkey, Fd_Text);
    rec.Fd(QStringLiteral("osin_regi_date"), QStringLiteral("GETDATE()"), Fd_Raw);
    rec.Fd(QStringLiteral("osin_data_hora_abertura"), QStringLiteral("GETDATE()"), Fd_Raw);
    rec.Fd(QStringLiteral("osin_data_hora_fechamento"), QStringLiteral("NULL"), Fd_Raw);
    rec.Fd(QStringLiteral("osin_descricao_problema"), ordem.descricao.trimmed(), Fd_Text);
    rec.Fd(QStringLiteral("osin_acao_tomada"), QString(), Fd_Text);
    // When no nature was chosen, the column is left out of the INSERT.
    if (!ordem.natureza.isEmpty())
        rec.Fd(QStringLiteral("osin_natureza"), ordem.natureza, Fd_Text);
    rec.Fd(QStringLiteral("osin_arfab_id"), ordem.arfab_id, Fd_Text);
    rec.Fd(QStringLiteral("osin_tempo_total_os"), 0, Fd_Double);
    rec.Fd(QStringLiteral("osin_tempo_total_parada"), 0, Fd_Double);
    // The order is recorded as updated by the default user, with the operator (tcpr_pkey) as its
    // issuer.
    rec.Fd(QStringLiteral("osin_cuse_upda_fkey"), mod_Coletor::USUARIO_PADRAO, Fd_Text);
    rec.Fd(QStringLiteral("osin_emitente_empl_fkey"), tcpr_pkey, Fd_Text);
    rec.CreateSQL();
    mod_Coletor::Executar_SQL(rec, nullptr, mod_Coletor::adExecuteNoRecords);
    return osin_id;
}

// The operator's open non-productive appointments of the target's kind (an equipment, or the
// operator himself), found as the target's choice finds them; read under update locks held to
// the end of the caller's transaction.
int abertos_do_alvo(const QString& tcpr_pkey, bool equipamento)
{
    // The two INNER JOINs are those of the loading's query, so both count the same rows. An
    // appointment whose operator or activity row is missing is not counted.
    return int(core::numero(
        consultar(QStringLiteral("SELECT COUNT(0) AS Total FROM Production_Order_Moviment_Detail "
                                 "WITH (UPDLOCK, HOLDLOCK) "
                                 "INNER JOIN Techinical_Production ON prmd_tcpr_fkey = tcpr_pkey "
                                 "INNER JOIN Operations_And_Activities ON prmd_oper_fkey = oper_pkey "
                                 "WHERE prmd_tcpr_fkey = ?")
                      + (equipamento ? QStringLiteral(" AND NOT prmd_ouqu_fkey IS NULL")
                                     : QStringLiteral(" AND prmd_ouqu_fkey IS NULL"))
                      + QStringLiteral(" AND prmd_prom_fkey IS NULL AND prmd_id IS NULL AND prmd_concluido = 0"),
                  { tcpr_pkey })
            .fields(QStringLiteral("Total"))));
}

} // namespace

bool alvo_operador_bloqueado()
{
    // Only the exact text "1" blocks the operator target; any other setting leaves it allowed.
    return mod_Coletor::Ler_Setting(QStringLiteral("ERP_COLETOR_BLOCK_AP_NP_OPERADOR")) == QStringLiteral("1");
}

QString descricao_atividade(const QString& oper_pkey)
{
    return campo(QStringLiteral("oper_desc"), QStringLiteral("Operations_and_Activities"), QStringLiteral("oper_pkey"),
                 oper_pkey);
}

QString descricao_equipamento(const QString& ouqu_pkey)
{
    // No equipment gives "N/A" without a query. Otherwise two lookups build, e.g., "Prensa [P-01]"
    // from description "Prensa" and memo "P-01".
    if (ouqu_pkey.isEmpty())
        return QStringLiteral("N/A");
    const auto equipamento = [&](const QString& coluna) {
        return campo(coluna, QStringLiteral("Our_Equipments"), QStringLiteral("ouqu_pkey"), ouqu_pkey);
    };
    return equipamento(QStringLiteral("ouqu_desc")) + QStringLiteral(" [") + equipamento(QStringLiteral("ouqu_memo"))
        + QStringLiteral("]");
}

mod_Coletor::Recordset listar_atividades_nao_produtivas(const QString& busca)
{
    QString sql = QStringLiteral("SELECT * FROM Operations_and_Activities "
                                 "WHERE oper_inativo = 0 AND oper_operacao_nao_produtiva = 1");
    QVariantList valores;
    // A blank search adds no filter. Otherwise the trimmed text is wrapped in % and bound as a
    // parameter, so any % or _ the user typed still act as LIKE wildcards.
    if (!busca.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND oper_desc LIKE ?");
        valores << QStringLiteral("%") + busca.trimmed() + QStringLiteral("%");
    }
    return consultar(sql, valores);
}

mod_Coletor::Recordset listar_tipos_os_interna()
{
    // Both lists read every row of their table, ordered by description.
    return consultar(QStringLiteral("SELECT * FROM Tipo_de_OS_Interna ORDER BY tosi_desc"), {});
}

mod_Coletor::Recordset listar_areas_fabris()
{
    return consultar(QStringLiteral("SELECT * FROM JNQ_Areas_Fabris ORDER BY arfab_descricao"), {});
}

std::optional<QString> conferir_ordem_interna(const OrdemInterna& ordem)
{
    // The order of these checks decides which single message the dialog shows first. The
    // description is checked trimmed, as inserir_ordem stores it.
    if (ordem.natureza.isEmpty())
        return QStringLiteral("Informe a Natueza da OS");
    if (ordem.tosi_pkey.isEmpty())
        return QStringLiteral("Informe o Tipo da OS");
    if (ordem.arfab_id.isEmpty())
        return QStringLiteral("Informe a Área da Ocorrência");
    if (ordem.descricao.trimmed().isEmpty())
        return QStringLiteral("Descreva brevemente o problema antes de prosseguir.");
    return std::nullopt;
}

// ---- on the terminal's rules --------------------------------------------------------------

AberturaNaoProdutivo Terminal::Carregar_Apontamento_Nao_Produtivo(int alvo)
{
    // alvo 0 searches the operator's own appointments (no equipment); any other value searches
    // those on an equipment.
    Contexto& c = m_contexto;
    AberturaNaoProdutivo r;
    mod_Coletor::Recordset rs
        = consultar(QStringLiteral("SELECT prmd_pkey, prmd_tcpr_fkey, tcpr_alia, ouqu_desc, ouqu_memo, oper_desc, "
                                   "    prmd_ouqu_fkey, prmd_oper_fkey, "
                                   "    OS_Interna.*, tosi_desc, arfab_descricao "
                                   "FROM Production_Order_Moviment_Detail "
                                   "INNER JOIN Techinical_Production ON prmd_tcpr_fkey = tcpr_pkey "
                                   "LEFT JOIN Our_Equipments ON prmd_ouqu_fkey = ouqu_pkey "
                                   "INNER JOIN Operations_And_Activities ON prmd_oper_fkey = oper_pkey "
                                   "LEFT JOIN OS_Interna ON prmd_osin_id = osin_id "
                                   "LEFT JOIN Tipo_de_OS_Interna ON osin_tosi_fkey = tosi_pkey "
                                   "LEFT JOIN JNQ_Areas_Fabris ON osin_arfab_id = arfab_id "
                                   "WHERE"
                                   "    prmd_tcpr_fkey = ?")
                        + (alvo == 0 ? QStringLiteral("    AND prmd_ouqu_fkey IS NULL")
                                     : QStringLiteral("    AND NOT prmd_ouqu_fkey IS NULL"))
                        + QStringLiteral("    AND prmd_prom_fkey IS NULL"
                                         "    AND prmd_id IS NULL"
                                         "    AND prmd_concluido = 0"),
                    { c.sTcpr_Pkey });
    // With no open appointment, r is returned as default-constructed and the context is left
    // unchanged.
    if (!rs.is_open() || rs.eof())
        return r;

    // Only the first row is read: if several appointments are open, the one the database returns
    // first is loaded.
    const QString prmd_pkey = core::texto(rs.fields(QStringLiteral("prmd_pkey")));
    mod_Coletor::Recordset fatia = consultar(QStringLiteral("SELECT TOP 1 Production_Order_Moviment_Detail_Times.* "
                                                            "FROM Production_Order_Moviment_Detail_Times "
                                                            "WHERE pmdt_prmd_fkey = ? ")
                                                 + kOrdemFatiaMaisNova,
                                             { prmd_pkey });
    // An appointment with no slice at all is reported as SemFatia, and the context is not touched.
    if (!fatia.is_open() || fatia.eof()) {
        r.situacao = AberturaNaoProdutivo::Situacao::SemFatia;
        return r;
    }

    // The context is set only once both the appointment and its slice are found. Pause, resumption
    // and conclusion act on these keys.
    c.sPrmd_Pkey = prmd_pkey;
    c.sPmdt_Pkey = core::texto(fatia.fields(QStringLiteral("pmdt_pkey")));
    c.sOper_Pkey = core::texto(rs.fields(QStringLiteral("prmd_oper_fkey")));
    // The key is trimmed, so a blank equipment key counts as an operator target.
    c.sOuqu_Pkey = core::texto(rs.fields(QStringLiteral("prmd_ouqu_fkey"))).trimmed();

    r.situacao = AberturaNaoProdutivo::Situacao::Carregado;
    r.atividade = descricao_atividade(c.sOper_Pkey);
    r.equipamento = descricao_equipamento(c.sOuqu_Pkey);
    r.alvo_equipamento = !c.sOuqu_Pkey.isEmpty();
    r.inicio = fatia.fields(QStringLiteral("pmdt_inicio")).toDateTime();
    // The LEFT JOINs give empty fields when no order is linked. So an order is shown only when its
    // document number is not blank.
    const QString numero = core::texto(rs.fields(QStringLiteral("osin_docu_numb"))).trimmed();
    if (!numero.isEmpty())
        r.ordem = OrdemInternaVinculada {
            numero,
            natureza_por_extenso(core::texto(rs.fields(QStringLiteral("osin_natureza"))).trimmed()),
            core::texto(rs.fields(QStringLiteral("tosi_desc"))).trimmed(),
            core::texto(rs.fields(QStringLiteral("arfab_descricao"))).trimmed(),
            core::texto(rs.fields(QStringLiteral("osin_descricao_problema"))).trimmed(),
        };
    return r;
}

void Terminal::Preparar_Apontamento_Nao_Produtivo(const QString& oper_pkey, const QString& ouqu_pkey)
{
    // Only stores the choice; nothing is read or written until the start.
    m_contexto.sOper_Pkey = oper_pkey;
    m_contexto.sOuqu_Pkey = ouqu_pkey;
}

bool Terminal::Pede_Ordem_Interna() const
{
    // An order is asked for only for an equipment target whose activity is flagged to open one.
    // The flag is read only when an equipment is set.
    return !m_contexto.sOuqu_Pkey.isEmpty()
        && core::sim(mod_Coletor::Buscar_Campo(QStringLiteral("oper_abrir_os_interna"),
                                               QStringLiteral("operations_and_activities"), QStringLiteral("oper_pkey"),
                                               m_contexto.sOper_Pkey));
}

QString Terminal::Equipamento_Ordem_Interna() const
{
    // Unlike descricao_equipamento, this joins description and memo with " - " and does not trim
    // them.
    const auto equipamento = [&](const QString& coluna) {
        return core::texto(mod_Coletor::Buscar_Campo(coluna, QStringLiteral("Our_Equipments"),
                                                     QStringLiteral("ouqu_pkey"), m_contexto.sOuqu_Pkey));
    };
    return QStringLiteral("Equipamento: ") + equipamento(QStringLiteral("ouqu_desc")) + QStringLiteral(" - ")
        + equipamento(QStringLiteral("ouqu_memo"));
}

std::optional<Recusa> Terminal::Iniciar_Apontamento_Nao_Produtivo(const std::optional<OrdemInterna>& ordem)
{
    Contexto& c = m_contexto;
    // Everything below happens in one transaction, committed only at the end. The early refusal
    // leaves before the commit.
    platform::db::TransactionGuard transacao(*mod_Coletor::gobjConexao);
    // The target had no open appointment when it was chosen; the operator may have opened one
    // since on another terminal.
    if (abertos_do_alvo(c.sTcpr_Pkey, !c.sOuqu_Pkey.isEmpty()) > 0)
        return recusa_iniciado_em_outro_terminal();
    // This stays empty when an order for a running equipment is written: no appointment is then
    // created, and sPrmd_Pkey keeps its old value.
    QString prmd_pkey;
    // An order given without an equipment target is not written; the ordinary appointment is
    // started instead.
    if (ordem && !c.sOuqu_Pkey.isEmpty()) {
        const qint64 osin_id = inserir_ordem(*ordem, c.sOuqu_Pkey, c.sTcpr_Pkey);
        // A running equipment gets the order alone; a stopped one its downtime too.
        if (ordem->parada) {
            prmd_pkey = mod_Coletor::novo_guid();
            // The downtime appointment gets no operator (empty tcpr_pkey gives NULL) and is linked
            // to the new order by its id.
            inserir_apontamento(prmd_pkey, QString(), c.sOuqu_Pkey, c.sOper_Pkey, osin_id, true);
        }
    } else {
        prmd_pkey = mod_Coletor::novo_guid();
        inserir_apontamento(prmd_pkey, c.sTcpr_Pkey, c.sOuqu_Pkey, c.sOper_Pkey, std::nullopt, false);
    }
    transacao.commit();
    // The context takes the new key only after the commit has succeeded.
    if (!prmd_pkey.isEmpty())
        c.sPrmd_Pkey = prmd_pkey;
    return std::nullopt;
}

std::optional<Recusa> Terminal::Concluir_Apontamento_Nao_Produtivo(const QList<RespostaAtributo>& respostas)
{
    const Contexto& c = m_contexto;
    platform::db::TransactionGuard transacao(*mod_Coletor::gobjConexao);
    // Only an open slice of an appointment not yet concluded is closed, each read under an
    // update lock and each write's rows checked: a conclusion elsewhere first leaves nothing
    // here, not even the answers.
    if (concluido_ou_ausente(c.sPrmd_Pkey))
        return recusa_concluido_em_outro_terminal();
    // The slice is read under an update lock and only while still open. A slice already closed
    // gives no row and a refusal.
    mod_Coletor::Recordset fatia
        = consultar(QStringLiteral("SELECT pmdt_inicio FROM Production_Order_Moviment_Detail_Times "
                                   "WITH (UPDLOCK, ROWLOCK) WHERE pmdt_pkey = ? AND pmdt_fim IS NULL"),
                    { c.sPmdt_Pkey });
    if (!fatia.is_open() || fatia.eof())
        return recusa_concluido_em_outro_terminal();

    // The answers are written before the slice is closed, so they are kept only if the whole
    // conclusion commits.
    gravar_respostas(c.sPrmd_Pkey, respostas);

    // Seconds count at neither end: whole minutes from the start's minute to the end's.
    if (fechar_fatia(c.sPmdt_Pkey, fatia.fields(QStringLiteral("pmdt_inicio")).toDateTime(), QString()) != 1)
        return recusa_concluido_em_outro_terminal();

    // The sum runs in the same transaction, so it includes the slice just closed. For example,
    // slices of 12 and 30 minutes give 42.
    const double total = core::numero(consultar(QStringLiteral("SELECT"
                                                               "    ISNULL(SUM(pmdt_total_minutos), 0) "
                                                               "AS Total_Nao_Produtivo "
                                                               "FROM Production_Order_Moviment_Detail_Times "
                                                               "WHERE pmdt_prmd_fkey = ?"),
                                                { c.sPrmd_Pkey })
                                          .fields(QStringLiteral("Total_Nao_Produtivo")));

    Cls_Record rec;
    rec.setDatabaseType(2);
    // The extra condition prmd_concluido = 0 makes the UPDATE touch nothing when another terminal
    // concluded the appointment first.
    rec.Edit(QStringLiteral("Production_Order_Moviment_Detail"),
             QStringLiteral("WHERE prmd_pkey = ? AND prmd_concluido = 0"));
    rec.Fd(QStringLiteral("prmd_pkey"), c.sPrmd_Pkey, Fd_Text);
    rec.Fd(QStringLiteral("prmd_tempo_producao"), 0, Fd_Integer);
    rec.Fd(QStringLiteral("prmd_tempo_setup"), 0, Fd_Integer);
    rec.Fd(QStringLiteral("prmd_tempo_retrabalho"), 0, Fd_Integer);
    rec.Fd(QStringLiteral("prmd_tempo_nao_produtivo"), total, Fd_Integer);
    rec.Fd(QStringLiteral("prmd_qtde"), 0, Fd_Double);
    rec.Fd(QStringLiteral("prmd_concluido"), true, Fd_Boolean);
    rec.Fd(QStringLiteral("prmd_qtde_parcial_deixada"), 0, Fd_Double);
    rec.CreateSQL();
    // The SET values come first and are followed by the key, which fills the WHERE's placeholder.
    QVariantList valores = rec.parameters();
    valores << c.sPrmd_Pkey;
    qint64 linhas = 0;
    mod_Coletor::Executar_SQL(rec.SQL(), &linhas, mod_Coletor::adExecuteNoRecords, valores);
    if (linhas != 1)
        return recusa_concluido_em_outro_terminal();

    // Every non-productive appointment whose stored total differs from its slices' minutes
    // gets that sum, whichever terminal wrote it.
    mod_Coletor::Executar_SQL(
        QStringLiteral("UPDATE Production_Order_Moviment_Detail "
                       "SET prmd_tempo_nao_produtivo = ISNULL(("
                       "        SELECT SUM(pmdt_total_minutos)"
                       "        From Production_Order_Moviment_Detail_Times"
                       "        Where pmdt_prmd_fkey = Prmd_Pkey"
                       "    ), 0) "
                       "FROM Production_Order_Moviment_Detail "
                       "WHERE "
                       "    prmd_prom_fkey IS NULL"
                       "    AND prmd_tempo_nao_produtivo <> ("
                       "        SELECT SUM(Production_Order_Moviment_Detail_Times.pmdt_total_minutos)"
                       "        From Production_Order_Moviment_Detail_Times"
                       "        Where pmdt_prmd_fkey = Prmd_Pkey"
                       "    )"),
        nullptr, mod_Coletor::adExecuteNoRecords);

    // The order id is read back from the appointment. It is empty when none is linked, and then no
    // order is closed.
    const QVariant osin_id
        = mod_Coletor::Buscar_Campo(QStringLiteral("prmd_osin_id"), QStringLiteral("Production_Order_Moviment_Detail"),
                                    QStringLiteral("prmd_pkey"), c.sPrmd_Pkey);
    // The order is closed at the server's time, in the same transaction as the conclusion.
    if (!core::texto(osin_id).isEmpty())
        mod_Coletor::Executar_SQL(
            QStringLiteral("UPDATE OS_Interna SET osin_data_hora_fechamento = GETDATE() WHERE osin_id = ?"), nullptr,
            mod_Coletor::adExecuteNoRecords, { osin_id.toLongLong() });
    transacao.commit();
    return std::nullopt;
}

} // namespace terminal
