#pragma once

#include <QString>
#include <exception>
#include <memory>

namespace platform::report_engine {
class Report;
}

// What a preview window is given by the report run.
struct PreviewRequest
{
    QString Report_Filename;
    QString WindowTitle;
    qint32 WindowState = 0;
    QString EMail;
    QString Subject;
    QString Filename;
    QString FilePath;
    QString Export_FileName;
    QString Cust_Pkey;
};

// The screens' side of a report run: boxes, printing and the preview window. The screens
// install theirs at start-up (reports_screens); business code runs reports without widgets.
class ReportHost
{
public:
    virtual ~ReportHost() = default;

    // A warning box with the system's title.
    virtual void warning(const QString& text) = 0;
    // The error box a screen shows for a trapped error.
    virtual void error_box(const std::exception& error) = 0;
    // The printer-setup dialog, no owner; false when the user cancelled.
    virtual bool printer_setup(platform::report_engine::Report& report) = 0;
    // Prints the report, with or without the print dialog (a cancel there prints nothing).
    virtual void print(platform::report_engine::Report& report, bool with_dialog) = 0;
    // Shows the report in a new preview window: true when it stays open on its own, false when
    // it had to be shown modal (another modal window was open) and has been closed.
    virtual bool preview(const std::shared_ptr<platform::report_engine::Report>& report, const PreviewRequest& request)
        = 0;
};

// nullptr removes the host; without one, boxes go to the log and printing raises.
void install_report_host(ReportHost* host);
ReportHost* report_host();
