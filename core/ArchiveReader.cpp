#include "ArchiveReader.h"

#include "KqxsError.h"

#include <QFile>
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

// The whole content of a gzip file, members written one after another
// (as `cat a.gz b.gz` makes) included.
QByteArray gunzip(const QByteArray& packed, const QString& path) {
    Inflater inflater;
    z_stream* zs = inflater.get();
    zs->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
    zs->avail_in = static_cast<uInt>(packed.size());
    QByteArray text;
    char chunk[1 << 16];
    for (;;) {
        zs->next_out = reinterpret_cast<Bytef*>(chunk);
        zs->avail_out = sizeof chunk;
        const int rc = inflate(zs, Z_NO_FLUSH);
        text.append(chunk, static_cast<qsizetype>(sizeof chunk - zs->avail_out));
        if (rc == Z_STREAM_END) {
            if (zs->avail_in == 0)
                return text;
            if (inflateReset(zs) != Z_OK)
                break;
        } else if (rc != Z_OK) {
            break; // damaged data, or input that ends inside a member (Z_BUF_ERROR)
        }
    }
    throw KqxsError(QStringLiteral("cannot read %1: damaged gzip data").arg(path));
}

} // namespace

ArchiveReader::Result ArchiveReader::readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw KqxsError(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    QByteArray bytes = file.readAll();
    if (isGzip(bytes))
        bytes = gunzip(bytes, path);
    return readText(QString::fromUtf8(bytes));
}

ArchiveReader::Result ArchiveReader::readText(const QString& text) {
    Result result;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 1; i < lines.size(); ++i) { // line 0 is the header
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        const int lineNo = i + 1;
        const QStringList cells = line.split(QLatin1Char(','));
        if (cells.size() != kPrizeCount + 1) {
            result.errors.push_back({lineNo, QStringLiteral("expected %1 columns, found %2")
                                                 .arg(kPrizeCount + 1)
                                                 .arg(cells.size())});
            continue;
        }
        TKQXSRecord r;
        const QString date = cells[0].trimmed();
        r.NgayDate = parseArchiveDate(date);
        if (r.NgayDate == 0) {
            result.errors.push_back({lineNo, QStringLiteral("bad date \"%1\"").arg(date)});
            continue;
        }
        r.Ngay = FormatNgayText(r.NgayDate);
        r.Thu = GetThuLabel(r.NgayDate);
        bool ok = true;
        for (int p = 0; p < kPrizeCount && ok; ++p) {
            const QString prize = cells[p + 1].trimmed();
            if (!allAsciiDigits(prize)) {
                result.errors.push_back({lineNo, QStringLiteral("prize %1 \"%2\" is not a number")
                                                     .arg(QLatin1String(kPrizeNames[p]), prize)});
                ok = false;
            } else if (prize.size() > kPrizeDigits[p]) {
                result.errors.push_back(
                    {lineNo, QStringLiteral("prize %1 \"%2\" has more than %3 digits")
                                 .arg(QLatin1String(kPrizeNames[p]), prize)
                                 .arg(kPrizeDigits[p])});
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
