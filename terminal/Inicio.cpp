/*
 * Holds the queries a start needs and Terminal::Iniciar_Apontamento, which opens an appointment in
 * one transaction. The queries cover allowed types, an order's suspension, failed dimensional
 * inspections and their release, and the equipment's crew limit and open appointments. The start
 * re-checks under lock that the activity is still free and enforces the crew limit. It then
 * records the equipment on the routing row, inserts the appointment, claims the units earlier
 * appointments left incomplete and opens the first time slice, committing only at the end. The
 * context learns the new appointment after commit; automatic picking runs separately afterwards
 * and returns its errors as a value.
 */
#include "terminal/Inicio.h"

#include "core/Cls_Record.h"
#include "core/mod_Coletor.h"
#include "core/valores.h"
#include "platform/Error.h"
#include "platform/db/Connection.h"
#include "terminal/Picking.h"
#include "terminal/Terminal.h"
#include "terminal/consultar.h"
#include "terminal/operador.h"

namespace terminal {

// Indexed by the slice type inserir_fatia takes: 0 setup, 1 production, 2 rework. An empty
// operation key allows none of them; a rework operation allows only rework, and any other
// operation allows setup and production.
std::array<bool, 3> tipos_permitidos(const QString& oper_pkey)
{
    if (oper_pkey.isEmpty())
        return { false, false, false };
    const bool retrabalho
        = mod_Coletor::Buscar_Campo(QStringLiteral("oper_op_retrabalho"), QStringLiteral("operations_and_activities"),
                                    QStringLiteral("oper_pkey"), oper_pkey)
              .toBool();
    if (retrabalho)
        return { false, false, true };
    return { true, true, false };
}

// Returns nullopt when the order has no row or is not blocked; a blocked order gives its memo as
// read, which may be empty.
std::optional<QString> suspensao(const QString& prom_pkey)
{
    mod_Coletor::Recordset rs = consultar(QStringLiteral("SELECT prom_coletor_bloqueado, prom_coletor_bloqueado_memo "
                                                         "FROM Production_Order_Moviment WHERE prom_pkey = ?"),
                                          { prom_pkey });
    if (!rs.is_open() || rs.eof() || !core::sim(rs.fields(QStringLiteral("prom_coletor_bloqueado"))))
        return std::nullopt;
    return core::texto(rs.fields(QStringLiteral("prom_coletor_bloqueado_memo")));
}

namespace {

// The samples the dialog lists are the ones its release covers: a failure of either verdict.
const QString kReprovadas = QStringLiteral("promd_prom_fkey = ? "
                                           "AND (promd_aprovado_dimensional = 0 OR promd_aprovado_visual = 0) "
                                           "AND promd_liberacao_reprova_cuse_fkey IS NULL");

} // namespace

// Counting, listing and releasing all use the same condition, so the release clears exactly the
// rows counted and listed. Once the releasing user is set, a row drops out of the filter.
int inspecoes_reprovadas(const QString& prom_pkey)
{
    mod_Coletor::Recordset rs = consultar(
        QStringLiteral("SELECT COUNT(0) AS Total FROM Production_Order_Moviment_Dimensional WHERE ") + kReprovadas,
        { prom_pkey });
    return int(core::numero(rs.fields(QStringLiteral("Total"))));
}

mod_Coletor::Recordset listar_inspecoes_reprovadas(const QString& prom_pkey)
{
    return consultar(QStringLiteral("SELECT model_numero AS Modelo, promd_amostra_sequ AS [Coleta Nº], "
                                    "promd_amostra_data_coleta AS [Data da Coleta], "
                                    "CASE WHEN promd_aprovado_visual = 1 THEN 'SIM' ELSE 'NÃO' END AS Visual, "
                                    "CASE WHEN promd_aprovado_dimensional = 1 THEN 'SIM' ELSE 'NÃO' END AS Dimensional "
                                    "FROM Production_Order_Moviment_Dimensional "
                                    "LEFT JOIN Modelos ON promd_model_id = model_id WHERE ")
                         + kReprovadas,
                     { prom_pkey });
}

// Placeholders are bound in statement order: the user for the SET, then the order for the WHERE.
// GETDATE() stamps the release on the server.
void liberar_inspecoes_reprovadas(const QString& prom_pkey, const QString& cuse_pkey)
{
    mod_Coletor::Executar_SQL(QStringLiteral("UPDATE Production_Order_Moviment_Dimensional "
                                             "SET promd_liberacao_reprova_cuse_fkey = ?, "
                                             "promd_liberacao_reprova_data = GETDATE() WHERE ")
                                  + kReprovadas,
                              nullptr, mod_Coletor::adExecuteNoRecords, { cuse_pkey, prom_pkey });
}

qint16 limite_tripulacao(const QString& ouqu_pkey)
{
    // The equipment's row is read under an update lock: inside a start's transaction it keeps
    // every other start on the equipment waiting until this one has counted and written.
    mod_Coletor::Recordset rs = consultar(
        QStringLiteral("SELECT ouqu_tripulacao FROM Our_Equipments WITH (UPDLOCK, ROWLOCK) WHERE ouqu_pkey = ?"),
        { ouqu_pkey });
    const QVariant valor = rs.is_open() && !rs.eof() ? rs.fields(QStringLiteral("ouqu_tripulacao")) : QVariant();
    const double limite = mod_Coletor::Numero_Texto_SQL(core::numero(valor), 2).toDouble();
    // Rounded to the nearest whole crew, with qRound taking 2.5 to 3. The caller enforces a limit
    // only from 1 up.
    return qint16(qRound(limite));
}

// UPDLOCK with HOLDLOCK keeps the counted range locked to the end of the transaction, so another
// start cannot add an open appointment on this equipment between the count and this start's
// insert. The inner joins count only appointments whose order, operator and operation rows exist.
int apontamentos_abertos_no_equipamento(const QString& ouqu_pkey)
{
    mod_Coletor::Recordset rs
        = consultar(QStringLiteral("SELECT COUNT(0) AS Total FROM Production_Order_Moviment_Detail "
                                   "WITH (UPDLOCK, HOLDLOCK) "
                                   "INNER JOIN Production_Order_Moviment ON prmd_prom_fkey = prom_pkey "
                                   "INNER JOIN Production_Order ON prom_pror_fkey = pror_pkey "
                                   "INNER JOIN Techinical_Production ON prmd_tcpr_fkey = tcpr_pkey "
                                   "INNER JOIN Operations_and_Activities ON prmd_oper_fkey = oper_pkey "
                                   "WHERE prmd_apon_date >= '2018-05-01 00:00' AND prmd_ouqu_fkey = ? "
                                   "AND prmd_concluido = 0"),
                    { ouqu_pkey });
    return int(core::numero(rs.fields(QStringLiteral("Total"))));
}

} // namespace terminal

// ---- the start, on the terminal's rules ----------------------------------------------------------

namespace terminal {

namespace {

// Line break used inside refusal texts; two in a row leave a blank line between the title and the
// detail.
const QString kQuebra = QStringLiteral("\r\n");

} // namespace

std::optional<Recusa> Terminal::Verificar_Suspensao() const
{
    const std::optional<QString> nota = suspensao(m_contexto.sProm_Pkey);
    if (!nota)
        return std::nullopt;
    // The title, a blank line, then the order's note as stored.
    return Recusa { QStringLiteral("ORDEM DE PRODUÇÃO EM SUSPENSÃO") + kQuebra + kQuebra + *nota, 5000, 800 };
}

bool Terminal::Inspecoes_Pendentes() const
{
    return inspecoes_reprovadas(m_contexto.sProm_Pkey) > 0;
}

Recusa Terminal::Recusa_Inspecoes()
{
    return Recusa { QStringLiteral("Não é possível apontar nessa Ordem de Produção até que haja liberação das "
                                   "inspeções dimensionais reprovadas."),
                    5000, 800 };
}

// Every refusal returns before commit, so the guard discards the equipment update, the inserted
// appointment and the claimed units. The context stays as it was, except for the operator cleared
// below.
ResultadoInicio Terminal::Iniciar_Apontamento(int tipo, const QString& equipamento)
{
    Contexto& c = m_contexto;
    ResultadoInicio r;
    platform::db::TransactionGuard transacao(*mod_Coletor::gobjConexao);

    // The activity was free when the badge was read; another terminal may have opened it since.
    if (const std::optional<ApontamentoAberto> aberto = apontamento_aberto(c.sFlcr_Id, true)) {
        // The same operator already holds the activity elsewhere. A different operator is named in
        // the refusal and dropped from the context.
        if (aberto->prmd_tcpr_fkey == c.sTcpr_Pkey) {
            r.recusa = recusa_iniciado_em_outro_terminal();
        } else {
            r.recusa = recusa_de_outro_operador(aberto->empl_desc);
            c.sTcpr_Pkey.clear();
        }
        r.pagina_inicial = true;
        return r;
    }

    const qint16 limite = limite_tripulacao(equipamento);
    // A limit below 1 means no cap. Otherwise a limit of 2 with 2 appointments open refuses this
    // start.
    if (limite >= 1 && apontamentos_abertos_no_equipamento(equipamento) >= limite) {
        r.recusa = Recusa { QStringLiteral("Acesso Negado!") + kQuebra + kQuebra
                                + QStringLiteral("Este equipamento atingiu a tripulação máxima permitida (")
                                + QString::number(limite)
                                + QStringLiteral("), não permitindo novos apontamentos até que os atuais em "
                                                 "andamento sejam concluídos."),
                            10000, 300 };
        return r;
    }

    // The routing row takes the chosen equipment before the appointment exists; a refusal later in
    // this transaction undoes it.
    mod_Coletor::Executar_SQL(QStringLiteral("UPDATE Process_Flow_Report SET flcr_ouqu_fkey = ? "
                                             "WHERE flcr_id = ? AND flcr_prom_fkey = ?"),
                              nullptr, mod_Coletor::adExecuteNoRecords, { equipamento, c.sFlcr_Id, c.sProm_Pkey });

    // The key is made here rather than by NEWID() so that the claim, the continued units and the
    // slice below can reference it.
    const QString prmd_pkey = mod_Coletor::novo_guid();

    Cls_Record rec;
    rec.setDatabaseType(2);
    rec.AddNew(QStringLiteral("Production_Order_Moviment_Detail"));
    rec.Fd(QStringLiteral("prmd_pkey"), prmd_pkey, Fd_Text);
    rec.Fd(QStringLiteral("prmd_regi_date"), QStringLiteral("GETDATE()"), Fd_Raw);
    rec.Fd(QStringLiteral("prmd_apon_date"), QStringLiteral("GETDATE()"), Fd_Raw);
    rec.Fd(QStringLiteral("prmd_prod_fkey"), c.sProd_Filho_Pkey, Fd_Text);
    rec.Fd(QStringLiteral("prmd_prom_fkey"), c.sProm_Pkey, Fd_Text);
    rec.Fd(QStringLiteral("prmd_tcpr_fkey"), c.sTcpr_Pkey, Fd_Text);
    rec.Fd(QStringLiteral("prmd_ouqu_fkey"), equipamento, Fd_Text);
    rec.Fd(QStringLiteral("prmd_oper_fkey"), c.sOper_Pkey, Fd_Text);
    rec.Fd(QStringLiteral("prmd_oper_code"), c.sOper_Code, Fd_Text);
    rec.Fd(QStringLiteral("prmd_tempo_producao_padrao"), c.dTempo_Padrao, Fd_Double);
    rec.Fd(QStringLiteral("prmd_tempo_producao"), 0, Fd_Double);
    rec.Fd(QStringLiteral("prmd_tempo_setup"), 0, Fd_Double);
    rec.Fd(QStringLiteral("prmd_tempo_retrabalho"), 0, Fd_Double);
    rec.Fd(QStringLiteral("prmd_id"), c.sFlcr_Id, Fd_Text);
    rec.Fd(QStringLiteral("prmd_concluido"), false, Fd_Boolean);
    rec.Fd(QStringLiteral("prmd_sequencia"), c.iFlcr_Sequencia, Fd_Double);
    rec.CreateSQL();
    mod_Coletor::Executar_SQL(rec, nullptr, mod_Coletor::adExecuteNoRecords);

    // Units left incomplete by earlier appointments of the activity, whoever pointed them. The
    // rows summed are read under update locks and must be the rows claimed: a row counted
    // twice, or one claimed without being counted, would carry the units into two appointments.
    const QString parciais = QStringLiteral("WHERE prmd_id = ? AND prmd_qtde_parcial_deixada > 0 "
                                            "AND prmd_qtde_parcial_usada_em_prmd_fkey IS NULL");
    mod_Coletor::Recordset soma
        = consultar(QStringLiteral("SELECT ISNULL(SUM(prmd_qtde_parcial_deixada), 0) AS Saldo_Parcial, COUNT(0) AS "
                                   "Linhas FROM Production_Order_Moviment_Detail WITH (UPDLOCK, HOLDLOCK) ")
                        + parciais,
                    { c.sFlcr_Id });
    const double saldo = core::numero(soma.fields(QStringLiteral("Saldo_Parcial")));
    // With earlier rows of 3 and 2 left, saldo is 5 and Linhas is 2, and the update must mark
    // exactly those 2 rows as used by this appointment. A saldo of 0 claims nothing and leaves the
    // continued quantity unset.
    if (saldo > 0) {
        qint64 tomadas = 0;
        mod_Coletor::Executar_SQL(
            QStringLiteral("UPDATE Production_Order_Moviment_Detail SET prmd_qtde_parcial_usada_em_prmd_fkey = ? ")
                + parciais,
            &tomadas, mod_Coletor::adExecuteNoRecords, { prmd_pkey, c.sFlcr_Id });
        // A different count means the rows the update matched are not the ones summed; returning
        // without commit releases the claim.
        if (tomadas != qint64(core::numero(soma.fields(QStringLiteral("Linhas"))))) {
            r.recusa = Recusa { QStringLiteral("As unidades não completadas de apontamentos anteriores mudaram em "
                                               "outro terminal durante o início. Inicie o apontamento novamente."),
                                5000, -1 };
            return r;
        }
        // The record object is reused: Edit turns it from the insert above to an update of the new
        // row, with its key appended after the field values.
        rec.Edit(QStringLiteral("Production_Order_Moviment_Detail"), QStringLiteral("WHERE prmd_pkey = ?"));
        rec.Fd(QStringLiteral("prmd_qtde_parcial_continuada"), saldo, Fd_Double);
        rec.CreateSQL();
        QVariantList valores = rec.parameters();
        valores << prmd_pkey;
        mod_Coletor::Executar_SQL(rec.SQL(), nullptr, mod_Coletor::adExecuteNoRecords, valores);
    }

    // The first slice opens after the claim, inside the same transaction, so the commit below
    // includes a running slice.
    inserir_fatia(prmd_pkey, tipo);
    transacao.commit();

    // Set only after commit, so a refused start never leaves the context pointing at an
    // appointment that was undone.
    c.sOuqu_Pkey = equipamento;
    c.sPrmd_Pkey = prmd_pkey;
    // The units taken over, 0 when none.
    r.saldo_parcial = saldo;
    return r;
}

// Runs after the start has committed, and only when the order's pror_wip_picking flag is set. A
// platform::Error is returned as caught, and any other std::exception is wrapped with code -1 and
// its what() text, so the caller receives errors as a value.
std::optional<platform::Error> Terminal::Picking_Apos_Inicio()
{
    const Contexto& c = m_contexto;
    try {
        if (core::sim(mod_Coletor::Buscar_Campo(QStringLiteral("pror_wip_picking"), QStringLiteral("Production_Order"),
                                                QStringLiteral("pror_pkey"), c.sPror_Pkey)))
            Picking_Automatico(c);
    } catch (const platform::Error& erro) {
        return erro;
    } catch (const std::exception& erro) {
        return platform::Error(-1, QStringLiteral("frmPrincipal.Picking_Automatico()"), QString::fromUtf8(erro.what()));
    }
    return std::nullopt;
}

// Opens a running slice with a server-side key and start time, no end, zero minutes and no
// interruption reason. tipo 0 marks setup and 2 marks rework. Any other value, such as 1, leaves
// both flags false, which the conclusion's totals count as production.
void inserir_fatia(const QString& prmd_pkey, int tipo)
{
    Cls_Record rec;
    rec.setDatabaseType(2);
    rec.AddNew(QStringLiteral("Production_Order_Moviment_Detail_Times"));
    rec.Fd(QStringLiteral("pmdt_pkey"), QStringLiteral("NEWID()"), Fd_Raw);
    rec.Fd(QStringLiteral("pmdt_prmd_fkey"), prmd_pkey, Fd_Text);
    rec.Fd(QStringLiteral("pmdt_inicio"), QStringLiteral("GETDATE()"), Fd_Raw);
    rec.Fd(QStringLiteral("pmdt_fim"), QStringLiteral("NULL"), Fd_Raw);
    rec.Fd(QStringLiteral("pmdt_total_minutos"), 0, Fd_Double);
    rec.Fd(QStringLiteral("pmdt_is_setup"), tipo == 0, Fd_Boolean);
    rec.Fd(QStringLiteral("pmdt_is_retrabalho"), tipo == 2, Fd_Boolean);
    rec.Fd(QStringLiteral("pmdt_interrupcao_oper_fkey"), QStringLiteral("NULL"), Fd_Raw);
    rec.CreateSQL();
    mod_Coletor::Executar_SQL(rec, nullptr, mod_Coletor::adExecuteNoRecords);
}

} // namespace terminal
