#include "platform/db/connection_sqlite.h"

#include "platform/Error.h"
#include "platform/db/sqlite_functions.h"
#include "platform/db/text_collation.h"
#include "platform/db/tsql_translate.h"
#include "platform/db/values.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <QVarLengthArray>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <map>
#include <optional>
#include <sqlite3.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::db {

namespace {

const QString kSource = QStringLiteral("Banco de dados embutido");

// How a declared column type reads back, so that a value has the type the server's driver
// would give it.
enum class ColumnKind { Unknown, Bool, Int, BigInt, Double, Text, DateTime, Guid, Binary };

ColumnKind kind_of_decltype(const char* decl)
{
    if (!decl || !*decl)
        return ColumnKind::Unknown;
    const QByteArray t = QByteArray(decl).toUpper();
    if (t.startsWith("UNIQUEIDENTIFIER"))
        return ColumnKind::Guid;
    if (t.startsWith("BIT"))
        return ColumnKind::Bool;
    if (t.startsWith("BIGINT"))
        return ColumnKind::BigInt;
    if (t.contains("INT"))
        return ColumnKind::Int;
    if (t.contains("DATE") || t.contains("TIME"))
        return ColumnKind::DateTime;
    if (t.contains("CHAR") || t.contains("TEXT") || t.contains("CLOB"))
        return ColumnKind::Text;
    if (t.contains("BINARY") || t.contains("IMAGE") || t.contains("BLOB"))
        return ColumnKind::Binary;
    if (t.contains("DEC") || t.contains("NUM") || t.contains("FLOA") || t.contains("REAL") || t.contains("DOUB")
        || t.contains("MONEY"))
        return ColumnKind::Double;
    return ColumnKind::Unknown;
}

QMetaType meta_of(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Bool:
        return QMetaType::fromType<bool>();
    case ColumnKind::Int:
        return QMetaType::fromType<int>();
    case ColumnKind::BigInt:
        return QMetaType::fromType<qlonglong>();
    case ColumnKind::Double:
        return QMetaType::fromType<double>();
    case ColumnKind::DateTime:
        return QMetaType::fromType<QDateTime>();
    case ColumnKind::Binary:
        return QMetaType::fromType<QByteArray>();
    case ColumnKind::Text:
    case ColumnKind::Guid:
    case ColumnKind::Unknown:
        break;
    }
    return QMetaType::fromType<QString>();
}

QString column_text(sqlite3_stmt* stmt, int i)
{
    // A stored text may begin with U+FEFF (a scan can carry one); the plain UTF-8 decoder
    // would take it for a byte-order mark and drop it.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
    return decode_utf8(text, sqlite3_column_bytes(stmt, i));
}

// A key stored as the server gives it back ("{" upper-case hex "}"), the usual case: read as it
// is, with no second text built.
bool is_canonical_guid(const QString& text)
{
    if (text.size() != 38 || text.front() != u'{' || text.back() != u'}')
        return false;
    for (qsizetype i = 1; i < 37; ++i) {
        const char16_t c = text[i].unicode();
        const bool ok = (i == 9 || i == 14 || i == 19 || i == 24)
            ? c == u'-'
            : (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F');
        if (!ok)
            return false;
    }
    return true;
}

// `expression`: what the translation resolved an expression column to (kind Unknown).
QVariant read_value(sqlite3_stmt* stmt, int i, ColumnKind kind, ResultType expression)
{
    const int storage = sqlite3_column_type(stmt, i);
    if (storage == SQLITE_NULL)
        return null_of(meta_of(kind));
    switch (kind) {
    case ColumnKind::Bool:
        return QVariant(sqlite3_column_int64(stmt, i) != 0);
    case ColumnKind::Int: {
        const qlonglong v = sqlite3_column_int64(stmt, i);
        if (storage == SQLITE_FLOAT)
            return QVariant(sqlite3_column_double(stmt, i));
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
            return QVariant(int(v));
        return QVariant(v);
    }
    case ColumnKind::BigInt:
        return QVariant(qlonglong(sqlite3_column_int64(stmt, i)));
    case ColumnKind::Double:
        return QVariant(sqlite3_column_double(stmt, i));
    case ColumnKind::DateTime: {
        if (storage == SQLITE_TEXT)
            if (auto dt = parse_datetime_text(column_text(stmt, i)))
                return QVariant(*dt);
        return QVariant(column_text(stmt, i));
    }
    case ColumnKind::Guid: {
        const QString text = column_text(stmt, i);
        if (is_canonical_guid(text))
            return QVariant(text);
        if (auto guid = canonical_guid(text))
            return QVariant(*guid);
        return QVariant(text);
    }
    case ColumnKind::Binary:
        return QVariant(
            QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, i)), sqlite3_column_bytes(stmt, i)));
    case ColumnKind::Text:
        return QVariant(column_text(stmt, i));
    case ColumnKind::Unknown:
        break;
    }
    // An expression: its value's own storage class. A text expression stays text however
    // it looks; a datetime one (GETDATE(), DATEADD, a cast) is a date. One the translation
    // could not type is a date when it has the stored date form, as MAX(date) of a derived
    // table's column read back from the server.
    switch (storage) {
    case SQLITE_INTEGER: {
        const qlonglong v = sqlite3_column_int64(stmt, i);
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
            return QVariant(int(v));
        return QVariant(v);
    }
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, i));
    case SQLITE_BLOB:
        return QVariant(
            QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, i)), sqlite3_column_bytes(stmt, i)));
    default: {
        const QString text = column_text(stmt, i);
        const bool date = expression == ResultType::DateTime
            || (expression == ResultType::Unknown && (text.size() == 19 || (text.size() == 23 && text[19] == u'.'))
                && text[4] == u'-' && text[13] == u':');
        if (date)
            if (auto dt = parse_datetime_text(text))
                return QVariant(*dt);
        return QVariant(text);
    }
    }
}

class SqliteConnection final : public Connection
{
public:
    SqliteConnection(sqlite3* db, int connection_timeout_seconds)
        : Connection(connection_timeout_seconds)
        , m_db(db)
    {
        sqlite3_progress_handler(m_db, 4000, &SqliteConnection::progress, this);
        wait_for_writers(connection_timeout_seconds);
        sqlite3_busy_handler(m_db, &SqliteConnection::on_busy, this);
    }

    ~SqliteConnection() override
    {
        for (const auto& cached : std::as_const(m_statements))
            sqlite3_finalize(cached->stmt);
        for (const auto& [sql, stmt] : m_plain)
            sqlite3_finalize(stmt);
        sqlite3_finalize(m_main_version);
        sqlite3_finalize(m_temp_version);
        if (m_db) {
            if (!sqlite3_get_autocommit(m_db))
                sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close_v2(m_db);
        }
        finish_wait();
    }

    Backend backend() const override { return Backend::Embedded; }
    bool in_transaction() const override { return !sqlite3_get_autocommit(m_db); }
    sqlite3* handle() const { return m_db; }

protected:
    Recordset do_execute(const QString& sql, qint64* rows_affected, const QVariantList& params,
                         int timeout_seconds) override
    {
        const Translation& entry = translated(sql);
        // The statement kept for this text, found through its translation: one lookup of the
        // text, not a second one of the translated text.
        std::shared_ptr<Cached> kept = entry.statement.lock();
        if (kept && !kept->busy)
            kept->last_use = ++m_uses;
        else
            entry.statement = kept = cached_statement(entry.text);
        // A copy: a change of the schema while the statement runs empties the cache.
        const Translation translation = entry;
        const QString& text = translation.text;
        Deadline deadline(this, timeout_seconds);
        Run run;
        run.expressions = &translation.columns;
        if (const std::shared_ptr<Cached> cached = std::move(kept)) {
            // The cached statement is reset and its values dropped however the run ends, so it
            // holds no read snapshot, no lock and no copy of the values until its next use.
            cached->busy = true;
            // SQLite prepares a kept statement again when another connection changed the
            // schema; the translations made for the old schema go with it.
            const int prepared = sqlite3_stmt_status(cached->stmt, SQLITE_STMTSTATUS_REPREPARE, 0);
            const auto release = qScopeGuard([this, cached, prepared] {
                if (sqlite3_stmt_status(cached->stmt, SQLITE_STMTSTATUS_REPREPARE, 0) != prepared)
                    forget_translations();
                sqlite3_reset(cached->stmt);
                // A statement without parameters holds no values to drop.
                if (sqlite3_bind_parameter_count(cached->stmt) > 0)
                    sqlite3_clear_bindings(cached->stmt);
                cached->busy = false;
            });
            run_one(cached->stmt, params, run, &cached->shape);
        } else {
            run_batch(text, params, run, deadline);
        }
        if (run.bound != params.size())
            throw Error(-1, kSource,
                        QStringLiteral("O comando tem %1 parâmetros e recebeu %2.").arg(run.bound).arg(params.size()));
        if (rows_affected)
            *rows_affected = run.changes;
        return run.first_rows;
    }

    Recordset do_call_procedure(const QString& name, QList<Parameter>& parameters, int timeout_seconds) override
    {
        const Procedure* body = procedures().find(name);
        if (!body)
            throw Error(2812, kSource,
                        QStringLiteral("Não foi possível localizar o procedimento armazenado '%1'.").arg(name));
        // Statements the body runs obey the command's time-out, not the connection's.
        const int saved = command_timeout();
        set_command_timeout(timeout_seconds);
        try {
            Recordset result = (*body)(*this, parameters);
            set_command_timeout(saved);
            return result;
        } catch (...) {
            set_command_timeout(saved);
            throw;
        }
    }

    // A write lock held by another terminal is waited for as long as a statement may run: the
    // time-out given, or an hour where there is none.
    void wait_for_writers(int seconds) { m_busy_limit_ms = seconds > 0 ? qint64(seconds) * 1000 : 60 * 60 * 1000; }

    // The engine's busy handler: sleeps in short steps, as its own time-out would, until the
    // limit; the observer hears of the wait when it begins and again once the statement is done.
    static int on_busy(void* self, int count)
    {
        static constexpr int kSteps[] = { 1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100 };
        auto* c = static_cast<SqliteConnection*>(self);
        if (count == 0) {
            c->m_busy_timer.start();
            if (!c->m_waiting) {
                c->m_waiting = true;
                if (const LockWaitObserver& observer = lock_wait_observer())
                    observer(true);
            }
        }
        const qint64 left = c->m_busy_limit_ms - c->m_busy_timer.elapsed();
        if (left <= 0)
            return 0;
        const int step = count < int(std::size(kSteps)) ? kSteps[count] : 100;
        sqlite3_sleep(int(std::min<qint64>(step, left)));
        return 1;
    }

    void finish_wait()
    {
        if (!m_waiting)
            return;
        m_waiting = false;
        if (const LockWaitObserver& observer = lock_wait_observer())
            observer(false);
    }

    bool do_has_table(const QString& name) override
    {
        // Read straight from the schema, past the translation: SQLite names compare without
        // regard to ASCII case, as the server's default collation compares them.
        wait_for_writers(command_timeout());
        const auto waited = qScopeGuard([this] { finish_wait(); });
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE",
                               -1, &stmt, nullptr)
            != SQLITE_OK)
            throw error();
        Statement guard(stmt);
        const QByteArray utf8 = name.toUtf8();
        sqlite3_bind_text(stmt, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        const int step = sqlite3_step(stmt);
        if (step != SQLITE_ROW && step != SQLITE_DONE)
            throw error();
        return step == SQLITE_ROW;
    }

    void do_begin() override { run_plain("BEGIN IMMEDIATE"); }
    void do_commit() override { run_plain("COMMIT"); }
    void do_rollback() override
    {
        // SQLite may already have undone the transaction after certain failures.
        if (in_transaction())
            run_plain("ROLLBACK");
    }

private:
    struct Statement
    {
        explicit Statement(sqlite3_stmt* s)
            : stmt(s)
        {
        }
        ~Statement() { sqlite3_finalize(stmt); }
        Statement(const Statement&) = delete;
        Statement& operator=(const Statement&) = delete;
        sqlite3_stmt* stmt;
    };

    // Arms the time-out for one call: the progress handler interrupts the statement once the
    // deadline has passed; a locked file is waited for until then as well.
    struct Deadline
    {
        Deadline(SqliteConnection* c, int seconds)
            : conn(c)
        {
            conn->m_limit_ms = seconds > 0 ? qint64(seconds) * 1000 : 0;
            conn->m_timer.start();
            conn->wait_for_writers(seconds);
        }
        ~Deadline()
        {
            disarm();
            conn->finish_wait();
        }
        void disarm() { conn->m_limit_ms = 0; }
        SqliteConnection* conn;
    };

    // What the statements of one call have done so far.
    struct Run
    {
        Recordset first_rows;
        qint64 changes = 0;
        int bound = 0;
        const ResultTypes* expressions = nullptr; // of the first rows, from the translation
        // The bytes of the texts and blobs bound, which SQLite reads in place: they outlive the
        // statements, which are reset and cleared or finalized before the call returns.
        QVarLengthArray<QByteArray, 8> bound_bytes;
    };

    struct Cached;
    struct Translation
    {
        QString text;
        ResultTypes columns;
        // Its kept statement while the statement cache holds it.
        mutable std::weak_ptr<Cached> statement;
    };

    // What the rows of a kept statement look like, read at its first run and shared by the
    // results of the runs after it. SQLite may prepare the statement anew (another connection
    // changed the schema) and the translation may type its columns anew: then it is read again.
    struct Shape
    {
        int prepared = -1; // SQLITE_STMTSTATUS_REPREPARE when read; -1: not read yet
        bool typed_by_translation = false;
        ResultTypes expressions; // as the translation typed them
        QList<ColumnKind> kinds;
        QList<ResultType> typed;
        QList<QMetaType> types; // of the last result, most often those of the next
        std::shared_ptr<const Recordset::Fields> fields;
    };

    // A prepared single statement, kept for the next call of the same text. Busy while it
    // runs, so that a statement a procedure body runs again from inside gets its own.
    struct Cached
    {
        sqlite3_stmt* stmt = nullptr;
        bool busy = false;
        quint64 last_use = 0;
        Shape shape;
    };

    // Enough for every lookup a screen repeats; a program that runs more distinct texts
    // only prepares again the ones it evicted.
    static constexpr int kCachedStatements = 64;

    void run_one(sqlite3_stmt* stmt, const QVariantList& params, Run& run, Shape* shape = nullptr)
    {
        check_write_barrier(!sqlite3_stmt_readonly(stmt));
        run.bound += bind(stmt, params, run.bound, run.bound_bytes);
        Recordset rows = step_all(stmt, run.first_rows.is_open() ? nullptr : run.expressions, shape);
        // As the server reports a batch: the rows of its last data-changing statement.
        if (sqlite3_stmt_readonly(stmt) == 0)
            run.changes = sqlite3_changes(m_db);
        if (!run.first_rows.is_open() && rows.field_count() > 0)
            run.first_rows = rows;
        if (changes_schema(stmt))
            forget_statements();
    }

    // Several statements in one text run whole or not at all: a failure in the third leaves
    // nothing of the first two behind, in a transaction or outside one.
    void run_batch(const QString& text, const QVariantList& params, Run& run, Deadline& deadline)
    {
        const QByteArray utf8 = text.toUtf8();
        const char* tail = utf8.constData();
        const char* end = tail + utf8.size();
        bool savepoint = false;
        try {
            while (tail < end) {
                sqlite3_stmt* stmt = nullptr;
                const char* next = nullptr;
                if (sqlite3_prepare_v2(m_db, tail, int(end - tail), &stmt, &next) != SQLITE_OK)
                    throw error();
                Statement guard(stmt);
                if (next <= tail) // cannot happen once NULs are refused; never loop on it
                    throw Error(-1, kSource, QStringLiteral("O comando SQL não pôde ser lido até o fim."));
                tail = next;
                if (!stmt)
                    continue; // blanks or a comment
                if (!savepoint && !blank(tail, end)) {
                    run_plain("SAVEPOINT coletor_lote");
                    savepoint = true;
                }
                run_one(stmt, params, run);
            }
        } catch (...) {
            if (savepoint) {
                deadline.disarm();
                sqlite3_exec(m_db, "ROLLBACK TO coletor_lote; RELEASE coletor_lote", nullptr, nullptr, nullptr);
            }
            throw;
        }
        if (savepoint)
            run_plain("RELEASE coletor_lote");
    }

    // Whether only blanks and comments are left, that is the text held a single statement.
    bool blank(const char* tail, const char* end)
    {
        while (tail < end) {
            sqlite3_stmt* stmt = nullptr;
            const char* next = nullptr;
            if (sqlite3_prepare_v2(m_db, tail, int(end - tail), &stmt, &next) != SQLITE_OK)
                return false;
            sqlite3_finalize(stmt);
            if (stmt || next <= tail)
                return false;
            tail = next;
        }
        return true;
    }

    static bool changes_schema(sqlite3_stmt* stmt)
    {
        if (sqlite3_stmt_readonly(stmt))
            return false;
        const char* sql = sqlite3_sql(stmt);
        while (sql && (*sql == ' ' || *sql == '\n' || *sql == '\t' || *sql == '\r'))
            ++sql;
        return sql
            && (sqlite3_strnicmp(sql, "CREATE", 6) == 0 || sqlite3_strnicmp(sql, "DROP", 4) == 0
                || sqlite3_strnicmp(sql, "ALTER", 5) == 0);
    }

    // The statement of a single-statement text, prepared once; nullptr for a text of several
    // statements (or one that fails to prepare: run_batch reports why).
    std::shared_ptr<Cached> cached_statement(const QString& text)
    {
        const auto it = m_statements.constFind(text);
        if (it != m_statements.constEnd()) {
            if ((*it)->busy)
                return nullptr;
            (*it)->last_use = ++m_uses;
            return *it;
        }
        const QByteArray utf8 = text.toUtf8();
        const char* end = utf8.constData() + utf8.size();
        sqlite3_stmt* stmt = nullptr;
        const char* next = nullptr;
        if (sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &stmt, &next)
                != SQLITE_OK
            || !stmt) {
            sqlite3_finalize(stmt);
            return nullptr;
        }
        if (!blank(next, end)) {
            sqlite3_finalize(stmt);
            return nullptr;
        }
        if (m_statements.size() >= kCachedStatements)
            evict_one();
        auto cached = std::make_shared<Cached>(Cached { stmt, false, ++m_uses, {} });
        m_statements.insert(text, cached);
        return cached;
    }

    void evict_one()
    {
        auto oldest = m_statements.end();
        for (auto it = m_statements.begin(); it != m_statements.end(); ++it)
            if (!(*it)->busy && (oldest == m_statements.end() || (*it)->last_use < (*oldest)->last_use))
                oldest = it;
        if (oldest == m_statements.end())
            return;
        sqlite3_finalize((*oldest)->stmt);
        m_statements.erase(oldest);
    }

    // After a change of the schema through this connection. SQLite itself prepares a cached
    // statement again when another connection changes the schema; dropping ours as well keeps
    // statements on dropped tables from lingering.
    void forget_statements()
    {
        forget_translations();
        for (auto it = m_statements.begin(); it != m_statements.end();) {
            if ((*it)->busy) {
                ++it;
                continue;
            }
            sqlite3_finalize((*it)->stmt);
            it = m_statements.erase(it);
        }
    }

    static int progress(void* self)
    {
        auto* c = static_cast<SqliteConnection*>(self);
        if (c->m_limit_ms > 0 && c->m_timer.elapsed() > c->m_limit_ms) {
            c->m_timed_out = true;
            return 1;
        }
        return 0;
    }

    // The translation of a text already run is looked up, not made again. Bounded: a
    // program that builds texts with values in them would otherwise grow it without end.
    const Translation& translated(const QString& sql)
    {
        const auto it = m_translations.constFind(sql);
        if (it != m_translations.constEnd())
            return it.value();
        // Translations depend on the declared column types. Reading the schema's version
        // takes a read of the file's header, far dearer than a cached lookup, so it is read
        // only when a text must be translated; a schema changed through this connection or
        // seen by a kept statement (forget_translations) empties the cache.
        const qint64 cookie = schema_version();
        if (cookie != m_schema_cookie) {
            m_schema = read_schema_types(m_db);
            m_schema_cookie = cookie;
            m_translations.clear();
        }
        Translation translation;
        translation.text = translate_tsql(sql, &m_schema, &translation.columns);
        if (m_translations.size() >= kTranslations)
            m_translations.clear();
        return *m_translations.insert(sql, std::move(translation));
    }

    void forget_translations()
    {
        m_translations.clear();
        m_schema_cookie = -1;
    }
    static constexpr int kTranslations = 2000;

    // The main and temporary schemas' version numbers in one value, read through two
    // statements kept prepared.
    qint64 schema_version()
    {
        const auto read = [this](sqlite3_stmt*& stmt, const char* sql) -> qint64 {
            if (!stmt && sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
                sqlite3_finalize(stmt);
                stmt = nullptr;
                return -1;
            }
            const qint64 value = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
            sqlite3_reset(stmt);
            return value;
        };
        return (read(m_main_version, "PRAGMA main.schema_version") << 32)
            ^ read(m_temp_version, "PRAGMA temp.schema_version");
    }

    int bind(sqlite3_stmt* stmt, const QVariantList& params, int offset, QVarLengthArray<QByteArray, 8>& held)
    {
        const auto bind_text = [&](int index, const QString& text) {
            held.append(text.toUtf8());
            return sqlite3_bind_text(stmt, index, held.back().constData(), int(held.back().size()), SQLITE_STATIC);
        };
        const int count = sqlite3_bind_parameter_count(stmt);
        for (int i = 0; i < count; ++i) {
            if (offset + i >= params.size())
                throw Error(-1, kSource, QStringLiteral("Faltam valores para os parâmetros do comando."));
            const QVariant& v = params[offset + i];
            int rc = SQLITE_OK;
            if (!v.isValid() || v.isNull()) {
                rc = sqlite3_bind_null(stmt, i + 1);
            } else {
                switch (v.metaType().id()) {
                case QMetaType::Bool:
                    rc = sqlite3_bind_int(stmt, i + 1, v.toBool() ? 1 : 0);
                    break;
                case QMetaType::Int:
                case QMetaType::UInt:
                case QMetaType::Short:
                case QMetaType::UShort:
                case QMetaType::LongLong:
                case QMetaType::ULongLong:
                case QMetaType::Long:
                    rc = sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
                    break;
                case QMetaType::Double:
                case QMetaType::Float:
                    rc = sqlite3_bind_double(stmt, i + 1, v.toDouble());
                    break;
                case QMetaType::QDateTime:
                    rc = bind_text(i + 1, datetime_to_text(v.toDateTime()));
                    break;
                case QMetaType::QDate:
                    rc = bind_text(i + 1, datetime_to_text(QDateTime(v.toDate(), QTime(0, 0))));
                    break;
                case QMetaType::QByteArray: {
                    held.append(v.toByteArray());
                    rc = sqlite3_bind_blob(stmt, i + 1, held.back().constData(), int(held.back().size()),
                                           SQLITE_STATIC);
                    break;
                }
                default:
                    rc = bind_text(i + 1, v.toString());
                    break;
                }
            }
            if (rc != SQLITE_OK)
                throw error();
        }
        return count;
    }

    // The columns are read after the first step: a statement prepared before a change of the
    // schema is prepared again by that step, and may then have other columns. `shape`: that of
    // a kept statement, read once and then taken as it is while it still holds.
    Recordset step_all(sqlite3_stmt* stmt, const ResultTypes* expressions, Shape* shape)
    {
        std::optional<Shape> fresh; // only for a statement that is not kept
        const Shape* columns = nullptr;
        QList<QVariantList> rows;
        for (bool first = true;; first = false) {
            const int rc = sqlite3_step(stmt);
            if (rc != SQLITE_DONE && rc != SQLITE_ROW)
                throw error();
            if (first) {
                Shape& target = shape ? *shape : fresh.emplace();
                if (!shape || !still_holds(*shape, stmt, expressions))
                    read_shape(target, stmt, expressions);
                columns = &target;
            }
            if (rc == SQLITE_DONE)
                break;
            // Each row is built where it stays, not built aside and moved in.
            const qsizetype count = columns->kinds.size();
            QVariantList& row = rows.emplaceBack();
            row.reserve(count);
            for (qsizetype i = 0; i < count; ++i)
                row.emplaceBack(read_value(stmt, int(i), columns->kinds[i], columns->typed[i]));
        }
        const qsizetype count = columns->kinds.size();
        if (count == 0)
            return {};
        // Only an expression column's type can change from one result to the next; the list
        // of the last result is shared until one does.
        QList<QMetaType> types = columns->types;
        for (qsizetype i = 0; i < count; ++i) {
            if (columns->kinds[i] != ColumnKind::Unknown)
                continue;
            QMetaType type = meta_of(ColumnKind::Unknown);
            if (columns->typed[i] == ResultType::DateTime)
                type = QMetaType::fromType<QDateTime>();
            // An expression column takes the type of its first value that is not NULL.
            for (const QVariantList& row : std::as_const(rows))
                if (!row[i].isNull()) {
                    type = row[i].metaType();
                    break;
                }
            if (types.at(i) != type)
                types[i] = type;
        }
        if (shape)
            shape->types = types;
        return Recordset(columns->fields, std::move(types), std::move(rows));
    }

    static bool still_holds(const Shape& shape, sqlite3_stmt* stmt, const ResultTypes* expressions)
    {
        return shape.prepared == sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_REPREPARE, 0)
            && shape.typed_by_translation == (expressions != nullptr)
            && (!expressions || *expressions == shape.expressions) && shape.kinds.size() == sqlite3_column_count(stmt);
    }

    static void read_shape(Shape& shape, sqlite3_stmt* stmt, const ResultTypes* expressions)
    {
        const int columns = sqlite3_column_count(stmt);
        shape.prepared = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_REPREPARE, 0);
        shape.typed_by_translation = expressions != nullptr;
        shape.expressions = expressions ? *expressions : ResultTypes();
        shape.kinds.clear();
        shape.typed.clear();
        shape.types.clear();
        QStringList names;
        for (int i = 0; i < columns; ++i) {
            names << QString::fromUtf8(sqlite3_column_name(stmt, i));
            const ColumnKind kind = kind_of_decltype(sqlite3_column_decltype(stmt, i));
            shape.kinds << kind;
            // Columns counted differently than the translation saw them: unknown.
            const bool known = expressions && expressions->size() == columns;
            shape.typed << (known ? expressions->at(i) : ResultType::Unknown);
            shape.types << meta_of(kind);
        }
        shape.fields = std::make_shared<const Recordset::Fields>(std::move(names));
    }

    // The few fixed statements of transaction control, prepared once and kept: a terminal's
    // step opens and ends a transaction around a handful of statements, and parsing the two
    // again every time cost about as much as one of them.
    void run_plain(const char* sql)
    {
        wait_for_writers(command_timeout());
        const auto waited = qScopeGuard([this] { finish_wait(); });
        sqlite3_stmt*& stmt = m_plain[sql];
        if (!stmt && sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
            sqlite3_finalize(stmt);
            stmt = nullptr;
            throw error();
        }
        if (const int rc = sqlite3_step(stmt); rc != SQLITE_DONE && rc != SQLITE_ROW) {
            // Read before the reset, which clears the statement's error.
            const Error failure = error();
            sqlite3_reset(stmt);
            throw failure;
        }
        sqlite3_reset(stmt);
    }

    Error error()
    {
        if (m_timed_out) {
            m_timed_out = false;
            return Error(-2147217871, kSource, QStringLiteral("Tempo limite da consulta esgotado."));
        }
        const int code = sqlite3_extended_errcode(m_db);
        if ((code & 0xff) == SQLITE_BUSY)
            return Error(code, kSource, busy_description(int(m_busy_limit_ms / 1000)));
        return Error(code, kSource, QString::fromUtf8(sqlite3_errmsg(m_db)));
    }

    sqlite3* m_db;
    QHash<QString, Translation> m_translations;
    QHash<QString, std::shared_ptr<Cached>> m_statements; // by translated text
    quint64 m_uses = 0;
    SchemaTypes m_schema;
    qint64 m_schema_cookie = -1;
    std::map<std::string_view, sqlite3_stmt*> m_plain; // by the text, a literal of this file
    sqlite3_stmt* m_main_version = nullptr;
    sqlite3_stmt* m_temp_version = nullptr;
    QElapsedTimer m_timer;
    qint64 m_limit_ms = 0;
    bool m_timed_out = false;
    QElapsedTimer m_busy_timer;
    qint64 m_busy_limit_ms = 0;
    bool m_waiting = false; // the observer was told of a wait that has not ended yet
};

} // namespace

// SQLite's own text never says which system call failed, nor why. SQLite keeps that reason only
// for an I/O error or a file it could not open, and keeps it until the next one.
// SQLite keeps the error number for the connection only on some paths (not for a failed commit,
// where a size limit or a full disk shows), so each file's own is asked too: the database's,
// then its log's.
int system_errno(sqlite3* db)
{
    if (const int code = sqlite3_system_errno(db); code != 0)
        return code;
    int code = 0;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_LAST_ERRNO, &code) == SQLITE_OK && code != 0)
        return code;
    sqlite3_file* log = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) == SQLITE_OK && log && log->pMethods
        && log->pMethods->xFileControl(log, SQLITE_FCNTL_LAST_ERRNO, &code) == SQLITE_OK)
        return code;
    return 0;
}

QString read_only_folder_text(const QString& folder)
{
    return QStringLiteral("A pasta %1 não permite gravação, e o banco de dados embutido precisa criar nela os seus "
                          "arquivos de apoio (-wal e -shm)")
        .arg(folder);
}

QString failure_text(sqlite3* db, int rc)
{
    if (!db)
        return QString::fromUtf8(sqlite3_errstr(rc));
    // SQLite knows that the folder, not the file, refuses the write (the -wal and -shm cannot be
    // made there) but says "attempt to write a readonly database", which sends the reader to a
    // file that may well be writable, and keeps no errno: the folder is named, and the system's
    // answer for it asked again.
    if (rc == SQLITE_READONLY_DIRECTORY) {
        const QString folder = QFileInfo(QString::fromUtf8(sqlite3_db_filename(db, "main"))).absolutePath();
        if (::access(QFile::encodeName(folder).constData(), W_OK) != 0) {
            QString text = read_only_folder_text(folder);
            text[0] = text[0].toLower();
            return QStringLiteral("%1 (%2)").arg(text, QString::fromLocal8Bit(std::strerror(errno)));
        }
    }
    const QString text = QString::fromUtf8(sqlite3_errmsg(db));
    const int base = rc & 0xff;
    const int system = base == SQLITE_IOERR || base == SQLITE_CANTOPEN ? system_errno(db) : 0;
    if (system == 0)
        return text;
    return QStringLiteral("%1 (%2)").arg(text, QString::fromLocal8Bit(std::strerror(system)));
}

namespace {

// Only a file that is not there is called missing: one that cannot be looked at (in a folder the
// user may not enter) is left to the open, which names the system's reason.
bool is_missing(const QString& path)
{
    struct stat info
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

} // namespace

QString busy_description(int seconds)
{
    return QStringLiteral("O banco de dados está ocupado por outro terminal, que está gravando nele. Esta operação "
                          "aguardou %1 s e não foi feita; aguarde o outro terminal concluir e tente de novo.")
        .arg(seconds);
}

std::unique_ptr<Connection> open_embedded(const QString& path, EmbeddedOpen mode, int connection_timeout_seconds)
{
    const bool memory = path == QStringLiteral(":memory:");
    const bool read_only = mode == EmbeddedOpen::ReadOnly;
    if (!memory && mode != EmbeddedOpen::CreateIfMissing && is_missing(path))
        throw Error(-1, kSource, QStringLiteral("O arquivo do banco de dados embutido não existe: %1").arg(path));
    sqlite3* db = nullptr;
    int flags = (read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    if (mode == EmbeddedOpen::CreateIfMissing)
        flags |= SQLITE_OPEN_CREATE;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString text = failure_text(db, rc);
        sqlite3_close_v2(db);
        throw Error(rc, kSource,
                    QStringLiteral("Não foi possível abrir o banco de dados embutido %1: %2").arg(path, text));
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, connection_timeout_seconds * 1000);
    if (!memory && !read_only) {
        // WAL lets readers on other terminals go on while one terminal writes.
        sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    }
    install_tsql_functions(db);
    // Reading something proves the file is a database before anyone relies on it.
    if (const int check = sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
        check != SQLITE_OK) {
        const QString text = QString::fromUtf8(sqlite3_errmsg(db));
        const QString failure = failure_text(db, check);
        sqlite3_close_v2(db);
        // Only SQLite's own verdict on the file's content makes it no database. A file another
        // program holds locked is a sound one, and so is a file that could not be read (an I/O
        // error, a full disk, a file-size limit on the -shm it needs): those say why.
        const int base = check & 0xff;
        if (base == SQLITE_BUSY || base == SQLITE_LOCKED)
            throw Error(check, kSource,
                        QStringLiteral("O banco de dados %1 está bloqueado por outro programa: %2").arg(path, text));
        if (base == SQLITE_NOTADB || base == SQLITE_CORRUPT)
            throw Error(-1, kSource, QStringLiteral("O arquivo %1 não é um banco de dados válido: %2").arg(path, text));
        throw Error(check, kSource,
                    QStringLiteral("Não foi possível abrir o banco de dados embutido %1: %2").arg(path, failure));
    }
    return std::make_unique<SqliteConnection>(db, connection_timeout_seconds);
}

sqlite3* sqlite_handle(Connection& connection)
{
    auto* embedded = dynamic_cast<SqliteConnection*>(&connection);
    return embedded ? embedded->handle() : nullptr;
}

} // namespace platform::db
