#pragma once

#include <QString>
#include <QStringList>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QWidget;

// The backtest window's controls, each in the window's 12-pixel face and
// named after its caption for UI automation.

QLabel* Caption(const QString& text, QWidget* parent);
// Digits only from the keyboard, as the main window's number inputs; texts
// the window sets itself are not filtered, and the start checks them.
QLineEdit* NumberEdit(const char* name, QLabel* caption, QWidget* parent);
QDateEdit* DatePicker(const char* name, QLabel* caption, QWidget* parent);
QComboBox* ListBox(const char* name, QLabel* caption, const QStringList& items, QWidget* parent);
QGroupBox* Group(const QString& title, QWidget* parent);
