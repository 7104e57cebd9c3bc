#include "update/TKQXSFetcher.h"

#include "update/UpdateLog.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <memory>

namespace {

// Paths of the three sources, after the base address.
const char* const kSourcePaths[TKQXSFetcher::kSourceCount] = {
    "/tra-cuu-ket-qua-xo-so.html?mien=2&thu=0&ngay=%1&thang=%2&nam=%3",
    "/xsmb-%1-%2-%3.html",
    "/xsmb/%1-%2-%3.html",
};

const QByteArray kUserAgent = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 "
                              "(KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36";
const QByteArray kAccept =
    "text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,*/*;q=0.8";
const QByteArray kAcceptLanguage = "vi-VN,vi;q=0.9,en;q=0.8";

constexpr int kAbortPollMs = 50;
// How long a fetcher going away waits for the clients of cut-off attempts
// to be released.
constexpr int kReaperWaitMs = 500;
constexpr qint64 kReadBufferBytes = 64 * 1024;

// Failures that say the server cannot be reached at all. Trying the same
// address again two seconds later does not change them, so the remaining
// attempts on that source are skipped.
bool IsUnreachable(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
        return true;
    default:
        return false;
    }
}

// The port a URL names, -1 when it is its scheme's own (or none is named).
int NamedPort(const QUrl& url) {
    const int port = url.port(-1);
    const QString scheme = url.scheme().toLower();
    if ((scheme == QLatin1String("http") && port == 80) ||
        (scheme == QLatin1String("https") && port == 443))
        return -1;
    return port;
}

QString WithoutTrailingSlash(QString base) {
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

} // namespace

struct TKQXSFetcher::AttemptOutcome {
    int status = 0; // 0: no HTTP answer
    QString reason;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorText;
    // Set when the fetcher itself ended the attempt.
    bool timedOut = false;
    bool tooLarge = false;
    QString refusedRedirect; // why a redirect was not followed, with its target
};

const std::array<QString, TKQXSFetcher::kSourceCount>& TKQXSFetcher::DefaultSources() {
    static const std::array<QString, kSourceCount> sources = {
        QStringLiteral("https://www.minhngoc.net.vn"),
        // Same publisher as source 1, so its pages have the layout the parser reads.
        QStringLiteral("https://www.minhngoc.com.vn"),
        QStringLiteral("https://xoso.com.vn"),
    };
    return sources;
}

TKQXSFetcher::TKQXSFetcher() : m_sources(DefaultSources()), m_reaper(std::make_unique<QThread>()) {
    m_reaper->setObjectName(QStringLiteral("KQXS fetch reaper"));
    m_reaper->start();
    LogMessage(QStringLiteral("TKQXSFetcher initialized with %1 sources").arg(kSourceCount));
}

TKQXSFetcher::~TKQXSFetcher() {
    LogMessage(QStringLiteral("TKQXSFetcher destroying..."));
    m_reaper->quit();
    // Releasing a client whose answer never ended waits five seconds for
    // Qt's HTTP thread, which may be reading header lines without end: on a
    // plain http connection it reads them from the socket one byte at a time
    // and returns to its events only when the server pauses, so neither the
    // abort nor the release reaches it. The fetcher does not wait for it; the
    // reaper, let go, finishes its releases and is deleted once finished.
    if (!m_reaper->wait(QDeadlineTimer(kReaperWaitMs))) {
        LogMessage(QStringLiteral("Leaving the release of cut-off attempts to their thread"));
        QThread* reaper = m_reaper.release();
        QObject::connect(reaper, &QThread::finished, reaper, &QObject::deleteLater);
    }
    LogMessage(QStringLiteral("TKQXSFetcher destroyed"));
}

QString TKQXSFetcher::SourceBase(int index) const {
    std::lock_guard<std::mutex> guard(m_sourcesLock);
    return m_sources.at(index);
}

bool TKQXSFetcher::setSourceBase(int index, const QString& base) {
    const QString cleaned = WithoutTrailingSlash(base.trimmed());
    const bool usable = IsWebAddress(cleaned);
    std::lock_guard<std::mutex> guard(m_sourcesLock);
    m_sources.at(index) = cleaned;
    m_usable.at(index) = usable;
    return usable;
}

bool TKQXSFetcher::SourceUsable(int index) const {
    std::lock_guard<std::mutex> guard(m_sourcesLock);
    return m_usable.at(index);
}

bool TKQXSFetcher::IsWebAddress(const QString& base) {
    const QUrl url(base, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

bool TKQXSFetcher::IsDowngrade(const QUrl& from, const QUrl& to) {
    return from.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
           to.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0;
}

bool TKQXSFetcher::IsOtherHost(const QUrl& from, const QUrl& to) {
    return from.host().compare(to.host(), Qt::CaseInsensitive) != 0 ||
           NamedPort(from) != NamedPort(to);
}

QString TKQXSFetcher::RedirectProblem(const QUrl& from, const QUrl& to) {
    // The target is the server's text: it goes to the log as it would print.
    const QString target = PrintableText(to.toString());
    if (IsDowngrade(from, to))
        return QStringLiteral("Redirect from https to http refused: ") + target;
    if (IsOtherHost(from, to))
        return QStringLiteral("Redirect to another host refused: ") + target;
    return {};
}

void TKQXSFetcher::setSleep(std::function<void(int)> sleep) {
    m_sleep = std::move(sleep);
}

void TKQXSFetcher::setPageCheck(std::function<QString(const QString&)> check) {
    m_pageCheck = std::move(check);
}

void TKQXSFetcher::LogMessage(const QString& message) const {
    LogDebugLine(QStringLiteral("[TKQXSFetcher] ") + message);
}

QString TKQXSFetcher::BuildSourceURL(DayNumber date, int index) const {
    const QDate d = DateFromDayNumber(date);
    const QString path = QString::fromLatin1(kSourcePaths[index]);
    const QLatin1Char zero('0');
    const QString tail =
        index == 0
            ? path.arg(d.day()).arg(d.month()).arg(d.year())
            : path.arg(d.year(), 4, 10, zero).arg(d.month(), 2, 10, zero).arg(d.day(), 2, 10, zero);
    return SourceBase(index) + tail;
}

void TKQXSFetcher::Pause(int ms, int source) const {
    if (m_sleep) {
        m_sleep(ms);
        return;
    }
    // In slices, so that an abort, or another day's attempt finding the
    // source silent, ends the pause early.
    for (int left = ms; left > 0 && !Aborted() && !SourceStalled(source); left -= kAbortPollMs)
        QThread::msleep(static_cast<unsigned long>(std::min(left, kAbortPollMs)));
}

TKQXSFetcher::AttemptOutcome TKQXSFetcher::Get(const QString& address, int source) const {
    // A client per call, on the calling thread: a QNetworkAccessManager and its
    // replies belong to the thread that made them.
    auto client = std::make_unique<QNetworkAccessManager>();
    const int timeout = m_timeoutMs;
    // Redirects are checked here, so that a refused one can be told apart
    // from any other failure in the log.
    client->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);

    QNetworkRequest request{QUrl(address)};
    request.setHeader(QNetworkRequest::UserAgentHeader, kUserAgent);
    request.setRawHeader("Accept", kAccept);
    request.setRawHeader("Accept-Language", kAcceptLanguage);
    // No Accept-Encoding of our own: Qt then asks for gzip and deflate itself and
    // decompresses the body.

    AttemptOutcome outcome;
    std::unique_ptr<QNetworkReply> reply(client->get(request));
    // Qt may buffer this much ahead of what is read below; without a limit an
    // endless answer fills the memory faster than it is read.
    reply->setReadBufferSize(kReadBufferBytes);
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    auto readBody = [&] {
        while (!outcome.tooLarge && reply->bytesAvailable() > 0) {
            outcome.body += reply->read(kMaxBodyBytes + 1 - outcome.body.size());
            if (outcome.body.size() > kMaxBodyBytes) {
                outcome.tooLarge = true;
                outcome.body.clear();
                reply->abort();
            }
        }
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, readBody);
    // The address the reply is at: when `redirected` comes, reply->url()
    // already names the target, so the step before is kept here. Each step
    // is held against it, and it is on the source's host as long as every
    // step was followed: a chain cannot walk away from it either.
    QUrl current = request.url();
    QObject::connect(reply.get(), &QNetworkReply::redirected, &loop, [&](const QUrl& target) {
        outcome.refusedRedirect = RedirectProblem(current, target);
        if (!outcome.refusedRedirect.isEmpty()) {
            reply->abort();
        } else {
            current = target;
            emit reply->redirectAllowed();
        }
    });
    // One deadline for the whole download, from the request to the last byte:
    // an answer that trickles in never resets it.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        outcome.timedOut = true;
        reply->abort();
    });
    deadline.start(timeout);
    // Another day's attempt may find the source silent meanwhile: this one
    // then ends too, instead of waiting out its own time-out.
    QTimer abortPoll;
    QObject::connect(&abortPoll, &QTimer::timeout, &loop, [&] {
        if (Aborted() || SourceStalled(source))
            reply->abort();
    });
    abortPoll.start(kAbortPollMs);
    if (!reply->isFinished())
        loop.exec();
    deadline.stop();
    readBody();

    outcome.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Both texts may hold what the server sent (Qt quotes it in some errors):
    // its control characters never reach a terminal or the log.
    outcome.reason =
        PrintableText(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    outcome.error = reply->error();
    outcome.errorText = PrintableText(reply->errorString());
    if (outcome.timedOut && !Aborted())
        outcome.errorText = QStringLiteral("Request timed out after %1 ms").arg(timeout);
    else if (outcome.error == QNetworkReply::OperationCanceledError && !Aborted() &&
             SourceStalled(source))
        outcome.errorText = QStringLiteral("Source stopped answering");
    if (outcome.tooLarge)
        outcome.errorText =
            QStringLiteral("Response too large: more than %1 bytes").arg(kMaxBodyBytes);
    reply.reset();
    // An answer cut off by the deadline may still keep Qt's HTTP thread busy
    // (a server that sends header lines without end), and releasing the
    // client waits up to five seconds for that thread: it is released on the
    // reaper thread instead, so that the attempt ends at its deadline.
    if (outcome.timedOut || Aborted() || SourceStalled(source)) {
        client->moveToThread(m_reaper.get());
        client.release()->deleteLater();
    }
    return outcome;
}

QString TKQXSFetcher::DownloadWithRetry(const QString& address, int source, SourceAnswer& answer) {
    // Whatever the setting says, a source is asked at least once.
    const int retryCount = std::max(1, m_retryCount.load());
    const int retryDelay = m_retryDelayMs;
    QString lastError;
    int made = 0;
    bool cutShort = false;
    answer.notFound = false;
    for (int attempt = 1; attempt <= retryCount; ++attempt) {
        if (Aborted()) {
            lastError = QStringLiteral("Download aborted");
            cutShort = true;
            break;
        }
        if (SourceStalled(source)) {
            // Another day's attempts found it silent meanwhile.
            answer.stalled = true;
            if (made == 0)
                lastError = QStringLiteral("Source stopped answering");
            cutShort = true;
            break;
        }
        made = attempt;
        LogMessage(QStringLiteral("Attempt %1/%2: Downloading %3")
                       .arg(attempt)
                       .arg(retryCount)
                       .arg(address));
        const AttemptOutcome outcome = Get(address, source);
        bool unreachable = false;
        answer.notFound = false;
        if (outcome.status != 0)
            answer.answered = true;
        if (outcome.timedOut && !Aborted() &&
            m_timeouts.at(static_cast<size_t>(source)).fetch_add(1) + 1 == kStallTimeouts)
            answer.stoppedNow = true;
        if (!outcome.refusedRedirect.isEmpty()) {
            lastError = outcome.refusedRedirect;
            LogMessage(lastError);
        } else if (outcome.status == 200 && outcome.error == QNetworkReply::NoError &&
                   !outcome.timedOut && !outcome.tooLarge) {
            // Decoded as UTF-8 whatever the answer declares.
            const QString text = QString::fromUtf8(outcome.body);
            const QString problem = m_pageCheck ? m_pageCheck(text) : QString();
            if (text.size() > 1000 && problem.isEmpty()) {
                LogMessage(QStringLiteral("Download successful, size: %1 bytes").arg(text.size()));
                return text;
            }
            lastError = problem.isEmpty()
                            ? QStringLiteral("Response too small: %1 bytes").arg(text.size())
                            : QStringLiteral("Incomplete page: ") + problem;
            LogMessage(QStringLiteral("Warning: ") + lastError);
        } else if (outcome.status != 0 && outcome.status != 200) {
            lastError = QStringLiteral("HTTP %1: %2").arg(outcome.status).arg(outcome.reason);
            LogMessage(QStringLiteral("HTTP Error: ") + lastError);
            answer.notFound = outcome.status == 404 || outcome.status == 410;
        } else {
            // No answer, or a status 200 whose body did not arrive whole: a
            // page cut short is never parsed.
            lastError = outcome.errorText;
            LogMessage(
                QStringLiteral("Network error (attempt %1): %2").arg(attempt).arg(lastError));
            unreachable = outcome.status == 0 && IsUnreachable(outcome.error);
        }
        if (unreachable && attempt < retryCount) {
            LogMessage(QStringLiteral("Server unreachable, skipping remaining attempts"));
            cutShort = true;
            break;
        }
        if (attempt < retryCount && !SourceStalled(source)) {
            LogMessage(QStringLiteral("Waiting %1 ms before retry...").arg(retryDelay));
            Pause(retryDelay, source);
        }
    }
    // The count is the configured one unless attempts were cut short above.
    const int attempts = cutShort ? made : retryCount;
    throw KqxsError(QStringLiteral("Download failed after %1 attempts. Last error: %2")
                        .arg(attempts)
                        .arg(lastError));
}

TKQXSFetcher::SourceAnswer TKQXSFetcher::AskSource(DayNumber date, int index) {
    SourceAnswer answer;
    const QString address = BuildSourceURL(date, index);
    LogMessage(QStringLiteral("Trying source %1: %2").arg(index + 1).arg(address));
    try {
        answer.page = DownloadWithRetry(address, index, answer);
        if (!answer.page.isEmpty())
            LogMessage(QStringLiteral("Successfully fetched from source %1").arg(index + 1));
    } catch (const KqxsError& e) {
        answer.error = e.message();
        LogMessage(QStringLiteral("Source %1 failed: %2").arg(index + 1).arg(answer.error));
    }
    return answer;
}

bool TKQXSFetcher::SourceStalled(int index) const {
    return m_timeouts.at(static_cast<size_t>(index)).load() >= kStallTimeouts;
}

void TKQXSFetcher::ResetStalls() {
    for (std::atomic<int>& count : m_timeouts)
        count = 0;
}

TKQXSFetcher::SourceAnswer TKQXSFetcher::FetchFromSource(DayNumber date, int index) {
    if (SourceStalled(index)) {
        SourceAnswer answer;
        answer.stalled = true;
        answer.error = QStringLiteral("Source stopped answering: not asked");
        return answer;
    }
    LogMessage(QStringLiteral("Fetching KQXS for date %1 from source %2")
                   .arg(LogDateText(date))
                   .arg(index + 1));
    return AskSource(date, index);
}

QString TKQXSFetcher::FetchKQXSHTML(DayNumber date) {
    std::lock_guard<std::mutex> guard(m_callLock);
    LogMessage(QStringLiteral("Fetching KQXS for date: ") + LogDateText(date));
    QString lastError;
    bool answered = false;
    int tried = 0;
    int notFoundSources = 0;
    for (int i = 0; i < kSourceCount; ++i) {
        if (!SourceUsable(i)) {
            LogMessage(QStringLiteral("Skipping source %1: not an http:// or https:// address: %2")
                           .arg(i + 1)
                           .arg(SourceBase(i)));
            continue;
        }
        ++tried;
        const SourceAnswer answer = AskSource(date, i);
        if (answer.delivered())
            return answer.page;
        answered = answered || answer.answered;
        lastError = answer.error;
        if (answer.notFound)
            ++notFoundSources;
    }
    if (tried == 0)
        throw TFetchError(QStringLiteral("No usable results source"), true);
    throw TFetchError(
        QStringLiteral("All %1 sources failed. Last error: %2").arg(tried).arg(lastError),
        !answered, notFoundSources == tried);
}
