#pragma once

#include "application/CommandLine.h"
#include "application/RunRequest.h"
#include "engine/StatisticRun.h"
#include "tools/common/ToolSupport.h"

#include <QChar>
#include <QCommandLineOption>

// What the statistics programs share on their command line: the results file,
// the output format, and the inputs of a run as the window has them, with their
// defaults and the window's checks (CheckRunInputs).
struct RunOptions {
    QString db; // empty: the KQXS.db of the file-places rule (databasePath())
    bool csv = false;
    bool decimalComma = false;
    // The run's inputs as typed (blanks around them dropped, as a shell user
    // expects); the chosen day starts at today.
    RunInputs inputs = DefaultInputs();
    int workers = 0;

    // Adds these options to a program's command line.
    void addTo(ProgramCommandLine& line) const;
    // Reads them from the parsed command line; throws UsageError for a bad value.
    void read(const ProgramCommandLine& line);
    // The window's checks, in its order; throws UsageError with the first
    // fault's message. On success request() holds the run.
    void check();
    const RunRequest& request() const { return m_request; }
    int days() const { return m_request.dayCount; }
    RunSettings settings() const { return m_request.settings; }
    QString databasePath() const;
    // The decimal mark of the output: "." in CSV unless --decimal-comma, the
    // system's in a table.
    QChar decimalSeparator() const;

private:
    static RunInputs DefaultInputs();
    QString GivenValue(RunInput input) const;
    RunRequest m_request;

    QCommandLineOption m_db{
        "db", QStringLiteral("File kết quả (mặc định: KQXS.db của chương trình)."), "PATH"};
    QCommandLineOption m_format{
        "format", QStringLiteral("Dạng in ra: table (bảng) hoặc csv (mặc định table)."),
        "table|csv"};
    QCommandLineOption m_decimalComma{
        "decimal-comma",
        QStringLiteral("Trong CSV: dấu thập phân là \",\" và các ô cách nhau bởi \";\" (cho bảng "
                       "tính đặt theo tiếng Việt).")};
    QCommandLineOption m_days{"days", QStringLiteral("Số ngày thống kê N (mặc định 30)."), "N"};
    QCommandLineOption m_k{"k", QStringLiteral("Số lô mỗi bộ, 1..10 (mặc định 4)."), "K"};
    QCommandLineOption m_threshold{
        "threshold", QStringLiteral("Số nháy trong một ngày để tính là trúng (mặc định 1)."), "T"};
    QCommandLineOption m_sort{
        "sort",
        QStringLiteral("Kiểu thống kê, số hoặc tên: 0 TongSoNhay (Số nháy ra), 1 Win (Số ngày "
                       "về), 2 TyLeVeDeu (Tỷ lệ ra đều), 3 DangGan (Đang Gan), 4 ChomGan (Chớm "
                       "Gan); mặc định 0."),
        "KIEU"};
    QCommandLineOption m_order{
        "order",
        QStringLiteral("Sắp xếp: 0 hoặc desc (Giảm dần), 1 hoặc asc (Tăng dần); mặc định 0."),
        "THUTU"};
    QCommandLineOption m_workers{
        "workers",
        QStringLiteral("Số luồng tính (mặc định: số bộ xử lý logic, tối đa 8; không quá 64)."),
        "W"};
    QCommandLineOption m_fullWalk{
        "full-walk",
        QStringLiteral("Xét mọi bộ thay vì bỏ qua những bộ mà cận đã loại (cùng kết quả).")};
};
