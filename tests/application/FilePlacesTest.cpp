// Where the program and its tools keep their files.
#include "application/FilePlaces.h"
#include "core/ArchiveImporter.h"
#include "core/KQXSDatabase.h"
#include "core/KqxsError.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const char* kHeader =
    "date,special,prize1,prize2_1,prize2_2,prize3_1,prize3_2,prize3_3,prize3_4,prize3_5,prize3_6,"
    "prize4_1,prize4_2,prize4_3,prize4_4,prize5_1,prize5_2,prize5_3,prize5_4,prize5_5,prize5_6,"
    "prize6_1,prize6_2,prize6_3,prize7_1,prize7_2,prize7_3,prize7_4\n";

// Builds the text of an archive with one row per date and the same prize, 7, in every prize
// column, as these tests look only at which days are stored. The number of fields per row has to
// agree with the columns named in kHeader.
QByteArray Archive(const QStringList& dates) {
    QByteArray text = kHeader;
    for (const QString& date : dates) {
        text += date.toLatin1();
        for (int p = 0; p < kPrizeCount; ++p)
            text += ",7";
        text += '\n';
    }
    return text;
}

// Makes missing parent folders first, so callers can name deep paths. A failed ASSERT_TRUE leaves
// only this function, not the calling test. The file is closed on return, so what was written can
// be read at once.
void Write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened reads as empty; where the difference between missing and empty
// matters, the tests check for existence too.
QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opens the database anew for each count and closes it on return, so the number comes from the
// file and not from an earlier connection.
size_t StoredDays(const QString& path) {
    KQXSDatabase db(path);
    std::vector<TKQXSRecord> rows;
    db.loadAll(rows);
    return rows.size();
}

// Hidden entries are listed too, so a leftover temporary file with a leading dot would show. A
// folder that does not exist gives an empty list as well.
QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// A portable copy (a folder of its own), an installed copy (prefix/bin with
// the history in prefix/share/kqxs), a home and a data folder.
class FilePlacesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed assertion here keeps the test body from running, so no test works in a folder
        // that could not be made.
        ASSERT_TRUE(root.isValid());
        QDir().mkpath(portable());
        QDir().mkpath(root.filePath("prefix/bin"));
        // Plain text under a .gz name: the tests that import this file need the importer to accept
        // it uncompressed.
        Write(installedHistory(), Archive({"2024-03-05", "2024-03-06", "2024-03-07"}));
    }
    QString portable() const { return root.filePath("portable"); }
    QString installedHistory() const { return root.filePath("prefix/share/kqxs/xsmb.csv.gz"); }
    // Describes a start without touching the real environment: folderTakesFiles gives a fixed
    // answer instead of trying the disk. Only the data folder variable is set here; a test that
    // cares about the config and state folders sets them itself.
    FilePlaceEnvironment environment(const QString& program, bool takesFiles,
                                     const QString& xdg) const {
        FilePlaceEnvironment e;
        e.programFolder = program;
        e.xdgDataHome = xdg;
        e.home = root.filePath("home");
        e.folderTakesFiles = [takesFiles](const QString&) { return takesFiles; };
        return e;
    }

    // GoogleTest makes a new fixture for each test, and the folder is removed with it, so files
    // made by one test are not seen by the next.
    QTemporaryDir root;
};

} // namespace

// One table for the whole rule: the program's folder, whether it takes files and the three XDG
// variables go in, and the places of the database, settings, log and history come out.
TEST_F(FilePlacesTest, FollowTheRule) {
    const QString xdg = root.filePath("xdg");
    const QString home = root.filePath("home");
    struct Xdg {
        QString data, config, state;
    };
    const Xdg set = {xdg + "/data", xdg + "/config", xdg + "/state"};
    const Xdg unset = {};
    // Relative values must be treated like unset ones, so the expected folders of these cases are
    // the defaults under home.
    const Xdg relative = {"rel/data", "rel/config", "./state"};
    // Shows that each variable is judged by itself: the data folder follows its variable, while
    // the empty config value and the relative state value fall back to home.
    const Xdg mixed = {xdg + "/data", "", "rel/state"};
    struct Case {
        const char* what;
        QString program;
        bool takesFiles;
        Xdg xdg;
        QString folder; // KQXS.db's
        QString settingsFolder;
        QString logFolder;
        bool userFolder;
        // Empty for the portable copy, which has no share/kqxs beside its program folder's parent.
        QString history;
    };
    const QString installed = root.filePath("prefix/bin");
    const QString p = portable();
    const QString h = installedHistory();
    // A portable folder that takes files wins over the XDG variables, and all three folders are
    // then the program's own. The installed copy uses the user's folders even when its own takes
    // files, and it alone has a history.
    const std::vector<Case> cases = {
        {"portable, takes files", p, true, set, p, p, p, false, {}},
        {"portable, read-only",
         p,
         false,
         set,
         xdg + "/data/kqxs",
         xdg + "/config/kqxs",
         xdg + "/state/kqxs",
         true,
         {}},
        {"read-only, no XDG variables",
         p,
         false,
         unset,
         home + "/.local/share/kqxs",
         home + "/.config/kqxs",
         home + "/.local/state/kqxs",
         true,
         {}},
        {"read-only, relative XDG variables",
         p,
         false,
         relative,
         home + "/.local/share/kqxs",
         home + "/.config/kqxs",
         home + "/.local/state/kqxs",
         true,
         {}},
        {"installed, even where root can write", installed, true, set, xdg + "/data/kqxs",
         xdg + "/config/kqxs", xdg + "/state/kqxs", true, h},
        {"installed, no XDG variables", installed, false, unset, home + "/.local/share/kqxs",
         home + "/.config/kqxs", home + "/.local/state/kqxs", true, h},
        {"installed, one set, one empty, one relative", installed, false, mixed, xdg + "/data/kqxs",
         home + "/.config/kqxs", home + "/.local/state/kqxs", true, h},
    };
    for (const Case& c : cases) {
        // Names the case in a failure message, since all cases share the same expectations below.
        SCOPED_TRACE(c.what);
        FilePlaceEnvironment e = environment(c.program, c.takesFiles, c.xdg.data);
        e.xdgConfigHome = c.xdg.config;
        e.xdgStateHome = c.xdg.state;
        const FilePlaces places = ResolveFilePlaces(e);
        EXPECT_EQ(places.folder, c.folder);
        EXPECT_EQ(places.userFolder, c.userFolder);
        EXPECT_EQ(places.history, c.history);
        // In the read-only case with no variables this is home/.local/share/kqxs/KQXS.db, while
        // the settings are under home/.config/kqxs and the log under home/.local/state/kqxs.
        EXPECT_EQ(places.database, c.folder + "/KQXS.db");
        EXPECT_EQ(places.settings, c.settingsFolder + "/KQXSUpdater.ini");
        EXPECT_EQ(places.log, c.logFolder + "/KQXSUpdater.log");
    }
}

// The real test writes a file rather than reading permission bits: these
// tests run as root, who may write where the bits say no, but not in /proc.
TEST_F(FilePlacesTest, AFolderTakesFilesOnlyWhereWritingWorks) {
    EXPECT_TRUE(FolderTakesFiles(portable()));
    // The trial file must be gone again, or each check would leave something in the program's
    // folder.
    EXPECT_TRUE(Entries(portable()).isEmpty()) << Entries(portable()).join(' ').toStdString();
    EXPECT_FALSE(FolderTakesFiles(QStringLiteral("/proc")));
    Write(root.filePath("a-file"), "x");
    // The parent here is a regular file, so no folder can exist or be made at this path.
    EXPECT_FALSE(FolderTakesFiles(root.filePath("a-file/sub")));

    FilePlaceEnvironment e = environment(QStringLiteral("/proc"), false, root.filePath("xdg"));
    // Puts the real check in place of the fixed answer; after that only the program folder
    // changes, and the result has to change with it.
    e.folderTakesFiles = FolderTakesFiles;
    EXPECT_TRUE(ResolveFilePlaces(e).userFolder);
    e.programFolder = portable();
    EXPECT_FALSE(ResolveFilePlaces(e).userFolder);
}

TEST_F(FilePlacesTest, FirstStartInTheUserFolderMakesKqxsDbFromTheHistory) {
    const FilePlaces places =
        ResolveFilePlaces(environment(root.filePath("prefix/bin"), false, root.filePath("xdg")));
    PrepareFilePlaces(places, true);
    ASSERT_TRUE(QFileInfo::exists(places.database));
    EXPECT_EQ(StoredDays(places.database), 3u);
    EXPECT_EQ(Entries(places.folder), QStringList{"KQXS.db"}); // no leftover partial file

    // Later starts keep the user's file as it is.
    {
        // The inner scope closes this connection before the files are prepared again.
        KQXSDatabase db(places.database);
        db.upsert(MakeDay(QStringLiteral("2024-03-08")));
    }
    PrepareFilePlaces(places, true);
    // Three days from the history and the one added by hand; making the file anew would bring the
    // count back to 3.
    EXPECT_EQ(StoredDays(places.database), 4u);
}

TEST_F(FilePlacesTest, PreparingMakesOnlyWhatIsAskedFor) {
    // --db given: the folder for the settings and the log, no KQXS.db.
    const FilePlaces installed =
        ResolveFilePlaces(environment(root.filePath("prefix/bin"), false, root.filePath("xdg")));
    // The second argument says whether KQXS.db is wanted; with false it must stay missing although
    // a history is there to make it from.
    PrepareFilePlaces(installed, false);
    EXPECT_TRUE(QFileInfo(installed.folder).isDir());
    EXPECT_FALSE(QFileInfo::exists(installed.database));

    // No shipped history: the folder, and a missing KQXS.db reported later.
    const FilePlaces noHistory =
        ResolveFilePlaces(environment(portable(), false, root.filePath("other")));
    PrepareFilePlaces(noHistory, true);
    EXPECT_TRUE(QFileInfo(noHistory.folder).isDir());
    EXPECT_FALSE(QFileInfo::exists(noHistory.database));

    // Beside the executable nothing is made, as before.
    const FilePlaces beside = ResolveFilePlaces(environment(portable(), true, {}));
    // Asks for a database on purpose: even then a folder beside the program must stay empty.
    PrepareFilePlaces(beside, true);
    EXPECT_TRUE(Entries(portable()).isEmpty());
}

TEST_F(FilePlacesTest, ABadHistoryLeavesNoKqxsDb) {
    // 30 February is not a date, and it follows a good row, so an import that kept rows up to the
    // error would leave a database holding one day.
    Write(installedHistory(), Archive({"2024-03-05", "2024-02-30"}));
    const FilePlaces places =
        ResolveFilePlaces(environment(root.filePath("prefix/bin"), false, root.filePath("xdg")));
    EXPECT_THROW(PrepareFilePlaces(places, true), KqxsError);
    EXPECT_TRUE(Entries(places.folder).isEmpty()) << Entries(places.folder).join(' ').toStdString();
}

TEST_F(FilePlacesTest, MakingAFileFromAnArchiveNeverReplacesOne) {
    const QString archive = root.filePath("a.csv");
    Write(archive, Archive({"2024-03-05"}));
    const QString database = root.filePath("KQXS.db");
    // Deliberately not a database: any attempt to open and fill it, or to replace it, would show
    // in the bytes compared at the end.
    Write(database, "the user's own");
    EXPECT_THROW(CreateDatabaseFromArchive(archive, database), KqxsError);
    QFile f(database);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "the user's own");
}

// An earlier version kept the settings and the log beside KQXS.db. The first
// start moves them, byte for byte, to their places now and says so in the
// log; a file already at the new place is never replaced.
TEST_F(FilePlacesTest, EarlierSettingsAndLogAreMovedOnceAndNothingIsLost) {
    // Comments, an odd spacing and CRLF line ends would not all survive being parsed and written
    // again, so equal bytes show that the file itself was moved.
    const QByteArray settings = "; my sources, by hand\r\n[Sources]\r\nSource1 = "
                                "http://example.org/ ; the fast one\r\n# end\r\n";
    const QByteArray log = "[2026-12-01 18:45:00] Settings loaded from config file\r\n";
    const QByteArray newer = "[Sources]\nAgree=3\n";
    struct Case {
        const char* what;
        bool settingsAlreadyThere;
    };
    for (const Case c : {Case{"nothing at the new places", false},
                         Case{"settings already at the new place", true}}) {
        SCOPED_TRACE(c.what);
        // Both cases share one temporary root, so each gets a tree named after it and starts
        // without the other's files.
        const QString xdg = root.filePath(QString::fromUtf8(c.what));
        FilePlaceEnvironment e = environment(root.filePath("prefix/bin"), false, xdg + "/data");
        e.xdgConfigHome = xdg + "/config";
        e.xdgStateHome = xdg + "/state";
        const FilePlaces places = ResolveFilePlaces(e);
        // Both earlier files lie in the database's folder, which here differs from the config and
        // state folders that places.settings and places.log point into.
        const QString earlierSettings = places.folder + "/KQXSUpdater.ini";
        const QString earlierLog = places.folder + "/KQXSUpdater.log";
        Write(earlierSettings, settings);
        Write(earlierLog, log);
        if (c.settingsAlreadyThere)
            Write(places.settings, newer);

        PrepareFilePlaces(places, false);
        // A second start moves nothing more; a file left behind is said again.
        PrepareFilePlaces(places, false);

        // Only the beginning is compared, because the messages about the moves are added after the
        // earlier lines.
        EXPECT_EQ(Read(places.log).left(log.size()), log);
        EXPECT_FALSE(QFileInfo::exists(earlierLog));
        const QString logged = QString::fromUtf8(Read(places.log));
        if (c.settingsAlreadyThere) {
            EXPECT_EQ(Read(places.settings), newer);
            EXPECT_EQ(Read(earlierSettings), settings);
            // Twice, once per start: the earlier file stays where it is, so the second start meets
            // the same conflict.
            EXPECT_EQ(logged.count(QStringLiteral("Left %1 where it is: %2 already exists")
                                       .arg(earlierSettings, places.settings)),
                      2)
                << logged.toStdString();
        } else {
            EXPECT_EQ(Read(places.settings), settings);
            EXPECT_FALSE(QFileInfo::exists(earlierSettings));
            // Once, although there were two starts: after the first the earlier path is empty and
            // there is nothing left to move.
            EXPECT_EQ(logged.count(
                          QStringLiteral("Moved %1 to %2").arg(earlierSettings, places.settings)),
                      1)
                << logged.toStdString();
        }
        // The log moves in both cases, since no log was waiting at the new place before the first
        // start.
        EXPECT_EQ(logged.count(QStringLiteral("Moved %1 to %2").arg(earlierLog, places.log)), 1)
            << logged.toStdString();
    }
}

// Beside the executable the files stay where they are.
TEST_F(FilePlacesTest, FilesBesideTheProgramStayThere) {
    Write(portable() + "/KQXSUpdater.ini", "; mine\n");
    Write(portable() + "/KQXSUpdater.log", "line\r\n");
    // Here the folder takes files, so the places now and the earlier ones are the same paths;
    // preparing must neither move the files nor add a line to the log.
    const FilePlaces beside = ResolveFilePlaces(environment(portable(), true, {}));
    PrepareFilePlaces(beside, true);
    EXPECT_EQ(beside.settings, portable() + "/KQXSUpdater.ini");
    EXPECT_EQ(beside.log, portable() + "/KQXSUpdater.log");
    EXPECT_EQ(Read(beside.settings), "; mine\n");
    EXPECT_EQ(Read(beside.log), "line\r\n");
}
