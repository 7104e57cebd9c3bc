#pragma once

#include "core/KQXSRecord.h"
#include "core/MessageSink.h"
#include "engine/ResultRow.h"
#include "ui/main/TfrmThongKe.h"

#include <QAbstractButton>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// Draw days for a test file: `count` consecutive days from `first`, prizes of
// the right digit counts drawn from a seeded generator.
std::vector<TKQXSRecord> MakeDays(QDate first, int count, unsigned seed);
// Writes the days into a fresh results file at `path`.
void WriteDatabase(const QString& path, const std::vector<TKQXSRecord>& days);

// The day whose prizes the hit-check tests know: every prize ends in 99 except
// 12327, 00027 and 05, and one seventh prize written as the single character 7.
TKQXSRecord KnownDay(QDate date);

// Threads of this process (Linux), to see that nothing is left running.
// Delivers everything already posted to this thread (queued ends, queued
// calls), so that a test can assert that nothing more comes of them.
void DeliverPostedEvents();

// Opens the main window on a small results file made for the test, under a
// Vietnamese locale ("." groups thousands, "," is the decimal separator).
class MainWindowTest : public ::testing::Test {
protected:
    static constexpr int kDays = 60;
    static QDate firstDay() { return QDate(2024, 1, 1); }
    static QDate knownDay() { return QDate(2024, 2, 10); }

    void SetUp() override;
    void TearDown() override;

    // The window over the test's file (or `databasePath`), shown and exposed;
    // no update at start.
    std::unique_ptr<TfrmThongKe> openWindow(QString databasePath = {});
    // The window as the program starts it: created, the start-up update run
    // for at most `waitRounds` rounds of 100 ms, then its days loaded. Not shown.
    std::unique_ptr<TfrmThongKe> startWindow(const ThongKeOptions& options,
                                             int waitRounds = StartupUpdate::kWaitRounds);
    // Runs of the next opened window visit every set, so that a long run
    // (k = 7) is sure to be running when a test stops or abandons it.
    bool fullWalk = false;
    // Chance histories after each run of the next opened window; off unless a
    // test is about them (-1: the saved setting).
    int chanceHistories = 0;

    template <class T> T* control(const char* name) const {
        T* widget = window->findChild<T*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QString text(const char* labelName) const { return control<QLabel>(labelName)->text(); }
    // Replaces an edit's text by typing, as a user does.
    void typeInto(const char* editName, const QString& typed);
    void click(const char* buttonName);
    void clickTitle(ResultSlot slot);
    void clickColumnTitle(int column);
    bool waitIdle(int timeoutMs = 30000);
    // Opens the window and runs it on sets of `setSize` lô, the other inputs as
    // they start; whether the run ended in time.
    bool openAndRun(int setSize);
    // The cells of one grid row as shown.
    QStringList gridRow(int row) const;
    int gridRows() const;
    QString gridTitle(ResultSlot slot) const;

    QTemporaryDir dir;
    QString databasePath;
    QString settingsPath;
    std::vector<TKQXSRecord> days;
    RecordingMessageSink messages;
    std::unique_ptr<TfrmThongKe> window;
};

// The row's cells as the grid shows them, its chance share last.
QStringList CellsOf(const ResultRow& row, int position);
