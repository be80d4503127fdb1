// The steps of one appointment on a database of a realistic size (1,000,000 appointments with
// a time slice each, 100,000 routing-sheet rows): the activity scan, the badge, the start, the
// pause, the resumption and the conclusion through the terminal's rules, each beside the very
// statements that step ran, recorded once and replayed on the raw SQLite handle (translated
// and prepared once, bound, stepped, reset). Write steps run inside a transaction rolled back
// after every iteration, on both sides, so the database keeps its state from run to run.
//
// Before the benchmarks, the query plan of every statement of every step is printed, and a
// statement that scans a whole table is flagged "FULL SCAN".
//
//   build/bench/bench_apontamento [--benchmark_filter=...]
//
// The database is made once under $TMPDIR and reused by later runs.
#include "bench/relatorio.h"
#include "bench/repeticao.h"
#include "core/mod_Coletor.h"
#include "database/Schema.h"
#include "platform/db/Clock.h"
#include "platform/db/Connection.h"
#include "platform/db/connection_sqlite.h"
#include "platform/db/tsql_translate.h"
#include "platform/db/values.h"
#include "terminal/Terminal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <sqlite3.h>

namespace {

// Sizes come from bench::tamanho given the full and the reduced figure, and every count and row
// index below derives from these two. Each programming owns ten routing rows, as build_database
// puts row l under programming l / 10: 100,000 rows give 10,000 programmings.
const int kAppointments = bench::tamanho(1'000'000, 10'000);
const int kRoutingRows = bench::tamanho(100'000, 1'000);
const int kProgrammings = kRoutingRows / 10;
constexpr int kEmployees = 1'000;
constexpr int kEquipment = 100;

// The one operation every routing row and appointment uses, and the one interruption reason,
// inserted with oper_coletor = 1; the pause step passes kMotivo and the paused row C carries it.
const QString kOperacao = QStringLiteral("{0A000000-0000-4000-8000-000000000001}");
const QString kMotivo = QStringLiteral("{0A000000-0000-4000-8000-000000000002}");

// The prefix fills two hex digits and the index six, then the text is upper-cased: guid(0xC0, 26)
// is "{C000001A-0000-4000-8000-000000000000}". A distinct prefix per table keeps keys of different
// tables apart; 1,000,000 is 0xF4240, which still fits the six digits.
QString guid(int prefix, int i)
{
    return QStringLiteral("{%1%2-0000-4000-8000-000000000000}")
        .arg(prefix, 2, 16, QLatin1Char('0'))
        .arg(i, 6, 16, QLatin1Char('0'))
        .toUpper();
}
QString programacao(int p)
{
    return guid(0xC0, p);
}
QString ordem(int p)
{
    return guid(0xB0, p);
}
// The activity code the scan reads, stored as flcr_id and prmd_id: codigo(42) is "X000000042".
QString codigo(int linha)
{
    return QStringLiteral("X%1").arg(linha, 9, 10, QLatin1Char('0'));
}
// Employee key, the same one used for Techinical_Production: funcionario(7) is "010010007".
QString funcionario(int e)
{
    return QStringLiteral("01001%1").arg(e, 4, 10, QLatin1Char('0'));
}
// The badge text an operator presents: cracha(7) is "ABC0007".
QString cracha(int e)
{
    return QStringLiteral("ABC%1").arg(e, 4, 10, QLatin1Char('0'));
}
// Equipment key padded to six digits: equipamento(1) is "000001".
QString equipamento(int q)
{
    return QStringLiteral("%1").arg(q, 6, 10, QLatin1Char('0'));
}

// The activities the steps work on: their programming's first row, so that no earlier activity
// holds them back. A has only concluded appointments; B has a running one, C a paused one, D a
// running one.
const int kLinhaA = kRoutingRows / 10 * 5;
// With 100,000 rows these are 60,000, 70,000 and 80,000 (A is 50,000). Each is a multiple of ten,
// so l % 10 is 0 and flcr_order is 1.
const int kLinhaB = kRoutingRows / 10 * 6;
const int kLinhaC = kRoutingRows / 10 * 7;
const int kLinhaD = kRoutingRows / 10 * 8;

// The schema version and the appointment count are part of the name, so a schema change or another
// size builds a new file instead of reusing one made for other tables or counts.
QString database_path()
{
    return QDir::temp().filePath(
        QStringLiteral("coletor-bench-apontamento-%1-%2.db").arg(database::schema_version()).arg(kAppointments));
}

// Statements here are written in the server's dialect and translated before SQLite runs them; a
// failure prints SQLite's message with the untranslated text and aborts.
void exec(sqlite3* db, const QString& sql)
{
    char* erro = nullptr;
    if (sqlite3_exec(db, platform::db::translate_tsql(sql).toUtf8().constData(), nullptr, nullptr, &erro)
        != SQLITE_OK) {
        std::fprintf(stderr, "%s\n%s\n", erro, qPrintable(sql));
        sqlite3_free(erro);
        std::abort();
    }
}

// The build goes to a ".partial" file renamed to the final path only at the end. An interrupted
// build therefore leaves nothing that the existence test in Fixture would take for a finished
// database.
void build_database(const QString& path)
{
    const QString partial = path + QStringLiteral(".partial");
    // Drops what an earlier interrupted build left, since create_database is given a path to
    // create.
    QFile::remove(partial);
    {
        // The inner block closes the connection before the rename at its end.
        auto c = database::create_database(partial);
        sqlite3* db = platform::db::sqlite_handle(*c);
        exec(db, QStringLiteral("BEGIN"));
        exec(db,
             QStringLiteral("INSERT INTO Operations_and_Activities (oper_pkey, oper_id, oper_desc, oper_inativo, "
                            "oper_bloqueio, oper_op_retrabalho, oper_operacao_livre, oper_tempo_minimo_anterior, "
                            "oper_coletor) VALUES ('%1', 1, 'CORTE', 0, 0, 0, 0, 0, 0)")
                 .arg(kOperacao));
        exec(db,
             QStringLiteral("INSERT INTO Operations_and_Activities (oper_pkey, oper_id, oper_desc, oper_inativo, "
                            "oper_bloqueio, oper_coletor) VALUES ('%1', 2, 'FALTA DE MATERIAL', 0, 0, 1)")
                 .arg(kMotivo));
        exec(db,
             QStringLiteral("INSERT INTO Product (prod_pkey, prod_bar__code, prod_desc) VALUES ('P1', 'P-1', 'PECA')"));
        // Equipment q belongs to centre q % 10; only equipment 1 has a crew figure (50), the
        // others 0.
        for (int q = 1; q <= kEquipment; ++q)
            exec(db,
                 QStringLiteral("INSERT INTO Our_Equipments (ouqu_pkey, ouqu_desc, ouqu_memo, ouqu_centr_id, "
                                "ouqu_tripulacao) VALUES ('%1', 'EQUIPAMENTO %1', 'Centro %2', %2, %3)")
                     .arg(equipamento(q))
                     .arg(q % 10)
                     .arg(q == 1 ? 50 : 0));
        // Each employee gets an Employee row and a Techinical_Production row under the same key.
        for (int e = 1; e <= kEmployees; ++e) {
            exec(db,
                 QStringLiteral("INSERT INTO Employee (empl_pkey, empl_desc) VALUES ('%1', 'OPERADOR %1')")
                     .arg(funcionario(e)));
            exec(db,
                 QStringLiteral("INSERT INTO Techinical_Production (tcpr_pkey, tcpr_chave) VALUES ('%1', 'ABC')")
                     .arg(funcionario(e)));
        }

        // The bulk rows are inserted through statements prepared on the raw handle in SQLite's
        // dialect, bound and stepped per row. SQLITE_TRANSIENT makes SQLite copy each text, as the
        // QByteArrays die at the end of the loop body.
        sqlite3_stmt* pror = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO Production_Order (pror_id, pror_pkey, pror_docu_numb, pror_prod_fkey) "
                           "VALUES (?, ?, ?, 'P1')",
                           -1, &pror, nullptr);
        sqlite3_stmt* prom = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO Production_Order_Moviment (prom_id, prom_pkey, prom_pror_fkey, prom_qty, "
                           "prom_qty_sequencia) VALUES (?, ?, ?, 100000, '1/1')",
                           -1, &prom, nullptr);
        // One production order and one movement per programming, both numbered p + 1; the
        // movement's key is the programming's GUID.
        for (int p = 0; p < kProgrammings; ++p) {
            const QByteArray o = ordem(p).toUtf8();
            const QByteArray g = programacao(p).toUtf8();
            const QByteArray numero = QStringLiteral("%1").arg(p, 10, 10, QLatin1Char('0')).toUtf8();
            sqlite3_bind_int(pror, 1, p + 1);
            sqlite3_bind_text(pror, 2, o.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(pror, 3, numero.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_step(pror);
            sqlite3_reset(pror);
            sqlite3_bind_int(prom, 1, p + 1);
            sqlite3_bind_text(prom, 2, g.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(prom, 3, o.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_step(prom);
            sqlite3_reset(prom);
        }
        sqlite3_finalize(pror);
        sqlite3_finalize(prom);

        sqlite3_stmt* flcr = nullptr;
        sqlite3_prepare_v2(
            db,
            "INSERT INTO Process_Flow_Report (flcr_pkey, flcr_pror_fkey, flcr_prom_fkey, flcr_prod_fkey, "
            "flcr_oper_fkey, flcr_ouqu_fkey, flcr_oper_code, flcr_tempo_padrao, flcr_id, flcr_order, "
            "flcr_sequencia) VALUES (?, ?, ?, 'P1', ?, ?, '10', 5, ?, ?, 0)",
            -1, &flcr, nullptr);
        const QByteArray operacao = kOperacao.toUtf8();
        // Row l belongs to order and programming l / 10. Its equipment cycles through 1 to 100,
        // and its position within the programming runs 1 to 10.
        for (int l = 0; l < kRoutingRows; ++l) {
            const QByteArray chave = guid(0xD0, l).toUtf8();
            const QByteArray o = ordem(l / 10).toUtf8();
            const QByteArray g = programacao(l / 10).toUtf8();
            const QByteArray q = equipamento(1 + l % kEquipment).toUtf8();
            const QByteArray id = codigo(l).toUtf8();
            sqlite3_bind_text(flcr, 1, chave.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(flcr, 2, o.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(flcr, 3, g.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(flcr, 4, operacao.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(flcr, 5, q.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(flcr, 6, id.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(flcr, 7, 1 + l % 10);
            sqlite3_step(flcr);
            sqlite3_reset(flcr);
        }
        sqlite3_finalize(flcr);

        sqlite3_stmt* prmd = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO Production_Order_Moviment_Detail (prmd_pkey, prmd_regi_date, prmd_apon_date, "
                           "prmd_prod_fkey, prmd_prom_fkey, prmd_tcpr_fkey, prmd_ouqu_fkey, prmd_oper_fkey, "
                           "prmd_oper_code, prmd_id, prmd_tempo_producao, prmd_qtde, prmd_concluido) "
                           "VALUES (?, ?, ?, 'P1', ?, ?, ?, ?, '10', ?, 10, 1, ?)",
                           -1, &prmd, nullptr);
        sqlite3_stmt* pmdt = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO Production_Order_Moviment_Detail_Times (pmdt_pkey, pmdt_prmd_fkey, "
                           "pmdt_inicio, pmdt_fim, pmdt_total_minutos, pmdt_is_setup, pmdt_is_retrabalho, "
                           "pmdt_interrupcao_oper_fkey) VALUES (?, ?, ?, ?, 10, 0, 0, ?)",
                           -1, &pmdt, nullptr);
        const QByteArray motivo = kMotivo.toUtf8();
        // Appointment i falls on row i % kRoutingRows, giving each row kAppointments /
        // kRoutingRows of them (10 at full size). They start 30 seconds apart from the first
        // instant of 2025 and each lasts ten minutes.
        for (int i = 0; i < kAppointments; ++i) {
            const int l = i % kRoutingRows;
            // The last appointment of B, C and D stays open: running, paused, running.
            const bool aberto = i >= kAppointments - kRoutingRows && (l == kLinhaB || l == kLinhaC || l == kLinhaD);
            const QByteArray chave = guid(0xE0, i).toUtf8();
            const QByteArray fatia = guid(0xF0, i).toUtf8();
            const QByteArray g = programacao(l / 10).toUtf8();
            // Operators cycle through 1 to 1,000 with i, independently of the row.
            const QByteArray e = funcionario(1 + i % kEmployees).toUtf8();
            const QByteArray q = equipamento(1 + i % kEquipment).toUtf8();
            const QByteArray id = codigo(l).toUtf8();
            const QDateTime quando = QDateTime(QDate(2025, 1, 1), QTime(0, 0)).addSecs(qint64(i) * 30);
            const QByteArray inicio = platform::db::datetime_to_text(quando).toUtf8();
            const QByteArray fim = platform::db::datetime_to_text(quando.addSecs(600)).toUtf8();
            sqlite3_bind_text(prmd, 1, chave.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(prmd, 2, inicio.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(prmd, 3, inicio.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(prmd, 4, g.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(prmd, 5, e.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(prmd, 6, q.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(prmd, 7, operacao.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(prmd, 8, id.constData(), -1, SQLITE_TRANSIENT);
            // Only the three open appointments are left unconcluded.
            sqlite3_bind_int(prmd, 9, aberto ? 0 : 1);
            sqlite3_step(prmd);
            sqlite3_reset(prmd);
            sqlite3_bind_text(pmdt, 1, fatia.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(pmdt, 2, chave.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(pmdt, 3, inicio.constData(), -1, SQLITE_TRANSIENT);
            // B and D's open slices have no end, so they count as running. C's slice has an end
            // and the interruption reason, so it counts as paused.
            if (aberto && l != kLinhaC)
                sqlite3_bind_null(pmdt, 4);
            else
                sqlite3_bind_text(pmdt, 4, fim.constData(), -1, SQLITE_TRANSIENT);
            if (aberto && l == kLinhaC)
                sqlite3_bind_text(pmdt, 5, motivo.constData(), -1, SQLITE_TRANSIENT);
            else
                sqlite3_bind_null(pmdt, 5);
            sqlite3_step(pmdt);
            sqlite3_reset(pmdt);
        }
        sqlite3_finalize(prmd);
        sqlite3_finalize(pmdt);
        exec(db, QStringLiteral("COMMIT"));
        // SQLite's own statement, past the translation, which refuses it as the server would.
        sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    }
    // Reached only after the commit, so the final path only ever names a complete database.
    QFile::rename(partial, path);
}

// Opens the prepared database file once and makes it the program's shared connection, wrapped in a
// bench::Gravador. The Gravador's address and the raw SQLite handle are kept for recording
// statements and replaying them.
struct Fixture
{
    Fixture()
    {
        const QString path = database_path();
        if (!QFile::exists(path))
            build_database(path);
        mod_Coletor::Inicializar_Globais();
        // Existing: the file is opened as built, never recreated here.
        auto conexao = platform::db::open_embedded(path, platform::db::EmbeddedOpen::Existing);
        database::prepare_embedded(*conexao);
        // The handle is taken before the connection moves into the Gravador, which then owns it as
        // the shared connection does.
        raw = platform::db::sqlite_handle(*conexao);
        auto g = std::make_unique<bench::Gravador>(std::move(conexao));
        gravador = g.get();
        mod_Coletor::gobjConexao = std::move(g);
        // The server clock is pinned, so every run of a step computes the same times.
        platform::db::Clock::set_fixed(QDateTime(QDate(2026, 12, 14), QTime(14, 5, 45)));
    }
    bench::Gravador* gravador = nullptr;
    sqlite3* raw = nullptr;
};

// A function-local static, so the database is built or opened on first use and only once.
Fixture& fixture()
{
    static Fixture f;
    return f;
}

// The terminal after the scan and the badge of an activity, as every step starts.
terminal::Terminal identificado(int linha, int operador)
{
    terminal::Terminal t;
    t.Identificar_Atividade(codigo(linha));
    t.Identificar_Operador(cracha(operador), terminal::Pagina::Coleta);
    // Loads the operator's open appointment on the activity, as the start, pause, resume and
    // conclude steps need.
    t.Carregar_Apontamento_Aberto();
    return t;
}

// The operator of the open appointment of a row: the last of the 1,000,000 on it.
int operador_da_linha(int linha)
{
    // The row's last appointment is number kAppointments - kRoutingRows + linha; its operator is 1
    // + that % kEmployees. For B at full size: 1 + 960,000 % 1,000 = 1.
    return 1 + (kAppointments - kRoutingRows + linha) % kEmployees;
}

// escreve marks steps whose writes are undone after every run, on both the layer's side and the
// raw side.
struct Passo
{
    const char* nome;
    bool escreve;
    std::function<void()> executar;
};

const std::vector<Passo>& passos()
{
    // Built once. main passes the addresses of its elements to RegisterBenchmark, so the vector
    // must never change afterwards.
    static const std::vector<Passo> lista = [] {
        std::vector<Passo> l;
        // The values a step is given are made once, as the raw side's are: the benchmark's own
        // formatting is no part of either.
        l.push_back({ "scan", false, [] {
                         // Statics like this one are first made on the warm-up run of
                         // comandos_do_passo, so their cost is neither recorded nor measured.
                         static const QString lido = codigo(kLinhaA);
                         terminal::Terminal().Identificar_Atividade(lido);
                     } });
        l.push_back({ "badge", false, [] {
                         // The terminal after the scan is made once and copied on every run, so
                         // each badge starts from the same state.
                         static terminal::Terminal base = [] {
                             terminal::Terminal t;
                             t.Identificar_Atividade(codigo(kLinhaA));
                             return t;
                         }();
                         terminal::Terminal t = base;
                         static const QString lido = cracha(7);
                         t.Identificar_Operador(lido, terminal::Pagina::Coleta);
                         t.Carregar_Apontamento_Aberto();
                     } });
        l.push_back({ "start", true, [] {
                         static const terminal::Terminal base = identificado(kLinhaA, 7);
                         terminal::Terminal t = base;
                         static const QString equipamento_1 = equipamento(1);
                         // A refused start aborts the whole run.
                         if (t.Iniciar_Apontamento(1, equipamento_1).recusa)
                             std::abort();
                     } });
        l.push_back({ "pause", true, [] {
                         static const terminal::Terminal base = identificado(kLinhaB, operador_da_linha(kLinhaB));
                         terminal::Terminal t = base;
                         // A result that tests true aborts the run; the same holds for the resume
                         // below.
                         if (t.Interromper_Apontamento(kMotivo))
                             std::abort();
                     } });
        l.push_back({ "resume", true, [] {
                         static const terminal::Terminal base = identificado(kLinhaC, operador_da_linha(kLinhaC));
                         terminal::Terminal t = base;
                         if (t.Continuar_Apontamento(1))
                             std::abort();
                     } });
        l.push_back({ "conclude", true, [] {
                         static const terminal::Terminal base = identificado(kLinhaD, operador_da_linha(kLinhaD));
                         terminal::Terminal t = base;
                         static const QString equipamento_2 = equipamento(2);
                         // Concludes a quantity of 1 on equipment 2 with an empty third argument;
                         // an exceeded balance or a warning aborts the run.
                         const terminal::ResultadoConclusao r = t.Concluir_Apontamento(1, equipamento_2, {});
                         if (r.saldo_excedido || r.aviso)
                             std::abort();
                     } });
        return l;
    }();
    return lista;
}

// Runs a step once with its writes undone afterwards.
void uma_vez(const Passo& p)
{
    // A nested transaction on the shared connection is begun before a writing step and rolled back
    // after it, so every run sees the database as built.
    platform::db::Connection& c = *mod_Coletor::gobjConexao;
    if (p.escreve)
        c.nested().begin();
    p.executar();
    if (p.escreve)
        c.nested().rollback();
}

// The statements one run of the step sends to the database.
const bench::Comandos& comandos_do_passo(const Passo& p)
{
    // Recordings are cached by step name, so each step is recorded once however many benchmarks
    // ask.
    static std::map<std::string, bench::Comandos> gravados;
    auto it = gravados.find(p.nome);
    if (it != gravados.end())
        return it->second;
    bench::Gravador& g = *fixture().gravador;
    // The first run makes the step's statics, whose own queries would otherwise enter the
    // recording; only the second run is recorded.
    uma_vez(p); // the statics of the step first
    g.comandos.clear();
    g.gravando = true;
    uma_vez(p);
    g.gravando = false;
    // The map keeps its own copy, as the recorder's list is cleared for the next step.
    return gravados[p.nome] = g.comandos;
}

void BM_Passo(benchmark::State& state, const Passo* p)
{
    // Opening or building the database and recording the step happen here, before the timed loop.
    fixture();
    comandos_do_passo(*p);
    for (auto _ : state)
        uma_vez(*p);
    // The number of statements one run sends, shown beside the timing.
    state.counters["statements"] = double(comandos_do_passo(*p).size());
}

void BM_Passo_Raw(benchmark::State& state, const Passo* p)
{
    sqlite3* db = fixture().raw;
    // When the replay reports it is not ready, the benchmark returns without iterating.
    bench::Replay replay(db, comandos_do_passo(*p));
    if (!replay.pronto(state))
        return;
    for (auto _ : state) {
        // BEGIN IMMEDIATE and ROLLBACK mirror the layer side's nested transaction, so the replayed
        // writes leave the database unchanged too.
        if (p->escreve)
            sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        replay.executar();
        if (p->escreve)
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

// Every statement of every step with its plan, and how many plan lines scan a whole table.
int imprimir_planos()
{
    // bench::imprimir_planos returns how many plan lines of a step scan a whole table. Calling it
    // for every step also records every step before any benchmark runs.
    int varreduras = 0;
    for (const Passo& p : passos())
        varreduras += bench::imprimir_planos(fixture().raw, p.nome, comandos_do_passo(p));
    std::fprintf(stderr, "full scans: %d\n\n", varreduras);
    return varreduras;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    imprimir_planos();
    for (const Passo& p : passos()) {
        // Each step gets two benchmarks, "BM_<step>" through the terminal and "BM_<step>_Raw" on
        // the raw handle, both pointing at the same Passo.
        benchmark::RegisterBenchmark((std::string("BM_") + p.nome).c_str(), BM_Passo, &p);
        benchmark::RegisterBenchmark((std::string("BM_") + p.nome + "_Raw").c_str(), BM_Passo_Raw, &p);
    }
    bench::Relatorio relatorio;
    benchmark::RunSpecifiedBenchmarks(&relatorio);
    std::printf("\n");
    // After the runs, each step's layer timing is set against its raw timing under the label
    // "<step> / bruto".
    for (const Passo& p : passos())
        relatorio.razao(std::string(p.nome) + " / bruto", std::string("BM_") + p.nome,
                        std::string("BM_") + p.nome + "_Raw", 1.5);
    benchmark::Shutdown();
    // The shared connection is closed before the QCoreApplication goes.
    mod_Coletor::gobjConexao.reset();
    return 0;
}
