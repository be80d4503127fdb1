#pragma once

#include "platform/report_engine/Layout.h"

class QIODevice;
class QPainter;
class QPagedPaintDevice;

namespace platform::report_engine {

// Paints one laid-out page; dots_per_mm is the device's resolution. Barcodes are drawn as
// filled rectangles, the bars the layout encoded.
void paint_page(QPainter& painter, const Page& page, double dots_per_mm);

// Paints every page on a paged device (a PDF writer or a printer), a new page between pages.
void paint_report(const LaidOutReport& report, QPagedPaintDevice& device);

// Writes the pages as a PDF document into the device.
void write_pdf(const LaidOutReport& report, QIODevice& device);

// Exports the report as its export options say (format 31 PDF or 35 RTF, a disk file). The
// file is written whole or not at all. Raises platform::Error: ERROR_FILE_IN_USE when an
// existing target cannot be replaced; "Não foi possível gravar o arquivo …" with the reason when
// a write fails (a full disk), the earlier file left as it was; a clear error for formats not
// available here.
void export_report(Report& report);

} // namespace platform::report_engine
