/*
 * Reads and writes "key=value" texts, keeping pairs in the order they first appear, with keys
 * compared without regard to case. On reading, a value may be quoted with double or single quotes,
 * a doubled quote standing for one. to_string() quotes only values that parse() would otherwise
 * alter, so a written text parses back to the same pairs. odbc_quote() is a separate brace quoting
 * for ODBC attribute values.
 */
#include "platform/db/ConnectionText.h"

#include "platform/Error.h"

namespace platform::db {

namespace {
const QString kSource = QStringLiteral("platform.db.ConnectionText");

Error malformed(const QString& why)
{
    return Error(-1, kSource, QStringLiteral("Texto de conexão inválido: %1").arg(why));
}

bool needs_quotes(const QString& value)
{
    // An empty value is written bare: "Pwd=" parses back to the empty text.
    if (value.isEmpty())
        return false;
    // Blanks at the ends would be trimmed by parse's unquoted branch, and a leading quote would
    // open a quoted value, so these force quotes.
    return value.contains(u';') || value.contains(u'"') || value.contains(u'\'') || value.front().isSpace()
        || value.back().isSpace();
}
} // namespace

ConnectionText ConnectionText::parse(const QString& text)
{
    ConnectionText result;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        // Blanks and stray separators are skipped, so ";; a=1; " yields the single pair a=1.
        while (i < n && (text[i].isSpace() || text[i] == u';'))
            ++i;
        if (i >= n)
            break;
        const qsizetype eq = text.indexOf(u'=', i);
        const qsizetype semi = text.indexOf(u';', i);
        // For "abc;x=1", semi is 3 and eq is 5, so "abc" is reported as lacking "=".
        if (eq < 0 || (semi >= 0 && semi < eq))
            throw malformed(QStringLiteral("falta \"=\" em \"%1\"").arg(text.mid(i, semi < 0 ? -1 : semi - i)));
        const QString key = text.mid(i, eq - i).trimmed();
        if (key.isEmpty())
            throw malformed(QStringLiteral("nome de atributo vazio"));
        i = eq + 1;
        while (i < n && text[i] == u' ')
            ++i;
        QString value;
        if (i < n && (text[i] == u'"' || text[i] == u'\'')) {
            const QChar quote = text[i++];
            bool closed = false;
            while (i < n) {
                if (text[i] == quote) {
                    // A doubled quote is one literal quote: 'it''s' reads as it's.
                    if (i + 1 < n && text[i + 1] == quote) {
                        value += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                value += text[i++];
            }
            if (!closed)
                throw malformed(QStringLiteral("aspas não fechadas no valor de \"%1\"").arg(key));
            while (i < n && text[i] == u' ')
                ++i;
            // After the closing quote only spaces may come before ";" or the end; "Pwd='a' b"
            // raises.
            if (i < n && text[i] != u';')
                throw malformed(QStringLiteral("texto após as aspas no valor de \"%1\"").arg(key));
        } else {
            // An unquoted value runs to the next ";" and may hold "=": "Pwd=a=b" gives "a=b".
            const qsizetype end = semi < 0 ? n : semi;
            value = text.mid(i, end - i).trimmed();
            i = end;
        }
        // A repeated key keeps its first position and takes the last value.
        result.set(key, value);
    }
    return result;
}

QString ConnectionText::value(const QString& key) const
{
    for (const auto& item : m_items)
        if (item.first.compare(key, Qt::CaseInsensitive) == 0)
            return item.second;
    return {};
}

bool ConnectionText::contains(const QString& key) const
{
    for (const auto& item : m_items)
        if (item.first.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void ConnectionText::set(const QString& key, const QString& value)
{
    for (auto& item : m_items)
        if (item.first.compare(key, Qt::CaseInsensitive) == 0) {
            item.second = value;
            return;
        }
    m_items.append({ key, value });
}

QString ConnectionText::to_string() const
{
    QStringList parts;
    for (const auto& [key, value] : m_items) {
        QString written = value;
        if (needs_quotes(value))
            written = u'"' + QString(value).replace(u'"', QStringLiteral("\"\"")) + u'"';
        parts << key + u'=' + written;
    }
    return parts.join(u';');
}

QString odbc_quote(const QString& value)
{
    // ODBC gives these characters a meaning in a connection string; a value holding any of
    // them, or blanks at its ends, goes between braces with "}" doubled.
    static const QString special = QStringLiteral("[]{}(),;?*=!@");
    bool braces = !value.isEmpty() && (value.front().isSpace() || value.back().isSpace());
    for (const QChar c : value)
        braces = braces || special.contains(c);
    if (!braces)
        return value;
    // "p}w;" becomes "{p}}w;}".
    return u'{' + QString(value).replace(u'}', QStringLiteral("}}")) + u'}';
}

} // namespace platform::db
