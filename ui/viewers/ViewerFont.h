#pragma once

#include <QFont>

// The windows' font: Segoe UI where installed, else a face with the Vietnamese
// glyphs: Noto Sans, whose digits are nearly as narrow as Segoe UI's (the draw
// grid's columns are sized for them), then DejaVu Sans.
QFont ViewerFont(int pixelSize, bool bold = false, bool italic = false);
