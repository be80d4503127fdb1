// Opens a report of the report folder on an embedded database, as the program's callers do:
// in the preview window, or exported straight to a PDF file.
//
//   report-preview <database file> <report file name> [--pdf <output file>]

#include "core/mod_Coletor.h"
#include "database/EmbeddedFile.h"
#include "platform/Error.h"
#include "platform/db/connection_sqlite.h"
#include "platform/os/x_display.h"
#include "platform/report_engine/Render.h"
#include "platform/report_engine/Report.h"
#include "reports/Cls_Crystal.h"
#include "reports/ReportHost.h"
#include "reports/ReportScreens.h"

#include <QApplication>
#include <QFileInfo>
#include <QTextStream>
#include <csignal>
#include <vector>

namespace {

// An export runs from scripts, often where nobody sees a screen: what the program's screens
// would show in a box goes to the error output, and the tool ends with status 1.
class ErrorOutputHost final : public ReportHost
{
public:
    void warning(const QString& text) override { QTextStream(stderr) << text << '\n'; }
    void error_box(const std::exception& error) override
    {
        const auto* e = dynamic_cast<const platform::Error*>(&error);
        warning(e ? e->description() : QString::fromLocal8Bit(error.what()));
    }
    // An export neither prints nor previews: the report comes back unshown.
    bool printer_setup(platform::report_engine::Report&) override { throw no_screen(); }
    void print(platform::report_engine::Report&, bool) override { throw no_screen(); }
    bool preview(const std::shared_ptr<platform::report_engine::Report>&, const PreviewRequest&) override
    {
        throw no_screen();
    }

private:
    static platform::Error no_screen()
    {
        return platform::Error(-1, QStringLiteral("report-preview"),
                               QStringLiteral("A exportação não imprime nem visualiza relatórios."));
    }
};

// Whether the command line asks for the preview window: a database and a report, and no
// "--pdf", once Qt's own options are left aside (those below take a value).
bool asks_for_the_preview(int argc, char** argv)
{
    static const QList<QByteArrayView> with_value
        = { "platform",        "platformpluginpath", "platformtheme", "plugin",
            "qwindowgeometry", "qwindowicon",        "qwindowtitle",  "session",
            "display",         "geometry",           "name",          "visual",
            "style",           "stylesheet" };
    int words = 0;
    for (int i = 1; i < argc; ++i) {
        const QByteArrayView arg(argv[i]);
        if (arg == "--pdf")
            return false;
        if (arg.size() > 1 && arg.startsWith('-')) {
            if (with_value.contains(arg.sliced(arg.startsWith("--") ? 2 : 1)))
                ++i;
            continue;
        }
        ++words;
    }
    return words == 2;
}

} // namespace

int main(int argc, char* argv[])
{
    // Under a file-size limit the write past it fails with "File too large", and the tool says
    // which file it could not write, as on a full disk, instead of being ended by the signal.
    std::signal(SIGXFSZ, SIG_IGN);
    // Only the preview shows a window. Anything else (an export, a wrong command line) draws off
    // screen whatever platform the environment or the command line names, so that a script on a
    // machine without a display gets its PDF or its refusal. Qt takes the last "-platform" given.
    const bool preview = asks_for_the_preview(argc, argv);
    static char platform_option[] = "-platform";
    static char offscreen[] = "offscreen";
    std::vector<char*> arguments(argv, argv + argc);
    if (!preview)
        arguments.insert(arguments.end(), { platform_option, offscreen });
    int count = int(arguments.size());
    arguments.push_back(nullptr);
    // The preview's X display is tried before the application is made, as the terminal does:
    // without it Qt would end the tool with an abort. Off screen (an export, or the caller's
    // choice) or on another platform than xcb there is nothing to try.
    platform::os::XDisplayProbe tela(count, arguments.data());
    if (tela.applies() && !tela.reachable()) {
        const QString qual = tela.name().isEmpty() ? QStringLiteral("(DISPLAY não definido)")
                                                   : QStringLiteral("\"%1\"").arg(tela.name());
        QTextStream(stderr) << QStringLiteral("report-preview: não foi possível conectar à tela X %1; a visualização "
                                              "precisa de uma tela, a exportação para PDF não: report-preview "
                                              "<banco de dados> <relatório> --pdf <arquivo de saída>\n")
                                   .arg(qual);
        return 2;
    }
    QApplication app(count, arguments.data());
    tela.close();
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    // A preview that Qt's options hid from the count above would open where nobody sees it.
    if ((args.size() != 2 || !preview) && !(args.size() == 4 && args[2] == u"--pdf")) {
        err << "uso: report-preview <banco de dados> <relatório> [--pdf <arquivo de saída>]\n";
        return 2;
    }
    const bool to_pdf = args.size() == 4;
    ErrorOutputHost error_output;
    try {
        // The file is one a user names, perhaps no database of this program's: it is looked at
        // first, and then only read, so that the tool leaves every file as it found it (no switch
        // to WAL, no migration). A file of an older schema is read as it is.
        const QString banco = QFileInfo(args[0]).absoluteFilePath();
        database::check_database_is_ours(banco);
        mod_Coletor::gobjConexao = platform::db::open_embedded(banco, platform::db::EmbeddedOpen::ReadOnly);
        if (to_pdf)
            install_report_host(&error_output);
        else
            install_report_screens();
        Cls_Crystal crystal;
        // Without the setting the search starts at the fallback folders, ReportsNew among them.
        crystal.Report_Directory(mod_Coletor::Ler_Setting(QStringLiteral("Report_Directory")));
        crystal.Report_Filename(args[1]);
        crystal.WindowTitle(QFileInfo(args[1]).completeBaseName() + QStringLiteral(" - PREVIEW"));
        crystal.WindowState(2);
        const auto report = crystal.ShowReport(false, to_pdf, false);
        if (!report)
            return 1;
        if (!to_pdf)
            return app.exec();
        report->export_options()
            = { platform::report_engine::FORMAT_PDF, platform::report_engine::DESTINATION_DISK_FILE,
                QFileInfo(args[3]).absoluteFilePath() };
        platform::report_engine::export_report(*report);
        QTextStream(stdout) << "Relatório exportado para " << report->export_options().file_name << '\n';
        return 0;
    } catch (const platform::Error& e) {
        err << e.description() << '\n';
        return 1;
    } catch (const std::exception& e) {
        // Anything else (memory running out while the PDF is written) ends the tool with its
        // message, not with an abort.
        err << QString::fromLocal8Bit(e.what()) << '\n';
        return 1;
    }
}
