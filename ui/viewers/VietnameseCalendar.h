#pragma once

class QDateEdit;

// The date picker's calendar names months and weekdays in Vietnamese, as the
// rest of the interface speaks, whatever the system locale; the picker's own
// text keeps following the locale's number and date formats.
void UseVietnameseCalendar(QDateEdit* picker);
