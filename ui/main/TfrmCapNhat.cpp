/*
 * Shows how far the start-up update has come and passes on the user's wish to skip it. The owner
 * feeds setProgress with counts; the button and the title bar's close both lead to requestSkip,
 * which emits skipRequested at most once. The window cancels nothing itself: the slot connected to
 * the signal ends the wait, and the owner calls setStopping when the wait runs out.
 */
#include "ui/main/TfrmCapNhat.h"

#include "core/NumberText.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

// CustomizeWindowHint drops the default title bar hints, leaving just the title and the close
// button asked for.
TfrmCapNhat::TfrmCapNhat(const QLocale& locale, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint |
                          Qt::WindowCloseButtonHint),
      m_locale(locale) {
    setObjectName(QStringLiteral("frmCapNhat"));
    setWindowTitle(QStringLiteral("Cập nhật kết quả xổ số"));
    QFont font;
    font.setFamilies(
        {QStringLiteral("Segoe UI"), QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(12);
    setFont(font);

    m_lblCapNhat = new QLabel(QStringLiteral("Đang cập nhật kết quả xổ số mới…"), this);
    m_lblCapNhat->setObjectName(QStringLiteral("lblCapNhat"));
    QFont bold = font;
    bold.setBold(true);
    m_lblCapNhat->setFont(bold);
    m_lblTienDo = new QLabel(this);
    m_lblTienDo->setObjectName(QStringLiteral("lblTienDo"));
    m_pbCapNhat = new QProgressBar(this);
    m_pbCapNhat->setObjectName(QStringLiteral("pbCapNhat"));
    m_pbCapNhat->setTextVisible(false);
    m_lblGhiChu = new QLabel(
        QStringLiteral("Có thể bỏ qua: các ngày chưa tải được sẽ cập nhật ở lần mở sau."), this);
    m_lblGhiChu->setObjectName(QStringLiteral("lblGhiChu"));
    m_lblGhiChu->setWordWrap(true);
    m_btnBoQua = new QPushButton(QStringLiteral("Bỏ qua cập nhật"), this);
    m_btnBoQua->setObjectName(QStringLiteral("btnBoQua"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(8);
    layout->addWidget(m_lblCapNhat);
    layout->addWidget(m_lblTienDo);
    layout->addWidget(m_pbCapNhat);
    layout->addWidget(m_lblGhiChu);
    layout->addWidget(m_btnBoQua, 0, Qt::AlignRight);
    // The order matters: the width is fixed first so that the wrapped note gets its height from
    // it, setProgress fills the otherwise empty label before adjustSize measures, and only then is
    // the size frozen.
    setFixedWidth(360);
    setProgress(0, 0);
    adjustSize();
    setFixedSize(size());

    // There is no main window yet to sit over: the middle of the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    connect(m_btnBoQua, &QPushButton::clicked, this, &TfrmCapNhat::requestSkip);
}

void TfrmCapNhat::setProgress(int processed, int total) {
    if (total <= 0) {
        m_lblTienDo->setText(QStringLiteral("Đang tìm các ngày còn thiếu…"));
        m_pbCapNhat->setRange(0, 0); // busy, no known end
        return;
    }
    // Keeps the text and the bar within the total: 12 of 10 is shown as 10 of 10, and a negative
    // count as 0.
    processed = std::clamp(processed, 0, total);
    m_lblTienDo->setText(
        QStringLiteral("Đã xử lý %1/%2 ngày")
            .arg(FormatGrouped(processed, m_locale), FormatGrouped(total, m_locale)));
    // Until the first days are done an empty bar would look stuck: it moves
    // as a busy bar instead.
    if (processed == 0) {
        m_pbCapNhat->setRange(0, 0);
        return;
    }
    // The range goes first, because QProgressBar ignores a value outside its current range. With 3
    // of 10 this ends the busy display and fills three tenths of the bar.
    m_pbCapNhat->setRange(0, total);
    m_pbCapNhat->setValue(processed);
}

void TfrmCapNhat::setStopping() {
    m_btnBoQua->setEnabled(false);
    m_lblCapNhat->setText(QStringLiteral("Đang dừng cập nhật…"));
}

QString TfrmCapNhat::statusText() const {
    return m_lblTienDo->text();
}

void TfrmCapNhat::closeEvent(QCloseEvent* event) {
    // Closing by the title bar means the same as the button; the owner closes
    // the window for good when its wait is over.
    if (!m_skipRequested && isVisible())
        requestSkip();
    // Accepting only hides the window, as it is not set to delete itself on close; the owner still
    // holds the object and may go on calling it.
    event->accept();
}

void TfrmCapNhat::requestSkip() {
    if (m_skipRequested)
        return;
    // Set before the signal goes out: the connected slot runs inside the emit and hides the
    // window, and a close or click arriving from then on must not ask a second time.
    m_skipRequested = true;
    setStopping();
    emit skipRequested();
}
