#pragma once

#include "core/IniFile.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <functional>
#include <vector>

// The update coordinator's settings in KQXSUpdater.ini. One table gives each
// key its section, type, default and range; reading, checking and writing
// all go through it.
struct CoordinatorSettings {
    static constexpr int kSourceCount = 3;

    // Kept as read and written back; nothing else reads it.
    bool autoUpdateEnabled = false;
    // Whether the window fetches the missing days when it starts.
    bool updateAtStart = true;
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
    // default; a value that is not a number (or a flag), or one outside its
    // range, gives the default and a log line.
    static CoordinatorSettings Read(const IniFile& ini, const CoordinatorSettings& defaults,
                                    const std::function<void(const QString&)>& log);
    // Which keys the file has, in Texts()'s order.
    static std::vector<bool> KeysIn(const IniFile& ini);
    // Every key with its text, in the file's order.
    std::vector<Text> Texts() const;
    // Sets in `ini`, the file as it is now, the keys whose text differs from
    // `loaded`'s (the values as the run started with them, the defaults
    // without a file) and those the file lacked at the start (`presentAtLoad`,
    // from KeysIn) and still lacks. What someone else wrote or deleted
    // meanwhile stays so: a file that appeared during the run keeps its
    // values, a key deleted during it stays deleted.
    void WriteChanged(IniFile& ini, const CoordinatorSettings& loaded,
                      const std::vector<bool>& presentAtLoad) const;
};
