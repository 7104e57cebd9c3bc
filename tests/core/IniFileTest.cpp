/*
 * Checks that settings can be read from an INI file, changed and saved without disturbing the
 * bytes around them. The usual path is to put known bytes on disk, take them in with
 * IniFile::load, act on the loaded object through the Read and Write functions, and compare the
 * result with bytes() or, after save(), with the file itself. Expected files are spelled out in
 * full, line ends included, so a stray blank or a lost comment fails a test. For texts, QSettings
 * serves as the second reader and writer.
 */
#include "core/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

using namespace IniValue;

namespace {

// Written by hand: CRLF line ends, comments of both kinds, blanks around "=",
// a section the program does not know, backslashes, semicolons and spaces in
// key names, no line break after the last line.
const QByteArray kHandWritten = "; KQXSUpdater.ini, edited by hand\r\n"
                                "# keep the time-out short on the office line\r\n"
                                "[HTTP]\r\n"
                                "TimeoutMs = 5000   \r\n"
                                "Path=C:\\Users\\me\\file.txt\r\n"
                                "Note=a;b\r\n"
                                "key with spaces = x\\y\r\n"
                                "\r\n"
                                "; the office proxy\r\n"
                                "[Unknown Section]\r\n"
                                "Proxy=http://proxy.example:3128 ; until March\r\n"
                                "\r\n"
                                "[ThongKe]\r\n"
                                "LoCanLoc=\"12, 34\"";

// Opened without QIODevice::Text, so CRLF arrives untranslated and the byte comparisons hold on
// every platform. A file that can't be opened gives an empty array, which then fails against the
// non-empty contents the tests expect.
QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE may only stand in a function returning void, and it leaves this function alone: the
// calling test runs on after a failure. An existing file is truncated, and the QFile destructor
// closes the file on return, so a load that follows finds all the bytes.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The name in.ini is fixed, so a second call with the same directory replaces the first file.
// Tests that save elsewhere use another name.
IniFile FromBytes(const QTemporaryDir& dir, const QByteArray& bytes) {
    const QString path = dir.filePath(QStringLiteral("in.ini"));
    WriteFile(path, bytes);
    return IniFile::load(path);
}

} // namespace

TEST(IniFileTest, ReadsHandWrittenValues) {
    QTemporaryDir dir;
    const IniFile ini = FromBytes(dir, kHandWritten);
    // The defaults passed here differ from the stored values, so a key that isn't found can't pass
    // unnoticed.
    EXPECT_EQ(ReadInt(ini, "HTTP", "TimeoutMs", 1), 5000);
    EXPECT_EQ(ini.raw("HTTP", "Path"), QByteArray("C:\\Users\\me\\file.txt"));
    // A semicolon directly after text belongs to the value. In the Proxy line a blank stands
    // before it, so there it starts a comment and ReadText stops at 3128.
    EXPECT_EQ(ini.raw("HTTP", "Note"), QByteArray("a;b"));
    EXPECT_EQ(ini.raw("HTTP", "key with spaces"), QByteArray("x\\y"));
    EXPECT_EQ(ReadText(ini, "Unknown Section", "Proxy", "none"), "http://proxy.example:3128");
    EXPECT_EQ(ReadText(ini, "ThongKe", "LoCanLoc", "none"), "12, 34");
    EXPECT_EQ(ReadText(ini, "ThongKe", "Absent", "none"), "none");
    EXPECT_FALSE(ini.raw("Unknown Section", "TimeoutMs")); // keys belong to their section
}

// Saving changes the owned keys' lines only: every other byte stays.
TEST(IniFileTest, SavingKeepsEveryOtherLineByteForByte) {
    QTemporaryDir dir;
    IniFile ini = FromBytes(dir, kHandWritten);
    // The blanks around "=" stay, but the three after 5000 go with the old value: "TimeoutMs =
    // 5000   " becomes "TimeoutMs = 30000".
    WriteInt(ini, "HTTP", "TimeoutMs", 30000);    // a key that is there
    // The new key goes right after the last key of [HTTP], before the empty line, so that the
    // proxy comment stays next to the section it describes.
    WriteInt(ini, "HTTP", "RetryCount", 3);       // a new key of a section that is there
    // This line has no line break in the source file. Once [Logging] follows it, it needs one, and
    // the CRLF used must match the rest of the file.
    WriteText(ini, "ThongKe", "LoCanLoc", "7;8"); // the file's last line
    WriteBool(ini, "Logging", "Enabled", true);   // a new section
    const QString path = dir.filePath(QStringLiteral("KQXSUpdater.ini"));
    ini.save(path);
    EXPECT_EQ(ReadFile(path), QByteArray("; KQXSUpdater.ini, edited by hand\r\n"
                                         "# keep the time-out short on the office line\r\n"
                                         "[HTTP]\r\n"
                                         "TimeoutMs = 30000\r\n"
                                         "Path=C:\\Users\\me\\file.txt\r\n"
                                         "Note=a;b\r\n"
                                         "key with spaces = x\\y\r\n"
                                         "RetryCount=3\r\n"
                                         "\r\n"
                                         "; the office proxy\r\n"
                                         "[Unknown Section]\r\n"
                                         "Proxy=http://proxy.example:3128 ; until March\r\n"
                                         "\r\n"
                                         "[ThongKe]\r\n"
                                         "LoCanLoc=\"7;8\"\r\n"
                                         "\r\n"
                                         "[Logging]\r\n"
                                         "Enabled=1\r\n"));
}

TEST(IniFileTest, AnUnchangedValueLeavesTheFileUntouched) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KQXSUpdater.ini"));
    WriteFile(path, kHandWritten);
    const QDateTime written = QFileInfo(path).lastModified();
    // Without the pause, a rewrite could get the same time stamp as the first write and the last
    // check would pass although the file had been touched.
    QThread::msleep(20);
    IniFile ini = IniFile::load(path);
    WriteInt(ini, "HTTP", "TimeoutMs", 5000);
    // The stored form is "12, 34" in quotes, so the new text has to be compared or written in that
    // same form for the bytes to stay equal.
    WriteText(ini, "ThongKe", "LoCanLoc", "12, 34");
    EXPECT_EQ(ini.bytes(), kHandWritten);
    ini.save(path);
    EXPECT_EQ(ReadFile(path), kHandWritten);
    EXPECT_EQ(QFileInfo(path).lastModified(), written);
}

TEST(IniFileTest, AMissingFileIsCreatedWithLfLineEnds) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("new.ini"));
    IniFile ini = IniFile::load(path);
    // Loading a path that doesn't exist is no error: it gives an empty object, and the sections
    // are built up from nothing.
    EXPECT_TRUE(ini.bytes().isEmpty());
    WriteInt(ini, "AutoUpdate", "Hour", 18);
    WriteInt(ini, "AutoUpdate", "Minute", 45);
    WriteText(ini, "Sources", "Source1", "https://a.example");
    ini.save(path);
    EXPECT_EQ(ReadFile(path), QByteArray("[AutoUpdate]\nHour=18\nMinute=45\n\n"
                                         "[Sources]\nSource1=https://a.example\n"));
}

// Texts are written in QSettings' form, so each side reads what the other wrote.
TEST(IniFileTest, TextsRoundTripAndMatchQSettings) {
    // Each text strains one rule: the empty text, commas, outer blanks that need quotes, line
    // breaks, characters beyond ASCII, and a leading "@", which QSettings uses to mark its own
    // types. In the last one "b" follows 0x1f; as "b" is a hex digit, a reader could take it as
    // part of a hex escape before it.
    const QString texts[] = {
        QString(),
        QStringLiteral("12,34,56"),
        QStringLiteral(" 01, 02 ,03 "),
        QStringLiteral("Lô: 12;34\r\n56\n78\t\"99\" \\ = # ; x"),
        QStringLiteral("\r\n"),
        QStringLiteral("Số đẹp 😀"),
        QStringLiteral("@at the start"),
        QStringLiteral("C:\\Users\\me\\file.txt"),
        QStringLiteral("1a") + QChar(0x1f) + QStringLiteral("b"),
    };
    // QSettings keeps a text with NUL in a form of its own; ours reads back.
    const QString withNul = QString(QChar(0)) + QStringLiteral("1a");
    // The same trap as with 0x1f: "1" and "a" after the NUL are hex digits and must not be
    // swallowed by its escape.
    EXPECT_EQ(Unescape(Escape(withNul)), withNul);
    QTemporaryDir dir;
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(Unescape(Escape(text)), text);
        const QString ours = dir.filePath(QStringLiteral("ours.ini"));
        // Starting from a missing file in each round keeps the text of the previous round from
        // standing in for one that wasn't written.
        QFile::remove(ours);
        IniFile ini = IniFile::load(ours);
        WriteText(ini, "ThongKe", "LoCanLoc", text);
        ini.save(ours);
        EXPECT_EQ(QSettings(ours, QSettings::IniFormat).value("ThongKe/LoCanLoc").toString(), text);
        const QString theirs = dir.filePath(QStringLiteral("theirs.ini"));
        QFile::remove(theirs);
        // The temporary QSettings is destroyed at the end of this statement, and its destructor
        // writes the file. Kept in a named variable, it might not have written anything when the
        // next line loads the file.
        QSettings(theirs, QSettings::IniFormat).setValue("ThongKe/LoCanLoc", text);
        // "absent" is none of the texts, so even for the empty text a missing key is told from a
        // stored one.
        EXPECT_EQ(ReadText(IniFile::load(theirs), "ThongKe", "LoCanLoc", "absent"), text);
    }
    EXPECT_EQ(Escape(QStringLiteral("Lô 12, 34\r\n56")), "\"L\xC3\xB4 12, 34\\r\\n56\"");
}

TEST(IniFileTest, IntegersAndBooleans) {
    QTemporaryDir dir;
    const IniFile ini = FromBytes(dir, "[S]\nHex=0x14\nWord=half\nEmpty=\nSpaced= 7 \n"
                                       "Quoted=\"8\"\nNeg=-3\nFive=5\nZero=0\nComment=9 ; nine\n");
    // The 0x prefix selects base 16: 0x14 is 16 + 4 = 20.
    EXPECT_EQ(ReadInt(ini, "S", "Hex", 1), 20);
    EXPECT_EQ(ReadInt(ini, "S", "Word", 1), 1);
    // A key with nothing after "=" gives the default as a number, but as a text it is a real,
    // empty value, as the last check shows.
    EXPECT_EQ(ReadInt(ini, "S", "Empty", 1), 1);
    EXPECT_EQ(ReadInt(ini, "S", "Spaced", 1), 7);
    EXPECT_EQ(ReadInt(ini, "S", "Quoted", 1), 8);
    EXPECT_EQ(ReadInt(ini, "S", "Neg", 1), -3);
    EXPECT_EQ(ReadInt(ini, "S", "Comment", 1), 9);
    EXPECT_EQ(ReadInt(ini, "S", "Absent", 1), 1);
    EXPECT_TRUE(ReadBool(ini, "S", "Five", false));
    EXPECT_FALSE(ReadBool(ini, "S", "Zero", true));
    EXPECT_EQ(ReadText(ini, "S", "Empty", "default"), "");
}

TEST(IniFileTest, BooleansReadAsWordsOrNumbers) {
    QTemporaryDir dir;
    const IniFile ini =
        FromBytes(dir, "[S]\na=true\nb=FALSE\nc=yes\nd=No\ne=on\nf=off\ng=1\nh=0\ni=maybe\n"
                       "j= Off ; switched off by hand\n");
    const std::vector<std::pair<const char*, bool>> expected = {
        {"a", true},  {"b", false}, {"c", true},  {"d", false}, {"e", true},
        {"f", false}, {"g", true},  {"h", false}, {"j", false}};
    for (const auto& [key, value] : expected) {
        // The default is the opposite of the expected value, so a word that isn't recognised fails
        // here. Key "i" is left out of the list because its result is the default itself.
        EXPECT_EQ(ReadBool(ini, "S", key, !value), value) << key;
    }
    // Not a boolean: the default.
    EXPECT_TRUE(ReadBool(ini, "S", "i", true));
    EXPECT_FALSE(ReadBool(ini, "S", "i", false));
}

// A byte-order mark, or an editor that saves UTF-16: the settings are read
// all the same, and a save keeps the encoding and every other line.
TEST(IniFileTest, ReadsAndKeepsAByteOrderMarkAndUtf16) {
    const QString text =
        QStringLiteral("[HTTP]\r\nTimeoutMs=5000\r\n[ThongKe]\r\nLoCanLoc=Lô 12\r\n");
    // Builds the file by hand, mark first, then two bytes per UTF-16 unit: "ô" is U+00F4, so
    // little-endian gives F4 00 and big-endian 00 F4.
    auto utf16 = [&](bool littleEndian, const QString& t) {
        QByteArray bytes = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
        for (const QChar c : t) {
            const char hi = static_cast<char>(c.unicode() >> 8);
            const char lo = static_cast<char>(c.unicode() & 0xFF);
            bytes.append(littleEndian ? lo : hi);
            bytes.append(littleEndian ? hi : lo);
        }
        return bytes;
    };
    struct Case {
        const char* name;
        QByteArray bytes;
        std::function<QByteArray(const QString&)> encode;
    };
    const std::vector<Case> cases = {
        {"UTF-8 with a mark", "\xEF\xBB\xBF" + text.toUtf8(),
         [](const QString& t) { return "\xEF\xBB\xBF" + t.toUtf8(); }},
        {"UTF-16 little-endian", utf16(true, text),
         [&](const QString& t) { return utf16(true, t); }},
        {"UTF-16 big-endian", utf16(false, text),
         [&](const QString& t) { return utf16(false, t); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("KQXSUpdater.ini"));
        WriteFile(path, c.bytes);
        IniFile ini = IniFile::load(path);
        EXPECT_EQ(ReadInt(ini, "HTTP", "TimeoutMs", 1), 5000);
        EXPECT_EQ(ReadText(ini, "ThongKe", "LoCanLoc", "none"), QStringLiteral("Lô 12"));
        // Setting a value that is there changes its line alone.
        WriteInt(ini, "HTTP", "TimeoutMs", 30000);
        ini.save(path);
        QString changed = text;
        // "5000" occurs once in the text, so this changes the TimeoutMs line alone. Encoding the
        // result again also puts the mark back in front.
        changed.replace(QStringLiteral("5000"), QStringLiteral("30000"));
        EXPECT_EQ(ReadFile(path), c.encode(changed));
        // No second [HTTP] section appears.
        EXPECT_EQ(QString::fromUtf8(IniFile::load(path).bytes()).count(QStringLiteral("[HTTP]")),
                  1);
    }
}

// A value set by the program keeps the inline comment after it, and the key
// its spelling; names match whatever their case, as Windows reads them.
TEST(IniFileTest, SettingAValueKeepsItsCommentAndTheKeysSpelling) {
    QTemporaryDir dir;
    IniFile ini = FromBytes(dir, "[http]\r\ntimeoutms = 5000 ; short on the office line\r\n"
                                 "Note=a;b\r\n");
    EXPECT_EQ(ReadInt(ini, "HTTP", "TimeoutMs", 1), 5000);
    WriteInt(ini, "HTTP", "TimeoutMs", 20000);
    // In "a;b" the semicolon is part of the value, so the whole of it is replaced and no ";b" is
    // left behind as a comment.
    WriteText(ini, "HTTP", "Note", "c");
    EXPECT_EQ(ini.bytes(), QByteArray("[http]\r\ntimeoutms = 20000 ; short on the office line\r\n"
                                      "Note=c\r\n"));
}
