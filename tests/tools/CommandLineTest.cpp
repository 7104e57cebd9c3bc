// Every program's command line, tried as a user types it: --help and --version
// answered on stdout without a window, refusals on stderr, and the one table
// of exit statuses (2 a refused command line, 3 a missing file, 1 output that
// cannot be written).
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const char* const kPrograms[] = {"kqxs",          "kqxs-import",  "kqxs-info",
                                 "kqxs-kiemdinh", "kqxs-thongke", "kqxs-update"};

struct ProgramRun {
    int status = -1;
    QByteArray out;
    QString err;
};

// The program run without a display or a platform plugin setting: --help and
// --version of the window program must not need one.
ProgramRun RunProgram(const QString& program, const QStringList& arguments,
                      const QString& outputFile = {}) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(environment);
    if (!outputFile.isEmpty())
        process.setStandardOutputFile(outputFile);
    process.start(QStringLiteral(KQXS_BIN_DIR "/") + program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), QString::fromUtf8(process.readAllStandardError())};
}

TEST(CommandLineTest, EveryProgramAnswersHelpAndVersion) {
    for (const char* name : kPrograms) {
        const QString program = QString::fromLatin1(name);
        const ProgramRun help = RunProgram(program, {"--help"});
        EXPECT_EQ(help.status, 0) << name << help.err.toStdString();
        const QString text = QString::fromUtf8(help.out);
        EXPECT_TRUE(text.startsWith(QStringLiteral("Cách dùng: %1 [tùy chọn]").arg(program)))
            << text.toStdString();
        for (const char* part : {"Tùy chọn:", "--version", "--help", "\nVí dụ:\n  "})
            EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << name << " " << part;
        EXPECT_TRUE(help.err.isEmpty()) << name << help.err.toStdString();
        for (const char* option : {"--version", "-v"}) {
            const ProgramRun version = RunProgram(program, {option});
            EXPECT_EQ(version.status, 0) << name;
            EXPECT_EQ(version.out, QByteArray(KQXS_VERSION_TEXT "\n")) << name;
        }
    }
}

// A refusal names the program and what was wrong, says where to read the
// usage, and prints nothing on stdout.
TEST(CommandLineTest, RefusedCommandLinesExitWithTwo) {
    const struct {
        const char* program;
        QStringList arguments;
        const char* why;
    } cases[] = {
        {"kqxs-info", {"--foo"}, "tùy chọn không hợp lệ: \"foo\""},
        {"kqxs-info", {"--db"}, "thiếu giá trị sau --db"},
        {"kqxs-info", {"extra"}, "tham số thừa: extra"},
        {"kqxs-import", {}, "thiếu file lưu trữ"},
        {"kqxs-import", {"a.csv", "b.csv"}, "tham số thừa: b.csv"},
        {"kqxs-import", {"--bogus", "--help"}, "tùy chọn không hợp lệ: \"bogus\""},
        {"kqxs-thongke", {"--sort", "wins"}, "--sort cần một số nguyên, không phải \"wins\""},
        {"kqxs-thongke", {"--order", "up"}, "--order cần một số nguyên, không phải \"up\""},
        {"kqxs-kiemdinh", {"--top", "0"}, "(--top \"0\")"},
        {"kqxs-kiemdinh", {"--from", "2026-02-30"}, "2026-02-30"},
        {"kqxs-update", {"--verify"}, "--verify cần --from và --to"},
    };
    for (const auto& c : cases) {
        const QString program = QString::fromLatin1(c.program);
        const ProgramRun run = RunProgram(program, c.arguments);
        const std::string what = (program + u' ' + c.arguments.join(u' ')).toStdString();
        EXPECT_EQ(run.status, 2) << what;
        EXPECT_TRUE(run.out.isEmpty()) << what;
        EXPECT_TRUE(run.err.startsWith(program + QStringLiteral(": "))) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.why))) << run.err.toStdString();
        EXPECT_TRUE(
            run.err.endsWith(QStringLiteral("Xem \"%1 --help\" để biết cách dùng.\n").arg(program)))
            << run.err.toStdString();
    }
}

// A missing results file (or archive) is status 3, and the message names the
// path given, not the program's own file.
TEST(CommandLineTest, AMissingFileExitsWithThreeAndIsNamed) {
    const QString absent = QStringLiteral("/nonexistent/KQXS-absent.db");
    const struct {
        const char* program;
        QStringList arguments;
    } cases[] = {
        {"kqxs-info", {"--db", absent}},     {"kqxs-thongke", {"--db", absent}},
        {"kqxs-kiemdinh", {"--db", absent}}, {"kqxs-update", {"--db", absent}},
        {"kqxs-import", {absent}},
    };
    for (const auto& c : cases) {
        const QString program = QString::fromLatin1(c.program);
        const ProgramRun run = RunProgram(program, c.arguments);
        EXPECT_EQ(run.status, 3) << c.program;
        EXPECT_EQ(run.err, QStringLiteral("%1: không tìm thấy file %2\n").arg(program, absent));
        EXPECT_TRUE(run.out.isEmpty()) << c.program;
    }
}

// Output to a full disk is a failure with a message, in every program.
TEST(CommandLineTest, OutputThatCannotBeWrittenExitsWithOne) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString db = dir.filePath(QStringLiteral("KQXS.db"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KQXS_SHIPPED_DB), db));
    const QString archive = dir.filePath(QStringLiteral("one.csv"));
    {
        QFile file(archive);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A day of 27 prizes: 10 of five digits, 10 of four, 3 of three, 4 of two.
        file.write("2024-03-05");
        for (const auto& [count, digits] : {std::pair{10, "12345"}, std::pair{10, "1234"},
                                            std::pair{3, "123"}, std::pair{4, "12"}})
            for (int prize = 0; prize < count; ++prize)
                file.write(QByteArray(",") + digits);
        file.write("\n");
    }
    const struct {
        const char* program;
        QStringList arguments;
    } cases[] = {
        {"kqxs", {"--version"}},
        {"kqxs-update", {"--help"}},
        {"kqxs-thongke", {"--help"}},
        {"kqxs-info", {"--db", db}},
        {"kqxs-import", {archive, "--db", dir.filePath(QStringLiteral("new.db"))}},
        {"kqxs-thongke", {"--db", db, "--date", "2026-08-23", "--k", "1"}},
        {"kqxs-kiemdinh",
         {"--db", db, "--from", "2026-08-20", "--to", "2026-08-22", "--k", "1", "--top", "1"}},
    };
    for (const auto& c : cases) {
        const QString program = QString::fromLatin1(c.program);
        const ProgramRun run = RunProgram(program, c.arguments, QStringLiteral("/dev/full"));
        EXPECT_EQ(run.status, 1) << c.program << " " << run.err.toStdString();
        if (program != QLatin1String("kqxs")) {
            EXPECT_EQ(
                run.err.count(program + QStringLiteral(": không ghi được kết quả ra đầu ra chuẩn")),
                1)
                << run.err.toStdString();
        }
    }
}

} // namespace
