/*
 * Reads a prize text's last two characters as a number: "01234" gives 34, "7" gives -1.
 */
#include "core/KQXSRecord.h"

int TKQXSRecord::LoOfPrize(const QString& prize) {
    if (prize.size() < 2)
        return -1;
    const QChar tens = prize[prize.size() - 2];
    const QChar ones = prize[prize.size() - 1];
    // isDigit also accepts digits of other scripts, which the subtraction below would misread.
    if (!tens.isDigit() || !ones.isDigit() || tens.unicode() > '9' || ones.unicode() > '9')
        return -1;
    return (tens.unicode() - '0') * 10 + (ones.unicode() - '0');
}
