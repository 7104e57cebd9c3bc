// Not a check: renders the main window before and after a run on a real
// history, for a person to look at. Runs only when KQXS_SHOT_DB (a results
// file) and KQXS_SHOT_DIR (where the PNGs go) are set.
#include "MainWindowFixture.h"

#include <QDir>
#include <QTest>

TEST(MainWindowShot, BeforeAndAfterARun) {
    const QString database = qEnvironmentVariable("KQXS_SHOT_DB");
    const QString outDir = qEnvironmentVariable("KQXS_SHOT_DIR");
    if (database.isEmpty() || outDir.isEmpty())
        GTEST_SKIP() << "KQXS_SHOT_DB and KQXS_SHOT_DIR are not set";
    QDir().mkpath(outDir);
    RecordingMessageSink messages;
    ThongKeOptions options;
    options.databasePath = database;
    options.settingsPath = QDir(outDir).filePath(QStringLiteral("KQXSUpdater.ini"));
    options.startupUpdate = false;
    // Skipping ruled-out subtrees ends even k = 7 within a second or two on a
    // real history: the full walk keeps the long run below going for the shot.
    options.fullWalk = true;
    TfrmThongKe window(messages, options);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(200);
    window.grab().save(QDir(outDir).filePath(QStringLiteral("main-before.png")));
    auto save = [&](const char* name) {
        window.grab().save(QDir(outDir).filePath(QLatin1String(name)));
    };
    window.btnThongKeClick(); // the defaults: k = 4 over 30 days
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isProcessing(); }, 600000));
    QTest::qWait(200);
    save("main-after.png");

    // A long run (k = 7), seen while it runs and after a stop.
    window.findChild<QLineEdit*>(QStringLiteral("edtSoLoTren1Bo"))->setText(QStringLiteral("7"));
    window.btnThongKeClick();
    QTest::qWait(2300);
    save("main-during.png");
    window.btnThongKeClick();
    QTest::qWait(200);
    save("main-stopped.png");
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join("|").toStdString();
}
