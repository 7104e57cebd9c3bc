#pragma once

#include <QCalendarWidget>
#include <QDateEdit>
#include <QToolButton>
#include <gtest/gtest.h>

// A date picker's calendar names March 2025 and the weekdays in Vietnamese,
// while the picker itself keeps the default locale's formats.
inline void ExpectVietnameseCalendar(QDateEdit* picker) {
    QCalendarWidget* calendar = picker->calendarWidget();
    ASSERT_NE(calendar, nullptr);
    calendar->setCurrentPage(2025, 3);
    const auto* month =
        calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    ASSERT_NE(month, nullptr);
    EXPECT_EQ(month->text(), QStringLiteral("Tháng 3"));
    EXPECT_EQ(calendar->locale().dayName(1, QLocale::ShortFormat), QStringLiteral("Th 2"));
    EXPECT_EQ(calendar->locale().dayName(7, QLocale::ShortFormat), QStringLiteral("CN"));
    EXPECT_EQ(picker->locale(), QLocale());
}
