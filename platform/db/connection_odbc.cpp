/*
 * Wraps a Qt QODBC connection, registered under a name unique to each object, in the Connection
 * interface. The constructor opens it and runs the session statements. Statements and procedure
 * calls are prepared with positional placeholders, and each result is read whole into a Recordset,
 * with NULLs typed and GUID columns put in canonical form. The free functions at the end turn a
 * connection text into ODBC attributes and open the connection.
 */
#include "platform/db/connection_odbc.h"

#include "platform/Error.h"
#include "platform/db/values.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <algorithm>

namespace platform::db {

namespace {

const QString kSource = QStringLiteral("ODBC");
constexpr int kSqlGuid = -11; // SQL_GUID of the ODBC headers

Error error_of(const QSqlError& e)
{
    // A native code that is not numeric becomes -1. The database's own text is preferred to the
    // driver's combined text.
    bool ok = false;
    const int native = e.nativeErrorCode().toInt(&ok);
    QString text = e.databaseText().trimmed();
    if (text.isEmpty())
        text = e.text().trimmed();
    return Error(ok ? native : -1, kSource, text);
}

// Statements that only read; anything else counts as a change for the write barrier.
bool reads_only(const QString& sql)
{
    // Only the first space-separated word is looked at. "SELECT a INTO t FROM b" counts as a
    // change, and an empty text counts as a read.
    const QString head = sql.trimmed().section(u' ', 0, 0).toUpper();
    return (head == QStringLiteral("SELECT") && !sql.contains(QStringLiteral(" INTO "), Qt::CaseInsensitive))
        || head.isEmpty();
}

QVariant read_value(const QVariant& raw, const QSqlField& field)
{
    // A NULL becomes a typed null of the field's type, so is_null holds for it, as it does with
    // the embedded backend.
    if (raw.isNull())
        return null_of(field.metaType());
    // A GUID column's text is replaced by canonical_guid's form when that function accepts it;
    // otherwise the raw value is kept.
    if (field.typeID() == kSqlGuid)
        if (auto guid = canonical_guid(raw.toString()))
            return QVariant(*guid);
    return raw;
}

class OdbcConnection final : public Connection
{
public:
    // A fresh UUID in the name lets several connections live at once in Qt's process-wide registry
    // of named databases.
    OdbcConnection(const QString& attributes, int connection_timeout_seconds)
        : Connection(connection_timeout_seconds)
        , m_name(QStringLiteral("coletor-odbc-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_name);
        if (!db.isValid())
            throw Error(-1, kSource, QStringLiteral("O driver ODBC do Qt não está instalado."));
        db.setDatabaseName(attributes);
        db.setConnectOptions(
            QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_CONNECTION_TIMEOUT=%1").arg(connection_timeout_seconds));
        if (!db.open()) {
            // The error is taken before the handle is dropped, and the local copy is cleared
            // before removeDatabase, which Qt refuses to do cleanly while a QSqlDatabase copy is
            // still alive.
            const Error e = error_of(db.lastError());
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_name);
            throw e;
        }
        const auto dbms = db.driver()->dbmsType();
        // Sybase counts as SQL Server here, both for the session statements and for the OBJECT_ID
        // lookup in do_has_table.
        m_sql_server = dbms == QSqlDriver::MSSqlServer || dbms == QSqlDriver::Sybase;
        for (const QString& statement : odbc_session_statements(m_sql_server)) {
            QSqlQuery query(db);
            if (!query.exec(statement)) {
                const Error e = error_of(query.lastError());
                // The query, then the connection, are released before the name is removed, for the
                // same reason as above.
                query = QSqlQuery();
                db.close();
                db = QSqlDatabase();
                QSqlDatabase::removeDatabase(m_name);
                throw e;
            }
        }
    }

    // The inner scope destroys the db copy before removeDatabase. A transaction left open is
    // rolled back before the close.
    ~OdbcConnection() override
    {
        {
            QSqlDatabase db = database();
            if (m_in_transaction)
                db.rollback();
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }

    Backend backend() const override { return Backend::Odbc; }
    bool in_transaction() const override { return m_in_transaction; }

protected:
    Recordset do_execute(const QString& sql, qint64* rows_affected, const QVariantList& params,
                         int /*timeout_seconds*/) override
    {
        // The write barrier is consulted before anything is prepared, so a refused change never
        // reaches the server.
        check_write_barrier(!reads_only(sql));
        QSqlQuery query(database());
        query.setForwardOnly(true);
        if (!query.prepare(sql))
            throw error_of(query.lastError());
        for (const QVariant& v : params)
            query.addBindValue(v);
        if (!query.exec())
            throw error_of(query.lastError());
        // The timeout argument is ignored; only the connection-level ODBC options apply.
        if (rows_affected)
            *rows_affected = query.numRowsAffected();
        return read_all(query);
    }

    Recordset do_call_procedure(const QString& name, QList<Parameter>& parameters, int /*timeout_seconds*/) override
    {
        // Example: parameters {ReturnValue, In a, Output b} for p give "{? = CALL p(?, ?)}". The
        // return value has no mark of its own, because the escape's leading "?" stands for it.
        QStringList marks;
        bool has_return = false;
        for (const Parameter& p : parameters) {
            if (p.direction == ParameterDirection::ReturnValue)
                has_return = true;
            else
                marks << QStringLiteral("?");
        }
        const QString call = (has_return ? QStringLiteral("{? = CALL %1(%2)}") : QStringLiteral("{CALL %1(%2)}"))
                                 .arg(name, marks.join(QStringLiteral(", ")));
        QSqlQuery query(database());
        query.setForwardOnly(true);
        if (!query.prepare(call))
            throw error_of(query.lastError());
        // Example: {In a, ReturnValue} gives order {1, 0}, so the return value is bound to the
        // escape's first placeholder.
        QList<int> order; // parameter index for each placeholder, the return value first
        for (int i = 0; i < parameters.size(); ++i)
            if (parameters[i].direction == ParameterDirection::ReturnValue)
                order.prepend(i);
            else
                order.append(i);
        for (int i : order) {
            const Parameter& p = parameters[i];
            QSql::ParamType type = QSql::In;
            if (p.direction == ParameterDirection::Output || p.direction == ParameterDirection::ReturnValue)
                type = QSql::Out;
            else if (p.direction == ParameterDirection::InputOutput)
                type = QSql::InOut;
            // An unset value is bound as a null of the parameter's type, so the driver still
            // learns the type, which matters for outputs.
            QVariant value = p.value.isValid() ? p.value : QVariant(p.type);
            query.addBindValue(value, type);
        }
        if (!query.exec())
            throw error_of(query.lastError());
        Recordset result = read_all(query);
        // boundValue is indexed by placeholder slot, not by parameter index; order maps one to the
        // other. Outputs are read after the result rows have been drawn.
        for (int slot = 0; slot < order.size(); ++slot) {
            Parameter& p = parameters[order[slot]];
            if (p.direction != ParameterDirection::Input)
                p.value = query.boundValue(slot);
        }
        return result;
    }

    bool do_has_table(const QString& name) override
    {
        if (!m_sql_server) {
            // Another database behind the driver: its catalogue through ODBC.
            const QStringList tables = database().tables(QSql::Tables);
            return std::any_of(tables.begin(), tables.end(),
                               [&](const QString& t) { return t.compare(name, Qt::CaseInsensitive) == 0; });
        }
        // OBJECT_ID answers NULL for a missing table instead of failing, so a transaction
        // the caller holds open is never doomed by the question.
        QSqlQuery query(database());
        query.setForwardOnly(true);
        if (!query.prepare(QStringLiteral("SELECT OBJECT_ID(?, 'U')")))
            throw error_of(query.lastError());
        query.addBindValue(name);
        if (!query.exec())
            throw error_of(query.lastError());
        // No row, or a NULL id, means no such user table.
        return query.next() && !query.value(0).isNull();
    }

    void do_begin() override
    {
        if (!database().transaction())
            throw error_of(database().lastError());
        // The flag changes only after the driver succeeds, so a failed begin, commit or rollback
        // leaves it as it was.
        m_in_transaction = true;
    }

    void do_commit() override
    {
        if (!database().commit())
            throw error_of(database().lastError());
        m_in_transaction = false;
    }

    void do_rollback() override
    {
        if (!database().rollback())
            throw error_of(database().lastError());
        m_in_transaction = false;
    }

private:
    // Passing false keeps the lookup from reopening a closed connection.
    QSqlDatabase database() const { return QSqlDatabase::database(m_name, false); }

    static Recordset read_all(QSqlQuery& query)
    {
        // A statement without a result set gives a default, closed recordset.
        if (!query.isSelect())
            return {};
        const QSqlRecord record = query.record();
        QStringList names;
        QList<QMetaType> types;
        for (int i = 0; i < record.count(); ++i) {
            names << record.fieldName(i);
            types << record.field(i).metaType();
        }
        QList<QVariantList> rows;
        while (query.next()) {
            QVariantList row;
            row.reserve(record.count());
            for (int i = 0; i < record.count(); ++i)
                row << read_value(query.value(i), record.field(i));
            rows << std::move(row);
        }
        // An error raised while fetching is thrown, so a partly read result is never returned as
        // complete.
        if (query.lastError().isValid())
            throw error_of(query.lastError());
        return Recordset(std::move(names), std::move(types), std::move(rows));
    }

    QString m_name;
    bool m_in_transaction = false;
    bool m_sql_server = false;
};

} // namespace

QString odbc_connection_string(const ConnectionText& text)
{
    QStringList parts;
    // A text with a Driver key passes every item except Provider on as an attribute.
    if (text.contains(QStringLiteral("Driver"))) {
        for (const auto& [key, value] : text.items())
            if (key.compare(QStringLiteral("Provider"), Qt::CaseInsensitive) != 0)
                parts << key + u'=' + odbc_quote(value);
        return parts.join(u';');
    }
    // A SQL Server entry: "host", "host,port" or "host\instance" as the suite writes it.
    QString server = text.value(QStringLiteral("Data Source"));
    QString port;
    // Example: "srv,1433" gives Server=srv and Port=1433. "srv\inst" has no comma and goes to
    // Server whole.
    if (const qsizetype comma = server.indexOf(u','); comma >= 0) {
        port = server.mid(comma + 1).trimmed();
        server = server.left(comma).trimmed();
    }
    parts << QStringLiteral("Driver=") + odbc_quote(QStringLiteral("FreeTDS"));
    parts << QStringLiteral("Server=") + odbc_quote(server);
    if (!port.isEmpty())
        parts << QStringLiteral("Port=") + odbc_quote(port);
    parts << QStringLiteral("Database=") + odbc_quote(text.value(QStringLiteral("Initial Catalog")));
    parts << QStringLiteral("UID=") + odbc_quote(text.value(QStringLiteral("User ID")));
    parts << QStringLiteral("PWD=") + odbc_quote(text.value(QStringLiteral("Password")));
    parts << QStringLiteral("TDS_Version=7.4");
    parts << QStringLiteral("ClientCharset=UTF-8");
    return parts.join(u';');
}

QStringList odbc_session_statements(bool sql_server)
{
    // Only SQL Server needs the DATEFORMAT and NOCOUNT settings described in the header.
    if (!sql_server)
        return {};
    return { QStringLiteral("SET DATEFORMAT ymd"), QStringLiteral("SET NOCOUNT OFF") };
}

std::unique_ptr<Connection> open_odbc(const ConnectionText& text, int connection_timeout_seconds)
{
    // Any failure to open or to set up the session is thrown from the constructor, so no
    // connection is returned.
    return std::make_unique<OdbcConnection>(odbc_connection_string(text), connection_timeout_seconds);
}

} // namespace platform::db
