/*
 * Builds captions, inputs and group boxes as children of the given parent, which deletes them with
 * itself. A caption has to be made before its input and must already hold its text: the input
 * copies that text as its accessible name once, and a later change of the caption does not reach
 * it. The input also becomes the caption's buddy, so a shortcut in the caption moves the focus to
 * it.
 */
#include "ui/viewers/KiemDinhControls.h"

#include "ui/viewers/ViewerFont.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

QLabel* Caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(ViewerFont(12));
    return label;
}

QLineEdit* NumberEdit(const char* name, QLabel* caption, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setFont(ViewerFont(12));
    // The pattern accepts an empty text too, so the field can be cleared. The edit is the
    // validator's parent and deletes it.
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    edit->setAccessibleName(caption->text());
    caption->setBuddy(edit);
    return edit;
}

QDateEdit* DatePicker(const char* name, QLabel* caption, QWidget* parent) {
    auto* picker = new QDateEdit(parent);
    picker->setObjectName(QLatin1String(name));
    picker->setFont(ViewerFont(12));
    picker->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    picker->setCalendarPopup(true);
    picker->setAccessibleName(caption->text());
    caption->setBuddy(picker);
    return picker;
}

QComboBox* ListBox(const char* name, QLabel* caption, const QStringList& items, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setFont(ViewerFont(12));
    combo->addItems(items);
    combo->setAccessibleName(caption->text());
    caption->setBuddy(combo);
    return combo;
}

QGroupBox* Group(const QString& title, QWidget* parent) {
    auto* group = new QGroupBox(title, parent);
    // Blanks at either end of the title show on the box but stay out of the accessible name.
    group->setAccessibleName(title.trimmed());
    return group;
}
