/*
 * Turns a device into lines of text through one buffer: fill() appends a piece, read straight or
 * inflated, and head() and next() take from it at m_pos. The constructor tells gzip from plain
 * text by peeking, so the device must stand at the start of the data. m_deviceEnd means the device
 * has no more bytes, m_textEnd that no more text will come; with gzip the first can be set well
 * before the second.
 */
#include "core/ArchiveStream.h"

#include "core/KqxsError.h"

#include <QIODevice>
#include <algorithm>
#include <zlib.h>

// One inflate stream, ended however the reading ends.
class ArchiveStream::Inflate {
public:
    Inflate() {
        if (inflateInit2(&m_stream, 16 + MAX_WBITS) != Z_OK) // 16: gzip wrapper only
            throw KqxsError(QStringLiteral("không khởi tạo được bộ giải nén gzip"));
    }
    ~Inflate() { inflateEnd(&m_stream); }
    Inflate(const Inflate&) = delete;
    Inflate& operator=(const Inflate&) = delete;
    z_stream* get() { return &m_stream; }

private:
    z_stream m_stream{};
};

namespace {

bool isGzip(const QByteArray& bytes) {
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1f &&
           static_cast<unsigned char>(bytes[1]) == 0x8b;
}

} // namespace

ArchiveStream::ArchiveStream(QIODevice& device, QString name, qsizetype pieceBytes)
    : m_device(device), m_name(std::move(name)), m_pieceBytes(std::max<qsizetype>(pieceBytes, 1)) {
    // peek() leaves the two bytes in the device, so inflate still gets the whole gzip header and
    // plain text loses nothing.
    if (isGzip(m_device.peek(2)))
        m_inflate = std::make_unique<Inflate>();
}

ArchiveStream::~ArchiveStream() = default;

qsizetype ArchiveStream::readPacked(char* out, qsizetype max) {
    const qint64 got = m_device.read(out, max);
    if (got < 0)
        throw KqxsError(
            QStringLiteral("không đọc được %1: %2").arg(m_name, m_device.errorString()));
    // A read of 0 bytes counts as the end, a short read does not. Plain text comes through here
    // too.
    m_deviceEnd = got == 0;
    return static_cast<qsizetype>(got);
}

bool ArchiveStream::fill() {
    if (m_textEnd)
        return false;
    // Dropping the text already taken keeps the buffer small. m_offset needs no change: the byte
    // it stands for only moves to index 0.
    if (m_pos > 0) {
        m_text.remove(0, m_pos);
        m_pos = 0;
    }
    const qsizetype before = m_text.size();
    m_text.resize(before + m_pieceBytes);
    char* out = m_text.data() + before;
    qsizetype produced = 0;
    if (!m_inflate) {
        produced = readPacked(out, m_pieceBytes);
        m_textEnd = m_deviceEnd;
    } else {
        z_stream* zs = m_inflate->get();
        // Call it only with avail_in at 0: it overwrites m_packed, which next_in points into.
        const auto refill = [&] {
            m_packed.resize(m_pieceBytes);
            m_packed.resize(readPacked(m_packed.data(), m_pieceBytes));
            zs->next_in = reinterpret_cast<Bytef*>(m_packed.data());
            zs->avail_in = static_cast<uInt>(m_packed.size());
        };
        zs->next_out = reinterpret_cast<Bytef*>(out);
        zs->avail_out = static_cast<uInt>(m_pieceBytes);
        // Runs until some text comes out, since a gzip header or an empty member yields none; a
        // fill() that produces 0 bytes therefore means the end.
        while (zs->avail_out == static_cast<uInt>(m_pieceBytes) && !m_textEnd) {
            if (zs->avail_in == 0 && !m_deviceEnd)
                refill();
            const int rc = inflate(zs, Z_NO_FLUSH);
            if (rc == Z_STREAM_END) {
                if (zs->avail_in == 0 && !m_deviceEnd)
                    refill(); // another member may follow
                if (zs->avail_in == 0)
                    m_textEnd = true;
                else if (inflateReset(zs) != Z_OK)
                    throw KqxsError(
                        QStringLiteral("không đọc được %1: dữ liệu gzip bị hỏng").arg(m_name));
            } else if (rc == Z_BUF_ERROR && !m_deviceEnd) {
                continue; // it needs more input
            } else if (rc != Z_OK) {
                // Damaged data, or input that ends inside a member.
                throw KqxsError(
                    QStringLiteral("không đọc được %1: dữ liệu gzip bị hỏng").arg(m_name));
            }
        }
        produced = m_pieceBytes - static_cast<qsizetype>(zs->avail_out);
    }
    m_text.resize(before + produced);
    m_textBytes += produced;
    if (m_textBytes > kMaxTextBytes)
        throw KqxsError(
            QStringLiteral("không đọc được %1: nó chứa hơn %2 MiB văn bản, nhiều hơn hẳn "
                           "mọi file lưu trữ kết quả")
                .arg(m_name)
                .arg(kMaxTextBytes >> 20));
    return produced > 0;
}

QByteArray ArchiveStream::head(qsizetype n) {
    while (m_text.size() - m_pos < n && fill()) {
    }
    return m_text.mid(m_pos, n);
}

bool ArchiveStream::next(Line& line) {
    line.bytes.clear();
    line.size = 0;
    bool started = false;
    for (;;) {
        if (m_pos == m_text.size() && !fill())
            break;
        const char* data = m_text.constData();
        // A CR LF pair may be split between two pieces, so the LF is dropped here, once its byte
        // has arrived. After a final `a\r\n` this also keeps next() from giving an extra empty
        // line.
        if (m_skipLf) {
            m_skipLf = false;
            if (data[m_pos] == '\n') {
                ++m_pos;
                ++m_offset;
                continue;
            }
        }
        if (!started) {
            started = true;
            line.offset = m_offset;
        }
        const char* begin = data + m_pos;
        const char* end = data + m_text.size();
        const char* stop = std::find_if(begin, end, [](char c) { return c == '\n' || c == '\r'; });
        const qsizetype length = stop - begin;
        // Once kMaxLineBytes are held this appends 0 bytes while size goes on counting, which is
        // what makes cut() true.
        line.bytes.append(begin, std::min(length, kMaxLineBytes - line.bytes.size()));
        line.size += length;
        m_pos += length;
        m_offset += length;
        if (stop != end) {
            m_skipLf = *stop == '\r';
            ++m_pos;
            ++m_offset;
            break;
        }
    }
    if (!started)
        return false;
    line.number = ++m_lineNumber;
    return true;
}
