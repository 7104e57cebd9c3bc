#include "tests/update/LogCapture.h"
#include "update/UpdateLog.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentMap>
#include <gtest/gtest.h>

TEST(LogTest, AFileLineHasTheTimeStampTheMessageAndCrLf) {
    const QDateTime when(QDate(2024, 3, 5), QTime(18, 45, 9));
    EXPECT_EQ(FormatLogFileLine(when, QStringLiteral("Processing")),
              "[2024-03-05 18:45:09] Processing\r\n");
    const QDateTime morning(QDate(2024, 12, 1), QTime(7, 5, 0));
    EXPECT_EQ(FormatLogFileLine(morning, QString()), "[2024-12-01 07:05:00] \r\n");
}

// What a server sends (a reason text, an error text Qt quotes, a page) never
// reaches a terminal or the log file with its control characters: an escape
// sequence or a carriage return would rewrite what the reader sees.
TEST(LogTest, ControlCharactersBecomeQuestionMarksInBothSinks) {
    QString sent = QStringLiteral("Bad\x1b[2J\rGateway\x7f\u0085\u009f\t\nNg\u00e0y");
    sent += QChar(0);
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
    EXPECT_EQ(file.readAll(), QByteArray("Ng\xC3\xA0y 1\r\ntwo\r\n"));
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
    QtConcurrent::blockingMap(writers, [&](int& writer) {
        for (int n = 0; n < 100; ++n)
            AppendLogFileLine(
                path, QStringLiteral("writer %1 line %2 %3\r\n").arg(writer).arg(n).arg(filler));
    });
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.takeLast(), QString());
    ASSERT_EQ(lines.size(), 1600);
    const QRegularExpression whole(QStringLiteral("^writer \\d+ line \\d+ z{300}$"));
    for (const QString& line : lines)
        ASSERT_TRUE(whole.match(line).hasMatch()) << line.left(80).toStdString();
}
