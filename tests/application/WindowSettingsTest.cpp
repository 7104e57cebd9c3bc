// The main window's own state in section "Window" of the settings file.
#include "application/WindowSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(WindowSettings, TheSizeComesBackAndASameSizeLeavesTheFileAlone) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KQXSUpdater.ini"));
    EXPECT_EQ(LoadWindowSize(path), std::nullopt);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            "[ThongKe]\r\nSoLoTren1Bo=3\r\n[Window]\r\nThongKeWidth=0\r\nThongKeHeight=700\r\n");
    }
    EXPECT_EQ(LoadWindowSize(path), std::nullopt); // no positive size
    ASSERT_TRUE(SaveWindowSize(path, QSize(1300, 800)));
    EXPECT_EQ(LoadWindowSize(path), QSize(1300, 800));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    file.close();
    EXPECT_TRUE(saved.startsWith("[ThongKe]\r\nSoLoTren1Bo=3\r\n")) << saved.toStdString();
    // The same size again, as a hand wrote it: the file is not written.
    QByteArray byHand = saved;
    byHand.replace("ThongKeWidth=1300", "ThongKeWidth = 1300");
    ASSERT_NE(byHand, saved);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(byHand);
    file.close();
    EXPECT_TRUE(SaveWindowSize(path, QSize(1300, 800)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), byHand);
}

TEST(WindowSettings, TheFirstSizeIsThreeQuartersOfTheScreenOrTheDefault) {
    struct Case {
        QSize available, expected;
    };
    const Case cases[] = {
        {{1920, 1040}, {1440, 780}},
        {{1093, 582}, {1036, 725}}, // 1366 × 768 at 125 %: the default, cut later to the room
        {{2560, 900}, {1920, 725}},
        {{}, {1036, 725}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FirstWindowSize(c.available, {1036, 725}), c.expected) << c.available.width();
}
