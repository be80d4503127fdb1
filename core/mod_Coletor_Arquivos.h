#pragma once

// Copying large byte columns (product pictures, attachments) to files and back.

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace platform::db {
class Connection;
}

namespace mod_Coletor {

// Runs the query on the shared connection and copies the named column of its first row into
// the file. False, with no file touched, when the query finds no row. Database errors reach
// the caller.
bool Salvar_Campo_Em_Arquivo(const QString& query, const QString& column, const QString& path);

// Writes a column's bytes into the file. The file is written whole or not at all: a failure
// leaves whatever was there before. A NULL or empty value, or a value that is not bytes or
// text, writes nothing and gives false. Never raises.
bool Gravar_Campo_Arquivo(const QVariant& column_value, const QString& path);

// Stores the file's bytes into the named column of the one row the query names.
//
// The query has the form "SELECT <columns> FROM <table> WHERE <condition>" (one table, no
// alias, the column among those selected); any other form raises. The write goes through a
// second, short-lived connection opened from the chosen database entry, so it is never part
// of a transaction open on the shared connection, and runs as
// "UPDATE <table> SET <column> = ? WHERE <condition>" with the bytes bound.
//
// False, with nothing changed, when the query finds no row or the file cannot be read.
// Raises when the condition would change more than one row. Database errors reach the caller.
bool Gravar_Arquivo_Em_Campo(const QString& query, const QString& column, const QString& path);

// The same on the given connection, inside whatever transaction it holds (a caller's roll-back
// undoes it), the query's "?" marks taking the values in order after the bytes. False, with
// nothing changed, when the file cannot be read or no row matches; raises when more than one
// would change.
bool Gravar_Arquivo_Em_Campo(platform::db::Connection& conexao, const QString& query, const QString& column,
                             const QString& path, const QVariantList& valores = {});

// Reads the whole file into out (replacing what it held). False, out untouched, when the file
// cannot be read. Never raises.
bool Ler_Arquivo_Para_Campo(const QString& path, QByteArray& out);

} // namespace mod_Coletor
