/*
 * Parses the connector's CR LF separated, pipe-delimited output into database entries.
 */
#include "core/clsDatabase.h"

#include <QStringList>

QList<clsDatabase> Ler_Lista_Conector(const QString& saida)
{
    if (saida.trimmed().isEmpty())
        return {};
    QStringList lines = saida.split(QStringLiteral("\r\n"));
    lines.removeLast(); // after the last line break: ignored, empty or not
    QList<clsDatabase> entries;
    for (const QString& line : lines) {
        const QStringList fields = line.split(u'|');
        // A single short line rejects everything. For example, "A|B|C|D" has four fields, so the
        // function returns an empty list even when every other line was good.
        if (fields.size() < 5)
            return {};
        entries.append({ fields[0], fields[1], fields[2], fields[3], fields[4] });
    }
    return entries;
}
