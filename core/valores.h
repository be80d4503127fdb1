#pragma once

#include <QString>
#include <QVariant>

// How the program reads a database value where the suite's code wrote `& ""` or `Val(...)`:
// Empty and NULL read as the empty text, zero or false.
namespace core {

inline QString texto(const QVariant& v)
{
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

inline double numero(const QVariant& v)
{
    return v.isValid() && !v.isNull() ? v.toDouble() : 0.0;
}

inline bool sim(const QVariant& v)
{
    return v.isValid() && !v.isNull() && v.toBool();
}

// Blanks removed at both ends, and nothing else: the suite's trim leaves tabs and line breaks.
QString aparar(const QString& text);

} // namespace core
