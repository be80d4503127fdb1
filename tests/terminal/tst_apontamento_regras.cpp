// The appointment's steps on the terminal's rules, without a window, on the demo plant: start,
// pause, resumption and conclusion with the rows they write, the refusals that write nothing,
// and a failure at every statement of a step leaving the database as it was.
#include "platform/db/Clock.h"
#include "terminal/Inicio.h"
#include "terminal/Terminal.h"
#include "tests/support/ConexaoRepassada.h"
#include "tests/support/QuantidadesHostis.h"
#include "tests/terminal/planta_demo.h"

#include <QtTest>

using platform::db::Clock;
using namespace Qt::Literals::StringLiterals;

namespace {

// The server as a terminal meets it when another terminal writes between its guarded read and
// its guarded write: just before the first statement that begins with antes_de, the other's
// statement runs (here in the same transaction, so that the roll-back takes it away too).
class OutroTerminalEscreve final : public testsupport::ConexaoRepassada
{
public:
    // Takes ownership of the connection the terminal was using and keeps it as the inner one. It
    // also keeps the statement prefix that triggers the other terminal's write, and the SQL of
    // that write.
    OutroTerminalEscreve(std::unique_ptr<platform::db::Connection> inner, QString antes_de, QString comando)
        : ConexaoRepassada(std::move(inner))
        , m_antes_de(std::move(antes_de))
        , m_comando(std::move(comando))
    {
    }

    // Turns true once the other terminal's statement has run. Tests check it to prove that the
    // step reached its guarded write, so that a refusal cannot come from an earlier check. It is
    // read through a reference taken before the connection is moved into the global slot.
    bool escreveu = false;

protected:
    // Every statement of the step passes through here before reaching the wrapped connection, so
    // the interception needs no change in the terminal's code.
    platform::db::Recordset do_execute(const QString& sql, qint64* rows_affected, const QVariantList& params,
                                       int timeout_seconds) override
    {
        // The match is on the start of the statement text, so antes_de must begin exactly as the
        // step writes it. The flag makes only the first match fire: a later statement with the
        // same prefix, such as a second slice update, does not run the other write again.
        if (!escreveu && sql.startsWith(m_antes_de)) {
            escreveu = true;
            // Runs on inner() directly, so the command does not come back through this override.
            // Being on the same connection, it lands inside the step's open transaction: when the
            // step rolls back, this write goes too, and the snapshot compares equal.
            inner().execute(m_comando);
        }
        // After the interposed write, the step's own statement runs unchanged, with its parameters
        // and timeout.
        return ConexaoRepassada::do_execute(sql, rows_affected, params, timeout_seconds);
    }

private:
    // Prefix of the statement before which the other terminal writes.
    QString m_antes_de;
    // SQL the other terminal runs, with no parameters.
    QString m_comando;
};

// Badge read by identificar when a test names no other operator.
const QString kJoao = QStringLiteral("A7K1001");
// Equipment keys of the demo plant. Starts go mostly on this one; kBancada is chosen at some
// conclusions to show that the appointment's equipment changes while the flow report's does not.
const QString kGuilhotina = QStringLiteral("010001");
const QString kBancada = QStringLiteral("010000");
// The equipment whose crew limit the tripulacao rows play with.
const QString kTorno = QStringLiteral("030001");
// Interruption reasons, passed to Interromper_Apontamento and stored in
// pmdt_interrupcao_oper_fkey. Tests tell the slices apart by which reason each carries.
const QString kFaltaMaterial = QStringLiteral("{0A000000-0000-4000-8000-000000000020}");
const QString kAjuste = QStringLiteral("{0A000000-0000-4000-8000-000000000021}");
// Passed to Preparar_Apontamento_Nao_Produtivo to open the non-productive appointment that
// escrita_guardada concludes.
const QString kLimpeza = QStringLiteral("{0A000000-0000-4000-8000-000000000030}");
// Attribute key answered as a string at conclusions, so that refusals also prove the answers were
// not written.
const QString kLote = QStringLiteral("{1A000000-0000-4000-8000-000000000002}");

using planta::as;

} // namespace

// Runs each step of an appointment against the demo plant's database through the terminal object
// t, with a fixed server clock. It checks rows either by direct SQL or by whole-database snapshots
// taken before and after a step.
class TestApontamentoRegras : public QObject, private planta::PlantaDemo
{
    Q_OBJECT

    // The scan and the badge, as the collection page runs them before every step.
    terminal::AberturaApontamento identificar(const QString& codigo, const QString& cracha = kJoao)
    {
        // A fresh Terminal for every scan, as a new reading at the terminal would be. Nothing left
        // in the previous object's context, such as keys or the balance, can leak into the step
        // under test.
        t = std::make_unique<terminal::Terminal>();
        const terminal::ResultadoAtividade a = t->Identificar_Atividade(codigo);
        // QVERIFY returns from the function it sits in, and this helper does not return void.
        // Inside a lambda, a failed check marks the test failed and leaves only the lambda, and
        // the helper goes on to return what it loaded.
        [&] { QVERIFY2(a.atividade && !a.recusa, qPrintable(codigo)); }();
        [&] { QVERIFY(t->Identificar_Operador(cracha, terminal::Pagina::Coleta).aceito); }();
        // Loads whatever is running or paused on the activity. em_curso stays empty when nothing
        // is open, which several tests check before a start.
        return t->Carregar_Apontamento_Aberto();
    }

    // One value from a query on the test's own handle to the database, outside the terminal.
    QVariant valor(const QString& sql) { return db->scalar(sql); }
    // Folds a row into one text with SQLite's own operators, past the layer.
    QVariant texto_sqlite(const QString& sql) { return db->raw_text(sql); }

    // Counts the appointment's slices without an end. Every step must keep this at 1 while the
    // appointment runs and at 0 once it is paused or concluded, and never above 1.
    int abertos(const QString& prmd)
    {
        return valor(QStringLiteral("SELECT COUNT(*) FROM Production_Order_Moviment_Detail_Times "
                                    "WHERE pmdt_prmd_fkey = '%1' AND pmdt_fim IS NULL")
                         .arg(prmd))
            .toInt();
    }

    // Whole-database snapshot. Equal snapshots before and after a step are the proof that a
    // refused or failed step wrote nothing.
    QString retrato() { return planta::retrato(*db); }

    // The appointment's slices by start, "start>end=minutes" with the times as hh:mm:ss ("-"
    // for no end).
    QStringList fatias(const QString& prmd)
    {
        // Slices ordered by start. Among slices with the same start, an open one comes last, so a
        // closed zero-minute slice and an open one at the same second have a fixed order.
        QStringList lista;
        platform::db::Recordset rs = db->connection().execute(
            QStringLiteral(
                "SELECT pmdt_inicio, pmdt_fim, pmdt_total_minutos FROM Production_Order_Moviment_Detail_Times "
                "WHERE pmdt_prmd_fkey = ? ORDER BY pmdt_inicio, CASE WHEN pmdt_fim IS NULL THEN 1 ELSE 0 END"),
            nullptr, { prmd });
        // Shows only hh:mm:ss, so comparisons ignore the date and test the seconds kept or
        // dropped.
        const auto hora = [](const QVariant& v) {
            return v.isNull() ? QStringLiteral("-") : v.toDateTime().toString(QStringLiteral("hh:mm:ss"));
        };
        // For example, a slice started at 10:00:30 and still open reads "10:00:30>-=0".
        for (; !rs.eof(); rs.move_next())
            lista << hora(rs.fields(0)) + u'>' + hora(rs.fields(1)) + u'=' + rs.fields(2).toString();
        return lista;
    }

    // An empty string means refused. Tests use that to tell a start that wrote nothing from one
    // that created an appointment, whose key the terminal then holds in its context.
    QString iniciar(int tipo = 1, const QString& equipamento = kGuilhotina)
    {
        const terminal::ResultadoInicio r = t->Iniciar_Apontamento(tipo, equipamento);
        if (r.recusa)
            return {};
        return t->contexto().sPrmd_Pkey;
    }

private slots:
    // A fresh demo plant for every test function and for every data row.
    void init() { abrir(); }

    void cleanup() { fechar(); }

    // The main road with the server's clock at seconds that are not zero: the appointment and
    // its slices keep the seconds of their starts, ends are cut to the minute, minutes count
    // with the seconds dropped at both ends, and the pause's gap is counted nowhere.
    void caminho_principal()
    {
        // Seconds that are not zero, so the test can see where they are kept and where they are
        // cut.
        Clock::set_fixed(as("10:00:30"));
        // Before the start the activity has nothing open.
        QVERIFY(!identificar(QStringLiteral("X000000001")).em_curso);
        const QString prmd = iniciar(1, kGuilhotina);
        QVERIFY(!prmd.isEmpty());
        // Both the registration and the appointment dates keep the start's seconds.
        for (const char* coluna : { "prmd_regi_date", "prmd_apon_date" })
            QCOMPARE(valor(QStringLiteral("SELECT %1 FROM Production_Order_Moviment_Detail WHERE prmd_pkey = '%2'")
                               .arg(QString::fromLatin1(coluna), prmd))
                         .toDateTime(),
                     as("10:00:30"));
        // Folding the row into one text checks the operation, equipment, activity and
        // not-concluded flag in one comparison.
        QCOMPARE(
            texto_sqlite(QStringLiteral("SELECT prmd_tcpr_fkey || '/' || prmd_ouqu_fkey || '/' || prmd_id || '/' || "
                                        "prmd_concluido FROM Production_Order_Moviment_Detail WHERE prmd_pkey = '%1'")
                             .arg(prmd))
                .toString(),
            QStringLiteral("010011001/010001/X000000001/0"));
        // The flow report takes the equipment chosen at the start.
        QCOMPARE(valor(QStringLiteral("SELECT flcr_ouqu_fkey FROM Process_Flow_Report WHERE flcr_id = 'X000000001'"))
                     .toString(),
                 kGuilhotina);
        // The start opens one slice with 0 minutes and no end.
        QCOMPARE(fatias(prmd), QStringList { QStringLiteral("10:00:30>-=0") });

        // Pausing at 10:07:59 cuts the end to 10:07:00. The minutes count 10:00 to 10:07, that is
        // 7, with the seconds dropped at both ends.
        Clock::set_fixed(as("10:07:59"));
        const terminal::AberturaApontamento andamento = identificar(QStringLiteral("X000000001"));
        QVERIFY(andamento.em_curso && !andamento.em_curso->pausa);
        QCOMPARE(andamento.em_curso->tipo, 1);
        QCOMPARE(andamento.em_curso->inicio, as("10:00:30"));
        // Each step returns an optional refusal; an empty one means the step was done.
        QVERIFY(!t->Interromper_Apontamento(kFaltaMaterial));
        QCOMPARE(fatias(prmd), QStringList { QStringLiteral("10:00:30>10:07:00=7") });

        // The resumption at 10:10:10 opens a new slice at that second. The gap since 10:07 belongs
        // to no slice.
        Clock::set_fixed(as("10:10:10"));
        const terminal::AberturaApontamento pausa = identificar(QStringLiteral("X000000001"));
        QVERIFY(pausa.em_curso && pausa.em_curso->pausa);
        QCOMPARE(pausa.em_curso->fim, as("10:07:00"));
        QVERIFY(!t->Continuar_Apontamento(pausa.em_curso->tipo));
        QCOMPARE(abertos(prmd), 1);

        Clock::set_fixed(as("10:30:45"));
        const terminal::AberturaApontamento retomado = identificar(QStringLiteral("X000000001"));
        QVERIFY(retomado.em_curso && !retomado.em_curso->pausa);
        QCOMPARE(retomado.em_curso->inicio, as("10:10:10"));
        // Concluded at 10:30:45 with 4 units on the bench.
        const terminal::ResultadoConclusao r = t->Concluir_Apontamento(4, kBancada, {});
        QVERIFY(!r.saldo_excedido && !r.aviso);
        QCOMPARE(abertos(prmd), 0);
        // The second slice ends cut to 10:30:00 and counts 10:10 to 10:30, that is 20. Type 1 puts
        // 7 + 20 = 27 minutes in production time, none in setup or rework, and the appointment now
        // points at the bench.
        QCOMPARE(fatias(prmd),
                 QStringList({ QStringLiteral("10:00:30>10:07:00=7"), QStringLiteral("10:10:10>10:30:00=20") }));
        QCOMPARE(
            texto_sqlite(QStringLiteral("SELECT prmd_tempo_producao || '/' || prmd_tempo_setup || '/' || "
                                        "prmd_tempo_retrabalho || '/' || prmd_qtde || '/' || prmd_concluido || '/' || "
                                        "prmd_ouqu_fkey FROM Production_Order_Moviment_Detail WHERE prmd_pkey = '%1'")
                             .arg(prmd))
                .toString(),
            QStringLiteral("27/0/0/4/1/010000"));
        // The equipment chosen at the conclusion is the appointment's only.
        QCOMPARE(valor(QStringLiteral("SELECT flcr_ouqu_fkey FROM Process_Flow_Report WHERE flcr_id = 'X000000001'"))
                     .toString(),
                 kGuilhotina);
    }

    void no_mesmo_minuto_data()
    {
        // Times for the start, the pause, the resumption and the second pause, all inside the
        // 10:00 minute.
        QTest::addColumn<QStringList>("horas"); // start, pause, resumption, second pause
        // Every step at the same second.
        QTest::newRow("one instant") << QStringList { "10:00:30", "10:00:30", "10:00:30", "10:00:30" };
        // Every step at a different second, all within one minute.
        QTest::newRow("one minute") << QStringList { "10:00:30", "10:00:40", "10:00:50", "10:00:58" };
    }

    // Start, pause and resumption inside one minute: the reload shows the appointment running
    // and its pause closes the open slice, never the other. An end cut to a minute that began
    // before its slice is the slice's start, with 0 minutes.
    void no_mesmo_minuto()
    {
        // Each row drives the same scenario with the clock set to its own four times.
        QFETCH(QStringList, horas);
        const auto hora = [&](int i) { return as(qPrintable(horas.at(i))); };
        Clock::set_fixed(hora(0));
        identificar(QStringLiteral("X000000001"));
        const QString prmd = iniciar();
        Clock::set_fixed(hora(1));
        identificar(QStringLiteral("X000000001"));
        // The pause's end cuts to 10:00:00, earlier than the slice's start at 10:00:30, so the end
        // is the start and the slice counts 0 minutes.
        QVERIFY(!t->Interromper_Apontamento(kFaltaMaterial));
        Clock::set_fixed(hora(2));
        const terminal::AberturaApontamento pausa = identificar(QStringLiteral("X000000001"));
        QVERIFY(pausa.em_curso && pausa.em_curso->pausa);
        // The resumption must open a new slice even though the closed one has the same minute.
        QVERIFY(!t->Continuar_Apontamento(1));
        // Key of the slice the resumption opened, taken straight from the database to check what
        // the reload picks.
        const QString aberta = valor(QStringLiteral("SELECT pmdt_pkey FROM Production_Order_Moviment_Detail_Times "
                                                    "WHERE pmdt_prmd_fkey = '%1' AND pmdt_fim IS NULL")
                                         .arg(prmd))
                                   .toString();

        Clock::set_fixed(hora(3));
        const terminal::AberturaApontamento andamento = identificar(QStringLiteral("X000000001"));
        QVERIFY(andamento.em_curso && !andamento.em_curso->pausa);
        // The reload must point at the open slice, not at the closed one started in the same
        // minute.
        QCOMPARE(t->contexto().sPmdt_Pkey, aberta);
        QCOMPARE(andamento.em_curso->inicio, hora(2));
        QVERIFY(!t->Interromper_Apontamento(kAjuste));
        // Both slices end at their own starts with 0 minutes, because every cut end falls before
        // its start.
        QCOMPARE(fatias(prmd),
                 QStringList({ horas.at(0) + QStringLiteral(">") + horas.at(0) + QStringLiteral("=0"),
                               horas.at(2) + QStringLiteral(">") + horas.at(2) + QStringLiteral("=0") }));
        // The first reason stays on the first slice only. The second pause did not write over it.
        QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM Production_Order_Moviment_Detail_Times WHERE "
                                      "pmdt_prmd_fkey = '%1' AND pmdt_interrupcao_oper_fkey = '%2'")
                           .arg(prmd, kFaltaMaterial))
                     .toInt(),
                 1);
        // The second pause's reason went on the slice that was open, so the second pause closed
        // that slice.
        QCOMPARE(valor(QStringLiteral("SELECT pmdt_interrupcao_oper_fkey FROM Production_Order_Moviment_Detail_Times "
                                      "WHERE pmdt_pkey = '%1'")
                           .arg(aberta))
                     .toString(),
                 kAjuste);
        // After the second pause, the reload shows the appointment paused.
        QVERIFY(identificar(QStringLiteral("X000000001")).em_curso->pausa);
    }

    // Two slices of one start, the running one written first: the reload still takes the
    // running one, and the pause closes it.
    void fatia_aberta_primeiro()
    {
        // Fixed at 10:00:30 so that the inserted twin can share the running slice's start exactly.
        Clock::set_fixed(as("10:00:30"));
        identificar(QStringLiteral("X000000001"));
        const QString prmd = iniciar();
        // A second slice of the same appointment, already closed, with the running slice's start
        // and a reason, inserted after the running one.
        const QString gemea = QStringLiteral("{0F000000-0000-4000-8000-0000000000F1}");
        db->exec(QStringLiteral("INSERT INTO Production_Order_Moviment_Detail_Times (pmdt_pkey, pmdt_prmd_fkey, "
                                "pmdt_inicio, pmdt_fim, pmdt_total_minutos, pmdt_is_setup, pmdt_is_retrabalho, "
                                "pmdt_interrupcao_oper_fkey) VALUES ('%1', '%2', '2026-12-14 10:00:30', "
                                "'2026-12-14 10:00:30', 0, 0, 0, '%3')")
                     .arg(gemea, prmd, kAjuste));
        // A pause at 10:05:10 cuts the running slice's end to 10:05:00, 5 minutes from the start.
        Clock::set_fixed(as("10:05:10"));
        const terminal::AberturaApontamento andamento = identificar(QStringLiteral("X000000001"));
        QVERIFY(andamento.em_curso && !andamento.em_curso->pausa);
        // The reload must not take the closed twin, even though it has the same start.
        QVERIFY(t->contexto().sPmdt_Pkey != gemea);
        QVERIFY(!t->Interromper_Apontamento(kFaltaMaterial));
        QStringList depois = fatias(prmd);
        // After the pause both slices are closed with the same start, and fatias leaves their
        // order undefined. Sorting makes the comparison stable.
        depois.sort();
        QCOMPARE(depois, QStringList({ QStringLiteral("10:00:30>10:00:30=0"), QStringLiteral("10:00:30>10:05:00=5") }));
        // The pause closed the running slice; nothing stays open.
        QCOMPARE(abertos(prmd), 0);
    }

    void tipo_da_fatia_data()
    {
        // The type passed to the start, and the expected setup and rework flags for each slice.
        QTest::addColumn<int>("tipo");
        QTest::addColumn<int>("setup");
        QTest::addColumn<int>("retrabalho");
        QTest::newRow("Setup") << 0 << 1 << 0;
        QTest::newRow("Produção") << 1 << 0 << 0;
        QTest::newRow("Retrabalho") << 2 << 0 << 1;
    }

    // The type is the slice's, at the start and again at every resumption.
    void tipo_da_fatia()
    {
        QFETCH(int, tipo);
        QFETCH(int, setup);
        QFETCH(int, retrabalho);
        identificar(QStringLiteral("X000000001"));
        // Starting, pausing and resuming makes two slices, and each should carry the type's flags.
        const QString prmd = iniciar(tipo);
        identificar(QStringLiteral("X000000001"));
        QVERIFY(!t->Interromper_Apontamento(kAjuste));
        const terminal::AberturaApontamento pausa = identificar(QStringLiteral("X000000001"));
        // The paused reload reports the type of the appointment's slice, which the resumption then
        // reuses.
        QCOMPARE(pausa.em_curso->tipo, tipo);
        QVERIFY(!t->Continuar_Apontamento(pausa.em_curso->tipo));
        // Two slices per row, so each flag sums to twice its expected value. For rework, 0/2.
        QCOMPARE(texto_sqlite(QStringLiteral("SELECT SUM(pmdt_is_setup) || '/' || SUM(pmdt_is_retrabalho) FROM "
                                             "Production_Order_Moviment_Detail_Times WHERE pmdt_prmd_fkey = '%1'")
                                  .arg(prmd))
                     .toString(),
                 QStringLiteral("%1/%2").arg(setup * 2).arg(retrabalho * 2));
    }

    // The demo plant suspends the activity scanned first. The refusal carries the suspension text
    // and the display values the test expects, 5000 and 800. An activity that is not suspended
    // returns an empty optional.
    void suspensao()
    {
        identificar(QStringLiteral("X000000013"));
        const std::optional<terminal::Recusa> r = t->Verificar_Suspensao();
        QVERIFY(r);
        QCOMPARE(r->texto,
                 QStringLiteral("ORDEM DE PRODUÇÃO EM SUSPENSÃO\r\n\r\nAguardando o cliente confirmar o novo "
                                "furo de fixação."));
        QCOMPARE(r->fechar_ms, 5000);
        QCOMPARE(r->topo, qint16(800));
        identificar(QStringLiteral("X000000001"));
        QVERIFY(!t->Verificar_Suspensao());
    }

    // The release dialog lists exactly what its release covers: a failure of either verdict,
    // not released yet; a sample released before keeps its first release.
    void inspecoes_reprovadas()
    {
        // Its programming key is read from the context after the scan, so the inserts attach to
        // the right programming.
        identificar(QStringLiteral("X000000015"));
        const QString prom = t->contexto().sProm_Pkey;
        // Sample 91 failed only the visual check and has no release, so it must be pending.
        db->exec(QStringLiteral("INSERT INTO Production_Order_Moviment_Dimensional (promd_prom_fkey, promd_model_id, "
                                "promd_amostra_sequ, promd_aprovado_visual, promd_aprovado_dimensional) "
                                "VALUES ('%1', NULL, 91, 0, 1)")
                     .arg(prom));
        // Sample 92 failed both checks but already has a release, so it must stay out of the list
        // and keep its release.
        db->exec(
            QStringLiteral("INSERT INTO Production_Order_Moviment_Dimensional (promd_prom_fkey, promd_amostra_sequ, "
                           "promd_aprovado_visual, promd_aprovado_dimensional, promd_liberacao_reprova_cuse_fkey, "
                           "promd_liberacao_reprova_data) VALUES ('%1', 92, 0, 0, '0000000009', '2026-01-01')")
                .arg(prom));
        // The terminal sees pending failed inspections on this activity.
        QVERIFY(t->Inspecoes_Pendentes());
        const int pendentes = terminal::inspecoes_reprovadas(prom);
        // The demo plant's own pending failures plus sample 91.
        QVERIFY(pendentes >= 2);
        platform::db::Recordset lista = terminal::listar_inspecoes_reprovadas(prom);
        int linhas = 0;
        bool visual = false;
        // Counts the listed rows and looks for sample 91 through the "Coleta Nº" column.
        for (; !lista.eof(); lista.move_next(), ++linhas)
            visual = visual || lista.fields(QStringLiteral("Coleta Nº")).toInt() == 91;
        // The list and the count cover the same rows, so the dialog lists exactly what it
        // releases.
        QCOMPARE(linhas, pendentes);
        QVERIFY(visual);

        // Releases with another user's key. Afterwards nothing is pending.
        terminal::liberar_inspecoes_reprovadas(prom, QStringLiteral("0000000001"));
        QVERIFY(!t->Inspecoes_Pendentes());
        // Sample 92 keeps the key of its first release.
        QCOMPARE(valor(QStringLiteral("SELECT promd_liberacao_reprova_cuse_fkey FROM "
                                      "Production_Order_Moviment_Dimensional WHERE promd_amostra_sequ = 92"))
                     .toString(),
                 QStringLiteral("0000000009"));
        // Exactly the rows counted as pending took the new release.
        QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM Production_Order_Moviment_Dimensional WHERE "
                                      "promd_liberacao_reprova_cuse_fkey = '0000000001'"))
                     .toInt(),
                 pendentes);
    }

    void tripulacao_data()
    {
        // SQL run before the scan to shape the crew rules. An empty string means none.
        QTest::addColumn<QString>("preparo"); // SQL run before the start; empty: none
        QTest::addColumn<QString>("equipamento");
        QTest::addColumn<bool>("recusado");
        // Maria's appointment is open on the lathe, whose limit is 1.
        QTest::newRow("limit reached") << QString() << kTorno << true;
        // Equipment rows whose limit is NULL or 0 count no crew.
        QTest::newRow("no limit (NULL)") << QString() << kBancada << false;
        QTest::newRow("no limit (0)") << QString() << kGuilhotina << false;
        // A negative limit also means no limit.
        QTest::newRow("no limit (negative)")
            << QStringLiteral("UPDATE Our_Equipments SET ouqu_tripulacao = -1 WHERE ouqu_pkey = '030001'") << kTorno
            << false;
        // A limit of 2 with one appointment open leaves room.
        QTest::newRow("room left") << QStringLiteral("UPDATE Our_Equipments SET ouqu_tripulacao = 2 WHERE ouqu_pkey = "
                                                     "'030001'")
                                   << kTorno << false;
        // An open appointment with an appointment date older than the one in this row is not
        // counted in the crew.
        QTest::newRow("open before May 2018")
            << QStringLiteral("UPDATE Production_Order_Moviment_Detail SET prmd_apon_date = '2018-04-30 23:59' "
                              "WHERE prmd_ouqu_fkey = '030001' AND prmd_concluido = 0")
            << kTorno << false;
        // An open appointment without a programming is non-productive and is not counted in the
        // crew.
        QTest::newRow("non-productive") << QStringLiteral(
            "UPDATE Production_Order_Moviment_Detail SET prmd_prom_fkey = NULL "
            "WHERE prmd_ouqu_fkey = '030001' AND prmd_concluido = 0")
                                        << kTorno << false;
    }

    void tripulacao()
    {
        QFETCH(QString, preparo);
        QFETCH(QString, equipamento);
        QFETCH(bool, recusado);
        // Runs before the scan so that the terminal reads the changed rows.
        if (!preparo.isEmpty())
            db->exec(preparo);
        identificar(QStringLiteral("X000000001"));
        // Taken after the scan, so only the start's own writes could change it.
        const QString antes = retrato();
        const terminal::ResultadoInicio r = t->Iniciar_Apontamento(1, equipamento);
        // The refusal is there exactly when the row expects it.
        QCOMPARE(r.recusa.has_value(), recusado);
        if (recusado) {
            QCOMPARE(r.recusa->texto,
                     QStringLiteral("Acesso Negado!\r\n\r\nEste equipamento atingiu a tripulação máxima permitida (1), "
                                    "não permitindo novos apontamentos até que os atuais em andamento sejam "
                                    "concluídos."));
            // The limit's refusal has its own display values.
            QCOMPARE(r.recusa->fechar_ms, 10000);
            QCOMPARE(r.recusa->topo, qint16(300));
            QCOMPARE(retrato(), antes);
            // A refused start leaves no appointment key in the terminal's context.
            QVERIFY(t->contexto().sPrmd_Pkey.isEmpty());
            // The refusal ended the start's transaction on the terminal's global connection.
            QVERIFY(!mod_Coletor::gobjConexao->in_transaction());
        }
    }

    // With room for one, the first of two terminals starts and the second is refused.
    void tripulacao_de_um_em_dois_terminais()
    {
        // Room for one on the guillotine.
        db->exec(QStringLiteral("UPDATE Our_Equipments SET ouqu_tripulacao = 1 WHERE ouqu_pkey = '010001'"));
        identificar(QStringLiteral("X000000001"));
        QVERIFY(!iniciar(1, kGuilhotina).isEmpty());
        // A second terminal on the same database. Its scan and badge are not checked: only the
        // refusal of its start matters.
        terminal::Terminal outro;
        outro.Identificar_Atividade(QStringLiteral("X000000001"));
        // A different operator's badge, so the refusal comes from the crew limit and not from the
        // activity already belonging to this operator.
        outro.Identificar_Operador(QStringLiteral("B3M1002"), terminal::Pagina::Coleta);
        QVERIFY(outro.Iniciar_Apontamento(1, kGuilhotina).recusa);
    }

    // Units left incomplete by earlier appointments, of any operator, are taken over once.
    void unidades_parciais()
    {
        // An earlier concluded appointment of the same activity that left 1 unit incomplete, under
        // another operation.
        db->exec(QStringLiteral("INSERT INTO Production_Order_Moviment_Detail (prmd_pkey, prmd_prom_fkey, "
                                "prmd_tcpr_fkey, prmd_id, prmd_qtde, prmd_concluido, prmd_qtde_parcial_deixada) "
                                "VALUES ('{0F000000-0000-4000-8000-000000000001}', "
                                "'{0C000000-0000-4000-8000-000000000001}', '010011002', 'X000000001', 0, 1, 1)"));
        // A second one that left 0.5, so the start must take over 1 + 0.5 = 1.5.
        db->exec(QStringLiteral("INSERT INTO Production_Order_Moviment_Detail (prmd_pkey, prmd_prom_fkey, "
                                "prmd_tcpr_fkey, prmd_id, prmd_qtde, prmd_concluido, prmd_qtde_parcial_deixada) "
                                "VALUES ('{0F000000-0000-4000-8000-000000000002}', "
                                "'{0C000000-0000-4000-8000-000000000001}', '010011003', 'X000000001', 0, 1, 0.5)"));
        identificar(QStringLiteral("X000000001"));
        const terminal::ResultadoInicio r = t->Iniciar_Apontamento(1, kGuilhotina);
        QVERIFY(!r.recusa);
        // The start reports the total taken over.
        QCOMPARE(r.saldo_parcial, 1.5);
        const QString prmd = t->contexto().sPrmd_Pkey;
        // The new appointment records the 1.5 it continues.
        QCOMPARE(valor(QStringLiteral("SELECT prmd_qtde_parcial_continuada FROM Production_Order_Moviment_Detail "
                                      "WHERE prmd_pkey = '%1'")
                           .arg(prmd))
                     .toDouble(),
                 1.5);
        // Both earlier rows now point at the new appointment, which marks them as used.
        QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM Production_Order_Moviment_Detail WHERE "
                                      "prmd_qtde_parcial_usada_em_prmd_fkey = '%1'")
                           .arg(prmd))
                     .toInt(),
                 2);

        identificar(QStringLiteral("X000000001"));
        // Concluding 10 stores 10 - 1.5 = 8.5, because the units taken over come off the quantity
        // entered.
        QVERIFY(!t->Concluir_Apontamento(10, kGuilhotina, {}).saldo_excedido);
        QCOMPARE(valor(QStringLiteral("SELECT prmd_qtde FROM Production_Order_Moviment_Detail WHERE prmd_pkey = '%1'")
                           .arg(prmd))
                     .toDouble(),
                 8.5);

        // Taken over once: the next start finds none.
        identificar(QStringLiteral("X000000001"));
        // Both earlier rows are already used, so a second start, on the bench, takes over nothing.
        QCOMPARE(t->Iniciar_Apontamento(1, kBancada).saldo_parcial, 0.0);
    }

    // The conclusion counts to the thousandth: the remainder of 1,239 read again in its
    // transaction is not refused, and the 0,239 taken over at the start come off it whole.
    void conclusao_ao_milesimo()
    {
        // An earlier concluded appointment of 8.761 that left 0.239 incomplete.
        db->exec(QStringLiteral("INSERT INTO Production_Order_Moviment_Detail (prmd_pkey, prmd_prom_fkey, "
                                "prmd_tcpr_fkey, prmd_id, prmd_qtde, prmd_concluido, prmd_qtde_parcial_deixada) "
                                "VALUES ('{0F000000-0000-4000-8000-000000000001}', "
                                "'{0C000000-0000-4000-8000-000000000001}', '010011002', 'X000000001', 8.761, 1, "
                                "0.239)"));
        identificar(QStringLiteral("X000000001"));
        // The balance after the scan is 1.239: the 10 programmed, less the 8.761 already
        // concluded.
        QCOMPARE(t->contexto().dSaldo_Pendente, 1.239);
        const QString prmd = iniciar();
        QVERIFY(!prmd.isEmpty());
        identificar(QStringLiteral("X000000001"));
        // Concluding the whole 1.239 must match the balance read again inside the transaction, to
        // the thousandth, without a floating-point excess.
        const terminal::ResultadoConclusao r = t->Concluir_Apontamento(1.239, kGuilhotina, {});
        // On failure, the test message shows the refusal text.
        QVERIFY2(!r.saldo_excedido, qPrintable(r.saldo_excedido.value_or(QString())));
        QVERIFY(!r.aviso);
        // 1.239 - 0.239 taken over = 1 stored, concluded.
        QCOMPARE(texto_sqlite(QStringLiteral("SELECT prmd_qtde || '/' || prmd_concluido FROM "
                                             "Production_Order_Moviment_Detail WHERE prmd_pkey = '%1'")
                                  .arg(prmd))
                     .toString(),
                 QStringLiteral("1/1"));
        // 8.761 + 1 = 9.761: the activity's total reaches the programmed 10 less the 0.239 counted
        // twice as partial.
        QCOMPARE(texto_sqlite(
                     QStringLiteral(
                         "SELECT SUM(prmd_qtde) FROM Production_Order_Moviment_Detail WHERE prmd_id = 'X000000001'"))
                     .toString(),
                 QStringLiteral("9.761"));
    }

    void quantidade_da_conclusao_data()
    {
        // Quantity entered, units taken over at the start, whether the conclusion is accepted, and
        // prmd_qtde as SQLite renders it.
        QTest::addColumn<double>("qtde");
        QTest::addColumn<double>("continuada"); // units taken over at the start
        QTest::addColumn<bool>("aceita");
        QTest::addColumn<QString>("gravada"); // prmd_qtde as stored, when accepted
        // Each hostile quantity from the shared support set is refused.
        for (const auto& h : quantidades_hostis)
            QTest::newRow(h.nome) << h.valor << 0.0 << false << QString();
        // Negative quantities of a thousandth or more are refused.
        QTest::newRow("-5") << -5.0 << 0.0 << false << QString();
        QTest::newRow("-0,001") << -0.001 << 0.0 << false << QString();
        // Taken-over units do not allow a negative entry: the check is on the quantity entered.
        QTest::newRow("-0,001 com 1,5 continuadas") << -0.001 << 1.5 << false << QString();
        QTest::newRow("4") << 4.0 << 0.0 << true << u"4"_s;
        QTest::newRow("0") << 0.0 << 0.0 << true << u"0"_s;
        // Below a thousandth either way, the quantity is accepted and stored as 0.
        QTest::newRow("-0,0005") << -0.0005 << 0.0 << true << u"0"_s;
        QTest::newRow("0,0005") << 0.0005 << 0.0 << true << u"0"_s;
        // 1 entered less 1.5 taken over stores -0.5. The entry itself is not negative, so it is
        // accepted.
        QTest::newRow("1 com 1,5 continuadas") << 1.0 << 1.5 << true << u"-0.5"_s;
    }

    // A conclusion records no quantity that no goods can have, nor a negative one: refused
    // before anything is written, answers included, with the appointment still open. Below a
    // thousandth, and below the units taken over at the start, it records as it always did.
    void quantidade_da_conclusao()
    {
        QFETCH(double, qtde);
        QFETCH(double, continuada);
        QFETCH(bool, aceita);
        QFETCH(QString, gravada);
        identificar(QStringLiteral("X000000001"));
        const QString prmd = iniciar();
        QVERIFY(!prmd.isEmpty());
        // Sets the units taken over directly, without earlier appointments. QString::arg renders
        // 1.5 as "1.5" and 0 as "0".
        db->exec(QStringLiteral("UPDATE Production_Order_Moviment_Detail SET prmd_qtde_parcial_continuada = %1 "
                                "WHERE prmd_pkey = '%2'")
                     .arg(continuada)
                     .arg(prmd));
        identificar(QStringLiteral("X000000001"));
        // Taken after the reload, so a refused conclusion must leave it unchanged, attribute
        // answers included.
        const QString antes = retrato();
        // The conclusion carries an attribute answer, so the snapshot also proves that a refusal
        // writes no answers.
        const terminal::ResultadoConclusao r = t->Concluir_Apontamento(
            qtde, kGuilhotina, { { kLote, QStringLiteral("catv_value_string"), QStringLiteral("L-1") } });
        QVERIFY(!r.aviso);
        // Read before the asserts so both branches can compare it.
        const QString registro = texto_sqlite(QStringLiteral("SELECT prmd_qtde || '/' || prmd_concluido FROM "
                                                             "Production_Order_Moviment_Detail WHERE prmd_pkey = '%1'")
                                                  .arg(prmd))
                                     .toString();
        // No row here is refused for the balance. Invalid quantities come through
        // quantidade_invalida instead.
        QVERIFY(!r.saldo_excedido);
        if (!aceita) {
            // A refused conclusion leaves the quantity at 0 and the appointment not concluded.
            QCOMPARE(registro, u"0/0"_s);
            QCOMPARE(retrato(), antes);
            // Its slice stays open, so the operator can conclude again.
            QCOMPARE(abertos(prmd), 1);
            QCOMPARE(r.quantidade_invalida, terminal::mensagem_quantidade_invalida());
            return;
        }
        // An accepted conclusion reports no invalid quantity, stores the expected value as
        // concluded, and closes the slice.
        QVERIFY(!r.quantidade_invalida);
        QCOMPARE(registro, gravada + u"/1"_s);
        QCOMPARE(abertos(prmd), 0);
    }

    void aberto_em_outro_terminal_data()
    {
        // Badge used on the other terminal, and the refusal text and display time this terminal
        // should then show.
        QTest::addColumn<QString>("cracha"); // who opened the activity meanwhile
        QTest::addColumn<QString>("recusa");
        QTest::addColumn<int>("fechar_ms");
        // Another owner: the refusal names the appointment's owner.
        QTest::newRow("another operator")
            << "B3M1002"
            << "Acesso Negado!\r\nEste apontamento está em andamento e pertence a MARIA APARECIDA SOUZA" << 3000;
        // The same operator gets a separate text and display time.
        QTest::newRow("the same operator") << kJoao << "Este apontamento já foi iniciado em outro terminal." << 5000;
    }

    // The activity was free when the badge was read and was opened on another terminal before
    // the start: refused, nothing written, and the screen goes back to the idle page.
    void aberto_em_outro_terminal()
    {
        QFETCH(QString, cracha);
        QFETCH(QString, recusa);
        QFETCH(int, fechar_ms);
        // The activity is free when this terminal loads it.
        QVERIFY(!identificar(QStringLiteral("X000000001")).em_curso);
        terminal::Terminal outro;
        outro.Identificar_Atividade(QStringLiteral("X000000001"));
        QVERIFY(outro.Identificar_Operador(cracha, terminal::Pagina::Coleta).aceito);
        QVERIFY(!outro.Carregar_Apontamento_Aberto().em_curso);
        // The other terminal opens the activity on the bench after this terminal's reload, so this
        // terminal's context is out of date.
        QVERIFY(!outro.Iniciar_Apontamento(1, kBancada).recusa);

        const QString antes = retrato();
        // This terminal's start must read the activity again under its guard and refuse.
        const terminal::ResultadoInicio r = t->Iniciar_Apontamento(1, kGuilhotina);
        QVERIFY(r.recusa);
        QCOMPARE(r.recusa->texto, recusa);
        QCOMPARE(r.recusa->fechar_ms, fechar_ms);
        // The refusal sends the screen to the idle page, with the display values the row expects.
        QCOMPARE(r.recusa->topo, qint16(-1));
        QVERIFY(r.pagina_inicial);
        // Nothing was written and no transaction remains.
        QCOMPARE(retrato(), antes);
        QVERIFY(t->contexto().sPrmd_Pkey.isEmpty());
        QVERIFY(!mod_Coletor::gobjConexao->in_transaction());
    }

    void escrita_guardada_data()
    {
        // Step under test, the start of its guarded write, the other terminal's SQL, and the start
        // of the expected notice.
        QTest::addColumn<QString>("passo");
        QTest::addColumn<QString>("antes_de"); // the guarded write
        QTest::addColumn<QString>("outro"); // what the other terminal writes just before it
        QTest::addColumn<QString>("aviso");
        // Another terminal concludes the activity just before the conclusion writes its times.
        QTest::newRow("conclusion") << "conclusao"
                                    << "UPDATE Production_Order_Moviment_Detail SET prmd_tempo_producao"
                                    << "UPDATE Production_Order_Moviment_Detail SET prmd_concluido = 1 WHERE "
                                       "prmd_id = 'X000000001'"
                                    << "Este apontamento já foi concluído em outro terminal.";
        // Another terminal leaves 0.25 more incomplete units just before the start marks the
        // earlier ones as used, so the row count no longer matches.
        QTest::newRow("partial units taken over")
            << "inicio"
            << "UPDATE Production_Order_Moviment_Detail SET prmd_qtde_parcial_usada_em_prmd_fkey"
            << "INSERT INTO Production_Order_Moviment_Detail (prmd_pkey, prmd_prom_fkey, prmd_tcpr_fkey, prmd_id, "
               "prmd_qtde, prmd_concluido, prmd_qtde_parcial_deixada) VALUES "
               "('{0F000000-0000-4000-8000-0000000000E1}', '{0C000000-0000-4000-8000-000000000001}', '010011002', "
               "'X000000001', 0, 1, 0.25)"
            << "As unidades não completadas de apontamentos anteriores mudaram em outro terminal";
        // Another terminal closes the open slice just before the pause closes it.
        QTest::newRow("pause") << "pausa"
                               << "UPDATE Production_Order_Moviment_Detail_Times SET pmdt_fim"
                               << "UPDATE Production_Order_Moviment_Detail_Times SET pmdt_fim = GETDATE(), "
                                  "pmdt_interrupcao_oper_fkey = '{0A000000-0000-4000-8000-000000000021}' "
                                  "WHERE pmdt_fim IS NULL"
                               << "Este apontamento já foi interrompido ou concluído em outro terminal.";
        // Another terminal concludes the non-productive appointment just before the conclusion's
        // update.
        QTest::newRow("non-productive conclusion")
            << "conclusao_np"
            << "UPDATE Production_Order_Moviment_Detail SET prmd_pkey"
            << "UPDATE Production_Order_Moviment_Detail SET prmd_concluido = 1 WHERE prmd_prom_fkey IS NULL AND "
               "prmd_tcpr_fkey = '010011001'"
            << "Este apontamento já foi concluído em outro terminal.";
        // Another terminal closes the non-productive slice just before the conclusion closes it.
        QTest::newRow("non-productive slice closed")
            << "conclusao_np"
            << "UPDATE Production_Order_Moviment_Detail_Times SET pmdt_fim"
            << "UPDATE Production_Order_Moviment_Detail_Times SET pmdt_fim = GETDATE() WHERE pmdt_fim IS NULL"
            << "Este apontamento já foi concluído em outro terminal.";
    }

    // What the server's locks keep out, a write guarded by its row count catches as well: when
    // another terminal changed the rows between the read and the write, the step is undone
    // whole (the answers of the attributes included) and the operator told.
    void escrita_guardada()
    {
        QFETCH(QString, passo);
        QFETCH(QString, antes_de);
        QFETCH(QString, outro);
        QFETCH(QString, aviso);
        // Answers given with the step, so the undo must also remove them.
        const QList<terminal::RespostaAtributo> respostas { { kLote, QStringLiteral("catv_value_string"),
                                                              QStringLiteral("L-9") } };
        // Each branch sets up its scenario and leaves the step to run once the connection is
        // wrapped.
        std::function<std::optional<terminal::Recusa>()> passar;
        // Opens a non-productive appointment on one terminal object and concludes it from a fresh
        // one loaded from the database.
        if (passo == u"conclusao_np") {
            t->Identificar_Operador(kJoao, terminal::Pagina::NaoProdutivo);
            t->Preparar_Apontamento_Nao_Produtivo(kLimpeza, QString());
            QVERIFY(!t->Iniciar_Apontamento_Nao_Produtivo());
            // The fresh terminal's context comes only from Carregar_Apontamento_Nao_Produtivo, as
            // on another screen.
            t = std::make_unique<terminal::Terminal>();
            t->Identificar_Operador(kJoao, terminal::Pagina::NaoProdutivo);
            t->Carregar_Apontamento_Nao_Produtivo(0);
            passar = [&] { return t->Concluir_Apontamento_Nao_Produtivo(respostas); };
        } else if (passo == u"inicio") {
            // Turns a demo row into an earlier appointment of this activity with 0.5 incomplete
            // units, so the start reaches its partial-units write.
            db->exec(QStringLiteral("UPDATE Production_Order_Moviment_Detail SET prmd_id = 'X000000001', "
                                    "prmd_qtde_parcial_deixada = 0.5 WHERE prmd_pkey = "
                                    "'{0E000000-0000-4000-8000-000000000001}'"));
            identificar(QStringLiteral("X000000001"));
            passar = [&] { return t->Iniciar_Apontamento(1, kGuilhotina).recusa; };
        } else {
            // The pause and the conclusion need an appointment already running and reloaded.
            identificar(QStringLiteral("X000000001"));
            iniciar();
            identificar(QStringLiteral("X000000001"));
            if (passo == u"pausa")
                passar = [&] { return t->Interromper_Apontamento(kFaltaMaterial); };
            else
                passar = [&] { return t->Concluir_Apontamento(1, kGuilhotina, respostas).aviso; };
        }
        // Moves the clock past the start, so the step's writes carry a later time than the rows
        // they change.
        Clock::advance_minutes(3);
        const QString antes = retrato();
        // Wraps the terminal's global connection, so every statement the step sends passes through
        // the interposer.
        auto conexao = std::make_unique<OutroTerminalEscreve>(std::move(mod_Coletor::gobjConexao), antes_de, outro);
        // The reference stays valid after the move, because moving the unique_ptr does not move
        // the object it owns.
        const bool& escreveu = conexao->escreveu;
        mod_Coletor::gobjConexao = std::move(conexao);

        const std::optional<terminal::Recusa> r = passar();
        // The guarded write was reached and the other terminal wrote before it.
        QVERIFY(escreveu);
        QVERIFY(r);
        // Compared by its start, since the notice may go on after it.
        QVERIFY2(r->texto.startsWith(aviso), qPrintable(r->texto));
        // Everything was undone, the other terminal's write included, since it ran in the same
        // transaction.
        QCOMPARE(retrato(), antes);
        QVERIFY(!mod_Coletor::gobjConexao->in_transaction());
    }

    // Every read that guards a write carries its lock hints in the text the server is sent,
    // and the conclusion's last write its guard.
    void pistas_de_bloqueio_no_servidor()
    {
        // A limit of 2 on the guillotine makes the start read the limit and count the crew.
        db->exec(QStringLiteral("UPDATE Our_Equipments SET ouqu_tripulacao = 2 WHERE ouqu_pkey = '010001'"));
        // Gives the activity earlier partial units, so the start also reads and takes them over.
        db->exec(QStringLiteral("UPDATE Production_Order_Moviment_Detail SET prmd_id = 'X000000001', "
                                "prmd_qtde_parcial_deixada = 0.5 WHERE prmd_pkey = "
                                "'{0E000000-0000-4000-8000-000000000001}'"));
        // Records every statement the terminal sends. With como_servidor set, the connection
        // reports that it is not embedded, so the terminal sends its server text with lock hints.
        auto gravadora = std::make_unique<testsupport::ConexaoGravadora>(std::move(mod_Coletor::gobjConexao));
        gravadora->como_servidor = true;
        // Reference kept before the recorder is moved into the global slot; it stays valid for the
        // same reason as above.
        const QStringList& comandos = gravadora->comandos;
        mod_Coletor::gobjConexao = std::move(gravadora);
        QVERIFY(!mod_Coletor::gobjConexao->is_embedded());

        // Start, pause, resumption and conclusion in turn, so every guarded read is sent at least
        // once.
        identificar(QStringLiteral("X000000001"));
        QVERIFY(!iniciar(1, kGuilhotina).isEmpty());
        identificar(QStringLiteral("X000000001"));
        QVERIFY(!t->Interromper_Apontamento(kFaltaMaterial));
        identificar(QStringLiteral("X000000001"));
        QVERIFY(!t->Continuar_Apontamento(1));
        identificar(QStringLiteral("X000000001"));
        QVERIFY(!t->Concluir_Apontamento(1, kGuilhotina, {}).aviso);

        // One text to search for each fragment, whichever statement it came in.
        const QString texto = comandos.join(u'\n');
        // Each pair is a label, used as the failure message, and the fragment the server text must
        // contain.
        const std::pair<const char*, const char*> pistas[] = {
            { "start: the activity still free",
              "FROM Production_Order_Moviment_Detail WITH (UPDLOCK, HOLDLOCK) INNER JOIN Employee" },
            { "start: the equipment's crew limit", "FROM Our_Equipments WITH (UPDLOCK, ROWLOCK) WHERE ouqu_pkey" },
            { "start: the crew count",
              "AS Total FROM Production_Order_Moviment_Detail WITH (UPDLOCK, HOLDLOCK) "
              "INNER JOIN Production_Order_Moviment" },
            { "start: the partial units",
              "AS Linhas FROM Production_Order_Moviment_Detail WITH (UPDLOCK, HOLDLOCK) "
              "WHERE prmd_id = ?" },
            { "pause: the open slice",
              "FROM Production_Order_Moviment_Detail_Times WITH (UPDLOCK, ROWLOCK) WHERE "
              "pmdt_pkey = ? AND pmdt_fim IS NULL" },
            { "resumption: the appointment",
              "FROM Production_Order_Moviment_Detail WITH (UPDLOCK, ROWLOCK) WHERE "
              "prmd_pkey = ? AND prmd_concluido = 0 AND NOT EXISTS" },
            { "resumption: no open slice",
              "FROM Production_Order_Moviment_Detail_Times WITH (UPDLOCK, HOLDLOCK) "
              "WHERE pmdt_prmd_fkey = ? AND pmdt_fim IS NULL" },
            { "conclusion: the programming",
              "SELECT prom_qty FROM Production_Order_Moviment WITH (UPDLOCK, HOLDLOCK) WHERE prom_pkey = ?" },
            { "conclusion: not concluded",
              "SELECT prmd_concluido FROM Production_Order_Moviment_Detail WITH "
              "(UPDLOCK, ROWLOCK) WHERE prmd_pkey = ?" },
            { "conclusion: the concluded quantities",
              "FROM Production_Order_Moviment_Detail WITH (UPDLOCK, HOLDLOCK) WHERE prmd_id = ?" },
            { "conclusion: the rework balance", "FROM RQD WITH (UPDLOCK, HOLDLOCK) WHERE rrqd_origem_prom_fkey = ?" },
            { "conclusion: the open slice",
              "FROM Production_Order_Moviment_Detail_Times WITH (UPDLOCK, ROWLOCK) "
              "WHERE pmdt_prmd_fkey = ? AND pmdt_fim IS NULL" },
            { "conclusion: the guarded write", "WHERE prmd_pkey = ? AND prmd_concluido = 0" },
        };
        // Every fragment must appear somewhere in the text sent.
        for (const auto& [passo, pista] : pistas)
            QVERIFY2(texto.contains(QString::fromUtf8(pista)), passo);
        // The conclusion locks as a deletion of the programming does: the programming's row
        // before its appointment's, so that neither waits on the other for good.
        const auto posicao = [&](const char* pista) { return texto.lastIndexOf(QString::fromUtf8(pista)); };
        // The programming is locked before the appointment's row, in the order a deletion of the
        // programming takes them, so the two cannot wait on each other without end.
        QVERIFY(posicao("FROM Production_Order_Moviment WITH (UPDLOCK, HOLDLOCK) WHERE prom_pkey = ?")
                < posicao("SELECT prmd_concluido FROM Production_Order_Moviment_Detail WITH (UPDLOCK, ROWLOCK)"));
    }

    // A second tap, or another terminal, never writes a pause over a pause nor a second open
    // slice.
    void pausa_e_retomada_repetidas()
    {
        // Starts, reloads, then copies the terminal so that two objects hold the same context, as
        // a second tap or a second terminal would.
        identificar(QStringLiteral("X000000001"));
        const QString prmd = iniciar();
        identificar(QStringLiteral("X000000001"));
        terminal::Terminal segundo = *t;
        Clock::advance_minutes(5);
        // The first pause closes the slice.
        QVERIFY(!t->Interromper_Apontamento(kFaltaMaterial));
        const QString depois_da_pausa = retrato();
        Clock::advance_minutes(5);
        // The copy still points at the slice just closed. Its guarded update finds no open slice
        // and refuses.
        const std::optional<terminal::Recusa> aviso = segundo.Interromper_Apontamento(kAjuste);
        QVERIFY(aviso);
        QCOMPARE(aviso->texto, QStringLiteral("Este apontamento já foi interrompido ou concluído em outro terminal."));
        // The refused pause wrote nothing over the first pause.
        QCOMPARE(retrato(), depois_da_pausa);

        identificar(QStringLiteral("X000000001"));
        // Copies again after the paused reload, so both objects hold the paused context.
        segundo = *t;
        QVERIFY(!t->Continuar_Apontamento(1));
        // The second resumption finds a slice already open and refuses.
        QVERIFY(segundo.Continuar_Apontamento(1));
        // One open slice and two in all: the start's and the first resumption's.
        QCOMPARE(abertos(prmd), 1);
        QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM Production_Order_Moviment_Detail_Times WHERE "
                                      "pmdt_prmd_fkey = '%1'")
                           .arg(prmd))
                     .toInt(),
                 2);
    }

    // Concluded from a pause: the pause keeps its end and reason and is not counted as work.
    void conclusao_em_pausa()
    {
        // A setup start at 09:00:10, paused at 09:30:50 with the end cut to 09:30:00, for 30
        // minutes.
        Clock::set_fixed(as("09:00:10"));
        identificar(QStringLiteral("X000000001"));
        const QString prmd = iniciar(0);
        Clock::set_fixed(as("09:30:50"));
        identificar(QStringLiteral("X000000001"));
        QVERIFY(!t->Interromper_Apontamento(kFaltaMaterial));
        // Concluded from the pause, ninety minutes later.
        Clock::set_fixed(as("11:00:00"));
        identificar(QStringLiteral("X000000001"));
        // 0 units, within any balance, so the conclusion is not refused.
        QVERIFY(!t->Concluir_Apontamento(0, kGuilhotina, {}).saldo_excedido);
        // The paused slice keeps its 09:30:00 end, its reason and its 30 minutes. The time since
        // the pause is counted nowhere.
        QCOMPARE(texto_sqlite(QStringLiteral("SELECT pmdt_fim || '/' || pmdt_interrupcao_oper_fkey || '/' || "
                                             "pmdt_total_minutos FROM Production_Order_Moviment_Detail_Times "
                                             "WHERE pmdt_prmd_fkey = '%1'")
                                  .arg(prmd))
                     .toString(),
                 QStringLiteral("2026-12-14 09:30:00/%1/30").arg(kFaltaMaterial));
        // Setup gets the 30 minutes, and the appointment is concluded.
        QCOMPARE(texto_sqlite(QStringLiteral("SELECT prmd_tempo_setup || '/' || prmd_concluido FROM "
                                             "Production_Order_Moviment_Detail WHERE prmd_pkey = '%1'")
                                  .arg(prmd))
                     .toString(),
                 QStringLiteral("30/1"));
    }

    // The balance is read again at the conclusion: what another terminal concluded meanwhile
    // counts, and a refused conclusion writes nothing.
    void conclusao_saldo_do_banco()
    {
        identificar(QStringLiteral("X000000001"));
        iniciar();
        identificar(QStringLiteral("X000000001"));
        // After the reload the context holds a balance of 10.
        QCOMPARE(t->contexto().dSaldo_Pendente, 10.0);
        // Another terminal concludes 7.5 after this terminal read its balance. The conclusion must
        // read the balance again and see 2.5.
        db->exec(QStringLiteral("INSERT INTO Production_Order_Moviment_Detail (prmd_pkey, prmd_prom_fkey, "
                                "prmd_tcpr_fkey, prmd_id, prmd_qtde, prmd_concluido) VALUES "
                                "('{0F000000-0000-4000-8000-000000000003}', '{0C000000-0000-4000-8000-000000000001}', "
                                "'010011002', 'X000000001', 7.5, 1)"));
        const QString antes = retrato();
        // 4 exceeds the 2.5 left, so the conclusion is refused and its attribute answer is not
        // written.
        const terminal::ResultadoConclusao r
            = t->Concluir_Apontamento(4, kGuilhotina,
                                      { { QStringLiteral("{1A000000-0000-4000-8000-000000000002}"),
                                          QStringLiteral("catv_value_string"), QStringLiteral("L-1") } });
        QVERIFY(r.saldo_excedido);
        // The message quotes the quantity entered.
        QVERIFY(r.saldo_excedido->startsWith(QStringLiteral("O saldo informado (4) excede o total programado")));
        QCOMPARE(retrato(), antes);
        // The 2.5 left is exactly the balance, so it is accepted.
        QVERIFY(!t->Concluir_Apontamento(2.5, kGuilhotina, {}).saldo_excedido);

        // Concluded meanwhile on another terminal: a notice, nothing written.
        const QString concluido = retrato();
        // The same context again, after its own conclusion. The guard finds the appointment
        // concluded and answers with a notice.
        const terminal::ResultadoConclusao de_novo = t->Concluir_Apontamento(0, kGuilhotina, {});
        QVERIFY(de_novo.aviso);
        QCOMPARE(retrato(), concluido);
    }

    // The answers are written with the conclusion, in its transaction, each in its column.
    void atributos()
    {
        identificar(QStringLiteral("X000000001"));
        iniciar();
        identificar(QStringLiteral("X000000001"));
        const QString prmd = t->contexto().sPrmd_Pkey;
        // One answer per column type. The datetime answer is null, and it must be stored as NULL.
        const QList<terminal::RespostaAtributo> respostas {
            { QStringLiteral("{1A000000-0000-4000-8000-000000000001}"), QStringLiteral("catv_value_string"),
              QStringLiteral("MIG") },
            { QStringLiteral("{1A000000-0000-4000-8000-000000000003}"), QStringLiteral("catv_value_numeric"), 180.5 },
            { QStringLiteral("{1A000000-0000-4000-8000-000000000004}"), QStringLiteral("catv_value_datetime"),
              QVariant() },
            { QStringLiteral("{1A000000-0000-4000-8000-000000000005}"), QStringLiteral("catv_value_boolean"), true },
        };
        // Written in the conclusion's transaction.
        QVERIFY(!t->Concluir_Apontamento(1, kGuilhotina, respostas).saldo_excedido);
        // Rows are ordered by attribute key. Each shows string:numeric:datetime:boolean, with
        // empty strings for NULL except the datetime, which shows "NULL". Each answer fills only
        // its own column.
        QCOMPARE(
            texto_sqlite(QStringLiteral("SELECT GROUP_CONCAT(IFNULL(catv_value_string, '') || ':' || "
                                        "IFNULL(catv_value_numeric, '') || ':' || IFNULL(catv_value_datetime, 'NULL') "
                                        "|| ':' || IFNULL(catv_value_boolean, '')) FROM (SELECT * FROM "
                                        "Custom_Attributes_Values WHERE catv_prmd_fkey = '%1' ORDER BY catv_cttr_fkey)")
                             .arg(prmd))
                .toString(),
            QStringLiteral("MIG::NULL:,:180.5:NULL:,::NULL:,::NULL:1"));
        // The operation's attributes: five, the first by the expected name, and exactly one
        // offered with a list.
        const auto atributos
            = terminal::atributos_da_operacao(QStringLiteral("{0A000000-0000-4000-8000-000000000003}"));
        QCOMPARE(atributos.size(), 5);
        QCOMPARE(atributos.first().cttr_name, QStringLiteral("Corrente Média (A)"));
        int com_lista = 0;
        for (const terminal::Atributo& a : atributos)
            com_lista += a.com_lista ? 1 : 0;
        QCOMPARE(com_lista, 1);
    }

    void falha_em_cada_comando_data()
    {
        // The step to fail. The partial-units row adds the start's takeover statements to the ones
        // that can fail.
        QTest::addColumn<QString>("passo");
        QTest::newRow("start") << "inicio";
        QTest::newRow("start with partial units") << "inicio_parcial";
        QTest::newRow("pause") << "pausa";
        QTest::newRow("resumption") << "retomada";
        QTest::newRow("conclusion") << "conclusao";
    }

    // Whichever statement of a step fails, the database is as before the step, nothing stays
    // open, and the same step then succeeds.
    void falha_em_cada_comando()
    {
        QFETCH(QString, passo);
        // Gives the activity earlier incomplete units, so the start runs its takeover statements.
        if (passo == u"inicio_parcial")
            db->exec(QStringLiteral("UPDATE Production_Order_Moviment_Detail SET prmd_id = 'X000000001', "
                                    "prmd_qtde_parcial_deixada = 0.5 WHERE prmd_pkey = "
                                    "'{0E000000-0000-4000-8000-000000000001}'"));
        identificar(QStringLiteral("X000000001"));
        // Every step except the start needs a running appointment, and the resumption also needs a
        // pause.
        if (passo != u"inicio" && passo != u"inicio_parcial") {
            iniciar();
            identificar(QStringLiteral("X000000001"));
            if (passo == u"retomada") {
                QVERIFY(!t->Interromper_Apontamento(kAjuste));
                identificar(QStringLiteral("X000000001"));
            }
        }
        // Copy of the context before the step. Each run starts again from it, because a failed run
        // may have changed it.
        const terminal::Contexto contexto = t->contexto();
        // Moves the clock so that the step's time writes differ from the rows as they stand.
        Clock::advance_minutes(7);
        // Each step must succeed once its statements are no longer made to fail.
        const auto executar = [&] {
            if (passo.startsWith(u"inicio"))
                QVERIFY(!t->Iniciar_Apontamento(1, kGuilhotina).recusa);
            else if (passo == u"pausa")
                QVERIFY(!t->Interromper_Apontamento(kFaltaMaterial));
            else if (passo == u"retomada")
                QVERIFY(!t->Continuar_Apontamento(1));
            else
                QVERIFY(!t->Concluir_Apontamento(3, kBancada,
                                                 { { QStringLiteral("{1A000000-0000-4000-8000-000000000002}"),
                                                     QStringLiteral("catv_value_string"), QStringLiteral("L-7") } })
                             .saldo_excedido);
        };
        const QString antes = retrato();
        int falhas = 0;
        // Drives the step through failures at each statement in turn. It compares snapshots,
        // restores the context through the third callable, and counts the failures in falhas.
        falhar_cada_comando(
            executar, [this] { return retrato(); }, [&] { t->contexto() = contexto; }, falhas);
        // If a check inside failed, the checks after it would not be meaningful.
        if (QTest::currentTestFailed())
            return;
        // The step ran all its statements before the last armed one: its failure falls on the
        // next statement, which is spent here.
        QVERIFY_THROWS_EXCEPTION(std::exception, db->scalar(QStringLiteral("SELECT 1")));
        // At least one statement of the step was made to fail.
        QVERIFY(falhas >= 1);
        // The last run succeeded and wrote the step.
        QVERIFY(retrato() != antes);
    }
};

// Runs the tests without a GUI application, so no window is ever needed.
QTEST_GUILESS_MAIN(TestApontamentoRegras)
#include "tst_apontamento_regras.moc"
