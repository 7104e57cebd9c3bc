/*
 * Serves the result grid from a shared list of rows, computing each cell on request. setRows
 * chooses the list and how much of it shows; data then finds the row through rowAt and sends the
 * chance column to chanceData and the other columns through their slot to value or SlotText.
 * Header state (arrows, ranked column, current row) is kept apart from the rows, and each setter
 * signals the views to redraw what it changed.
 */
#include "ui/main/ResultTableModel.h"

#include "application/ResultGridText.h"
#include "application/TableExport.h"

#include <QColor>
#include <algorithm>

namespace {
const QString kDown = QStringLiteral("↓");
const QString kUp = QStringLiteral("↑");
} // namespace

const QStringList& ResultTableModel::baseTitles() {
    static const QStringList titles = {
        QStringLiteral("STT"),          QStringLiteral("Bộ Lô"),     QStringLiteral("Win"),
        QStringLiteral("Miss"),         QStringLiteral("%Win"),      QStringLiteral("Tổng Nháy"),
        QStringLiteral("Tỷ Lệ Về Đều"), QStringLiteral("Max Thông"), QStringLiteral("Đang Thông"),
        QStringLiteral("Max Gan"),      QStringLiteral("Đang Gan"),  QStringLiteral("Chớm Gan"),
        QStringLiteral("Ngẫu nhiên")};
    return titles;
}

ResultTableModel::ResultTableModel(QObject* parent, const QLocale& locale)
    : QAbstractTableModel(parent), m_locale(locale), m_titles(baseTitles()) {}

// The count is clamped against m_rows, since the parameter has been moved from by then: 80 asked
// of 50 rows shows 50, and -1 shows none. The reset makes views drop their old indexes, and new
// rows start undimmed.
void ResultTableModel::setRows(std::shared_ptr<const std::vector<ResultRow>> rows, int count) {
    beginResetModel();
    m_rows = std::move(rows);
    m_count = m_rows ? std::clamp(count, 0, static_cast<int>(m_rows->size())) : 0;
    m_previous = false;
    endResetModel();
}

// The titles are restored directly because updateSortIndicatorColumn does nothing once the table
// is gone.
void ResultTableModel::clear() {
    setRows(nullptr, 0);
    // An empty grid has no order to mark.
    m_titles = baseTitles();
    m_ranked = -1;
    emit headerDataChanged(Qt::Horizontal, 0, kColumns - 1);
}

// Gives nullptr for a row outside the shown part, even if the list itself is longer. The pointer
// leads into the shared list, so it should not be kept across a change of that list.
const ResultRow* ResultTableModel::rowAt(int row) const {
    if (!m_rows || row < 0 || row >= m_count)
        return nullptr;
    return &(*m_rows)[static_cast<size_t>(row)];
}

void ResultTableModel::updateSortIndicators(std::optional<ResultSlot> slot, int direction) {
    updateSortIndicatorColumn(slot ? SlotIndex(*slot) : -1, direction);
}

void ResultTableModel::updateSortIndicatorColumn(int column, int direction) {
    if (!hasTable())
        return;
    // Stripping both arrows from every title first keeps them from piling up on repeated calls; a
    // column out of range, such as -1, then leaves all titles bare.
    for (QString& title : m_titles) {
        title.remove(kDown);
        title.remove(kUp);
    }
    if (column >= 0 && column < kColumns)
        m_titles[column] += direction == -1 ? kDown : kUp;
    emit headerDataChanged(Qt::Horizontal, 0, kColumns - 1);
}

void ResultTableModel::setChancePending(bool pending) {
    m_chancePending = pending;
    // With no rows the last index would be row -1, so nothing is signalled.
    if (m_count > 0)
        emit dataChanged(index(0, kChanceColumn), index(m_count - 1, kChanceColumn));
}

// Alignment is answered before the pending check, so the placeholder stands on the right like the
// shares that replace it. While pending, the edit role gives the placeholder too, not an old
// share.
QVariant ResultTableModel::chanceData(const ResultRow& row, int role) const {
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignVCenter | Qt::AlignRight);
    if (m_chancePending)
        return role == Qt::DisplayRole || role == Qt::AccessibleTextRole || role == Qt::EditRole
                   ? QVariant(QStringLiteral("…"))
                   : QVariant();
    if (role == Qt::EditRole) {
        // A share, as %Win: the per cent as a fraction.
        const std::optional<double> percent = readNumber(QString(row.NgauNhien).remove(u'%'));
        // In a locale with a decimal comma, "77,4%" loses its sign, reads as 77.4 and becomes
        // 0.774. Text that does not parse is handed on unchanged.
        return percent ? QVariant(*percent / 100.0) : QVariant(row.NgauNhien);
    }
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return row.NgauNhien;
    return {};
}

int ResultTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_count;
}

int ResultTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant ResultTableModel::data(const QModelIndex& index, int role) const {
    const ResultRow* row = rowAt(index.row());
    // Answered before the columns are told apart, so that dimming covers the chance column as
    // well. An empty value leaves the view its normal text colour.
    if (row && role == Qt::ForegroundRole)
        return m_previous ? QVariant(QColor(Qt::gray)) : QVariant();
    if (row && index.column() == kChanceColumn)
        return chanceData(*row, role);
    const std::optional<ResultSlot> slot = SlotAt(index.column());
    if (!row || !slot)
        return {};
    // Every column but the set text holds a number, the two shares included:
    // numbers stand right-aligned so that their digits line up.
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(
            Qt::AlignVCenter |
            (KindOf(*slot) == SlotKind::SetText ? Qt::AlignLeft : Qt::AlignRight));
    if (role == Qt::EditRole)
        return value(*row, index.row(), *slot);
    if (role == TableExport::kLotsRole)
        return KindOf(*slot) == SlotKind::SetText;
    // The set column may be too narrow for long sets: the tooltip has it whole.
    if (role == Qt::ToolTipRole)
        return KindOf(*slot) == SlotKind::SetText ? QVariant(row->BoLo) : QVariant();
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    // Numbers show as plain digits (a view would group them by the locale).
    if (IsTextSlot(*slot))
        return SlotText(*row, *slot);
    // Only slots that IsTextSlot turns down get here; their value is turned into digits without
    // group separators.
    return QString::number(value(*row, index.row(), *slot).toLongLong());
}

QVariant ResultTableModel::value(const ResultRow& row, int position, ResultSlot slot) const {
    switch (KindOf(slot)) {
    case SlotKind::Rank:
        // The rank follows the row's place in the grid, so the first row shows 1 after any
        // reordering.
        return position + 1;
    case SlotKind::SetText:
        return row.BoLo;
    case SlotKind::DayCount:
        return static_cast<int>(IntegerSlot(row, slot));
    case SlotKind::Percent: {
        // A share: the per cent as a fraction, as spreadsheets hold one.
        const std::optional<double> percent = readNumber(QString(row.TyLeWin).remove(u'%'));
        return percent ? QVariant(*percent / 100.0) : QVariant(row.TyLeWin);
    }
    case SlotKind::Appearances:
        return QVariant::fromValue<qlonglong>(row.TongSoNhay);
    case SlotKind::MeanGap: {
        // Unlike the per cent above, this ratio is not divided by 100; unreadable text again stays
        // text.
        const std::optional<double> ratio = readNumber(row.TyLeVeDeu);
        return ratio ? QVariant(*ratio) : QVariant(row.TyLeVeDeu);
    }
    }
    return {};
}

// The ok flag tells a real zero from text that is no number, which gives nullopt. Parsing uses the
// model's locale, so it must match the one the texts were written in.
std::optional<double> ResultTableModel::readNumber(const QString& text) const {
    bool ok = false;
    const double number = m_locale.toDouble(text.trimmed(), &ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

QVariant ResultTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical) {
        // The vertical header carries no row numbers, just the marker beside the current row.
        if (role == Qt::DisplayRole)
            return section == m_currentRow ? QStringLiteral("▸") : QString();
        return {};
    }
    if (section < 0 || section >= kColumns)
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return m_titles[section];
    if (role == Qt::EditRole)
        return baseTitles()[section]; // without the sort arrow
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignCenter);
    if (role == Qt::ToolTipRole)
        return ResultColumnTip(section);
    // The bold flag is set both ways on a copy, so a bold title font still draws unranked titles
    // in regular weight. Until setTitleFont is called, the view uses its own font.
    if (role == Qt::FontRole && m_titleFont) {
        QFont font = *m_titleFont;
        font.setBold(section == m_ranked);
        return font;
    }
    return {};
}

void ResultTableModel::setTitleFont(const QFont& font) {
    m_titleFont = font;
    emit headerDataChanged(Qt::Horizontal, 0, kColumns - 1);
}

void ResultTableModel::setRankedColumn(int column) {
    m_ranked = column;
    emit headerDataChanged(Qt::Horizontal, 0, kColumns - 1);
}

// An empty table is never marked as previous. Just the foreground role is signalled, as the cell
// values stay the same.
void ResultTableModel::setPrevious(bool previous) {
    m_previous = previous && m_count > 0;
    if (m_count > 0)
        emit dataChanged(index(0, 0), index(m_count - 1, kColumns - 1), {Qt::ForegroundRole});
}

// Both the old and the new row are signalled, so the marker vanishes from one and appears at the
// other. The old row is checked against m_count because the table may have shrunk: with the marker
// at row 9 and 5 rows left, there is no header section to redraw.
void ResultTableModel::setCurrentRow(int row) {
    const int previous = m_currentRow;
    m_currentRow = row;
    if (previous >= 0 && previous < m_count)
        emit headerDataChanged(Qt::Vertical, previous, previous);
    if (row >= 0 && row < m_count)
        emit headerDataChanged(Qt::Vertical, row, row);
}
