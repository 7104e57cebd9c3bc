/*
 * Sets the form's controls to pixel-sized fonts chosen by object name prefix, and limits line
 * edits to digits.
 */
#include "ui/main/FormLook.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QWidget>

QFont uiFont(int pixelSize, bool bold) {
    QFont font;
    font.setFamilies(
        {QStringLiteral("Segoe UI"), QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

void setFontsByKind(QWidget& form) {
    // The search covers nested descendants too; a name with none of these prefixes keeps its font.
    for (QWidget* control : form.findChildren<QWidget*>()) {
        const QString name = control->objectName();
        if (name.startsWith(u"gbx") || name.startsWith(u"btn"))
            control->setFont(uiFont(12, true)); // a box's controls set their own regular font
        else if (name.startsWith(u"lbl") || name.startsWith(u"edt") || name.startsWith(u"cbb") ||
                 name.startsWith(u"dtp"))
            control->setFont(uiFont(12));
    }
}

// The pattern also matches empty text, so the field can be cleared. The edit owns the validator.
void acceptDigitsOnly(QLineEdit* edit) {
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
}
