// Opening the viewers on a full history: the draw results window must show
// 7,530 days without a visible pause, the set frequency window a twenty-year
// calendar at once.
#include "ArchiveReader.h"
#include "TfrmKQXS.h"
#include "TfrmTanSuat.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <benchmark/benchmark.h>

namespace {

// The shipped draw history: 7,530 days.
std::vector<TKQXSRecord> History() {
    return ArchiveReader::readFile(QStringLiteral(KQXS_HISTORY)).records;
}

// Load, show and paint the first screen, as a click on "Xem KQXS" does.
void BM_OpenDrawResults(benchmark::State& state) {
    const std::vector<TKQXSRecord> days = History();
    RecordingMessageSink messages;
    TfrmKQXS window(messages);
    for (auto _ : state) {
        window.LoadFromMemory(days);
        window.show();
        benchmark::DoNotOptimize(window.grab().toImage());
        window.close();
    }
}
BENCHMARK(BM_OpenDrawResults)->Unit(benchmark::kMillisecond);

// Set up and paint the calendar of every day of the history.
void BM_OpenSetFrequency(benchmark::State& state) {
    const std::vector<TKQXSRecord> days = History();
    RecordingMessageSink messages;
    TfrmTanSuat window(messages);
    const DayNumber chosen = days.back().NgayDate + 1;
    for (auto _ : state) {
        window.PrepareTanSuat(QStringLiteral("27,45,83,09"), chosen, static_cast<int>(days.size()),
                              1, days, 0, 0, {}, {}, {}, 0, 0, 0, 0, 0);
        window.show();
        benchmark::DoNotOptimize(window.grab().toImage());
        window.hide();
    }
}
BENCHMARK(BM_OpenSetFrequency)->Unit(benchmark::kMillisecond);

// The recompute: measures, grid and scroll.
void BM_RecomputeSetFrequency(benchmark::State& state) {
    const std::vector<TKQXSRecord> days = History();
    RecordingMessageSink messages;
    TfrmTanSuat window(messages);
    window.PrepareTanSuat(QStringLiteral("27,45,83,09"), days.back().NgayDate + 1,
                          static_cast<int>(days.size()), 1, days, 0, 0, {}, {}, {}, 0, 0, 0, 0, 0);
    window.show();
    for (auto _ : state) {
        window.btnXemTanSuatClick();
        benchmark::DoNotOptimize(window.grab().toImage());
    }
}
BENCHMARK(BM_RecomputeSetFrequency)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
