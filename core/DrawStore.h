#pragma once

#include "core/DayTable.h"
#include "core/KQXSDatabase.h"
#include "core/KQXSRecord.h"
#include "core/MessageSink.h"

#include <QLocale>
#include <functional>
#include <memory>
#include <vector>

// Every stored draw day in memory and the day tables the statistics read.
//
// The main window owns one and calls it by these operation names; messages for
// the user go to the MessageSink. Lives on the thread that created it (its
// database connection belongs to that thread).
class DrawStore {
public:
    DrawStore(MessageSink& messages, QString databasePath);

    // Called between steps that may take a while, so a window stays responsive.
    void setEventPump(std::function<void()> pump) { m_pump = std::move(pump); }

    const QString& databasePath() const { return m_databasePath; }
    bool isConnected() const;

    // Opens the results file; reports a missing file or a failed open.
    void ConnectDatabase();
    // Reads all days, then builds FValidIndexMapping and FFullLookupTable, and
    // closes the connection. Reports its own failures.
    void LoadKQXSData();
    // "KQXS có: ..." summary of what was loaded.
    QString DataSummaryText(const QLocale& locale) const;
    // What to do about a results file without any day.
    static QString EmptyDataHint();
    // Cuts the window of dayCount usable days before chosenDate into
    // FValidData and FLookupTable. False (after the shortage message) when
    // fewer exist; FLookupTable then keeps its previous content.
    bool PrepareValidData(DayNumber chosenDate, int dayCount);

    static bool IsValidRecord(const TKQXSRecord& record);

    // Every stored day, oldest first (the window's FKQXSData).
    const std::vector<TKQXSRecord>& draws() const { return m_data; }
    const std::vector<int32_t>& FValidIndexMapping() const { return m_validIndexMapping; }
    const DayTable& FFullLookupTable() const { return m_fullLookupTable; }
    const std::vector<TKQXSRecord>& FValidData() const { return m_validData; }
    const DayTable& FLookupTable() const { return m_lookupTable; }

private:
    void pump() const {
        if (m_pump)
            m_pump();
    }
    void buildDayTables();

    MessageSink& m_messages;
    QString m_databasePath;
    std::unique_ptr<KQXSDatabase> m_connection;
    std::function<void()> m_pump;

    std::vector<TKQXSRecord> m_data;
    std::vector<int32_t> m_validIndexMapping;
    DayTable m_fullLookupTable;
    std::vector<TKQXSRecord> m_validData;
    DayTable m_lookupTable;
};
