/*
 * Works on one shared piece of state, the text of edtLoCanLoc: filtering and sorting rewrite it,
 * the hit check and the copy read it. Since nothing is cached, edits typed by hand count in the
 * next hit check, sort or copy. After a filter the window calls CalculateHits, as the caption does
 * not follow the memo by itself. The referenced form, model, inputs, days and message sink must
 * outlive the panel.
 */
#include "ui/main/SetToolsPanel.h"

#include "application/NumberInput.h"
#include "application/SetTools.h"
#include "core/KqxsError.h"
#include "core/MessageSink.h"
#include "ui/main/ResultTableModel.h"
#include "ui/main/ThongKeInputs.h"
#include "ui/viewers/ClipboardText.h"
#include "ui_TfrmThongKe.h"

SetToolsPanel::SetToolsPanel(const Ui::TfrmThongKe& form, const ResultTableModel& rows,
                             const ThongKeInputs& inputs, const std::vector<TKQXSRecord>& days,
                             MessageSink& messages)
    : m_form(form), m_rows(rows), m_inputs(inputs), m_days(days), m_messages(messages) {}

void SetToolsPanel::FilterLoFromResults() {
    const int rowCount = m_rows.rowCount();
    if (!m_rows.hasTable() || rowCount == 0) {
        // The notice replaces the memo's text, so an earlier list is lost here, unlike in the two
        // cases below that leave the memo as it was.
        m_form.edtLoCanLoc->setPlainText(QStringLiteral("Không có dữ liệu để lọc con lô"));
        return;
    }
    const int count = m_inputs.loCount();
    if (count <= 0)
        return;
    QStringList setTexts;
    setTexts.reserve(rowCount);
    // The guard above and this bound keep each index within the model's rows, which the unchecked
    // dereference of rowAt relies on.
    for (int row = 0; row < rowCount; ++row)
        setTexts.append(m_rows.rowAt(row)->BoLo);
    const QStringList lo = FilterLo(setTexts, count);
    // An empty result keeps the list already in the memo.
    if (!lo.isEmpty())
        m_form.edtLoCanLoc->setPlainText(lo.join(QStringLiteral(", ")));
    // Goes back to the first row even when the memo was left alone; a count of zero or less
    // returns before this.
    m_form.DBGrid1->setCurrentIndex(m_rows.index(0, 0));
}

void SetToolsPanel::CalculateHits() {
    const HitCheckResult result =
        CheckHits(m_form.edtLoCanLoc->toPlainText(), m_inputs.chosenDay(), m_days);
    m_form.lblSoNhayTrung->setText(HitCaption(result));
}

void SetToolsPanel::sortMemo() {
    const LoSortResult result = SortLo(m_form.edtLoCanLoc->toPlainText());
    // The memo is rewritten in the Sorted case only; the other outcomes report a message and keep
    // the user's text.
    switch (result.outcome) {
    case LoSortResult::EmptyMemo:
        m_messages.showMessage(QStringLiteral("Không có dữ liệu để sắp xếp!"));
        break;
    case LoSortResult::NoValidNumber:
        m_messages.showMessage(QStringLiteral("Không tìm thấy số hợp lệ để sắp xếp!"));
        break;
    case LoSortResult::Sorted:
        m_form.edtLoCanLoc->setPlainText(result.text);
        break;
    }
}

void SetToolsPanel::copyMemo() {
    // The trimmed text is both what is tested and what is copied, so a memo that trims to nothing
    // leaves the clipboard untouched.
    const QString text = TrimControl(m_form.edtLoCanLoc->toPlainText());
    if (text.isEmpty()) {
        m_messages.showMessage(QStringLiteral("Không có dữ liệu để copy!"));
        return;
    }
    try {
        PutOnClipboard(text);
        // Reached only if PutOnClipboard did not throw, so success and failure are never both
        // reported.
        m_messages.showMessage(QStringLiteral("Đã copy vào clipboard thành công!"));
    } catch (const std::exception& e) {
        m_messages.showMessage(QStringLiteral("Lỗi copy vào clipboard: ") + ErrorMessage(e));
    }
}
