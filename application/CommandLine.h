#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <QTranslator>
#include <memory>

// Exit statuses of every program, the same in each (the README's table).
inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;      // the work failed, or its output could not be written
inline constexpr int kExitUsage = 2;       // a refused command line or value
inline constexpr int kExitFileMissing = 3; // a file named or implied is missing or unreadable
inline constexpr int kExitInterrupted = 4; // Ctrl+C: what was done so far was printed
inline constexpr int kExitTooFewDays = 5;  // not enough usable days to run on

// "kqxs 1.1.0": what --version prints in every program.
QString VersionText();

// A command line refused (message), or answered at once (--help, --version:
// `printed` holds the text for stdout and the program ends with status 0).
struct CommandLineEnd {
    explicit CommandLineEnd(QString message, QString printed = {})
        : message(std::move(message)), printed(std::move(printed)) {}
    QString message; // empty when printed
    QString printed;
    int status() const { return message.isEmpty() ? kExitDone : kExitUsage; }
};

// One program's command line, read by QCommandLineParser with Vietnamese
// texts: its own option help, --help and --version, and examples at the end
// of the help, each "command\nwhat it does". A QCoreApplication must exist while it is used (Qt's
// own texts of the parser are translated through it).
class ProgramCommandLine {
public:
    ProgramCommandLine(QString program, const QString& description, QStringList examples);
    ~ProgramCommandLine();
    ProgramCommandLine(const ProgramCommandLine&) = delete;
    ProgramCommandLine& operator=(const ProgramCommandLine&) = delete;

    void add(const QCommandLineOption& option);
    // A positional argument for the help's usage line.
    void addPositional(const QString& name, const QString& description, const QString& syntax);
    // Reads the arguments (the program's name first). Throws CommandLineEnd for
    // --help, --version, an unknown option or a missing value.
    void parse(const QStringList& arguments);

    bool isSet(const QCommandLineOption& option) const { return m_parser.isSet(option); }
    QString value(const QCommandLineOption& option) const { return m_parser.value(option); }
    QStringList positional() const { return m_parser.positionalArguments(); }
    const QString& program() const { return m_program; }
    QString helpText() const;

    // A refusal naming the program: "kqxs-info: <message>".
    [[noreturn]] void refuse(const QString& message) const;

private:
    QString m_program;
    QStringList m_examples;
    QStringList m_oneLetterNames;
    std::unique_ptr<QTranslator> m_texts;
    QCommandLineParser m_parser;
};

// What the program says on stderr for a refused command line: the message and
// where to read the usage.
QString RefusalText(const QString& program, const QString& message);
