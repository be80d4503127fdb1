#pragma once

#include <QString>
#include <exception>

namespace platform {

// The one error type of the program. Business classes throw it with number -1 and a
// source such as "Cls_Stock.GetCusto()"; the database layer throws it with the driver's
// number and description; screens catch it at their event handlers and show it.
class Error : public std::exception
{
public:
    Error(int number, QString source, QString description);

    int number() const noexcept { return m_number; }
    const QString& source() const noexcept { return m_source; }
    const QString& description() const noexcept { return m_description; }

    const char* what() const noexcept override { return m_what.constData(); }

private:
    int m_number;
    QString m_source;
    QString m_description;
    QByteArray m_what;
};

// A unique index or primary key refused a row: on the embedded backend SQLite's constraint
// codes, on SQL Server its numbers 2601 and 2627 (or their text, where a driver drops the
// number). Writers that draw a key before inserting it redraw on this error and on no other.
bool is_duplicate_key(const Error& e) noexcept;

} // namespace platform
