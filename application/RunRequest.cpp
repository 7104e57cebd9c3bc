/*
 * Turns the texts and list choices of a run into a RunRequest, or into the first refusal with its
 * message and the input at fault. CheckRunInputs reads each text through one local helper, then
 * checks ranges, list items and the day, and fills the request only after the last check.
 * TotalCombinationsText works apart from it, on the set size alone, and answers with a text for
 * unfinished input too.
 */
#include "application/RunRequest.h"

#include "application/NumberInput.h"
#include "core/NumberText.h"
#include "engine/NumberOrder.h"
#include "engine/SortOrder.h"

namespace {

const QString kCheckInputs = QStringLiteral("Vui lòng kiểm tra lại các thông số nhập vào!");

// The choices of "Kiểu thống kê" and "Sắp xếp".
constexpr int kKieuThongKeItems = 5;
// Both counts must equal the sizes of the lists the user chooses from; an item added there is
// refused here until its count is raised.
constexpr int kSapXepItems = 2;

// The request stays empty, which is what tells a refusal from an accepted run.
RunInputCheck Refuse(RunInput input, const QString& message) {
    RunInputCheck check;
    check.faulty = input;
    check.message = message;
    return check;
}

} // namespace

RunInputCheck CheckRunInputs(const RunInputs& inputs) {
    RunInputCheck refused;
    // Empty, then not a number: the refusal is kept for the caller to return.
    auto read = [&refused](RunInput input, const QString& text,
                           const QString& emptyMessage) -> std::optional<int> {
        // Emptiness is judged on the trimmed text but the number on the text as typed: "  " gets
        // the input's own message, "4 " the general one.
        if (TrimControl(text).isEmpty()) {
            refused = Refuse(input, emptyMessage);
            return std::nullopt;
        }
        const std::optional<int> value = ParseInt32Exact(text);
        if (!value)
            refused = Refuse(input, kCheckInputs);
        return value;
    };
    const std::optional<int> k = read(RunInput::SoLoTren1Bo, inputs.SoLoTren1Bo,
                                      QStringLiteral("Vui lòng nhập số lô trên 1 bộ!"));
    // The helper has already stored the fitting refusal, so it is returned as it is.
    if (!k)
        return refused;
    if (*k < 1 || *k > kMaxSetSize)
        return Refuse(RunInput::SoLoTren1Bo, QStringLiteral("Số lô trên 1 bộ phải từ 1 đến 10!"));
    const std::optional<int> dayCount = read(RunInput::SoNgayThongKe, inputs.SoNgayThongKe,
                                             QStringLiteral("Vui lòng nhập số ngày thống kê!"));
    if (!dayCount)
        return refused;
    if (*dayCount <= 0)
        return Refuse(RunInput::SoNgayThongKe, QStringLiteral("Số ngày thống kê phải lớn hơn 0!"));
    const std::optional<int> threshold =
        read(RunInput::SoNhayXacDinhTrung, inputs.SoNhayXacDinhTrung,
             QStringLiteral("Vui lòng nhập số nháy xác định trúng!"));
    if (!threshold)
        return refused;
    const std::optional<int> resultCount =
        read(RunInput::SoKetQuaHienThi, inputs.SoKetQuaHienThi,
             QStringLiteral("Vui lòng nhập số kết quả hiển thị!"));
    if (!resultCount)
        return refused;
    // Read by the filter itself; checked here only.
    if (!read(RunInput::SoConLoCanLoc, inputs.SoConLoCanLoc,
              QStringLiteral("Vui lòng nhập số con lô cần lọc!")))
        return refused;
    // The bounds are tested before GetSortColumn is given the item further down; -1, nothing
    // chosen, is refused here as well.
    if (inputs.KieuThongKe < 0 || inputs.KieuThongKe >= kKieuThongKeItems)
        return Refuse(RunInput::KieuThongKe, QStringLiteral("Vui lòng chọn kiểu thống kê!"));
    if (inputs.SapXep < 0 || inputs.SapXep >= kSapXepItems)
        return Refuse(RunInput::SapXep, QStringLiteral("Vui lòng chọn kiểu sắp xếp!"));
    // The refusal names no input, so there is no control for the window to focus.
    if (inputs.NgayThongKe <= 0)
        return Refuse(RunInput::None, kCheckInputs);

    // From here on each number read above holds a value, so the optionals can be dereferenced.
    RunRequest request;
    request.settings.k = *k;
    request.settings.threshold = *threshold;
    request.settings.sortSlot = GetSortColumn(inputs.KieuThongKe);
    request.settings.sortDirection = GetSortDirection(inputs.SapXep);
    request.settings.workers = inputs.workers;
    request.settings.walk = inputs.walk;
    request.settings.decimalSeparator = inputs.decimalSeparator;
    request.dayCount = *dayCount;
    request.day = inputs.NgayThongKe;
    request.resultCount = *resultCount;
    // The row count is stored twice, for the engine's settings and for the request itself; both
    // must carry the same number.
    request.settings.resultCount = *resultCount;
    RunInputCheck accepted;
    accepted.request = request;
    return accepted;
}

QString TotalCombinationsText(const QString& setSizeText, const QLocale& locale) {
    const QString text = setSizeText.trimmed();
    bool ok = false;
    const int k = text.toInt(&ok);
    // A number too large for an int also fails to convert and reads "0/0", not "Không hợp lệ".
    if (text.isEmpty() || !ok)
        return QStringLiteral("0/0");
    if (k < 1 || k > kMaxSetSize)
        return QStringLiteral("Không hợp lệ");
    // The range test above must come first, so that only sizes 1 to 10 are computed. A size of 2
    // gives 4950 sets, "0/4.950" in Vietnamese.
    return QStringLiteral("0/") + FormatGrouped(CalculateCombinations(100, k), locale);
}
