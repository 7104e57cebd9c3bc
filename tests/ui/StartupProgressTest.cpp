// The small window of the start-up update on its own, without a wait.
#include "ui/main/TfrmCapNhat.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {
template <class T> T* Part(const TfrmCapNhat& window, const char* name) {
    T* part = window.findChild<T*>(QLatin1String(name));
    EXPECT_NE(part, nullptr) << name;
    return part;
}
} // namespace

TEST(StartupProgress, SaysWhatItDoesAndCountsTheDays) {
    TfrmCapNhat window(QLocale(QLocale::Vietnamese, QLocale::Vietnam));
    auto* bar = Part<QProgressBar>(window, "pbCapNhat");
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Cập nhật kết quả xổ số"));
    EXPECT_EQ(Part<QLabel>(window, "lblCapNhat")->text(),
              QStringLiteral("Đang cập nhật kết quả xổ số mới…"));
    // Before the first report the number of missing days is not known yet.
    EXPECT_EQ(window.statusText(), QStringLiteral("Đang tìm các ngày còn thiếu…"));
    EXPECT_EQ(bar->maximum(), 0);

    struct Case {
        int processed, total;
        const char* text;
        int value, maximum;
    };
    // Until the first days are done the bar moves as a busy bar (no maximum).
    for (const Case& c : {Case{0, 1234, "Đã xử lý 0/1.234 ngày", 0, 0},
                          Case{5, 1234, "Đã xử lý 5/1.234 ngày", 5, 1234},
                          Case{1234, 1234, "Đã xử lý 1.234/1.234 ngày", 1234, 1234},
                          Case{9, 3, "Đã xử lý 3/3 ngày", 3, 3},
                          Case{0, 0, "Đang tìm các ngày còn thiếu…", 0, 0}}) {
        window.setProgress(c.processed, c.total);
        EXPECT_EQ(window.statusText(), QString::fromUtf8(c.text));
        EXPECT_EQ(bar->maximum(), c.maximum);
        if (c.maximum > 0) {
            EXPECT_EQ(bar->value(), c.value);
        }
    }
}

TEST(StartupProgress, TheButtonAsksOnceToEndTheWait) {
    TfrmCapNhat window;
    window.show();
    QSignalSpy skip(&window, &TfrmCapNhat::skipRequested);
    auto* button = Part<QPushButton>(window, "btnBoQua");
    EXPECT_EQ(button->text(), QStringLiteral("Bỏ qua cập nhật"));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(skip.count(), 1);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(Part<QLabel>(window, "lblCapNhat")->text(), QStringLiteral("Đang dừng cập nhật…"));
    window.close(); // the title bar's close after the click asks nothing more
    EXPECT_EQ(skip.count(), 1);
}

TEST(StartupProgress, ClosingTheWindowMeansTheSame) {
    TfrmCapNhat window;
    window.show();
    QSignalSpy skip(&window, &TfrmCapNhat::skipRequested);
    window.close();
    EXPECT_EQ(skip.count(), 1);
}
