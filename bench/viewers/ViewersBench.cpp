// Opening the viewers on a full history: the draw results window must show
// 7,530 days without a visible pause, the set frequency window a twenty-year
// calendar at once.
#include "core/ArchiveReader.h"
#include "ui/viewers/TfrmKQXS.h"
#include "ui/viewers/TfrmTanSuat.h"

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
// The frequency window of a four-lô set over every stored day.
TanSuatRequest WholeHistory(const std::vector<TKQXSRecord>& days) {
    TanSuatRequest request;
    request.row.BoLo = QStringLiteral("27,45,83,09");
    request.chosenDay = days.back().NgayDate + 1;
    request.dayCount = static_cast<int>(days.size());
    request.threshold = 1;
    return request;
}

void BM_OpenSetFrequency(benchmark::State& state) {
    const std::vector<TKQXSRecord> days = History();
    RecordingMessageSink messages;
    TfrmTanSuat window(messages);
    for (auto _ : state) {
        window.prepare(WholeHistory(days), days);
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
    window.prepare(WholeHistory(days), days);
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
