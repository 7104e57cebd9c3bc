#pragma once

#include <QLabel>

// A word-wrapped label for a line of items joined by " | " (the frequency
// window's detail line): a wrap falls only between two items, after the
// separator, never inside an item ("Tỷ Lệ Về Đều: 1,25" stays on one line).
// text() keeps the line as set; only the painting binds each item together.
class ItemLineLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    // The text as painted: blanks inside an item non-breaking, the separator
    // joined to the item before it. A text without separators is unchanged.
    static QString boundItems(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
};
