/*
 * Collects the pages offered for one day and looks for a large enough group with equal prizes.
 * Each new page is compared with all earlier ones, and the first agreement is final: later offers
 * change nothing.
 */
#include "update/SourceAgreement.h"

#include <algorithm>

SourceAgreement::SourceAgreement(int needed) : m_needed(std::max(1, needed)) {}

int SourceAgreement::FirstDifference(const TKQXSRecord& a, const TKQXSRecord& b) {
    for (int p = 0; p < kPrizeCount; ++p)
        if (a.Prizes[static_cast<size_t>(p)] != b.Prizes[static_cast<size_t>(p)])
            return p;
    return -1;
}

QString SourceAgreement::Describe(const Disagreement& d) {
    return QStringLiteral("sources %1 and %2 differ at %3 (%4 / %5)")
        .arg(d.firstSource + 1)
        .arg(d.secondSource + 1)
        .arg(QLatin1String(kPrizeNames[static_cast<size_t>(d.prize)]), d.firstValue, d.secondValue);
}

bool SourceAgreement::offer(int source, const TKQXSRecord& record) {
    if (m_agreed)
        return true;
    // Equal pages form whole groups, so the new page and its matches are one. Offered A, B, A from
    // sources 0, 1, 2 with 2 needed, the third gives {2, 0} and agreement.
    std::vector<int> same{source};
    for (const Offered& earlier : m_offered) {
        const int prize = FirstDifference(earlier.record, record);
        if (prize < 0) {
            same.push_back(earlier.source);
            continue;
        }
        const auto p = static_cast<size_t>(prize);
        m_disagreements.push_back(
            {earlier.source, source, prize, earlier.record.Prizes[p], record.Prizes[p]});
    }
    m_offered.push_back({source, record});
    m_largestGroup = std::max(m_largestGroup, static_cast<int>(same.size()));
    if (static_cast<int>(same.size()) < m_needed)
        return false;
    // The new source stands first in the list; sorting turns {2, 0} into {0, 2}, the asking order.
    std::sort(same.begin(), same.end());
    m_agreeing = std::move(same);
    m_agreed = record;
    return true;
}
