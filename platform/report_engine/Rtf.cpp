/*
 * Builds an RTF byte string from laid-out pages. It writes a header with one font and the paper
 * size in twips. For each page it collects the non-empty text and barcode items, sorts them into
 * reading order and writes them with their size, bold and italic. Items on one line are joined by
 * tabs, lines are ended by \par, and pages are separated by \page. rtf_escape turns each item's
 * text into RTF-safe bytes.
 */
#include "platform/report_engine/Rtf.h"

#include <algorithm>
#include <cmath>

namespace platform::report_engine {

QByteArray rtf_escape(const QString& text)
{
    QByteArray out;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\n') {
            out += "\\line ";
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u < 0x20) {
            continue;
        } else if (u < 0x80) {
            out += char(u);
        } else {
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
    return out;
}

QByteArray rtf_document(const LaidOutReport& report)
{
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\n";
    // Millimetres to twips (1440 per inch): a 210 by 297 mm page gives 11906 by 16838.
    const int paper_w = int(std::lround(report.page_size.width() / 25.4 * 1440));
    const int paper_h = int(std::lround(report.page_size.height() / 25.4 * 1440));
    out += "\\paperw" + QByteArray::number(paper_w) + "\\paperh" + QByteArray::number(paper_h) + '\n';
    for (int p = 0; p < report.pages.size(); ++p) {
        QList<PageItem> texts;
        for (const PageItem& item : report.pages[p].items)
            if ((item.kind == PageItem::Kind::Text || item.kind == PageItem::Kind::Barcode) && !item.text.isEmpty())
                texts << item;
        std::stable_sort(texts.begin(), texts.end(), [](const PageItem& a, const PageItem& b) {
            // Tops within 1.0 of each other count as one line and are ordered left to right;
            // stable_sort keeps equal items in their layout order.
            if (std::abs(a.rect.top() - b.rect.top()) > 1.0)
                return a.rect.top() < b.rect.top();
            return a.rect.left() < b.rect.left();
        });
        // The start value lies far from any top, so the first item always opens a line; first
        // keeps a \par from coming before it.
        double line_top = -1000;
        bool first = true;
        for (const PageItem& item : std::as_const(texts)) {
            // Compared with the top of the item that opened the line, not with the previous item's
            // top.
            if (std::abs(item.rect.top() - line_top) > 1.0) {
                if (!first)
                    out += "\\par\n";
                line_top = item.rect.top();
                first = false;
            } else {
                out += "\\tab ";
            }
            // \fs is in half-points: a 10.5 pt item gives \fs21.
            out += "{\\fs" + QByteArray::number(int(std::lround(item.font_size * 2)));
            if (item.bold)
                out += "\\b";
            if (item.italic)
                out += "\\i";
            // A text broken at layout keeps its lines.
            out += ' ' + rtf_escape(item.wrap ? item.lines.join(u'\n') : item.text) + '}';
        }
        // Closes the page's last line; a page with no texts still gets one \par.
        out += "\\par\n";
        if (p + 1 < report.pages.size())
            out += "\\page\n";
    }
    out += "}\n";
    return out;
}

} // namespace platform::report_engine
