/*
 * Pins down the log's line format, its replacement of control characters and its file handling.
 * The file tests work in a temporary directory and mostly compare raw bytes, so line ends and
 * encoding count as much as the text. The debug output is read back through LogCapture, whose list
 * outlives a single test and is therefore cleared before logging.
 */
#include "tests/update/LogCapture.h"
#include "update/UpdateLog.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentMap>
#include <gtest/gtest.h>

TEST(LogTest, AFileLineHasTheTimeStampTheMessageAndCrLf) {
    const QDateTime when(QDate(2024, 3, 5), QTime(18, 45, 9));
    EXPECT_EQ(FormatLogFileLine(when, QStringLiteral("Processing")),
              "[2024-03-05 18:45:09] Processing\r\n");
    const QDateTime morning(QDate(2024, 12, 1), QTime(7, 5, 0));
    // An empty message still gives a full line: the stamp, the blank after it and CR LF.
    EXPECT_EQ(FormatLogFileLine(morning, QString()), "[2024-12-01 07:05:00] \r\n");
}

// What a server sends (a reason text, an error text Qt quotes, a page) never
// reaches a terminal or the log file with its control characters: an escape
// sequence or a carriage return would rewrite what the reader sees.
TEST(LogTest, ControlCharactersBecomeQuestionMarksInBothSinks) {
    // DEL, two C1 controls, a tab and a line feed stand in a row after "Gateway" and must give
    // five question marks: one for each, none merged.
    QString sent = QStringLiteral("Bad\x1b[2J\rGateway\x7f\u0085\u009f\t\nNg\u00e0y");
    sent += QChar(0);
    // U+00A0 and the tilde are the direct neighbours of the range U+007F to U+009F, so they prove
    // that the replacement stops at its edges.
    sent += QStringLiteral("end \u00a0~");
    const QString shown = QStringLiteral("Bad?[2J?Gateway?????Ng\u00e0y?end \u00a0~");
    EXPECT_EQ(PrintableText(sent), shown);
    const QDateTime when(QDate(2024, 3, 5), QTime(18, 45, 9));
    EXPECT_EQ(FormatLogFileLine(when, sent), "[2024-03-05 18:45:09] " + shown + "\r\n");
    LogCapture::clear();
    LogDebugLine(sent);
    EXPECT_TRUE(LogCapture::contains(shown)) << LogCapture::lines().join('|').toStdString();
}

TEST(LogTest, AppendsUtf8WithoutByteOrderMarkAndCreatesTheFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KQXSUpdater.log"));
    EXPECT_TRUE(AppendLogFileLine(path, QStringLiteral("Ngày 1\r\n")));
    EXPECT_TRUE(AppendLogFileLine(path, QStringLiteral("two\r\n")));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The à must be the two bytes C3 A0; a byte order mark at the start or between the two appends
    // would break the match.
    EXPECT_EQ(file.readAll(), QByteArray("Ng\xC3\xA0y 1\r\ntwo\r\n"));
    // A missing folder is reported as false, not created.
    EXPECT_FALSE(AppendLogFileLine(dir.filePath(QStringLiteral("no/such/folder/x.log")),
                                   QStringLiteral("x\r\n")));
}

TEST(LogTest, LinesFromManyThreadsNeverInterleave) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KQXSUpdater.log"));
    QList<int> writers;
    for (int i = 0; i < 16; ++i)
        writers.append(i);
    const QString filler(300, QLatin1Char('z'));
    // blockingMap returns after the last writer is done, so the file is complete when it is read.
    // The result of each append is ignored here; a lost line shows up in the count below.
    QtConcurrent::blockingMap(writers, [&](int& writer) {
        for (int n = 0; n < 100; ++n)
            AppendLogFileLine(
                path, QStringLiteral("writer %1 line %2 %3\r\n").arg(writer).arg(n).arg(filler));
    });
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    // The last CR LF leaves one empty piece behind after the split. Without it, 16 writers with
    // 100 lines each give 1600.
    EXPECT_EQ(lines.takeLast(), QString());
    ASSERT_EQ(lines.size(), 1600);
    const QRegularExpression whole(QStringLiteral("^writer \\d+ line \\d+ z{300}$"));
    for (const QString& line : lines)
        ASSERT_TRUE(whole.match(line).hasMatch()) << line.left(80).toStdString();
}

// At the limit the log becomes KQXSUpdater.log.1, replacing an older one,
// and the line starts a new log; a line that fits leaves both files alone.
TEST(LogTest, AFullLogBecomesTheOlderOneAndANewOneStarts) {
    const QString line = QStringLiteral("[2024-03-05 18:45:09] next\r\n");
    // The limit is in bytes, so the line is measured after encoding. Here it is 28 bytes: a log of
    // limit - 28 ends exactly at the limit and stays, one of limit - 27 would end one byte over
    // and is moved away first.
    const qint64 lineSize = line.toUtf8().size();
    struct Case {
        const char* what;
        qint64 logSize;   // bytes of the log before the line
        QByteArray older; // KQXSUpdater.log.1 before; empty: none
        bool rotated;
    };
    const Case cases[] = {
        {"the line just fits", kLogFileLimit - lineSize, {}, false},
        {"the line fits, an older log stays", kLogFileLimit - lineSize, "older\r\n", false},
        {"one byte over", kLogFileLimit - lineSize + 1, {}, true},
        {"one byte over, the older log replaced", kLogFileLimit - lineSize + 1, "older\r\n", true},
        {"already past the limit", kLogFileLimit + 10, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("KQXSUpdater.log"));
        const QByteArray before(c.logSize, 'x');
        auto write = [](const QString& file, const QByteArray& bytes) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(bytes), bytes.size());
        };
        write(path, before);
        if (!c.older.isEmpty())
            write(OlderLogFile(path), c.older);

        EXPECT_TRUE(AppendLogFileLine(path, line));

        // "(none)" tells a missing file from an empty one.
        auto read = [](const QString& file) {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
        };
        if (c.rotated) {
            EXPECT_EQ(read(path), line.toUtf8());
            EXPECT_TRUE(read(OlderLogFile(path)) == before);
        } else {
            EXPECT_TRUE(read(path) == before + line.toUtf8());
            EXPECT_EQ(read(OlderLogFile(path)), c.older.isEmpty() ? "(none)" : c.older);
        }
        EXPECT_LE(QFileInfo(path).size(), kLogFileLimit);
    }
}
