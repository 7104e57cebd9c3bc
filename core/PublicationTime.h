#pragma once

#include "core/NgayText.h"

#include <QDateTime>

// The latest day whose draw may be published at `now`: today from the
// publication time on (hour:minute, local time like `now`), yesterday before
// it. A day after this one cannot have results yet, whatever a file says.
DayNumber LatestPublishedDay(const QDateTime& now, int hour = 18, int minute = 45);
