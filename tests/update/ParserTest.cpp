/*
 * Checks how a result page becomes a record: a section is cut out of the HTML and split into
 * segments, each segment is cleaned to its last text, and the filled record is validated. Tests
 * run the whole path through ParseHTML or a single step through the parser's other methods. A
 * failed validation is only logged and the record still comes back, so tests clear LogCapture
 * before a call and compare log lines after it. A page whose tables name only other days makes
 * ParseHTML throw instead.
 */
#include "core/KqxsError.h"
#include "tests/update/LogCapture.h"
#include "tests/update/TestPages.h"
#include "update/TKQXSParser.h"

#include <gtest/gtest.h>

using namespace TestPages;

namespace {

const DayNumber kDay = Day(2024, 3, 5);

// Segment i ends in the number 10 + i, so prize p must read 10 + p and a shift by one place shows
// at once. A count of 27 gives 10 to 36.
QStringList NumberSegments(int count) {
    QStringList segments;
    for (int i = 0; i < count; ++i)
        segments.append(QStringLiteral("</td><td><div>%1").arg(10 + i));
    return segments;
}

TKQXSRecord Valid() {
    TKQXSRecord record = RecordFor(kDay);
    return record;
}

} // namespace

TEST(ParserTest, ReadsThe27PrizesInPageOrderAndPassesTheCheck) {
    TKQXSParser parser;
    LogCapture::clear();
    const TKQXSRecord record = parser.ParseHTML(QString::fromUtf8(PageFor(kDay)), kDay);
    EXPECT_EQ(record.Prizes, PrizesOf(kDay));
    EXPECT_EQ(record.Ngay, "2024-03-05");
    EXPECT_EQ(record.NgayDate, kDay);
    EXPECT_EQ(record.Thu, "T3");
    EXPECT_EQ(record.ID, 0);
    // One segment more than there are prizes; the 28th fills nothing.
    EXPECT_TRUE(LogCapture::contains(QStringLiteral("[TKQXSParser] Found 28 HTML segments")));
    // The log counts prizes from 1, the array from 0.
    EXPECT_TRUE(LogCapture::contains("[TKQXSParser] Prize 1: " + PrizesOf(kDay)[0]));
    EXPECT_TRUE(LogCapture::contains(QStringLiteral("[TKQXSParser] Record validation successful")));
    EXPECT_FALSE(LogCapture::contains(
        QStringLiteral("[TKQXSParser] Warning: Parsed record failed validation")));
    EXPECT_TRUE(
        LogCapture::contains(QStringLiteral("[TKQXSParser] HTML parsing completed successfully")));
    // The same page gives the same record again.
    const TKQXSRecord again = parser.ParseHTML(QString::fromUtf8(PageFor(kDay)), kDay);
    // The second run uses the same parser object, so this also fails if the first page leaves
    // something behind in it.
    EXPECT_EQ(again.Prizes, record.Prizes);
    EXPECT_EQ(again.Ngay, record.Ngay);
    EXPECT_EQ(again.Thu, record.Thu);
}

TEST(ParserTest, SegmentCountDecidesWhichPrizesAreFilled) {
    struct Case {
        int segments;
        int filled;
    };
    // Too few segments are no error: 20 leave prizes 20 to 26 empty. Of 40, the first 27 are used
    // and the other 13 dropped.
    for (const Case c : {Case{20, 20}, Case{27, 27}, Case{40, 27}}) {
        SCOPED_TRACE(c.segments);
        TKQXSParser parser;
        LogCapture::clear();
        const auto numbers = parser.ExtractNumbers(PageWithSegments(NumberSegments(c.segments)));
        for (int p = 0; p < kPrizeCount; ++p)
            EXPECT_EQ(numbers[p], p < c.filled ? QString::number(10 + p) : QString()) << p;
        // The log gives the number of segments found, before the surplus is dropped: 40, not 27.
        EXPECT_TRUE(LogCapture::contains(
            QStringLiteral("[TKQXSParser] Found %1 HTML segments").arg(c.segments)));
    }
}

TEST(ParserTest, ABadSegmentLeavesItsPrizeEmptyWithoutShiftingTheRest) {
    QStringList segments = NumberSegments(27);
    segments[0] = QStringLiteral("<div>12345\r\n");     // line break after the number
    segments[1] = QStringLiteral("<b>12+345</b><i>");   // after the last '>' nothing
    segments[2] = QStringLiteral("<div> 01234567890");  // 11 digits
    // Ten digits are the most a prize may have here, and the leading zero survives because prizes
    // are kept as text.
    segments[3] = QStringLiteral("<div>\t0123456789 "); // 10 digits
    segments[4] = QStringLiteral("<div>12+34");         // '+' becomes a blank
    segments[5] = QStringLiteral("no tag 77");          // whole segment kept, not a number
    segments[6] = QStringLiteral("٣٤");                 // digits, but not ASCII ones
    TKQXSParser parser;
    LogCapture::clear();
    const auto numbers = parser.ExtractNumbers(PageWithSegments(segments));
    EXPECT_EQ(numbers[0], "12345");
    EXPECT_EQ(numbers[1], "");
    EXPECT_EQ(numbers[2], "");
    EXPECT_EQ(numbers[3], "0123456789");
    EXPECT_EQ(numbers[4], "");
    EXPECT_EQ(numbers[5], "");
    EXPECT_EQ(numbers[6], "");
    // Segment 7 still gives 10 + 7 = 17, although six of the seven before it came out empty or
    // odd: a prize keeps its place whatever happens to its neighbours.
    EXPECT_EQ(numbers[7], "17");
    // Index 1 is "Prize 2" in the log. The quoted text is the cleaned one, so "12+34" appears as
    // "12 34" further down.
    EXPECT_TRUE(LogCapture::contains(
        QStringLiteral("[TKQXSParser] Warning: Prize 2 extraction failed: \"\"")));
    EXPECT_TRUE(LogCapture::contains(
        QStringLiteral("[TKQXSParser] Warning: Prize 3 extraction failed: \"01234567890\"")));
    EXPECT_TRUE(LogCapture::contains(
        QStringLiteral("[TKQXSParser] Warning: Prize 5 extraction failed: \"12 34\"")));
    EXPECT_TRUE(LogCapture::contains(QStringLiteral("[TKQXSParser] Prize 4: 0123456789")));
}

TEST(ParserTest, CleansASegmentDownToItsLastText) {
    struct Case {
        const char* segment;
        const char* cleaned;
    };
    // The text after the last '>' is kept, or the whole segment if there is none. Whether it is a
    // number is not decided here: "plain 89" passes through. In the last row the characters 01 and
    // 1F at the edge go together with the blanks, while 7F stays and shields the blank before it.
    for (const Case c :
         {Case{"<td><div class=\"x\">  4567 \r\n", "4567"}, Case{"plain 89", "plain 89"},
          Case{"<a>1+2", "1 2"}, Case{"<a>", ""}, Case{"\x01\x1f 5 \x7f", "5 \x7f"}}) {
        EXPECT_EQ(TKQXSParser::CleanSegmentText(QString::fromUtf8(c.segment)),
                  QString::fromUtf8(c.cleaned))
            << c.segment;
    }
}

TEST(ParserTest, APageWithoutTheStartMarkerGivesEmptyPrizes) {
    // The marker is matched character for character: single quotes, a capital TD or a second blank
    // each make it miss.
    for (const char* page : {"<html><td class='giaidb'>12345</div></html>",
                             "<html><TD class=\"giaidb\">12345</div></html>",
                             "<html><td  class=\"giaidb\">12345</div></html>"}) {
        SCOPED_TRACE(page);
        TKQXSParser parser;
        LogCapture::clear();
        // This does not throw, since no table names another day. Date and weekday come from the
        // day asked for, so validation gets past them and fails at the empty first prize.
        const TKQXSRecord record = parser.ParseHTML(QString::fromUtf8(page), kDay);
        for (const QString& prize : record.Prizes)
            EXPECT_TRUE(prize.isEmpty());
        EXPECT_EQ(record.Ngay, "2024-03-05");
        EXPECT_EQ(record.Thu, "T3");
        EXPECT_TRUE(LogCapture::contains(
            QStringLiteral("[TKQXSParser] Error: Start marker not found in HTML")));
        EXPECT_TRUE(LogCapture::contains(
            QStringLiteral("[TKQXSParser] Validation failed: GDB format incorrect: ")));
        EXPECT_TRUE(LogCapture::contains(
            QStringLiteral("[TKQXSParser] Warning: Parsed record failed validation")));
    }
}

TEST(ParserTest, WithoutTheEndMarkerTheSectionRunsToOneBeforeTheLastCharacter) {
    TKQXSParser parser;
    LogCapture::clear();
    const QString page = QStringLiteral("abc<td class=\"giaidb\">12345</div>6789");
    const auto numbers = parser.ExtractNumbers(page);
    EXPECT_TRUE(LogCapture::contains(
        QStringLiteral("[TKQXSParser] Warning: End marker not found, using rest of HTML")));
    // The section is the marker to the end, less the page's last character.
    EXPECT_TRUE(
        LogCapture::contains(QStringLiteral("[TKQXSParser] Extracted HTML section: %1 characters")
                                 .arg(page.size() - 3 - 1)));
    EXPECT_EQ(numbers[0], "12345");
    // The page has 37 characters, 3 of them before the marker, so the section has 33 and the tail
    // "6789" loses its 9.
    EXPECT_EQ(numbers[1], "678");
}

TEST(ParserTest, TheEndMarkerIsSearchedAfterTheStartMarker) {
    TKQXSParser parser;
    // The first end marker stands at position 0, before the start marker. A search from the top of
    // the page would find that one and put the section's end before its start.
    const QString page = QStringLiteral(
        "</table></tr></table><td class=\"giaidb\">12345</div>22</table></tr></table>33</div>");
    const auto numbers = parser.ExtractNumbers(page);
    EXPECT_EQ(numbers[0], "12345");
    EXPECT_EQ(numbers[1], "22");
    // The 33 stands behind the second end marker, outside the section.
    EXPECT_EQ(numbers[2], "");
}

TEST(ParserTest, ValidationChecksFiveFieldsInOrder) {
    struct Case {
        int prize; // -1: the date
        const char* value;
        const char* logLine; // empty: passes
    };
    // Extraction is looser than this check: a first prize of ten digits is extracted but refused
    // here. Each row spoils one field of a valid record, so the message can only come from that
    // field.
    const Case cases[] = {
        {-1, "", "Validation failed: Missing date or weekday"},
        {0, "1234567890", "Validation failed: GDB format incorrect: 1234567890"},
        {0, "1234", "Validation failed: GDB format incorrect: 1234"},
        {1, "1234a", "Validation failed: G1_1 format incorrect: 1234a"},
        {10, "123", "Validation failed: G4_1 format incorrect: 123"},
        {20, "", "Validation failed: G6_1 format incorrect: "},
        {23, "123", "Validation failed: G7_1 format incorrect: 123"},
        {2, "", ""},   // G2_1 is not checked
        {26, "x", ""}, // nor G7_4
    };
    TKQXSParser parser;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logLine);
        TKQXSRecord record = Valid();
        // Only the weekday is cleared; the message covers date and weekday alike.
        if (c.prize < 0)
            record.Thu.clear();
        else
            record.Prizes[c.prize] = QString::fromLatin1(c.value);
        LogCapture::clear();
        // On failure the whole captured list is compared, so exactly one line may be logged, with
        // no success line beside it.
        const bool passed = parser.ValidateRecord(record);
        EXPECT_EQ(passed, *c.logLine == '\0');
        if (passed)
            EXPECT_TRUE(
                LogCapture::contains(QStringLiteral("[TKQXSParser] Record validation successful")));
        else
            EXPECT_EQ(LogCapture::lines(),
                      QStringList{"[TKQXSParser] " + QString::fromLatin1(c.logLine)});
    }
}

TEST(ParserTest, ReadsTheTableWhoseHeadingNamesTheDay) {
    const DayNumber day = Day(2026, 12, 17);
    struct Case {
        const char* what;
        QByteArray page;
        DayNumber read; // whose prizes the record holds; 0: the page is refused
        QString refusal;
    };
    // A table under no heading is taken as the asked day's, even when it holds the prizes of day -
    // 1, as nothing on the page contradicts it. The last row shows that a heading counts for its
    // own table and does not carry over to the next. With two wrong days the refusal names the
    // first one listed: 17 - 7 = 10 December, not the 9th.
    const Case cases[] = {
        {"the day before's table above the day's", PageWithTables({day - 1, day}), day, {}},
        {"a week of days, newest first", PageWithTables({day + 1, day, day - 1, day - 7}), day, {}},
        {"only the day before's", PageWithTables({day - 1}), 0,
         QStringLiteral("the page shows 16/12/2026, not 17/12/2026")},
        {"a week earlier's", PageWithTables({day - 7, day - 8}), 0,
         QStringLiteral("the page shows 10/12/2026, not 17/12/2026")},
        {"no day named at all", PageFor(PrizesOf(day - 1)), day - 1, {}},
        {"a table naming no day after one naming another",
         PageWithTables({day - 1}) + PageFor(PrizesOf(day)),
         day,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TKQXSParser parser;
        const QString page = QString::fromUtf8(c.page);
        if (c.read == 0) {
            // The message is part of what is tested, so the exception is caught by hand; a normal
            // return has to be reported as a failure explicitly.
            try {
                parser.ParseHTML(page, day);
                ADD_FAILURE() << "page accepted";
            } catch (const KqxsError& e) {
                EXPECT_EQ(e.message(), c.refusal);
            }
            continue;
        }
        EXPECT_EQ(parser.ParseHTML(page, day).Prizes, PrizesOf(c.read));
    }
}

TEST(ParserTest, HeadingFormsAndHowFarAHeadingReaches) {
    const DayNumber day = Day(2026, 12, 17);
    struct Case {
        QString text;
        DayNumber named;
    };
    // The day comes before the month, so 7.1.2026 is 7 January. Slash, hyphen and dot all work if
    // both marks are the same. With two dates the last one wins, and 0 means that no valid date
    // was found.
    const Case cases[] = {
        {QStringLiteral("Kết quả ngày 17/12/2026"), day},
        {QStringLiteral("XSMB 17-12-2026"), day},
        {QStringLiteral("Thứ năm, 17/12/2026"), day},
        {QStringLiteral("<b>7.1.2026</b>"), Day(2026, 1, 7)},
        {QStringLiteral("16/12/2026 and then 17/12/2026"), day},
        {QStringLiteral("17/12-2026"), 0},   // two different marks
        {QStringLiteral("31/02/2026"), 0},   // no such day
        {QStringLiteral("117/12/20266"), 0}, // digits run on
        {QStringLiteral("no date here"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(TKQXSParser::LastNamedDay(c.text), c.named);
    }
    // A date far above the table (the page header's clock) is not its heading.
    const QString page = QStringLiteral("Hôm nay 18/12/2026") + QString(3000, QLatin1Char(' ')) +
                         QString::fromUtf8(PageFor(PrizesOf(day)));
    EXPECT_EQ(TKQXSParser().ParseHTML(page, day).Prizes, PrizesOf(day));
}
