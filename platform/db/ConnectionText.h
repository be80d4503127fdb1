#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace platform::db {

// A connection text of "key=value" pairs separated by ";". A value that holds ";", quotes or
// blanks at its ends is written between double quotes (inner double quotes doubled) and read
// back the same way, so a password or path can hold any character.
class ConnectionText
{
public:
    ConnectionText() = default;

    // Raises platform::Error for a pair without "=" or an unterminated quote.
    static ConnectionText parse(const QString& text);

    // Keys compare without regard to case; an absent key reads as the empty text.
    QString value(const QString& key) const;
    bool contains(const QString& key) const;
    void set(const QString& key, const QString& value);
    const QList<QPair<QString, QString>>& items() const { return m_items; }

    QString to_string() const;

private:
    QList<QPair<QString, QString>> m_items;
};

// One ODBC attribute value, braced when it holds a character ODBC reads ("}" doubled inside).
QString odbc_quote(const QString& value);

} // namespace platform::db
