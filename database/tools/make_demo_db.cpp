// Builds the embedded demo database: the schema and a small plant to walk through.
#include "database/Schema.h"
#include "platform/Error.h"
#include "platform/db/connection_sqlite.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <sqlite3.h>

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
    if (QFile::exists(path)) {
        if (!replace) {
            err << "o arquivo já existe: " << path << '\n';
            return 1;
        }
        for (const QString& suffix : { QString(), QStringLiteral("-wal"), QStringLiteral("-shm") })
            QFile::remove(path + suffix);
    }
    // Built aside and renamed, so an interrupted run never leaves a half-filled database.
    const QString partial = path + QStringLiteral(".partial");
    QFile::remove(partial);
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
        if (!QFile::rename(partial, path)) {
            err << "não foi possível gravar " << path << '\n';
            return 1;
        }
    } catch (const platform::Error& e) {
        QFile::remove(partial);
        err << e.description() << '\n';
        return 1;
    }
    return 0;
}
