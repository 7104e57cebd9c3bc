#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;

// Qt's own texts (the buttons of message boxes and dialogs, the file
// dialog's labels) in Vietnamese, from the translation built with the
// program: Qt ships none for Vietnamese.
namespace QtTranslation {

// The translation file's name, "qtbase_vi.qm".
QString FileName();
// Where it is looked for: "translations" beside the program (the build
// folder), then the installed share folder beside the program's bin folder.
QStringList Folders();
// Loads the first file found and installs it on the application; false
// (Qt's English texts stay) when there is none.
bool Install(QCoreApplication& app);

} // namespace QtTranslation
