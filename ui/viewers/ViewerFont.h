#pragma once

#include <QFont>

// The windows' font: Segoe UI where installed, else a face with the Vietnamese
// glyphs (DejaVu Sans, Noto Sans), at a pixel size.
QFont ViewerFont(int pixelSize, bool bold = false, bool italic = false);
