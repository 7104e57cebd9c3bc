/*
 * Checks a result row and the typed inputs, and yields either a request for the frequency window
 * or the message explaining the refusal. The first failed check decides the message.
 */
#include "application/TanSuatRequest.h"

#include "application/NumberInput.h"
#include "core/KqxsError.h"

TanSuatOpening checkTanSuatOpening(const ResultRow* row, const TanSuatInputs& inputs,
                                   bool haveDays) {
    if (!row)
        return {std::nullopt, QStringLiteral("Không có dữ liệu để hiển thị tần suất!")};
    if (row->BoLo.isEmpty())
        return {std::nullopt, QStringLiteral("Dòng này không có dữ liệu bộ lô!")};
    TanSuatRequest request;
    // Either input that cannot be read ends in the same message, with the cause appended.
    try {
        request.dayCount = requireInteger(inputs.dayCount);
        request.threshold = requireInteger(inputs.threshold);
    } catch (const std::exception& e) {
        return {std::nullopt, QStringLiteral("Lỗi đọc dữ liệu: ") + ErrorMessage(e)};
    }
    if (!haveDays)
        return {std::nullopt, QStringLiteral("Không có dữ liệu KQXS để tính toán tần suất!")};
    if (request.dayCount <= 0)
        return {std::nullopt, QStringLiteral("Số ngày thống kê phải lớn hơn 0!")};
    // Copied, so the request does not depend on the caller's row staying alive. runDays stays
    // unset here.
    request.row = *row;
    request.chosenDay = inputs.chosenDay;
    return {request, QString()};
}
