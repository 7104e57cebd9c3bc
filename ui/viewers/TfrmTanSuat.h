#pragma once

#include "application/TanSuatRequest.h"
#include "core/KQXSRecord.h"
#include "core/MessageSink.h"
#include "engine/TTanSuatMeasures.h"

#include <QDialog>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QVBoxLayout;
class TanSuatCellDelegate;
class TanSuatGridModel;

// Set frequency window: one set's appearances as a month-by-day calendar over
// a date range, with the set's detailed measures. Shown modally; closing only
// hides it; every opening resets it.
class TfrmTanSuat : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTanSuat(MessageSink& messages, QWidget* parent = nullptr);
    ~TfrmTanSuat() override;

    // Sets the window up (prepare) and shows it modally, returning when
    // it is closed. allDays is borrowed for as long as the window shows it.
    void ShowTanSuat(const TanSuatRequest& request, const std::vector<TKQXSRecord>& allDays);
    // Everything ShowTanSuat does before showing the window; throws on failure.
    void prepare(const TanSuatRequest& request, const std::vector<TKQXSRecord>& allDays);

    // Number of grid rows, the header row included.
    int rowCount() const;
    int topRow() const;      // first scrollable grid row shown (1 when not scrolled)
    int selectedRow() const; // grid row of the current cell, -1 for none
    DayNumber FStartDate() const { return m_startDate; }
    DayNumber FEndDate() const { return m_endDate; }
    int32_t FCurrentThreshold() const { return m_currentThreshold; }
    const QString& FCurrentBoLo() const { return m_currentBoLo; }

    // The controls, for the window's tests.
    QLabel* lblKhoangNgayThongKe() const { return m_lblKhoangNgayThongKe; }
    QLabel* lblBoLo() const { return m_lblBoLo; }
    QLabel* lblThongTinChiTiet() const { return m_lblThongTinChiTiet; }
    QTableView* StringGrid1() const { return m_grid; }
    const TanSuatGridModel* gridModel() const { return m_gridModel; }
    QDateEdit* DateTimePicker1() const { return m_picker1; }
    QDateEdit* DateTimePicker2() const { return m_picker2; }
    QLineEdit* Edit1() const { return m_dayCountEdit; }
    QLineEdit* Edit2() const { return m_thresholdEdit; }
    QLineEdit* edtBoLo() const { return m_edtBoLo; }
    QPushButton* btnXemTanSuat() const { return m_btnXemTanSuat; }

    // The grid's top (the band of titles and inputs above it) and the fitted
    // heights follow these constants.
    static constexpr int kGridTop = 118;
    static constexpr int kDefaultRowHeight = 30;
    static constexpr int kMaxClientHeight = 700;
    static constexpr int kMinGridHeight = 66; // the header and one month row

public slots:
    void btnXemTanSuatClick();

private:
    // What a click on btnXemTanSuat shows.
    struct Inputs {
        QString boLo;
        int threshold = 0;
        DayNumber start = 0;
        DayNumber end = 0;
        int dayCount = 0;
    };

    // The window's parts: the title lines, the group box of inputs, the calendar grid.
    QVBoxLayout* createTitles();
    QGroupBox* createDateGroupBox();
    void createGrid();

    void DateTimePicker1Change();
    void DateTimePicker2Change();
    void Edit1Change();
    std::optional<Inputs> readInputs();
    void SyncStartFromDayCount();
    void SyncDayCountFromDates();
    void BuildFrequencyGrid();
    void InitMonthRows();
    void AdjustFormHeight();
    void FillDayCells();
    void ScrollToLastRow();
    void writeControls(DayNumber start, DayNumber end, int dayCount, int threshold,
                       const QString& boLo);
    // The detail line of a row's measures; the total of appearances as given.
    static QString detailText(const ResultRow& row, const QString& tongNhay);

    MessageSink& m_messages;

    // Window state (the borrowed list is behind m_measures).
    std::unique_ptr<TTanSuatMeasures> m_measures;
    QString m_currentBoLo;
    int32_t m_currentThreshold = 1;
    DayNumber m_startDate = 0;
    DayNumber m_endDate = 0;
    bool m_updatingControls = false;

    QLabel* m_lblKhoangNgayThongKe = nullptr;
    QLabel* m_lblBoLo = nullptr;
    QLabel* m_lblThongTinChiTiet = nullptr;
    QTableView* m_grid = nullptr;
    TanSuatGridModel* m_gridModel = nullptr;
    TanSuatCellDelegate* m_delegate = nullptr;
    QGroupBox* m_groupBox = nullptr;
    QDateEdit* m_picker1 = nullptr;
    QDateEdit* m_picker2 = nullptr;
    QLineEdit* m_dayCountEdit = nullptr;  // the control Edit1, "Số Ngày:"
    QLineEdit* m_thresholdEdit = nullptr; // the control Edit2, the threshold
    QLineEdit* m_edtBoLo = nullptr;
    QPushButton* m_btnXemTanSuat = nullptr;
};
