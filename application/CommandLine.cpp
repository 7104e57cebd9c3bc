#include "application/CommandLine.h"

#include <QCoreApplication>
#include <QHash>

namespace {

// Qt's own texts of QCommandLineParser in Vietnamese; the rest pass through.
class ParserTexts : public QTranslator {
public:
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        if (qstrcmp(context, "QCommandLineParser") != 0)
            return {};
        static const QHash<QByteArray, QString> texts = {
            {"Displays version information.", QStringLiteral("In phiên bản rồi thoát.")},
            {"Displays help on commandline options.",
             QStringLiteral("In hướng dẫn dùng các tùy chọn rồi thoát.")},
            {"Displays help including Qt specific options.",
             QStringLiteral("In hướng dẫn, kể cả các tùy chọn riêng của Qt.")},
            {"Unknown option '%1'.", QStringLiteral("tùy chọn không hợp lệ: \"%1\"")},
            {"Unknown options: %1.", QStringLiteral("các tùy chọn không hợp lệ: %1")},
            {"Missing value after '%1'.", QStringLiteral("thiếu giá trị sau %1")},
            {"Unexpected value after '%1'.", QStringLiteral("tùy chọn %1 không nhận giá trị")},
            {"[options]", QStringLiteral("[tùy chọn]")},
            {"Usage: %1", QStringLiteral("Cách dùng: %1")},
            {"Options:", QStringLiteral("Tùy chọn:")},
            {"Arguments:", QStringLiteral("Tham số:")},
        };
        return texts.value(QByteArray(sourceText));
    }
    bool isEmpty() const override { return false; }
};

} // namespace

QString VersionText() {
    return QStringLiteral("kqxs " KQXS_VERSION);
}

QString RefusalText(const QString& program, const QString& message) {
    return QStringLiteral("%1: %2\nXem \"%1 --help\" để biết cách dùng.\n").arg(program, message);
}

ProgramCommandLine::ProgramCommandLine(QString program, const QString& description,
                                       QStringList examples)
    : m_program(std::move(program)), m_examples(std::move(examples)),
      m_texts(std::make_unique<ParserTexts>()) {
    // Installed before the help and version options are made: their
    // descriptions are translated then.
    QCoreApplication::installTranslator(m_texts.get());
    m_parser.setApplicationDescription(description);
    m_parser.addHelpOption();
    m_parser.addVersionOption();
}

ProgramCommandLine::~ProgramCommandLine() {
    QCoreApplication::removeTranslator(m_texts.get());
}

void ProgramCommandLine::add(const QCommandLineOption& option) {
    m_parser.addOption(option);
    for (const QString& name : option.names())
        if (name.size() == 1)
            m_oneLetterNames.append(name);
}

void ProgramCommandLine::addPositional(const QString& name, const QString& description,
                                       const QString& syntax) {
    m_parser.addPositionalArgument(name, description, syntax);
}

QString ProgramCommandLine::helpText() const {
    // The parser names the program by the running executable's file name; the
    // help names it as the user types it.
    QString text = m_parser.helpText();
    const QString typed = QCoreApplication::arguments().value(0);
    const qsizetype usageEnd = text.indexOf(u'\n');
    const qsizetype at = typed.isEmpty() ? -1 : text.indexOf(typed);
    if (at >= 0 && at < usageEnd)
        text.replace(at, typed.size(), m_program);
    // The parser shows a one-letter option as "-k"; it is typed "--k" like
    // the others (both work). The padding after it keeps the columns.
    for (const QString& name : m_oneLetterNames) {
        const qsizetype at = text.indexOf(QStringLiteral("\n  -%1 ").arg(name));
        const qsizetype padding = at < 0 ? -1 : text.indexOf(QStringLiteral("  "), at + 4);
        if (padding < 0)
            continue;
        text.remove(padding, 1);
        text.insert(at + 3, u'-');
    }
    // An example is its command, then what it does on a line of its own,
    // indented as an option's description is.
    if (!m_examples.isEmpty()) {
        text += QStringLiteral("\nVí dụ:\n");
        for (const QString& example : m_examples)
            text += QStringLiteral("  ") + example.section(u'\n', 0, 0) +
                    QStringLiteral("\n      ") + example.section(u'\n', 1) + u'\n';
    }
    return text;
}

void ProgramCommandLine::parse(const QStringList& arguments) {
    if (!m_parser.parse(arguments))
        throw CommandLineEnd(m_parser.errorText());
    if (m_parser.isSet(QStringLiteral("help")) || m_parser.isSet(QStringLiteral("help-all")))
        throw CommandLineEnd({}, helpText());
    if (m_parser.isSet(QStringLiteral("version")))
        throw CommandLineEnd({}, VersionText() + u'\n');
}

void ProgramCommandLine::refuse(const QString& message) const {
    throw CommandLineEnd(message);
}
