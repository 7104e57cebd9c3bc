#include "core/ArchiveReader.h"

#include "core/KqxsError.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <zlib.h>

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

bool isGzip(const QByteArray& bytes) {
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1f &&
           static_cast<unsigned char>(bytes[1]) == 0x8b;
}

// One inflate stream, ended however the reading ends.
class Inflater {
public:
    Inflater() {
        if (inflateInit2(&m_stream, 16 + MAX_WBITS) != Z_OK) // 16: gzip wrapper only
            throw KqxsError(QStringLiteral("cannot start gzip decompression"));
    }
    ~Inflater() { inflateEnd(&m_stream); }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
    z_stream* get() { return &m_stream; }

private:
    z_stream m_stream{};
};

QString tooLargeText(const QString& path) {
    return QStringLiteral("cannot read %1: it holds more than %2 MiB of text, far more than any "
                          "results archive")
        .arg(path)
        .arg(ArchiveReader::kMaxTextBytes >> 20);
}

// The whole content of a gzip file, members written one after another
// (as `cat a.gz b.gz` makes) included. Read and expanded a piece at a time,
// and given up past kMaxTextBytes: a small file may expand without end.
QByteArray gunzip(QFile& file, const QString& path) {
    Inflater inflater;
    z_stream* zs = inflater.get();
    QByteArray text;
    QByteArray packed;
    bool atEnd = false;
    const auto refill = [&] {
        packed = file.read(1 << 16);
        if (packed.isEmpty() && file.error() != QFile::NoError)
            throw KqxsError(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        atEnd = packed.isEmpty();
        zs->next_in = reinterpret_cast<Bytef*>(packed.data());
        zs->avail_in = static_cast<uInt>(packed.size());
    };
    char chunk[1 << 16];
    for (;;) {
        if (zs->avail_in == 0 && !atEnd)
            refill();
        zs->next_out = reinterpret_cast<Bytef*>(chunk);
        zs->avail_out = sizeof chunk;
        const int rc = inflate(zs, Z_NO_FLUSH);
        const auto produced = static_cast<qsizetype>(sizeof chunk - zs->avail_out);
        if (text.size() + produced > ArchiveReader::kMaxTextBytes)
            throw KqxsError(tooLargeText(path));
        text.append(chunk, produced);
        if (rc == Z_STREAM_END) {
            if (zs->avail_in == 0 && !atEnd)
                refill(); // another member may follow
            if (zs->avail_in == 0)
                return text;
            if (inflateReset(zs) != Z_OK)
                break;
        } else if (rc == Z_BUF_ERROR && !atEnd) {
            continue; // it needs more input
        } else if (rc != Z_OK) {
            break; // damaged data, or input that ends inside a member
        }
    }
    throw KqxsError(QStringLiteral("cannot read %1: damaged gzip data").arg(path));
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

ArchiveReader::Result ArchiveReader::readFile(const QString& path, DayNumber today) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw KqxsError(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    QByteArray bytes = file.peek(2);
    if (isGzip(bytes)) {
        bytes = gunzip(file, path);
    } else {
        if (file.size() > kMaxTextBytes)
            throw KqxsError(tooLargeText(path));
        bytes = file.readAll();
    }
    return readBytes(bytes, path, today);
}

ArchiveReader::Result ArchiveReader::readBytes(const QByteArray& bytes, const QString& name,
                                               DayNumber today) {
    const auto notUtf8 = [&](const QString& why) {
        return KqxsError(QStringLiteral("%1 is not UTF-8 text (%2); save it as UTF-8 and try again")
                             .arg(name, why));
    };
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        throw notUtf8(QStringLiteral("it starts with a UTF-16 byte-order mark"));
    // UTF-16 text of this archive's characters is NUL in every other byte; a
    // stray NUL in UTF-8 text is left to the line checks, which show it.
    const QByteArray head = bytes.left(1000);
    if (head.size() >= 8 && head.count('\0') * 4 >= head.size())
        throw notUtf8(QStringLiteral("every other byte is NUL, as in UTF-16 text"));
    if (const qsizetype bad = firstInvalidUtf8(bytes); bad >= 0)
        throw notUtf8(QStringLiteral("byte %1 is not part of a UTF-8 character").arg(bad));
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return readText(text, today);
}

ArchiveReader::Result ArchiveReader::readText(const QString& text, DayNumber today) {
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    Result result;
    const QStringList lines = text.split(lineEnd);
    const DayNumber first = firstArchiveDay();
    QHash<DayNumber, int> lineOfDay;
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.trimmed().isEmpty())
            continue;
        const int lineNo = i + 1;
        const auto refuse = [&](const QString& reason) {
            result.errors.push_back({lineNo, reason});
        };
        const QStringList cells = line.split(QLatin1Char(','));
        const QString date = cells[0].trimmed();
        // Only a first line that cannot be a day is a header: a day there is
        // read like any other, and a malformed one is reported.
        if (i == 0 && !hasDayShape(cells))
            continue;
        if (cells.size() != kPrizeCount + 1) {
            refuse(QStringLiteral("expected %1 columns, found %2")
                       .arg(kPrizeCount + 1)
                       .arg(cells.size()));
            continue;
        }
        TKQXSRecord r;
        r.NgayDate = parseArchiveDate(date);
        if (r.NgayDate == 0) {
            refuse(QStringLiteral("bad date \"%1\"").arg(EscapedText(date)));
            continue;
        }
        if (r.NgayDate > today) {
            refuse(QStringLiteral("date %1 is after today").arg(date));
            continue;
        }
        if (r.NgayDate < first) {
            refuse(QStringLiteral("date %1 is before %2, the first day an archive may hold")
                       .arg(date, FormatNgayText(first)));
            continue;
        }
        if (const auto seen = lineOfDay.constFind(r.NgayDate); seen != lineOfDay.cend()) {
            refuse(QStringLiteral("date %1 given twice, on lines %2 and %3")
                       .arg(date)
                       .arg(*seen)
                       .arg(lineNo));
            continue;
        }
        lineOfDay.insert(r.NgayDate, lineNo);
        r.Ngay = FormatNgayText(r.NgayDate);
        r.Thu = GetThuLabel(r.NgayDate);
        bool ok = true;
        for (int p = 0; p < kPrizeCount && ok; ++p) {
            const QString prize = cells[p + 1].trimmed();
            if (!allAsciiDigits(prize)) {
                refuse(QStringLiteral("prize %1 \"%2\" is not a number")
                           .arg(QLatin1String(kPrizeNames[p]), EscapedText(prize)));
                ok = false;
            } else if (prize.size() > kPrizeDigits[p]) {
                refuse(QStringLiteral("prize %1 \"%2\" has more than %3 digits")
                           .arg(QLatin1String(kPrizeNames[p]), prize)
                           .arg(kPrizeDigits[p]));
                ok = false;
            } else {
                r.Prizes[p] = prize.rightJustified(kPrizeDigits[p], QLatin1Char('0'));
            }
        }
        if (ok)
            result.records.push_back(std::move(r));
    }
    return result;
}
