#include "BoxMessageSink.h"

#include <QApplication>
#include <QMessageBox>

void BoxMessageSink::showMessage(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, m_parent);
    box.exec();
}
