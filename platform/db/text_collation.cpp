/*
 * Implements the server's default text comparison with two lookup tables, one entry per UTF-16
 * unit, built on first use and shared by every function here. compare_server_text trims trailing
 * blanks and compares ASCII bytes in place, then decodes the rest and hands it to
 * compare_two_levels, which checks base letters first and case-folded letters second. fold_case
 * reads the first table; prefix_upper_bound reads the second to build the exclusive end of a LIKE
 * prefix range.
 */
#include "platform/db/text_collation.h"

#include <QChar>
#include <algorithm>
#include <array>
#include <memory>

namespace platform::db {

namespace {

// Only characters in these two ranges fold or lose accents; every other character compares as its
// own code unit.
bool is_latin_letter_block(char16_t c)
{
    return (c >= 0xC0 && c <= 0x24F) || (c >= 0x1E00 && c <= 0x1EFF);
}

// Both levels of the comparison for each UTF-16 unit, built once: `folded` sets case
// aside, `primary` also sets accents aside.
struct Tables
{
    std::array<char16_t, 0x10000> folded;
    std::array<char16_t, 0x10000> primary;

    Tables()
    {
        // All of folded must be filled before the second loop, because primary[u] reads folded at
        // an arbitrary index base(c).
        for (char32_t u = 0; u < 0x10000; ++u) {
            const auto c = static_cast<char16_t>(u);
            folded[u] = fold(c);
        }
        for (char32_t u = 0; u < 0x10000; ++u) {
            const auto c = static_cast<char16_t>(u);
            primary[u] = folded[base(c)];
        }
    }

    static char16_t fold(char16_t c)
    {
        if (c < 0x80)
            return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 0x20) : c;
        if (!is_latin_letter_block(c))
            return c;
        // A Latin letter only ever folds to another non-ASCII Latin letter: 'İ' stays apart
        // from 'i'.
        const char16_t lower = QChar(c).toLower().unicode();
        // A lowercase that lands in ASCII is refused, so U+0130 keeps its own value instead of
        // becoming 'i'.
        return lower < 0x80 ? c : lower;
    }

    // The letter under its accents: 'ǖ' -> 'ü' -> 'u'.
    static char16_t base(char16_t c)
    {
        while (is_latin_letter_block(c)) {
            const QChar q(c);
            if (q.decompositionTag() != QChar::Canonical)
                break;
            const QString d = q.decomposition();
            // Each step must strictly lower c, which guarantees the loop ends.
            if (d.isEmpty() || d[0].unicode() >= c)
                break;
            c = d[0].unicode();
        }
        return c;
    }
};

const Tables& tables()
{
    // Built once on the first call; the two tables take 256 KiB, so they live on the heap.
    static const std::unique_ptr<Tables> t = std::make_unique<Tables>();
    return *t;
}

int sign(qsizetype v)
{
    return (v > 0) - (v < 0);
}

// Accent and case decide only when the base letters and lengths are equal: "á" against "a" gives
// 1, while "a" against "áb" gives -1 on length.
int compare_two_levels(QStringView a, QStringView b)
{
    const Tables& t = tables();
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t pa = t.primary[a[i].unicode()];
        const char16_t pb = t.primary[b[i].unicode()];
        if (pa != pb)
            return pa < pb ? -1 : 1;
    }
    if (a.size() != b.size())
        return sign(a.size() - b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t fa = t.folded[a[i].unicode()];
        const char16_t fb = t.folded[b[i].unicode()];
        if (fa != fb)
            return fa < fb ? -1 : 1;
    }
    return 0;
}

} // namespace

char16_t fold_case(char16_t c)
{
    return tables().folded[c];
}

QString fold_case(QStringView text)
{
    const Tables& t = tables();
    QString out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = QChar(t.folded[text[i].unicode()]);
    return out;
}

QString decode_utf8(const char* bytes, qsizetype size)
{
    // The three bytes EF BB BF are kept as U+FEFF, since that character counts in comparisons.
    if (size >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF && static_cast<unsigned char>(bytes[1]) == 0xBB
        && static_cast<unsigned char>(bytes[2]) == 0xBF)
        return QChar(0xFEFF) + QString::fromUtf8(bytes + 3, size - 3);
    return QString::fromUtf8(bytes, size);
}

int compare_server_text(const unsigned char* a, int na, const unsigned char* b, int nb)
{
    // Only U+0020 is trimmed; tabs and other blanks stay significant.
    while (na > 0 && a[na - 1] == ' ')
        --na;
    while (nb > 0 && b[nb - 1] == ' ')
        --nb;
    // Runs of ASCII compare in place: there both levels agree, so the first difference
    // decides.
    const int n = std::min(na, nb);
    int i = 0;
    for (; i < n; ++i) {
        unsigned char ca = a[i];
        unsigned char cb = b[i];
        // The first byte with its high bit set ends the fast path, and i is then a character
        // boundary because every earlier byte was ASCII.
        if ((ca | cb) & 0x80)
            break;
        if (ca >= 'A' && ca <= 'Z')
            ca += 'a' - 'A';
        if (cb >= 'A' && cb <= 'Z')
            cb += 'a' - 'A';
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // A shared ASCII run up to the shorter end is decided by length: "ab" against "abc" gives -1.
    if (i == n)
        return sign(na - nb);
    const QString ra = decode_utf8(reinterpret_cast<const char*>(a + i), na - i);
    const QString rb = decode_utf8(reinterpret_cast<const char*>(b + i), nb - i);
    return compare_two_levels(ra, rb);
}

std::optional<QString> prefix_upper_bound(QStringView prefix)
{
    const Tables& t = tables();
    QString bound(prefix.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        // A surrogate has no table entry of its own, so no bound is written.
        if (prefix[i].isSurrogate())
            return std::nullopt;
        bound[i] = QChar(t.primary[prefix[i].unicode()]);
    }
    // Trailing blanks do not count; the bound ends after the last character that does.
    while (!bound.isEmpty() && bound.back() == u' ')
        bound.chop(1);
    if (bound.isEmpty())
        return std::nullopt;
    const char16_t last = bound.back().unicode();
    // The search looks for the next code unit that is its own base and sorts above last. For
    // prefix "ab", it replaces 'b' with 'c' to give the bound "ac".
    for (char32_t c = char32_t(last) + 1; c < 0xD800; ++c) {
        const auto u = static_cast<char16_t>(c);
        if (u != u' ' && t.primary[u] > last && t.primary[u] == u) {
            bound.back() = QChar(u);
            return bound;
        }
    }
    return std::nullopt;
}

} // namespace platform::db
