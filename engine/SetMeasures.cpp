#include "engine/SetMeasures.h"

int64_t RoundedHundredths(int64_t numerator, int64_t denominator) {
    // round(x * 100) with halves up is floor((200 * num + den) / (2 * den)). A
    // double would show 0.625 as 0.62 (0.625 is exact, but 5/8 * 100 printed with
    // "%.2f" rounds half to even) and 41/40 as 1.02 (1.025 is not exact, its
    // nearest double lies below); integers never miss.
    return (200 * numerator + denominator) / (2 * denominator);
}

QString HundredthsText(int64_t hundredths, QChar decimalSeparator) {
    const int64_t whole = hundredths / 100;
    const int fraction = static_cast<int>(hundredths % 100);
    return QString::number(whole) + decimalSeparator +
           QStringLiteral("%1").arg(fraction, 2, 10, QLatin1Char('0'));
}

QString TyLeWinText(const SetMeasures& m, QChar decimalSeparator) {
    return HundredthsText(m.TyLeWinHundredths, decimalSeparator) + QLatin1Char('%');
}

QString TyLeVeDeuText(const SetMeasures& m, QChar decimalSeparator) {
    return HundredthsText(m.TyLeVeDeuHundredths, decimalSeparator);
}

QChar DecimalSeparator(const QLocale& locale) {
    const QString point = locale.decimalPoint();
    return point.isEmpty() ? QChar(u'.') : point.front();
}

int64_t MeasureValue(const SetMeasures& m, ResultSlot slot) {
    switch (slot) {
    case ResultSlot::Win:
        return m.Win;
    case ResultSlot::Miss:
        return m.Miss;
    case ResultSlot::TyLeWin:
        return m.TyLeWinHundredths;
    case ResultSlot::TyLeVeDeu:
        return m.TyLeVeDeuHundredths;
    case ResultSlot::MaxThong:
        return m.MaxThong;
    case ResultSlot::DangThong:
        return m.DangThong;
    case ResultSlot::MaxGan:
        return m.MaxGan;
    case ResultSlot::DangGan:
        return m.DangGan;
    case ResultSlot::ChomGan:
        return m.ChomGan;
    case ResultSlot::STT:
    case ResultSlot::BoLo:
    case ResultSlot::TongSoNhay:
        break;
    }
    return m.TongSoNhay;
}
