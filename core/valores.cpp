/*
 * Trims blanks and cuts text by UTF-16 units for the helpers declared in the header.
 */
#include "core/valores.h"

namespace core {

QString aparar(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == u' ')
        ++begin;
    while (end > begin && text[end - 1] == u' ')
        --end;
    return text.mid(begin, end - begin);
}

QString cortar(const QString& text, qsizetype n)
{
    if (n < 0 || n >= text.size())
        return text;
    // Example: n = 3 with a surrogate pair at units 2 and 3 keeps only two units.
    if (n > 0 && text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(n);
}

} // namespace core
