// Where a window opens on screens large and small.
#include "ui/viewers/WindowFit.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {
// 1366 × 768 at 125 %: the room in device-independent pixels, a 40-pixel
// task bar at the bottom.
const QRect kLaptop(0, 0, 1093, 614 - 32);
const QRect kLarge(0, 0, 1920, 1040);
const QMargins kFrame(4, 30, 4, 4);
} // namespace

TEST(WindowFit, TheDefaultSizeWhereItFitsCentred) {
    const QRect placed = WindowFit::Placement({1036, 725}, {1040, 420}, kLarge, kFrame);
    EXPECT_EQ(placed.size(), QSize(1040, 725)); // never below the minimum
    EXPECT_NEAR(placed.center().x(), (4 + 1916) / 2, 1);
}

TEST(WindowFit, OnASmallScreenTheLargestSizeThatFitsFrameIncluded) {
    struct Case {
        QSize wanted, minimum;
    };
    for (const Case& c : {Case{{1036, 725}, {1040, 420}}, Case{{1203, 659}, {640, 360}},
                          Case{{1280, 820}, {900, 520}}, Case{{1055, 700}, {1055, 194}}}) {
        const QRect placed = WindowFit::Placement(c.wanted, c.minimum, kLaptop, kFrame);
        const QRect outer = placed.marginsAdded(kFrame);
        EXPECT_TRUE(kLaptop.contains(outer)) << c.wanted.width();
        // The title bar is on the screen and the window takes what there is.
        EXPECT_GE(outer.top(), kLaptop.top());
        EXPECT_EQ(placed.height(),
                  std::max(c.minimum.height(), std::min(c.wanted.height(), kLaptop.height() - 34)));
        EXPECT_EQ(placed.width(),
                  std::max(c.minimum.width(), std::min(c.wanted.width(), kLaptop.width() - 8)));
    }
}

TEST(WindowFit, AMinimumLargerThanTheScreenKeepsTheTitleBarOnIt) {
    const QRect placed = WindowFit::Placement({2000, 1500}, {1500, 900}, kLaptop, kFrame);
    EXPECT_EQ(placed.size(), QSize(1500, 900));
    EXPECT_EQ(placed.topLeft(), QPoint(4, 30));
}
