#pragma once

#include <QString>

// Puts the text on the system clipboard as plain text. Throws KqxsError when
// there is no clipboard or it did not take the text (no owner, another
// program holding it), so a copy is reported rather than claimed.
void PutOnClipboard(const QString& text);
