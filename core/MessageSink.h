#pragma once

#include <QString>
#include <QStringList>

// Where user-facing messages go. A window shows them in a message box; a test
// or a command-line tool records or prints them.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void showMessage(const QString& text) = 0;
};

// Keeps every message, in order; for tests and for tools that print at the end.
class RecordingMessageSink : public MessageSink {
public:
    void showMessage(const QString& text) override { messages.append(text); }
    QStringList messages;
};
