#include "update/TKQXSParser.h"

#include "core/KqxsError.h"
#include "update/UpdateLog.h"

#include <algorithm>

namespace {
const QString kStartMarker = QStringLiteral("<td class=\"giaidb\">");
const QString kEndMarker = QStringLiteral("</table></tr></table>");
const QString kSeparator = QStringLiteral("</div>");
} // namespace

TKQXSParser::~TKQXSParser() {
    LogMessage(QStringLiteral("TKQXSParser destroying..."));
    LogMessage(QStringLiteral("TKQXSParser destroyed"));
}

void TKQXSParser::LogMessage(const QString& message) const {
    LogDebugLine(QStringLiteral("[TKQXSParser] ") + message);
}

bool TKQXSParser::IsNumberText(const QString& text) {
    if (text.isEmpty() || text.size() > 10)
        return false;
    for (const QChar c : text)
        if (c.unicode() < '0' || c.unicode() > '9')
            return false;
    return true;
}

bool TKQXSParser::IsNumberOfLength(const QString& text, int length) {
    return text.size() == length && IsNumberText(text);
}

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

std::array<QString, kPrizeCount> TKQXSParser::ExtractNumbers(const QString& page) const {
    std::array<QString, kPrizeCount> numbers;
    try {
        const qsizetype start = page.indexOf(kStartMarker);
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
        const QStringList segments = section.split(kSeparator, Qt::KeepEmptyParts);
        LogMessage(QStringLiteral("Found %1 HTML segments").arg(segments.size()));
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
    record.Prizes = ExtractNumbers(html);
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

QString TKQXSParser::CutShortProblem(const QString& page) {
    const qsizetype start = page.indexOf(kStartMarker);
    if (start >= 0 && page.indexOf(kEndMarker, start) < 0)
        return QStringLiteral("the results table has no end");
    return {};
}
