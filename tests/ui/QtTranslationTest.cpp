// Qt's own texts in Vietnamese, from the translation built with the program.
#include "ui/viewers/QtTranslation.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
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
