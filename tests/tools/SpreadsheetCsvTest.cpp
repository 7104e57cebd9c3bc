// The CSV the programs write, opened by a real spreadsheet: Gnumeric's
// ssconvert reads it and writes back the cells' values. Every set and lô comes
// back as written (leading zeros kept, no date made of three lô), and every
// number with its value, with "." and "," in the C locale and with "," and ";"
// (--decimal-comma) in a Vietnamese locale.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Writes stdout of kqxs-thongke into a file.
void WriteCsv(const QStringList& arguments, const QString& path) {
    QProcess process;
    process.setStandardOutputFile(path);
    process.start(QStringLiteral(KQXS_BIN_DIR "/kqxs-thongke"),
                  QStringList{"--db", KQXS_SHIPPED_DB, "--date", "2026-08-23", "--format", "csv"} +
                      arguments);
    ASSERT_TRUE(process.waitForFinished(120000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

// The cells as written: the byte-order mark dropped, lines split at CRLF,
// cells at the separator (no cell of these holds one), a formula ="…" read as
// the text it gives.
std::vector<QStringList> WrittenCells(const QString& path, QChar separator) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    static const QRegularExpression formula(QStringLiteral("^\"=\"\"(.*)\"\"\"$"));
    std::vector<QStringList> rows;
    for (const QString& line :
         QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        QStringList cells = line.split(separator);
        for (QString& cell : cells)
            cell.replace(formula, QStringLiteral("\\1"));
        rows.push_back(cells);
    }
    return rows;
}

// The cells' values as Gnumeric reads the file (raw values, "|" between).
std::vector<QStringList> SpreadsheetCells(const QString& csv, const QString& locale,
                                          const QString& localeFolder) {
    const QString out = csv + QStringLiteral(".txt");
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), locale);
    if (!localeFolder.isEmpty())
        environment.insert(QStringLiteral("LOCPATH"), localeFolder);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(KQXS_SSCONVERT),
                  {"--export-type=Gnumeric_stf:stf_assistant", "-O",
                   "separator=| quoting-mode=never format=raw", csv, out});
    EXPECT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    QFile file(out);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    std::vector<QStringList> rows;
    for (const QString& line :
         QString::fromUtf8(file.readAll())
             .split(QRegularExpression(QStringLiteral("\\r?\\n")), Qt::SkipEmptyParts))
        rows.push_back(line.split(u'|'));
    return rows;
}

// A number as written ("77.40%", "1,67"), as a value.
double WrittenNumber(QString text, QChar decimal) {
    const bool percent = text.endsWith(u'%');
    if (percent)
        text.chop(1);
    text.replace(decimal, u'.');
    bool ok = false;
    const double value = text.toDouble(&ok);
    EXPECT_TRUE(ok) << text.toStdString();
    return percent ? value / 100 : value;
}

void ExpectSameCells(const std::vector<QStringList>& written, const std::vector<QStringList>& read,
                     QChar decimal) {
    ASSERT_EQ(written.size(), read.size());
    ASSERT_GT(written.size(), 1u);
    EXPECT_EQ(written[0], read[0]);
    const qsizetype setColumn = written[0].indexOf(QStringLiteral("BoLo"));
    ASSERT_GE(setColumn, 0);
    for (std::size_t row = 1; row < written.size(); ++row) {
        ASSERT_EQ(written[row].size(), read[row].size()) << row;
        for (qsizetype column = 0; column < written[row].size(); ++column) {
            const QString& cell = written[row][column];
            if (column == setColumn) {
                EXPECT_EQ(read[row][column], cell) << "row " << row;
                continue;
            }
            const double value = WrittenNumber(cell, decimal);
            const double back = WrittenNumber(read[row][column], decimal);
            EXPECT_NEAR(back, value, 1e-9 * std::max(1.0, std::abs(value)))
                << "row " << row << " column " << column << ": " << cell.toStdString();
        }
    }
}

class SpreadsheetCsvTest : public testing::Test {
protected:
    QTemporaryDir dir;
};

TEST_F(SpreadsheetCsvTest, SetsLoAndNumbersComeBackAsWritten) {
    // k = 1: every lô, "00" to "09" among them; k = 3: sets such as
    // "05-12-34" that a spreadsheet would take for a date; k = 2 with chance.
    const QStringList settings[] = {
        {"--k", "1", "--results", "100"},
        {"--k", "3", "--results", "500", "--sort", "3"},
        {"--k", "2", "--results", "300", "--chance", "20"},
    };
    int file = 0;
    for (const QStringList& arguments : settings) {
        const QString csv = dir.filePath(QStringLiteral("c%1.csv").arg(file++));
        WriteCsv(arguments, csv);
        const std::vector<QStringList> written = WrittenCells(csv, u',');
        ExpectSameCells(written, SpreadsheetCells(csv, QStringLiteral("C.UTF-8"), {}), u'.');
        // The guard is really needed: without it some set would be changed.
        if (arguments[1] != QLatin1String("2")) {
            QFile bytes(csv);
            ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
            EXPECT_TRUE(bytes.readAll().contains("\"=\"\"0")) << arguments[1].toStdString();
        }
    }
}

TEST_F(SpreadsheetCsvTest, DecimalCommaFilesOpenInAVietnameseLocale) {
    // A Vietnamese locale of our own, as the machine may have none.
    const QString locales = dir.filePath(QStringLiteral("locales"));
    ASSERT_TRUE(QDir().mkpath(locales));
    QProcess localedef;
    localedef.start(QStringLiteral(KQXS_LOCALEDEF),
                    {"-i", "vi_VN", "-f", "UTF-8", locales + QStringLiteral("/vi_VN.UTF-8")});
    ASSERT_TRUE(localedef.waitForFinished(120000));
    ASSERT_EQ(localedef.exitCode(), 0) << localedef.readAllStandardError().toStdString();
    for (const QStringList& arguments :
         {QStringList{"--k", "1", "--results", "100"},
          QStringList{"--k", "3", "--results", "300", "--chance", "20"}}) {
        const QString csv = dir.filePath(QStringLiteral("vi%1.csv").arg(arguments[1]));
        WriteCsv(arguments + QStringList{"--decimal-comma"}, csv);
        const std::vector<QStringList> written = WrittenCells(csv, u';');
        EXPECT_TRUE(written[1].join(u';').contains(u',')) << written[1].join(u';').toStdString();
        ExpectSameCells(written, SpreadsheetCells(csv, QStringLiteral("vi_VN.UTF-8"), locales),
                        u',');
    }
}

} // namespace
