#pragma once

#include "core/KQXSRecord.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>

// Pages and prizes in the layout the parser reads, made up per day.
namespace TestPages {

// The 27 prizes the test pages publish for a day (fixed digit counts, leading
// zeros possible).
std::array<QString, kPrizeCount> PrizesOf(DayNumber day);

// A whole page: filler, the special-prize cell, one "<div>prize</div>" per
// prize, the end marker, more filler. Well over 1000 characters.
QByteArray PageFor(const std::array<QString, kPrizeCount>& prizes);
inline QByteArray PageFor(DayNumber day) {
    return PageFor(PrizesOf(day));
}

// A page whose section is exactly these segments (joined by "</div>"),
// starting with the start marker and followed by the end marker.
QString PageWithSegments(const QStringList& segments);

// The day a request path of any of the three sources asks for, or 0.
DayNumber DayOfPath(const QByteArray& path);
// Which source (1..3) a request path belongs to, or 0.
int SourceOfPath(const QByteArray& path);

// A record of a day with the test prizes, for writing straight into a file.
TKQXSRecord RecordFor(DayNumber day);

// A fresh results file with the KQXS table at path.
void CreateDatabase(const QString& path);
void StoreDays(const QString& path, const QList<DayNumber>& days);
QStringList StoredDays(const QString& path);

DayNumber Day(int year, int month, int day);

} // namespace TestPages
