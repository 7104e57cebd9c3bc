#pragma once

#include "application/TanSuatRequest.h"
#include "core/DrawStore.h"
#include "core/KQXSRecord.h"
#include "ui/viewers/TfrmKQXS.h"
#include "ui/viewers/TfrmKiemDinh.h"
#include "ui/viewers/TfrmTanSuat.h"

#include <QPointer>
#include <vector>

class MessageSink;
class QWidget;

// The main window's secondary windows: the draw results, a row's frequency
// and the backtest. Each is made at program start or on its first use, and
// every opening failure is told with its window's own prefix.
class ViewerLauncher {
public:
    ViewerLauncher(QWidget& owner, MessageSink& messages, KiemDinhOptions backtestOptions);

    void setViewers(TfrmKQXS* draws, TfrmTanSuat* frequency);
    TfrmKQXS* draws() const { return m_draws; }
    TfrmTanSuat* frequency() const { return m_frequency; }
    TfrmKiemDinh* backtest() const { return m_backtest; }

    // The draw results window over the stored days (non-empty), brought to front.
    void showDraws(const std::vector<TKQXSRecord>& days);
    // The frequency window on a row, modal: returns when it is closed.
    void showFrequency(const TanSuatRequest& request, const std::vector<TKQXSRecord>& days);
    // The backtest window on the inputs, over the days the store holds.
    void showBacktest(const KiemDinhInputs& inputs, const DrawStore& store);

private:
    QWidget& m_owner;
    MessageSink& m_messages;
    KiemDinhOptions m_backtestOptions;
    QPointer<TfrmKQXS> m_draws;
    QPointer<TfrmTanSuat> m_frequency;
    QPointer<TfrmKiemDinh> m_backtest;
};
