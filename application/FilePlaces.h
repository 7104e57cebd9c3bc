#pragma once

#include <QString>
#include <functional>

// Where the program and its tools keep KQXS.db, KQXSUpdater.ini and
// KQXSUpdater.log, by one rule:
//  - beside the executable when its folder takes new files and is not an
//    installed copy's (a build folder, a portable copy), as always;
//  - otherwise in the user's folders of the XDG base directories: KQXS.db in
//    $XDG_DATA_HOME/kqxs (by default ~/.local/share/kqxs), where the first
//    start makes it from the shipped history, KQXSUpdater.ini in
//    $XDG_CONFIG_HOME/kqxs (~/.config/kqxs) and KQXSUpdater.log in
//    $XDG_STATE_HOME/kqxs (~/.local/state/kqxs).
// An installed copy is one whose executable sits in <prefix>/bin with the
// history in <prefix>/share/kqxs. Its folder belongs to the package manager
// and never counts as taking files, even for root, who could write there.
struct FilePlaces {
    QString folder;   // KQXS.db's folder: beside the executable, the three files'
    QString database; // KQXS.db
    QString settings; // KQXSUpdater.ini
    QString log;      // KQXSUpdater.log
    QString history;  // the shipped history next to an installed copy; empty when none
    bool userFolder = false;
};

// What the rule looks at; current() reads the running program's.
struct FilePlaceEnvironment {
    QString programFolder; // the running executable's folder
    // $XDG_DATA_HOME, $XDG_CONFIG_HOME, $XDG_STATE_HOME; empty or relative: not set.
    QString xdgDataHome;
    QString xdgConfigHome;
    QString xdgStateHome;
    QString home; // $HOME
    // Whether new files can be made in a folder (FolderTakesFiles).
    std::function<bool(const QString& folder)> folderTakesFiles;

    static FilePlaceEnvironment current();
};

inline constexpr const char* kHistoryFileName = "xsmb.csv.gz";

FilePlaces ResolveFilePlaces(const FilePlaceEnvironment& environment);
// The running program's places: ResolveFilePlaces(FilePlaceEnvironment::current()).
FilePlaces CurrentFilePlaces();

// Whether a file can really be made in the folder: permission bits alone do
// not say it (root ignores them, a read-only mount does not show in them).
bool FolderTakesFiles(const QString& folder);

// Before a program uses its places: in the user's folders, makes the folders,
// moves the settings and the log an earlier version kept beside KQXS.db to
// their places (MoveEarlierFiles) and, when asked and there is no KQXS.db
// yet, makes it from the shipped history. Beside the executable it does
// nothing (a missing KQXS.db is reported where it is opened). Throws
// KqxsError when a folder or the file cannot be made.
void PrepareFilePlaces(const FilePlaces& places, bool makeDatabase);
// The running program's places, made ready as above. A failure to prepare
// them is put into *error; the places are returned all the same, and the
// program goes on (a missing KQXS.db is then reported where it is opened).
FilePlaces ReadyFilePlaces(bool makeDatabase, QString* error);

// Earlier versions kept KQXSUpdater.ini and KQXSUpdater.log beside KQXS.db in
// the user's data folder. Each is moved once to its place now, as a file (the
// settings keep every byte, comments included), and the move is logged in
// the log at its new place. A file already at the new place is never
// replaced: the earlier one then stays where it is, and the log says so.
void MoveEarlierFiles(const FilePlaces& places);
