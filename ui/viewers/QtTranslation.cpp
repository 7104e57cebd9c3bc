/*
 * Looks for the translation file in each folder in turn and stops at the first one that both loads
 * and installs.
 */
#include "ui/viewers/QtTranslation.h"

#include <QCoreApplication>
#include <QDir>
#include <QTranslator>

namespace QtTranslation {

QString FileName() {
    return QStringLiteral("qtbase_vi.qm");
}

QStringList Folders() {
    const QDir program(QCoreApplication::applicationDirPath());
    return {program.filePath(QStringLiteral("translations")),
            QDir::cleanPath(program.filePath(QStringLiteral("../share/kqxs/translations")))};
}

bool Install(QCoreApplication& app) {
    for (const QString& folder : Folders()) {
        // Qt keeps only a pointer to an installed translator, so the application owns it; one that
        // failed is deleted at once.
        auto* translator = new QTranslator(&app);
        if (translator->load(FileName(), folder) && QCoreApplication::installTranslator(translator))
            return true;
        delete translator;
    }
    return false;
}

} // namespace QtTranslation
