/*
 * Copies table rows out of an item model and renders them as tab-separated text, CSV or an Excel
 * workbook. FromModel takes a snapshot of titles and cells, so the renderers no longer need the
 * model. Both text formats run through delimited, which passes each cell to SpreadsheetText and
 * then quotes it, while toXlsx writes the typed values through the Workbook guard. SaveFile is
 * independent of the table and stores whatever bytes it is given. Failures while building a
 * workbook or saving are thrown as KqxsError.
 */
#include "application/TableExport.h"

#include "core/KqxsError.h"

#include <QAbstractItemModel>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <algorithm>
#include <xlsxwriter.h>

namespace {

// Quoted when it holds one of the characters that would split it.
QString Quoted(const QString& text, const QString& specials) {
    if (std::none_of(text.begin(), text.end(), [&](QChar c) { return specials.contains(c); }))
        return text;
    // Inner quotes are doubled before the outer pair is added: a"b becomes "a""b".
    QString doubled = text;
    doubled.replace(u'"', QStringLiteral("\"\""));
    return u'"' + doubled + u'"';
}

// Goes by the stored type, not by whether the value could be converted: a QString "12" is not a
// number here and stays text.
bool IsNumber(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Whether a spreadsheet opening the text would take it for a number that
// drops a leading zero, or for a date (day-month, month-day or with a year).
bool ReadAsNumberOrDate(const QString& text) {
    // Only digits and "-" get past this loop. An empty text splits into one empty group and so
    // returns false.
    const QStringList groups = text.split(u'-');
    for (const QString& group : groups)
        if (group.isEmpty() ||
            std::any_of(group.begin(), group.end(), [](QChar c) { return c < u'0' || c > u'9'; }))
            return false;
    // A single group matters only for its leading zero: "07" is caught, while "0" and "70" are
    // left alone.
    if (groups.size() == 1)
        return text.size() > 1 && text.front() == u'0';
    // Three groups of digits count as a date whatever their values, so "69-34-12" is caught as
    // well.
    if (groups.size() == 3)
        return true;
    if (groups.size() != 2 || groups[0].size() > 2 || groups[1].size() > 2)
        return false;
    const int a = groups[0].toInt();
    const int b = groups[1].toInt();
    // One number must fit a month and the other a day, in either order: "12-31" and "31-12" are
    // caught, "13-14" and "69-34" are not.
    return a >= 1 && b >= 1 && a <= 31 && b <= 31 && (a <= 12 || b <= 12);
}

bool IsFraction(const QVariant& value) {
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

// libxlsxwriter keeps its own copies of what it is given; the UTF-8 bytes only
// need to live for the call.
void Check(lxw_error error) {
    // Turns the library's error codes into exceptions, so that toXlsx can stop at the first failed
    // write.
    if (error != LXW_NO_ERROR)
        throw KqxsError(QStringLiteral("không ghi được bảng tính (%1)")
                            .arg(QString::fromUtf8(lxw_strerror(error))));
}

// Closes the workbook (writing it) however the writing ends.
class Workbook {
public:
    explicit Workbook(const QString& path) {
        m_book = workbook_new(QFile::encodeName(path).constData());
        if (!m_book)
            throw KqxsError(QStringLiteral("không tạo được bảng tính"));
    }
    // Reached with an open book only when an exception cut the writing short. The result of
    // closing is dropped, because throwing from a destructor during unwinding would end the
    // program.
    ~Workbook() {
        if (m_book)
            workbook_close(m_book);
    }
    // A copy would close the same workbook twice.
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    lxw_workbook* get() const { return m_book; }
    // The pointer is cleared before Check can throw. workbook_close frees the book even when it
    // reports an error, so the destructor must not close it again.
    void close() {
        lxw_workbook* book = m_book;
        m_book = nullptr;
        Check(workbook_close(book));
    }

private:
    lxw_workbook* m_book = nullptr;
};

} // namespace

TableExport::TableExport(QStringList titles, std::vector<std::vector<Cell>> rows)
    : m_titles(std::move(titles)), m_rows(std::move(rows)) {}

TableExport TableExport::FromModel(const QAbstractItemModel& model, const QList<int>& rows) {
    const int columns = model.columnCount();
    QStringList titles;
    for (int column = 0; column < columns; ++column) {
        // A column without an EditRole title falls back to the one on display.
        QVariant title = model.headerData(column, Qt::Horizontal, Qt::EditRole);
        if (!title.isValid())
            title = model.headerData(column, Qt::Horizontal, Qt::DisplayRole);
        titles.append(title.toString());
    }
    std::vector<std::vector<Cell>> cells;
    cells.reserve(static_cast<size_t>(rows.size()));
    for (const int row : rows) {
        std::vector<Cell> line;
        line.reserve(static_cast<size_t>(columns));
        for (int column = 0; column < columns; ++column) {
            const QModelIndex index = model.index(row, column);
            const QString text = index.data(Qt::DisplayRole).toString();
            QVariant value = index.data(Qt::EditRole);
            // A model that offers no EditRole value still exports: the shown text stands in and
            // reaches the workbook as a string.
            if (!value.isValid())
                value = text;
            line.push_back({text, value, index.data(kLotsRole).toBool()});
        }
        cells.push_back(std::move(line));
    }
    return TableExport(std::move(titles), std::move(cells));
}

// Lists the rows 0 to count - 1 and hands them to the overload above, so both ways read cells
// alike.
TableExport TableExport::FromModel(const QAbstractItemModel& model) {
    QList<int> rows;
    const int count = model.rowCount();
    rows.reserve(count);
    for (int row = 0; row < count; ++row)
        rows.append(row);
    return FromModel(model, rows);
}

QString TableExport::delimited(QChar separator, const QString& lineEnd) const {
    // The quote itself is among the specials, since a bare one would be taken for the start or end
    // of a quoted cell.
    const QString specials = QString(separator) + QStringLiteral("\r\n\"");
    QString out;
    // Generic because it serves both the titles and each row's list of fields. The separator goes
    // before every field but the first, so no line ends with one.
    auto line = [&](auto&& fields) {
        bool first = true;
        for (const QString& field : fields) {
            if (!first)
                out += separator;
            first = false;
            out += Quoted(field, specials);
        }
        out += lineEnd;
    };
    line(m_titles);
    for (const std::vector<Cell>& row : m_rows) {
        QStringList fields;
        for (const Cell& cell : row)
            fields.append(SpreadsheetText(cell));
        line(fields);
    }
    return out;
}

QString TableExport::toTsv() const {
    return delimited(u'\t', QStringLiteral("\n"));
}

QByteArray TableExport::toCsv(bool decimalComma) const {
    // With ";" as separator a text such as "1,5" needs no quotes, because "," is then not among
    // the specials.
    return QByteArrayLiteral("\xEF\xBB\xBF") +
           delimited(decimalComma ? u';' : u',', QStringLiteral("\r\n")).toUtf8();
}

QString TableExport::SpreadsheetText(const Cell& cell) {
    QString text = cell.text;
    // Must come before the date test below: "01,02,03" first becomes "01-02-03", which is then
    // recognised as a date and protected.
    if (cell.lots) {
        // The "," between two lô only: a text of sets may hold other marks.
        for (qsizetype i = 1; i + 1 < text.size(); ++i)
            if (text[i] == u',' && text[i - 1].isDigit() && text[i + 1].isDigit())
                text[i] = u'-';
    }
    // Cells whose value is a number or a date are meant to be read as such by the spreadsheet, so
    // their text passes unprotected.
    if (IsNumber(cell.value) || cell.value.typeId() == QMetaType::QDate ||
        !ReadAsNumberOrDate(text))
        return text;
    // The text holds only digits and "-" here, so it needs no escaping inside the formula.
    // delimited then quotes the whole: ="07" is written to the file as "=""07""".
    return QStringLiteral("=\"") + text + u'"';
}

QByteArray TableExport::toXlsx(const QString& sheetName) const {
    // libxlsxwriter writes to a file name only: a private folder holds it
    // until its bytes are read back.
    QTemporaryDir folder;
    if (!folder.isValid())
        throw KqxsError(
            QStringLiteral("không tạo được thư mục tạm (%1)").arg(folder.errorString()));
    const QString path = folder.filePath(QStringLiteral("book.xlsx"));
    {
        // Declared after folder and inside its own block, so the book is closed before the folder
        // is removed, also when an exception leaves the block.
        Workbook book(path);
        lxw_worksheet* sheet = workbook_add_worksheet(book.get(), sheetName.toUtf8().constData());
        if (!sheet)
            throw KqxsError(QStringLiteral("tên trang tính không hợp lệ: %1").arg(sheetName));
        // The workbook owns the formats and frees them when it closes.
        lxw_format* bold = workbook_add_format(book.get());
        format_set_bold(bold);
        lxw_format* twoDecimals = workbook_add_format(book.get());
        format_set_num_format(twoDecimals, "0.00");
        lxw_format* percent = workbook_add_format(book.get());
        format_set_num_format(percent, "0.00%");
        lxw_format* date = workbook_add_format(book.get());
        format_set_num_format(date, "dd/mm/yyyy");

        // The longest text of each column in characters, starting with its title.
        std::vector<int> widths;
        for (int column = 0; column < m_titles.size(); ++column) {
            Check(worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(column),
                                         m_titles[column].toUtf8().constData(), bold));
            widths.push_back(static_cast<int>(m_titles[column].size()));
        }
        for (size_t r = 0; r < m_rows.size(); ++r) {
            // Sheet row 0 holds the titles, so the data starts one row lower.
            const auto row = static_cast<lxw_row_t>(r + 1);
            for (size_t c = 0; c < m_rows[r].size(); ++c) {
                const Cell& cell = m_rows[r][c];
                const auto column = static_cast<lxw_col_t>(c);
                const QVariant& value = cell.value;
                lxw_error error = LXW_NO_ERROR;
                if (IsNumber(value)) {
                    lxw_format* format = nullptr;
                    // Integers keep the default format. The "0.00%" format multiplies by 100 for
                    // display, so a value of 0.25 shows as 25.00%; the value must be a fraction
                    // for the sheet to agree with the grid.
                    if (IsFraction(value))
                        format = cell.text.trimmed().endsWith(u'%') ? percent : twoDecimals;
                    error = worksheet_write_number(sheet, row, column, value.toDouble(), format);
                } else if (value.typeId() == QMetaType::QDate && value.toDate().isValid()) {
                    // An invalid QDate does not get here but is written by the text branch, as it
                    // has no day to store.
                    const QDate day = value.toDate();
                    lxw_datetime when = {day.year(), day.month(), day.day(), 0, 0, 0.0};
                    error = worksheet_write_datetime(sheet, row, column, &when, date);
                } else {
                    // Writes the value, not the text, and ignores the lots flag: a string cell
                    // needs neither the "-" joining nor the formula.
                    error = worksheet_write_string(sheet, row, column,
                                                   value.toString().toUtf8().constData(), nullptr);
                }
                Check(error);
                // The constructor accepts rows longer than the title list, so the widths grow with
                // the cells met.
                if (c >= widths.size())
                    widths.resize(c + 1, 0);
                widths[c] = std::max(widths[c], static_cast<int>(cell.text.size()));
            }
        }
        // Two characters of margin, at most 60 in all: a longest text of 10 gives 12, one of 80
        // gives 60.
        for (size_t c = 0; c < widths.size(); ++c)
            worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                 std::min(widths[c] + 2, 60), nullptr);
        worksheet_freeze_panes(sheet, 1, 0);
        // Closing writes the file, and closing explicitly lets a failure be thrown. The bytes can
        // be read back only after this.
        book.close();
    }
    QFile written(path);
    if (!written.open(QIODevice::ReadOnly))
        throw KqxsError(
            QStringLiteral("không đọc lại được bảng tính (%1)").arg(written.errorString()));
    return written.readAll();
}

void TableExport::SaveFile(const QString& path, const QByteArray& bytes) {
    const QString shown = QDir::toNativeSeparators(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw KqxsError(
            QStringLiteral("không mở được file %1 để ghi (%2)").arg(shown, file.errorString()));
    // A short write counts as a failure. The reason is read before cancelWriting, so that the
    // cancelling cannot alter it.
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw KqxsError(QStringLiteral("không ghi được file %1 (%2)").arg(shown, reason));
    }
    // Until commit succeeds, the bytes exist only in the temporary file and the target keeps its
    // earlier content.
    if (!file.commit())
        throw KqxsError(
            QStringLiteral("không ghi được file %1 (%2)").arg(shown, file.errorString()));
}
