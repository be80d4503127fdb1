#include "platform/db/Connection.h"

#include "platform/Error.h"
#include "platform/db/ConnectionText.h"
#include "platform/db/connection_odbc.h"
#include "platform/db/connection_sqlite.h"

namespace platform::db {

namespace {
const QString kEmbeddedPrefix = QStringLiteral("embedded:");
const QString kSource = QStringLiteral("platform.db.Connection");
const QString kBarrier = QStringLiteral(
    "A operação em andamento foi desfeita por uma falha anterior; nenhuma gravação é permitida até que ela termine.");
const QString kUndone = QStringLiteral("A operação foi desfeita e nada foi gravado.");

LockWaitObserver& observer()
{
    static LockWaitObserver value;
    return value;
}
} // namespace

void set_lock_wait_observer(LockWaitObserver observer_)
{
    observer() = std::move(observer_);
}

const LockWaitObserver& lock_wait_observer()
{
    return observer();
}

Connection::Connection(int connection_timeout_seconds)
    : m_connection_timeout(connection_timeout_seconds)
    , m_procedures(ProcedureRegistry::defaults())
{
}

Connection::~Connection() = default;

std::unique_ptr<Connection> Connection::open(const QString& connection_text, int connection_timeout_seconds)
{
    const ConnectionText text = ConnectionText::parse(connection_text);
    const QString source = text.value(QStringLiteral("Data Source"));
    std::unique_ptr<Connection> opened = source.startsWith(kEmbeddedPrefix, Qt::CaseInsensitive)
        ? open_embedded(source.mid(kEmbeddedPrefix.size()), EmbeddedOpen::Existing, connection_timeout_seconds)
        : open_odbc(text, connection_timeout_seconds);
    opened->m_connection_text = connection_text;
    return opened;
}

std::unique_ptr<Connection> Connection::open_again(int connection_timeout_seconds) const
{
    if (m_connection_text.isEmpty())
        throw Error(-1, kSource,
                    QStringLiteral("Esta conexão não guarda os dados de acesso para abrir uma segunda conexão."));
    ConnectionText text = ConnectionText::parse(m_connection_text);
    text.set(QStringLiteral("Persist Security Info"), QStringLiteral("False"));
    std::unique_ptr<Connection> second = open(text.to_string(), connection_timeout_seconds);
    second->m_connection_text.clear(); // short-lived: nothing opens a third from it
    return second;
}

Recordset Connection::execute(const QString& sql, qint64* rows_affected, const QVariantList& params)
{
    // The embedded engine stops reading at a NUL and would run only the text before it; the
    // server's driver cuts it short as well. Nothing of such a text may run.
    if (sql.contains(QChar(0)))
        throw Error(-1, kSource, QStringLiteral("O comando SQL contém um caractere nulo e não foi executado."));
    return do_execute(sql, rows_affected, params, m_command_timeout);
}

bool Connection::has_table(const QString& name)
{
    const QString key = name.trimmed().toLower();
    if (const auto known = m_tables.constFind(key); known != m_tables.constEnd())
        return *known;
    const bool exists = do_has_table(name.trimmed());
    m_tables.insert(key, exists);
    return exists;
}

Recordset Connection::call_procedure(const QString& name, QList<Parameter>& parameters, int timeout_seconds)
{
    // A procedure may write; the barrier cannot look inside it.
    check_write_barrier(true);
    return do_call_procedure(name, parameters, timeout_seconds);
}

void Connection::begin()
{
    do_begin();
}

void Connection::commit()
{
    do_commit();
}

void Connection::rollback()
{
    do_rollback();
}

void Connection::check_write_barrier(bool changes_data) const
{
    if (changes_data && !m_write_barrier.isEmpty())
        throw Error(-1, kSource, m_write_barrier);
}

void NestedTransaction::set_held(int levels)
{
    m_held = levels;
    if (m_held > 0)
        m_connection.set_write_barrier(kBarrier);
    else
        m_connection.clear_write_barrier();
}

void NestedTransaction::begin()
{
    if (m_held > 0) {
        // Part of an operation already undone: there is nothing to join and nothing may be written.
        set_held(m_held + 1);
        return;
    }
    if (m_depth == 0)
        m_connection.begin();
    ++m_depth;
}

void NestedTransaction::commit(const QString& source)
{
    if (m_held > 0) {
        set_held(m_held - 1);
        if (m_held == 0)
            throw Error(-1, source, kUndone);
        return;
    }
    if (m_depth == 1)
        m_connection.commit(); // a failure leaves the level open for the caller's roll-back
    if (m_depth > 0)
        --m_depth;
}

void NestedTransaction::rollback()
{
    if (m_held > 0) {
        set_held(m_held - 1);
        return;
    }
    const int levels = m_depth;
    if (levels == 0)
        return;
    m_depth = 0;
    // The levels above this one are still running, whatever the roll-back itself reports.
    set_held(levels - 1);
    m_connection.rollback();
}

void NestedTransaction::end_all() noexcept
{
    m_depth = 0;
    set_held(0);
    try {
        if (m_connection.in_transaction())
            m_connection.rollback();
    } catch (...) {
        // The connection itself failed; the transaction dies with it.
    }
}

TransactionGuard::TransactionGuard(Connection& connection)
    : m_nested(connection.nested())
{
    m_nested.begin();
}

TransactionGuard::~TransactionGuard()
{
    if (!m_open)
        return;
    try {
        m_nested.rollback();
    } catch (...) {
        // Already unwinding or ending the block: the roll-back's own failure has nowhere to go.
    }
}

void TransactionGuard::commit()
{
    // A commit that fails at the database leaves the level open, and the destructor rolls it back.
    m_nested.commit(QStringLiteral("platform.db.TransactionGuard"));
    m_open = false;
}

} // namespace platform::db
