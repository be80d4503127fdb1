// The report grid filled with 10,000 records and populated, beside a plain QStandardItemModel in
// a QTreeView filled with the same values: records added item by item, a recordset bound, and
// each of them once more with the first paint of a 1000 x 700 window.
//
//   build/bench/bench_report_grid [--benchmark_filter=...]
#include "bench/relatorio.h"
#include "platform/db/Recordset.h"
#include "platform/ui/ReportGrid.h"

#include <QApplication>
#include <QDate>
#include <QStandardItemModel>
#include <QTreeView>
#include <benchmark/benchmark.h>

namespace {

// Number of records: bench::tamanho chooses between 10,000 and 200.
const int kRecords = bench::tamanho(10'000, 200);
// Five captions, one for each value in a row of rows().
const QStringList kCaptions { QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Centro"),
                              QStringLiteral("Qtde"), QStringLiteral("Data") };

// Rows as a routing sheet lists them: code, description, work centre, quantity, date.
const QList<QVariantList>& rows()
{
    // Built on the first call and shared by every benchmark; only that first call pays for
    // building it.
    static const QList<QVariantList> data = [] {
        QList<QVariantList> list;
        list.reserve(kRecords);
        const QDate start(2024, 1, 1);
        for (int i = 0; i < kRecords; ++i)
            list.append({ QStringLiteral("P%1").arg(i, 7, 10, QLatin1Char('0')),
                          QStringLiteral("Operação de montagem %1").arg(i), QStringLiteral("Centro %1").arg(i % 10),
                          (i % 997) * 1.25, start.addDays(i % 365) });
        return list;
    }();
    return data;
}

platform::db::Recordset recordset()
{
    // The types follow the order of the values in rows(): three strings, a double and a date.
    QList<QMetaType> types { QMetaType::fromType<QString>(), QMetaType::fromType<QString>(),
                             QMetaType::fromType<QString>(), QMetaType::fromType<double>(),
                             QMetaType::fromType<QDate>() };
    return platform::db::Recordset(kCaptions, types, rows());
}

// Only the painted variants resize the widget and grab it. grab renders the widget into a pixmap,
// forcing its layout and first paint, and DoNotOptimize keeps the result.
void finish(QWidget& widget, bool paint)
{
    if (!paint)
        return;
    widget.resize(1000, 700);
    benchmark::DoNotOptimize(widget.grab());
}

void fill_grid(benchmark::State& state, bool paint)
{
    for (auto _ : state) {
        // A new grid in each iteration, so building and destroying it are timed too.
        platform::ui::ReportGrid grid;
        for (int c = 0; c < kCaptions.size(); ++c)
            grid.columns().add(c, kCaptions[c], 100, true);
        // Each record gets its five values in column order.
        for (const QVariantList& values : rows()) {
            platform::ui::ReportRecord* record = grid.records().add();
            for (const QVariant& value : values)
                record->add_item(value);
        }
        grid.populate();
        finish(grid, paint);
    }
    // Items are records, so the reported rate is records per second.
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void bind_grid(benchmark::State& state, bool paint)
{
    // The recordset is built once, outside the loop; only binding, populating and painting are
    // timed.
    const platform::db::Recordset rs = recordset();
    for (auto _ : state) {
        platform::ui::ReportGrid grid;
        grid.bind(rs);
        grid.populate();
        finish(grid, paint);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void fill_standard(benchmark::State& state, bool paint)
{
    for (auto _ : state) {
        QTreeView view;
        // The model is parented to the view, so it is freed with the view at the end of each
        // iteration.
        auto* model = new QStandardItemModel(&view);
        model->setHorizontalHeaderLabels(kCaptions);
        for (const QVariantList& values : rows()) {
            QList<QStandardItem*> items;
            items.reserve(values.size());
            for (const QVariant& value : values) {
                auto* item = new QStandardItem;
                item->setData(value, Qt::DisplayRole);
                items.append(item);
            }
            model->appendRow(items);
        }
        // Uniform row heights let the view skip asking each row for its size.
        view.setUniformRowHeights(true);
        view.setModel(model);
        finish(view, paint);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_ReportGrid_Fill(benchmark::State& state)
{
    fill_grid(state, false);
}
void BM_ReportGrid_Bind(benchmark::State& state)
{
    bind_grid(state, false);
}
void BM_StandardItemModel_Fill(benchmark::State& state)
{
    fill_standard(state, false);
}
void BM_ReportGrid_Fill_Painted(benchmark::State& state)
{
    fill_grid(state, true);
}
void BM_ReportGrid_Bind_Painted(benchmark::State& state)
{
    bind_grid(state, true);
}
void BM_StandardItemModel_Fill_Painted(benchmark::State& state)
{
    fill_standard(state, true);
}

// Grouping the 10,000 records by work centre: what populate() costs beyond the plain list.
void BM_ReportGrid_PopulateGrouped(benchmark::State& state)
{
    // The grid is bound and grouped once; only populate is repeated.
    platform::ui::ReportGrid grid;
    grid.bind(recordset());
    // Column 2 is the work centre, whose values come from i % 10, so the records fall into 10
    // groups.
    grid.group_order().add(grid.columns().find(2));
    for (auto _ : state)
        grid.populate();
    state.SetItemsProcessed(state.iterations() * kRecords);
}

} // namespace

BENCHMARK(BM_ReportGrid_Fill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportGrid_Bind)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StandardItemModel_Fill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportGrid_Fill_Painted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportGrid_Bind_Painted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StandardItemModel_Fill_Painted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportGrid_PopulateGrouped)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The offscreen platform lets the painted benchmarks run without a display; a value already
    // set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Any argument not taken by the benchmark library ends the program with 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench::Relatorio relatorio;
    benchmark::RunSpecifiedBenchmarks(&relatorio);
    std::printf("\n");
    relatorio.razao("fill / QStandardItemModel", "BM_ReportGrid_Fill", "BM_StandardItemModel_Fill", 1.5);
    // Binding is compared with the same QStandardItemModel fill, since the plain model has no bind
    // variant.
    relatorio.razao("bind / QStandardItemModel", "BM_ReportGrid_Bind", "BM_StandardItemModel_Fill", 1.5);
    relatorio.razao("fill painted / QStandardItemModel", "BM_ReportGrid_Fill_Painted",
                    "BM_StandardItemModel_Fill_Painted", 1.5);
    relatorio.razao("bind painted / QStandardItemModel", "BM_ReportGrid_Bind_Painted",
                    "BM_StandardItemModel_Fill_Painted", 1.5);
    benchmark::Shutdown();
    return 0;
}
