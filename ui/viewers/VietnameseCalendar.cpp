/*
 * Sets a Vietnamese locale on a date edit's popup calendar alone.
 */
#include "ui/viewers/VietnameseCalendar.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QLocale>

void UseVietnameseCalendar(QDateEdit* picker) {
    // Has to come first: without the popup, calendarWidget() returns null.
    picker->setCalendarPopup(true);
    picker->calendarWidget()->setLocale(QLocale(QLocale::Vietnamese, QLocale::Vietnam));
}
