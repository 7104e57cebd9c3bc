#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <initializer_list>

class QAbstractButton;
class QEvent;
class QWidget;

// Enter on the watched controls clicks a button: the run's inputs and the
// start button click the start button, any other button clicks itself. A
// control watched without a button (the memo) takes no line break from Enter
// and passes it to nothing.
//
// The Enter that picks an item in a combo box's open list only picks it. The
// list takes the key first and closes; the press itself may then reach the
// box. An Enter on a box within kPickedMs of a pick there is that press.
class EnterClicks : public QObject {
public:
    using QObject::QObject;
    void watch(QWidget* control, QAbstractButton* button);
    // Inputs and the line edit inside a list or a date picker, which may hold
    // the focus itself.
    void watchInputs(std::initializer_list<QWidget*> inputs, QAbstractButton* button);

    // Return or Enter pressed.
    static bool isEnterKey(const QEvent* event);

    static constexpr qint64 kPickedMs = 250;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QHash<QObject*, QAbstractButton*> m_targets; // nullptr: Enter does nothing
    QObject* m_picked = nullptr;                 // the box an item was last picked in
    QElapsedTimer m_sincePick;
};
