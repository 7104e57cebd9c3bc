#include "ui/main/ThongKeStatusLine.h"

#include <QLabel>
#include <QStatusBar>

namespace {
// A panel with a name of its own keeps it for screen readers; what it says
// now is its description, which follows every change.
void Say(QLabel& panel, const QString& text) {
    panel.setText(text);
    panel.setAccessibleDescription(text);
}
} // namespace

ThongKeStatusLine::ThongKeStatusLine(QStatusBar* bar)
    : m_bar(bar), m_summary(new QLabel(bar)), m_update(new QLabel(bar)), m_run(new QLabel(bar)) {
    m_summary->setObjectName(QStringLiteral("StatusBar1Summary"));
    m_summary->setMinimumWidth(150);
    bar->addWidget(m_summary);
    m_update->setObjectName(QStringLiteral("StatusBar1Update"));
    m_update->setAccessibleName(QStringLiteral("Cập nhật dữ liệu"));
    m_update->setStyleSheet(QStringLiteral("color: #b00000;"));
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

QString ThongKeStatusLine::updateOutcome() const {
    return m_update->text();
}

QString ThongKeStatusLine::run() const {
    return m_run->text();
}
