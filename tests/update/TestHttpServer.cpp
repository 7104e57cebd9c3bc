/*
 * Serves scripted HTTP answers from a separate thread, so a test can block while its pages are
 * still delivered. A connection's bytes are gathered until the request head is complete, then
 * parsed, logged and passed to the handler, whose Response is written out by send(), whole or
 * broken in the chosen way. The server, sockets and timers live on m_thread. Other threads read
 * the request log under m_lock and the counters as atomics.
 */
#include "tests/update/TestHttpServer.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>
#include <sys/socket.h>

namespace {

// Bitwise CRC-32 in the reflected form gzip needs. The term 0 - (crc & 1) is all ones when the low
// bit is set and zero otherwise, so the polynomial is applied without a branch.
quint32 crc32(const QByteArray& data) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data) {
        crc ^= static_cast<quint8>(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void appendLittleEndian(QByteArray& out, quint32 value) {
    for (int i = 0; i < 4; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

} // namespace

QByteArray TestHttpServer::deflate(const QByteArray& data) {
    // qCompress: 4-byte length, then a zlib stream (what HTTP calls deflate).
    return qCompress(data).mid(4);
}

QByteArray TestHttpServer::gzip(const QByteArray& data) {
    const QByteArray zlib = deflate(data);
    const QByteArray raw = zlib.mid(2, zlib.size() - 6); // without zlib header and checksum
    // The header holds zero bytes, so its length of 10 is given; without it the array would end at
    // the first zero.
    QByteArray out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
    out.append(raw);
    // The gzip trailer is the CRC and then the size, both of the uncompressed data and low byte
    // first.
    appendLittleEndian(out, crc32(data));
    appendLittleEndian(out, static_cast<quint32>(data.size()));
    return out;
}

quint16 TestHttpServer::closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

TestHttpServer::TestHttpServer(Handler handler) : m_handler(std::move(handler)) {
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    m_thread.start();
    // Runs on m_thread so the server belongs to it, and blocks until m_port is set, which is why
    // base() can read the port without a lock.
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            m_server = new QTcpServer(m_context);
            m_server->listen(QHostAddress::LocalHost, 0);
            m_port = m_server->serverPort();
            QObject::connect(m_server, &QTcpServer::newConnection, m_context,
                             [this] { onConnection(); });
        },
        Qt::BlockingQueuedConnection);
}

TestHttpServer::~TestHttpServer() {
    // The context goes first, on its own thread and while the event loop still runs; it takes the
    // server and its open sockets with it. After quit() this blocking call would never return.
    QMetaObject::invokeMethod(
        m_context, [this] { delete m_context; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

QString TestHttpServer::base() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QList<TestHttpServer::Request> TestHttpServer::requests() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_requests;
}

QList<QByteArray> TestHttpServer::paths() const {
    QList<QByteArray> result;
    for (const Request& r : requests())
        result.append(r.path);
    return result;
}

TestHttpServer::Response TestHttpServer::answer(const Request& request) {
    {
        // The lock ends before the handler runs, so a handler may call requests() or paths()
        // without locking itself out.
        std::lock_guard<std::mutex> guard(m_lock);
        m_requests.append(request);
    }
    return m_handler(request);
}

void TestHttpServer::onConnection() {
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            // A request can arrive in pieces; nothing is parsed before the blank line that ends
            // the head.
            const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return;
            const QList<QByteArray> lines = buffer->left(headerEnd).split('\n');
            buffer->clear();
            Request request;
            const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
            request.path = requestLine.value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                // Only the first colon splits, so "Host: localhost:80" keeps its port. A repeated
                // name keeps the last value.
                const qsizetype colon = lines[i].indexOf(':');
                if (colon > 0)
                    request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                           lines[i].mid(colon + 1).trimmed());
            }
            const int inFlight = ++m_inFlight;
            // A failed exchange reloads seen, and the loop ends once the stored maximum is at
            // least inFlight.
            for (int seen = m_maxInFlight; inFlight > seen;)
                if (m_maxInFlight.compare_exchange_weak(seen, inFlight))
                    break;
            const Response response = answer(request);
            // Shared by the copies of finish, since both the timer and the disconnect may call it;
            // the count must drop once per request.
            auto answered = std::make_shared<bool>(false);
            auto finish = [this, answered] {
                if (!*answered) {
                    *answered = true;
                    --m_inFlight;
                }
            };
            auto reply = [this, finish, socket, response] {
                // Counted down before sending, so a slow or endless body is not in flight; overlap
                // comes from delayed answers.
                finish();
                send(socket, response);
            };
            if (response.delayMs > 0) {
                // A client that gives up first closes the socket, which cancels the timer.
                QTimer::singleShot(response.delayMs, socket, reply);
                QObject::connect(socket, &QTcpSocket::disconnected, socket, finish);
            } else {
                reply();
            }
        });
    }
}

void TestHttpServer::send(QTcpSocket* socket, const Response& response) {
    using Break = Response::Break;
    QByteArray body = response.body;
    QByteArray encoding = response.rawContentEncoding;
    if (encoding.isEmpty() && response.encoding == Response::Encoding::Gzip) {
        body = gzip(body);
        encoding = "gzip";
    } else if (encoding.isEmpty() && response.encoding == Response::Encoding::Deflate) {
        body = deflate(body);
        encoding = "deflate";
    }
    const Break how = response.breakAs;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + response.reason +
                      "\r\nContent-Type: " + response.contentType + "\r\nConnection: close\r\n";
    // CutNoLength and Endless declare no length, so the client can only read until the close;
    // CutShort still declares the full size, which exposes the missing bytes.
    if (how == Break::ChunkedStop)
        head += "Transfer-Encoding: chunked\r\n";
    else if (how != Break::CutNoLength && how != Break::Endless)
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    if (!encoding.isEmpty())
        head += "Content-Encoding: " + encoding + "\r\n";
    if (!response.location.isEmpty())
        head += "Location: " + response.location + "\r\n";
    if (how == Break::HeaderFlood) {
        // Sent without the blank line that would end the head. The filler lines count in
        // m_endlessSent too and share its 4 GiB limit with Endless answers.
        socket->write(head);
        // Header lines as fast as the client takes them, until it goes away.
        auto line = std::make_shared<qint64>(0);
        // Tops the socket up to about 256 KiB and stops; bytesWritten calls it again, so memory
        // stays bounded when the client reads slowly.
        auto pump = [this, socket, line] {
            while (socket->state() == QAbstractSocket::ConnectedState &&
                   socket->bytesToWrite() < 256 * 1024 && m_endlessSent < (qint64(4) << 30)) {
                const QByteArray header = "X-Filler-" + QByteArray::number((*line)++) + ": " +
                                          QByteArray(64, 'x') + "\r\n";
                socket->write(header);
                m_endlessSent += header.size();
            }
        };
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, pump);
        pump();
        return;
    }
    head += "\r\n";
    socket->write(head);
    const QByteArray part = body.left(response.cutAt);
    switch (how) {
    case Break::None:
        socket->write(body);
        socket->disconnectFromHost();
        return;
    case Break::CutShort:
    case Break::CutNoLength:
        socket->write(part);
        socket->disconnectFromHost();
        return;
    case Break::Reset: {
        socket->write(part);
        // abort() drops unsent data, so the part is pushed out first, waiting two seconds at most.
        socket->waitForBytesWritten(2000);
        // A zero linger time makes closing send a reset instead of an orderly end.
        const linger hard{1, 0};
        ::setsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard,
                     sizeof hard);
        socket->abort();
        return;
    }
    case Break::ChunkedStop:
        for (qsizetype at = 0; at < part.size(); at += 512) {
            // Sizes are hexadecimal: 700 bytes go out as chunks headed 200 and bc. The closing
            // zero-size chunk is never written.
            const QByteArray chunk = part.mid(at, 512);
            socket->write(QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n");
        }
        socket->disconnectFromHost();
        return;
    case Break::Endless: {
        socket->write(body);
        // Refilled as the client reads, until it goes away (or 4 GiB, so that
        // a client that never stops reading cannot keep the test running).
        const QByteArray filler(64 * 1024, 'x');
        auto pump = [this, socket, filler] {
            while (socket->state() == QAbstractSocket::ConnectedState &&
                   socket->bytesToWrite() < 256 * 1024 && m_endlessSent < (qint64(4) << 30)) {
                socket->write(filler);
                m_endlessSent += filler.size();
            }
        };
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, pump);
        pump();
        return;
    }
    case Break::HeaderFlood:
        return; // answered above
    case Break::Trickle: {
        auto sent = std::make_shared<qsizetype>(0);
        auto* timer = new QTimer(socket);
        QObject::connect(timer, &QTimer::timeout, socket, [socket, body, sent, timer] {
            // A three-byte body sends one byte on each of three ticks and closes on the fourth.
            if (*sent >= body.size() || socket->state() != QAbstractSocket::ConnectedState) {
                timer->stop();
                socket->disconnectFromHost();
                return;
            }
            socket->write(body.mid((*sent)++, 1));
        });
        timer->start(std::max(1, response.trickleMs));
        return;
    }
    }
}
