#pragma once

#include <QSize>
#include <QString>
#include <optional>

// Where the main window's own state is kept between runs: section "Window" of
// KQXSUpdater.ini, beside the inputs of section "ThongKe".

// The size the window had when it was last closed; nothing when the file or
// the keys are missing or hold no positive size.
std::optional<QSize> LoadWindowSize(const QString& configFile);
// Writes the size, creating the file when missing; a file that already holds
// this size is not touched. False after a failure, reported on the debug
// output as "Failed to save the window size: <message>".
bool SaveWindowSize(const QString& configFile, QSize size);

// The folder a table was last saved in; empty when none was.
QString LoadSaveFolder(const QString& configFile);
// Keeps the folder; a file that already holds it is not touched.
bool SaveSaveFolder(const QString& configFile, const QString& folder);

// The size a window opens at before it has a saved one: about three quarters
// of the screen's free area, never smaller than the window's own default.
QSize FirstWindowSize(QSize available, QSize defaultSize);
