#pragma once

#include "platform/db/Connection.h"

#include <QString>
#include <memory>

namespace database {

// The version the embedded schema reaches after every migration of this build.
int schema_version();

// Why a database of a schema `version` newer than schema_version() is refused: "O banco de dados
// <file> está na versão N do esquema, mais nova que a deste programa (M). O arquivo não foi
// alterado."
QString newer_schema_text(const QString& file, qint64 version);

// Version stored in the database (0 for a database without our version table). A read that
// fails raises, with SQLite's text and the system's reason.
int stored_version(platform::db::Connection& connection);

// Whether a database with nothing in it may receive the schema: only where the program was
// asked to create the file.
enum class NewDatabase { Refuse, Create };

// Brings an embedded database up to schema_version(), one migration per transaction. A database
// already there is only read (no write lock, so another terminal may be writing meanwhile);
// otherwise the stored version is read again inside each migration's write transaction, so
// several programs upgrading one file at once each apply a migration at most once between them. Raises, and
// changes nothing, for a database newer than this build, and for one without our version row
// unless it is empty and `fresh` allows creating it.
void upgrade(platform::db::Connection& connection, NewDatabase fresh = NewDatabase::Refuse);

// Gives an embedded connection the terminal's stored procedures.
void install_procedures(platform::db::Connection& connection);

// Everything a freshly opened embedded connection needs before the program uses it.
void prepare_embedded(platform::db::Connection& connection, NewDatabase fresh = NewDatabase::Refuse);

// A new embedded database with the current schema (":memory:" for a private one).
std::unique_ptr<platform::db::Connection> create_database(const QString& path);

// Fills a database made by create_database() with the demo plant.
void load_demo_data(platform::db::Connection& connection);

// Column definitions with the server's comparison rules: each text, GUID and date-time
// column of a CREATE TABLE gets the matching collation. Exposed for tests.
QString with_collations(const QString& ddl);

} // namespace database
