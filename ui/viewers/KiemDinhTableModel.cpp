/*
 * Presents the days of a backtest as table cells. setDays takes over the rows together with the
 * locale their numbers are written in, and data answers from both, choosing by role first and by
 * column second. The same day thus gives a formatted text for the screen, a typed value for the
 * edit role and an explanation as a tooltip. The Column enum fixes the order of the columns for
 * data and headerData alike.
 */
#include "ui/viewers/KiemDinhTableModel.h"

#include "application/KiemDinhText.h"
#include "application/TableExport.h"
#include "core/NumberText.h"

KiemDinhTableModel::KiemDinhTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void KiemDinhTableModel::setDays(std::vector<BacktestDay> days, const QLocale& locale) {
    // Rows and locale change inside one reset, so the views ask for each cell again and no number
    // stays in the former locale's format.
    beginResetModel();
    m_days = std::move(days);
    m_locale = locale;
    endResetModel();
}

void KiemDinhTableModel::clear() {
    beginResetModel();
    m_days.clear();
    endResetModel();
}

int KiemDinhTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_days.size());
}

int KiemDinhTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant KiemDinhTableModel::data(const QModelIndex& index, int role) const {
    // kColumnCount stands last in the enum, so it equals the number of real columns and serves as
    // the bound here.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= kColumnCount)
        return {};
    const BacktestDay& day = m_days[static_cast<std::size_t>(index.row())];
    const int column = index.column();
    if (role == Qt::TextAlignmentRole) {
        if (column == Trung || column == KyVong)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        if (column == Ngay)
            return QVariant::fromValue(Qt::AlignHCenter | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    }
    // The sets of a busy day run past the column's edge: the whole list, and
    // what its numbers mean.
    if (role == Qt::ToolTipRole && column == BoTrung && !day.hitSets.empty())
        return HitSetsText(day) + u'\n' + boTrungNote();
    // The chance is rounded to four decimals: 0.23456 reads "0,2346" in a locale with a decimal
    // comma.
    if (role == Qt::ToolTipRole && column == KyVong)
        return QStringLiteral("%1 bộ × %2 (xác suất 1 bộ ngẫu nhiên trúng)")
            .arg(FormatGrouped(day.rows, m_locale), m_locale.toString(day.chance, 'f', 4));
    // Marks the sets column for the export. The other columns answer false, not an empty value.
    if (role == TableExport::kLotsRole)
        return column == BoTrung;
    // Typed values for a spreadsheet: the day as a date, the counts as numbers.
    if (role == Qt::EditRole) {
        // The expected hits leave here unrounded, while the display text below is formatted for
        // reading, so a sum over exported cells does not add up rounding errors.
        switch (column) {
        case Ngay:
            return DateFromDayNumber(day.date);
        case Trung:
            return day.hits;
        case KyVong:
            return day.expected;
        default:
            return HitSetsText(day);
        }
    }
    // Roles not answered by now get an empty value, which leaves the view to its own defaults for
    // fonts, colours and the like.
    if (role != Qt::DisplayRole)
        return {};
    switch (column) {
    case Ngay:
        return FormatDayDmy(day.date);
    case Trung:
        return FormatGrouped(day.hits, m_locale);
    case KyVong:
        return GroupedTwoDecimals(day.expected, m_locale);
    case BoTrung:
        return HitSetsText(day);
    default:
        return {};
    }
}

QString KiemDinhTableModel::boTrungNote() {
    return QStringLiteral("Bộ trúng: các bộ trúng trong ngày; số trong ngoặc là số nháy các lô "
                          "của bộ về trong ngày đó, ví dụ 07,45(2) là về 2 nháy.");
}

QVariant KiemDinhTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // This test has to come before the next one, which sends every role but the display role to
    // the base class; after it, the header would lose its tooltip.
    if (orientation == Qt::Horizontal && role == Qt::ToolTipRole && section == BoTrung)
        return boTrungNote();
    // For row headers the base class gives the row number, counted from 1.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Ngay:
        return QStringLiteral("Ngày");
    case Trung:
        return QStringLiteral("Trúng");
    case KyVong:
        return QStringLiteral("Kỳ vọng");
    case BoTrung:
        return QStringLiteral("Bộ trúng");
    default:
        return {};
    }
}
