/*
 * Connects report runs to Qt widgets. ScreensHost implements ReportHost by handing boxes to
 * mod_Coletor, printing to report_print and report_printer_setup, and previews to a
 * frmPreview_Crystal window. install_report_screens registers one host that lives for the whole
 * program. The two printing functions share the QPrinter kept in the report's printer_state, so
 * options chosen in the setup dialog carry into later prints of the same report.
 */
#include "reports/ReportScreens.h"

#include "core/mod_Coletor.h"
#include "core/mod_Coletor_Screen.h"
#include "platform/report_engine/Render.h"
#include "platform/report_engine/ReportViewer.h"
#include "platform/ui/modal.h"
#include "reports/ReportHost.h"
#include "reports/frmPreview_Crystal.h"

#include <QApplication>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolBar>

namespace engine = platform::report_engine;

namespace {

std::shared_ptr<QPrinter> printer_of(engine::Report& report)
{
    // The printer is made on first use and kept with the report, so page setup and printing act on
    // one QPrinter; whatever printer_state holds is taken to be a QPrinter.
    if (!report.printer_state())
        report.printer_state() = std::make_shared<QPrinter>(QPrinter::HighResolution);
    auto printer = std::static_pointer_cast<QPrinter>(report.printer_state());
    return printer;
}

class ScreensHost final : public ReportHost
{
public:
    void warning(const QString& text) override
    {
        platform::ui::message_box(QMessageBox::Warning, mod_Coletor::TITULO_SISTEMA, text);
    }
    void error_box(const std::exception& error) override { mod_Coletor::Exibir_Erro(error); }
    bool printer_setup(engine::Report& report) override { return report_printer_setup(report, nullptr); }
    void print(engine::Report& report, bool with_dialog) override { report_print(report, with_dialog, nullptr); }

    bool preview(const std::shared_ptr<engine::Report>& report, const PreviewRequest& request) override
    {
        auto* window = new frmPreview_Crystal;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->Report_Filename(request.Report_Filename);
        window->setWindowTitle(request.WindowTitle);
        window->EMail(request.EMail);
        window->Subject(request.Subject);
        window->Filename(request.Filename);
        window->FilePath(request.FilePath);
        window->Export_FileName(request.Export_FileName);
        window->Cust_Pkey(request.Cust_Pkey);
        window->crxViewer->set_report(report);
        // The keyboard goes to the page: Up and Down scroll it, Page Up and Page Down turn it.
        window->crxViewer->setFocus();
        const bool modal_open = QApplication::activeModalWidget() != nullptr;
        // WindowState 2 maximises, 1 minimises, and any other value leaves the normal state.
        const auto state = request.WindowState == 2 ? Qt::WindowMaximized
            : request.WindowState == 1              ? Qt::WindowMinimized
                                                    : Qt::WindowNoState;
        window->setWindowState(state);
        if (modal_open) {
            // A window that stays open on its own cannot be shown above a modal one: shown
            // modal instead, and the report run ends when it closes.
            window->setAttribute(Qt::WA_DeleteOnClose, false);
            std::unique_ptr<frmPreview_Crystal> owned(window);
            owned->crxViewer->view_report();
            owned->tbrCrystal_C->setVisible(true);
            mod_Coletor::Cursor_Padrao();
            platform::ui::run_modal(*owned);
            return false;
        }
        // Non-modal path: the window deletes itself when closed, and preview returns at once.
        window->show();
        window->crxViewer->view_report();
        window->tbrCrystal_C->setVisible(true);
        window->crxViewer->set_zoom(1);
        return true;
    }
};

} // namespace

void install_report_screens()
{
    // A function-level static, so the installed pointer stays valid after the call, and a second
    // call installs the same host.
    static ScreensHost host;
    install_report_host(&host);
}

bool report_printer_setup(engine::Report& report, QWidget* owner)
{
    const auto printer = printer_of(report);
    QPageSetupDialog dialog(printer.get(), owner);
    return platform::ui::run_modal(dialog) == QDialog::Accepted;
}

void report_print(engine::Report& report, bool with_dialog, QWidget* owner)
{
    const auto printer = printer_of(report);
    if (with_dialog) {
        QPrintDialog dialog(printer.get(), owner);
        if (platform::ui::run_modal(dialog) != QDialog::Accepted)
            return;
    }
    // The report is laid out first; then the printer takes the layout's page size in millimetres
    // and paints from the paper's corner, and copies are collated only when print_collation is 1.
    const engine::LaidOutReport pages = engine::run_report(report);
    printer->setPageSize(QPageSize(pages.page_size, QPageSize::Millimeter));
    printer->setFullPage(true);
    printer->setCollateCopies(report.print_collation == 1);
    engine::paint_report(pages, *printer);
}
