#include <QApplication>
#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>

// Suites that build windows run under QT_QPA_PLATFORM=offscreen and need a
// QApplication; the rest get by with a QCoreApplication.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<QCoreApplication> app;
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    return RUN_ALL_TESTS();
}
