// The grid tools on 10,000 records, each beside the plain work it is measured against, in one
// run: moving row 1 up and a two-level group total against one populate of the same grid, and
// the CSV export against the same cells written by a plain QTextStream loop. Prints the median
// of several runs and the ratios.
//
//   build/bench/bench_grid_tools
#include "bench/tamanho.h"
#include "core/mod_Coletor.h"
#include "platform/Format.h"
#include "platform/ui/ReportGrid.h"
#include "reports/Cls_CodeJock.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using platform::ui::ReportGrid;

namespace {

// Records that fill adds to each grid. With 10,000 records, fill's i / 100 gives orders 1000 to
// 1099 of 100 records each, and i % 10 gives ten products inside each order.
const int kRecords = bench::tamanho(10'000, 200);
const int kRuns = bench::tamanho(7, 3);

// Order, product, work centre, quantity, description: 100 orders of 10 products each.
void fill(ReportGrid& grid)
{
    // Five captions, matching the loop bound and the five items each record gets, in the same
    // order.
    const char* captions[] = { "Ordem", "Produto", "Centro", "Qtde", "Descrição" };
    for (int c = 0; c < 5; ++c)
        grid.columns().add(c, QString::fromUtf8(captions[c]), 100, true);
    for (int i = 0; i < kRecords; ++i) {
        platform::ui::ReportRecord* record = grid.records().add();
        // A worked record: i = 250 gives order 1002, product P0, "Centro 5" (250 % 7) and quantity
        // 312.5 (250 * 1.25).
        record->add_item(1000 + i / 100);
        record->add_item(QStringLiteral("P%1").arg(i % 10));
        record->add_item(QStringLiteral("Centro %1").arg(i % 7));
        // The quantity repeats every 997 records and runs from 0 to 1245 (996 * 1.25).
        record->add_item((i % 997) * 1.25);
        record->add_item(QStringLiteral("Operação de montagem %1").arg(i));
    }
    // fill ends with one populate, so every timed step starts from a grid whose rows already
    // exist.
    grid.populate();
}

// Median milliseconds of the work, each run after its own preparation (not timed).
double median_ms(const std::function<void()>& prepare, const std::function<void()>& work)
{
    // Only work is timed; prepare runs before the timer starts, so resetting state costs nothing
    // in the result.
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    // After sorting, index size / 2 is the middle run: with 7 runs it is index 3, the fourth
    // fastest. With an even count it takes the upper of the two middle runs.
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void report(const char* what, double ms, const char* against, double base)
{
    // The ratio is the tool's median over the baseline's median, so 2.00x means the tool took
    // twice as long.
    std::printf("%-44s %9.2f ms   %-34s %9.2f ms   ratio %5.2fx\n", what, ms, against, base, ms / base);
}

} // namespace

int main(int argc, char** argv)
{
    // A platform already set in the environment is kept. Otherwise offscreen lets QApplication
    // start without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    testsupport::SharedDatabase db;
    db.exec(QStringLiteral(
        "INSERT INTO KYX_User (cuse_pkey, cuse_alia, cuse_exportacao_grid) VALUES ('0000000000', 'ADMIN', 1)"));
    // The temporary directory holds both CSV files and is removed when main returns.
    QTemporaryDir dir;

    ReportGrid grid;
    fill(grid);
    Cls_CodeJock tools;

    const double populate = median_ms([] {}, [&] { grid.populate(); });
    // There is no preparation, so each run of RPT_Line_Up works on the grid the previous run left
    // behind.
    const double line_up = median_ms([] {}, [&] { tools.RPT_Line_Up(grid, 1); });
    report("RPT_Line_Up(1)", line_up, "one populate", populate);

    ReportGrid grouped;
    fill(grouped);
    // Grouping by order, then by product, gives the two levels: 100 orders, each with 10 product
    // groups.
    grouped.group_order().add(grouped.columns().find(0));
    grouped.group_order().add(grouped.columns().find(1));
    const double populate_grouped = median_ms([] {}, [&] { grouped.populate(); });
    // Clearing the subtotals before each run means every timed Set_ReportGroup_SubTotal starts
    // from a grid without totals. Column 3 is the quantity.
    const double group_total = median_ms(
        [&] { tools.Clear_ReportGroup_SubTotal(grouped); },
        [&] { tools.Set_ReportGroup_SubTotal(grouped, 3, QStringLiteral("0.00"), QStringLiteral("Qtde")); });
    report("Set_ReportGroup_SubTotal, two levels", group_total, "one populate (grouped)", populate_grouped);

    const QString plain_path = dir.filePath(QStringLiteral("plain.csv"));
    const double plain = median_ms([] {},
                                   [&] {
                                       QFile file(plain_path);
                                       // If the file does not open, the run returns at once and
                                       // its short time still counts toward the median.
                                       if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                                           return;
                                       QTextStream out(&file);
                                       out.setGenerateByteOrderMark(true);
                                       for (int c = 0; c < grid.columns().count(); ++c)
                                           out << '"' << grid.columns().column(c)->caption() << "\";";
                                       out << "\r\n";
                                       for (int r = 0; r < grid.records().count(); ++r) {
                                           const platform::ui::ReportRecord* record = grid.records().record(r);
                                           for (int c = 0; c < record->item_count(); ++c)
                                               out << '"' << platform::text_form(record->item(c)->value()) << "\";";
                                           out << "\r\n";
                                       }
                                   });
    const double csv = median_ms([] {},
                                 [&] {
                                     // The path is passed without an extension.
                                     QString path = dir.filePath(QStringLiteral("grade"));
                                     tools.ExportCSV(grid, path);
                                 });
    report("ExportCSV", csv, "plain QTextStream loop", plain);
    return 0;
}
