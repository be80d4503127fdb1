// Builds the embedded demo database: the schema and a small plant to walk through.
#include "database/EmbeddedFile.h"
#include "database/Schema.h"
#include "platform/Error.h"
#include "platform/db/connection_sqlite.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTextStream>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// A step that failed: the reason the user reads.
struct Failure
{
    QString reason;
};

QString system_reason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// `text` with the system's own reason after it, where a system call failed: under a size limit
// SQLite says only "disk I/O error", the system "File too large".
QString with_system_reason(QString text, sqlite3* db)
{
    if (const int code = db ? platform::db::system_errno(db) : 0; code != 0) {
        const QString system = system_reason(code);
        if (!text.contains(system))
            text += QStringLiteral(": ") + system;
    }
    return text;
}

QString sqlite_reason(sqlite3* db)
{
    return with_system_reason(QString::fromUtf8(sqlite3_errmsg(db)), db);
}

// What SQLite reports while the connection closes: sqlite3_close_v2 answers SQLITE_OK whatever
// the last checkpoint or the file's close() met, and tells those only to the error log.
struct CloseWatch
{
    bool watching = false;
    QString first_error;
};

CloseWatch close_watch;

void sqlite_log(void*, int code, const char* message)
{
    const int primary = code & 0xff;
    if (!close_watch.watching || primary == SQLITE_OK || primary == SQLITE_NOTICE || primary == SQLITE_WARNING)
        return;
    if (close_watch.first_error.isEmpty())
        close_watch.first_error = QString::fromUtf8(message);
}

void remove_with_companions(const QString& path)
{
    for (const QString& suffix : { QString(), QStringLiteral("-wal"), QStringLiteral("-shm") })
        QFile::remove(path + suffix);
}

// Closes the connection and proves the file holds everything: a close that met an error, or a
// log still holding frames after it, means the file alone is not the database. An empty log or
// a shared-memory index left behind holds nothing and goes.
void close_whole(std::unique_ptr<platform::db::Connection>& connection, const QString& path)
{
    close_watch = { true, {} };
    connection.reset();
    close_watch.watching = false;
    if (!close_watch.first_error.isEmpty())
        throw Failure { QStringLiteral("o fechamento do banco falhou: %1").arg(close_watch.first_error) };
    const QString log = path + QStringLiteral("-wal");
    if (const QFileInfo info(log); info.exists() && info.size() > 0)
        throw Failure { QStringLiteral("o registro de transações %1 ainda guarda %2 bytes depois do fechamento")
                            .arg(log)
                            .arg(info.size()) };
    QFile::remove(log);
    QFile::remove(path + QStringLiteral("-shm"));
}

// Moves every page of the log into the file and empties the log: SQLITE_OK alone is not enough,
// a reader could have kept frames back (busy), and then the file is not whole.
void checkpoint_whole(platform::db::Connection& connection)
{
    sqlite3* db = platform::db::sqlite_handle(connection);
    int frames = -1;
    int copied = -1;
    const int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &frames, &copied);
    if (rc != SQLITE_OK)
        throw Failure { sqlite_reason(db) };
    if (frames < 0 || frames != copied)
        throw Failure { QStringLiteral(
                            "o registro de transações não foi todo transferido ao arquivo (%1 de %2 páginas)")
                            .arg(copied)
                            .arg(frames) };
}

// Opens the finished file again as the terminal does (its collations and functions known) and
// reads every page of it.
void check_finished_file(const QString& path)
{
    std::unique_ptr<platform::db::Connection> connection;
    try {
        connection = platform::db::open_embedded(path, platform::db::EmbeddedOpen::Existing);
    } catch (const platform::Error& e) {
        throw Failure { e.description() };
    }
    sqlite3* db = platform::db::sqlite_handle(*connection);
    sqlite3_stmt* stmt = nullptr;
    QStringList problems;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr);
    if (rc == SQLITE_OK)
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            problems << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    const QString failure = rc == SQLITE_DONE ? QString() : sqlite_reason(db);
    sqlite3_finalize(stmt);
    if (!failure.isEmpty())
        throw Failure { QStringLiteral("a verificação do arquivo pronto falhou: %1").arg(failure) };
    if (problems != QStringList { QStringLiteral("ok") })
        throw Failure {
            QStringLiteral("o arquivo pronto está danificado: %1").arg(problems.join(QStringLiteral("; ")))
        };
    close_whole(connection, path);
}

// Builds the database in `partial` and leaves it whole there, with no log beside it.
void build(const QString& partial)
{
    std::unique_ptr<platform::db::Connection> connection;
    try {
        // create_database() in two steps, so that the handle is there to ask when the schema fails.
        connection = platform::db::open_embedded(partial, platform::db::EmbeddedOpen::CreateIfMissing);
        database::prepare_embedded(*connection, database::NewDatabase::Create);
        database::load_demo_data(*connection);
    } catch (const platform::Error& e) {
        throw Failure { with_system_reason(e.description(),
                                           connection ? platform::db::sqlite_handle(*connection) : nullptr) };
    }
    checkpoint_whole(*connection);
    close_whole(connection, partial);
    check_finished_file(partial);
}

// Puts the finished file in place unless another run has put its own there first. Atomic: a
// database is at the path whole or not at all. False with errno for any other failure.
bool move_into_place(const QString& from, const QString& to, bool* already_there)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    *already_there = false;
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST) {
        *already_there = true;
        return false;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return false;
    // A file system that cannot rename without replacing: a new link fails just as surely when
    // the name is taken.
    if (::link(source.constData(), target.constData()) == 0) {
        ::unlink(source.constData());
        return true;
    }
    *already_there = errno == EEXIST;
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    // Under a file-size limit a write then fails with "File too large", which is reported and
    // cleaned up, instead of the signal ending the tool with its partial file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    // Before SQLite starts: it only takes its log's destination then.
    sqlite3_config(SQLITE_CONFIG_LOG, sqlite_log, nullptr);

    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    const bool replace = args.contains(QStringLiteral("--replace"));
    QStringList paths = args;
    paths.removeAll(QStringLiteral("--replace"));
    if (paths.size() != 1) {
        err << "uso: make-demo-db [--replace] ARQUIVO\n";
        return 2;
    }
    const QString path = paths.first();
    if (QFile::exists(path) && !replace) {
        // Another run (a first start of the terminal at the same moment) may have made it: a
        // database of this program is kept as it is; anything else is not touched either.
        try {
            database::check_embedded_file(path);
        } catch (const platform::Error& e) {
            err << "o arquivo já existe: " << path << " (" << e.description() << ")\n";
            return 1;
        }
        err << "o banco de dados deste programa já existe e foi mantido: " << path << '\n';
        return 0;
    }
    // Each run builds its own file aside and only a whole database is moved into place, so an
    // interrupted run, or several at once, never leave a half-filled one.
    const QString partial = QStringLiteral("%1.%2-%3.partial")
                                .arg(path)
                                .arg(QCoreApplication::applicationPid())
                                .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
    try {
        build(partial);
    } catch (const Failure& failure) {
        remove_with_companions(partial);
        err << "não foi possível gravar " << path << ": " << failure.reason << '\n';
        return 1;
    }
    if (replace) {
        // The old file's log must not outlive it: it would be read into the new one.
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
        if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(path).constData()) != 0) {
            const int code = errno;
            remove_with_companions(partial);
            err << "não foi possível gravar " << path << ": " << system_reason(code) << '\n';
            return 1;
        }
        return 0;
    }
    bool already_there = false;
    if (!move_into_place(partial, path, &already_there)) {
        const int code = errno;
        remove_with_companions(partial);
        if (already_there)
            return 0; // another run finished first: its database stands
        err << "não foi possível gravar " << path << ": " << system_reason(code) << '\n';
        return 1;
    }
    return 0;
}
