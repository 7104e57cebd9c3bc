/*
 * Compares the clock with the publication time: for 18:45, 18:44 gives yesterday, while 18:45 and
 * 19:00 give today.
 */
#include "core/PublicationTime.h"

DayNumber LatestPublishedDay(const QDateTime& now, int hour, int minute) {
    const DayNumber today = DayNumberFromDate(now.date());
    const QTime time = now.time();
    const bool published = time.hour() > hour || (time.hour() == hour && time.minute() >= minute);
    return published ? today : today - 1;
}
