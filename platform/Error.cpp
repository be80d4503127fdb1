/*
 * Builds the program's error and recognises a refused duplicate key. The what() text, "source:
 * description" in UTF-8, is composed once in the constructor and held in m_what, so the pointer
 * what() returns lives as long as the error.
 */
#include "platform/Error.h"

namespace platform {

Error::Error(int number, QString source, QString description)
    : m_number(number)
    , m_source(std::move(source))
    , m_description(std::move(description))
    , m_what((m_source + QStringLiteral(": ") + m_description).toUtf8())
{
}

bool is_duplicate_key(const Error& e) noexcept
{
    constexpr int kSqliteUnique = 2067; // SQLITE_CONSTRAINT_UNIQUE
    constexpr int kSqlitePrimaryKey = 1555; // SQLITE_CONSTRAINT_PRIMARYKEY
    switch (e.number()) {
    case 2601:
    case 2627:
    case kSqliteUnique:
    case kSqlitePrimaryKey:
        return true;
    default:
        // Matched by text when a driver reports another number; "PRIMARY KEY" only in capitals.
        return e.description().contains(QStringLiteral("PRIMARY KEY"))
            || e.description().contains(QStringLiteral("duplicate key"), Qt::CaseInsensitive);
    }
}

} // namespace platform
