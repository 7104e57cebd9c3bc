/*
 * Writes a text to the clipboard and reads it back to confirm.
 */
#include "ui/viewers/ClipboardText.h"

#include "core/KqxsError.h"

#include <QClipboard>
#include <QGuiApplication>

void PutOnClipboard(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        throw KqxsError(QStringLiteral("không có clipboard"));
    clipboard->setText(text);
    // setText returns no result, so only reading back shows a refusal.
    if (clipboard->text() != text)
        throw KqxsError(QStringLiteral("clipboard không nhận nội dung"));
}
