/*
 * Opens the three secondary windows on demand. A call makes its window when the pointer is empty,
 * reuses it otherwise, and hands it the data of this call. Each body runs in one try block, so a
 * std::exception thrown while making, loading or showing ends as a message.
 */
#include "ui/main/ViewerLauncher.h"

#include "core/KqxsError.h"
#include "core/MessageSink.h"
#include "engine/DrawHistory.h"

ViewerLauncher::ViewerLauncher(QWidget& owner, MessageSink& messages,
                               KiemDinhOptions backtestOptions)
    : m_owner(owner), m_messages(messages), m_backtestOptions(backtestOptions) {}

void ViewerLauncher::setViewers(TfrmKQXS* draws, TfrmTanSuat* frequency) {
    m_draws = draws;
    m_frequency = frequency;
}

void ViewerLauncher::showDraws(const std::vector<TKQXSRecord>& days) {
    try {
        // A QPointer reads null once its window has been deleted, so this test also covers a
        // window that is gone, and a new one is made.
        if (!m_draws)
            m_draws = new TfrmKQXS(m_messages, &m_owner);
        m_draws->LoadFromMemory(days);
        m_draws->show();
        m_draws->raise();
        m_draws->activateWindow();
    } catch (const std::exception& e) {
        m_messages.showMessage(QStringLiteral("Lỗi khi hiển thị form KQXS: ") + ErrorMessage(e));
    }
}

void ViewerLauncher::showFrequency(const TanSuatRequest& request,
                                   const std::vector<TKQXSRecord>& days) {
    try {
        if (!m_frequency)
            m_frequency = new TfrmTanSuat(m_messages, &m_owner);
        m_frequency->ShowTanSuat(request, days);
    } catch (const std::exception& e) {
        m_messages.showMessage(QStringLiteral("Lỗi hiển thị form tần suất: ") + ErrorMessage(e));
    }
}

void ViewerLauncher::showBacktest(const KiemDinhInputs& inputs, const DrawStore& store) {
    try {
        if (!m_backtest)
            m_backtest = new TfrmKiemDinh(m_messages, &m_owner, m_backtestOptions);
        // The history is built from the store at each opening, so days stored since the last one
        // are included.
        m_backtest->showBacktest(inputs, DrawHistory::FromStore(store));
    } catch (const std::exception& e) {
        m_messages.showMessage(QStringLiteral("Lỗi kiểm định: ") + ErrorMessage(e));
    }
}
