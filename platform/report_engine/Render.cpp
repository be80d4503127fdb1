/*
 * Turns laid-out pages into painted output and exports a report to a disk file. export_report
 * checks the export options, runs the report through run_report, and builds the PDF (write_pdf,
 * then paint_report, then paint_page for each page) or the RTF bytes entirely in memory before
 * writing them to the target in one call. Page items are in millimetres, and every painter
 * coordinate is multiplied by a dots-per-millimetre factor taken from the device, so the same
 * pages paint at any resolution. Barcodes are scaled from the symbol's own coordinate space onto
 * the item's rectangle.
 */
#include "platform/report_engine/Render.h"

#include "platform/Error.h"
#include "platform/report_engine/Rtf.h"
#include "platform/whole_file.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFont>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

namespace platform::report_engine {

namespace {

const QString SOURCE = QStringLiteral("report_engine.export");

// Maps the bars, given in the units of symbol.size, onto the item's rectangle in device dots. A
// square symbol uses the smaller scale on both axes so its modules stay square. For example, a 21
// x 21 symbol in a 30 x 20 mm box at 10 dots per mm gives sx = 300/21 and sy = 200/21. Both become
// 200/21, so the symbol fills the top left 200 x 200 dots.
void paint_barcode(QPainter& painter, const PageItem& item, double dpm)
{
    // The empty-size check also keeps the scale divisions below from dividing by zero.
    if (!item.barcode || item.barcode->size.isEmpty())
        return;
    const BarcodeSymbol& symbol = *item.barcode;
    const QRectF target(item.rect.left() * dpm, item.rect.top() * dpm, item.rect.width() * dpm,
                        item.rect.height() * dpm);
    double sx = target.width() / symbol.size.width();
    double sy = target.height() / symbol.size.height();
    if (symbol.square)
        sx = sy = qMin(sx, sy);
    for (const QRectF& r : symbol.bars)
        painter.fillRect(QRectF(target.left() + r.x() * sx, target.top() + r.y() * sy, r.width() * sx, r.height() * sy),
                         Qt::black);
}

} // namespace

void paint_page(QPainter& painter, const Page& page, double dpm)
{
    for (const PageItem& item : page.items) {
        switch (item.kind) {
        case PageItem::Kind::Text: {
            // The size stays in points, which the painter converts by the device's own resolution,
            // so it is not multiplied by dpm.
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPointSizeF(item.font_size);
            font.setBold(item.bold);
            font.setItalic(item.italic);
            painter.setFont(font);
            painter.setPen(Qt::black);
            const QRectF r(item.rect.left() * dpm, item.rect.top() * dpm, item.rect.width() * dpm,
                           item.rect.height() * dpm);
            // align 1 centres and 2 right-aligns; any other value, 0 included, aligns left.
            const Qt::Alignment h
                = item.align == 1 ? Qt::AlignHCenter : (item.align == 2 ? Qt::AlignRight : Qt::AlignLeft);
            if (!item.wrap) {
                painter.drawText(r, int(h | Qt::AlignVCenter) | Qt::TextSingleLine, item.text);
                break;
            }
            // The lines as laid out, each where the layout put it; the frame cuts what passes it.
            painter.save();
            painter.setClipRect(r, Qt::IntersectClip);
            for (qsizetype i = 0; i < item.lines.size(); ++i) {
                // Line i starts at lines_top + i * line_height mm. With lines_top 40 and
                // line_height 4, the third line (i = 2) starts at 48 mm. TextDontClip lets a line
                // pass its own band, leaving the frame clip as the only bound.
                const QRectF line(r.left(), (item.lines_top + double(i) * item.line_height) * dpm, r.width(),
                                  item.line_height * dpm);
                painter.drawText(line, int(h | Qt::AlignVCenter) | Qt::TextSingleLine | Qt::TextDontClip,
                                 item.lines[i]);
            }
            painter.restore();
            break;
        }
        case PageItem::Kind::Line:
            // The width is in millimetres like every coordinate, so it is converted to dots too.
            painter.setPen(QPen(Qt::black, item.line_width * dpm));
            painter.drawLine(QLineF(item.line.p1() * dpm, item.line.p2() * dpm));
            break;
        case PageItem::Kind::Box:
            painter.setPen(QPen(Qt::black, item.line_width * dpm));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRectF(item.rect.topLeft() * dpm, item.rect.size() * dpm));
            break;
        case PageItem::Kind::Barcode:
            paint_barcode(painter, item, dpm);
            break;
        }
    }
}

void paint_report(const LaidOutReport& report, QPagedPaintDevice& device)
{
    QPainter painter;
    if (!painter.begin(&device))
        throw platform::Error(-1, SOURCE, QStringLiteral("Não foi possível iniciar a impressão do relatório."));
    // There are 25.4 mm to the inch, so a 300 dpi device gives about 11.81 dots per mm. The
    // horizontal resolution serves both axes.
    const double dpm = device.logicalDpiX() / 25.4;
    for (int i = 0; i < report.pages.size(); ++i) {
        // A page is started before every page but the first, so n pages make n - 1 page breaks and
        // no blank page at the end.
        if (i > 0)
            device.newPage();
        paint_page(painter, report.pages[i], dpm);
    }
    painter.end();
}

void write_pdf(const LaidOutReport& report, QIODevice& out)
{
    QPdfWriter writer(&out);
    // Zero margins make the millimetre coordinates, measured from the page's top left, land on the
    // sheet's own corner.
    writer.setResolution(300);
    writer.setPageSize(QPageSize(report.page_size, QPageSize::Millimeter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setCreator(QStringLiteral("Coletor de Apontamentos"));
    paint_report(report, writer);
}

void export_report(Report& report)
{
    const ExportOptions& options = report.export_options();
    // Formats are refused before any layout work, so a wrong option costs nothing.
    if (options.format != FORMAT_PDF && options.format != FORMAT_RTF)
        throw platform::Error(-1, SOURCE,
                              QStringLiteral("O formato de exportação %1 não está disponível nesta instalação; use PDF "
                                             "ou RTF.")
                                  .arg(options.format));
    if (options.destination != DESTINATION_DISK_FILE || options.file_name.isEmpty())
        throw platform::Error(-1, SOURCE, QStringLiteral("Informe o arquivo de destino da exportação."));
    // The layout runs before the target is looked at, so a layout error leaves any existing file
    // untouched.
    const LaidOutReport pages = run_report(report);

    // Built whole in memory first: the target is touched only once every byte is known.
    QByteArray bytes;
    if (options.format == FORMAT_PDF) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        write_pdf(pages, buffer);
    } else {
        bytes = rtf_document(pages);
    }

    const QFileInfo target(options.file_name);
    const bool existed = target.exists();
    const auto in_use = [&] {
        return platform::Error(ERROR_FILE_IN_USE, SOURCE,
                               QStringLiteral("O arquivo %1 não pode ser substituído.").arg(options.file_name));
    };
    // An existing target that is not a regular file, or is not writable, is refused as in use
    // before a byte is written.
    if (existed && (!target.isFile() || !target.isWritable()))
        throw in_use();
    const platform::WholeFileResult written = platform::write_whole_file(options.file_name, bytes);
    // A result that tests true means every byte was written.
    if (written)
        return;
    // A failed write is told with its reason (a full disk, a size limit); opening the file or
    // renaming it over an existing one fails when that one cannot be replaced.
    if (existed && written.failed != platform::WholeFileResult::Step::Write)
        throw in_use();
    // Every other failure, including any failure on a target that did not exist before, carries
    // the result's own message.
    throw platform::Error(-1, SOURCE, written.message(options.file_name));
}

} // namespace platform::report_engine
