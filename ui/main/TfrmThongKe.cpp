#include "TfrmThongKe.h"

#include "KqxsError.h"
#include "NumberInput.h"
#include "NumberOrder.h"
#include "NumberText.h"
#include "ResultTableModel.h"
#include "RunText.h"
#include "SetTools.h"
#include "SortOrder.h"
#include "StatisticRun.h"
#include "TKQXSAutoUpdater.h"
#include "TitleSort.h"

#include "UpdaterSettings.h"
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QEventLoop>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>

namespace {

const QString kIdleCaptionFirst = QStringLiteral("Bắt đầu Thống Kê");
const QString kIdleCaption = QStringLiteral("Bắt đầu Thống kê");
const QString kBusyCaption = QStringLiteral("STOP");
const QString kCheckInputs = QStringLiteral("Vui lòng kiểm tra lại các thông số nhập vào!");

QFont UiFont(int pixelSize, bool bold = false) {
    QFont font;
    // Segoe UI where it exists; otherwise a face that has every Vietnamese glyph.
    font.setFamilies(
        {QStringLiteral("Segoe UI"), QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QFont GridFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Consolas"), QStringLiteral("DejaVu Sans Mono"),
                      QStringLiteral("Noto Sans Mono")});
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(12);
    return font;
}

// The selected item of an editable list, as a VCL-style ItemIndex: a typed
// text that names no item leaves the list without a selection (-1).
int ItemIndex(const QComboBox* combo) {
    const int current = combo->currentIndex();
    const QString text = combo->currentText();
    if (current >= 0 && combo->itemText(current) == text)
        return current;
    return combo->findText(text, Qt::MatchFixedString);
}

// The memo takes no line break from Enter.
class NoEnterFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

TfrmThongKe::TfrmThongKe(MessageSink& messages, ThongKeOptions options, QWidget* parent)
    : QWidget(parent), m_messages(messages), m_options(std::move(options)),
      m_store(messages, m_options.databasePath),
      FResultData(std::make_shared<std::vector<ResultRow>>()) {
    buildLayout();
    FormCreate();
}

TfrmThongKe::~TfrmThongKe() {
    FormDestroy();
}

void TfrmThongKe::setViewers(TfrmKQXS* frmKQXS, TfrmTanSuat* frmTanSuat) {
    m_frmKQXS = frmKQXS;
    m_frmTanSuat = frmTanSuat;
}

// ---------------------------------------------------------------- layout

void TfrmThongKe::buildLayout() {
    setObjectName(QStringLiteral("frmThongKe"));
    setWindowTitle(QStringLiteral("Phần Mềm Quenmor"));
    setFont(UiFont(12));
    setFixedSize(1036, 725);
    setStyleSheet(QStringLiteral(
        "QPushButton { color: white; background-color: #2e6da4; border: 1px solid #204d74;"
        " border-radius: 3px; }"
        "QPushButton:hover { background-color: #3a7fc0; }"
        "QPushButton:pressed { background-color: #204d74; }"
        "QPushButton:disabled { background-color: #9db5cc; color: #eef2f6; }"
        // The caption sits on the frame's top line, blanks around the words.
        "QGroupBox { border: 1px solid #b8b8b8; border-radius: 2px; margin-top: 7px; }"
        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
        " left: 7px; top: 0px; }"));

    auto panel = [this](const char* name, QRect geometry) {
        auto* p = new QWidget(this);
        p->setObjectName(QLatin1String(name));
        p->setGeometry(geometry);
        return p;
    };
    pnlTop = panel("pnlTop", {0, 0, 1036, 220});
    pnlGrid = panel("pnlGrid", {0, 220, 1036, 725 - 220 - 28});
    pnlBottom = panel("pnlBottom", {0, 725 - 28, 1036, 28});

    auto group = [this](const char* name, const QString& title, QRect geometry) {
        auto* g = new QGroupBox(title, pnlTop);
        g->setObjectName(QLatin1String(name));
        g->setFont(UiFont(12, true)); // children set their own regular font
        g->setGeometry(geometry);
        g->setAccessibleName(title.trimmed());
        return g;
    };
    gbxThoiGian = group("gbxThoiGian", QStringLiteral(" Thời gian thống kê "), {8, 8, 250, 206});
    gbxThietLap =
        group("gbxThietLap", QStringLiteral(" Thiết lập thuật toán "), {266, 8, 250, 170});
    gbxHienThi = group("gbxHienThi", QStringLiteral(" Hiển thị kết quả "), {524, 8, 250, 206});
    gbxProgress = group("gbxProgress", QStringLiteral(" Tiến độ xử lý "), {780, 7, 250, 69});
    gbxLo = group("gbxLo", QStringLiteral(" Lô đã lọc "), {784, 77, 246, 137});

    auto label = [](QWidget* parentWidget, const char* name, const QString& text, QRect geometry,
                    QFont font = UiFont(12)) {
        auto* l = new QLabel(text, parentWidget);
        l->setObjectName(QLatin1String(name));
        l->setFont(font);
        l->setGeometry(geometry);
        // No fixed accessible name: a label's name is its text, which follows
        // the run's progress and the hit count.
        return l;
    };
    auto numericEdit = [](QWidget* parentWidget, const char* name, QLabel* caption,
                          const QString& text, QRect geometry) {
        auto* e = new QLineEdit(text, parentWidget);
        e->setObjectName(QLatin1String(name));
        e->setFont(UiFont(12));
        e->setGeometry(geometry);
        // Digits only from the keyboard; texts set by the program are not filtered.
        e->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
        e->setAccessibleName(caption->text());
        caption->setBuddy(e);
        return e;
    };
    auto button = [](QWidget* parentWidget, const char* name, const QString& text, QRect geometry) {
        auto* b = new QPushButton(text, parentWidget);
        b->setObjectName(QLatin1String(name));
        b->setFont(UiFont(12, true));
        b->setGeometry(geometry); // its accessible name is its caption, as it changes
        return b;
    };
    auto comboBox = [](QWidget* parentWidget, const char* name, QLabel* caption,
                       const QStringList& items, QRect geometry) {
        auto* c = new QComboBox(parentWidget);
        c->setObjectName(QLatin1String(name));
        c->setFont(UiFont(12));
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->addItems(items);
        c->setCurrentIndex(0);
        c->setGeometry(geometry);
        c->setAccessibleName(caption->text());
        c->lineEdit()->setAccessibleName(caption->text());
        caption->setBuddy(c);
        return c;
    };

    // Time span of the statistics.
    lblNgayThongKe = label(gbxThoiGian, "lblNgayThongKe", QStringLiteral("Ngày cần thống kê:"),
                           {12, 22, 226, 16});
    dtpNgayThongKe = new QDateEdit(gbxThoiGian);
    dtpNgayThongKe->setObjectName(QStringLiteral("dtpNgayThongKe"));
    dtpNgayThongKe->setFont(UiFont(12));
    dtpNgayThongKe->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtpNgayThongKe->setCalendarPopup(true);
    dtpNgayThongKe->setGeometry(12, 40, 226, 23);
    dtpNgayThongKe->setAccessibleName(lblNgayThongKe->text());
    lblNgayThongKe->setBuddy(dtpNgayThongKe);
    lblSoNgayThongKe = label(gbxThoiGian, "lblSoNgayThongKe", QStringLiteral("Số ngày thống kê:"),
                             {12, 72, 226, 16});
    edtSoNgayThongKe = numericEdit(gbxThoiGian, "edtSoNgayThongKe", lblSoNgayThongKe,
                                   QStringLiteral("30"), {12, 90, 226, 23});
    lblSoLoTren1Bo = label(gbxThoiGian, "lblSoLoTren1Bo", QStringLiteral("Số lô trên 1 bộ:"),
                           {12, 122, 226, 16});
    edtSoLoTren1Bo = numericEdit(gbxThoiGian, "edtSoLoTren1Bo", lblSoLoTren1Bo, QStringLiteral("4"),
                                 {12, 140, 226, 23});
    QFont italic = UiFont(12);
    italic.setItalic(true);
    lblGhiChu1 = label(gbxThoiGian, "lblGhiChu1", QStringLiteral("(Từ 1 đến 10 số lô/bộ)"),
                       {12, 168, 226, 16}, italic);

    // Algorithm settings.
    lblSoNhayXacDinhTrung = label(gbxThietLap, "lblSoNhayXacDinhTrung",
                                  QStringLiteral("Số nháy xác định trúng:"), {12, 22, 226, 16});
    edtSoNhayXacDinhTrung = numericEdit(gbxThietLap, "edtSoNhayXacDinhTrung", lblSoNhayXacDinhTrung,
                                        QStringLiteral("1"), {12, 40, 226, 23});
    lblKieuThongKe =
        label(gbxThietLap, "lblKieuThongKe", QStringLiteral("Kiểu thống kê:"), {12, 72, 226, 16});
    cbbKieuThongKe = comboBox(gbxThietLap, "cbbKieuThongKe", lblKieuThongKe,
                              {QStringLiteral("Số nháy ra"), QStringLiteral("Số ngày về"),
                               QStringLiteral("Tỷ lệ ra đều"), QStringLiteral("Đang Gan"),
                               QStringLiteral("Chớm Gan")},
                              {12, 90, 226, 23});
    lblSapXep = label(gbxThietLap, "lblSapXep", QStringLiteral("Sắp xếp:"), {12, 122, 226, 16});
    cbbSapXep =
        comboBox(gbxThietLap, "cbbSapXep", lblSapXep,
                 {QStringLiteral("Giảm dần"), QStringLiteral("Tăng dần")}, {12, 140, 226, 23});

    // Result display, run control and the tools' buttons.
    lblSoKetQuaHienThi = label(gbxHienThi, "lblSoKetQuaHienThi",
                               QStringLiteral("Số kết quả hiển thị:"), {12, 22, 226, 16});
    edtSoKetQuaHienThi = numericEdit(gbxHienThi, "edtSoKetQuaHienThi", lblSoKetQuaHienThi,
                                     QStringLiteral("500"), {12, 40, 226, 23});
    lblSoConLoCanLoc = label(gbxHienThi, "lblSoConLoCanLoc", QStringLiteral("Số con lô cần lọc:"),
                             {12, 72, 226, 16});
    edtSoConLoCanLoc = numericEdit(gbxHienThi, "edtSoConLoCanLoc", lblSoConLoCanLoc,
                                   QStringLiteral("10"), {12, 90, 226, 23});
    btnThongKe = button(gbxHienThi, "btnThongKe", kIdleCaptionFirst, {12, 121, 226, 35});
    btnLocLo = button(gbxHienThi, "btnLocLo", QStringLiteral("Lọc Lô"), {12, 162, 43, 35});
    btnTinhTrung =
        button(gbxHienThi, "btnTinhTrung", QStringLiteral("Tính Trúng"), {55, 162, 69, 35});
    btnSortLo = button(gbxHienThi, "btnSortLo", QStringLiteral("Sắp Xếp"), {124, 162, 58, 35});
    btnCopyBoLo = button(gbxHienThi, "btnCopyBoLo", QStringLiteral("Copy Lô"), {182, 162, 56, 35});

    // Progress.
    lblThoiGian = label(gbxProgress, "lblThoiGian", QStringLiteral("Thời gian:"), {10, 17, 70, 14});
    lblThoiGianChay = label(gbxProgress, "lblThoiGianChay", QStringLiteral("0 Giây"),
                            {10, 17, 230, 14}, UiFont(11));
    lblThoiGianChay->setAlignment(Qt::AlignCenter);
    ProgressBar = new QProgressBar(gbxProgress);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setGeometry(10, 33, 230, 17);
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);
    ProgressBar->setAccessibleName(QStringLiteral("Tiến độ xử lý"));
    lblProgressDetail = label(gbxProgress, "lblProgressDetail", QStringLiteral("0/161.700"),
                              {10, 51, 230, 14}, UiFont(11));
    lblProgressDetail->setAlignment(Qt::AlignCenter);

    // Working list of lô.
    edtLoCanLoc = new QPlainTextEdit(gbxLo);
    edtLoCanLoc->setObjectName(QStringLiteral("edtLoCanLoc"));
    edtLoCanLoc->setFont(UiFont(12));
    edtLoCanLoc->setGeometry(9, 17, 228, 98);
    edtLoCanLoc->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edtLoCanLoc->installEventFilter(new NoEnterFilter(edtLoCanLoc));
    edtLoCanLoc->setTabChangesFocus(true);
    edtLoCanLoc->setAccessibleName(QStringLiteral("Lô đã lọc"));
    QFont blueBold = UiFont(12, true);
    lblSoNhayTrung = label(gbxLo, "lblSoNhayTrung", QStringLiteral("Số Nháy Trúng: 0"),
                           {9, 117, 228, 17}, blueBold);
    lblSoNhayTrung->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblSoNhayTrung->setStyleSheet(QStringLiteral("color: blue;"));

    btnXoaKQTK =
        button(pnlTop, "btnXoaKQTK", QStringLiteral("Xoá KQ Thống Kê"), {264, 178, 121, 35});
    btnXemKQXS = button(pnlTop, "btnXemKQXS", QStringLiteral("Xem KQXS"), {409, 179, 109, 35});

    // The result grid.
    m_resultModel = new ResultTableModel(this);
    DBGrid1 = new QTableView(pnlGrid);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setGeometry(8, 6, 1022, 471);
    DBGrid1->setModel(m_resultModel);
    DBGrid1->setFont(GridFont());
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setShowGrid(true);
    DBGrid1->setWordWrap(false);
    DBGrid1->setAccessibleName(QStringLiteral("Kết quả thống kê"));
    QHeaderView* titles = DBGrid1->horizontalHeader();
    titles->setFont(UiFont(12, true));
    m_resultModel->setTitleFont(UiFont(12, true));
    titles->setSectionsClickable(true);
    titles->setHighlightSections(false);
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setDefaultAlignment(Qt::AlignCenter);
    const int widths[] = {47, 183, 47, 47, 74, 66, 82, 69, 76, 56, 62};
    for (int column = 0; column < 11; ++column)
        DBGrid1->setColumnWidth(column, widths[column]);
    DBGrid1->setColumnWidth(11, 64); // ChomGan: the grid's default column width
    // The title under the pointer is highlighted.
    titles->setStyleSheet(QStringLiteral(
        "QHeaderView::section { background-color: #f0f0f0; border: none;"
        " border-right: 1px solid #c8c8c8; border-bottom: 1px solid #c8c8c8; padding: 2px; }"
        "QHeaderView::section:hover { background-color: #d6e4f3; }"));
    // The row indicator: a narrow column before the rows marking the current one.
    QHeaderView* indicator = DBGrid1->verticalHeader();
    indicator->setFixedWidth(14);
    indicator->setDefaultSectionSize(20);
    indicator->setSectionResizeMode(QHeaderView::Fixed);
    indicator->setDefaultAlignment(Qt::AlignCenter);
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, m_resultModel,
            [this](const QModelIndex& current) { m_resultModel->setCurrentRow(current.row()); });

    StatusBar1 = new QStatusBar(pnlBottom);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setGeometry(0, 0, 1036, 28);
    StatusBar1->setSizeGripEnabled(false);
    m_summaryPanel = new QLabel(StatusBar1);
    m_summaryPanel->setObjectName(QStringLiteral("StatusBar1Summary"));
    m_summaryPanel->setMinimumWidth(150);
    StatusBar1->addWidget(m_summaryPanel, 1);

    connect(btnThongKe, &QPushButton::clicked, this, &TfrmThongKe::btnThongKeClick);
    connect(btnXoaKQTK, &QPushButton::clicked, this, &TfrmThongKe::btnXoaKQTKClick);
    connect(btnLocLo, &QPushButton::clicked, this, &TfrmThongKe::btnLocLoClick);
    connect(btnTinhTrung, &QPushButton::clicked, this, &TfrmThongKe::btnTinhTrungClick);
    connect(btnSortLo, &QPushButton::clicked, this, &TfrmThongKe::btnSortLoClick);
    connect(btnCopyBoLo, &QPushButton::clicked, this, &TfrmThongKe::btnCopyBoLoClick);
    connect(btnXemKQXS, &QPushButton::clicked, this, &TfrmThongKe::btnXemKQXSClick);
    connect(edtSoLoTren1Bo, &QLineEdit::textChanged, this, &TfrmThongKe::edtSoLoTren1BoChange);
    connect(titles, &QHeaderView::sectionClicked, this, &TfrmThongKe::DBGrid1TitleClick);
    // The grid's double-click, also on its empty part (the hand-over then
    // reports that there is nothing to show).
    DBGrid1->viewport()->installEventFilter(this);

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

bool TfrmThongKe::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBGrid1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        // The press before it has already made the row under the pointer current.
        DBGrid1DblClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- creation, destruction

void TfrmThongKe::FormCreate() {
    dtpNgayThongKe->setDate(QDate::currentDate());
    m_store.ConnectDatabase();
    QCoreApplication::processEvents();
    RunStartupUpdate();
    QCoreApplication::processEvents();
    // Loading may take a moment on a long history; keep the start-up responsive.
    m_store.setEventPump([] { QCoreApplication::processEvents(); });
    m_store.LoadKQXSData();
    // From here on the store pumps nothing: a click handled inside a run's
    // preparation could otherwise start a second run over the day table.
    m_store.setEventPump({});
    UpdateDataSummary();
    UpdateTotalCombinationsLabel();
    FCurrentSortColumn.reset();
    FCurrentSortDirection = -1;
    LoadThongKeSettings();
}

void TfrmThongKe::FormDestroy() {
    m_destroying = true;
    SaveThongKeSettings();
    // Workers read the day table owned by m_store: stop them before anything
    // they use goes away.
    StopStatisticThreads();
    if (FUpdateTimer)
        FUpdateTimer->stop();
    if (FKQXSUpdater) {
        try {
            FKQXSUpdater->CancelUpdate();
            FKQXSUpdater.reset(); // saves its settings, flushes and stops its writer
        } catch (const std::exception&) {
            // Closing goes on; the coordinator logs its own failures.
        }
    }
}

// Creation step 6: fetch the days missing since the newest stored one before
// loading, waiting up to 300 rounds of 100 ms. The coordinator delivers its
// completion on this thread, so each round runs an event loop rather than
// sleeping; the round ends early when the completion arrives. Errors of the
// update never stop the start-up and are not shown.
void TfrmThongKe::RunStartupUpdate() {
    FUpdateCompleted = false;
    if (!m_options.startupUpdate)
        return;
    try {
        TKQXSAutoUpdater::Environment environment;
        environment.configFile = settingsFilePath();
        FKQXSUpdater = std::make_unique<TKQXSAutoUpdater>(m_options.databasePath, environment);
        FKQXSUpdater->setOnComplete([this](bool, int, const QString&) { KQXSUpdaterComplete(); });
        FKQXSUpdater->UpdateMissingDates();
        for (int round = 0; round < m_options.startupWaitRounds && !FUpdateCompleted; ++round) {
            QEventLoop wait;
            m_startupWait = &wait;
            QTimer::singleShot(100, &wait, &QEventLoop::quit);
            wait.exec();
            m_startupWait = nullptr;
        }
        if (!FUpdateCompleted)
            FKQXSUpdater->CancelUpdate();
    } catch (...) {
        m_startupWait = nullptr;
    }
}

void TfrmThongKe::KQXSUpdaterComplete() {
    if (m_destroying)
        return;
    FUpdateCompleted = true;
    if (m_startupWait)
        m_startupWait->quit();
}

QString TfrmThongKe::settingsFilePath() const {
    return m_options.settingsPath.isEmpty() ? DefaultConfigFile() : m_options.settingsPath;
}

// Section "ThongKe" of KQXSUpdater.ini. Failures go to the debug output only.
void TfrmThongKe::LoadThongKeSettings() {
    ThongKeSettings saved = currentInputs();
    if (!::LoadThongKeSettings(settingsFilePath(), saved))
        return; // no file: the window keeps its defaults
    applyInputs(saved);
}

void TfrmThongKe::SaveThongKeSettings() {
    ::SaveThongKeSettings(settingsFilePath(), currentInputs());
}

ThongKeSettings TfrmThongKe::currentInputs() const {
    ThongKeSettings inputs;
    inputs.SoNgayThongKe = edtSoNgayThongKe->text();
    inputs.SoLoTren1Bo = edtSoLoTren1Bo->text();
    inputs.SoNhayXacDinhTrung = edtSoNhayXacDinhTrung->text();
    inputs.KieuThongKe = ItemIndex(cbbKieuThongKe);
    inputs.SapXep = ItemIndex(cbbSapXep);
    inputs.SoKetQuaHienThi = edtSoKetQuaHienThi->text();
    inputs.SoConLoCanLoc = edtSoConLoCanLoc->text();
    inputs.NgayThongKe = FormatNgayText(chosenDay());
    inputs.LoCanLoc = edtLoCanLoc->toPlainText();
    inputs.SoNhayTrung = SoNhayTrungFromCaption(lblSoNhayTrung->text());
    return inputs;
}

void TfrmThongKe::applyInputs(const ThongKeSettings& inputs) {
    edtSoNgayThongKe->setText(inputs.SoNgayThongKe);
    edtSoLoTren1Bo->setText(inputs.SoLoTren1Bo); // refreshes lblProgressDetail
    edtSoNhayXacDinhTrung->setText(inputs.SoNhayXacDinhTrung);
    cbbKieuThongKe->setCurrentIndex(inputs.KieuThongKe); // out of range: no selection
    cbbSapXep->setCurrentIndex(inputs.SapXep);
    edtSoKetQuaHienThi->setText(inputs.SoKetQuaHienThi);
    edtSoConLoCanLoc->setText(inputs.SoConLoCanLoc);
    if (const DayNumber day = inputs.NgayThongKeDay(); day > 0)
        dtpNgayThongKe->setDate(DateFromDayNumber(day));
    edtLoCanLoc->setPlainText(inputs.LoCanLoc);
    lblSoNhayTrung->setText(SoNhayTrungCaption(inputs.SoNhayTrung));
}

void TfrmThongKe::UpdateDataSummary() {
    m_summaryPanel->setText(m_store.DataSummaryText(m_locale));
}

void TfrmThongKe::UpdateTotalCombinationsLabel() {
    lblProgressDetail->setText(TotalCombinationsText(edtSoLoTren1Bo->text(), m_locale));
}

void TfrmThongKe::edtSoLoTren1BoChange() {
    // During a run the label belongs to the progress display.
    if (!FIsProcessing)
        UpdateTotalCombinationsLabel();
}

DayNumber TfrmThongKe::chosenDay() const {
    return DayNumberFromDate(dtpNgayThongKe->date());
}

int TfrmThongKe::elapsedSeconds() const {
    return FStartTime.isValid() ? static_cast<int>(FStartTime.elapsed() / 1000) : 0;
}

// ---------------------------------------------------------------- run control

void TfrmThongKe::btnThongKeClick() {
    if (FIsProcessing)
        StopRun();
    else
        StartRun();
}

bool TfrmThongKe::ValidateInputs(QString& message) {
    struct NumberCheck {
        QLineEdit* edit;
        QString emptyMessage;
    };
    auto fail = [&message](QWidget* control, const QString& text) {
        message = text;
        control->setFocus();
        return false;
    };
    // Empty, then not a number, per field in order; range checks right after.
    auto check = [&](QLineEdit* edit, const QString& emptyMessage,
                     std::optional<int>& value) -> bool {
        if (TrimControl(edit->text()).isEmpty())
            return fail(edit, emptyMessage);
        value = ParseInt32Exact(edit->text());
        if (!value)
            return fail(edit, kCheckInputs);
        return true;
    };
    std::optional<int> value;
    if (!check(edtSoLoTren1Bo, QStringLiteral("Vui lòng nhập số lô trên 1 bộ!"), value))
        return false;
    if (*value < 1 || *value > 10)
        return fail(edtSoLoTren1Bo, QStringLiteral("Số lô trên 1 bộ phải từ 1 đến 10!"));
    if (!check(edtSoNgayThongKe, QStringLiteral("Vui lòng nhập số ngày thống kê!"), value))
        return false;
    if (*value <= 0)
        return fail(edtSoNgayThongKe, QStringLiteral("Số ngày thống kê phải lớn hơn 0!"));
    if (!check(edtSoNhayXacDinhTrung, QStringLiteral("Vui lòng nhập số nháy xác định trúng!"),
               value))
        return false;
    if (!check(edtSoKetQuaHienThi, QStringLiteral("Vui lòng nhập số kết quả hiển thị!"), value))
        return false;
    if (!check(edtSoConLoCanLoc, QStringLiteral("Vui lòng nhập số con lô cần lọc!"), value))
        return false;
    if (ItemIndex(cbbKieuThongKe) < 0)
        return fail(cbbKieuThongKe, QStringLiteral("Vui lòng chọn kiểu thống kê!"));
    if (ItemIndex(cbbSapXep) < 0)
        return fail(cbbSapXep, QStringLiteral("Vui lòng chọn kiểu sắp xếp!"));
    return true;
}

void TfrmThongKe::StartRun() {
    QString message;
    if (!ValidateInputs(message)) {
        m_messages.showMessage(message);
        return;
    }
    const std::optional<int> k = ParseInt32Exact(edtSoLoTren1Bo->text());
    const std::optional<int> dayCount = ParseInt32Exact(edtSoNgayThongKe->text());
    const std::optional<int> threshold = ParseInt32Exact(edtSoNhayXacDinhTrung->text());
    const DayNumber day = chosenDay();
    if (!k || !dayCount || !threshold || day == 0) {
        m_messages.showMessage(kCheckInputs);
        return;
    }

    // The grid keeps the previous rows until this run's rows are shown.
    FResultData = std::make_shared<std::vector<ResultRow>>();
    SetProcessingState(true);
    FStopped = false;
    FStartTime.start();
    FCurrentProgress = 0;
    FTotalCombinations = CalculateCombinations(100, *k);
    ProgressBar->setValue(0);

    // A click handled while this start processes events either stops the start
    // (the window is idle again) or even begins another start; in both cases
    // this one must not go on to start workers behind the window's back.
    const quint64 token = ++m_startToken;
    auto overtaken = [this, token] { return !FIsProcessing || token != m_startToken; };
    try {
        QCoreApplication::processEvents();
        if (overtaken())
            return;
        if (!m_store.PrepareValidData(day, *dayCount)) {
            SetProcessingState(false);
            return;
        }
        if (!FUpdateTimer) {
            FUpdateTimer = new QTimer(this);
            FUpdateTimer->setInterval(500);
            connect(FUpdateTimer, &QTimer::timeout, this, &TfrmThongKe::UpdateTimerTimer);
        }
        FUpdateTimer->start();
        StartStatisticThreads(*k, *threshold);
    } catch (const std::exception& e) {
        // Workers already started by a failed start are stopped and released,
        // so an idle window never has workers behind it.
        m_activeRunId = 0;
        m_run.reset();
        m_messages.showMessage(QStringLiteral("Lỗi khởi tạo: ") + ErrorMessage(e));
        SetProcessingState(false);
        if (FUpdateTimer)
            FUpdateTimer->stop();
    }
}

void TfrmThongKe::StartStatisticThreads(int k, int threshold) {
    m_run.reset(); // the finished workers of an earlier run
    RunSettings settings;
    settings.k = k;
    settings.threshold = threshold;
    settings.sortSlot = GetSortColumn(ItemIndex(cbbKieuThongKe));
    settings.sortDirection = GetSortDirection(ItemIndex(cbbSapXep));
    settings.workers = m_options.workers;
    settings.walk = m_options.fullWalk ? SetWalk::Full : SetWalk::Auto;
    const QString decimalPoint = m_locale.decimalPoint();
    settings.decimalSeparator = decimalPoint.isEmpty() ? QChar(u'.') : decimalPoint.front();

    const quint64 runId = ++m_runCounter;
    m_run = std::make_unique<StatisticRun>(m_store.FLookupTable(), settings);
    m_activeRunId = runId;
    // Runs on a worker thread: hand the end over to the window's thread. The
    // window joins every worker before it is destroyed, and Qt drops events
    // still queued for a destroyed object, so `this` is valid here.
    m_run->start([this, runId] {
        QMetaObject::invokeMethod(
            this, [this, runId] { ThreadFinished(runId); }, Qt::QueuedConnection);
    });
}

void TfrmThongKe::ThreadFinished(quint64 runId) {
    // The end of a run that was stopped, replaced or already shown.
    if (runId == 0 || runId != m_activeRunId)
        return;
    m_activeRunId = 0;
    FinishRun();
}

void TfrmThongKe::FinishRun() {
    if (FUpdateTimer)
        FUpdateTimer->stop();
    if (!FStopped) {
        FCurrentProgress = FTotalCombinations;
        lblProgressDetail->setText(
            ProgressDetailText(FTotalCombinations, FTotalCombinations, m_locale));
        ProgressBar->setValue(100);
    }
    CollectThreadResults();
    m_run.reset();
    SetProcessingState(false);
}

void TfrmThongKe::StopRun() {
    FStopped = true;
    if (FUpdateTimer)
        FUpdateTimer->stop();
    StopStatisticThreads();
    SetProcessingState(false);
}

void TfrmThongKe::StopStatisticThreads() {
    if (!m_run)
        return;
    m_run->requestStop();
    m_run->wait();
    if (m_activeRunId != 0 && !m_destroying) {
        // The rows gathered up to the stop are shown as after a full run; the
        // queued end of this run is then ignored.
        m_activeRunId = 0;
        FinishRun();
    }
    m_activeRunId = 0;
    m_run.reset();
}

void TfrmThongKe::CollectThreadResults() {
    const int count = ReadInteger(edtSoKetQuaHienThi->text()).value_or(500);
    const ResultSlot slot = GetSortColumn(ItemIndex(cbbKieuThongKe));
    const int direction = GetSortDirection(ItemIndex(cbbSapXep));
    *FResultData = m_run ? m_run->collect(slot, direction, count) : std::vector<ResultRow>{};
    lblThoiGianChay->setText(FormatElapsedTime(elapsedSeconds()));
    if (FResultData->empty()) {
        edtLoCanLoc->setPlainText(EmptyResultMessage());
        return;
    }
    DisplayResults(FResultData);
}

void TfrmThongKe::SetProcessingState(bool busy) {
    FIsProcessing = busy;
    QFont font = btnThongKe->font();
    font.setBold(busy);
    btnThongKe->setFont(font);
    btnThongKe->setText(busy ? kBusyCaption : kIdleCaption);
    btnCopyBoLo->setEnabled(!busy);
}

void TfrmThongKe::UpdateTimerTimer() {
    if (m_run)
        FCurrentProgress = m_run->progress();
    ProgressBar->setValue(ProgressPercent(FCurrentProgress, FTotalCombinations));
    lblThoiGianChay->setText(FormatElapsedTime(elapsedSeconds()));
    lblProgressDetail->setText(ProgressDetailText(FCurrentProgress, FTotalCombinations, m_locale));
}

// ---------------------------------------------------------------- result table

void TfrmThongKe::DisplayResults(const std::shared_ptr<std::vector<ResultRow>>& rows) {
    if (!rows || rows->empty())
        return;
    const int count = ReadInteger(edtSoKetQuaHienThi->text()).value_or(500);
    try {
        m_resultModel->setRows(rows, count);
        if (m_resultModel->rowCount() > 0) {
            DBGrid1->setCurrentIndex(m_resultModel->index(0, 0));
            DBGrid1->setFocus();
        }
        FilterLoFromResults();
        CalculateHits();
    } catch (const std::exception& e) {
        m_resultModel->clear();
        m_messages.showMessage(QStringLiteral("Lỗi hiển thị kết quả: ") + ErrorMessage(e));
    }
    UpdateSortIndicators();
}

void TfrmThongKe::DBGrid1TitleClick(int column) {
    if (FResultData->empty())
        return;
    if (column < 0 || column >= ResultTableModel::kColumns)
        return;
    const std::optional<ResultSlot> slot = SlotOfField(QLatin1String(kResultFieldNames[column]));
    if (!slot)
        return;
    FCurrentSortDirection = slot == FCurrentSortColumn ? -FCurrentSortDirection : -1;
    FCurrentSortColumn = slot;
    SortRowsForTitle(*FResultData, *slot, FCurrentSortDirection, m_locale);
    DisplayResults(FResultData);
    UpdateSortIndicators();
}

void TfrmThongKe::UpdateSortIndicators() {
    m_resultModel->updateSortIndicators(FCurrentSortColumn, FCurrentSortDirection);
}

void TfrmThongKe::btnXoaKQTKClick() {
    m_resultModel->clear();
}

// ---------------------------------------------------------------- set tools

void TfrmThongKe::FilterLoFromResults() {
    const int rowCount = m_resultModel->rowCount();
    if (!m_resultModel->hasTable() || rowCount == 0) {
        edtLoCanLoc->setPlainText(QStringLiteral("Không có dữ liệu để lọc con lô"));
        return;
    }
    const int count = ReadInteger(edtSoConLoCanLoc->text()).value_or(10);
    if (count <= 0)
        return;
    QStringList setTexts;
    setTexts.reserve(rowCount);
    for (int row = 0; row < rowCount; ++row)
        setTexts.append(m_resultModel->rowAt(row)->BoLo);
    const QStringList lo = FilterLo(setTexts, count);
    if (!lo.isEmpty())
        edtLoCanLoc->setPlainText(lo.join(QStringLiteral(", ")));
    DBGrid1->setCurrentIndex(m_resultModel->index(0, 0));
}

void TfrmThongKe::CalculateHits() {
    const HitCheckResult result =
        CheckHits(edtLoCanLoc->toPlainText(), chosenDay(), m_store.FKQXSData());
    lblSoNhayTrung->setText(HitCaption(result));
}

void TfrmThongKe::btnLocLoClick() {
    FilterLoFromResults();
    CalculateHits();
}

void TfrmThongKe::btnTinhTrungClick() {
    CalculateHits();
}

void TfrmThongKe::btnSortLoClick() {
    const LoSortResult result = SortLo(edtLoCanLoc->toPlainText());
    switch (result.outcome) {
    case LoSortResult::EmptyMemo:
        m_messages.showMessage(QStringLiteral("Không có dữ liệu để sắp xếp!"));
        break;
    case LoSortResult::NoValidNumber:
        m_messages.showMessage(QStringLiteral("Không tìm thấy số hợp lệ để sắp xếp!"));
        break;
    case LoSortResult::Sorted:
        edtLoCanLoc->setPlainText(result.text);
        break;
    }
}

void TfrmThongKe::btnCopyBoLoClick() {
    const QString text = TrimControl(edtLoCanLoc->toPlainText());
    if (text.isEmpty()) {
        m_messages.showMessage(QStringLiteral("Không có dữ liệu để copy!"));
        return;
    }
    try {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (!clipboard)
            throw KqxsError(QStringLiteral("không có clipboard"));
        clipboard->setText(text);
        // A clipboard that did not take the text (no owner, another program
        // holding it) is reported rather than claimed as copied.
        if (clipboard->text() != text)
            throw KqxsError(QStringLiteral("clipboard không nhận nội dung"));
        m_messages.showMessage(QStringLiteral("Đã copy vào clipboard thành công!"));
    } catch (const std::exception& e) {
        m_messages.showMessage(QStringLiteral("Lỗi copy vào clipboard: ") + ErrorMessage(e));
    }
}

// ---------------------------------------------------------------- viewers

void TfrmThongKe::btnXemKQXSClick() {
    if (m_store.FKQXSData().empty()) {
        m_messages.showMessage(QStringLiteral("Không có dữ liệu KQXS để hiển thị!"));
        return;
    }
    try {
        if (!m_frmKQXS)
            m_frmKQXS = new TfrmKQXS(this);
        m_frmKQXS->LoadFromMemory(m_store.FKQXSData());
        m_frmKQXS->show();
        m_frmKQXS->raise();
        m_frmKQXS->activateWindow();
    } catch (const std::exception& e) {
        m_messages.showMessage(QStringLiteral("Lỗi khi hiển thị form KQXS: ") + ErrorMessage(e));
    }
}

void TfrmThongKe::DBGrid1DblClick() {
    const ResultRow* row = nullptr;
    if (m_resultModel->hasTable() && m_resultModel->rowCount() > 0) {
        const QModelIndex current = DBGrid1->currentIndex();
        row = m_resultModel->rowAt(current.isValid() ? current.row() : 0);
    }
    if (!row) {
        m_messages.showMessage(QStringLiteral("Không có dữ liệu để hiển thị tần suất!"));
        return;
    }
    if (row->BoLo.isEmpty()) {
        m_messages.showMessage(QStringLiteral("Dòng này không có dữ liệu bộ lô!"));
        return;
    }
    auto readInteger = [](const QLineEdit* edit) {
        const std::optional<int> value = ParseInt32Exact(TrimControl(edit->text()));
        if (!value)
            throw KqxsError(
                QStringLiteral("'%1' không phải là số nguyên hợp lệ").arg(edit->text()));
        return *value;
    };
    int dayCount = 0;
    int threshold = 0;
    try {
        dayCount = readInteger(edtSoNgayThongKe);
        threshold = readInteger(edtSoNhayXacDinhTrung);
    } catch (const std::exception& e) {
        m_messages.showMessage(QStringLiteral("Lỗi đọc dữ liệu: ") + ErrorMessage(e));
        return;
    }
    if (m_store.FKQXSData().empty()) {
        m_messages.showMessage(QStringLiteral("Không có dữ liệu KQXS để tính toán tần suất!"));
        return;
    }
    if (dayCount <= 0) {
        m_messages.showMessage(QStringLiteral("Số ngày thống kê phải lớn hơn 0!"));
        return;
    }
    // The row is copied: the frequency window runs modally, and nothing may
    // re-order the rows under it meanwhile.
    const ResultRow shown = *row;
    try {
        if (!m_frmTanSuat)
            m_frmTanSuat = new TfrmTanSuat(m_messages, this);
        m_frmTanSuat->ShowTanSuat(
            shown.BoLo, chosenDay(), dayCount, threshold, m_store.FKQXSData(), shown.Win,
            shown.Miss, shown.TyLeWin, QString::number(shown.TongSoNhay), shown.TyLeVeDeu,
            shown.MaxThong, shown.DangThong, shown.MaxGan, shown.DangGan, shown.ChomGan);
    } catch (const std::exception& e) {
        m_messages.showMessage(QStringLiteral("Lỗi hiển thị form tần suất: ") + ErrorMessage(e));
    }
}
