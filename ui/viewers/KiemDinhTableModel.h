#pragma once

#include "engine/Backtest.h"

#include <QAbstractTableModel>
#include <QLocale>
#include <vector>

// The backtest window's table: one row per day a backtest ran, in date order,
// with the day, its hits h_d, its expected hits e_d and the sets that hit.
class KiemDinhTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Ngay, Trung, KyVong, BoTrung, kColumnCount };

    explicit KiemDinhTableModel(QObject* parent = nullptr);

    // Replaces the rows (a reset); numbers are shown in the given locale.
    void setDays(std::vector<BacktestDay> days, const QLocale& locale);
    void clear();
    const std::vector<BacktestDay>& days() const { return m_days; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // What the sets and the numbers in brackets of "Bộ trúng" mean.
    static QString boTrungNote();
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    std::vector<BacktestDay> m_days;
    QLocale m_locale;
};
