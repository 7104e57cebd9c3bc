#include "core/ArchiveReader.h"

#include "core/KqxsError.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>

namespace {

bool allAsciiDigits(const QString& s) {
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c.unicode() < '0' || c.unicode() > '9')
            return false;
    return true;
}

// A strict yyyy-mm-dd: the archive's own layout, not the looser rule for stored texts.
DayNumber parseArchiveDate(const QString& text) {
    if (text.size() != 10 || text[4] != QLatin1Char('-') || text[7] != QLatin1Char('-'))
        return 0;
    if (!allAsciiDigits(text.left(4)) || !allAsciiDigits(text.mid(5, 2)) ||
        !allAsciiDigits(text.mid(8, 2)))
        return 0;
    return ParseNgayText(text);
}

// A line that starts with a digit, or holds a date-like first field and 27
// prize fields, is meant as a day, however broken.
bool hasDayShape(const QStringList& cells) {
    static const QRegularExpression dateLike(
        QStringLiteral("\\d{4}\\D\\d{1,2}\\D\\d{1,2}|\\d{1,2}\\D\\d{1,2}\\D\\d{4}"));
    const QString first = cells[0].trimmed();
    if (!first.isEmpty() && first[0].isDigit())
        return true;
    return cells.size() == kPrizeCount + 1 && dateLike.match(first).hasMatch();
}

// A field from the file as a reason shows it: control characters escaped, and
// cut after kShownChars characters, so that a huge field makes no huge reason.
QString shown(const QString& field) {
    constexpr qsizetype kShownChars = 60;
    QString out;
    for (qsizetype i = 0; i < field.size();) {
        const qsizetype n = field[i].isHighSurrogate() && i + 1 < field.size() ? 2 : 1;
        const QString piece = EscapedText(field.mid(i, n));
        if (out.size() + piece.size() > kShownChars)
            return out + QChar(0x2026); // …
        out += piece;
        i += n;
    }
    return out;
}

// The day of a line's cells; otherwise why the line is not one. The first
// line that gives a date takes it: lineOfDay holds them with their lines.
QString readDay(const QStringList& cells, int lineNo, DayNumber latestDay,
                QHash<DayNumber, int>& lineOfDay, TKQXSRecord& r) {
    if (cells.size() != kPrizeCount + 1)
        return QStringLiteral("cần %1 cột, có %2 cột").arg(kPrizeCount + 1).arg(cells.size());
    const QString date = cells[0].trimmed();
    r.NgayDate = parseArchiveDate(date);
    if (r.NgayDate == 0)
        return QStringLiteral("ngày không hợp lệ \"%1\"").arg(shown(date));
    if (r.NgayDate > latestDay)
        return QStringLiteral("ngày %1 sau %2, ngày cuối cùng có thể đã có kết quả")
            .arg(date, FormatNgayText(latestDay));
    const DayNumber first = ArchiveReader::firstArchiveDay();
    if (r.NgayDate < first)
        return QStringLiteral("ngày %1 trước %2, ngày sớm nhất một file lưu trữ được chứa")
            .arg(date, FormatNgayText(first));
    if (const auto seen = lineOfDay.constFind(r.NgayDate); seen != lineOfDay.cend())
        return QStringLiteral("ngày %1 xuất hiện hai lần, ở dòng %2 và dòng %3")
            .arg(date)
            .arg(*seen)
            .arg(lineNo);
    lineOfDay.insert(r.NgayDate, lineNo);
    r.Ngay = FormatNgayText(r.NgayDate);
    r.Thu = GetThuLabel(r.NgayDate);
    for (int p = 0; p < kPrizeCount; ++p) {
        const QString prize = cells[p + 1].trimmed();
        if (!allAsciiDigits(prize))
            return QStringLiteral("giải %1 \"%2\" không phải là số")
                .arg(QLatin1String(kPrizeNames[p]), shown(prize));
        if (prize.size() > kPrizeDigits[p])
            return QStringLiteral("giải %1 \"%2\" có hơn %3 chữ số")
                .arg(QLatin1String(kPrizeNames[p]), shown(prize))
                .arg(kPrizeDigits[p]);
        r.Prizes[p] = prize.rightJustified(kPrizeDigits[p], QLatin1Char('0'));
    }
    return {};
}

// The offset of the first byte that is not part of valid UTF-8, or -1.
qsizetype firstInvalidUtf8(const QByteArray& bytes) {
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i < size) {
        const uchar lead = data[i];
        int follow = 0;
        uint code = 0;
        uint lowest = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            follow = 1, code = lead & 0x1F, lowest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            follow = 2, code = lead & 0x0F, lowest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            follow = 3, code = lead & 0x07, lowest = 0x10000;
        } else {
            return i;
        }
        for (int k = 1; k <= follow; ++k) {
            if (i + k >= size || (data[i + k] & 0xC0) != 0x80)
                return i;
            code = (code << 6) | (data[i + k] & 0x3F);
        }
        if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return i;
        i += follow + 1;
    }
    return -1;
}

} // namespace

DayNumber ArchiveReader::firstArchiveDay() {
    return DayNumberFromDate(QDate(2005, 1, 1));
}

ArchiveReader::Result ArchiveReader::readFile(const QString& path, DayNumber latestDay) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw KqxsError(QStringLiteral("không đọc được %1: %2").arg(path, file.errorString()));
    ArchiveStream stream(file, path);
    return read(stream, path, latestDay);
}

ArchiveReader::Result ArchiveReader::readBytes(const QByteArray& bytes, const QString& name,
                                               DayNumber latestDay) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    ArchiveStream stream(buffer, name);
    return read(stream, name, latestDay);
}

ArchiveReader::Result ArchiveReader::readText(const QString& text, DayNumber latestDay) {
    return readBytes(text.toUtf8(), QStringLiteral("đoạn văn bản"), latestDay);
}

ArchiveReader::Result ArchiveReader::read(ArchiveStream& stream, const QString& name,
                                          DayNumber latestDay) {
    const auto notUtf8 = [&](const QString& why) {
        return KqxsError(
            QStringLiteral(
                "%1 không phải văn bản UTF-8 (%2); hãy lưu lại dưới dạng UTF-8 rồi thử lại")
                .arg(name, why));
    };
    const QByteArray head = stream.head(1000);
    if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF"))
        throw notUtf8(QStringLiteral("nó mở đầu bằng dấu thứ tự byte (BOM) của UTF-16"));
    // UTF-16 text of this archive's characters is NUL in every other byte; a
    // stray NUL in UTF-8 text is left to the line checks, which show it.
    if (head.size() >= 8 && head.count('\0') * 4 >= head.size())
        throw notUtf8(QStringLiteral("cứ hai byte lại có một byte NUL, như văn bản UTF-16"));

    Result result;
    QHash<DayNumber, int> lineOfDay;
    QString header;
    ArchiveStream::Line line;
    while (stream.next(line)) {
        if (line.size == 0)
            continue;
        // A cut line is refused whole; its end may split a character.
        if (!line.cut())
            if (const qsizetype bad = firstInvalidUtf8(line.bytes); bad >= 0)
                throw notUtf8(
                    QStringLiteral("byte %1 không thuộc ký tự UTF-8 nào").arg(line.offset + bad));
        QString text = QString::fromUtf8(line.bytes);
        if (line.number == 1 && text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        QString reason;
        TKQXSRecord day;
        if (line.cut()) {
            reason = QStringLiteral("dòng dài %1 byte, dài hơn hẳn dòng của một ngày: \"%2\"")
                         .arg(line.size)
                         .arg(shown(text));
        } else {
            if (text.trimmed().isEmpty())
                continue;
            const QStringList cells = text.split(QLatin1Char(','));
            // Only a first line that cannot be a day is a header: a day there
            // is read like any other, and a malformed one is reported.
            if (line.number == 1 && !hasDayShape(cells)) {
                header = text;
                continue;
            }
            reason = readDay(cells, line.number, latestDay, lineOfDay, day);
        }
        if (reason.isEmpty()) {
            result.records.push_back(std::move(day));
            continue;
        }
        if (result.errors.size() == kMaxErrors) {
            result.moreErrors = true;
            break;
        }
        result.errors.push_back({line.number, reason.left(kMaxReasonChars)});
    }
    if (result.records.empty() && result.errors.empty()) {
        if (header.isEmpty())
            throw KqxsError(QStringLiteral("%1 không có ngày nào: nó trống").arg(name));
        throw KqxsError(
            QStringLiteral(
                "%1 không có ngày nào: dòng duy nhất \"%2\" không phải một ngày kèm 27 giải")
                .arg(name, shown(header)));
    }
    return result;
}
