#pragma once

#include <QString>
#include <QtGlobal>

// The numbering every writer of routing-sheet rows shares: the scan code printed as a
// barcode, and the position of an activity in its batch's sheet with its activity code.
namespace ficha_circulante {

// "X" and nine digits, one above the highest code of the whole table. Past X999999999 the
// text maximum would give the same code again, so that raises instead.
QString Proximo_Codigo_Leitura();

// The activity code shown for a position: ten times it, as the 16-bit field holds it.
// Raises when the product leaves 16 bits (from position 3277).
QString Codigo_Da_Ordem(qint16 iOrdem);

struct Proxima_Ordem_Resultado
{
    qint16 ordem = 0;
    QString codigo;
};

// One past the highest position over every sequence of the batch, with its code.
Proxima_Ordem_Resultado Proxima_Ordem(const QString& sProm_Pkey);

} // namespace ficha_circulante
