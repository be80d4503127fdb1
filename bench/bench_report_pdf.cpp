// A report of 1,000 rows (one table, a group per 10 rows with its sum) filled from an embedded
// database and written as PDF, beside the same texts painted at the same places straight on
// a QPdfWriter, in one run; the ratio of the two is printed at the end. Then the layout alone
// of one word of 100,000 and 1,000,000 characters in a growing field 50 mm wide and in frames
// of width 0 and 0.001 mm (the long word should take well under 2 s). Then the layout alone of
// 50,000 rows in kept labels of 1 to 5 rows under orders of 20 labels with a footer each, where
// the last label of every order is placed with the order's footer.
//
//   build/bench/bench_report_pdf
#include "bench/relatorio.h"
#include "database/Schema.h"
#include "platform/report_engine/Layout.h"
#include "platform/report_engine/Render.h"
#include "platform/report_engine/Report.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace pe = platform::report_engine;

namespace {

const int kRows = bench::tamanho(1000, 50);
// Seconds each side runs; the benchmark's name carries it.
const double kSegundos = bench::pequeno() ? 0.05 : 2.0;

platform::db::Connection& connection()
{
    static const std::unique_ptr<platform::db::Connection> c = [] {
        auto db = database::create_database(QStringLiteral(":memory:"));
        db->execute(QStringLiteral("CREATE TABLE Bench_Item (bitm_id INT, bitm_grupo INT, bitm_desc VARCHAR(60), "
                                   "bitm_qtd DECIMAL(18,4))"));
        db->begin();
        for (int i = 0; i < kRows; ++i)
            db->execute(QStringLiteral("INSERT INTO Bench_Item VALUES (?, ?, ?, ?)"), nullptr,
                        { i, i / 10, QStringLiteral("Item de teste número %1").arg(i), (i % 97) * 1.5 });
        db->commit();
        return db;
    }();
    return *c;
}

std::shared_ptr<pe::Report> report()
{
    auto r = pe::Report::parse(
        QStringLiteral("title Bench\npage A4 margin 10\n"
                       "table Bench_Item\n"
                       "sort {Bench_Item.bitm_id}\n"
                       "group {Bench_Item.bitm_grupo}\n"
                       "sum Qtd group 1 = {Bench_Item.bitm_qtd}\n"
                       "section page_header height 10\n  text 0 0 100 8 size 12 bold \"Itens\"\n"
                       "section group_header 1 height 6\n  field 0 0 60 6 bold = 'Grupo ' & {Bench_Item.bitm_grupo}\n"
                       "section detail height 5\n"
                       "  field 0 0 20 5 = {Bench_Item.bitm_id}\n"
                       "  field 25 0 100 5 = {Bench_Item.bitm_desc}\n"
                       "  field 130 0 40 5 align right = {Bench_Item.bitm_qtd}\n"
                       "section group_footer 1 height 6\n  field 130 0 40 6 align right = {#Qtd}\n"),
        QStringLiteral("bench.report"));
    for (pe::Table& t : r->tables())
        r->log_on(t, connection());
    return r;
}

void BM_ReportToPdf(benchmark::State& state)
{
    const auto r = report();
    for (auto _ : state) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        pe::write_pdf(pe::run_report(*r), out);
        benchmark::DoNotOptimize(out.data().size());
    }
}

// The pages the report makes, painted by hand: the same texts at the same places, nothing read
// from the database and nothing laid out.
void BM_PlainPainter(benchmark::State& state)
{
    const pe::LaidOutReport pages = pe::run_report(*report());
    for (auto _ : state) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QPdfWriter writer(&out);
        writer.setResolution(300);
        writer.setPageSize(QPageSize(pages.page_size, QPageSize::Millimeter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        const double dpm = writer.logicalDpiX() / 25.4;
        for (int p = 0; p < pages.pages.size(); ++p) {
            if (p > 0)
                writer.newPage();
            for (const pe::PageItem& item : pages.pages[p].items) {
                QFont font(QStringLiteral("DejaVu Sans"));
                font.setPointSizeF(item.font_size);
                font.setBold(item.bold);
                painter.setFont(font);
                painter.drawText(QRectF(item.rect.topLeft() * dpm, item.rect.size() * dpm),
                                 int(Qt::AlignVCenter | (item.align == 2 ? Qt::AlignRight : Qt::AlignLeft)), item.text);
            }
        }
        painter.end();
        benchmark::DoNotOptimize(out.data().size());
    }
}

const int kLabelRows = bench::tamanho(50000, 500);

// The labels' rows: label k holds 1 + k % 5 of them, order o labels 20o to 20o + 19.
platform::db::Connection& label_connection()
{
    static const std::unique_ptr<platform::db::Connection> c = [] {
        auto db = database::create_database(QStringLiteral(":memory:"));
        db->execute(QStringLiteral("CREATE TABLE Bench_Etiqueta (bete_id INT, bete_ordem INT, bete_etiqueta INT, "
                                   "bete_desc VARCHAR(60), bete_qtd DECIMAL(18,4))"));
        db->begin();
        int label = 0, left = 1;
        for (int i = 0; i < kLabelRows; ++i) {
            if (left == 0)
                left = 1 + ++label % 5;
            --left;
            db->execute(
                QStringLiteral("INSERT INTO Bench_Etiqueta VALUES (?, ?, ?, ?, ?)"), nullptr,
                { i, label / 20, label, QStringLiteral("Atividade de teste número %1").arg(i), (i % 97) * 1.5 });
        }
        db->commit();
        return db;
    }();
    return *c;
}

// Only run_report is timed.
void BM_KeptLabelsInOrders(benchmark::State& state)
{
    const auto r = pe::Report::parse(
        QStringLiteral("title Etiquetas\npage A4 margin 10\n"
                       "table Bench_Etiqueta\n"
                       "sort {Bench_Etiqueta.bete_id}\n"
                       "group {Bench_Etiqueta.bete_ordem}\n"
                       "group {Bench_Etiqueta.bete_etiqueta} keep\n"
                       "sum Qtd_Ordem group 1 = {Bench_Etiqueta.bete_qtd}\n"
                       "section page_header height 10\n  text 0 0 100 8 size 12 bold \"Etiquetas\"\n"
                       "section group_header 1 height 10 repeat\n"
                       "  field 0 0 60 8 bold = 'Ordem ' & {Bench_Etiqueta.bete_ordem}\n"
                       "section group_header 2 height 8\n"
                       "  field 0 0 60 8 = 'Etiqueta ' & {Bench_Etiqueta.bete_etiqueta}\n"
                       "section detail height 6\n"
                       "  field 0 0 20 6 = {Bench_Etiqueta.bete_id}\n"
                       "  field 25 0 100 6 = {Bench_Etiqueta.bete_desc}\n"
                       "  field 130 0 40 6 align right = {Bench_Etiqueta.bete_qtd}\n"
                       "section group_footer 2 height 6\n  line 0 3 190 3\n"
                       "section group_footer 1 height 10\n"
                       "  field 0 2 80 6 italic = 'Fim da ordem ' & {Bench_Etiqueta.bete_ordem}\n"
                       "  field 130 2 40 6 bold align right = {#Qtd_Ordem}\n"),
        QStringLiteral("etiquetas.report"));
    for (pe::Table& t : r->tables())
        r->log_on(t, label_connection());
    qsizetype pages = 0;
    for (auto _ : state)
        pages = pe::run_report(*r).pages.size();
    state.counters["paginas"] = double(pages);
}

// One word of the length given (letters in turn, no blank) in a growing field of the width
// given in thousandths of a millimetre: only run_report is timed.
void BM_LongWord(benchmark::State& state)
{
    const int length = bench::tamanho(int(state.range(0)), int(state.range(0) / 100));
    QString word(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i)
        word[i] = QChar(u'A' + i % 26);
    const auto r = pe::Report::parse(QStringLiteral("parameter Palavra text\nsection detail height 6\n"
                                                    "  field 0 0 %1 6 grow = {?Palavra}\n")
                                         .arg(double(state.range(1)) / 1000),
                                     QStringLiteral("palavra.report"));
    r->parameter_field(QStringLiteral("Palavra"))->current_values = { word };
    qsizetype pages = 0;
    for (auto _ : state)
        pages = pe::run_report(*r).pages.size();
    state.counters["paginas"] = double(pages);
}

BENCHMARK(BM_ReportToPdf)->Unit(benchmark::kMillisecond)->MinTime(kSegundos);
BENCHMARK(BM_PlainPainter)->Unit(benchmark::kMillisecond)->MinTime(kSegundos);
BENCHMARK(BM_LongWord)
    ->ArgNames({ "caracteres", "largura_um" })
    ->ArgsProduct({ { 100000, 1000000 }, { 50000, 0, 1 } })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::pequeno() ? 1 : 3);
BENCHMARK(BM_KeptLabelsInOrders)->Unit(benchmark::kMillisecond)->MinTime(kSegundos);

// Keeps each benchmark's time per iteration, to print the ratio after the run.
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::Relatorio relatorio;
    benchmark::RunSpecifiedBenchmarks(&relatorio);
    char sufixo[32];
    std::snprintf(sufixo, sizeof sufixo, "/min_time:%.3f", kSegundos);
    relatorio.razao("report / plain painter", std::string("BM_ReportToPdf") + sufixo,
                    std::string("BM_PlainPainter") + sufixo, 2);
    benchmark::Shutdown();
    return 0;
}
