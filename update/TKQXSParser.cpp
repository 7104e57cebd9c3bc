/*
 * Reads the prizes of one draw day out of a results page by plain text search, without building an
 * HTML tree. ParseHTML picks the table whose heading names the day, cuts out the text between its
 * start and end markers, splits it at the closing div tags and stores each cleaned piece that is a
 * number under its position. A piece that is no number leaves its prize empty, so an incomplete
 * page still gives a record: ValidateRecord merely logs the trouble, while FullCheckProblem and
 * CutShortProblem return it as text for the caller to act on. ParseHTML alone takes the lock.
 */
#include "update/TKQXSParser.h"

#include "core/KqxsError.h"
#include "update/UpdateLog.h"

#include <QRegularExpression>
#include <algorithm>
#include <vector>

namespace {
// The markers are matched character for character. Other quoting, case or spacing in the page
// means no table is found (start marker) or the section runs on towards the end of the page (end
// marker).
const QString kStartMarker = QStringLiteral("<td class=\"giaidb\">");
const QString kEndMarker = QStringLiteral("</table></tr></table>");
const QString kSeparator = QStringLiteral("</div>");

// How far before a special-prize cell its heading may stand. A table's title
// row and its column captions sit within a few hundred characters of the
// cell; a date further up (a clock in the page's header, a calendar) is no
// heading of the table.
constexpr qsizetype kHeadingChars = 2000;

QString ShownDay(DayNumber day) {
    return DateFromDayNumber(day).toString(QStringLiteral("dd/MM/yyyy"));
}
} // namespace

TKQXSParser::~TKQXSParser() {
    LogMessage(QStringLiteral("TKQXSParser destroying..."));
    LogMessage(QStringLiteral("TKQXSParser destroyed"));
}

void TKQXSParser::LogMessage(const QString& message) const {
    LogDebugLine(QStringLiteral("[TKQXSParser] ") + message);
}

// Accepts one to ten ASCII digits. QChar::isDigit would not do here, as it also accepts the digits
// of other scripts.
bool TKQXSParser::IsNumberText(const QString& text) {
    if (text.isEmpty() || text.size() > 10)
        return false;
    for (const QChar c : text)
        if (c.unicode() < '0' || c.unicode() > '9')
            return false;
    return true;
}

// A length above 10 never matches, because IsNumberText turns longer texts down.
bool TKQXSParser::IsNumberOfLength(const QString& text, int length) {
    return text.size() == length && IsNumberText(text);
}

// Keeps what follows the last ">" of the segment: "<td><div>12345 " gives "12345"; without a ">"
// the whole segment is used. A "+" at either end is trimmed away as a space, but one in the middle
// stays a space, so "12+34" becomes "12 34" and then fails IsNumberText.
QString TKQXSParser::CleanSegmentText(const QString& segment) {
    const qsizetype lastTagEnd = segment.lastIndexOf(QLatin1Char('>'));
    QString text = lastTagEnd >= 0 ? segment.mid(lastTagEnd + 1) : segment;
    text.replace(QLatin1Char('+'), QLatin1Char(' '));
    // Trim every character up to code 32, not only what QString counts as space.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 32)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

DayNumber TKQXSParser::LastNamedDay(QStringView text) {
    // The \2 demands the same mark twice, so "17/12-2026" is no date. The digit guards at both
    // ends keep a match from starting or stopping inside a longer number.
    static const QRegularExpression kDate(
        QStringLiteral("(?<![0-9])([0-9]{1,2})([/.-])([0-9]{1,2})\\2([0-9]{4})(?![0-9])"));
    DayNumber last = 0;
    for (auto it = kDate.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QDate date(m.captured(4).toInt(), m.captured(3).toInt(), m.captured(1).toInt());
        // The pattern also matches impossible days such as 31/02/2026; these are skipped and an
        // earlier valid date stands.
        if (date.isValid())
            last = DayNumberFromDate(date);
    }
    return last;
}

// An exact match wins wherever it stands, even below a table without a date, so the loop returns
// early for that case alone. With tables headed 16/12/2026 and 17/12/2026, asking for the 17th
// passes the first and returns the second; asking for the 18th throws and names the 16th, the
// first other day met.
qsizetype TKQXSParser::TableStartFor(const QString& page, DayNumber date) {
    qsizetype unnamed = -1;
    DayNumber firstOther = 0;
    qsizetype headingFrom = 0;
    for (qsizetype start = page.indexOf(kStartMarker); start >= 0;
         start = page.indexOf(kStartMarker, start + kStartMarker.size())) {
        // The heading window never reaches back past the previous table's start marker, or that
        // table's own heading could be taken for this one's. The lower bound of 0 also covers a
        // first cell nearer than kHeadingChars to the start of the page.
        const qsizetype from = std::max(headingFrom, start - kHeadingChars);
        const DayNumber named = LastNamedDay(QStringView(page).mid(from, start - from));
        headingFrom = start + kStartMarker.size();
        if (named == date)
            return start;
        if (named == 0 && unnamed < 0)
            unnamed = start;
        if (named != 0 && firstOther == 0)
            firstOther = named;
    }
    // A page that names no day leaves the judging to the agreement of sources.
    if (unnamed >= 0 || firstOther == 0)
        return unnamed;
    throw KqxsError(
        QStringLiteral("the page shows %1, not %2").arg(ShownDay(firstOther), ShownDay(date)));
}

// Takes the first table whatever day it names; ParseHTML goes through TableStartFor instead.
std::array<QString, kPrizeCount> TKQXSParser::ExtractNumbers(const QString& page) const {
    return ExtractNumbersAt(page, page.indexOf(kStartMarker));
}

// A negative start gives an array of empty strings, not an exception, so callers have to check the
// prizes themselves.
std::array<QString, kPrizeCount> TKQXSParser::ExtractNumbersAt(const QString& page,
                                                               qsizetype start) const {
    std::array<QString, kPrizeCount> numbers;
    try {
        if (start < 0) {
            LogMessage(QStringLiteral("Error: Start marker not found in HTML"));
            return numbers;
        }
        qsizetype end = page.indexOf(kEndMarker, start);
        if (end < 0) {
            LogMessage(QStringLiteral("Warning: End marker not found, using rest of HTML"));
            // Without an end marker the section stops one character short of
            // the page's end, as the page layout has always been read.
            end = page.size() - 1;
        }
        const QString section = page.mid(start, end - start);
        LogMessage(QStringLiteral("Extracted HTML section: %1 characters").arg(section.size()));
        // Empty pieces must be kept: a prize is known by its position alone, and dropping one
        // would move every later prize up a place. The first piece still begins with the start
        // marker, which CleanSegmentText strips off.
        const QStringList segments = section.split(kSeparator, Qt::KeepEmptyParts);
        LogMessage(QStringLiteral("Found %1 HTML segments").arg(segments.size()));
        // A section with n closing tags splits into n + 1 pieces, the last being the text after
        // the final tag. The minimum cuts off pieces beyond the last prize and keeps the loop
        // inside a shorter list.
        const qsizetype used = std::min<qsizetype>(kPrizeCount, segments.size());
        for (qsizetype p = 0; p < used; ++p) {
            const QString text = CleanSegmentText(segments[p]);
            if (IsNumberText(text)) {
                numbers[p] = text;
                LogMessage(QStringLiteral("Prize %1: %2").arg(p + 1).arg(text));
            } else {
                LogMessage(QStringLiteral("Warning: Prize %1 extraction failed: \"%2\"")
                               .arg(p + 1)
                               .arg(text));
            }
        }
        return numbers;
    } catch (const std::exception& e) {
        LogMessage(QStringLiteral("Error in ExtractNumbers: ") + ErrorMessage(e));
        throw;
    }
}

TKQXSRecord TKQXSParser::ParseHTML(const QString& html, DayNumber date) {
    std::lock_guard<std::mutex> guard(m_callLock);
    LogMessage(QStringLiteral("Parsing HTML for date: ") + LogDateText(date));
    TKQXSRecord record;
    record.NgayDate = date;
    record.Ngay = FormatNgayText(date);
    record.Thu = GetThuLabel(date);
    qsizetype start = -1;
    try {
        // Gives -1 when the page has no table at all; ExtractNumbersAt then leaves every prize
        // empty and the record is still returned. Only a page whose tables all name other days
        // ends in an exception.
        start = TableStartFor(html, date);
    } catch (const KqxsError& e) {
        LogMessage(QStringLiteral("Error: ") + e.message());
        throw;
    }
    record.Prizes = ExtractNumbersAt(html, start);
    // A failed check does not hold the record back; FullCheckProblem is the strict test.
    if (!ValidateRecord(record))
        LogMessage(QStringLiteral("Warning: Parsed record failed validation"));
    LogMessage(QStringLiteral("HTML parsing completed successfully"));
    return record;
}

bool TKQXSParser::ValidateRecord(const TKQXSRecord& record) const {
    struct Check {
        const char* name;
        int prize;
        int digits;
    };
    // Each entry is the first prize of its tier, by index: sixth prizes start at 20 and seventh at
    // 23, for example. Second, third and fifth prizes and the later ones of each tier are not
    // looked at, so a record can pass here and still fail FullCheckProblem.
    static constexpr Check kChecks[] = {
        {"GDB", 0, 5}, {"G1_1", 1, 5}, {"G4_1", 10, 4}, {"G6_1", 20, 3}, {"G7_1", 23, 2}};
    try {
        if (record.Ngay.isEmpty() || record.Thu.isEmpty()) {
            LogMessage(QStringLiteral("Validation failed: Missing date or weekday"));
            return false;
        }
        for (const Check& check : kChecks) {
            const QString& value = record.Prizes[check.prize];
            if (!IsNumberOfLength(value, check.digits)) {
                LogMessage(QStringLiteral("Validation failed: %1 format incorrect: %2")
                               .arg(QLatin1String(check.name), value));
                return false;
            }
        }
        LogMessage(QStringLiteral("Record validation successful"));
        return true;
    } catch (const std::exception& e) {
        LogMessage(QStringLiteral("Validation error: ") + ErrorMessage(e));
        return false;
    }
}

QString TKQXSParser::FullCheckProblem(const TKQXSRecord& record) {
    if (record.Ngay.isEmpty() || record.Thu.isEmpty())
        return QStringLiteral("missing date or weekday");
    // Tested ahead of the loop, which would otherwise report a page without any numbers as missing
    // just its first prize.
    if (std::all_of(record.Prizes.begin(), record.Prizes.end(),
                    [](const QString& prize) { return prize.isEmpty(); }))
        return QStringLiteral("no prize found");
    for (int p = 0; p < kPrizeCount; ++p) {
        const QString& prize = record.Prizes[p];
        if (prize.isEmpty())
            return QStringLiteral("prize %1 is missing").arg(QLatin1String(kPrizeNames[p]));
        if (!IsNumberOfLength(prize, kPrizeDigits[p]))
            return QStringLiteral("prize %1 \"%2\" does not have %3 digits")
                .arg(QLatin1String(kPrizeNames[p]), prize)
                .arg(kPrizeDigits[p]);
    }
    return {};
}

// The end marker counts only after the first start marker. A page without a start marker gives no
// problem here; its lack of prizes shows up in FullCheckProblem.
QString TKQXSParser::CutShortProblem(const QString& page) {
    const qsizetype start = page.indexOf(kStartMarker);
    if (start >= 0 && page.indexOf(kEndMarker, start) < 0)
        return QStringLiteral("the results table has no end");
    return {};
}
