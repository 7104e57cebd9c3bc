#pragma once

#include "core/NgayText.h"
#include "engine/StatisticRun.h"

#include <QLocale>
#include <QString>
#include <optional>

// The inputs of a statistics run as the user gave them: the texts of the main
// window's edits and the items chosen in its lists, or the values of
// kqxs-thongke's options. Members start at the window's defaults.
struct RunInputs {
    QString SoLoTren1Bo = QStringLiteral("4");        // k
    QString SoNgayThongKe = QStringLiteral("30");     // days in the run's window
    QString SoNhayXacDinhTrung = QStringLiteral("1"); // hit threshold
    QString SoKetQuaHienThi = QStringLiteral("500");  // rows kept (read again at collection)
    QString SoConLoCanLoc = QStringLiteral("10");     // lô the filter takes (read by the filter)
    int KieuThongKe = 0;                              // item of "Kiểu thống kê"; -1: none
    int SapXep = 0;                                   // item of "Sắp xếp"; -1: none
    DayNumber NgayThongKe = 0;

    // How the run is carried out; not checked.
    int workers = 0; // 0: logical processors, at most 8
    SetWalk walk = SetWalk::Auto;
    QChar decimalSeparator = u'.';
};

// The input a refusal is about; the window puts the focus on its control.
enum class RunInput {
    None, // no single input (a chosen day that is no date)
    SoLoTren1Bo,
    SoNgayThongKe,
    SoNhayXacDinhTrung,
    SoKetQuaHienThi,
    SoConLoCanLoc,
    KieuThongKe,
    SapXep
};

// A run that passed the checks: what the engine and the day table need.
struct RunRequest {
    RunSettings settings; // k, threshold, the buffers' order, rows, workers, walk, separator
    int dayCount = 0;
    DayNumber day = 0;   // the run's window ends the day before
    int resultCount = 0; // rows to keep, as given at the start (the window reads it
                         // again when it collects)
};

// The outcome of CheckRunInputs: a request, or the first fault.
struct RunInputCheck {
    std::optional<RunRequest> request;
    RunInput faulty = RunInput::None;
    QString message;
};

// Checks the inputs in the window's order and stops at the first fault: per
// edit, empty (nothing left after trimming blanks and control characters),
// then not a decimal 32-bit integer (untrimmed, so a trailing blank is a
// fault), then its range where it has one (k 1..10, days above 0); then a
// chosen item in each list; then a chosen day. The threshold, the number of
// rows and the filter count have no range.
RunInputCheck CheckRunInputs(const RunInputs& inputs);

// The text of lblProgressDetail for the set size typed so far: "0/0" when the
// text (blanks trimmed) is empty or not a whole number, "Không hợp lệ" outside
// 1..10, else "0/" and C(100, k) grouped with the locale's separator.
QString TotalCombinationsText(const QString& setSizeText, const QLocale& locale);
