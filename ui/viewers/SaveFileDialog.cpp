/*
 * Hands the request to Qt's static save dialog, which returns once the user has chosen or
 * cancelled.
 */
#include "ui/viewers/SaveFileDialog.h"

#include <QFileDialog>

QString QtSaveFileDialog::askSaveFileName(QWidget* parent, const QString& caption,
                                          const QString& suggestedPath, const QString& filter) {
    return QFileDialog::getSaveFileName(parent, caption, suggestedPath, filter);
}
