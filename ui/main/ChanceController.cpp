#include "ui/main/ChanceController.h"

#include <QTimer>

ChanceController::ChanceController(QObject* parent) : QObject(parent), m_timer(new QTimer(this)) {
    m_timer->setInterval(500);
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (m_run)
            emit progressed(currentProgress());
    });
}

ChanceController::~ChanceController() {
    m_timer->stop();
    m_run.reset(); // requests stop and joins
}

void ChanceController::start(const ChanceSettings& settings, std::vector<int64_t> observed) {
    stop();
    const quint64 id = ++m_id;
    m_run = std::make_unique<ChanceRun>(settings, std::move(observed));
    // Runs on a worker thread: the end goes to this object's thread. Qt drops
    // a call queued for a destroyed object, and the destructor joins every
    // worker first, so `this` is valid here.
    m_run->start([this, id] {
        QMetaObject::invokeMethod(
            this, [this, id] { ended(id); }, Qt::QueuedConnection);
    });
    m_clock.start();
    m_timer->start();
    emit progressed(currentProgress());
}

ChanceProgress ChanceController::currentProgress() const {
    ChanceProgress progress;
    progress.done = m_run->historiesDone();
    progress.histories = m_run->histories();
    progress.setsDone = m_run->progress();
    progress.setsTotal = m_run->total();
    progress.elapsedSeconds = static_cast<int>(m_clock.elapsed() / 1000);
    return progress;
}

void ChanceController::stop() {
    if (!m_run)
        return;
    ++m_id; // an end already queued is overtaken
    m_timer->stop();
    m_run.reset(); // the workers leave after their current group of sets
    emit stopped();
}

void ChanceController::ended(quint64 id) {
    if (id != m_id || !m_run)
        return;
    m_timer->stop();
    const std::unique_ptr<ChanceRun> run = std::move(m_run);
    // Workers that ended of themselves have searched every history; one that
    // gave up (out of memory) leaves fewer, and no partial column is shown.
    if (run->historiesDone() == run->histories())
        emit finished(run->counts(), run->histories());
    else
        emit stopped();
}
