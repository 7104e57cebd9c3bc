/*
 * Installs one shared event filter on the inputs that turns Enter into a click of a button.
 */
#include "ui/viewers/EnterStarts.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

namespace {

class EnterFilter : public QObject {
public:
    explicit EnterFilter(QAbstractButton* button) : QObject(button), m_button(button) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // With the button disabled or gone, the key goes on to the input as usual.
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_button &&
                m_button->isEnabled()) {
                m_button->click();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QAbstractButton> m_button;
};

} // namespace

void EnterStarts(QAbstractButton* button, const QList<QWidget*>& inputs) {
    // The button owns the filter, so both go together and no caller has to delete it.
    auto* filter = new EnterFilter(button);
    for (QWidget* input : inputs) {
        input->installEventFilter(filter);
        // Only line edits that exist now are found; a list must be made editable before this call.
        for (QLineEdit* inner :
             input->findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly))
            inner->installEventFilter(filter);
    }
}
