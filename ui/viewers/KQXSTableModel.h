#pragma once

#include "core/KQXSRecord.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <vector>

// The draw results window's memory table: its own copy of the listable days,
// newest first, in 29 columns (date, weekday, the 27 prizes). Its edit role
// gives the date as a date, for a spreadsheet; prizes stay texts, leading
// zeros and all.
class KQXSTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kColumnCount = 2 + kPrizeCount;

    explicit KQXSTableModel(QObject* parent = nullptr);

    // Replaces the rows with the days of data that have a date and a special
    // prize, walked from the last to the first.
    void load(const std::vector<TKQXSRecord>& data);
    void clear();
    const TKQXSRecord& day(int row) const { return m_rows[static_cast<size_t>(row)]; }

    static QString columnTitle(int column);
    static int columnWidth(int column);
    // Texts of every shape a column's cells take, digits standing for any
    // digit: a date, the weekday labels, a prize of the tier's digit count.
    static QStringList columnTextPatterns(int column);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    std::vector<TKQXSRecord> m_rows;
};
