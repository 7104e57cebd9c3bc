/*
 * Checks how the statistics inputs travel between a ThongKeSettings value and the "ThongKe"
 * section of an ini file. Each test gets its own temporary folder and path; it puts raw bytes
 * there or saves a value, then loads it or looks at the file. Where the exact text matters the
 * bytes themselves are compared, and elsewhere QSettings serves as an independent reader. Saving
 * can also take the value loaded earlier as a baseline, which must be kept unchanged from the load
 * until the save.
 */
#include "application/ThongKeSettings.h"

#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The debug output while one test runs.
class DebugCapture {
public:
    // A Qt message handler is a plain function pointer, so the lambda cannot capture the object
    // and the lines have to be static. They are cleared here because they outlive each capture;
    // two captures alive at once would share one list.
    DebugCapture() {
        s_lines.clear();
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&,
                                               const QString& text) { s_lines.append(text); });
    }
    // Puts the earlier handler back even when an ASSERT leaves the test early, so later tests
    // print as before.
    ~DebugCapture() { qInstallMessageHandler(m_previous); }
    // The prefix is escaped, so its punctuation is matched literally, and the caret ties it to the
    // start of a line.
    QStringList startingWith(const QString& prefix) const {
        return s_lines.filter(
            QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(prefix)));
    }

private:
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};

// GoogleTest builds a new fixture object for each test, so every test starts with an empty folder,
// which QTemporaryDir removes afterwards. The path names a file that does not exist until a test
// writes or saves it.
class ThongKeSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { path = dir.filePath(QStringLiteral("KQXSUpdater.ini")); }
    // WriteOnly truncates, so a second call replaces the whole file; the bytes are flushed when
    // the QFile goes out of scope. A failed ASSERT leaves this helper but not the calling test.
    void WriteRaw(const QByteArray& text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // Opened without text translation, so CR and LF arrive as stored. A file that cannot be opened
    // gives an empty array, which would satisfy a check that something is absent; the callers
    // assert the save first.
    QByteArray ReadRaw() {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QTemporaryDir dir;
    QString path;
};

// Compares field by field with EXPECT, so one run names every field that differs.
// SoLichSuNgauNhien is not among them and has a test of its own below.
void ExpectEqual(const ThongKeSettings& a, const ThongKeSettings& b) {
    EXPECT_EQ(a.SoNgayThongKe, b.SoNgayThongKe);
    EXPECT_EQ(a.SoLoTren1Bo, b.SoLoTren1Bo);
    EXPECT_EQ(a.SoNhayXacDinhTrung, b.SoNhayXacDinhTrung);
    EXPECT_EQ(a.KieuThongKe, b.KieuThongKe);
    EXPECT_EQ(a.SapXep, b.SapXep);
    EXPECT_EQ(a.SoKetQuaHienThi, b.SoKetQuaHienThi);
    EXPECT_EQ(a.SoConLoCanLoc, b.SoConLoCanLoc);
    EXPECT_EQ(a.NgayThongKe, b.NgayThongKe);
    EXPECT_EQ(a.LoCanLoc, b.LoCanLoc);
    EXPECT_EQ(a.SoNhayTrung, b.SoNhayTrung);
}

} // namespace

TEST_F(ThongKeSettingsTest, WithoutAFileNothingIsReadAndSavingCreatesIt) {
    ThongKeSettings settings;
    // A value that is not the default, to show that a failed load leaves the caller's settings as
    // they were.
    settings.SoNgayThongKe = QStringLiteral("changed");
    EXPECT_FALSE(LoadThongKeSettings(path, settings));
    EXPECT_EQ(settings.SoNgayThongKe, "changed");
    EXPECT_TRUE(SaveThongKeSettings(path, ThongKeSettings{}));
    QSettings ini(path, QSettings::IniFormat);
    EXPECT_EQ(ini.childGroups(), QStringList{"ThongKe"});
    ini.beginGroup(QStringLiteral("ThongKe"));
    // Ten keys, the same ten fields that ExpectEqual compares; SoLichSuNgauNhien is not written
    // while it holds its default.
    EXPECT_EQ(ini.childKeys().size(), 10);
    EXPECT_EQ(ini.value(QStringLiteral("SoNgayThongKe")).toString(), "30");
    EXPECT_EQ(ini.value(QStringLiteral("SapXep")).toString(), "0");
    EXPECT_EQ(ini.value(QStringLiteral("NgayThongKe")).toString(), "");
}

TEST_F(ThongKeSettingsTest, EveryValueComesBackAsItWasSaved) {
    ThongKeSettings saved;
    saved.SoNgayThongKe = QString(); // an empty edit stays empty, not "30"
    saved.SoLoTren1Bo = QStringLiteral("11");
    saved.SoNhayXacDinhTrung = QStringLiteral("2");
    saved.KieuThongKe = 4;
    saved.SapXep = -1;
    saved.SoKetQuaHienThi = QStringLiteral("1000");
    saved.SoConLoCanLoc = QStringLiteral(" 7 ");
    saved.NgayThongKe = QStringLiteral("2024-03-05");
    saved.SoNhayTrung = 7;
    // Texts that an ini file can easily spoil: commas that QSettings would split into a list,
    // outer blanks, quotes, a backslash, comment and key signs, bare line breaks, a character
    // outside the basic plane, and nothing at all. Each save goes over the file left by the one
    // before, so an old memo must be replaced completely.
    const QString memos[] = {
        QStringLiteral("12,34,56"),
        QStringLiteral(" 01, 02 ,03 "),
        QStringLiteral("Lô: 12;34\r\n56\n78\t\"99\" \\ = # ; x"),
        QStringLiteral("\r\n"),
        QStringLiteral("Số đẹp 😀"),
        QString(),
    };
    for (const QString& memo : memos) {
        SCOPED_TRACE(memo.toStdString());
        saved.LoCanLoc = memo;
        ASSERT_TRUE(SaveThongKeSettings(path, saved));
        // A fresh value for each round: a key that was not read would show its default rather than
        // the last round's text.
        ThongKeSettings loaded;
        EXPECT_TRUE(LoadThongKeSettings(path, loaded));
        ExpectEqual(loaded, saved);
    }
    EXPECT_EQ(saved.NgayThongKeDay(), DayNumberFromDate(QDate(2024, 3, 5)));
}

TEST_F(ThongKeSettingsTest, TheMemoStaysOnOneReadableLine) {
    ThongKeSettings saved;
    saved.LoCanLoc = QStringLiteral("Lô 12, 34\r\n56");
    ASSERT_TRUE(SaveThongKeSettings(path, saved));
    const QByteArray raw = ReadRaw();
    // The ô is stored as its two UTF-8 bytes, and CR and LF become backslash escapes inside the
    // quotes, so the break in the memo does not end the line in the file.
    EXPECT_TRUE(raw.contains("LoCanLoc=\"L\xC3\xB4 12, 34\\r\\n56\"\n")) << raw.toStdString();
}

TEST_F(ThongKeSettingsTest, ValuesWrittenByOtherProgramsAreReadSensibly) {
    // The values are deliberately uneven: an empty text stays empty instead of turning into the
    // default, 0x2 is read as hexadecimal 2, "abc" gives 0, and the unquoted commas must come back
    // as one text.
    WriteRaw("[ThongKe]\nSoNgayThongKe=\nKieuThongKe=0x2\nSapXep=abc\nLoCanLoc=12,34,56\n"
             "NgayThongKe=20240305\nSoNhayTrung=9\n[Other]\nKeep=1\n");
    ThongKeSettings loaded;
    ASSERT_TRUE(LoadThongKeSettings(path, loaded));
    EXPECT_EQ(loaded.SoNgayThongKe, "");
    EXPECT_EQ(loaded.SoLoTren1Bo, "4"); // absent: the default
    EXPECT_EQ(loaded.KieuThongKe, 2);
    EXPECT_EQ(loaded.SapXep, 0);
    EXPECT_EQ(loaded.LoCanLoc, "12,34,56");
    // The text is kept as found although it names no day in the dashed form; the day is worked out
    // separately and is 0.
    EXPECT_EQ(loaded.NgayThongKe, "20240305");
    EXPECT_EQ(loaded.NgayThongKeDay(), 0); // the date picker keeps its date
    EXPECT_EQ(loaded.SoNhayTrung, 9);
    // Writing the section keeps the other sections.
    ASSERT_TRUE(SaveThongKeSettings(path, loaded));
    QSettings ini(path, QSettings::IniFormat);
    EXPECT_EQ(ini.value(QStringLiteral("Other/Keep")).toString(), "1");
}

TEST_F(ThongKeSettingsTest, TheDateIsUsedOnlyWhenItNamesADay) {
    struct Case {
        const char* text;
        DayNumber day;
    };
    // 0 means no day. 30 February has the right form but does not exist, "2024-3" has a part too
    // few, "2024-03-05-1" one too many, and the last case has no digits.
    for (const Case c : {Case{"2024-03-05", DayNumberFromDate(QDate(2024, 3, 5))}, Case{"", 0},
                         Case{"2024-02-30", 0}, Case{"2024-3", 0}, Case{"2024-03-05-1", 0},
                         Case{"yyyy-mm-dd", 0}}) {
        ThongKeSettings s;
        s.NgayThongKe = QString::fromLatin1(c.text);
        EXPECT_EQ(s.NgayThongKeDay(), c.day) << c.text;
    }
}

TEST_F(ThongKeSettingsTest, HitCountCaptionRoundTrip) {
    struct Case {
        QString caption;
        int value;
    };
    // The number is what follows a single colon, blanks ignored: ":  12 " gives 12. "3/27 Lô." is
    // no whole number, the third caption has no colon and the fourth has two, so these give 0.
    const Case cases[] = {
        {SoNhayTrungCaption(7), 7},
        {QStringLiteral("Số Nháy Trúng: 3/27 Lô."), 0},
        {QStringLiteral("Số Nháy Trúng 5"), 0},
        {QStringLiteral("a: 4: 5"), 0},
        {QStringLiteral(":  12 "), 12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SoNhayTrungFromCaption(c.caption), c.value) << c.caption.toStdString();
    EXPECT_EQ(SoNhayTrungCaption(7), "Số Nháy Trúng: 7");
}

TEST_F(ThongKeSettingsTest, AnUnreadableFileIsReportedOnTheDebugOutput) {
    WriteRaw("[ThongKe]\nSoNgayThongKe=12\n");
    ThongKeSettings loaded;
    ASSERT_TRUE(LoadThongKeSettings(path, loaded));
    EXPECT_EQ(loaded.SoNgayThongKe, "12");
    // A settings path that is a folder cannot be written.
    DebugCapture debug;
    // The capture starts after the successful load, so the single expected line can come only from
    // this save.
    EXPECT_FALSE(SaveThongKeSettings(dir.path(), loaded));
    EXPECT_EQ(debug.startingWith(QStringLiteral("Lỗi save settings: ")).size(), 1);
}

TEST_F(ThongKeSettingsTest, ChanceHistoriesInRangeOrTheDefaultAndWrittenOnlyWhenSet) {
    struct Case {
        const char* raw;
        int histories;
    };
    // Both ends of the range, 0 and 100000, are accepted. A value outside it is not pulled to the
    // nearest end: 100001 gives the default 100, as do -1 and a word.
    for (const Case c : {Case{"0", 0}, Case{"250", 250}, Case{"100000", 100000},
                         Case{"100001", 100}, Case{"-1", 100}, Case{"many", 100}}) {
        WriteRaw(QByteArray("[ThongKe]\nSoLichSuNgauNhien=") + c.raw + "\n");
        ThongKeSettings loaded;
        ASSERT_TRUE(LoadThongKeSettings(path, loaded));
        EXPECT_EQ(loaded.SoLichSuNgauNhien, c.histories) << c.raw;
    }
    // A file without the key keeps going without it while M is the default.
    WriteRaw("[ThongKe]\nSoNgayThongKe=30\n");
    ThongKeSettings settings;
    ASSERT_TRUE(SaveThongKeSettings(path, settings));
    EXPECT_FALSE(ReadRaw().contains("SoLichSuNgauNhien"));
    // 0 is a legal value and differs from the default, so it must be written and not be taken for
    // "not set".
    settings.SoLichSuNgauNhien = 0;
    ASSERT_TRUE(SaveThongKeSettings(path, settings));
    EXPECT_TRUE(ReadRaw().contains("SoLichSuNgauNhien=0\n"));
    // Once there, the key follows M, the default too.
    settings.SoLichSuNgauNhien = 100;
    // The key is now in the file with 0. Leaving it out because 100 is the default would let the
    // old 0 come back at the next load.
    ASSERT_TRUE(SaveThongKeSettings(path, settings));
    EXPECT_TRUE(ReadRaw().contains("SoLichSuNgauNhien=100\n"));
}

// The window loads the inputs, the user edits the file by hand while it is
// open, then the window closes: only what the window changed is written, and
// the hand edits (and their comments) stay.
TEST_F(ThongKeSettingsTest, HandEditsMadeWhileTheWindowWasOpenSurviveItsSave) {
    WriteRaw("[ThongKe]\r\nSoNgayThongKe=30\r\nSoLoTren1Bo=4\r\nSoKetQuaHienThi=500\r\n");
    ThongKeSettings loaded;
    ASSERT_TRUE(LoadThongKeSettings(path, loaded));
    // Stands for the edit by hand: 30 becomes 90 and a comment line appears, while the loaded
    // value still holds 30.
    WriteRaw("[ThongKe]\r\n; edited by hand\r\nSoNgayThongKe=90\r\nSoLoTren1Bo=4\r\n"
             "SoKetQuaHienThi=500\r\n");
    // A copy is changed and the loaded value stays as the baseline. SoNgayThongKe is 30 in both,
    // so the 90 in the file is left alone; SoLoTren1Bo went from 4 to 5, so it is written.
    ThongKeSettings shown = loaded;
    shown.SoLoTren1Bo = QStringLiteral("5"); // the user's change in the window
    ASSERT_TRUE(SaveThongKeSettings(path, shown, &loaded));
    const QByteArray text = ReadRaw();
    // The comment, the edited key and the CRLF line ends are matched as one run of bytes, so
    // reordering the lines or changing their ends would fail here too.
    EXPECT_TRUE(text.contains("; edited by hand\r\nSoNgayThongKe=90\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("SoLoTren1Bo=5\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("SoKetQuaHienThi=500\r\n")) << text.toStdString();
    // Keys the file lacked are added, so the file holds the whole section.
    ThongKeSettings reread;
    ASSERT_TRUE(LoadThongKeSettings(path, reread));
    EXPECT_EQ(reread.SoNgayThongKe, QStringLiteral("90"));
    EXPECT_EQ(reread.SoLoTren1Bo, QStringLiteral("5"));
    // Neither version of the file had this key and the window did not change it, so being equal to
    // the baseline does not keep a missing key out.
    EXPECT_TRUE(text.contains("SoNhayTrung=")) << text.toStdString();
}
