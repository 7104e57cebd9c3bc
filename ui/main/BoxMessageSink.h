#pragma once

#include "MessageSink.h"

#include <QPointer>
#include <QWidget>

// The program's message sink: a plain modal message box with an OK button,
// over the given window.
class BoxMessageSink : public MessageSink {
public:
    explicit BoxMessageSink(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }
    void showMessage(const QString& text) override;

private:
    QPointer<QWidget> m_parent;
};
