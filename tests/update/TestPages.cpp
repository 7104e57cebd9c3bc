/*
 * Makes up results pages, request-path readers and database records that all derive from a day
 * number. PrizesOf() and HeadingFor() are pure functions of the day, so a test can serve a page,
 * let the updater store it and compare the record with a fresh PrizesOf() call. DayOfPath() and
 * SourceOfPath() work the other way, turning a request into the day and source that a handler must
 * answer for.
 */
#include "tests/update/TestPages.h"

#include "core/KQXSDatabase.h"

#include <QRegularExpression>
#include <vector>

namespace TestPages {

DayNumber Day(int year, int month, int day) {
    return DayNumberFromDate(QDate(year, month, day));
}

// Each prize is (day * 7919 + i * 104729) modulo 10 to the power of its digit count. For day 100
// and i = 1 the sum is 896629, which five digits cut to 96629. As 7919 shares no factor with 10, a
// prize of k digits repeats only after 10^k days, so nearby days never share a full set.
std::array<QString, kPrizeCount> PrizesOf(DayNumber day) {
    std::array<QString, kPrizeCount> prizes;
    for (int i = 0; i < kPrizeCount; ++i) {
        int modulo = 1;
        for (int d = 0; d < kPrizeDigits[i]; ++d)
            modulo *= 10;
        const qint64 value = (static_cast<qint64>(day) * 7919 + i * 104729) % modulo;
        prizes[i] = QStringLiteral("%1").arg(value, kPrizeDigits[i], 10, QLatin1Char('0'));
    }
    return prizes;
}

namespace {

QString Table(const std::array<QString, kPrizeCount>& prizes, const QString& heading) {
    QString table;
    if (!heading.isEmpty())
        table +=
            QStringLiteral("<div class=\"title\">Kết quả xổ số miền Bắc %1</div>\n").arg(heading);
    table +=
        QStringLiteral("<table class=\"bkqmienbac\"><tr><td class=\"giaidb\"><div class=\"n\">");
    for (int i = 0; i < kPrizeCount; ++i) {
        // The first prize's div is already open inside the special-prize cell.
        if (i > 0)
            table += QStringLiteral("</td><td><div class=\"n\">");
        table += prizes[i] + QStringLiteral("</div>");
    }
    // PageWithSegments() ends its section with the same run of closing tags, the end marker, so
    // the two must change together.
    return table + QStringLiteral("</td></table></tr></table>\n");
}

QByteArray Page(const QString& tables) {
    // The two fillers alone add 1200 characters, so even a page without tables is longer than
    // 1000.
    return (QStringLiteral("<!DOCTYPE html><html><head><title>XSMB</title></head><body>\n") +
            QStringLiteral("<p>%1</p>\n").arg(QString(600, QLatin1Char('x'))) + tables +
            QStringLiteral("<p>Hà Nội %1</p></body></html>\n").arg(QString(600, QLatin1Char('y'))))
        .toUtf8();
}

} // namespace

QString HeadingFor(DayNumber day) {
    const QDate date = DateFromDayNumber(day);
    switch (day % 3) {
    case 0:
        return date.toString(QStringLiteral("'ngày' dd/MM/yyyy"));
    case 1:
        return date.toString(QStringLiteral("dd-MM-yyyy"));
    default:
        // Qt counts Monday as 1 and Sunday as 7, while Vietnamese calls Monday "Thứ 2": Thursday,
        // 4, becomes "Thứ 5", and Sunday has a name of its own.
        return (date.dayOfWeek() == 7 ? QStringLiteral("Chủ nhật")
                                      : QStringLiteral("Thứ %1").arg(date.dayOfWeek() + 1)) +
               date.toString(QStringLiteral(", d/M/yyyy"));
    }
}

QByteArray PageFor(const std::array<QString, kPrizeCount>& prizes, const QString& heading) {
    return Page(Table(prizes, heading));
}

QByteArray PageFor(DayNumber day) {
    return PageFor(PrizesOf(day), HeadingFor(day));
}

QByteArray PageWithTables(const QList<DayNumber>& days) {
    QString tables;
    for (DayNumber day : days)
        tables += Table(PrizesOf(day), HeadingFor(day));
    return Page(tables);
}

QString PageWithSegments(const QStringList& segments) {
    // No "</div>" follows the last segment: "a" and "b" give "a</div>b" before the end marker.
    return QStringLiteral("<html><body><table><tr><td class=\"giaidb\">") +
           segments.join(QStringLiteral("</div>")) +
           QStringLiteral("</table></tr></table></body></html>");
}

DayNumber DayOfPath(const QByteArray& path) {
    static const QRegularExpression query(QStringLiteral("ngay=(\\d+)&thang=(\\d+)&nam=(\\d+)"));
    static const QRegularExpression dashed(QStringLiteral("(\\d{4})-(\\d{2})-(\\d{2})\\.html"));
    const QString text = QString::fromLatin1(path);
    // The query form puts the day first and the dashed form the year, so the captures are passed
    // in opposite order.
    if (const auto m = query.match(text); m.hasMatch())
        return Day(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (const auto m = dashed.match(text); m.hasMatch())
        return Day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    return 0;
}

int SourceOfPath(const QByteArray& path) {
    if (path.startsWith("/tra-cuu-ket-qua-xo-so.html"))
        return 1;
    if (path.startsWith("/xsmb-"))
        return 2;
    if (path.startsWith("/xsmb/"))
        return 3;
    return 0;
}

TKQXSRecord RecordFor(DayNumber day) {
    TKQXSRecord record;
    record.NgayDate = day;
    record.Ngay = FormatNgayText(day);
    record.Thu = GetThuLabel(day);
    record.Prizes = PrizesOf(day);
    return record;
}

void CreateDatabase(const QString& path) {
    KQXSDatabase db(path, KQXSDatabase::OpenMode::CreateIfMissing);
    db.open();
}

void StoreDays(const QString& path, const QList<DayNumber>& days) {
    KQXSDatabase db(path);
    std::vector<TKQXSRecord> records;
    for (DayNumber day : days)
        records.push_back(RecordFor(day));
    db.upsertAll(records);
}

QStringList StoredDays(const QString& path) {
    KQXSDatabase db(path);
    // These bounds are no real dates; as text they sort before and after the yyyy-mm-dd days, so
    // the range covers the whole table.
    QStringList days =
        db.storedDaysBetween(QStringLiteral("0000-00-00"), QStringLiteral("9999-99-99"));
    days.sort();
    return days;
}

} // namespace TestPages
