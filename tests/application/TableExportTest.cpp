// Rows to a spreadsheet: the texts copied and the files saved, read back as a
// spreadsheet program would (the workbook through unzip and its XML).
#include "application/TableExport.h"
#include "core/KqxsError.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

using Cell = TableExport::Cell;

// A table with what trips the formats up: commas and quotes inside cells,
// Vietnamese titles, numbers, a per cent, a ratio and a date.
TableExport SampleTable() {
    // A cell pairs the text shown with the value behind it: "40,00%" carries 0.4 and "05,27"
    // carries the same text again. The text formats write the first, the workbook stores the
    // second. The cells leave out the third member, so the commas of the set stay commas in the
    // texts expected below.
    return TableExport({QStringLiteral("STT"), QStringLiteral("Bộ Lô"), QStringLiteral("%Win"),
                        QStringLiteral("Tỷ Lệ Về Đều"), QStringLiteral("Ngày")},
                       {{{QStringLiteral("1"), 1},
                         {QStringLiteral("05,27"), QStringLiteral("05,27")},
                         {QStringLiteral("40,00%"), 0.4},
                         {QStringLiteral("2,50"), 2.5},
                         {QStringLiteral("03/03/2025"), QDate(2025, 3, 3)}},
                        {{QStringLiteral("2"), 2},
                         {QStringLiteral("say \"hi\"\tthere"), QStringLiteral("say \"hi\"\tthere")},
                         {QStringLiteral("9,50%"), 0.095},
                         {QStringLiteral("12,00"), 12.0},
                         {QStringLiteral("04/03/2025"), QDate(2025, 3, 4)}}});
}

// Returns one member of the archive through the -p option, which writes its contents to standard
// output, so nothing is unpacked onto the disk. The unzip program must be installed for the
// workbook test to pass.
QByteArray Unzip(const QString& archive, const QString& member) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, member});
    // Waits up to 10 seconds. It also returns false when the program could not be started at all.
    EXPECT_TRUE(unzip.waitForFinished(10000)) << "unzip did not run";
    EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardError().toStdString();
    return unzip.readAllStandardOutput();
}

// One cell as stored in the sheet's XML. For a shared string the value is an index into the string
// list, not the text itself.
struct SheetCell {
    QString type;  // "s": shared string, "" a number
    QString value; // the <v> text
    QString style; // the s attribute
};

// Maps a reference such as "B2" to its cell. The reader moves forward only, so the reference from
// the last <c> is kept to know which cell the following <v> belongs to.
QHash<QString, SheetCell> ReadSheet(const QByteArray& xml) {
    QHash<QString, SheetCell> cells;
    QXmlStreamReader reader(xml);
    QString ref;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == u"c") {
            ref = reader.attributes().value(QLatin1String("r")).toString();
            // The entry is made before a value is seen, so a cell without <v> still appears, with
            // an empty value.
            cells[ref] = {reader.attributes().value(QLatin1String("t")).toString(),
                          {},
                          reader.attributes().value(QLatin1String("s")).toString()};
        } else if (reader.isStartElement() && reader.name() == u"v") {
            cells[ref].value = reader.readElementText();
        }
    }
    // The loop also ends on malformed XML, so without this check a cut-off sheet would look like a
    // short one.
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return cells;
}

// Returns the strings by position, because cells refer to them by index. An <si> opens a new entry
// even when it holds no text, or the later indexes would shift.
QStringList ReadSharedStrings(const QByteArray& xml) {
    QStringList strings;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        // One string may be split over several <t> elements, which is why their texts are joined
        // to the last entry.
        if (reader.isStartElement() && reader.name() == u"si")
            strings.append(QString());
        else if (reader.isStartElement() && reader.name() == u"t")
            strings.last() += reader.readElementText();
    }
    return strings;
}

// A cell is quoted here when it holds a tab or a quote, with inner quotes doubled. Commas need no
// quoting, and lines end in a plain line feed, unlike the CSV below.
TEST(TableExport, TabSeparatedTextPastesAsCells) {
    EXPECT_EQ(SampleTable().toTsv(),
              QStringLiteral("STT\tBộ Lô\t%Win\tTỷ Lệ Về Đều\tNgày\n"
                             "1\t05,27\t40,00%\t2,50\t03/03/2025\n"
                             "2\t\"say \"\"hi\"\"\tthere\"\t9,50%\t12,00\t04/03/2025\n"));
}

TEST(TableExport, CsvIsUtf8WithAByteOrderMarkAndQuotedCommas) {
    // The three leading bytes are the UTF-8 byte order mark. Commas separate the cells, so "05,27"
    // and "40,00%" have to be quoted, and lines end in CR LF.
    const QByteArray expected =
        QByteArrayLiteral("\xEF\xBB\xBF") +
        QStringLiteral("STT,Bộ Lô,%Win,Tỷ Lệ Về Đều,Ngày\r\n"
                       "1,\"05,27\",\"40,00%\",\"2,50\",03/03/2025\r\n"
                       "2,\"say \"\"hi\"\"\tthere\",\"9,50%\",\"12,00\",04/03/2025\r\n")
            .toUtf8();
    EXPECT_EQ(SampleTable().toCsv(), expected);
}

// What a spreadsheet would change is written so that it cannot: sets with
// their lô joined by "-", and a text it would read as a number that loses a
// leading zero, or as a date, as the formula of that text. Numbers and dates
// stay as they are shown.
TEST(TableExport, SpreadsheetTextKeepsSetsLoAndLeadingZeros) {
    const struct {
        // The third member, true on the sets, is what turns commas into "-". "12,5" goes without
        // it and keeps its decimal comma.
        TableExport::Cell cell;
        const char* written;
    } cases[] = {
        {{"69,34", "69,34", true}, "69-34"},
        {{"69,34,07,12", "69,34,07,12", true}, "69-34-07-12"},
        {{"07", "07", true}, "=\"07\""},
        {{"70", "70", true}, "70"},
        {{"01,02,03", "01,02,03", true}, "=\"01-02-03\""},
        {{"98,01,79", "98,01,79", true}, "=\"98-01-79\""},
        {{"12,05", "12,05", true}, "=\"12-05\""},
        {{"31,12", "31,12", true}, "=\"31-12\""},
        {{"32,12", "32,12", true}, "32-12"},
        {{"13,14", "13,14", true}, "13-14"},
        {{"54,34(1) 90,34(1)", "54,34(1) 90,34(1)", true}, "54-34(1) 90-34(1)"},
        {{"00027", "00027"}, "=\"00027\""},
        {{"12,5", 12.5}, "12,5"},
        {{"77.40%", 0.774}, "77.40%"},
        {{"12", 12}, "12"},
        {{"2026-08-22", QDate(2026, 8, 22)}, "2026-08-22"},
        {{"T2", "T2"}, "T2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TableExport::SpreadsheetText(c.cell), QString::fromUtf8(c.written))
            << c.cell.text.toStdString();
}

TEST(TableExport, CsvOfDecimalCommasSeparatesCellsBySemicolons) {
    // The row holds both a set, which becomes a formula, and a decimal comma, whose quoting
    // depends on the separator.
    const TableExport table({"BoLo", "TyLe"}, {{{"01,02,03", "01,02,03", true}, {"1,67", 1.67}}});
    // With semicolons between cells, 1,67 needs no quotes. The formula does, as it contains quotes
    // itself. The literal is split after \xBF because the B of "BoLo" is a hex digit and would
    // otherwise be read as part of the escape.
    EXPECT_EQ(table.toCsv(true), QByteArray("\xEF\xBB\xBF"
                                            "BoLo;TyLe\r\n"
                                            "\"=\"\"01-02-03\"\"\";1,67\r\n"));
    EXPECT_EQ(table.toCsv(), QByteArray("\xEF\xBB\xBF"
                                        "BoLo,TyLe\r\n"
                                        "\"=\"\"01-02-03\"\"\",\"1,67\"\r\n"));
}

TEST(TableExport, TakesTheGivenRowsOfAModelInTheGivenOrder) {
    QStandardItemModel model(3, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("Win"), QStringLiteral("Bộ Lô")});
    for (int row = 0; row < 3; ++row) {
        model.setData(model.index(row, 0), QStringLiteral("%1").arg(row * 1000), Qt::DisplayRole);
        // The leading 0 is part of the pattern, so row 0 gives "00,98".
        model.setData(model.index(row, 1), QStringLiteral("0%1,98").arg(row), Qt::DisplayRole);
    }
    // (A model whose edit role differs from what it shows is the result
    // grid's, in its own test.)
    const TableExport table = TableExport::FromModel(model, {2, 0});
    EXPECT_EQ(table.titles(), (QStringList{QStringLiteral("Win"), QStringLiteral("Bộ Lô")}));
    // Must hold before the rows are indexed below.
    ASSERT_EQ(table.rows().size(), 2u);
    // Model row 2 comes first as asked, hence 2 × 1000. The next line finds model row 0 in second
    // place.
    EXPECT_EQ(table.rows()[0][0].text, QStringLiteral("2000"));
    EXPECT_EQ(table.rows()[1][1].text, QStringLiteral("00,98"));
    // Without a list of rows the whole model is taken.
    EXPECT_EQ(TableExport::FromModel(model).rows().size(), 3u);
}

TEST(TableExport, WorkbookHoldsNumbersAsNumbersAndTextsAsTexts) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ThongKe.xlsx"));
    // Saved to disk first because unzip reads from a file.
    TableExport::SaveFile(path, SampleTable().toXlsx(QStringLiteral("Thống kê")));

    const QStringList strings =
        ReadSharedStrings(Unzip(path, QStringLiteral("xl/sharedStrings.xml")));
    const QHash<QString, SheetCell> cells =
        ReadSheet(Unzip(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    // Follows a cell's index into the shared strings. An index out of range gives an empty text,
    // which then fails the comparison.
    auto text = [&](const char* ref) {
        const SheetCell cell = cells.value(QLatin1String(ref));
        EXPECT_EQ(cell.type, QStringLiteral("s")) << ref;
        return strings.value(cell.value.toInt());
    };
    // An absent cell also has an empty type and reads as 0, so it is the comparison with a nonzero
    // number that proves the cell is there.
    auto number = [&](const char* ref) {
        const SheetCell cell = cells.value(QLatin1String(ref));
        EXPECT_EQ(cell.type, QString()) << ref;
        return cell.value.toDouble();
    };
    EXPECT_EQ(text("A1"), QStringLiteral("STT"));
    EXPECT_EQ(text("D1"), QStringLiteral("Tỷ Lệ Về Đều"));
    // Titles fill row 1, so the first data row is row 2.
    EXPECT_EQ(number("A2"), 1.0);
    EXPECT_EQ(text("B2"), QStringLiteral("05,27")); // a set stays text
    EXPECT_DOUBLE_EQ(number("C2"), 0.4);
    EXPECT_DOUBLE_EQ(number("D3"), 12.0);
    // Spreadsheet dates count days: 1 January 2025 is 45658, and 31 + 28 + 2 days later is 45719.
    EXPECT_EQ(number("E2"), 45719.0); // 3 March 2025 as a spreadsheet date
    EXPECT_EQ(text("B3"), QStringLiteral("say \"hi\"\tthere"));
    // The per cent, the ratio and the date carry their number formats.
    const QByteArray styles = Unzip(path, QStringLiteral("xl/styles.xml"));
    EXPECT_TRUE(styles.contains("formatCode=\"0.00%\""));
    EXPECT_TRUE(styles.contains("formatCode=\"0.00\""));
    EXPECT_TRUE(styles.contains("formatCode=\"dd/mm/yyyy\""));
    EXPECT_FALSE(cells.value(QStringLiteral("C2")).style.isEmpty());
    // Different styles show that the per cent and the ratio do not share one format. The formats
    // being listed in styles.xml would not prove that by itself.
    EXPECT_NE(cells.value(QStringLiteral("C2")).style, cells.value(QStringLiteral("D2")).style);
    EXPECT_TRUE(Unzip(path, QStringLiteral("xl/workbook.xml")).contains("name=\"Thống kê\""));
}

TEST(TableExport, SaveReplacesAFileWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KQXS.csv"));
    // Longer than its successor on purpose: overwriting without cutting the file would leave the
    // old tail behind "new".
    TableExport::SaveFile(path, QByteArrayLiteral("old contents, longer than the new"));
    TableExport::SaveFile(path, QByteArrayLiteral("new"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArrayLiteral("new"));
    // The folder must hold the target alone, so no temporary file may remain after a save.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("KQXS.csv")});
}

TEST(TableExport, AFailedSaveSaysWhyAndLeavesNoFile) {
    QTemporaryDir dir;
    const QString cases[] = {
        dir.filePath(QStringLiteral("missing/KQXS.csv")), // no such folder
        dir.path(),                                       // a folder in the way
    };
    for (const QString& path : cases) {
        try {
            TableExport::SaveFile(path, SampleTable().toCsv());
            // Reached if SaveFile returns normally, which would otherwise let the test pass
            // without checking any error.
            ADD_FAILURE() << "saved to " << path.toStdString();
        } catch (const KqxsError& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("không mở được file ")))
                << e.message().toStdString();
            // The message names the path as the platform writes it, so the expectation converts
            // the separators too.
            EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(path)));
        }
        // Checked after each case: no partial file may remain, and the missing folder must not
        // have been created.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
                  QStringList());
    }
}

} // namespace
