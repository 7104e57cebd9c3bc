#pragma once

#include "core/MessageSink.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QMessageBox;

// The program's message sink: a plain modal message box with an OK button,
// over the given window.
class BoxMessageSink : public MessageSink {
public:
    explicit BoxMessageSink(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }
    void showMessage(const QString& text) override;
    // The box showMessage runs, not yet shown.
    std::unique_ptr<QMessageBox> createBox(const QString& text) const;

private:
    QPointer<QWidget> m_parent;
};
