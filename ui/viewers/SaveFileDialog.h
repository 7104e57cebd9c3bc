#pragma once

#include <QString>

class QWidget;

// Asks the user where to save a file. The windows use Qt's file dialog; a
// test answers in its place, as MessageSink stands in for message boxes.
class SaveFileDialog {
public:
    virtual ~SaveFileDialog() = default;
    // The chosen path, or an empty text when the user cancelled.
    virtual QString askSaveFileName(QWidget* parent, const QString& caption,
                                    const QString& suggestedPath, const QString& filter) = 0;
};

// Qt's own save dialog.
class QtSaveFileDialog : public SaveFileDialog {
public:
    QString askSaveFileName(QWidget* parent, const QString& caption, const QString& suggestedPath,
                            const QString& filter) override;
};
