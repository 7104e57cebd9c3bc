// The secondary windows at their smallest size, the one a 1366 × 768 screen
// at 125 % leaves them: every button shows its whole text.
#include "ui/viewers/TfrmKQXS.h"
#include "ui/viewers/TfrmKiemDinh.h"
#include "ui/viewers/TfrmTanSuat.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Shrinks the window to its own minimum and compares each visible, labelled button's size hint
// with the size the layout gave it. A failed ASSERT returns from this helper only, so the caller
// still goes on to the next window.
void ExpectWholeButtonTexts(QWidget& window) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.resize(window.minimumSize());
    QApplication::processEvents(); // the layout's pending request
    ASSERT_EQ(window.size(), window.minimumSize());
    int buttons = 0;
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        // Hidden buttons are skipped, and a button without text has no text to cut off.
        if (!button->isVisible() || button->text().isEmpty())
            continue;
        ++buttons;
        EXPECT_LE(button->sizeHint().width(), button->width())
            << window.objectName().toStdString() << ": " << button->text().toStdString();
        EXPECT_LE(button->sizeHint().height(), button->height())
            << window.objectName().toStdString() << ": " << button->text().toStdString();
    }
    // Without this count a window where no button was found would pass unchecked.
    EXPECT_GT(buttons, 0) << window.objectName().toStdString();
}

} // namespace

TEST(ViewerMinimumSize, EveryButtonShowsItsWholeText) {
    RecordingMessageSink messages;
    // Factories let each window be built, tested and destroyed before the next one; messages is
    // declared first and outlives them all.
    const std::function<std::unique_ptr<QWidget>()> windows[] = {
        [&] { return std::make_unique<TfrmKiemDinh>(messages); },
        [&] { return std::make_unique<TfrmTanSuat>(messages); },
    };
    for (const auto& make : windows) {
        const std::unique_ptr<QWidget> window = make();
        ExpectWholeButtonTexts(*window);
    }
    EXPECT_TRUE(messages.messages.isEmpty());
}
