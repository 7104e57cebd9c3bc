/*
 * Each message gets its own box, built unshown by createBox and then run modally; the temporary
 * pointer destroys it once it is dismissed.
 */
#include "ui/main/BoxMessageSink.h"

#include <QApplication>
#include <QMessageBox>

void BoxMessageSink::showMessage(const QString& text) {
    createBox(text)->exec();
}

std::unique_ptr<QMessageBox> BoxMessageSink::createBox(const QString& text) const {
    return std::make_unique<QMessageBox>(QMessageBox::NoIcon,
                                         QApplication::applicationDisplayName(), text,
                                         QMessageBox::Ok, m_parent);
}
