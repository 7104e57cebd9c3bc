#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

class QAbstractItemModel;

// Rows of a table on their way to a spreadsheet: tab-separated text for the
// clipboard, a CSV file or an Excel workbook. Knows no window, so every grid
// (and any later table) copies and saves its rows the same way.
//
// From a model it takes each column's title from the horizontal header's
// EditRole (the bare title, without a sort arrow), else its DisplayRole; each
// cell's text from its DisplayRole (as the grid shows it) and its value from
// its EditRole (numbers and dates as such, for the workbook).
class TableExport {
public:
    struct Cell {
        QString text;   // as shown: what the text formats write
        QVariant value; // integer, floating-point, date or text: what the workbook writes
    };

    TableExport() = default;
    TableExport(QStringList titles, std::vector<std::vector<Cell>> rows);

    // The given rows of the model, in the given order.
    static TableExport FromModel(const QAbstractItemModel& model, const QList<int>& rows);
    // Every row of the model.
    static TableExport FromModel(const QAbstractItemModel& model);

    const QStringList& titles() const { return m_titles; }
    const std::vector<std::vector<Cell>>& rows() const { return m_rows; }

    // Titles, then one line per row; cells separated by tabs, lines ended by
    // "\n". A cell holding a tab, a line break or a quote is quoted the way
    // spreadsheets paste it.
    QString toTsv() const;
    // UTF-8 with a byte-order mark (spreadsheets then read the Vietnamese
    // titles right), comma-separated, lines ended by "\r\n", quoted as RFC 4180.
    QByteArray toCsv() const;
    // An .xlsx workbook of one sheet: bold titles on a frozen first row,
    // numbers as numbers (a value shown with "%" as a per cent), dates as
    // dates, everything else as text. Throws KqxsError on failure.
    QByteArray toXlsx(const QString& sheetName) const;

    // Writes the bytes to path through a temporary file that replaces it only
    // once complete: a failed save leaves no partial file and keeps an earlier
    // one. Throws KqxsError on failure.
    static void SaveFile(const QString& path, const QByteArray& bytes);

private:
    // Titles and rows, cells quoted where they hold the separator, a line
    // break or a quote.
    QString delimited(QChar separator, const QString& lineEnd) const;

    QStringList m_titles;
    std::vector<std::vector<Cell>> m_rows;
};
