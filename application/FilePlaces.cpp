#include "application/FilePlaces.h"

#include "core/ArchiveImporter.h"
#include "core/KqxsError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

FilePlaceEnvironment FilePlaceEnvironment::current() {
    FilePlaceEnvironment environment;
    environment.programFolder = QCoreApplication::applicationDirPath();
    environment.xdgDataHome = qEnvironmentVariable("XDG_DATA_HOME");
    environment.home = qEnvironmentVariable("HOME");
    if (environment.home.isEmpty())
        environment.home = QDir::homePath();
    environment.folderTakesFiles = FolderTakesFiles;
    return environment;
}

bool FolderTakesFiles(const QString& folder) {
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".kqxs-probe-XXXXXX")));
    return probe.open(); // removed again when probe goes
}

FilePlaces ResolveFilePlaces(const FilePlaceEnvironment& environment) {
    FilePlaces places;
    const QDir program(environment.programFolder);
    const QString installedHistory = QDir::cleanPath(
        program.filePath(QStringLiteral("../share/kqxs/")) + QLatin1String(kHistoryFileName));
    const bool installed = QFileInfo(installedHistory).isFile();
    if (installed)
        places.history = installedHistory;

    if (!installed && environment.folderTakesFiles &&
        environment.folderTakesFiles(environment.programFolder)) {
        places.folder = program.absolutePath();
    } else {
        // The XDG rule: a relative $XDG_DATA_HOME is invalid and ignored.
        const QString dataHome =
            !environment.xdgDataHome.isEmpty() && QDir::isAbsolutePath(environment.xdgDataHome)
                ? environment.xdgDataHome
                : QDir(environment.home).filePath(QStringLiteral(".local/share"));
        places.folder = QDir::cleanPath(QDir(dataHome).filePath(QStringLiteral("kqxs")));
        places.userFolder = true;
    }
    const QDir folder(places.folder);
    places.database = folder.filePath(QStringLiteral("KQXS.db"));
    places.settings = folder.filePath(QStringLiteral("KQXSUpdater.ini"));
    places.log = folder.filePath(QStringLiteral("KQXSUpdater.log"));
    return places;
}

FilePlaces CurrentFilePlaces() {
    return ResolveFilePlaces(FilePlaceEnvironment::current());
}

void PrepareFilePlaces(const FilePlaces& places, bool makeDatabase) {
    if (!places.userFolder)
        return;
    if (!QDir().mkpath(places.folder))
        throw KqxsError(QStringLiteral("cannot make the folder %1").arg(places.folder));
    if (makeDatabase && !places.history.isEmpty() && !QFileInfo::exists(places.database))
        CreateDatabaseFromArchive(places.history, places.database);
}

FilePlaces ReadyFilePlaces(bool makeDatabase, QString* error) {
    const FilePlaces places = CurrentFilePlaces();
    try {
        PrepareFilePlaces(places, makeDatabase);
    } catch (const std::exception& e) {
        if (error)
            *error = ErrorMessage(e);
    }
    return places;
}
