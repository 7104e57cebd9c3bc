/*
 * Checks the texts of the backtest form and turns them into settings, and picks the range the form
 * opens with. Checking stops at the first bad input and returns its field and message, so one
 * problem is shown at a time.
 */
#include "application/KiemDinhInputs.h"

#include "application/NumberInput.h"
#include "engine/NumberOrder.h"
#include "engine/SortOrder.h"

#include <optional>

#include <climits>

namespace {

const QString kCheckInputs = QStringLiteral("Vui lòng kiểm tra lại các thông số nhập vào!");

// A number input: empty, then not a number, then outside min..max.
struct NumberRule {
    KiemDinhField field;
    // A reference into the caller's inputs, as `value` points into the result's settings: a rule
    // is usable only while both live.
    const QString& text;
    QString emptyMessage;
    int min;
    int max;
    QString rangeMessage;
    int* value;
};

} // namespace

KiemDinhCheck CheckKiemDinhInputs(const KiemDinhInputTexts& inputs) {
    KiemDinhCheck check;
    // Returns a copy of the result, whose settings may already hold the numbers accepted before
    // the failing one.
    auto fail = [&check](KiemDinhField field, const QString& message) {
        check.field = field;
        check.message = message;
        return check;
    };
    if (inputs.from > inputs.to)
        return fail(KiemDinhField::Range,
                    QStringLiteral("Ngày bắt đầu không được sau ngày kết thúc!"));

    BacktestSettings& s = check.settings;
    // The order here decides which complaint comes first: with both top and days empty, top is
    // reported.
    const NumberRule numbers[] = {
        {KiemDinhField::Top, inputs.top, QStringLiteral("Vui lòng nhập số bộ lấy mỗi ngày!"), 1,
         kMaxBacktestTop,
         QStringLiteral("Số bộ lấy mỗi ngày phải từ 1 đến %1!").arg(kMaxBacktestTop), &s.top},
        {KiemDinhField::Days, inputs.days, QStringLiteral("Vui lòng nhập số ngày thống kê!"), 1,
         INT_MAX, QStringLiteral("Số ngày thống kê phải lớn hơn 0!"), &s.days},
        {KiemDinhField::K, inputs.k, QStringLiteral("Vui lòng nhập số lô trên 1 bộ!"), 1,
         kMaxSetSize, QStringLiteral("Số lô trên 1 bộ phải từ 1 đến 10!"), &s.run.k},
        // Any threshold passes, as in the main window.
        {KiemDinhField::Threshold, inputs.threshold,
         QStringLiteral("Vui lòng nhập số nháy xác định trúng!"), INT_MIN, INT_MAX, QString(),
         &s.run.threshold},
    };
    for (const NumberRule& rule : numbers) {
        if (TrimControl(rule.text).isEmpty())
            return fail(rule.field, rule.emptyMessage);
        const std::optional<int> value = ParseInt32Exact(rule.text);
        if (!value)
            return fail(rule.field, kCheckInputs);
        // The threshold's limits are those of int, so this never refuses it and its empty range
        // message is never shown.
        if (*value < rule.min || *value > rule.max)
            return fail(rule.field, rule.rangeMessage);
        *rule.value = *value;
    }
    // A negative index means nothing is chosen; it must be refused before the lookups below use
    // it.
    if (inputs.measure < 0)
        return fail(KiemDinhField::Measure, QStringLiteral("Vui lòng chọn kiểu thống kê!"));
    if (inputs.order < 0)
        return fail(KiemDinhField::Order, QStringLiteral("Vui lòng chọn kiểu sắp xếp!"));

    s.from = inputs.from;
    s.to = inputs.to;
    s.run.sortSlot = GetSortColumn(inputs.measure);
    s.run.sortDirection = GetSortDirection(inputs.order);
    return check;
}

// Finds the newest stored day not after the chosen one, in a list of any order: from 9, 5, 7 with
// chosen day 8 it takes 7. With no such day the end stays 0. The start is passed as 0 and left to
// CompleteBacktestRange.
BacktestRange OpeningRange(const std::vector<DayNumber>& storedDates, DayNumber chosenDay) {
    DayNumber end = 0;
    for (DayNumber d : storedDates)
        if (d > 0 && d <= chosenDay && d > end)
            end = d;
    return CompleteBacktestRange(storedDates, {0, end});
}
