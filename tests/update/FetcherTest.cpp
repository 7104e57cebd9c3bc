/*
 * Runs the page fetcher against a local HTTP server whose handler scripts each answer, then checks
 * the text returned or the error thrown, the sources asked, the pauses and the log. Most tests
 * build a rig that points the three sources at one server, so the path of a request, not its host,
 * tells which source was meant. The rig records pauses instead of sleeping and empties the
 * captured log, which the tests share, so log checks belong after its construction. The remaining
 * tests drive a bare fetcher, or just its address and redirect rules.
 */
#include "tests/update/LogCapture.h"
#include "tests/update/TestHttpServer.h"
#include "tests/update/TestPages.h"
#include "update/TKQXSFetcher.h"
#include "update/TKQXSParser.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>

using namespace TestPages;
using Response = TestHttpServer::Response;

namespace {

// One-digit day and month, so the addresses show both spellings: source 1 gets ngay=5&thang=3, the
// other two the zero-padded 2024-03-05.
const DayNumber kDay = Day(2024, 3, 5);

// The body is also far under the 1000-character limit, yet the tests expect the status as the
// error: a bad status is reported ahead of a small body.
Response NotFound() {
    return {404, "Not Found", "<html>missing</html>"};
}
// Leaves the other Response fields at their defaults, so a test changes just the encoding, delay
// or kind of break it is about.
Response Ok(const QByteArray& body) {
    return {200, "OK", body};
}

// A fetcher pointed at the test server on all three sources, with the pauses
// recorded instead of slept.
struct FetcherRig {
    // retryCount is the number of attempts per source, the first one included: with 3, a failing
    // source is asked three times.
    explicit FetcherRig(TestHttpServer::Handler handler, int retryCount = 3)
        : server(std::move(handler)) {
        // Indexes run from 0 here, while SourceOfPath and the log count the sources from 1.
        for (int i = 0; i < TKQXSFetcher::kSourceCount; ++i)
            fetcher.setSourceBase(i, server.base());
        fetcher.setRetryCount(retryCount);
        // Nobody waits these 2000 ms; the value is there to be recognised in pauses and in the
        // log.
        fetcher.setRetryDelayMs(2000);
        // High enough that ordinary answers do not run into it; tests about time-outs set a lower
        // value after building the rig.
        fetcher.setTimeoutMs(10000);
        // One test calls the fetcher from pool threads, so the list is changed under a lock. The
        // callback keeps a pointer to the rig, which must therefore stay where it was built; the
        // mutex member already rules out copies.
        fetcher.setSleep([this](int ms) {
            std::lock_guard<std::mutex> guard(lock);
            pauses.append(ms);
        });
        // Tests count log lines exactly, so lines left by an earlier test or an earlier case of a
        // loop must go first.
        LogCapture::clear();
    }
    // One entry per request, so retries show up as repeats: {1, 1, 1, 2} means three requests to
    // source 1 and then one to source 2.
    QList<int> sourcesAsked() const {
        QList<int> sources;
        for (const QByteArray& path : server.paths())
            sources.append(SourceOfPath(path));
        return sources;
    }
    // Declared before the fetcher: it is built first and destroyed last, so the fetcher never
    // outlives the server it talks to.
    TestHttpServer server;
    TKQXSFetcher fetcher;
    std::mutex lock;
    QList<int> pauses;
};

// Returns the error text of a fetch that has to fail. If the fetch succeeds, the failure is
// recorded without ending the test, and the empty string then fails the caller's comparison too.
QString FailureOf(TKQXSFetcher& fetcher) {
    try {
        fetcher.FetchKQXSHTML(kDay);
    } catch (const KqxsError& e) {
        return e.message();
    }
    ADD_FAILURE() << "the fetch did not fail";
    return {};
}

} // namespace

TEST(FetcherTest, BuildsTheThreeAddressesOfADay) {
    TKQXSFetcher fetcher;
    // The slash at the end here and its absence in the next base must both give exactly one slash
    // before the path.
    fetcher.setSourceBase(0, QStringLiteral("https://one.example/"));
    fetcher.setSourceBase(1, QStringLiteral("https://two.example"));
    fetcher.setSourceBase(2, QStringLiteral("http://127.0.0.1:8080"));
    EXPECT_EQ(
        fetcher.BuildSourceURL(kDay, 0),
        "https://one.example/tra-cuu-ket-qua-xo-so.html?mien=2&thu=0&ngay=5&thang=3&nam=2024");
    EXPECT_EQ(fetcher.BuildSourceURL(kDay, 1), "https://two.example/xsmb-2024-03-05.html");
    EXPECT_EQ(fetcher.BuildSourceURL(kDay, 2), "http://127.0.0.1:8080/xsmb/2024-03-05.html");
    // Needs a fresh fetcher, because the calls above replaced the built-in base of the first
    // source in the other one.
    EXPECT_EQ(TKQXSFetcher().SourceBase(0), "https://www.minhngoc.net.vn");
}

TEST(FetcherTest, SendsTheBrowserHeadersAndAcceptsCompressedBodies) {
    const QByteArray page = PageFor(kDay);
    struct Case {
        Response::Encoding encoding;
        const char* name;
    };
    for (const Case c :
         {Case{Response::Encoding::Identity, "identity"}, Case{Response::Encoding::Gzip, "gzip"},
          Case{Response::Encoding::Deflate, "deflate"}}) {
        SCOPED_TRACE(c.name);
        // The handler refers to c, which is a copy made for this round; the rig is built inside
        // the loop so that it ends before that copy does.
        FetcherRig rig([&](const TestHttpServer::Request&) {
            Response r = Ok(page);
            r.encoding = c.encoding;
            return r;
        });
        EXPECT_EQ(rig.fetcher.FetchKQXSHTML(kDay), QString::fromUtf8(page));
        const auto requests = rig.server.requests();
        // Has to be fatal: requests[0] below would be out of range if nothing had arrived.
        ASSERT_EQ(requests.size(), 1);
        const auto& headers = requests[0].headers;
        EXPECT_EQ(headers.value("user-agent"),
                  "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like "
                  "Gecko) Chrome/120.0.0.0 Safari/537.36");
        EXPECT_EQ(headers.value("accept"),
                  "text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,*/*;q=0.8");
        EXPECT_EQ(headers.value("accept-language"), "vi-VN,vi;q=0.9,en;q=0.8");
        // Checked by content and not by equality, so the order of the codings and further ones do
        // not matter.
        EXPECT_TRUE(headers.value("accept-encoding").contains("gzip"));
        EXPECT_TRUE(headers.value("accept-encoding").contains("deflate"));
        EXPECT_TRUE(LogCapture::contains(
            QStringLiteral("[TKQXSFetcher] Successfully fetched from source 1")));
    }
}

TEST(FetcherTest, DecodesTheBodyAsUtf8WhateverTheAnswerDeclares) {
    const QByteArray page = PageFor(kDay);
    FetcherRig rig([&](const TestHttpServer::Request&) {
        Response r = Ok(page);
        r.contentType = "text/html; charset=iso-8859-1";
        return r;
    });
    // Read as ISO-8859-1, the two UTF-8 bytes of "à" and the three of "ộ" would become five
    // separate characters, and this search would find nothing.
    EXPECT_TRUE(rig.fetcher.FetchKQXSHTML(kDay).contains(QStringLiteral("Hà Nội")));
}

TEST(FetcherTest, RetriesEachSourceInOrderWithPausesOnlyBetweenAttempts) {
    const QByteArray page = PageFor(kDay);
    // Source 1 always fails, source 2 delivers: source 3 is never asked.
    FetcherRig rig([&](const TestHttpServer::Request& request) {
        return SourceOfPath(request.path) == 2 ? Ok(page) : NotFound();
    });
    EXPECT_EQ(rig.fetcher.FetchKQXSHTML(kDay), QString::fromUtf8(page));
    EXPECT_EQ(rig.sourcesAsked(), (QList<int>{1, 1, 1, 2}));
    // Three failed attempts give two pauses: none follows the third, because the fetcher moves on
    // to source 2 at once.
    EXPECT_EQ(rig.pauses, (QList<int>{2000, 2000}));
    // The attempt number starts again at 1 with each source, and the address shows which source
    // the line is about.
    EXPECT_EQ(
        LogCapture::startingWith(QStringLiteral("[TKQXSFetcher] Attempt ")),
        (QStringList{
            "[TKQXSFetcher] Attempt 1/3: Downloading " + rig.fetcher.BuildSourceURL(kDay, 0),
            "[TKQXSFetcher] Attempt 2/3: Downloading " + rig.fetcher.BuildSourceURL(kDay, 0),
            "[TKQXSFetcher] Attempt 3/3: Downloading " + rig.fetcher.BuildSourceURL(kDay, 0),
            "[TKQXSFetcher] Attempt 1/3: Downloading " + rig.fetcher.BuildSourceURL(kDay, 1)}));
    EXPECT_EQ(LogCapture::count(QStringLiteral("[TKQXSFetcher] HTTP Error: HTTP 404: Not Found")),
              3);
    EXPECT_EQ(LogCapture::count(QStringLiteral("[TKQXSFetcher] Waiting 2000 ms before retry...")),
              2);
    EXPECT_TRUE(LogCapture::contains(
        QStringLiteral("[TKQXSFetcher] Source 1 failed: Download failed after 3 attempts. Last "
                       "error: HTTP 404: Not Found")));
    EXPECT_TRUE(
        LogCapture::contains(QStringLiteral("[TKQXSFetcher] Successfully fetched from source 2")));
}

TEST(FetcherTest, AllSourcesFailingGiveTheNestedMessage) {
    FetcherRig rig([](const TestHttpServer::Request&) { return NotFound(); });
    // The message is built from the inside out: the HTTP status of the last attempt, wrapped by
    // the summary of its source, wrapped by the summary of all sources.
    EXPECT_EQ(FailureOf(rig.fetcher),
              "All 3 sources failed. Last error: Download failed after 3 attempts. Last error: "
              "HTTP 404: Not Found");
    EXPECT_EQ(rig.sourcesAsked(), (QList<int>{1, 1, 1, 2, 2, 2, 3, 3, 3}));
    // Two pauses between the three attempts of each source, none between sources: 3 x 2 = 6.
    EXPECT_EQ(rig.pauses.size(), 6);
}

TEST(FetcherTest, ABodyOfExactly1000CharactersIsTooSmall) {
    struct Case {
        int size;
        bool accepted;
    };
    for (const Case c : {Case{1000, false}, Case{1001, true}}) {
        SCOPED_TRACE(c.size);
        // A one-byte letter keeps the byte count in the log equal to the character count of the
        // returned text.
        const QByteArray body(c.size, 'a');
        FetcherRig rig([&](const TestHttpServer::Request&) { return Ok(body); }, 1);
        if (c.accepted) {
            EXPECT_EQ(rig.fetcher.FetchKQXSHTML(kDay).size(), 1001);
            EXPECT_TRUE(LogCapture::contains(
                QStringLiteral("[TKQXSFetcher] Download successful, size: 1001 bytes")));
        } else {
            // With one attempt per source, the small body is refused three times, hence the three
            // warnings counted below.
            EXPECT_EQ(FailureOf(rig.fetcher),
                      "All 3 sources failed. Last error: Download failed after 1 attempts. Last "
                      "error: Response too small: 1000 bytes");
            EXPECT_EQ(LogCapture::count(
                          QStringLiteral("[TKQXSFetcher] Warning: Response too small: 1000 bytes")),
                      3);
        }
    }
}

// A retry count of 0 would ask nothing at all: each source is still asked once.
TEST(FetcherTest, NoRetriesStillMeansOneAttemptPerSource) {
    // The 0 is raised to 1 before it is used, which is why the message says "after 1 attempts" and
    // not 0.
    FetcherRig rig([](const TestHttpServer::Request&) { return NotFound(); }, 0);
    EXPECT_EQ(FailureOf(rig.fetcher), "All 3 sources failed. Last error: Download failed after 1 "
                                      "attempts. Last error: HTTP 404: Not Found");
    EXPECT_EQ(rig.server.requests().size(), 3);
    EXPECT_TRUE(rig.pauses.isEmpty());
}

TEST(FetcherTest, ASlowAnswerTimesOutAndIsRetried) {
    const QByteArray page = PageFor(kDay);
    FetcherRig rig(
        [&](const TestHttpServer::Request& request) {
            Response r = Ok(page);
            if (SourceOfPath(request.path) == 1)
                r.delayMs = 5000;
            return r;
        },
        2);
    // Replaces the 10 seconds of the rig. Source 1 answers after 5000 ms, so both of its attempts
    // run out, while source 2 answers without delay.
    rig.fetcher.setTimeoutMs(200);
    EXPECT_EQ(rig.fetcher.FetchKQXSHTML(kDay), QString::fromUtf8(page));
    // Attempts that timed out still count here, since their requests had reached the server.
    EXPECT_EQ(rig.sourcesAsked(), (QList<int>{1, 1, 2}));
    // Expected once, because the line carries the attempt number: the second time-out is logged as
    // attempt 2.
    EXPECT_EQ(LogCapture::count(QStringLiteral(
                  "[TKQXSFetcher] Network error (attempt 1): Request timed out after 200 ms")),
              1);
    EXPECT_TRUE(LogCapture::contains(
        QStringLiteral("[TKQXSFetcher] Source 1 failed: Download failed after 2 attempts. Last "
                       "error: Request timed out after 200 ms")));
}

// However the server answers (header lines without end here), an attempt ends
// within the time-out and a second: one deadline from the request to the
// last byte.
TEST(FetcherTest, AFloodOfHeaderLinesEndsWithinTheTimeout) {
    FetcherRig rig(
        [](const TestHttpServer::Request&) {
            Response r = Ok("");
            r.breakAs = Response::Break::HeaderFlood;
            return r;
        },
        1);
    rig.fetcher.setTimeoutMs(1000);
    QElapsedTimer took;
    took.start();
    // Asks the first source alone. Here a failure comes back in the answer instead of as an
    // exception, so no catch is needed.
    const TKQXSFetcher::SourceAnswer answer = rig.fetcher.FetchFromSource(kDay, 0);
    const qint64 ms = took.elapsed();
    std::cout << "one attempt against a header flood with TimeoutMs=1000: " << ms << " ms\n";
    EXPECT_FALSE(answer.delivered());
    // The 1000 ms time-out plus the one second allowed on top.
    EXPECT_LT(ms, 2000);
    // Proves that the flood took place; an attempt that failed early for another reason would pass
    // the time check as well.
    EXPECT_GT(rig.server.endlessBytesSent(), 0);
}

namespace {

// Whether `done` became true within `bound` ms, asked every 10 ms.
bool WaitFor(const std::function<bool()>& done, int bound) {
    QElapsedTimer waited;
    waited.start();
    // The condition is asked before the clock, so something already done counts even with a bound
    // of 0. The last sleep can carry the wait about 10 ms past the bound.
    while (!done()) {
        if (waited.elapsed() > bound)
            return false;
        QThread::msleep(10);
    }
    return true;
}

} // namespace

// After attempts cut off in a flood of header lines the fetcher still goes
// at once: it does not wait the seconds Qt takes to release their clients.
TEST(FetcherTest, AFetcherGoesPromptlyAfterAHeaderFlood) {
    TestHttpServer server([](const TestHttpServer::Request&) {
        Response r = Ok("");
        r.breakAs = Response::Break::HeaderFlood;
        return r;
    });
    // Held by pointer so that the test decides when the destructor runs and can time it.
    auto fetcher = std::make_unique<TKQXSFetcher>();
    fetcher->setSourceBase(0, server.base());
    // Two attempts, so that more than one cut-off request is behind the fetcher when it is
    // destroyed.
    fetcher->setRetryCount(2);
    fetcher->setSleep([](int) {});
    fetcher->setTimeoutMs(1000);
    EXPECT_FALSE(fetcher->FetchFromSource(kDay, 0).delivered());
    ASSERT_GT(server.endlessBytesSent(), 0);
    QElapsedTimer took;
    took.start();
    // Written by the destroying thread and polled by this one, so a plain bool would be a data
    // race.
    std::atomic<bool> gone{false};
    // The destructor runs on its own thread so that this one can judge the 5000 ms bound while it
    // is still busy.
    std::thread destroyer([&] {
        fetcher.reset();
        gone = true;
    });
    const bool prompt = WaitFor([&] { return gone.load(); }, 5000);
    std::cout << "releasing the fetcher after a header flood: " << took.elapsed() << " ms\n";
    // Must come before the end of the scope: destroying a joinable std::thread ends the process,
    // and the lambda uses locals of this test. A slow destructor is waited for here, so the
    // failure text below gives its full time.
    destroyer.join();
    EXPECT_TRUE(prompt) << "the fetcher took " << took.elapsed() << " ms to go";
}

TEST(FetcherTest, AnUnreachableServerIsNotRetried) {
    TKQXSFetcher fetcher;
    const QString closed = QStringLiteral("http://127.0.0.1:%1").arg(TestHttpServer::closedPort());
    for (int i = 0; i < TKQXSFetcher::kSourceCount; ++i)
        fetcher.setSourceBase(i, closed);
    QList<int> pauses;
    fetcher.setSleep([&](int ms) { pauses.append(ms); });
    LogCapture::clear();
    try {
        fetcher.FetchKQXSHTML(kDay);
        FAIL() << "the fetch did not fail";
    } catch (const TFetchError& e) {
        EXPECT_TRUE(e.noSourceAnswered());
        EXPECT_TRUE(e.message().startsWith(
            QStringLiteral("All 3 sources failed. Last error: Download failed after 1 attempts. "
                           "Last error: ")))
            << e.message().toStdString();
    }
    EXPECT_TRUE(pauses.isEmpty());
    // No request reaches the server here, so the logged attempts stand in for a request count: one
    // per source.
    EXPECT_EQ(LogCapture::startingWith(QStringLiteral("[TKQXSFetcher] Attempt ")).size(), 3);
}

TEST(FetcherTest, AnHttpAnswerIsNotTakenForAMissingNetwork) {
    FetcherRig rig([](const TestHttpServer::Request&) { return NotFound(); }, 1);
    try {
        rig.fetcher.FetchKQXSHTML(kDay);
        FAIL() << "the fetch did not fail";
    } catch (const TFetchError& e) {
        // A 404 shows that a server was reached, so the flag stays false although all the sources
        // failed.
        EXPECT_FALSE(e.noSourceAnswered());
    }
}

TEST(FetcherTest, ConcurrentCallsDownloadOneAtATime) {
    FetcherRig rig([](const TestHttpServer::Request& request) {
        Response r = Ok(PageFor(DayOfPath(request.path)));
        // Keeps a request open long enough that a second one let through at the same time would
        // overlap it and raise maxInFlight to 2.
        r.delayMs = 100;
        return r;
    });
    // A different day for each call, so a page handed to the wrong caller would show.
    const DayNumber other = kDay + 1;
    QFuture<QString> first = QtConcurrent::run([&] { return rig.fetcher.FetchKQXSHTML(kDay); });
    QFuture<QString> second = QtConcurrent::run([&] { return rig.fetcher.FetchKQXSHTML(other); });
    // result() blocks until its call is over, so both downloads have ended before the server's
    // counters are read.
    EXPECT_EQ(first.result(), QString::fromUtf8(PageFor(kDay)));
    EXPECT_EQ(second.result(), QString::fromUtf8(PageFor(other)));
    EXPECT_EQ(rig.server.requests().size(), 2);
    EXPECT_EQ(rig.server.maxInFlight(), 1);
}

// Every answer that is not whole, or too big, or too slow fails its attempt:
// the page is never handed on, however much of it arrived.
TEST(FetcherTest, OnlyWholeAnswersAreAccepted) {
    using Break = Response::Break;
    const QByteArray page = PageFor(kDay);
    // Just after the first digit of the last prize: a page that looks whole.
    const int lastPrizeFirstDigit =
        static_cast<int>(page.lastIndexOf(PrizesOf(kDay)[kPrizeCount - 1].toUtf8())) + 1;
    // The 64 MiB of spaces compress to very little but unpack far beyond the limit of 5242880
    // bytes. The page in front is whole, so a fetcher that kept only the beginning would wrongly
    // look successful.
    QByteArray bomb = page + QByteArray(64 * 1024 * 1024, ' ');
    bomb = TestHttpServer::gzip(bomb);
    struct Case {
        const char* name;
        // Applied to a fresh copy of the good answer on each request, so a case states only what
        // is wrong with it.
        std::function<void(Response&)> make;
        const char* error; // start of the last error
        // What ends the endless body must be its size, however slow the
        // machine (a sanitizer build reads it far slower).
        int timeoutMs = 300;
    };
    const Case cases[] = {
        {"cut mid-body",
         [&](Response& r) {
             r.breakAs = Break::CutShort;
             r.cutAt = static_cast<int>(page.size() / 2);
         },
         ""},
        {"cut after the last prize's first digit",
         [&](Response& r) {
             r.breakAs = Break::CutShort;
             r.cutAt = lastPrizeFirstDigit;
         },
         ""},
        {"reset",
         [&](Response& r) {
             r.breakAs = Break::Reset;
             r.cutAt = lastPrizeFirstDigit;
         },
         ""},
        {"chunked stop",
         [&](Response& r) {
             r.breakAs = Break::ChunkedStop;
             r.cutAt = lastPrizeFirstDigit;
         },
         ""},
        {"gzip bomb",
         [&](Response& r) {
             r.body = bomb;
             r.rawContentEncoding = "gzip";
         },
         // Qt's own check against compression bombs may end it first.
         ""},
        {"broken gzip",
         [&](Response& r) {
             // The length of 10 must be given, since the literal holds zero bytes at which a C
             // string would end. It is a gzip header followed by plain HTML, so unpacking starts
             // and then fails.
             r.body = QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10) + page;
             r.rawContentEncoding = "gzip";
         },
         ""},
        {"endless body", [&](Response& r) { r.breakAs = Break::Endless; },
         "Response too large: more than 5242880 bytes", 60000},
        {"trickling body",
         [&](Response& r) {
             // Something arrives every 20 ms, so a limit on silence alone would not fire; only a
             // deadline over the whole attempt ends it at 300 ms.
             r.breakAs = Break::Trickle;
             r.trickleMs = 20;
         },
         "Request timed out after 300 ms"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FetcherRig rig(
            [&](const TestHttpServer::Request&) {
                Response r = Ok(page);
                c.make(r);
                return r;
            },
            1);
        rig.fetcher.setTimeoutMs(c.timeoutMs);
        // What the coordinator checks: Qt does not always report a chunked
        // answer that stops once the rest has arrived.
        rig.fetcher.setPageCheck(&TKQXSParser::CutShortProblem);
        const QString failure = FailureOf(rig.fetcher);
        const QString prefix = QStringLiteral("All 3 sources failed. Last error: Download failed "
                                              "after 1 attempts. Last error: ");
        EXPECT_TRUE(failure.startsWith(prefix + QLatin1String(c.error))) << failure.toStdString();
        // An empty error in the table accepts any text after the prefix, so this check makes sure
        // that there is some.
        EXPECT_GT(failure.size(), prefix.size()) << "the error names what went wrong";
        EXPECT_FALSE(LogCapture::contains(
            QStringLiteral("[TKQXSFetcher] Successfully fetched from source 1")));
        // Qt itself may send a request again when a connection closes early.
        EXPECT_GE(rig.server.requests().size(), 3);
    }
}

TEST(FetcherTest, FollowsRedirectsOnlyOnTheSourcesHost) {
    const QByteArray page = PageFor(kDay);
    FetcherRig rig(
        [&](const TestHttpServer::Request& request) {
            if (SourceOfPath(request.path) == 1) {
                Response r{302, "Found", "moved"};
                // A path without a host, which resolves against the address just asked and so
                // stays on the same server. It has the form of a source 3 address.
                r.location = "/xsmb/2024-03-05.html";
                return r;
            }
            return Ok(page);
        },
        1);
    EXPECT_EQ(rig.fetcher.FetchKQXSHTML(kDay), QString::fromUtf8(page));
    // The 3 is the redirected request, recognised by its path. Source 3 itself was not asked, and
    // the log below credits source 1.
    EXPECT_EQ(rig.sourcesAsked(), (QList<int>{1, 3}));
    EXPECT_TRUE(
        LogCapture::contains(QStringLiteral("[TKQXSFetcher] Successfully fetched from source 1")));
}

// "localhost" is the test server's own address under another name: a source
// may not send the program to another machine, and a name is all the fetcher
// can judge a machine by.
TEST(FetcherTest, ARedirectToAnotherHostFailsTheAttempt) {
    // The handler is needed to build the rig, but the port is known only afterwards. It is
    // captured by reference and set before the first fetch, so each request sees the real value.
    quint16 port = 0;
    FetcherRig rig(
        [&](const TestHttpServer::Request&) {
            Response r{302, "Found", "moved"};
            r.location = QStringLiteral("http://localhost:%1/elsewhere").arg(port).toLatin1();
            return r;
        },
        1);
    port = static_cast<quint16>(QUrl(rig.server.base()).port());
    const QString target = QStringLiteral("http://localhost:%1/elsewhere").arg(port);
    const QString failure = FailureOf(rig.fetcher);
    EXPECT_TRUE(failure.endsWith("Last error: Redirect to another host refused: " + target))
        << failure.toStdString();
    EXPECT_EQ(LogCapture::count("[TKQXSFetcher] Redirect to another host refused: " + target), 3);
    EXPECT_EQ(rig.sourcesAsked(), (QList<int>{1, 2, 3}));
    // The name leads back to this same server, so a redirect that was followed would have left its
    // path here.
    EXPECT_FALSE(rig.server.paths().contains("/elsewhere"));
}

TEST(FetcherTest, TheRedirectRuleKeepsToTheSourcesSchemeHostAndPort) {
    struct Case {
        const char* from;
        const char* to;
        const char* problem; // start of the refusal; empty: followed
    };
    const Case cases[] = {
        {"https://a.example/x", "https://a.example/y?z=1", ""},
        {"http://a.example/x", "https://a.example/x", ""},
        {"http://A.Example/x", "http://a.example./x", "Redirect to another host refused: "},
        {"http://A.Example/x", "http://a.EXAMPLE/y", ""},
        {"http://a.example/x", "http://a.example:80/y", ""},
        {"https://a.example:443/x", "https://a.example/y", ""},
        {"http://127.0.0.1:8080/x", "https://127.0.0.1:8080/y", ""},
        {"https://a.example/x", "http://a.example/x", "Redirect from https to http refused: "},
        {"HTTPS://a.example/x", "ftp://a.example/x", "Redirect from https to http refused: "},
        {"https://a.example/x", "https://b.example/", "Redirect to another host refused: "},
        {"http://127.0.0.1:8080/x", "http://localhost:8080/x",
         "Redirect to another host refused: "},
        {"http://a.example/x", "http://192.168.1.1/", "Redirect to another host refused: "},
        {"http://a.example/x", "http://a.example:8080/", "Redirect to another host refused: "},
        {"http://a.example:8080/x", "http://a.example/", "Redirect to another host refused: "},
        {"https://a.example/x", "http://b.example/", "Redirect from https to http refused: "},
    };
    for (const Case& c : cases) {
        const QString problem = TKQXSFetcher::RedirectProblem(QUrl(c.from), QUrl(c.to));
        const QString expected = QLatin1String(c.problem);
        if (expected.isEmpty())
            EXPECT_EQ(problem, QString()) << c.from << " -> " << c.to;
        else
            EXPECT_EQ(problem, expected + QUrl(c.to).toString()) << c.from << " -> " << c.to;
    }
}

// A reason text is the server's own: its escape and carriage-return characters
// would rewrite the terminal the error is printed on.
TEST(FetcherTest, ControlCharactersOfAReasonTextNeverReachTheLog) {
    FetcherRig rig(
        [](const TestHttpServer::Request&) {
            return Response{502, "Bad\x1b[2J\x1b[HGate\rway\x7f", "<html>down</html>"};
        },
        1);
    const QString failure = FailureOf(rig.fetcher);
    // Each control character becomes one question mark: two escapes, the carriage return and the
    // delete character give four. The printable rest of a sequence, such as [2J, stays.
    EXPECT_TRUE(failure.endsWith("Last error: HTTP 502: Bad?[2J?[HGate?way?"))
        << failure.toStdString();
    EXPECT_EQ(LogCapture::count("[TKQXSFetcher] HTTP Error: HTTP 502: Bad?[2J?[HGate?way?"), 3);
    // Looks through all captured lines, since the reason text is repeated in the summaries of the
    // sources and not just in the HTTP error line.
    for (const QString& line : LogCapture::lines())
        EXPECT_FALSE(line.contains(QChar(0x1b)) || line.contains(QChar(u'\r')))
            << line.toStdString();
}

TEST(FetcherTest, OnlyHttpAndHttpsSourcesAreUsable) {
    TKQXSFetcher fetcher;
    struct Case {
        const char* base;
        bool usable;
    };
    for (const Case c : {Case{"https://a.example", true}, Case{"http://127.0.0.1:8080/", true},
                         Case{"HTTP://A.EXAMPLE", true}, Case{"ftp://a.example", false},
                         Case{"file:///etc/passwd", false}, Case{"a.example", false},
                         Case{"", false}, Case{"https://", false}}) {
        // The cases share one fetcher, so the first refused base follows an accepted one: a
        // refusal must leave the source unusable and not keep the earlier address.
        EXPECT_EQ(fetcher.setSourceBase(0, QString::fromLatin1(c.base)), c.usable) << c.base;
        EXPECT_EQ(fetcher.SourceUsable(0), c.usable) << c.base;
    }
    // None usable: the fetch fails at once, as a machine without network does.
    for (int i = 0; i < TKQXSFetcher::kSourceCount; ++i)
        fetcher.setSourceBase(i, QStringLiteral("gopher://a.example"));
    try {
        fetcher.FetchKQXSHTML(kDay);
        FAIL() << "the fetch did not fail";
    } catch (const TFetchError& e) {
        // The whole message, without the "All 3 sources failed" wrapping, because no attempt was
        // made.
        EXPECT_EQ(e.message(), "No usable results source");
        EXPECT_TRUE(e.noSourceAnswered());
    }
}
