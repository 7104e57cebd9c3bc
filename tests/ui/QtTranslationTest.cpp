// Qt's own texts in Vietnamese, from the translation built with the program.
#include "ui/viewers/QtTranslation.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <gtest/gtest.h>

TEST(QtTranslation, MessageBoxesAndTheFileDialogSpeakVietnamese) {
    // Built beside the test programs, as beside the program.
    ASSERT_TRUE(QtTranslation::Install(*qApp));

    QMessageBox box(QMessageBox::Information, QStringLiteral("Phần Mềm Quenmor"),
                    QStringLiteral("Đã copy vào clipboard thành công!"), QMessageBox::Ok);
    EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QStringLiteral("Đồng ý"));
    QDialogButtonBox buttons(QDialogButtonBox::Save | QDialogButtonBox::Cancel |
                             QDialogButtonBox::Open | QDialogButtonBox::Yes | QDialogButtonBox::No);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Save)->text(), QStringLiteral("Lưu"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Hủy"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Open)->text(), QStringLiteral("Mở"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Yes)->text(), QStringLiteral("&Có"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::No)->text(), QStringLiteral("&Không"));

    // Qt's own save dialog, as the grids' "save" asks for a file name.
    QFileDialog dialog(nullptr, QStringLiteral("Lưu"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    QStringList labels;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        labels << label->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("Tìm trong:"))) << labels.join('|').toStdString();
    EXPECT_TRUE(labels.contains(QStringLiteral("Tên &tệp:"))) << labels.join('|').toStdString();
    EXPECT_TRUE(labels.contains(QStringLiteral("Loại tệp:"))) << labels.join('|').toStdString();
    QStringList texts;
    for (const QPushButton* button : dialog.findChildren<QPushButton*>())
        texts << button->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("&Lưu"))) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Hủy"))) << texts.join('|').toStdString();
}

namespace {
// The texts of the context menu `edit` opens (without their shortcuts), read while it is open (a
// spin box runs its menu in a loop of its own) and then closed.
QStringList ContextMenuTexts(QWidget& edit) {
    QStringList texts;
    QTimer look;
    look.setInterval(10);
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        look.stop();
        for (const QAction* action : menu->actions())
            if (!action->isSeparator())
                texts << action->text().section(u'\t', 0, 0); // without its shortcut
        menu->close();
    });
    look.start();
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5),
                            edit.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&edit, &event);
    // A menu that popped up without a loop of its own is read from here.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !texts.isEmpty(); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 5000));
    return texts;
}
} // namespace

// The edit menus of the window's inputs speak Vietnamese too.
TEST(QtTranslation, TheEditMenusOfSpinBoxesAndLineEditsSpeakVietnamese) {
    ASSERT_TRUE(QtTranslation::Install(*qApp));
    const QStringList vietnamese = {QStringLiteral("&Hoàn tác"),   QStringLiteral("&Làm lại"),
                                    QStringLiteral("&Cắt"),        QStringLiteral("&Sao chép"),
                                    QStringLiteral("&Dán"),        QStringLiteral("Xoá"),
                                    QStringLiteral("Chọn tất cả"), QStringLiteral("&Chọn tất cả"),
                                    QStringLiteral("&Tăng lên"),   QStringLiteral("&Giảm xuống")};
    QWidget window;
    auto* spin = new QSpinBox(&window);
    spin->setRange(0, 100);
    spin->setValue(50);
    auto* line = new QLineEdit(QStringLiteral("30"), &window);
    line->move(0, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const QStringList spinTexts = ContextMenuTexts(*spin);
    EXPECT_TRUE(spinTexts.contains(QStringLiteral("&Tăng lên")))
        << spinTexts.join('|').toStdString();
    EXPECT_TRUE(spinTexts.contains(QStringLiteral("&Giảm xuống")))
        << spinTexts.join('|').toStdString();
    EXPECT_TRUE(spinTexts.contains(QStringLiteral("&Chọn tất cả")))
        << spinTexts.join('|').toStdString();
    const QStringList lineTexts = ContextMenuTexts(*line);
    EXPECT_TRUE(lineTexts.contains(QStringLiteral("&Sao chép")))
        << lineTexts.join('|').toStdString();
    for (const QStringList& texts : {spinTexts, lineTexts})
        for (const QString& text : texts)
            EXPECT_TRUE(vietnamese.contains(text)) << text.toStdString();
}
