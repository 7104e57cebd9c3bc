/*
 * Reads and edits INI settings in place instead of writing the file anew from parsed values.
 * load() brings the file to UTF-8 in m_bytes and split() records where each line lies in it;
 * find() searches those lines, and setRaw() changes m_bytes and splits again, because an edit
 * makes the recorded offsets stale. save() turns the bytes back into the file's encoding. The
 * IniValue functions sit on top and convert between a value's raw bytes and numbers, booleans or
 * text.
 */
#include "core/IniFile.h"

#include "core/KqxsError.h"

#include <QFile>
#include <QSaveFile>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

QByteArray TrimBlanks(const QByteArray& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

bool SameName(const QByteArray& a, const QByteArray& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool IsComment(const QByteArray& trimmed) {
    return trimmed.startsWith(';') || trimmed.startsWith('#');
}

// The section a line opens, or nothing.
std::optional<QByteArray> SectionOf(const QByteArray& trimmed) {
    if (!trimmed.startsWith('['))
        return std::nullopt;
    // Text after the bracket is ignored and blanks inside are dropped: `[ Main ] x` opens `Main`.
    // Without a `]` the line opens nothing, and the section before it goes on.
    const qsizetype close = trimmed.indexOf(']');
    if (close < 0)
        return std::nullopt;
    return TrimBlanks(trimmed.mid(1, close - 1));
}

// The start of a line where a value's inline comment begins (a ';' outside
// double quotation marks, after a blank), with the blanks before it; the
// value's length when there is none.
qsizetype InlineCommentStart(const QByteArray& value) {
    bool quoted = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // The character after a backslash is skipped, so an escaped quotation mark does not count
        // as opening or closing.
        if (c == '\\') {
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ';' && !quoted && i > 0 && IsBlank(value[i - 1])) {
            qsizetype start = i;
            while (start > 0 && IsBlank(value[start - 1]))
                --start;
            return start;
        }
    }
    return value.size();
}

const QByteArray kUtf8Mark = QByteArrayLiteral("\xEF\xBB\xBF");
const QByteArray kUtf16LeMark = QByteArrayLiteral("\xFF\xFE");
const QByteArray kUtf16BeMark = QByteArrayLiteral("\xFE\xFF");

} // namespace

IniFile IniFile::load(const QString& path) {
    IniFile ini;
    QFile file(path);
    // A file that does not exist reads as an empty one; one that exists but cannot be opened is an
    // error.
    if (!file.exists())
        return ini;
    if (!file.open(QIODevice::ReadOnly))
        throw IniReadError(path, file.errorString());
    QByteArray bytes = file.readAll();
    // An editor may save the file in UTF-16 with its mark: it is read as the
    // same text and written back in the same encoding.
    if (bytes.startsWith(kUtf16LeMark) || bytes.startsWith(kUtf16BeMark)) {
        ini.m_encoding = bytes.startsWith(kUtf16LeMark) ? Encoding::Utf16Le : Encoding::Utf16Be;
        const QByteArray units = bytes.mid(2);
        if (units.size() % 2 != 0)
            throw IniReadError(path, QStringLiteral("not whole UTF-16 text"));
        QString text(units.size() / 2, Qt::Uninitialized);
        // Units are put together byte by byte, so the result does not depend on the machine's byte
        // order: 'A' (0x0041) is 41 00 in little-endian text and 00 41 in big-endian.
        for (qsizetype i = 0; i < text.size(); ++i) {
            const auto a = static_cast<uchar>(units[2 * i]);
            const auto b = static_cast<uchar>(units[2 * i + 1]);
            text[i] = QChar(ini.m_encoding == Encoding::Utf16Le ? char16_t(a | (b << 8))
                                                                : char16_t((a << 8) | b));
        }
        // The UTF-8 mark stands in for the UTF-16 one; split() steps over it and fileBytes() cuts
        // it off again by its length.
        bytes = kUtf8Mark + text.toUtf8();
    }
    ini.m_bytes = std::move(bytes);
    ini.split();
    return ini;
}

QByteArray IniFile::fileBytes() const {
    if (m_encoding == Encoding::Utf8)
        return m_bytes;
    const QString text = QString::fromUtf8(m_bytes.mid(kUtf8Mark.size()));
    QByteArray out = m_encoding == Encoding::Utf16Le ? kUtf16LeMark : kUtf16BeMark;
    out.reserve(out.size() + 2 * text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const char hi = static_cast<char>(u >> 8);
        const char lo = static_cast<char>(u & 0xFF);
        out.append(m_encoding == Encoding::Utf16Le ? lo : hi);
        out.append(m_encoding == Encoding::Utf16Le ? hi : lo);
    }
    return out;
}

// Lines end in CR LF, LF or CR. A last line without an end gets endingLength 0, which setRaw()
// depends on, and a line end that closes the file starts no further line: `a\n` is one line.
void IniFile::split() {
    m_lines.clear();
    const qsizetype size = m_bytes.size();
    // A byte-order mark belongs to no line, so that the first section counts.
    qsizetype begin = m_bytes.startsWith(kUtf8Mark) ? kUtf8Mark.size() : 0;
    while (begin < size) {
        qsizetype end = begin;
        while (end < size && m_bytes[end] != '\n' && m_bytes[end] != '\r')
            ++end;
        Line line{begin, end - begin, 0};
        if (end < size)
            line.endingLength =
                (m_bytes[end] == '\r' && end + 1 < size && m_bytes[end + 1] == '\n') ? 2 : 1;
        m_lines.push_back(line);
        begin = end + line.endingLength;
    }
}

QByteArray IniFile::lineText(qsizetype index) const {
    const Line& line = m_lines[static_cast<size_t>(index)];
    return m_bytes.mid(line.begin, line.length);
}

// Takes the ending of the first line that has one, so that added lines match the file; a file
// without any gets LF.
QByteArray IniFile::newLineEnding() const {
    for (const Line& line : m_lines)
        if (line.endingLength > 0)
            return m_bytes.mid(line.begin + line.length, line.endingLength);
    return QByteArrayLiteral("\n");
}

// Gives the first match in file order. A section may come in several blocks and each is searched,
// since every heading sets inSection anew. For `Size = 5 ; px` the value is `5 ; px`: an inline
// comment is still part of it. The offset returned points into m_bytes and holds only until the
// next edit.
std::optional<IniFile::KeyLine> IniFile::find(const QString& section, const QString& key) const {
    const QByteArray wantedSection = section.toUtf8();
    const QByteArray wantedKey = key.toUtf8();
    bool inSection = false;
    for (qsizetype i = 0; i < static_cast<qsizetype>(m_lines.size()); ++i) {
        const QByteArray text = lineText(i);
        const QByteArray trimmed = TrimBlanks(text);
        // Names are matched without regard to case, as Windows reads the file.
        if (const auto name = SectionOf(trimmed)) {
            inSection = SameName(*name, wantedSection);
            continue;
        }
        if (!inSection || IsComment(trimmed))
            continue;
        const qsizetype equals = text.indexOf('=');
        if (equals < 0 || !SameName(TrimBlanks(text.left(equals)), wantedKey))
            continue;
        qsizetype valueStart = equals + 1;
        while (valueStart < text.size() && IsBlank(text[valueStart]))
            ++valueStart;
        return KeyLine{i, TrimBlanks(text.mid(valueStart)),
                       m_lines[static_cast<size_t>(i)].begin + valueStart};
    }
    return std::nullopt;
}

std::optional<QByteArray> IniFile::raw(const QString& section, const QString& key) const {
    if (const auto found = find(section, key))
        return found->value;
    return std::nullopt;
}

// Changes the key where it stands, else adds it to the section's first block, else adds the
// section at the end of the file. The value goes in as it is, so text must be escaped beforehand.
void IniFile::setRaw(const QString& section, const QString& key, const QByteArray& value) {
    if (const auto found = find(section, key)) {
        // An inline comment after the value stays.
        const Line& line = m_lines[static_cast<size_t>(found->line)];
        const qsizetype comment = InlineCommentStart(found->value);
        // An equal value leaves the bytes untouched. Raw text is compared, so `true` and `1`
        // differ here.
        if (found->value.left(comment) == value)
            return;
        // With a comment only the value's own bytes are replaced: `Size = 5 ; px` set to 12
        // becomes `Size = 12 ; px`. Without one the rest of the line goes, trailing blanks
        // included.
        const qsizetype length =
            comment < found->value.size() ? comment : line.begin + line.length - found->valueBegin;
        m_bytes.replace(found->valueBegin, length, value);
        split();
        return;
    }
    const QByteArray ending = newLineEnding();
    const QByteArray wantedSection = section.toUtf8();
    // After the last line of the section's first block that is neither blank
    // nor a comment: blank lines and comments before the next section belong
    // to that section.
    qsizetype insertAfter = -1;
    bool inSection = false;
    for (qsizetype i = 0; i < static_cast<qsizetype>(m_lines.size()); ++i) {
        const QByteArray trimmed = TrimBlanks(lineText(i));
        if (const auto name = SectionOf(trimmed)) {
            if (inSection)
                break;
            inSection = SameName(*name, wantedSection);
            if (inSection)
                insertAfter = i;
            continue;
        }
        if (inSection && !trimmed.isEmpty() && !IsComment(trimmed))
            insertAfter = i;
    }
    const QByteArray keyLine = key.toUtf8() + '=' + value;
    if (insertAfter >= 0) {
        const Line& line = m_lines[static_cast<size_t>(insertAfter)];
        qsizetype at = line.begin + line.length;
        QByteArray inserted = keyLine + ending;
        // With no ending to insert behind, the ending goes before the new key, and the file still
        // closes without one.
        if (line.endingLength == 0) // the file's last line
            inserted = ending + keyLine;
        else
            at += line.endingLength;
        m_bytes.insert(at, inserted);
    } else {
        // The last line is ended first if need be, then a blank line is added unless the file
        // already closes with one. The offsets in m_lines still hold meanwhile, as bytes are only
        // appended behind them.
        if (!m_lines.empty()) {
            if (m_lines.back().endingLength == 0)
                m_bytes += ending;
            if (!TrimBlanks(lineText(static_cast<qsizetype>(m_lines.size()) - 1)).isEmpty())
                m_bytes += ending;
        }
        m_bytes += '[' + wantedSection + ']' + ending + keyLine + ending;
    }
    split();
}

// Unchanged content is not written at all. Otherwise QSaveFile writes beside the target and
// replaces it on commit(), so a failed write leaves the old file in place.
void IniFile::save(const QString& path) const {
    {
        // The block closes this handle before commit() replaces the file, which Windows would
        // refuse while it is open.
        QFile current(path);
        if (current.exists() && current.open(QIODevice::ReadOnly) &&
            current.readAll() == fileBytes())
            return;
    }
    const QByteArray bytes = fileBytes();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw KqxsError(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw KqxsError(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
}

namespace IniValue {

namespace {

bool IsHexDigit(char16_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace

// Takes decimal, or hexadecimal after 0x: `0x1F` is 31. Text that is empty, not wholly a number or
// too large for an int gives nothing rather than 0.
std::optional<int> ParseInt(const QString& text) {
    const QString trimmed = text.trimmed();
    bool ok = false;
    int value = 0;
    if (trimmed.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = trimmed.mid(2).toInt(&ok, 16);
    else
        value = trimmed.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<bool> ParseBool(const QString& text) {
    const QString word = text.trimmed().toLower();
    for (const char* yes : {"true", "yes", "on"})
        if (word == QLatin1String(yes))
            return true;
    for (const char* no : {"false", "no", "off"})
        if (word == QLatin1String(no))
            return false;
    // Any other number but 0 is true.
    if (const std::optional<int> number = ParseInt(word))
        return *number != 0;
    return std::nullopt;
}

QByteArray Escape(const QString& text) {
    QByteArray out;
    bool needsQuotes = false;
    bool escapeNextIfHex = false;
    if (text.startsWith(QLatin1Char('@')))
        out += '@';
    // Plain characters are gathered and encoded together, so that a surrogate
    // pair becomes one UTF-8 sequence.
    QString plain;
    auto flush = [&] {
        out += plain.toUtf8();
        plain.clear();
    };
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c == ';' || c == ',' || c == '=')
            needsQuotes = true;
        // Unescape() goes on taking digits after `\0` or `\x`, so a hex digit right behind such an
        // escape must be escaped too. The flag stays set for the one after it: U+0001 followed by
        // `2b` becomes `\x1\x32\x62`. No flush is needed here, as plain is empty while the flag is
        // set.
        if (escapeNextIfHex && IsHexDigit(c)) {
            out += "\\x" + QByteArray::number(c, 16);
            continue;
        }
        escapeNextIfHex = false;
        const char* named = nullptr;
        switch (c) {
        case '\0':
            named = "\\0";
            escapeNextIfHex = true;
            break;
        case '\a':
            named = "\\a";
            break;
        case '\b':
            named = "\\b";
            break;
        case '\f':
            named = "\\f";
            break;
        case '\n':
            named = "\\n";
            break;
        case '\r':
            named = "\\r";
            break;
        case '\t':
            named = "\\t";
            break;
        case '\v':
            named = "\\v";
            break;
        case '"':
            named = "\\\"";
            break;
        case '\\':
            named = "\\\\";
            break;
        default:
            break;
        }
        if (named) {
            flush();
            out += named;
        } else if (c <= 0x1F) {
            flush();
            out += "\\x" + QByteArray::number(c, 16);
            escapeNextIfHex = true;
        } else {
            plain += qc;
        }
    }
    flush();
    // Without the quotation marks Unescape() would end the value at a ';' and drop blanks at
    // either end.
    if (needsQuotes || out.startsWith(' ') || out.endsWith(' '))
        out = '"' + out + '"';
    return out;
}

// Reads up to the first ';' outside quotation marks, or to the end. The marks only switch quoting
// and are not kept: `a" b"c` gives `a bc`.
QString Unescape(const QByteArray& raw) {
    QByteArray text = TrimBlanks(raw);
    if (text.startsWith("@@"))
        text.remove(0, 1);
    QByteArray out;
    qsizetype kept = 0; // out's size up to its last character that is not an unquoted blank
    bool quoted = false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = text[i];
        if (c == '"') {
            quoted = !quoted;
            kept = out.size();
            continue;
        }
        if (c == ';' && !quoted)
            break;
        if (c != '\\' || i + 1 == n) {
            out += c;
            // Unquoted blanks are added but not yet counted in kept. A later character brings them
            // in, else truncate() drops them: `ab  ; note` gives `ab`, while `"ab  "` keeps its 4
            // characters.
            if (quoted || !IsBlank(c))
                kept = out.size();
            continue;
        }
        const char e = text[++i];
        switch (e) {
        case 'a':
            out += '\a';
            break;
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'v':
            out += '\v';
            break;
        case 'x': {
            uint code = 0;
            // `\x41` is 4 * 16 + 1 = 65, 'A'. With no digit at all the code is 0.
            while (i + 1 < n && IsHexDigit(static_cast<uchar>(text[i + 1])) && code < 0x10000)
                code = code * 16 + static_cast<uint>(QByteArray(1, text[++i]).toUInt(nullptr, 16));
            out += QString(QChar(static_cast<char16_t>(code))).toUtf8();
            break;
        }
        default:
            if (e >= '0' && e <= '7') {
                uint code = static_cast<uint>(e - '0');
                while (i + 1 < n && text[i + 1] >= '0' && text[i + 1] <= '7' && code < 0x1000)
                    code = code * 8 + static_cast<uint>(text[++i] - '0');
                out += QString(QChar(static_cast<char16_t>(code))).toUtf8();
            } else {
                out += e; // \" \' \\ \? and anything unknown stand for the character itself
            }
        }
        // An escape counts as kept even when it yields a blank, so a value ending in `\t` keeps
        // its tab.
        kept = out.size();
    }
    out.truncate(kept);
    return QString::fromUtf8(out);
}

int ReadInt(const IniFile& ini, const QString& section, const QString& key, int defaultValue) {
    const auto raw = ini.raw(section, key);
    if (!raw)
        return defaultValue;
    // A value that ParseInt() rejects gives the default, just as a missing key does.
    return ParseInt(Unescape(*raw)).value_or(defaultValue);
}

bool ReadBool(const IniFile& ini, const QString& section, const QString& key, bool defaultValue) {
    const auto raw = ini.raw(section, key);
    if (!raw)
        return defaultValue;
    return ParseBool(Unescape(*raw)).value_or(defaultValue);
}

QString ReadText(const IniFile& ini, const QString& section, const QString& key,
                 const QString& defaultValue) {
    const auto raw = ini.raw(section, key);
    // A key that is there but empty gives empty text, not the default.
    return raw ? Unescape(*raw) : defaultValue;
}

void WriteInt(IniFile& ini, const QString& section, const QString& key, int value) {
    ini.setRaw(section, key, QByteArray::number(value));
}

void WriteBool(IniFile& ini, const QString& section, const QString& key, bool value) {
    // ParseBool() reads these back as numbers. A key holding `yes` is rewritten to `1` though its
    // meaning stays the same, since setRaw() compares raw text.
    ini.setRaw(section, key, value ? QByteArrayLiteral("1") : QByteArrayLiteral("0"));
}

void WriteText(IniFile& ini, const QString& section, const QString& key, const QString& value) {
    ini.setRaw(section, key, Escape(value));
}

} // namespace IniValue
