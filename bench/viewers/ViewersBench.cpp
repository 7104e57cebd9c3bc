// Opening the viewers on a full history: the draw results window must show
// 7,530 days without a visible pause, the set frequency window a twenty-year
// calendar at once.
#include "TfrmKQXS.h"
#include "TfrmTanSuat.h"

#include <QApplication>
#include <QDate>
#include <QImage>
#include <QPixmap>
#include <benchmark/benchmark.h>

namespace {

constexpr int kHistoryDays = 7530;

std::vector<TKQXSRecord> History() {
    std::vector<TKQXSRecord> days;
    const DayNumber first = DayNumberFromDate(QDate(2005, 10, 1));
    for (int i = 0; i < kHistoryDays; ++i) {
        TKQXSRecord day;
        day.NgayDate = first + i;
        day.Ngay = FormatNgayText(day.NgayDate);
        day.Thu = GetThuLabel(day.NgayDate);
        for (int p = 0; p < kPrizeCount; ++p)
            day.Prizes[static_cast<size_t>(p)] =
                QString::number((i * 7919 + p * 104729) % 100000)
                    .rightJustified(kPrizeDigits[static_cast<size_t>(p)], QLatin1Char('0'))
                    .right(kPrizeDigits[static_cast<size_t>(p)]);
        days.push_back(day);
    }
    return days;
}

// Load, show and paint the first screen, as a click on "Xem KQXS" does.
void BM_OpenDrawResults(benchmark::State& state) {
    const std::vector<TKQXSRecord> days = History();
    TfrmKQXS window;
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
        window.PrepareTanSuat(QStringLiteral("27,45,83,09"), chosen, kHistoryDays, 1, days, 0, 0,
                              {}, {}, {}, 0, 0, 0, 0, 0);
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
    window.PrepareTanSuat(QStringLiteral("27,45,83,09"), days.back().NgayDate + 1, kHistoryDays, 1,
                          days, 0, 0, {}, {}, {}, 0, 0, 0, 0, 0);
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
