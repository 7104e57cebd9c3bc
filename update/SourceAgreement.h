#pragma once

#include "core/KQXSRecord.h"

#include <QString>
#include <optional>
#include <vector>

// Whether the pages the results sources gave for one day agree. A page can be
// whole and well formed and still be another day's (a box with yesterday's
// results above today's), so one page is not enough: a day counts as known
// once `needed` sources gave the same 27 prizes.
class SourceAgreement {
public:
    // Two pages that differ: the sources (0-based) and the first prize that
    // differs, with both values.
    struct Disagreement {
        int firstSource = 0;
        int secondSource = 0;
        int prize = 0; // index into kPrizeNames
        QString firstValue;
        QString secondValue;
    };

    // Needed sources below 1 count as 1.
    explicit SourceAgreement(int needed);

    // A source's page that passed the full check. Each earlier page it differs
    // from is a disagreement. True once `needed` pages agree.
    bool offer(int source, const TKQXSRecord& record);

    bool agreed() const { return m_agreed.has_value(); }
    // The prizes the sources agreed on, with the day of the last page offered.
    const TKQXSRecord& record() const { return *m_agreed; }
    // The sources that gave the agreed prizes, in the order they were asked.
    const std::vector<int>& agreeingSources() const { return m_agreeing; }
    const std::vector<Disagreement>& disagreements() const { return m_disagreements; }
    // The most pages offered so far that give the same prizes; 0 before any.
    int largestGroup() const { return m_largestGroup; }

    // The first prize (index) where the two records differ, or -1.
    static int FirstDifference(const TKQXSRecord& a, const TKQXSRecord& b);
    // "sources 1 and 2 differ at G1_1 (12345 / 54321)"
    static QString Describe(const Disagreement& d);

private:
    struct Offered {
        int source;
        TKQXSRecord record;
    };
    int m_needed;
    std::vector<Offered> m_offered;
    std::vector<Disagreement> m_disagreements;
    std::vector<int> m_agreeing;
    std::optional<TKQXSRecord> m_agreed;
    int m_largestGroup = 0;
};
