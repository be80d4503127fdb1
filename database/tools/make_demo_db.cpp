// Builds the embedded demo database: the schema and a small plant to walk through.
#include "database/EmbeddedFile.h"
#include "database/Schema.h"
#include "platform/Error.h"
#include "platform/db/connection_sqlite.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTextStream>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

void remove_with_companions(const QString& path)
{
    for (const QString& suffix : { QString(), QStringLiteral("-wal"), QStringLiteral("-shm") })
        QFile::remove(path + suffix);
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
        {
            auto connection = database::create_database(partial);
            database::load_demo_data(*connection);
            // SQLite's own statement, so on the raw handle: the connection takes T-SQL only.
            sqlite3_exec(platform::db::sqlite_handle(*connection), "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr,
                         nullptr);
        }
        QFile::remove(partial + QStringLiteral("-wal"));
        QFile::remove(partial + QStringLiteral("-shm"));
        if (replace) {
            // The old file's log must not outlive it: it would be read into the new one.
            QFile::remove(path + QStringLiteral("-wal"));
            QFile::remove(path + QStringLiteral("-shm"));
            if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(path).constData()) != 0) {
                const int code = errno;
                remove_with_companions(partial);
                err << "não foi possível gravar " << path << ": " << QString::fromLocal8Bit(std::strerror(code))
                    << '\n';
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
            err << "não foi possível gravar " << path << ": " << QString::fromLocal8Bit(std::strerror(code)) << '\n';
            return 1;
        }
    } catch (const platform::Error& e) {
        remove_with_companions(partial);
        err << e.description() << '\n';
        return 1;
    }
    return 0;
}
