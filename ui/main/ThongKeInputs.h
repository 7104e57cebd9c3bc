#pragma once

#include "application/RunRequest.h"
#include "application/TanSuatRequest.h"
#include "application/ThongKeSettings.h"
#include "core/NgayText.h"
#include "ui/main/RunController.h"
#include "ui/viewers/TfrmKiemDinh.h"

#include <QLocale>

class QComboBox;
class QWidget;
namespace Ui {
class TfrmThongKe;
}

// The main window's inputs as its controls hold them: read for a run, for
// the collection of its rows and for the backtest, saved and restored, and
// the control that holds each input.
class ThongKeInputs {
public:
    ThongKeInputs(const Ui::TfrmThongKe& form, const QLocale& locale);

    RunInputs runInputs(int workers, bool fullWalk) const;
    // How the rows of a run are collected, as the inputs say now.
    CollectionChoice collectionChoice() const;
    KiemDinhInputs backtestInputs() const;
    TanSuatInputs frequencyInputs() const;
    // The inputs as the settings file keeps them, and back; the chance
    // histories are the status bar's, not a control's.
    ThongKeSettings saved(int chanceHistories) const;
    void restore(const ThongKeSettings& inputs);
    QWidget* controlOf(RunInput input) const;

    DayNumber chosenDay() const;
    int resultCount() const; // rows shown; 500 when the text is no number
    int loCount() const;     // lô the filter keeps; 10 when the text is no number

    // The selected item of an editable list, as a VCL-style ItemIndex: a typed
    // text that names no item leaves the list without a selection (-1).
    static int itemIndex(const QComboBox* combo);

private:
    const Ui::TfrmThongKe& m_form;
    const QLocale& m_locale;
};
