/*
 * Turns Return and Enter on registered controls into button clicks: watch maps a control to its
 * button and installs this object as its event filter, and eventFilter looks up the pressed
 * control in that map.
 */
#include "ui/main/EnterClicks.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

void EnterClicks::watch(QWidget* control, QAbstractButton* button) {
    m_targets.insert(control, button);
    control->installEventFilter(this);
    if (auto* box = qobject_cast<QComboBox*>(control))
        connect(box, &QComboBox::activated, this, [this, box] {
            m_picked = box;
            m_sincePick.start();
        });
}

void EnterClicks::watchInputs(std::initializer_list<QWidget*> inputs, QAbstractButton* button) {
    for (QWidget* input : inputs) {
        watch(input, button);
        for (QLineEdit* inner :
             input->findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly))
            watch(inner, button);
    }
}

bool EnterClicks::isEnterKey(const QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool EnterClicks::eventFilter(QObject* watched, QEvent* event) {
    if (!isEnterKey(event))
        return QObject::eventFilter(watched, event);
    // An Enter 100 ms after a pick in the same box is swallowed here; clearing m_picked lets the
    // next one click, however soon it comes.
    if (watched == m_picked && m_sincePick.isValid() && m_sincePick.elapsed() < kPickedMs) {
        m_picked = nullptr; // the Enter that picked the item
        return true;
    }
    if (QAbstractButton* button = m_targets.value(watched))
        button->click();
    // Swallowing the key even without a button keeps it from the control itself.
    return true;
}
