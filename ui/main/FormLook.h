#pragma once

#include <QFont>

class QLineEdit;
class QWidget;

// The faces of the main window. Designer keeps one family and a point size
// per font, while the window's faces are pixel sizes with fallbacks that have
// every Vietnamese glyph.

// Segoe UI where it exists; otherwise a face that has every Vietnamese glyph.
QFont uiFont(int pixelSize, bool bold = false);

// The faces of the form's controls by their kind, which the prefix of their
// name tells: group boxes and buttons bold, labels, edits, lists and date
// pickers regular, all at 12 pixels.
void setFontsByKind(QWidget& form);

// Digits only from the keyboard; texts set by the program are not filtered.
void acceptDigitsOnly(QLineEdit* edit);
