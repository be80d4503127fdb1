#include "database/EmbeddedFile.h"

#include "database/Schema.h"
#include "platform/Error.h"
#include "platform/db/ConnectionText.h"
#include "platform/db/connection_sqlite.h"
#include "platform/file_access.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <cerrno>
#include <cstring>
#include <sqlite3.h>
#include <sys/stat.h>

namespace database {

namespace {

const QString kSource = QStringLiteral("database.EmbeddedFile");
const QString kPrefix = QStringLiteral("embedded:");

[[noreturn]] void refuse(const QString& text)
{
    throw platform::Error(-1, kSource, text);
}

bool is_busy(int rc)
{
    const int base = rc & 0xff;
    return base == SQLITE_BUSY || base == SQLITE_LOCKED;
}

// What is known of the file without opening it: that it is there, a file, and not empty.
platform::FileAccess check_present(const QString& path)
{
    const platform::FileAccess file = platform::file_access(path);
    // Only a file that is not there is missing: one in a folder the user may not enter, or one
    // the system could not look at, is named with the system's reason.
    if (!file.exists && (file.error == ENOENT || file.error == ENOTDIR))
        refuse(QStringLiteral("O arquivo do banco de dados embutido não existe: %1").arg(path));
    if (!file.exists)
        refuse(QStringLiteral("Não foi possível abrir o banco de dados embutido %1: %2")
                   .arg(path, QString::fromLocal8Bit(std::strerror(file.error))));
    if (file.is_dir)
        refuse(QStringLiteral("%1 é uma pasta, não um arquivo de banco de dados.").arg(path));
    if (file.size == 0)
        refuse(QStringLiteral("O arquivo %1 está vazio: não é um banco de dados criado por este programa. "
                              "O arquivo não foi alterado.")
                   .arg(path));
    return file;
}

// Whether the terminal may write the file and make its -wal and -shm beside it.
void check_terminal_may_write(const QString& path, const platform::FileAccess& file)
{
    if (!file.user_may_write)
        refuse(QStringLiteral("O arquivo do banco de dados %1 não permite gravação. Peça ao administrador que "
                              "libere a gravação para este usuário.")
                   .arg(path));
    const QString folder = QFileInfo(path).absolutePath();
    if (!platform::file_access(folder).user_may_write)
        refuse(platform::db::read_only_folder_text(folder)
               + QStringLiteral(". Peça ao administrador que libere a gravação na pasta."));
}

bool is_absent(const QString& path)
{
    struct stat info
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &info) != 0 && errno == ENOENT;
}

// A file whose header says WAL (bytes 18 and 19 both 2) and that has neither -wal nor -shm
// beside it: no program has it open in WAL mode, since the first to read it makes both. A
// connection that only reads would make them as well, and could not remove them when it closes.
bool is_wal_file_alone(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(20);
    return header.size() == 20 && header[18] == 2 && header[19] == 2 && is_absent(path + QStringLiteral("-wal"))
        && is_absent(path + QStringLiteral("-shm"));
}

// The file opened for the check's one read, never for writing. A WAL file alone is read as
// immutable: SQLite then makes nothing beside it and takes no lock.
int open_for_the_check(const QString& path, sqlite3** db)
{
    if (!is_wal_file_alone(path))
        return sqlite3_open_v2(QFile::encodeName(path).constData(), db, SQLITE_OPEN_READONLY, nullptr);
    const QByteArray uri
        = "file:" + QFile::encodeName(QFileInfo(path).absoluteFilePath()).toPercentEncoding("/") + "?immutable=1";
    return sqlite3_open_v2(uri.constData(), db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
}

// Reads the version of the schema stored in the file and refuses a file that has none of ours or
// one newer than this build's.
void check_version(const QString& path, int lock_wait_ms)
{
    sqlite3* db = nullptr;
    int rc = open_for_the_check(path, &db);
    if (rc != SQLITE_OK) {
        const QString text = platform::db::failure_text(db, rc);
        sqlite3_close_v2(db);
        refuse(QStringLiteral("Não foi possível abrir o banco de dados embutido %1: %2").arg(path, text));
    }
    sqlite3_busy_timeout(db, lock_wait_ms);
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v2(db, "SELECT MAX(schv_version) FROM KYX_Schema_Version", -1, &stmt, nullptr);
    qint64 version = 0; // none of ours: no row, or a value no migration writes
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW && sqlite3_column_type(stmt, 0) == SQLITE_INTEGER)
            version = sqlite3_column_int64(stmt, 0);
    }
    const QString text = platform::db::failure_text(db, rc);
    const bool no_table = rc == SQLITE_ERROR && text.contains(QStringLiteral("no such table"));
    sqlite3_finalize(stmt);
    sqlite3_close_v2(db);

    if (is_busy(rc))
        refuse(QStringLiteral("O banco de dados %1 está bloqueado por outro programa (aguardou %2 s). Feche o "
                              "programa que o mantém aberto e tente de novo.")
                   .arg(path, QLocale(QLocale::Portuguese, QLocale::Brazil).toString(lock_wait_ms / 1000.0, 'f', 1)));
    // Only SQLite's verdict on the content makes the file no database; a read that failed for
    // another reason (an I/O error, a file-size limit on the -shm) says why below.
    if ((rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT)
        refuse(QStringLiteral("O arquivo %1 não é um banco de dados válido (%2). O arquivo não foi alterado.")
                   .arg(path, text));
    if (no_table || (rc == SQLITE_ROW && version < 1))
        refuse(QStringLiteral("O arquivo %1 não é um banco de dados deste programa (não tem o registro de versão do "
                              "esquema). O arquivo não foi alterado.")
                   .arg(path));
    if (rc != SQLITE_ROW)
        refuse(QStringLiteral("Não foi possível ler o banco de dados embutido %1: %2").arg(path, text));
    if (version > schema_version())
        refuse(newer_schema_text(path, version));
}

} // namespace

QString embedded_path(const QString& connection_text)
{
    const QString source = platform::db::ConnectionText::parse(connection_text).value(QStringLiteral("Data Source"));
    if (!source.startsWith(kPrefix, Qt::CaseInsensitive))
        return {};
    return source.mid(kPrefix.size());
}

void check_database_is_ours(const QString& path, int lock_wait_ms)
{
    check_present(path);
    check_version(path, lock_wait_ms);
}

void check_embedded_file(const QString& path, int lock_wait_ms)
{
    // The bits are judged before the file is read, so that a file the terminal could not write is
    // refused as such whatever it holds.
    check_terminal_may_write(path, check_present(path));
    check_version(path, lock_wait_ms);
}

} // namespace database
