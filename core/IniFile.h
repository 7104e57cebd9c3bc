#pragma once

#include "core/KqxsError.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

// KQXSUpdater.ini as the lines a person wrote, shared by the coordinator and
// the main window's saved inputs.
//
// The file is hand-edited: comments, blank lines, unknown sections and keys,
// backslashes, semicolons, spaces in key names and line endings must survive a
// save byte for byte. So the file is kept as raw lines, and setting a key
// touches that key's line alone (or adds one line, or one section at the end).
// Values are written in the escaped form QSettings has always used for this
// file, so older versions of the program read them back as well.
//
// Lines: "[name]" opens a section; "key=value" is a key of the section above
// it; a line whose first non-blank character is ';' or '#' is a comment. Keys
// and sections are matched without regard to case (after trimming blanks), as
// Windows reads the file, and keep their spelling; when a key is given twice,
// its first line counts. A "; comment" after a value stays when the value is
// set. UTF-8 with or without a byte-order mark is read, and UTF-16 with its
// mark, which is kept on saving.
// A settings file that is there but cannot be read (a folder, no right to
// read it, broken UTF-16): reason() says why, without the path.
class IniReadError : public KqxsError {
public:
    IniReadError(const QString& path, const QString& reason)
        : KqxsError(QStringLiteral("cannot read %1: %2").arg(path, reason)), m_reason(reason) {}
    QString reason() const { return m_reason; }

private:
    QString m_reason;
};

class IniFile {
public:
    // The file's lines; a missing file gives an empty IniFile. Throws
    // IniReadError when the file exists but cannot be read.
    static IniFile load(const QString& path);

    // The raw text after "=" (blanks around it trimmed), or nothing when the key
    // is absent.
    std::optional<QByteArray> raw(const QString& section, const QString& key) const;
    // Replaces the text after "=" of the key's line, keeping what stands before
    // it and the line's ending; adds the key at the end of its section, or the
    // section at the end of the file, when missing. A value already written so
    // leaves the line as it is.
    void setRaw(const QString& section, const QString& key, const QByteArray& value);

    // The text as UTF-8 (a UTF-16 file converted, its mark as UTF-8's).
    const QByteArray& bytes() const { return m_bytes; }
    // The bytes as the file holds them: UTF-16 again for a UTF-16 file.
    QByteArray fileBytes() const;
    // Writes the bytes (atomically, creating the file when missing) unless the
    // file already holds exactly them. Throws KqxsError on failure.
    void save(const QString& path) const;

private:
    struct Line {
        qsizetype begin = 0;  // offset of the line in m_bytes
        qsizetype length = 0; // without its ending
        qsizetype endingLength = 0;
    };
    struct KeyLine {
        qsizetype line;
        QByteArray value;
        qsizetype valueBegin; // offset in m_bytes of the text after "=" and its blanks
    };
    void split();
    QByteArray lineText(qsizetype index) const;
    std::optional<KeyLine> find(const QString& section, const QString& key) const;
    QByteArray newLineEnding() const;

    enum class Encoding { Utf8, Utf16Le, Utf16Be };
    Encoding m_encoding = Encoding::Utf8;
    QByteArray m_bytes;
    std::vector<Line> m_lines;
};

// Values of KQXSUpdater.ini. Reading: an absent key gives the default; a
// present empty value the empty text. Integers are decimal, or hexadecimal
// after "0x"; anything else gives the default. Booleans read true/false,
// yes/no, on/off (any case) or an integer, any value but 0 being true; they
// are written as 1 or 0.
namespace IniValue {
// A value's text as these read it; nothing when it is no integer or no
// boolean (reading then gives the default).
std::optional<int> ParseInt(const QString& text);
std::optional<bool> ParseBool(const QString& text);
int ReadInt(const IniFile& ini, const QString& section, const QString& key, int defaultValue);
bool ReadBool(const IniFile& ini, const QString& section, const QString& key, bool defaultValue);
QString ReadText(const IniFile& ini, const QString& section, const QString& key,
                 const QString& defaultValue);
void WriteInt(IniFile& ini, const QString& section, const QString& key, int value);
void WriteBool(IniFile& ini, const QString& section, const QString& key, bool value);
void WriteText(IniFile& ini, const QString& section, const QString& key, const QString& value);

// QSettings' text form: UTF-8; backslash, double quotation mark and control
// characters escaped (\r, \n, \t, \xhh...); the whole value in double quotation
// marks when it holds ",", ";" or "=" or starts or ends with a blank; a leading
// "@" doubled.
QByteArray Escape(const QString& text);
// The reverse, for what QSettings or a person wrote: quoted parts keep their
// blanks and semicolons, escapes are resolved, an unquoted ";" starts a
// comment.
QString Unescape(const QByteArray& raw);
} // namespace IniValue
