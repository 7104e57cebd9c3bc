/*
 * Loads the draw days once, turns them into a table of lô counts and cuts windows from it.
 * ConnectDatabase() comes first, then LoadKQXSData(), which fills m_data, builds the table and
 * closes the connection; PrepareValidData() then works from memory alone. m_validIndexMapping ties
 * days to counts: entry i is the table row of m_data[i], or -1 for a day that is not usable.
 */
#include "core/DrawStore.h"

#include "core/KqxsError.h"
#include "core/NumberText.h"

#include <QFile>
#include <algorithm>

DrawStore::DrawStore(MessageSink& messages, QString databasePath)
    : m_messages(messages), m_databasePath(std::move(databasePath)) {}

bool DrawStore::isConnected() const {
    return m_connection && m_connection->isOpen();
}

void DrawStore::ConnectDatabase() {
    if (!QFile::exists(m_databasePath)) {
        m_messages.showMessage(QStringLiteral("Không tìm thấy file KQXS.db"));
        return;
    }
    try {
        m_connection = std::make_unique<KQXSDatabase>(m_databasePath);
        m_connection->open();
    } catch (const std::exception& e) {
        // A connection that failed to open is dropped, so isConnected() is false and
        // LoadKQXSData() stops early without a second message.
        m_connection.reset();
        m_messages.showMessage(QStringLiteral("Lỗi kết nối đến database: ") + ErrorMessage(e));
    }
}

bool DrawStore::IsValidRecord(const TKQXSRecord& record) {
    if (record.NgayDate <= 0)
        return false;
    return std::none_of(record.Prizes.begin(), record.Prizes.end(),
                        [](const QString& p) { return p.isEmpty(); });
}

void DrawStore::LoadKQXSData() {
    m_data.clear();
    m_data.reserve(12000);
    if (!isConnected())
        return; // the connection step has already said why
    try {
        pump();
        m_connection->loadAll(m_data);
        pump();
        buildDayTables();
        m_connection->close();
    } catch (const std::exception& e) {
        m_messages.showMessage(QStringLiteral("Lỗi load dữ liệu: ") + ErrorMessage(e));
    }
}

// The first pass numbers the usable days so that the table can be sized, the second counts.
// Usable, unusable, usable gives the mapping 0, -1, 1 and two rows. Both results are built aside
// and moved in at the end, so an exception on the way leaves the old pair whole.
void DrawStore::buildDayTables() {
    std::vector<int32_t> mapping(m_data.size(), -1);
    int32_t usable = 0;
    for (size_t i = 0; i < m_data.size(); ++i)
        if (IsValidRecord(m_data[i]))
            mapping[i] = usable++;
    DayTable table(usable);
    for (size_t i = 0; i < m_data.size(); ++i) {
        if (mapping[i] < 0)
            continue;
        int32_t* row = table.row(mapping[i]);
        for (const QString& prize : m_data[i].Prizes) {
            const int lo = TKQXSRecord::LoOfPrize(prize);
            if (lo >= 0)
                ++row[lo];
        }
    }
    m_validIndexMapping = std::move(mapping);
    m_fullLookupTable = std::move(table);
}

QString DrawStore::EmptyDataHint() {
    return QStringLiteral("Chưa có ngày kết quả nào. Nạp kết quả bằng kqxs-update (tải từ các "
                          "trang kết quả) hoặc kqxs-import TỆP.csv (từ tệp lưu trữ).");
}

QString DrawStore::DataSummaryText(const QLocale& locale) const {
    if (m_data.empty())
        return QStringLiteral("KQXS có: 0 Ngày");
    // Relies on m_data being oldest first. The count shown includes days that are not usable.
    const DayNumber last = m_data.back().NgayDate;
    const QString lastText = last > 0 ? FormatDayDmy(last) : QStringLiteral("N/A");
    return QStringLiteral("KQXS có: %1 Ngày (đến %2)")
        .arg(FormatGrouped(static_cast<qint64>(m_data.size()), locale), lastText);
}

// Walks back from the newest day, so it takes the nearest usable days strictly before chosenDate.
// With days 1 to 5, day 3 unusable, chosenDate 5 and dayCount 2, it takes day 4 (row 2) and day 2
// (row 1), then turns both lists to oldest first. On a shortage m_validData holds the days found,
// newest first.
bool DrawStore::PrepareValidData(DayNumber chosenDate, int dayCount) {
    m_validData.clear();
    pump();
    std::vector<int32_t> rows;
    for (size_t i = m_data.size(); i-- > 0 && static_cast<int>(m_validData.size()) < dayCount;) {
        const TKQXSRecord& r = m_data[i];
        // A record past the end of the mapping (a load that failed midway) is not usable.
        const int32_t row = i < m_validIndexMapping.size() ? m_validIndexMapping[i] : -1;
        if (r.NgayDate != 0 && r.NgayDate < chosenDate && row != -1) {
            m_validData.push_back(r);
            rows.push_back(row);
        }
    }
    if (static_cast<int>(m_validData.size()) < dayCount) {
        m_messages.showMessage(
            QStringLiteral("Chỉ tìm được %1 ngày dữ liệu hợp lệ, yêu cầu %2 ngày!")
                .arg(FormatGrouped(static_cast<qint64>(m_validData.size()), QLocale()),
                     FormatGrouped(dayCount, QLocale())));
        return false;
    }
    std::reverse(m_validData.begin(), m_validData.end());
    std::reverse(rows.begin(), rows.end());
    DayTable window;
    for (int32_t row : rows)
        window.appendRow(m_fullLookupTable.row(row));
    m_lookupTable = std::move(window);
    return true;
}
