// The database layer against the raw SQLite handle on a database of a realistic size: a keyed
// lookup through Buscar_Campo and an appointment insert built by Cls_Record, each beside the
// same statement prepared once on the raw handle and reused (bind, step, reset), as the
// layer's statement cache reuses it; and beside the literal form the bound one replaced,
// whose text changes with every key, so that each call translates and prepares again.
//
//   build/bench/bench_db [--benchmark_filter=...]
//
// The 1,000,000-row database is made once under $TMPDIR and reused by later runs.
#include "bench/relatorio.h"
#include "core/Cls_Record.h"
#include "core/mod_Coletor.h"
#include "database/Schema.h"
#include "platform/db/connection_sqlite.h"
#include "platform/db/values.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

const int kRows = bench::tamanho(1'000'000, 10'000);

QString key_of(int i)
{
    return QStringLiteral("{%1-0000-4000-8000-000000000000}").arg(i, 8, 16, QLatin1Char('0')).toUpper();
}

QString database_path()
{
    return QDir::temp().filePath(QStringLiteral("coletor-bench-%1-%2.db").arg(database::schema_version()).arg(kRows));
}

void build_database(const QString& path)
{
    const QString partial = path + QStringLiteral(".partial");
    QFile::remove(partial);
    {
        auto c = database::create_database(partial);
        sqlite3* db = platform::db::sqlite_handle(*c);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO Production_Order_Moviment_Detail (prmd_pkey, prmd_prom_fkey, prmd_id, "
                           "prmd_oper_code, prmd_apon_date, prmd_regi_date, prmd_concluido, prmd_sequencia) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                           -1, &stmt, nullptr);
        for (int i = 0; i < kRows; ++i) {
            const QByteArray key = key_of(i).toUtf8();
            const QByteArray prom = key_of(i / 10 + 0x10000000).toUtf8();
            const QByteArray id = QStringLiteral("X%1").arg(i, 9, 10, QLatin1Char('0')).toUtf8();
            const QByteArray date
                = platform::db::datetime_to_text(QDateTime(QDate(2025, 1, 1), QTime(0, 0)).addSecs(qint64(i) * 60))
                      .toUtf8();
            sqlite3_bind_text(stmt, 1, key.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(stmt, 2, prom.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(stmt, 3, id.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(stmt, 4, "OP10", -1, SQLITE_STATIC);
            sqlite3_bind_text(stmt, 5, date.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(stmt, 6, date.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(stmt, 7, i % 2);
            sqlite3_bind_int(stmt, 8, i % 7);
            sqlite3_step(stmt);
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    }
    QFile::rename(partial, path);
}

struct Fixture
{
    Fixture()
    {
        const QString path = database_path();
        if (!QFile::exists(path))
            build_database(path);
        mod_Coletor::Inicializar_Globais();
        mod_Coletor::gobjConexao = platform::db::open_embedded(path, platform::db::EmbeddedOpen::Existing);
        database::prepare_embedded(*mod_Coletor::gobjConexao);
        connection = mod_Coletor::gobjConexao.get();
        raw = platform::db::sqlite_handle(*connection);
    }
    platform::db::Connection* connection = nullptr;
    sqlite3* raw = nullptr;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// One statement prepared once on the raw handle and reused: bound, stepped, read column by
// column, reset with its values cleared, with no layer around it.
class RawStatement
{
public:
    RawStatement(sqlite3* db, const char* sql)
    {
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr) != SQLITE_OK)
            m_error = sqlite3_errmsg(db);
    }
    ~RawStatement() { sqlite3_finalize(m_stmt); }
    RawStatement(const RawStatement&) = delete;
    RawStatement& operator=(const RawStatement&) = delete;

    bool ready(benchmark::State& state) const
    {
        if (m_error.isEmpty())
            return true;
        state.SkipWithError(m_error.constData());
        return false;
    }
    void bind_text(int index, const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    void bind_int(int index, int value) { sqlite3_bind_int(m_stmt, index, value); }
    void run()
    {
        while (sqlite3_step(m_stmt) == SQLITE_ROW)
            for (int i = 0; i < sqlite3_column_count(m_stmt); ++i)
                benchmark::DoNotOptimize(sqlite3_column_text(m_stmt, i));
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
    QByteArray m_error;
};

int next_key(int& i)
{
    return (i++ * 7919) % kRows;
}

// The key bound, the statement kept by the layer.
void BM_Lookup_Buscar_Campo(benchmark::State& state)
{
    fixture();
    int i = 0;
    for (auto _ : state) {
        const QVariant v
            = mod_Coletor::Buscar_Campo(QStringLiteral("prmd_id"), QStringLiteral("Production_Order_Moviment_Detail"),
                                        QStringLiteral("prmd_pkey"), key_of(next_key(i)));
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_Lookup_Buscar_Campo);

void BM_Lookup_Raw_Reused(benchmark::State& state)
{
    RawStatement stmt(fixture().raw, "select prmd_id from Production_Order_Moviment_Detail where prmd_pkey=? ");
    if (!stmt.ready(state))
        return;
    int i = 0;
    for (auto _ : state) {
        stmt.bind_text(1, key_of(next_key(i)));
        stmt.run();
    }
}
BENCHMARK(BM_Lookup_Raw_Reused);

// What Buscar_Campo ran before values were bound: the key written into the text.
void BM_Lookup_Literal(benchmark::State& state)
{
    platform::db::Connection& connection = *fixture().connection;
    int i = 0;
    for (auto _ : state) {
        const QString sql = QStringLiteral("select prmd_id from Production_Order_Moviment_Detail where prmd_pkey='")
            + key_of(next_key(i)) + QStringLiteral("' ");
        benchmark::DoNotOptimize(connection.execute(sql));
    }
}
BENCHMARK(BM_Lookup_Literal);

Cls_Record insert_statement(int i)
{
    Cls_Record record;
    record.setDatabaseType(2);
    record.AddNew(QStringLiteral("Production_Order_Moviment_Detail"));
    record.Fd(QStringLiteral("prmd_pkey"), key_of(kRows + i), 8);
    record.Fd(QStringLiteral("prmd_regi_date"), QStringLiteral("GETDATE()"), -2);
    record.Fd(QStringLiteral("prmd_apon_date"), QStringLiteral("GETDATE()"), -2);
    record.Fd(QStringLiteral("prmd_prom_fkey"), key_of(0x10000000), 8);
    record.Fd(QStringLiteral("prmd_oper_code"), QStringLiteral("OP10"), 8);
    record.Fd(QStringLiteral("prmd_id"), QStringLiteral("X%1").arg(i, 9, 10, QLatin1Char('0')), 8);
    record.Fd(QStringLiteral("prmd_concluido"), false, 11);
    record.Fd(QStringLiteral("prmd_sequencia"), 10, 3);
    record.CreateSQL();
    return record;
}

// Inserts run inside one transaction that is rolled back at the end, so the database keeps
// its size from run to run. The two bound texts go through the length check of their
// VARCHAR(10) columns, as every bound text written into a text column of known length does.
void BM_Insert_Cls_Record(benchmark::State& state)
{
    fixture();
    mod_Coletor::gobjConexao->begin();
    int i = 0;
    for (auto _ : state)
        mod_Coletor::Executar_SQL(insert_statement(i++), nullptr, mod_Coletor::adExecuteNoRecords);
    mod_Coletor::gobjConexao->rollback();
}
BENCHMARK(BM_Insert_Cls_Record);

void BM_Insert_Raw_Reused(benchmark::State& state)
{
    sqlite3* db = fixture().raw;
    RawStatement stmt(db,
                      "INSERT INTO Production_Order_Moviment_Detail (prmd_pkey, prmd_regi_date, prmd_apon_date, "
                      "prmd_prom_fkey, prmd_oper_code, prmd_id, prmd_concluido, prmd_sequencia) VALUES (?, "
                      "GETDATE(), GETDATE(), ?, ?, ?, ?, ?)");
    if (!stmt.ready(state))
        return;
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    int i = 0;
    for (auto _ : state) {
        stmt.bind_text(1, key_of(kRows + i));
        stmt.bind_text(2, key_of(0x10000000));
        stmt.bind_text(3, QStringLiteral("OP10"));
        stmt.bind_text(4, QStringLiteral("X%1").arg(i, 9, 10, QLatin1Char('0')));
        stmt.bind_int(5, 0);
        stmt.bind_int(6, 10);
        ++i;
        stmt.run();
    }
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
}
BENCHMARK(BM_Insert_Raw_Reused);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::Relatorio relatorio;
    benchmark::RunSpecifiedBenchmarks(&relatorio);
    std::printf("\n");
    relatorio.razao("Buscar_Campo / bruto", "BM_Lookup_Buscar_Campo", "BM_Lookup_Raw_Reused", 1.5);
    relatorio.razao("Cls_Record insert / bruto", "BM_Insert_Cls_Record", "BM_Insert_Raw_Reused", 1.5);
    relatorio.razao("typed join / bruto", "BM_TypedJoin_Layer", "BM_TypedJoin_Raw", 1.5);
    relatorio.razao("decimal sum / bruto", "BM_DecimalSum_Layer", "BM_DecimalSum_Raw", 1.5);
    benchmark::Shutdown();
    mod_Coletor::gobjConexao.reset();
    return 0;
}

// --- typed translation ----------------------------------------------------------------------
//
// A statement whose translation depends on the declared types (ISNULL typed by its first
// argument, "+" as concatenation, CAST to text, a text key compared with the column's
// collation, exact decimal sum), through the layer with its translation cache, beside the same
// statement written by hand for SQLite on the raw handle. And the cost of translating the text
// once, which the cache pays only on a text's first run.
#include "platform/db/sqlite_functions.h"
#include "platform/db/tsql_translate.h"

namespace {

const QString kTypedJoin
    = QStringLiteral("SELECT ISNULL(d.prmd_oper_code, '') + '-' + CAST(d.prmd_sequencia AS VARCHAR(5)) AS c, p.prmd_id "
                     "FROM Production_Order_Moviment_Detail d INNER JOIN Production_Order_Moviment_Detail p "
                     "ON p.prmd_pkey = d.prmd_pkey WHERE d.prmd_id = ? AND ISNULL(d.prmd_concluido, 0) = 0");

const char* const kTypedJoinRaw
    = "SELECT IFNULL(d.prmd_oper_code, '') || '-' || CAST(d.prmd_sequencia AS TEXT) AS c, p.prmd_id "
      "FROM Production_Order_Moviment_Detail d JOIN Production_Order_Moviment_Detail p "
      "ON p.prmd_pkey = d.prmd_pkey WHERE d.prmd_id = ? AND IFNULL(d.prmd_concluido, 0) = 0";

// Lower case: the key matches through the column's case-blind collation.
QString typed_key(int i)
{
    return QStringLiteral("x%1").arg((i * 7919) % kRows * 2 % kRows, 9, 10, QLatin1Char('0'));
}

void BM_TypedJoin_Layer(benchmark::State& state)
{
    fixture();
    int i = 0;
    for (auto _ : state) {
        platform::db::Recordset rs = mod_Coletor::gobjConexao->execute(kTypedJoin, nullptr, { typed_key(i++) });
        if (rs.eof())
            state.SkipWithError("no row");
        benchmark::DoNotOptimize(rs.fields(0));
    }
}
BENCHMARK(BM_TypedJoin_Layer);

// Prepared once and reused, as the layer reuses its own: the gap is the layer, not preparing.
void BM_TypedJoin_Raw(benchmark::State& state)
{
    sqlite3* db = fixture().raw;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, kTypedJoinRaw, -1, &stmt, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(db));
        return;
    }
    int i = 0;
    for (auto _ : state) {
        const QByteArray key = typed_key(i++).toUtf8();
        sqlite3_bind_text(stmt, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
        int rows = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
        }
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        if (rows == 0)
            state.SkipWithError("no row");
    }
    sqlite3_finalize(stmt);
}
BENCHMARK(BM_TypedJoin_Raw);

void BM_TypedJoin_Translate(benchmark::State& state)
{
    const platform::db::SchemaTypes schema = platform::db::read_schema_types(fixture().raw);
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::db::translate_tsql(kTypedJoin, &schema));
}
BENCHMARK(BM_TypedJoin_Translate);

// The keyed lookup Buscar_Campo writes, a new text for every key: its translation is paid on
// every call.
void BM_Lookup_Translate(benchmark::State& state)
{
    const platform::db::SchemaTypes schema = platform::db::read_schema_types(fixture().raw);
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::db::translate_tsql(
            QStringLiteral("SELECT prmd_id FROM Production_Order_Moviment_Detail WHERE prmd_pkey = '%1'")
                .arg(key_of((i++ * 7919) % kRows)),
            &schema));
}
BENCHMARK(BM_Lookup_Translate);

// Exact decimals: SUM over a DECIMAL(18,4) value of every row (0.0000 to 6.6000), as scaled
// integers, against SQLite's floating SUM of the same values.
void BM_DecimalSum_Layer(benchmark::State& state)
{
    fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(mod_Coletor::gobjConexao
                                     ->execute(QStringLiteral("SELECT SUM(CAST(prmd_sequencia * 1.1 AS DECIMAL(18,4))) "
                                                              "FROM Production_Order_Moviment_Detail"))
                                     .fields(0));
}
BENCHMARK(BM_DecimalSum_Layer)->Unit(benchmark::kMillisecond);

void BM_DecimalSum_Raw(benchmark::State& state)
{
    sqlite3* db = fixture().raw;
    const char* const sql = "SELECT SUM(TSQL_NUMBER(prmd_sequencia * 1.1, 4)) FROM Production_Order_Moviment_Detail";
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(db));
            return;
        }
        while (sqlite3_step(stmt) == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
    }
}
BENCHMARK(BM_DecimalSum_Raw)->Unit(benchmark::kMillisecond);

} // namespace
