#pragma once

#include "core/KQXSRecord.h"
#include "engine/SetMeasures.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

// The set frequency window's two computations, over the list of every loaded
// day: the appearance count of a set on one date and its measures over a range
// of calendar dates, plus the two look-ups that keep the window's date range
// and day count in step. The measures are the engine's (RunTracker): only the
// days taken and the matching of prizes differ from a statistics run.
//
// Borrows the list (it must outlive this object and not change meanwhile) and
// indexes it by date once, so a date is found by binary search, never by a scan.
// Days without a date (NgayDate <= 0) are not stored draws of any date.
class TTanSuatMeasures {
public:
    explicit TTanSuatMeasures(const std::vector<TKQXSRecord>& days);

    const std::vector<TKQXSRecord>& days() const { return m_days; }

    // Appearances of the set's pieces among the prizes of the first stored day
    // of that date (list order); -1 when no draw of that date is stored. The set
    // text is as typed: spaces dropped, split at ",", empty pieces skipped, a
    // piece given twice counts twice; a piece matches a prize's last two
    // characters as text.
    int32_t CountSetOnDate(const QString& boLo, DayNumber date) const;
    // The same with the set already split (SplitBoLo), for walks over many dates.
    int32_t CountPiecesOnDate(const QStringList& pieces, DayNumber date) const;

    // The measures over the dates start .. end (both included), oldest first,
    // skipping dates without a stored draw; all 0 when the range holds none.
    SetMeasures CalculateDetailedStats(const QString& boLo, DayNumber start, DayNumber end,
                                       int32_t threshold) const;

    // Stored draws dated start .. end, both included.
    int32_t CountDrawsInRange(DayNumber start, DayNumber end) const;

    // The date of the n-th most recent stored draw dated on or before end; the
    // oldest such draw when fewer exist; end itself when none exists or n <= 0.
    DayNumber FindStartDateByDrawCount(DayNumber end, int32_t n) const;

    // The set text split into its pieces as CountSetOnDate reads them.
    static QStringList SplitBoLo(const QString& boLo);
    // Appearances of the pieces among one day's prizes.
    static int32_t CountPiecesInDay(const QStringList& pieces, const TKQXSRecord& day);

private:
    struct DatedIndex {
        DayNumber date;
        int32_t index; // position in m_days
    };
    // First stored day of that date, or nullptr.
    const TKQXSRecord* findDay(DayNumber date) const;

    const std::vector<TKQXSRecord>& m_days;
    std::vector<DatedIndex> m_byDate; // dated days by date, then list order
};
