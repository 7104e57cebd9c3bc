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
// prize, the end marker, more filler. Well over 1000 characters. Without a
// heading the page names no day.
QByteArray PageFor(const std::array<QString, kPrizeCount>& prizes, const QString& heading = {});
// The page a source serves for the day: its prizes under a heading that
// names it.
QByteArray PageFor(DayNumber day);

// A heading naming the day, in one of the forms results pages use ("ngày
// 17/12/2026", "17-12-2026", "Thứ năm, 17/12/2026"), chosen by the day.
QString HeadingFor(DayNumber day);

// A page with one results table per day, in this order, each under its
// heading and with its own prizes.
QByteArray PageWithTables(const QList<DayNumber>& days);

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
