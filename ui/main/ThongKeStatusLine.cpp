#include "ui/main/ThongKeStatusLine.h"

#include <QLabel>
#include <QPainter>
#include <QSizePolicy>
#include <QStatusBar>
#include <QStyle>

namespace {
// A panel with a name of its own keeps it for screen readers; what it says
// now is its description, which follows every change.
void Say(QLabel& panel, const QString& text) {
    panel.setText(text);
    panel.setAccessibleDescription(text);
}

// The red of what the user should look at: old data, an update that failed.
constexpr const char* kWarningStyle = "color: #b00000;";

// A one-line label that gives way when the line is short of room: it asks for
// its whole text but makes do with a few letters, its text then ending in "…".
class ShrinkingLabel : public QLabel {
public:
    using QLabel::QLabel;
    QSize minimumSizeHint() const override {
        return {fontMetrics().horizontalAdvance(QStringLiteral("Cảnh báo…")),
                QLabel::minimumSizeHint().height()};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRect room = contentsRect();
        style()->drawItemText(
            &painter, room, Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(),
            fontMetrics().elidedText(text(), Qt::ElideRight, room.width()), foregroundRole());
    }
};

} // namespace

ThongKeStatusLine::ThongKeStatusLine(QStatusBar* bar)
    : m_bar(bar), m_summary(new QLabel(bar)), m_stale(new ShrinkingLabel(bar)),
      m_update(new QLabel(bar)), m_run(new QLabel(bar)) {
    m_summary->setObjectName(QStringLiteral("StatusBar1Summary"));
    // The stored days' summary stays whole; the warning beside it gives way.
    m_summary->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    bar->addWidget(m_summary);
    m_stale->setObjectName(QStringLiteral("StatusBar1Stale"));
    m_stale->setAccessibleName(QStringLiteral("Dữ liệu cũ"));
    m_stale->setStyleSheet(QLatin1String(kWarningStyle));
    m_stale->hide();
    bar->addWidget(m_stale);
    m_update->setObjectName(QStringLiteral("StatusBar1Update"));
    m_update->setAccessibleName(QStringLiteral("Cập nhật dữ liệu"));
    m_update->setStyleSheet(QLatin1String(kWarningStyle));
    m_update->hide();
    bar->addWidget(m_update);
    m_run->setObjectName(QStringLiteral("StatusBar1Run"));
    m_run->setAccessibleName(QStringLiteral("Tình trạng thống kê"));
    bar->addWidget(m_run, 1);
}

void ThongKeStatusLine::showSummary(const QString& summary, const QString& hint) {
    Say(*m_summary, summary);
    if (hint.isEmpty() || m_hint)
        return;
    m_hint = new QLabel(hint, m_bar);
    m_hint->setObjectName(QStringLiteral("StatusBar1Hint"));
    m_bar->addWidget(m_hint, 4);
}

void ThongKeStatusLine::showStaleData(const QString& warning) {
    Say(*m_stale, warning);
    m_stale->setToolTip(warning);
    m_stale->setVisible(!warning.isEmpty());
}

void ThongKeStatusLine::showUpdateOutcome(const QString& text) {
    Say(*m_update, text);
    m_update->setVisible(!text.isEmpty());
}

void ThongKeStatusLine::showRun(const QString& days, const QString& note) {
    QString text = days;
    if (!note.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral(" — ")) + note;
    Say(*m_run, text);
}

void ThongKeStatusLine::showRunning(const QString& elapsedAndLeft) {
    Say(*m_run, QStringLiteral("Đang thống kê: ") + elapsedAndLeft);
}

QString ThongKeStatusLine::staleData() const {
    return m_stale->text();
}

QString ThongKeStatusLine::updateOutcome() const {
    return m_update->text();
}

QString ThongKeStatusLine::run() const {
    return m_run->text();
}
