#include "platform/report_engine/TextLines.h"

#include <QHash>
#include <QPair>
#include <array>

namespace platform::report_engine {

namespace {

// Advances of U+0020..U+017F, then of a few typographic marks, in 2048ths of the em.
const std::array<quint16, 0x160> BOOK = {
    651,  821,  942,  1716, 1303, 1946, 1597, 563,  799,  799,  1024, 1716, 651,  739,  651,  690,  1303, 1303, 1303,
    1303, 1303, 1303, 1303, 1303, 1303, 1303, 690,  690,  1716, 1716, 1716, 1087, 2048, 1401, 1405, 1430, 1577, 1294,
    1178, 1587, 1540, 604,  604,  1343, 1141, 1767, 1532, 1612, 1235, 1612, 1423, 1300, 1251, 1499, 1401, 2025, 1403,
    1251, 1403, 799,  690,  799,  1716, 1024, 1024, 1255, 1300, 1126, 1300, 1260, 721,  1300, 1298, 569,  569,  1186,
    569,  1995, 1298, 1253, 1300, 1300, 842,  1067, 803,  1298, 1212, 1675, 1212, 1212, 1075, 1303, 690,  1303, 1716,
    1229, 1229, 1229, 1229, 1229, 1229, 1229, 1229, 1229, 1229, 1229, 1229, 1229, 1229, 1229, 1229, 1229, 1229, 1229,
    1229, 1229, 1229, 1229, 1229, 1229, 1229, 1229, 1229, 1229, 1229, 1229, 1229, 1229, 651,  821,  1303, 1303, 1303,
    1303, 690,  1024, 1024, 2048, 965,  1253, 1716, 739,  2048, 1024, 1024, 1716, 821,  821,  1024, 1303, 1303, 651,
    1024, 821,  965,  1253, 1985, 1985, 1985, 1087, 1401, 1401, 1401, 1401, 1401, 1401, 1995, 1430, 1294, 1294, 1294,
    1294, 604,  604,  604,  604,  1587, 1532, 1612, 1612, 1612, 1612, 1612, 1716, 1612, 1499, 1499, 1499, 1499, 1251,
    1239, 1290, 1255, 1255, 1255, 1255, 1255, 1255, 2011, 1126, 1260, 1260, 1260, 1260, 569,  569,  569,  569,  1253,
    1298, 1253, 1253, 1253, 1253, 1253, 1716, 1253, 1298, 1298, 1298, 1298, 1212, 1300, 1212, 1401, 1255, 1401, 1255,
    1401, 1255, 1430, 1126, 1430, 1126, 1430, 1126, 1430, 1126, 1577, 1300, 1587, 1300, 1294, 1260, 1294, 1260, 1294,
    1260, 1294, 1260, 1294, 1260, 1587, 1300, 1587, 1300, 1587, 1300, 1587, 1300, 1540, 1298, 1876, 1423, 604,  569,
    604,  569,  604,  569,  604,  569,  604,  569,  1208, 1138, 604,  569,  1343, 1186, 1186, 1141, 569,  1141, 569,
    1141, 768,  1141, 700,  1151, 582,  1532, 1298, 1532, 1298, 1532, 1298, 1666, 1532, 1298, 1612, 1253, 1612, 1253,
    1612, 1253, 2191, 2095, 1423, 842,  1423, 842,  1423, 842,  1300, 1067, 1300, 1067, 1300, 1067, 1300, 1067, 1251,
    803,  1251, 803,  1251, 803,  1499, 1298, 1499, 1298, 1499, 1298, 1499, 1298, 1499, 1298, 1499, 1298, 2025, 1675,
    1251, 1212, 1251, 1403, 1075, 1403, 1075, 1403, 1075, 721,
};
const std::array<quint16, 0x160> BOLD = {
    713,  934,  1067, 1716, 1425, 2052, 1786, 627,  936,  936,  1071, 1716, 778,  850,  778,  748,  1425, 1425, 1425,
    1425, 1425, 1425, 1425, 1425, 1425, 1425, 819,  819,  1716, 1716, 1716, 1188, 2048, 1585, 1561, 1503, 1700, 1399,
    1399, 1681, 1714, 762,  762,  1587, 1305, 2038, 1714, 1741, 1501, 1741, 1577, 1475, 1397, 1663, 1585, 2259, 1579,
    1483, 1485, 936,  748,  936,  1716, 1024, 1024, 1382, 1466, 1214, 1466, 1389, 891,  1466, 1458, 702,  702,  1362,
    702,  2134, 1458, 1407, 1466, 1466, 1010, 1219, 979,  1458, 1335, 1892, 1321, 1335, 1192, 1458, 748,  1458, 1716,
    1229, 1229, 1229, 1229, 1229, 1229, 1229, 1229, 1229, 1229, 1229, 1229, 1229, 1229, 1229, 1229, 1229, 1229, 1229,
    1229, 1229, 1229, 1229, 1229, 1229, 1229, 1229, 1229, 1229, 1229, 1229, 1229, 1229, 713,  934,  1425, 1425, 1303,
    1425, 748,  1024, 1024, 2048, 1155, 1323, 1716, 850,  2048, 1024, 1024, 1716, 897,  897,  1024, 1507, 1303, 778,
    1024, 897,  1155, 1323, 2120, 2120, 2120, 1188, 1585, 1585, 1585, 1585, 1585, 1585, 2222, 1503, 1399, 1399, 1399,
    1399, 762,  762,  762,  762,  1716, 1714, 1741, 1741, 1741, 1741, 1741, 1716, 1741, 1663, 1663, 1663, 1663, 1483,
    1511, 1473, 1382, 1382, 1382, 1382, 1382, 1382, 2146, 1214, 1389, 1389, 1389, 1389, 702,  702,  702,  702,  1407,
    1458, 1407, 1407, 1407, 1407, 1407, 1716, 1407, 1458, 1458, 1458, 1458, 1335, 1466, 1335, 1585, 1382, 1585, 1382,
    1585, 1382, 1503, 1214, 1503, 1214, 1503, 1214, 1503, 1214, 1700, 1466, 1716, 1466, 1399, 1389, 1399, 1389, 1399,
    1389, 1399, 1389, 1399, 1389, 1681, 1466, 1681, 1466, 1681, 1466, 1681, 1466, 1714, 1458, 1994, 1618, 762,  702,
    762,  702,  762,  702,  762,  702,  762,  702,  1524, 1404, 762,  702,  1587, 1362, 1362, 1305, 702,  1305, 702,
    1305, 982,  1305, 1140, 1315, 760,  1714, 1458, 1714, 1458, 1714, 1458, 2013, 1714, 1458, 1741, 1407, 1741, 1407,
    1741, 1407, 2390, 2241, 1577, 1010, 1577, 1010, 1577, 1010, 1475, 1219, 1475, 1219, 1475, 1219, 1475, 1219, 1397,
    979,  1397, 979,  1397, 979,  1663, 1458, 1663, 1458, 1663, 1458, 1663, 1458, 1663, 1458, 1663, 1458, 2259, 1892,
    1483, 1335, 1483, 1485, 1192, 1485, 1192, 1485, 1192, 891,
};
const QHash<char16_t, QPair<quint16, quint16>>& marks()
{
    static const QHash<char16_t, QPair<quint16, quint16>> table {
        { 0x2013, { 1024, 1024 } }, { 0x2014, { 2048, 2048 } }, { 0x2018, { 651, 778 } },
        { 0x2019, { 651, 778 } },   { 0x201C, { 1061, 1346 } }, { 0x201D, { 1061, 1346 } },
        { 0x2022, { 1208, 1309 } }, { 0x20AC, { 1303, 1425 } }, { 0x2026, { 2048, 2048 } },
    };
    return table;
}

// A character the table does not hold is given the width of the font's widest mark, so a line
// is broken early rather than painted past its frame.
constexpr quint16 UNKNOWN_BOOK = 2100;
constexpr quint16 UNKNOWN_BOLD = 2280;
constexpr double UNITS_PER_EM = 2048;
constexpr double LINE_SPACING = 2384; // ascent 1901 and descent 483
constexpr double MM_PER_POINT = 25.4 / 72;
// Kerning only narrows a line; this leaves room for a painter that rounds advances up.
constexpr double SLACK = 0.99;

double units(QChar c, bool bold)
{
    const char16_t u = c.unicode();
    if (u >= 0x20 && u < 0x180)
        return bold ? BOLD[u - 0x20] : BOOK[u - 0x20];
    const auto it = marks().constFind(u);
    if (it != marks().constEnd())
        return bold ? it->second : it->first;
    return bold ? UNKNOWN_BOLD : UNKNOWN_BOOK;
}

// How many characters of a word from its start fit in the width, at least one.
qsizetype fitting(const QString& word, qsizetype start, double width, double size, bool bold)
{
    double used = 0;
    for (qsizetype i = start; i < word.size(); ++i) {
        used += units(word[i], bold) / UNITS_PER_EM * size * MM_PER_POINT;
        if (used > width * SLACK)
            return qMax<qsizetype>(1, i - start);
    }
    return word.size() - start;
}

// Widths summed in whole units, so that the width of what is left of a word after a piece is
// taken off is the width that measuring the rest would give, without measuring it again.
double units_of(QStringView text, bool bold)
{
    double total = 0;
    for (const QChar c : text)
        total += units(c, bold);
    return total;
}

double widest_character(QStringView text, bool bold)
{
    double widest = 0;
    for (const QChar c : text)
        widest = qMax(widest, units(c, bold));
    return widest;
}

} // namespace

double text_width(const QString& text, double size, bool bold)
{
    return units_of(text, bold) / UNITS_PER_EM * size * MM_PER_POINT;
}

double line_height(double size)
{
    return LINE_SPACING / UNITS_PER_EM * size * MM_PER_POINT;
}

QStringList break_lines(const QString& text, double width, double size, bool bold)
{
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n').replace(u'\t', u' ');
    QStringList lines;
    const double room = width * SLACK;
    const double to_mm = size * MM_PER_POINT / UNITS_PER_EM;
    for (const QString& paragraph : plain.split(u'\n')) {
        // A frame narrower than one of the characters holds no line of them: breaking there
        // would only put a character (or less) on each line. The paragraph stays one line,
        // cut at its frame.
        if (widest_character(paragraph, bold) * to_mm > room) {
            lines << paragraph;
            continue;
        }
        QString line;
        double line_width = 0;
        const double blank = text_width(QStringLiteral(" "), size, bold);
        // A lone dash between words goes with the word after it: a line never ends in " -",
        // which a reader (and pdftotext) takes for a word cut in two.
        QStringList words;
        bool glue = false;
        for (const QString& word : paragraph.split(u' ', Qt::SkipEmptyParts)) {
            if (glue)
                words.last() += u' ' + word;
            else
                words << word;
            glue = word.size() == 1 && (word[0] == u'-' || word[0] == u'\u2013' || word[0] == u'\u2014');
        }
        for (const QString& word : std::as_const(words)) {
            double word_units = units_of(word, bold);
            double word_width = word_units / UNITS_PER_EM * size * MM_PER_POINT;
            if (!line.isEmpty() && line_width + blank + word_width <= room) {
                line += u' ' + word;
                line_width += blank + word_width;
                continue;
            }
            if (!line.isEmpty())
                lines << line;
            // A word wider than the frame is cut at the frame's width, piece after piece from
            // where the last one ended: the rest of the word is neither copied nor measured again.
            qsizetype start = 0;
            while (word_width > room && word.size() - start > 1) {
                const qsizetype n = fitting(word, start, width, size, bold);
                const QStringView piece = QStringView(word).mid(start, n);
                lines << piece.toString();
                word_units -= units_of(piece, bold);
                word_width = word_units / UNITS_PER_EM * size * MM_PER_POINT;
                start += n;
            }
            line = start ? word.mid(start) : word;
            line_width = word_width;
        }
        lines << line;
    }
    while (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace platform::report_engine
