#pragma once

#include <QString>
#include <optional>

// How the windows read the texts of their number inputs.

// The text without leading and trailing blanks and control characters (every
// character up to U+0020), as the input checks define "empty".
QString TrimControl(const QString& text);

// A decimal 32-bit integer spelt exactly: an optional sign and digits, nothing
// else. A surrounding blank makes the text not a number, which is what the
// run's input checks require.
std::optional<int> ParseInt32Exact(const QString& text);

// The same after TrimControl: how the set tools and the row-count fields read
// numbers that a user may have padded with blanks.
std::optional<int> ReadInteger(const QString& text);

// The whole number a field must hold, read as ReadInteger reads it; a text
// that is no such number throws KqxsError "'<text>' không phải là số nguyên
// hợp lệ", quoting the text as typed. The windows put their own prefix before
// that message.
int requireInteger(const QString& text);
