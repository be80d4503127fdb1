#pragma once

// What an outside reader (pdftotext, zbarimg) prints of a file, as the prints' tests read them.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace testsupport {

inline QString saida_da_ferramenta(const QString& programa, const QStringList& argumentos)
{
    QProcess p;
    p.start(programa, argumentos);
    if (!p.waitForFinished(60000))
        return QStringLiteral("<%1 não terminou>").arg(programa);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace testsupport
