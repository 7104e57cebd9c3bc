#pragma once

// Tells the desktop which entry the program's windows belong to (its
// desktop file, whose Name and StartupWMClass are the application name) and
// gives every window the program's icon. Call once the QApplication exists
// and before the first window is made.
void SetDesktopIdentity();
