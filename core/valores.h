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

// At most n UTF-16 units of the text, as a column of that length holds them: a character that
// needs two units and straddles the cut is left out whole, never halved (a lone half is stored as "?").
QString cortar(const QString& text, qsizetype n);

// A list entry that carries its key out of sight: the description, 200 blanks, then the key.
inline QString item_com_chave(const QString& descricao, const QString& chave)
{
    return descricao + QString(200, u' ') + chave;
}

// The key of such an entry: its last characters, as many as the list's keys may have, trimmed.
inline QString chave_do_item(const QString& item, qsizetype largura)
{
    return aparar(item.right(largura));
}

} // namespace core
