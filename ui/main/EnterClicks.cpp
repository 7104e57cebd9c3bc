#include "ui/main/EnterClicks.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

void EnterClicks::watch(QWidget* control, QAbstractButton* button) {
    m_targets.insert(control, button);
    control->installEventFilter(this);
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
    if (QAbstractButton* button = m_targets.value(watched))
        button->click();
    return true;
}
