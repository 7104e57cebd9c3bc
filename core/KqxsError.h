#pragma once

#include <QString>
#include <stdexcept>

// The one exception type of the program's components: a message, in UTF-8.
class KqxsError : public std::runtime_error {
public:
    explicit KqxsError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// The message of any exception, for "<prefix>: <message>" texts.
inline QString ErrorMessage(const std::exception& e) {
    return QString::fromUtf8(e.what());
}
