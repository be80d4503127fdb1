#pragma once

#include "platform/report_engine/Barcode.h"
#include "platform/report_engine/Report.h"

#include <QLineF>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace platform::report_engine {

// One thing drawn on a page, in millimetres from the page's top left corner.
struct PageItem
{
    enum class Kind { Text, Line, Box, Barcode };
    Kind kind = Kind::Text;
    QRectF rect;
    QLineF line;
    // Text: what is shown (of a text continued on another page, the lines shown on this one);
    // Barcode: the data encoded.
    QString text;
    double font_size = 9;
    bool bold = false;
    bool italic = false;
    int align = 0;
    bool wrap = false; // Text: shown as the lines below, broken at layout
    QStringList lines; // Text with wrap: one below the other from lines_top, each line_height tall
    double lines_top = 0;
    double line_height = 0;
    double line_width = 0.3;
    QString symbology;
    std::shared_ptr<const BarcodeSymbol> barcode; // Barcode: its bars
};

struct Page
{
    QList<PageItem> items;
};

struct LaidOutReport
{
    QSizeF page_size; // millimetres
    QList<Page> pages;
};

// The most pages one run of a report lays out, counted over the passes that settle the page
// count: far above any print (a hundred thousand pages are laid out and counted in seconds), it
// stops a file or a text that would make pages without end. Past it run_report raises.
inline constexpr qlonglong DEFAULT_PAGE_LIMIT = 300000;
void set_page_limit(qlonglong pages);
qlonglong page_limit();

// Reads the report's rows through the connection its tables were logged on to, applies the
// selections, sorts, groups and sums them, and lays the sections out on pages. Every value
// reaches the database bound; comparisons of a field with a value become the WHERE clause, the
// rest of the record selection is evaluated row by row. A barcode whose symbology cannot
// represent its value is an error naming the barcode's formula and the value, as are a layout
// past page_limit(), a page count that does not settle and a lack of memory. Raises
// platform::Error, and nothing else.
LaidOutReport run_report(const Report& report);

} // namespace platform::report_engine
