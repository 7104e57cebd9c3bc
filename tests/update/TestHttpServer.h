#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QThread>
#include <atomic>
#include <functional>
#include <mutex>

class QObject;
class QTcpServer;

// A small HTTP/1.1 server on 127.0.0.1 with scripted answers, running on a
// thread of its own so it keeps answering while the test's main thread waits.
class TestHttpServer {
public:
    struct Request {
        QByteArray path;                       // with the query
        QHash<QByteArray, QByteArray> headers; // names in lower case
    };
    struct Response {
        enum class Encoding { Identity, Gzip, Deflate };
        // Ways a source breaks an answer. `cutAt` is the number of body bytes
        // (after encoding) sent before the break.
        enum class Break {
            None,
            CutShort,    // declares the whole length, sends cutAt bytes, closes
            CutNoLength, // declares no length, sends cutAt bytes, closes
            Reset,       // declares the whole length, sends cutAt bytes, resets
            ChunkedStop, // chunked, sends cutAt bytes, closes before the last chunk
            Endless,     // declares no length, sends the body, then filler for ever
            Trickle,     // declares the whole length, sends a byte every trickleMs
            HeaderFlood, // sends header lines for ever, never the body
        };
        int status = 200;
        QByteArray reason = "OK";
        QByteArray body;
        Encoding encoding = Encoding::Identity;
        int delayMs = 0;
        QByteArray contentType = "text/html; charset=utf-8";
        // Sent as the Content-Encoding with the body as it is (already encoded,
        // or broken on purpose); overrides `encoding`.
        QByteArray rawContentEncoding = {};
        Break breakAs = Break::None;
        int cutAt = 0;
        int trickleMs = 0;
        // A redirect: sent as the Location header.
        QByteArray location = {};
    };
    // Runs on the server's thread, one request at a time.
    using Handler = std::function<Response(const Request&)>;

    explicit TestHttpServer(Handler handler);
    ~TestHttpServer();

    // "http://127.0.0.1:<port>"
    QString base() const;
    QList<Request> requests() const;
    QList<QByteArray> paths() const;
    // Most requests answered at the same time.
    int maxInFlight() const { return m_maxInFlight; }

    static QByteArray gzip(const QByteArray& data);
    // Bytes sent by Endless answers so far, all connections together.
    qint64 endlessBytesSent() const { return m_endlessSent; }
    static QByteArray deflate(const QByteArray& data);
    // A port on 127.0.0.1 where nothing listens.
    static quint16 closedPort();

private:
    void onConnection();
    Response answer(const Request& request);
    void send(class QTcpSocket* socket, const Response& response);

    Handler m_handler;
    QThread m_thread;
    QObject* m_context = nullptr;
    QTcpServer* m_server = nullptr;
    quint16 m_port = 0;
    mutable std::mutex m_lock;
    QList<Request> m_requests;
    std::atomic<int> m_inFlight{0};
    std::atomic<int> m_maxInFlight{0};
    std::atomic<qint64> m_endlessSent{0};
};
