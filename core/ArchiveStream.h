#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

class QIODevice;

// The text of a results archive, gzip'd (members one after another, as
// `cat a.gz b.gz` makes, included) or plain, one line at a time: only a piece
// of the file and the current line are ever held, so a small file that
// expands without end costs no more memory than a well-formed one.
class ArchiveStream {
public:
    // The most text an archive may hold, compressed or not: the whole history
    // is about 1 MiB. Lines beyond it could only be blank or refused, and
    // reading them would take without end.
    static constexpr qint64 kMaxTextBytes = 64LL << 20;
    // A day's line is about 200 bytes; the rest of a longer line is counted,
    // not kept.
    static constexpr qsizetype kMaxLineBytes = 64 << 10;

    struct Line {
        QByteArray bytes;  // without the line end, at most kMaxLineBytes of it
        int number = 0;    // 1-based
        qint64 offset = 0; // of its first byte in the text
        qint64 size = 0;   // the whole line's length
        bool cut() const { return size > bytes.size(); }
    };

    // `device` is open for reading; `name` names it in messages. Reads
    // `pieceBytes` of the file at a time.
    ArchiveStream(QIODevice& device, QString name, qsizetype pieceBytes = 64 << 10);
    ~ArchiveStream();
    ArchiveStream(const ArchiveStream&) = delete;
    ArchiveStream& operator=(const ArchiveStream&) = delete;

    // Up to n first bytes of the text, read ahead: next() still gives them.
    QByteArray head(qsizetype n);
    // The next line, ended by LF, CRLF or CR (a last line needs no end);
    // false after the last one. Throws KqxsError when the file cannot be read,
    // its gzip data is damaged, or its text passes kMaxTextBytes.
    bool next(Line& line);

private:
    class Inflate;

    // Appends the next piece of text to m_text; false at the end of it.
    bool fill();
    qsizetype readPacked(char* out, qsizetype max);

    QIODevice& m_device;
    QString m_name;
    qsizetype m_pieceBytes;
    std::unique_ptr<Inflate> m_inflate; // none for plain text
    QByteArray m_packed;                // gzip data read, not yet expanded
    bool m_deviceEnd = false;
    bool m_textEnd = false;
    QByteArray m_text; // text read, from m_pos on not yet taken
    qsizetype m_pos = 0;
    qint64 m_offset = 0; // text offset of m_text[m_pos]
    qint64 m_textBytes = 0;
    int m_lineNumber = 0;
    bool m_skipLf = false; // the last line ended in CR: an LF right after belongs to it
};
