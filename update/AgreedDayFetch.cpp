/*
 * Downloads one day's page from several sources in waves and settles on a record once enough of
 * them match. AskTogether fetches a wave in parallel; its answers are then parsed, checked and
 * offered to a SourceAgreement one by one on the calling thread, in source order. What goes wrong
 * on the way is collected and becomes the failure text when no agreement is reached.
 */
#include "update/AgreedDayFetch.h"

#include "core/KqxsError.h"
#include "update/SourceAgreement.h"
#include "update/TKQXSFetcher.h"
#include "update/TKQXSParser.h"
#include "update/UpdateLog.h"

#include <QStringList>
#include <QThread>
#include <algorithm>
#include <memory>

namespace {

// Sources count from 0 in the code and from 1 in texts: {0, 2} becomes "1, 3".
QString SourceList(const std::vector<int>& sources) {
    QStringList names;
    for (int s : sources)
        names.append(QString::number(s + 1));
    return names.join(QStringLiteral(", "));
}

// Asks the sources at the same time, the first on the calling thread; each
// answer at its source's position.
std::vector<TKQXSFetcher::SourceAnswer> AskTogether(TKQXSFetcher& fetcher, DayNumber date,
                                                    const std::vector<int>& sources) {
    // Full size before a thread starts and not resized after, so each thread writes its own
    // element without a lock.
    std::vector<TKQXSFetcher::SourceAnswer> answers(sources.size());
    std::vector<std::unique_ptr<QThread>> others;
    for (size_t k = 1; k < sources.size(); ++k) {
        // `k` is captured by value because the loop moves it on while the thread runs.
        others.emplace_back(
            QThread::create([&, k] { answers[k] = fetcher.FetchFromSource(date, sources[k]); }));
        others.back()->start();
    }
    // The wave is empty when the sources left are all unusable or stalled.
    if (!sources.empty())
        answers[0] = fetcher.FetchFromSource(date, sources[0]);
    // The threads write into `answers`, so it cannot be returned before they have ended.
    for (const auto& thread : others)
        thread->wait();
    return answers;
}

} // namespace

DayFetchResult FetchAgreedDay(DayNumber date, TKQXSFetcher& fetcher, TKQXSParser& parser,
                              int needed, const std::function<void(const QString&)>& log) {
    DayFetchResult result;
    result.date = date;
    const QString day = LogDateText(date);
    SourceAgreement agreement(needed);
    QStringList problems;
    int accepted = 0;
    // The same floor of 1 that SourceAgreement applies, so `lacking` is at least 1 while there is
    // no agreement and each pass of the loop moves `next` on.
    const int wanted = std::max(1, needed);
    int next = 0;
    while (!agreement.agreed() && next < TKQXSFetcher::kSourceCount) {
        // As many sources as agreement still lacks, asked together.
        const int lacking = wanted - agreement.largestGroup();
        // With three sources and 2 needed, the first wave is 0 and 1. If their pages differ, the
        // largest group is 1, so one more is lacking and source 2 is asked. If both are refused, 2
        // are still lacking but only source 2 is left to ask.
        std::vector<int> wave;
        for (; next < TKQXSFetcher::kSourceCount && static_cast<int>(wave.size()) < lacking;
             ++next) {
            // Passed over without a problem text; if this leaves nobody to ask, the failure text
            // says so at the end.
            if (!fetcher.SourceUsable(next))
                continue;
            // Named in the failure text but not counted as asked, so everySourceNotFound() judges
            // only the sources that were really tried.
            if (fetcher.SourceStalled(next)) {
                problems.append(QStringLiteral("source %1: stopped answering").arg(next + 1));
                continue;
            }
            wave.push_back(next);
        }
        const std::vector<TKQXSFetcher::SourceAnswer> answers = AskTogether(fetcher, date, wave);
        for (size_t k = 0; k < wave.size(); ++k) {
            const int i = wave[k];
            const TKQXSFetcher::SourceAnswer& answer = answers[k];
            result.askedSources.push_back(i);
            if (answer.stoppedNow) {
                result.stoppedSources.push_back(i);
                log(QStringLiteral("Source %1 stopped answering; not asked for the remaining days")
                        .arg(i + 1));
            }
            // Cleared by an answer of any kind, even one that brought no page.
            if (answer.answered)
                result.noSourceAnswered = false;
            if (!answer.delivered()) {
                if (answer.notFound)
                    result.notFoundSources.push_back(i);
                problems.append(QStringLiteral("source %1: %2").arg(i + 1).arg(answer.error));
                continue;
            }
            QString problem;
            TKQXSRecord record;
            try {
                // The parser reports by exception, the full check by a text; both end in
                // `problem`, so one branch below refuses the page.
                record = parser.ParseHTML(answer.page, date);
                problem = TKQXSParser::FullCheckProblem(record);
            } catch (const std::exception& e) {
                problem = ErrorMessage(e);
            }
            if (!problem.isEmpty()) {
                log(QStringLiteral("Refused page for %1 from source %2: %3")
                        .arg(day)
                        .arg(i + 1)
                        .arg(problem));
                problems.append(
                    QStringLiteral("source %1: refused page: %2").arg(i + 1).arg(problem));
                continue;
            }
            // Counts pages that passed the check, so that the failure text can tell too few
            // matching pages from no good page at all.
            ++accepted;
            // One offer can add several disagreements, one for each earlier page that differs;
            // those from `before` on belong to this page.
            const size_t before = agreement.disagreements().size();
            // An offer raises the largest group by at most one, so agreement can come only with
            // the last answer of a wave.
            agreement.offer(i, record);
            for (size_t d = before; d < agreement.disagreements().size(); ++d) {
                const QString text = SourceAgreement::Describe(agreement.disagreements()[d]);
                log(QStringLiteral("Sources disagree on %1: %2").arg(day, text));
                problems.append(text);
                result.disagreed = true;
            }
        }
    }
    if (agreement.agreed()) {
        result.record = agreement.record();
        result.agreeingSources = agreement.agreeingSources();
        log(result.agreeingSources.size() == 1 ? QStringLiteral("Source %1 delivered %2")
                                                     .arg(result.agreeingSources[0] + 1)
                                                     .arg(day)
                                               : QStringLiteral("Sources %1 agree on %2")
                                                     .arg(SourceList(result.agreeingSources), day));
        return result;
    }
    // With 2 needed, one page accepted and the other sources failing, the text starts with "fewer
    // than 2 sources gave the same prizes", followed by each source's problem. After a
    // disagreement that line is left out, as the prefix below already gives the reason.
    if (result.askedSources.empty())
        problems.append(QStringLiteral("no usable results source"));
    else if (accepted > 0 && !result.disagreed)
        problems.prepend(QStringLiteral("fewer than %1 sources gave the same prizes").arg(needed));
    result.failure = result.disagreed ? QStringLiteral("sources disagree: ") +
                                            problems.join(QStringLiteral("; "))
                                      : problems.join(QStringLiteral("; "));
    log(QStringLiteral("Error processing date %1: %2").arg(day, result.failure));
    return result;
}
