// The checks that turn a run's inputs into a request, shared by the window and
// kqxs-thongke.
#include "application/RunRequest.h"

#include <QDate>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Feeds CheckRunInputs one set of inputs at a time and looks at the request, the faulty field and
// the message it returns. This helper supplies inputs that pass, relying on the initial values of
// RunInputs and adding just a day, since day 0 is refused. The refusal cases then spoil one or
// more fields of a fresh copy, while the last test overrides most fields and follows them into the
// request. The order of the checks is part of what is tested, because the first fault alone is
// reported.
RunInputs Defaults() {
    RunInputs inputs;
    inputs.NgayThongKe = DayNumberFromDate(QDate(2024, 3, 1));
    return inputs;
}

} // namespace

TEST(CheckRunInputs, RefusesTheFirstFaultInTheWindowsOrder) {
    const QString checkInputs = QStringLiteral("Vui lòng kiểm tra lại các thông số nhập vào!");
    struct Case {
        const char* name;
        // Applied to passing inputs, so a case states just what it spoils.
        std::function<void(RunInputs&)> change;
        // The field the message is about. It can be None although the inputs are refused, as for a
        // missing day, so success must be read from the request and not from this value.
        RunInput faulty;
        QString message;
    };
    const std::vector<Case> cases = {
        {"k empty beats later faults",
         [](RunInputs& i) {
             // Blanks and a tab count as empty, which gives the "please enter" message, unlike "4
             // " below, which is typed text that fails as a number. The two later faults must stay
             // unreported.
             i.SoLoTren1Bo = QStringLiteral(" \t");
             i.SoNgayThongKe.clear();
             i.KieuThongKe = -1;
         },
         RunInput::SoLoTren1Bo, QStringLiteral("Vui lòng nhập số lô trên 1 bộ!")},
        {"k with a trailing blank", [](RunInputs& i) { i.SoLoTren1Bo = QStringLiteral("4 "); },
         RunInput::SoLoTren1Bo, checkInputs},
        {"k zero", [](RunInputs& i) { i.SoLoTren1Bo = QStringLiteral("0"); }, RunInput::SoLoTren1Bo,
         QStringLiteral("Số lô trên 1 bộ phải từ 1 đến 10!")},
        {"k eleven beats an empty day count",
         [](RunInputs& i) {
             // A field is checked in full, range included, before the next one is looked at: k =
             // 11 wins although the day count is empty.
             i.SoLoTren1Bo = QStringLiteral("11");
             i.SoNgayThongKe.clear();
         },
         RunInput::SoLoTren1Bo, QStringLiteral("Số lô trên 1 bộ phải từ 1 đến 10!")},
        {"days empty", [](RunInputs& i) { i.SoNgayThongKe.clear(); }, RunInput::SoNgayThongKe,
         QStringLiteral("Vui lòng nhập số ngày thống kê!")},
        {"days not a number", [](RunInputs& i) { i.SoNgayThongKe = QStringLiteral("3x"); },
         RunInput::SoNgayThongKe, checkInputs},
        {"days zero", [](RunInputs& i) { i.SoNgayThongKe = QStringLiteral("0"); },
         RunInput::SoNgayThongKe, QStringLiteral("Số ngày thống kê phải lớn hơn 0!")},
        {"days negative", [](RunInputs& i) { i.SoNgayThongKe = QStringLiteral("-3"); },
         RunInput::SoNgayThongKe, QStringLiteral("Số ngày thống kê phải lớn hơn 0!")},
        {"threshold empty", [](RunInputs& i) { i.SoNhayXacDinhTrung.clear(); },
         RunInput::SoNhayXacDinhTrung, QStringLiteral("Vui lòng nhập số nháy xác định trúng!")},
        {"threshold beyond 32 bits",
         [](RunInputs& i) { i.SoNhayXacDinhTrung = QStringLiteral("99999999999"); },
         RunInput::SoNhayXacDinhTrung, checkInputs},
        {"results empty", [](RunInputs& i) { i.SoKetQuaHienThi.clear(); },
         RunInput::SoKetQuaHienThi, QStringLiteral("Vui lòng nhập số kết quả hiển thị!")},
        {"results not a number", [](RunInputs& i) { i.SoKetQuaHienThi = QStringLiteral("5 0"); },
         RunInput::SoKetQuaHienThi, checkInputs},
        {"filter count empty", [](RunInputs& i) { i.SoConLoCanLoc = QStringLiteral("\n"); },
         RunInput::SoConLoCanLoc, QStringLiteral("Vui lòng nhập số con lô cần lọc!")},
        {"filter count not a number", [](RunInputs& i) { i.SoConLoCanLoc = QStringLiteral("ten"); },
         RunInput::SoConLoCanLoc, checkInputs},
        {"no measure", [](RunInputs& i) { i.KieuThongKe = -1; }, RunInput::KieuThongKe,
         QStringLiteral("Vui lòng chọn kiểu thống kê!")},
        {"measure beyond the list", [](RunInputs& i) { i.KieuThongKe = 5; }, RunInput::KieuThongKe,
         QStringLiteral("Vui lòng chọn kiểu thống kê!")},
        {"no order beats no day",
         [](RunInputs& i) {
             // Both are wrong here, and the sort order is reported because the day is checked
             // after it.
             i.SapXep = -1;
             i.NgayThongKe = 0;
         },
         RunInput::SapXep, QStringLiteral("Vui lòng chọn kiểu sắp xếp!")},
        {"order beyond the list", [](RunInputs& i) { i.SapXep = 2; }, RunInput::SapXep,
         QStringLiteral("Vui lòng chọn kiểu sắp xếp!")},
        {"no day", [](RunInputs& i) { i.NgayThongKe = 0; }, RunInput::None, checkInputs},
    };
    for (const Case& c : cases) {
        // Names the case in each failure below, which would otherwise show just the shared line.
        SCOPED_TRACE(c.name);
        // Made anew for each case so that one case's fault cannot leak into the next.
        RunInputs inputs = Defaults();
        c.change(inputs);
        const RunInputCheck check = CheckRunInputs(inputs);
        EXPECT_FALSE(check.request.has_value());
        EXPECT_EQ(check.faulty, c.faulty);
        EXPECT_EQ(check.message, c.message);
    }
}

TEST(CheckRunInputs, BuildsTheRunFromTheInputs) {
    RunInputs inputs = Defaults();
    inputs.SoLoTren1Bo = QStringLiteral("10");
    // An explicit plus sign is accepted and reads as 45.
    inputs.SoNgayThongKe = QStringLiteral("+45");
    // No range on the threshold, the number of rows or the filter count.
    inputs.SoNhayXacDinhTrung = QStringLiteral("-2");
    inputs.SoKetQuaHienThi = QStringLiteral("0");
    // Must be a number, but may be negative.
    inputs.SoConLoCanLoc = QStringLiteral("-1");
    // An index into the measure list, which the run receives as a result slot: 2 becomes
    // TyLeVeDeu. Valid indexes end at 4, as 5 is refused above.
    inputs.KieuThongKe = 2; // "Tỷ lệ ra đều"
    // Index 1 becomes direction +1, while the default choice becomes -1.
    inputs.SapXep = 1;      // "Tăng dần"
    inputs.workers = 3;
    inputs.walk = SetWalk::Full;
    inputs.decimalSeparator = u',';
    const RunInputCheck check = CheckRunInputs(inputs);
    // Stops the test here on failure, since the request is dereferenced below.
    ASSERT_TRUE(check.request.has_value()) << check.message.toStdString();
    EXPECT_EQ(check.faulty, RunInput::None);
    EXPECT_TRUE(check.message.isEmpty());
    const RunRequest& request = *check.request;
    EXPECT_EQ(request.settings.k, 10);
    EXPECT_EQ(request.settings.threshold, -2);
    EXPECT_EQ(request.settings.sortSlot, ResultSlot::TyLeVeDeu);
    EXPECT_EQ(request.settings.sortDirection, +1);
    EXPECT_EQ(request.settings.workers, 3);
    EXPECT_EQ(request.settings.walk, SetWalk::Full);
    EXPECT_EQ(request.settings.decimalSeparator, QChar(u','));
    EXPECT_EQ(request.dayCount, 45);
    EXPECT_EQ(request.day, inputs.NgayThongKe);
    // Zero rows is carried through as typed and not replaced by the default of 500.
    EXPECT_EQ(request.resultCount, 0);

    // The window's defaults: k = 4 over 30 days, threshold 1, TongSoNhay descending.
    const RunInputCheck defaults = CheckRunInputs(Defaults());
    // An untouched set of inputs must pass, or the refusal cases above would prove nothing about
    // the field they change.
    ASSERT_TRUE(defaults.request.has_value());
    EXPECT_EQ(defaults.request->settings.k, 4);
    EXPECT_EQ(defaults.request->settings.threshold, 1);
    EXPECT_EQ(defaults.request->settings.sortSlot, ResultSlot::TongSoNhay);
    EXPECT_EQ(defaults.request->settings.sortDirection, -1);
    EXPECT_EQ(defaults.request->dayCount, 30);
    EXPECT_EQ(defaults.request->resultCount, 500);
}
