#pragma once

#include <QString>
#include <stdexcept>

// The one exception type of the program's components: a message, in UTF-8.
class KqxsError : public std::runtime_error {
public:
    explicit KqxsError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    // Whole, also past a NUL character (what() stops there).
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The message of any exception, for "<prefix>: <message>" texts.
inline QString ErrorMessage(const std::exception& e) {
    if (const auto* own = dynamic_cast<const KqxsError*>(&e))
        return own->message();
    return QString::fromUtf8(e.what());
}

// A text from outside (a file's content) made fit for a message: control
// characters as \xNN escapes, so that a NUL cannot cut the message short and
// a line break or escape sequence cannot garble it.
inline QString EscapedText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}
