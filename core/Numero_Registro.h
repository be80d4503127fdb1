#pragma once

// How the record layer reads a number it is to write (Cls_Record's number kinds), for callers
// that take a quantity as text and must refuse it before they write anything.

#include "core/mod_Coletor_Conversoes.h"

#include <QLocale>
#include <QString>
#include <QVariant>
#include <cmath>
#include <optional>

// The number a number kind of Cls_Record::Fd stores for the value: three decimals, surplus cut,
// a text read with "," or "." as its decimal separator and a blank one as 0. None where Fd
// raises error 13, for a value that is no finite number.
inline std::optional<double> numero_do_registro(const QVariant& valor)
{
    // A whole number reads back from its text unchanged whatever the decimal separator; the
    // common case (counts, minutes, flags) skips writing and reading that text.
    switch (valor.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
        return double(valor.toInt());
    case QMetaType::Double: {
        const double number = valor.toDouble();
        if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 1e15)
            return number + 0.0; // -0 is written "0"
        break;
    }
    default:
        break;
    }
    const QString text = mod_Coletor::Numero_Texto_SQL(
        valor.typeId() == QMetaType::QString ? QVariant(valor.toString().trimmed()) : valor, 3);
    bool ok = false;
    const double number = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}
