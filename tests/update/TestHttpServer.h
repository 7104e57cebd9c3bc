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
        int status = 200;
        QByteArray reason = "OK";
        QByteArray body;
        Encoding encoding = Encoding::Identity;
        int delayMs = 0;
        QByteArray contentType = "text/html; charset=utf-8";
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
    static QByteArray deflate(const QByteArray& data);
    // A port on 127.0.0.1 where nothing listens.
    static quint16 closedPort();

private:
    void onConnection();
    Response answer(const Request& request);

    Handler m_handler;
    QThread m_thread;
    QObject* m_context = nullptr;
    QTcpServer* m_server = nullptr;
    quint16 m_port = 0;
    mutable std::mutex m_lock;
    QList<Request> m_requests;
    std::atomic<int> m_inFlight{0};
    std::atomic<int> m_maxInFlight{0};
};
