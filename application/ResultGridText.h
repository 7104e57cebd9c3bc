#pragma once

#include <QLocale>
#include <QString>
#include <cstdint>

// The main window's words about its result grid.

// What the titles count, said in the words of "Kiểu thống kê": a column that
// a measure of that list ranks by starts with the measure's name, so that the
// list's item and its column are read as one.

// The tooltip of the grid's column `column` (the twelve slots, then the
// chance column); empty outside them.
QString ResultColumnTip(int column);

// What the status line says after the rows were saved: "Đã lưu 1.500 dòng
// vào …/ketqua.csv", the count grouped by the locale, the path in the
// system's separators, its start cut off with "…" when it is longer than
// `maxChars` (whole folder names kept after the cut, the file name always).
QString SavedRowsText(int rows, const QString& path, const QLocale& locale, int maxChars = 60);

// The sentence under the grid for the row shown first: the set it speaks of,
// then the share of `histories` chance histories whose set of the same rank
// (`rank`, the row's place in the run's own order) was as good or better,
// written as the grid's column writes it. "Bộ 69,35,34: 77,40% trong 1.000
// lần thử ngẫu nhiên có bộ đứng đầu tốt bằng hoặc hơn — không khác ngẫu
// nhiên."; a row ranked r > 1 by the run says so: "Bộ 12,34 (hạng 3 của lần
// chạy): … có bộ hạng 3 tốt bằng hoặc hơn — …".
QString ChanceRowSentence(const QString& set, int rank, int64_t count, int64_t histories,
                          const QLocale& locale);
