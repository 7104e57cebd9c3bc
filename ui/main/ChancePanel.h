#pragma once

#include "application/ChanceText.h"
#include "engine/ChanceRun.h"
#include "engine/ResultRow.h"

#include <QHash>
#include <QLocale>
#include <QObject>
#include <QStringList>
#include <memory>
#include <vector>

class ChanceController;
class QLabel;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QTableView;
class ResultTableModel;

// The main window's chance histories: after each run they are searched in the
// background with the run's setting (ChanceController), and the rows' column
// "Ngẫu nhiên" shows "…" until they are done, then each row's share. In a row
// of its own just above the status bar: a line with their progress and then
// the sentence for row 1, a button that stops them, and the setting M (0
// turns them off).
//
// A stop leaves the column empty: shares are written into the rows only once
// every history is done, matched to the rows by their set text, so that a
// title click in between changes nothing.
class ChancePanel : public QObject {
    Q_OBJECT
public:
    ChancePanel(QStatusBar& bar, QTableView& grid, ResultTableModel& model, const QLocale& locale,
                QObject* parent = nullptr);
    ~ChancePanel() override;

    // M, the chance histories after each run.
    int histories() const;
    void setHistories(int histories);
    bool isRunning() const;
    ChanceController& controller() { return *m_controller; }

    // Stops what is going, clears the line and, when M > 0 and there are rows,
    // searches M histories for `rows` (in the order of the run's measure;
    // settings.histories becomes M and settings.run.resultCount the rows' count).
    void start(ChanceSettings settings, std::shared_ptr<std::vector<ResultRow>> rows);
    // Ends the histories at once; the column stays empty.
    void stop();
    // The rows are gone (Xoá): ends the histories and clears the line.
    void clear();
    // Says in the line what the rows shown are, while no sentence fits them.
    void showNote(const QString& note);
    // Closing the window: ends them without touching the window.
    void shutDown();

private:
    void progressed(const ChanceProgress& progress);
    void finished(const std::vector<int64_t>& counts, int histories);
    void stopped();
    // The sentence for the row the grid shows first, when the histories have
    // its count; the line follows every new order of the rows.
    void showSentence();
    void say(const QString& text);

    QTableView& m_grid;
    ResultTableModel& m_model;
    QLocale m_locale;
    ChanceController* m_controller = nullptr;
    QLabel* m_line = nullptr;      // lblNgauNhien
    QPushButton* m_stop = nullptr; // btnDungNgauNhien
    QSpinBox* m_count = nullptr;   // edtSoLichSuNgauNhien
    std::shared_ptr<std::vector<ResultRow>> m_rows;
    QStringList m_sets; // the rows' sets in the run's order, when the histories began
    struct Found {
        int rank = 0; // in the run's order, from 1
        int64_t count = 0;
    };
    QHash<QString, Found> m_found; // by set, once every history is done
    int64_t m_histories = 0;
};
