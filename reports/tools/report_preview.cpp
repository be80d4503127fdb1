// Opens a report of the report folder on an embedded database, as the program's callers do:
// in the preview window, or exported straight to a PDF file.
//
//   report-preview <database file> <report file name> [--pdf <output file>]

#include "core/mod_Coletor.h"
#include "platform/Error.h"
#include "platform/db/Connection.h"
#include "platform/report_engine/Render.h"
#include "platform/report_engine/Report.h"
#include "reports/Cls_Crystal.h"
#include "reports/ReportScreens.h"

#include <QApplication>
#include <QFileInfo>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 2 && !(args.size() == 4 && args[2] == u"--pdf")) {
        err << "uso: report-preview <banco de dados> <relatório> [--pdf <arquivo de saída>]\n";
        return 2;
    }
    try {
        mod_Coletor::gobjConexao = platform::db::Connection::open(mod_Coletor::Montar_String_Conexao(
            QStringLiteral("embedded:") + QFileInfo(args[0]).absoluteFilePath(), {}, {}, QStringLiteral("DEMO")));
        install_report_screens();
        Cls_Crystal crystal;
        // Without the setting the search starts at the fallback folders, ReportsNew among them.
        crystal.Report_Directory(mod_Coletor::Ler_Setting(QStringLiteral("Report_Directory")));
        crystal.Report_Filename(args[1]);
        crystal.WindowTitle(QFileInfo(args[1]).completeBaseName() + QStringLiteral(" - PREVIEW"));
        crystal.WindowState(2);
        const bool to_pdf = args.size() == 4;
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
