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
        // A set of lô ("69,34") or a text of sets: the text formats join its
        // lô by "-" ("69-34"), which no spreadsheet reads as a decimal number.
        bool lots = false;
    };
    // A model's role that is true for the cells holding sets of lô.
    static constexpr int kLotsRole = Qt::UserRole + 0x4c4f;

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
    // spreadsheets paste it. Cells as in SpreadsheetText.
    QString toTsv() const;
    // UTF-8 with a byte-order mark (spreadsheets then read the Vietnamese
    // titles right), lines ended by "\r\n", quoted as RFC 4180, cells as in
    // SpreadsheetText. Cells are separated by "," or, when the texts' decimal
    // mark is "," (decimalComma), by ";", as spreadsheets of such a locale
    // expect.
    QByteArray toCsv(bool decimalComma = false) const;

    // A cell's text as the text formats write it: sets with their lô joined
    // by "-"; a text that a spreadsheet would read as a number or a date and
    // so change (a lô "07" loses its zero, a set "01-02-03" becomes a date)
    // written as a formula of that text, ="07", which spreadsheets show as
    // the text itself.
    static QString SpreadsheetText(const Cell& cell);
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
