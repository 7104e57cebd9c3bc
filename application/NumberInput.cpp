/*
 * Reads whole numbers from typed text. ParseInt32Exact does the parsing, ReadInteger trims before
 * it, and requireInteger turns a failed read into an exception.
 */
#include "application/NumberInput.h"

#include "core/KqxsError.h"

#include <limits>

QString TrimControl(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

std::optional<int> ParseInt32Exact(const QString& text) {
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // An empty text or a lone sign has no digits and is not a number.
    if (i == text.size())
        return std::nullopt;
    // Accumulate as a negative number so that INT_MIN is reachable.
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
        // One past INT_MAX is let through, since "-2147483648" needs that magnitude. Testing after
        // each digit also keeps a very long text from overflowing the 64-bit value.
        if (value > qint64(std::numeric_limits<int>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    // Without a minus the magnitude 2147483648 is still one too large.
    if (value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

std::optional<int> ReadInteger(const QString& text) {
    return ParseInt32Exact(TrimControl(text));
}

int requireInteger(const QString& text) {
    const std::optional<int> value = ReadInteger(text);
    if (!value)
        throw KqxsError(QStringLiteral("'%1' không phải là số nguyên hợp lệ").arg(text));
    return *value;
}
