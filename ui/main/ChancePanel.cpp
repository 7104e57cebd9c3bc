/*
 * Runs random histories behind the rows of a finished statistics run and turns their counts into a
 * share per row plus one sentence about the top row. start() hands the rows' values to the
 * controller, whose signals come back to progressed(), finished() or stopped(). The rows are
 * shared, so finished() writes the shares straight into them. m_found keeps each set's rank and
 * count afterwards, and a model reset uses it to rewrite the sentence.
 */
#include "ui/main/ChancePanel.h"

#include "application/ChanceText.h"
#include "application/ResultGridText.h"
#include "core/KqxsError.h"
#include "engine/SetMeasures.h"
#include "ui/main/ChanceController.h"
#include "ui/main/ResultGrid.h"
#include "ui/main/ResultTableModel.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableView>

ChancePanel::ChancePanel(QStatusBar& bar, QTableView& grid, ResultTableModel& model,
                         const QLocale& locale, QObject* parent)
    : QObject(parent), m_grid(grid), m_model(model), m_locale(locale),
      m_controller(new ChanceController(this)) {
    // A row of its own above the status line: the sentence for row 1 is
    // read whole, whatever the window's width.
    auto* row = new QWidget(bar.parentWidget());
    row->setObjectName(QStringLiteral("pnlNgauNhien"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 2, 6, 2);
    m_line = new QLabel(row);
    m_line->setObjectName(QStringLiteral("lblNgauNhien"));
    m_line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_line->setWordWrap(true);
    say(QString());
    layout->addWidget(m_line, 1);
    m_stop = new QPushButton(QStringLiteral("Dừng"), row);
    m_stop->setObjectName(QStringLiteral("btnDungNgauNhien"));
    m_stop->setAccessibleName(QStringLiteral("Dừng lịch sử ngẫu nhiên"));
    m_stop->setVisible(false);
    layout->addWidget(m_stop);
    auto* label = new QLabel(QStringLiteral("Lịch sử ngẫu nhiên:"), row);
    label->setObjectName(QStringLiteral("lblSoLichSuNgauNhien"));
    m_count = new QSpinBox(row);
    m_count->setObjectName(QStringLiteral("edtSoLichSuNgauNhien"));
    m_count->setAccessibleName(label->text());
    m_count->setRange(0, kMaxChanceHistories);
    m_count->setValue(kDefaultChanceHistories);
    m_count->setGroupSeparatorShown(false);
    m_count->setToolTip(QStringLiteral("Số lịch sử ngẫu nhiên tìm sau mỗi lần thống kê (0: tắt)"));
    label->setBuddy(m_count);
    layout->addWidget(label);
    layout->addWidget(m_count);
    // In a box layout the row takes the bar's index and pushes the bar down, which puts it just
    // above. Any other layout gets the row inside the bar.
    if (auto* column = qobject_cast<QBoxLayout*>(bar.parentWidget()->layout()))
        column->insertWidget(column->indexOf(&bar), row);
    else
        bar.addWidget(row, 1);

    connect(m_stop, &QPushButton::clicked, this, &ChancePanel::stop);
    // Another row may be on top after a reset, so the sentence is looked up again.
    connect(&m_model, &QAbstractItemModel::modelReset, this, &ChancePanel::showSentence);
    connect(m_controller, &ChanceController::progressed, this, &ChancePanel::progressed);
    connect(m_controller, &ChanceController::finished, this, &ChancePanel::finished);
    connect(m_controller, &ChanceController::stopped, this, &ChancePanel::stopped);
}

ChancePanel::~ChancePanel() {
    shutDown();
}

int ChancePanel::histories() const {
    return m_count->value();
}

void ChancePanel::setHistories(int histories) {
    m_count->setValue(histories);
}

bool ChancePanel::isRunning() const {
    return m_controller->isRunning();
}

void ChancePanel::start(ChanceSettings settings, std::shared_ptr<std::vector<ResultRow>> rows) {
    // Comes first because stopped() drops m_rows and writes its own note; the new rows are set and
    // the line emptied only after that.
    stop();
    say(QString());
    m_found.clear();
    settings.histories = m_count->value();
    if (settings.histories <= 0 || !rows || rows->empty())
        return;
    settings.run.resultCount = static_cast<int>(rows->size());
    m_rows = std::move(rows);
    // The order of the sets at the start is kept, since counts arrive in that order even if the
    // shared rows have been re-sorted by then.
    m_sets.clear();
    for (const ResultRow& row : *m_rows)
        m_sets.append(row.BoLo);
    try {
        m_controller->start(settings, RowMeasureValues(*m_rows, settings.run.sortSlot));
    } catch (const std::exception& e) {
        // A refused search leaves no rows held and no pending mark, as both the mark and the stop
        // button are set only after a successful start.
        m_rows.reset();
        say(QStringLiteral("Lỗi ngẫu nhiên: ") + ErrorMessage(e));
        return;
    }
    m_model.setChancePending(true);
    m_stop->setVisible(true);
}

void ChancePanel::stop() {
    m_controller->stop();
}

void ChancePanel::clear() {
    // Signals are blocked during this stop, so stopped() doesn't run and its resets are repeated
    // here without its note.
    shutDown();
    m_rows.reset();
    m_model.setChancePending(false);
    m_stop->setVisible(false);
    m_found.clear();
    say(QString());
}

void ChancePanel::showNote(const QString& note) {
    // The last histories' counts no longer belong to the rows that will come.
    m_found.clear();
    say(note);
}

// A screen reader reads the line by what it says now; an empty line keeps
// the name of what it is for.
void ChancePanel::say(const QString& text) {
    m_line->setText(text);
    m_line->setAccessibleName(text.isEmpty() ? QStringLiteral("Ngẫu nhiên") : text);
}

void ChancePanel::shutDown() {
    m_controller->blockSignals(true);
    m_controller->stop();
    m_controller->blockSignals(false);
}

void ChancePanel::progressed(const ChanceProgress& progress) {
    say(ChanceProgressText(progress, m_locale));
}

void ChancePanel::finished(const std::vector<int64_t>& counts, int histories) {
    m_stop->setVisible(false);
    m_found.clear();
    // Index 0 becomes rank 1: a first set with a count of 12 is stored as {1, 12}.
    for (qsizetype i = 0; i < m_sets.size() && static_cast<std::size_t>(i) < counts.size(); ++i)
        m_found.insert(m_sets[i], {int(i) + 1, counts[static_cast<std::size_t>(i)]});
    m_histories = histories;
    const QChar separator = DecimalSeparator(m_locale);
    for (ResultRow& row : *m_rows) {
        // Matched by set, not by position, so each share reaches its own row in any order.
        const auto found = m_found.constFind(row.BoLo);
        row.NgauNhien = found == m_found.constEnd()
                            ? QString()
                            : ChanceShareText(found->count, histories, separator);
    }
    m_rows.reset();
    m_model.setChancePending(false);
    // Done after the shares are written, so the fit takes the new texts into account.
    ResultGrid::FitToRows(m_grid, m_model);
    showSentence();
}

void ChancePanel::showSentence() {
    if (m_found.isEmpty())
        return; // the histories' progress, a stop or a note stays
    // The top row now may not have been first when the search ran: with three rows reversed, the
    // sentence speaks of rank 3. An empty table or an unknown set clears the line.
    const ResultRow* first = m_model.rowAt(0);
    const auto found = first ? m_found.constFind(first->BoLo) : m_found.constEnd();
    say(found == m_found.constEnd()
            ? QString()
            : ChanceRowSentence(first->BoLo, found->rank, found->count, m_histories, m_locale));
}

void ChancePanel::stopped() {
    m_stop->setVisible(false);
    // With nothing found, a later model reset leaves the note below in place.
    m_found.clear();
    m_rows.reset();
    m_model.setChancePending(false);
    say(QStringLiteral("Ngẫu nhiên: đã dừng."));
}
