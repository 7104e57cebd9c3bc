#pragma once

#include "core/IniFile.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <vector>

// The update coordinator's settings in KQXSUpdater.ini. One table gives each
// key its section, type, default and range; reading, checking and writing
// all go through it.
struct CoordinatorSettings {
    static constexpr int kSourceCount = 3;

    bool autoUpdateEnabled = false;
    int autoUpdateHour = 18;
    int autoUpdateMinute = 45;
    int maxParallelFetches = 4;
    bool logToFile = true;
    int timeoutMs = 30000;
    int retryCount = 3;
    int retryDelayMs = 2000;
    std::array<QString, kSourceCount> sources; // base addresses; empty: the fetcher's defaults
    int agree = 2;
    int recheckDays = 7;

    // A key as it is written.
    struct Text {
        QString section;
        QString key;
        QByteArray text;
    };

    // The values the file holds, over `defaults`: an absent key keeps the
    // default, a value outside its range gives the default and a log line.
    static CoordinatorSettings Read(const IniFile& ini, const CoordinatorSettings& defaults,
                                    const std::function<void(const QString&)>& log);
    // Every key with its text, in the file's order.
    std::vector<Text> Texts() const;
    // Sets in `ini` the keys whose text differs from `loaded`'s and those the
    // file lacks, so that values edited by hand meanwhile stay; every key
    // without `loaded`.
    void WriteChanged(IniFile& ini, const std::optional<CoordinatorSettings>& loaded) const;
};
