#include "ui/main/ThongKeStatusLine.h"

#include <QLabel>
#include <QStatusBar>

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
    m_summary->setText(summary);
    if (hint.isEmpty() || m_hint)
        return;
    m_hint = new QLabel(hint, m_bar);
    m_hint->setObjectName(QStringLiteral("StatusBar1Hint"));
    m_bar->addWidget(m_hint, 4);
}

void ThongKeStatusLine::showUpdateOutcome(const QString& text) {
    m_update->setText(text);
    m_update->setVisible(!text.isEmpty());
}

void ThongKeStatusLine::showRun(const QString& days, const QString& note) {
    QString text = days;
    if (!note.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral(" — ")) + note;
    m_run->setText(text);
}

void ThongKeStatusLine::showRunning(const QString& elapsedAndLeft) {
    m_run->setText(QStringLiteral("Đang thống kê: ") + elapsedAndLeft);
}

QString ThongKeStatusLine::updateOutcome() const {
    return m_update->text();
}

QString ThongKeStatusLine::run() const {
    return m_run->text();
}
