// The life of a run without the window: start, progress, stop, end, shutdown.
#include "ui/main/RunController.h"
#include "core/DayTable.h"
#include "core/KqxsError.h"
#include "engine/NumberOrder.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// `days` draw days of 27 prizes each, lô drawn from a seeded generator.
DayTable RandomDays(int days, unsigned seed) {
    QRandomGenerator random(seed);
    DayTable table;
    for (int d = 0; d < days; ++d) {
        int32_t counts[DayTable::kColumns] = {};
        for (int prize = 0; prize < 27; ++prize)
            ++counts[random.bounded(100)];
        table.appendRow(counts);
    }
    return table;
}

// Delivers everything already posted to this thread (queued ends, queued
// calls), so that a test can assert that nothing more comes of them.
void DeliverPostedEvents() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

RunSettings Settings(int k, SetWalk walk = SetWalk::Auto) {
    RunSettings settings;
    settings.k = k;
    settings.workers = 2;
    settings.walk = walk;
    return settings;
}

// What the controller told, in order.
struct Record {
    explicit Record(RunController& control) {
        QObject::connect(&control, &RunController::busyChanged,
                         [this](bool busy) { events << (busy ? "busy" : "idle"); });
        QObject::connect(&control, &RunController::ended, [this, &control](bool stopped) {
            events << (stopped ? "stopped" : "ended");
            busyAtEnd = control.isBusy();
            rows = control.collect(ResultSlot::TongSoNhay, -1, 20);
        });
        QObject::connect(&control, &RunController::startFailed,
                         [this](const QString& message) { events << "failed: " + message; });
        QObject::connect(&control, &RunController::progressed,
                         [this](int64_t done, int64_t total, int) {
                             ++ticks;
                             lastDone = done;
                             lastTotal = total;
                         });
    }
    QStringList events;
    bool busyAtEnd = false;
    std::vector<ResultRow> rows;
    int ticks = 0;
    int64_t lastDone = 0;
    int64_t lastTotal = 0;
};

} // namespace

TEST(RunController, DeliversTheEndOnceWithTheEnginesRows) {
    const DayTable table = RandomDays(30, 11);
    RunController control;
    Record record(control);
    int prepared = 0;
    control.start(Settings(2), [&] {
        ++prepared;
        return &table;
    });
    EXPECT_TRUE(control.isBusy());
    EXPECT_EQ(control.total(), 4950);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !control.isBusy(); }, 20000));
    DeliverPostedEvents(); // nothing else is on its way
    EXPECT_FALSE(control.isTicking());
    EXPECT_EQ(prepared, 1);
    EXPECT_EQ(record.events, (QStringList{"busy", "ended", "idle"}));
    EXPECT_TRUE(record.busyAtEnd); // the window is still busy while it shows the rows
    EXPECT_FALSE(control.hasWorkers());

    StatisticRun direct(table, Settings(2));
    direct.start();
    direct.wait();
    EXPECT_EQ(record.rows, direct.collect(ResultSlot::TongSoNhay, -1, 20));
    // Outside the end, there are no rows to collect.
    EXPECT_TRUE(control.collect(ResultSlot::TongSoNhay, -1, 20).empty());
}

// Visiting every one of the 16 billion sets of k = 7 takes far longer than a
// test waits: the run is sure to be going when it is stopped.
TEST(RunController, StopDeliversTheRowsSoFarBeforeItReturns) {
    const DayTable table = RandomDays(30, 12);
    RunController control;
    Record record(control);
    control.start(Settings(7, SetWalk::Full), [&] { return &table; });
    ASSERT_TRUE(control.hasWorkers());
    ASSERT_TRUE(QTest::qWaitFor([&] { return record.ticks > 0 && record.lastDone > 0; }, 20000));
    EXPECT_EQ(record.lastTotal, CalculateCombinations(100, 7));
    control.stop();
    EXPECT_EQ(record.events, (QStringList{"busy", "stopped", "idle"}));
    EXPECT_EQ(record.rows.size(), 20u);
    EXPECT_EQ(record.rows.front().STT, 1);
    EXPECT_FALSE(control.isBusy());
    EXPECT_FALSE(control.hasWorkers());
    // The stopped run's queued end and the timer bring nothing more.
    const int ticks = record.ticks;
    EXPECT_FALSE(control.isTicking());
    DeliverPostedEvents();
    EXPECT_EQ(record.events.size(), 3);
    EXPECT_EQ(record.ticks, ticks);
}

TEST(RunController, StopDuringTheStartsEventRoundCancelsIt) {
    const DayTable table = RandomDays(30, 13);
    RunController control;
    Record record(control);
    bool prepared = false;
    // Handled while the start lets pending events run.
    QTimer::singleShot(0, &control, [&] { control.stop(); });
    control.start(Settings(2), [&] {
        prepared = true;
        return &table;
    });
    EXPECT_FALSE(prepared);
    EXPECT_FALSE(control.isBusy());
    EXPECT_FALSE(control.hasWorkers());
    EXPECT_EQ(record.events, (QStringList{"busy", "idle"}));
}

TEST(RunController, AStartOvertakenByAnotherStartsOnlyTheLater) {
    const DayTable table = RandomDays(30, 14);
    RunController control;
    Record record(control);
    int prepared = 0;
    auto prepare = [&]() -> const DayTable* {
        ++prepared;
        return &table;
    };
    QTimer::singleShot(0, &control, [&] {
        control.stop();
        control.start(Settings(2), prepare);
    });
    control.start(Settings(2), prepare);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !control.isBusy(); }, 20000));
    DeliverPostedEvents();
    EXPECT_EQ(prepared, 1);
    EXPECT_EQ(record.events, (QStringList{"busy", "idle", "busy", "ended", "idle"}));
}

TEST(RunController, TooFewDaysOrAFailedStartLeaveItIdle) {
    RunController control;
    Record record(control);
    control.start(Settings(2), [] { return nullptr; });
    EXPECT_EQ(record.events, (QStringList{"busy", "idle"}));

    record.events.clear();
    const DayTable empty;
    control.start(Settings(2), [&] { return &empty; }); // the engine refuses an empty table
    ASSERT_EQ(record.events.size(), 3);
    EXPECT_EQ(record.events[0], "busy");
    EXPECT_TRUE(record.events[1].startsWith("failed: ")) << record.events[1].toStdString();
    EXPECT_EQ(record.events[2], "idle");
    EXPECT_FALSE(control.hasWorkers());

    record.events.clear();
    control.start(Settings(2), []() -> const DayTable* { throw KqxsError("no table"); });
    EXPECT_EQ(record.events, (QStringList{"busy", "failed: no table", "idle"}));
    EXPECT_FALSE(control.isBusy());
}

TEST(RunController, AStopAskedWhileTheEndIsShownChangesNothing) {
    const DayTable table = RandomDays(30, 15);
    RunController control;
    QStringList events;
    QObject::connect(&control, &RunController::busyChanged,
                     [&](bool busy) { events << (busy ? "busy" : "idle"); });
    QObject::connect(&control, &RunController::ended, [&](bool stopped) {
        events << (stopped ? "stopped" : "ended");
        // A click handled while the window shows the end (a message box, say).
        control.stop();
        EXPECT_EQ(control.collect(ResultSlot::TongSoNhay, -1, 3).size(), 3u);
    });
    control.start(Settings(2), [&] { return &table; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !control.isBusy(); }, 20000));
    EXPECT_EQ(events, (QStringList{"busy", "ended", "idle"}));
}

TEST(RunController, ShutDownLetsTheWorkersGoWithoutAWord) {
    const DayTable table = RandomDays(30, 16);
    QStringList events;
    {
        RunController control;
        QObject::connect(&control, &RunController::ended, [&](bool) { events << "ended"; });
        int64_t done = 0;
        QObject::connect(&control, &RunController::progressed,
                         [&done](int64_t progressed, int64_t, int) { done = progressed; });
        control.start(Settings(7, SetWalk::Full), [&] { return &table; });
        ASSERT_TRUE(control.hasWorkers());
        ASSERT_TRUE(QTest::qWaitFor([&] { return done > 0; }, 20000));
    } // destroyed while running: joins its workers
    DeliverPostedEvents();
    EXPECT_TRUE(events.isEmpty());
}

// A run asked for N rows keeps just the N best in its order. When the window's
// choice at the end differs (another order, or more rows), the controller walks
// the sets again with the blocks' buffers before it delivers the end, and the
// rows are those a full walk gives for that choice.
TEST(RunController, AChoiceTheRunCannotAnswerIsCollectedFromTheBlocksBuffers) {
    const DayTable table = RandomDays(40, 17);
    RunSettings started = Settings(3);
    started.threshold = 2;
    started.sortSlot = ResultSlot::TongSoNhay;
    started.sortDirection = -1;
    started.resultCount = 5;
    RunSettings plain = started;
    plain.walk = SetWalk::Full;
    plain.resultCount = 0;
    StatisticRun full(table, plain);
    full.start();
    full.wait();

    const CollectionChoice choices[] = {{ResultSlot::Win, 1, 20},
                                        {ResultSlot::ChomGan, -1, 20},
                                        {ResultSlot::TongSoNhay, -1, 300},
                                        {ResultSlot::TongSoNhay, -1, 5},
                                        {ResultSlot::TongSoNhay, -1, 3}};
    for (const CollectionChoice& choice : choices) {
        SCOPED_TRACE(testing::Message() << "slot " << static_cast<int>(choice.sortSlot) << " dir "
                                        << choice.sortDirection << " count " << choice.count);
        RunController control;
        control.setCollectionChoice([&] { return choice; });
        std::vector<ResultRow> rows;
        int ends = 0;
        QObject::connect(&control, &RunController::ended, [&](bool stopped) {
            EXPECT_FALSE(stopped);
            ++ends;
            rows = control.collect(choice.sortSlot, choice.sortDirection, choice.count);
        });
        control.start(started, [&] { return &table; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return !control.isBusy(); }, 20000));
        EXPECT_EQ(ends, 1);
        EXPECT_EQ(rows, full.collect(choice.sortSlot, choice.sortDirection, choice.count));
    }
}
