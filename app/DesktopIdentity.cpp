#include "app/DesktopIdentity.h"

#include <QApplication>
#include <QDir>
#include <QIcon>

void SetDesktopIdentity() {
    QGuiApplication::setDesktopFileName(QStringLiteral(KQXS_APP_ID));
    // PNG renderings of packaging/kqxs.svg at each size a desktop asks for:
    // Qt reads PNG on its own, SVG only through a plugin that may be missing.
    QIcon icon;
    const QDir icons(QStringLiteral(":/kqxs/icons"));
    for (const QString& name : icons.entryList(QDir::Files))
        icon.addFile(icons.filePath(name));
    QApplication::setWindowIcon(icon);
}
