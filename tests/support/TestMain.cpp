#include <QCoreApplication>
#include <gtest/gtest.h>

// For suites without windows: database connections and queued calls need an
// application object.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
