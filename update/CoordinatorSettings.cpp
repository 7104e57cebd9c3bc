/*
 * Ties the members of CoordinatorSettings to ini sections and keys through kTable and loops over
 * that table to read, list and write them. Read lays the file's values over the defaults, KeysIn
 * notes which keys are there, and Texts turns the members back into file text. WriteChanged
 * matches these lists by position, which works because each has one element per table row, in
 * table order.
 */
#include "update/CoordinatorSettings.h"

#include <climits>

namespace {

enum class Kind { Flag, Number, Source };

// One row of kTable. `kind` decides which of the other members count: `flag` for Flag, `number`
// and the range for Number, `source` for Source. The pointer for a row's kind must be set, since
// Read and Texts use it without a null check.
struct Entry {
    const char* section;
    const char* key;
    Kind kind;
    // Member pointers let one loop reach a different field for each row: for the TimeoutMs row,
    // `settings.*e.number` is settings.timeoutMs.
    bool CoordinatorSettings::*flag = nullptr;
    int CoordinatorSettings::*number = nullptr;
    // Index into `sources`, from 0, while the key names count from 1.
    int source = 0;
    // A value outside lowest..highest is never used: a time-out of 0 would
    // wait for ever, a huge retry count would never stop.
    int lowest = INT_MIN;
    int highest = INT_MAX;
};

using S = CoordinatorSettings;

// In the order the keys are written.
const Entry kTable[] = {
    {"AutoUpdate", "Enabled", Kind::Flag, &S::autoUpdateEnabled},
    {"AutoUpdate", "AtStart", Kind::Flag, &S::updateAtStart},
    {"AutoUpdate", "Hour", Kind::Number, nullptr, &S::autoUpdateHour, 0, 0, 23},
    {"AutoUpdate", "Minute", Kind::Number, nullptr, &S::autoUpdateMinute, 0, 0, 59},
    {"Performance", "MaxParallelFetches", Kind::Number, nullptr, &S::maxParallelFetches, 0, 1, 16},
    {"Logging", "Enabled", Kind::Flag, &S::logToFile},
    {"HTTP", "TimeoutMs", Kind::Number, nullptr, &S::timeoutMs, 0, 1000, 120000},
    {"HTTP", "RetryCount", Kind::Number, nullptr, &S::retryCount, 0, 0, 10},
    {"HTTP", "RetryDelayMs", Kind::Number, nullptr, &S::retryDelayMs, 0, 0, 60000},
    {"Sources", "Source1", Kind::Source, nullptr, nullptr, 0},
    {"Sources", "Source2", Kind::Source, nullptr, nullptr, 1},
    {"Sources", "Source3", Kind::Source, nullptr, nullptr, 2},
    {"Sources", "Agree", Kind::Number, nullptr, &S::agree, 0, 1, S::kSourceCount},
    {"Sources", "RecheckDays", Kind::Number, nullptr, &S::recheckDays, 0, 0, 60},
};

} // namespace

CoordinatorSettings CoordinatorSettings::Read(const IniFile& ini,
                                              const CoordinatorSettings& defaults,
                                              const std::function<void(const QString&)>& log) {
    using namespace IniValue;
    // Starting from a copy means that an absent, unreadable or out-of-range value needs no
    // assignment: the default is already in place.
    CoordinatorSettings settings = defaults;
    for (const Entry& e : kTable) {
        const QString section = QLatin1String(e.section);
        const QString key = QLatin1String(e.key);
        const std::optional<QByteArray> raw = ini.raw(section, key);
        if (!raw)
            continue;
        const QString text = Unescape(*raw);
        // A value the program cannot read is said, with what is used instead:
        // silently running on the default leaves the user wondering.
        auto unreadable = [&](const char* what, const QString& fallback) {
            // All texts go in through one arg() call, so a "%4" inside the user's value is not
            // taken for a placeholder.
            log(QStringLiteral("Setting %1/%2=%3 is not %4, using %5")
                    .arg(section, key, text, QLatin1String(what), fallback));
        };
        switch (e.kind) {
        case Kind::Flag:
            if (const std::optional<bool> flag = ParseBool(text))
                settings.*e.flag = *flag;
            else
                unreadable("a flag", defaults.*e.flag ? QStringLiteral("1") : QStringLiteral("0"));
            break;
        case Kind::Number: {
            const int fallback = defaults.*e.number;
            const std::optional<int> value = ParseInt(text);
            if (!value) {
                unreadable("a number", QString::number(fallback));
            } else if (*value < e.lowest || *value > e.highest) {
                // The value is dropped, not clamped: RetryCount=50 with a default of 3 gives 3,
                // not the upper limit 10.
                log(QStringLiteral("Setting %1/%2=%3 is out of range (%4 to %5), using %6")
                        .arg(section, key)
                        .arg(*value)
                        .arg(e.lowest)
                        .arg(e.highest)
                        .arg(fallback));
            } else {
                settings.*e.number = *value;
            }
            break;
        }
        case Kind::Source:
            // Taken as it stands, without a check or a log line here; ApplySettings passes it to
            // the fetcher, and logs and skips an address that the fetcher refuses.
            settings.sources[static_cast<size_t>(e.source)] = text;
            break;
        }
    }
    return settings;
}

// The flags carry no key names, so an element means something only by its position in kTable. A
// result kept from loading is what WriteChanged later takes as `presentAtLoad`.
std::vector<bool> CoordinatorSettings::KeysIn(const IniFile& ini) {
    std::vector<bool> present;
    for (const Entry& e : kTable)
        present.push_back(ini.raw(QLatin1String(e.section), QLatin1String(e.key)).has_value());
    return present;
}

// Gives each value in the form it has in the file, so WriteChanged can compare flags, numbers and
// addresses alike as bytes.
std::vector<CoordinatorSettings::Text> CoordinatorSettings::Texts() const {
    std::vector<Text> texts;
    for (const Entry& e : kTable) {
        QByteArray text;
        switch (e.kind) {
        case Kind::Flag:
            text = this->*e.flag ? QByteArrayLiteral("1") : QByteArrayLiteral("0");
            break;
        case Kind::Number:
            text = QByteArray::number(this->*e.number);
            break;
        case Kind::Source:
            // An address is free text, so it is escaped here; Read undoes this with Unescape.
            text = IniValue::Escape(sources[static_cast<size_t>(e.source)]);
            break;
        }
        texts.push_back({QLatin1String(e.section), QLatin1String(e.key), text});
    }
    return texts;
}

// `presentAtLoad` needs an element for each table row: at() throws std::out_of_range on a shorter
// one. Only `ini` in memory is altered; the caller saves it.
void CoordinatorSettings::WriteChanged(IniFile& ini, const CoordinatorSettings& loaded,
                                       const std::vector<bool>& presentAtLoad) const {
    const std::vector<Text> now = Texts();
    const std::vector<Text> before = loaded.Texts();
    for (size_t i = 0; i < now.size(); ++i) {
        // Compared with the values at load, not with the file as it is now: if Agree went from 2
        // to 3 in this run, 3 is written even over a value someone else put there or a key deleted
        // meanwhile.
        const bool changed = before[i].text != now[i].text;
        // A key the file lacked at the start and still lacks gets its value, so
        // that a partial file is filled; one that someone added or deleted
        // meanwhile is theirs.
        const bool stillAbsent = !presentAtLoad.at(i) && !ini.raw(now[i].section, now[i].key);
        if (changed || stillAbsent)
            ini.setRaw(now[i].section, now[i].key, now[i].text);
    }
}
