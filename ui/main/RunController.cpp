#include "ui/main/RunController.h"

#include "core/KqxsError.h"
#include "engine/NumberOrder.h"

#include <QCoreApplication>
#include <QTimer>

RunController::RunController(QObject* parent) : QObject(parent), m_timer(new QTimer(this)) {
    m_timer->setInterval(500);
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (m_run)
            emit progressed(m_run->progress(), m_total, elapsedSeconds());
    });
}

RunController::~RunController() {
    shutDown();
}

bool RunController::isTicking() const {
    return m_timer && m_timer->isActive();
}

int RunController::elapsedSeconds() const {
    return m_clock.isValid() ? static_cast<int>(m_clock.elapsed() / 1000) : 0;
}

void RunController::start(const RunSettings& settings,
                          const std::function<const DayTable*()>& prepare) {
    const quint64 runId = ++m_runId;
    m_state = State::Starting;
    m_clock.start();
    m_total = CalculateCombinations(100, settings.k);
    emit busyChanged(true);
    // A click handled here either stops the start (the controller is idle again)
    // or even begins another start; in both cases this one must not go on to
    // start workers behind the window's back.
    auto overtaken = [this, runId] { return m_state != State::Starting || m_runId != runId; };
    try {
        QCoreApplication::processEvents();
        if (overtaken())
            return;
        const DayTable* table = prepare();
        if (!table) {
            setIdle();
            return;
        }
        m_timer->start();
        startRun(*table, settings);
    } catch (const std::exception& e) {
        // Workers already started by a failed start are stopped and joined, so
        // an idle window never has workers behind it.
        m_run.reset();
        m_state = State::Idle;
        emit startFailed(ErrorMessage(e));
        setIdle();
    }
}

void RunController::startRun(const DayTable& table, const RunSettings& settings) {
    const quint64 runId = m_runId;
    m_run.reset(); // a run before it has ended: its threads are joined first
    m_run = std::make_unique<StatisticRun>(table, settings);
    m_state = State::Running;
    // Runs on a worker thread: hand the end over to this object's thread.
    // Qt drops a call still queued for a destroyed object, and the destructor
    // joins every worker first, so `this` is valid here.
    m_run->start([this, runId] {
        QMetaObject::invokeMethod(
            this, [this, runId] { finished(runId); }, Qt::QueuedConnection);
    });
}

void RunController::finished(quint64 runId) {
    // The end of a run that was stopped, replaced or already delivered.
    if (m_state != State::Running || runId != m_runId)
        return;
    if (m_readChoice) {
        const CollectionChoice choice = m_readChoice();
        if (!m_run->answers(choice.sortSlot, choice.sortDirection, choice.count)) {
            // The same sets walked with the blocks' buffers, which answer any
            // choice; its end comes back here under a new id.
            RunSettings settings = m_run->settings();
            settings.resultCount = 0;
            ++m_runId;
            try {
                startRun(m_run->table(), settings);
            } catch (const std::exception& e) {
                m_run.reset();
                m_state = State::Idle;
                emit startFailed(ErrorMessage(e));
                setIdle();
            }
            return;
        }
    }
    end(false);
}

void RunController::stop() {
    switch (m_state) {
    case State::Idle:
    case State::Ending: // the end is being delivered already
        return;
    case State::Starting:
        setIdle();
        return;
    case State::Running:
        m_timer->stop();
        m_run->requestStop();
        m_run->wait();
        end(true);
        return;
    }
}

int64_t RunController::progress() const {
    return m_run ? m_run->progress() : 0;
}

void RunController::end(bool stopped) {
    m_timer->stop();
    m_state = State::Ending;
    emit ended(stopped);
    m_run.reset();
    setIdle();
}

void RunController::setIdle() {
    m_timer->stop();
    m_state = State::Idle;
    emit busyChanged(false);
}

void RunController::shutDown() {
    m_timer->stop();
    m_state = State::Idle;
    m_run.reset(); // requests stop and joins
}

std::vector<ResultRow> RunController::collect(ResultSlot sortSlot, int sortDirection,
                                              int count) const {
    if (!m_run || m_state != State::Ending)
        return {};
    return m_run->collect(sortSlot, sortDirection, count);
}
