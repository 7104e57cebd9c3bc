#include "tests/update/LogCapture.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Deliveries of the update task go through the application object.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    LogCapture::install();
    return RUN_ALL_TESTS();
}
