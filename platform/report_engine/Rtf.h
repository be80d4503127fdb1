#pragma once

#include "platform/report_engine/Layout.h"

#include <QByteArray>

namespace platform::report_engine {

// A rich-text document of the laid-out pages: each page's texts line by line (texts that
// share a line are separated by tabs), a page break between pages; barcodes appear as the
// data they encode, lines and boxes are left out. Special and non-ASCII characters escaped.
QByteArray rtf_document(const LaidOutReport& report);

// A text as RTF writes it: \ { } escaped, every non-ASCII character as \uN? (UTF-16 units).
QByteArray rtf_escape(const QString& text);

} // namespace platform::report_engine
