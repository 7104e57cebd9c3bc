#pragma once

#include "core/KqxsError.h"
#include "core/NgayText.h"

#include <QString>
#include <QThread>
#include <QUrl>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

// The failure of a whole fetch. noSourceAnswered is true when no source gave
// any HTTP answer at all (every attempt failed to reach its server), which is
// how a machine without network shows itself. everySourceNotFound is true when
// every source tried answered its last attempt with "not found" (404 or 410):
// the sign of a day without a draw.
class TFetchError : public KqxsError {
public:
    TFetchError(const QString& message, bool noSourceAnswered, bool everySourceNotFound = false)
        : KqxsError(message), m_noSourceAnswered(noSourceAnswered),
          m_everySourceNotFound(everySourceNotFound) {}
    bool noSourceAnswered() const { return m_noSourceAnswered; }
    bool everySourceNotFound() const { return m_everySourceNotFound; }

private:
    bool m_noSourceAnswered;
    bool m_everySourceNotFound;
};

// Downloads one draw day's results page, trying the results sources in a fixed
// order with retries. Safe to call from several threads: FetchKQXSHTML calls
// run one after another, FetchFromSource calls at the same time (the days of a
// batch and the sources of a day are asked together). Each call makes its own
// HTTP client on the calling thread and runs a local event loop there, so it
// works on pool threads without an event loop of their own.
//
// A source whose attempts timed out kStallTimeouts times since ResetStalls
// has stopped answering: it is not asked again until the next ResetStalls,
// so a silent server costs one time-out per update instead of one per day.
//
// Only a whole answer counts: a body cut short (closed or reset connection,
// fewer bytes than declared, a chunked body without its end), a body that does
// not decompress, a body over kMaxBodyBytes after decompression, or an answer
// that takes longer than TimeoutMs from request to last byte is a failed
// attempt. Memory stays bounded whatever a source sends.
class TKQXSFetcher {
public:
    static constexpr int kSourceCount = 3;
    static constexpr qint64 kMaxBodyBytes = 5 * 1024 * 1024;
    static constexpr int kStallTimeouts = 2;
    // Base addresses (scheme and host, optionally a port) of the three sources.
    static const std::array<QString, kSourceCount>& DefaultSources();

    TKQXSFetcher();
    ~TKQXSFetcher();
    TKQXSFetcher(const TKQXSFetcher&) = delete;
    TKQXSFetcher& operator=(const TKQXSFetcher&) = delete;

    int TimeoutMs() const { return m_timeoutMs; }
    void setTimeoutMs(int value) { m_timeoutMs = value; }
    int RetryCount() const { return m_retryCount; }
    void setRetryCount(int value) { m_retryCount = value; }
    int RetryDelayMs() const { return m_retryDelayMs; }
    void setRetryDelayMs(int value) { m_retryDelayMs = value; }

    QString SourceBase(int index) const;
    // A trailing "/" of the base is dropped. A base that is not an http:// or
    // https:// address is kept (so that saving the settings writes it back as
    // it was) but never asked; the result is then false.
    bool setSourceBase(int index, const QString& base);
    bool SourceUsable(int index) const;
    // True when the address is an http:// or https:// address with a host.
    static bool IsWebAddress(const QString& base);
    // A redirect the fetcher refuses: from https to plain http.
    static bool IsDowngrade(const QUrl& from, const QUrl& to);
    // A redirect the fetcher refuses too: to another host name (whatever
    // address it stands for) or another port than the source's, so that a
    // source cannot send the program to any machine, those of the local
    // network included. Names are compared without regard to case; a port
    // left out and the scheme's own port are the same.
    static bool IsOtherHost(const QUrl& from, const QUrl& to);
    // Why a redirect from the source's address to `to` is refused, with the
    // target; empty when it is followed.
    static QString RedirectProblem(const QUrl& from, const QUrl& to);

    // Replaces the pause between attempts (default: sleeping on the calling
    // thread); tests record the pauses instead of waiting.
    void setSleep(std::function<void(int ms)> sleep);
    // A check of a whole answer's text: a non-empty result (the problem) fails
    // the attempt like a cut connection. Empty: every text is taken.
    void setPageCheck(std::function<QString(const QString& page)> check);
    // While the flag is true a download in flight is aborted, pauses end and no
    // further attempt starts. Used when the owner goes away mid-update.
    void setAbortFlag(const std::atomic<bool>* abort) { m_abort = abort; }

    // The page of that day from the first source that delivers one; throws
    // TFetchError carrying the last error when every source fails.
    QString FetchKQXSHTML(DayNumber date);

    // What one source gave for a day, after all its attempts.
    struct SourceAnswer {
        QString page;            // the whole page; empty when the source failed
        QString error;           // why it failed
        bool answered = false;   // some attempt got an HTTP answer
        bool notFound = false;   // its last attempt was answered "not found" (404 or 410)
        bool stalled = false;    // the source has stopped answering (see SourceStalled)
        bool stoppedNow = false; // this call's time-out was the one that stopped it
        bool delivered() const { return !page.isEmpty(); }
    };
    // The page of that day from one source (index 0..2), every attempt on it
    // included; never throws. Calls may run at the same time.
    SourceAnswer FetchFromSource(DayNumber date, int index);

    // Whether the source's attempts timed out kStallTimeouts times since the
    // last ResetStalls; such a source is not asked.
    bool SourceStalled(int index) const;
    // Forgets the time-outs: each update starts with every source answering.
    void ResetStalls();

    QString BuildSourceURL(DayNumber date, int index) const;

private:
    struct AttemptOutcome;
    QString DownloadWithRetry(const QString& address, int source, SourceAnswer& answer);
    SourceAnswer AskSource(DayNumber date, int index);
    AttemptOutcome Get(const QString& address, int source) const;
    // Ends early when the fetcher is aborted or the source stops answering.
    void Pause(int ms, int source) const;
    bool Aborted() const { return m_abort && m_abort->load(); }
    void LogMessage(const QString& message) const;

    std::atomic<int> m_timeoutMs{30000};
    std::atomic<int> m_retryCount{3};
    std::atomic<int> m_retryDelayMs{2000};
    std::mutex m_callLock; // held for a whole FetchKQXSHTML call
    mutable std::mutex m_sourcesLock;
    std::array<QString, kSourceCount> m_sources;
    std::array<bool, kSourceCount> m_usable{true, true, true};
    std::function<void(int)> m_sleep;
    std::function<QString(const QString&)> m_pageCheck;
    const std::atomic<bool>* m_abort = nullptr;
    std::array<std::atomic<int>, kSourceCount> m_timeouts{};
    // Releases the HTTP clients of attempts cut off by their deadline.
    std::unique_ptr<QThread> m_reaper;
};
