#pragma once

#include <QList>

class QAbstractButton;
class QWidget;

// Enter or Return in any of the inputs clicks the button, as in a dialog
// whose default button starts its work. The line edit inside a date picker
// or an editable list is watched too, as it holds the focus itself.
void EnterStarts(QAbstractButton* button, const QList<QWidget*>& inputs);
