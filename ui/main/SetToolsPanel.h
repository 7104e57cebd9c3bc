#pragma once

#include "core/KQXSRecord.h"

#include <vector>

class MessageSink;
class ResultTableModel;
class ThongKeInputs;
namespace Ui {
class TfrmThongKe;
}

// The tools on the working list of lô (the memo edtLoCanLoc): the lô that
// occur most in the rows shown, their hits on the chosen day, sorting the
// list and copying it. The rules are SetTools'; this puts them on the form.
class SetToolsPanel {
public:
    SetToolsPanel(const Ui::TfrmThongKe& form, const ResultTableModel& rows,
                  const ThongKeInputs& inputs, const std::vector<TKQXSRecord>& days,
                  MessageSink& messages);

    // The memo takes the lô most frequent among the rows shown.
    void FilterLoFromResults();
    // The hits of the memo's lô on the chosen day, in lblSoNhayTrung.
    void CalculateHits();
    void sortMemo();
    void copyMemo();

private:
    const Ui::TfrmThongKe& m_form;
    const ResultTableModel& m_rows;
    const ThongKeInputs& m_inputs;
    const std::vector<TKQXSRecord>& m_days; // FKQXSData
    MessageSink& m_messages;
};
