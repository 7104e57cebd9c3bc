/*
 * Works out where the database, settings and log live, then makes those places usable. The
 * environment is read into a plain struct, ResolveFilePlaces turns it into paths by looking at the
 * disk, and PrepareFilePlaces makes folders, moves earlier files and creates the database, in that
 * order. The userFolder flag links the steps: while it is false, preparing and moving do nothing.
 */
#include "application/FilePlaces.h"

#include "core/ArchiveImporter.h"
#include "core/KqxsError.h"
#include "core/LogFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <optional>
#include <vector>

FilePlaceEnvironment FilePlaceEnvironment::current() {
    FilePlaceEnvironment environment;
    // Qt knows this folder only once a QCoreApplication exists, so the application object has to
    // be made before the places are asked for.
    environment.programFolder = QCoreApplication::applicationDirPath();
    environment.xdgDataHome = qEnvironmentVariable("XDG_DATA_HOME");
    environment.xdgConfigHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    environment.xdgStateHome = qEnvironmentVariable("XDG_STATE_HOME");
    environment.home = qEnvironmentVariable("HOME");
    if (environment.home.isEmpty())
        environment.home = QDir::homePath();
    environment.folderTakesFiles = FolderTakesFiles;
    return environment;
}

bool FolderTakesFiles(const QString& folder) {
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".kqxs-probe-XXXXXX")));
    // Opening creates a uniquely named file, so an existing file is never touched.
    return probe.open(); // removed again when probe goes
}

namespace {

constexpr const char* kSettingsName = "KQXSUpdater.ini";
constexpr const char* kLogName = "KQXSUpdater.log";

// The program's folder under an XDG base directory: the variable's value,
// or `fallback` under the home when it is empty or relative (the XDG rule:
// such a value is invalid and ignored).
QString XdgFolder(const QString& value, const QString& home, const char* fallback) {
    // With home /home/u and fallback .local/share, the value "data" is relative and gives
    // /home/u/.local/share/kqxs, while "/data" gives /data/kqxs.
    const QString base = !value.isEmpty() && QDir::isAbsolutePath(value)
                             ? value
                             : QDir(home).filePath(QLatin1String(fallback));
    return QDir::cleanPath(QDir(base).filePath(QStringLiteral("kqxs")));
}

// Moves `earlier` to `now` unless there is nothing to move or `now` is
// taken; what happened, for the log.
std::optional<QString> MoveEarlierFile(const QString& earlier, const QString& now) {
    // Both paths are the same when two XDG variables name one folder. Without this test the file
    // would be found to exist at its own target and be reported as left behind on every start.
    if (QDir::cleanPath(earlier) == QDir::cleanPath(now) || !QFileInfo::exists(earlier))
        return std::nullopt;
    if (QFileInfo::exists(now))
        return QStringLiteral("Left %1 where it is: %2 already exists").arg(earlier, now);
    // A rename never replaces a file; across file systems it copies the bytes.
    QFile file(earlier);
    if (!file.rename(now))
        return QStringLiteral("Cannot move %1 to %2 (%3); it stays where it is")
            .arg(earlier, now, file.errorString());
    return QStringLiteral("Moved %1 to %2").arg(earlier, now);
}

} // namespace

FilePlaces ResolveFilePlaces(const FilePlaceEnvironment& environment) {
    FilePlaces places;
    const QDir program(environment.programFolder);
    const QString installedHistory = QDir::cleanPath(
        program.filePath(QStringLiteral("../share/kqxs/")) + QLatin1String(kHistoryFileName));
    // For a program in /usr/bin this looks for the history in /usr/share/kqxs; finding that file
    // is the whole test for an installed copy.
    const bool installed = QFileInfo(installedHistory).isFile();
    if (installed)
        places.history = installedHistory;

    // The installed test comes first, so no probe file is made in a package's folder. An empty
    // folderTakesFiles function counts as a folder that takes no files.
    if (!installed && environment.folderTakesFiles &&
        environment.folderTakesFiles(environment.programFolder)) {
        places.folder = program.absolutePath();
        const QDir folder(places.folder);
        places.database = folder.filePath(QStringLiteral("KQXS.db"));
        places.settings = folder.filePath(QLatin1String(kSettingsName));
        places.log = folder.filePath(QLatin1String(kLogName));
        return places;
    }
    // Reached by an installed copy, or by one whose folder refuses files; in the second case
    // history stays empty.
    places.userFolder = true;
    places.folder = XdgFolder(environment.xdgDataHome, environment.home, ".local/share");
    places.database = QDir(places.folder).filePath(QStringLiteral("KQXS.db"));
    places.settings = QDir(XdgFolder(environment.xdgConfigHome, environment.home, ".config"))
                          .filePath(QLatin1String(kSettingsName));
    places.log = QDir(XdgFolder(environment.xdgStateHome, environment.home, ".local/state"))
                     .filePath(QLatin1String(kLogName));
    return places;
}

FilePlaces CurrentFilePlaces() {
    return ResolveFilePlaces(FilePlaceEnvironment::current());
}

void PrepareFilePlaces(const FilePlaces& places, bool makeDatabase) {
    if (!places.userFolder)
        return;
    // The folders come first because a rename does not create the folder it moves into.
    for (const QString& folder : {places.folder, QFileInfo(places.settings).absolutePath(),
                                  QFileInfo(places.log).absolutePath()})
        if (!QDir().mkpath(folder))
            throw KqxsError(QStringLiteral("không tạo được thư mục %1").arg(folder));
    MoveEarlierFiles(places);
    // An existing KQXS.db is kept as it is. Without a shipped history none is made here, even when
    // asked.
    if (makeDatabase && !places.history.isEmpty() && !QFileInfo::exists(places.database))
        CreateDatabaseFromArchive(places.history, places.database);
}

FilePlaces ReadyFilePlaces(bool makeDatabase, QString* error) {
    const FilePlaces places = CurrentFilePlaces();
    try {
        // The places are resolved before the try block, so a failure here still leaves complete
        // paths to return.
        PrepareFilePlaces(places, makeDatabase);
    } catch (const std::exception& e) {
        if (error)
            *error = ErrorMessage(e);
    }
    return places;
}

void MoveEarlierFiles(const FilePlaces& places) {
    if (!places.userFolder)
        return;
    const QDir earlier(places.folder);
    // The log first, so that the lines about the moves follow its own.
    std::vector<QString> said;
    for (const QString* now : {&places.log, &places.settings})
        if (std::optional<QString> line =
                MoveEarlierFile(earlier.filePath(QFileInfo(*now).fileName()), *now))
            said.push_back(*line);
    // Lines are written after both moves and share one time. A file left behind gives its line
    // again on each call, as the clash remains.
    const QDateTime when = QDateTime::currentDateTime();
    for (const QString& line : said)
        AppendLogFileLine(places.log, FormatLogFileLine(when, line));
}
