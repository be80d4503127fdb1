#pragma once

class QWidget;

namespace platform::report_engine {
class Report;
}

// Installs the screens' side of report runs (boxes, printing, the preview window) for
// Cls_Crystal; the program calls it once at start-up, screen tests where they need it.
void install_report_screens();

// The printer-setup dialog for the report's printer (kept with the report); false on cancel.
bool report_printer_setup(platform::report_engine::Report& report, QWidget* owner);
// Prints the report on its printer, after the print dialog when asked (a cancel prints nothing).
void report_print(platform::report_engine::Report& report, bool with_dialog, QWidget* owner);
