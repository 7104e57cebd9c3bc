/*
 * Translates between the main form's controls and the plain structs that a run, its result
 * collection, the backtest, the frequency window and the settings file take. No input values are
 * kept here: the getters read the controls anew, so a result is a snapshot of that moment. Numbers
 * for a run, a backtest or the settings travel as the typed text, while combo boxes travel as item
 * indexes. saved and restore are the two directions of the settings file.
 */
#include "ui/main/ThongKeInputs.h"

#include "application/NumberInput.h"
#include "application/SetTools.h"
#include "engine/SortOrder.h"
#include "ui/viewers/VietnameseCalendar.h"
#include "ui_TfrmThongKe.h"

// The form's controls must exist before a method reads or fills them, as their pointers are used
// unchecked.
ThongKeInputs::ThongKeInputs(const Ui::TfrmThongKe& form, const QLocale& locale)
    : m_form(form), m_locale(locale) {}

// The current index counts only while its item's text equals the text shown; otherwise the text is
// looked up, ignoring case, and -1 means no item has it. Testing the index first keeps the
// selected item when two items share a text, where findText would give the first.
int ThongKeInputs::itemIndex(const QComboBox* combo) {
    const int current = combo->currentIndex();
    const QString text = combo->currentText();
    if (current >= 0 && combo->itemText(current) == text)
        return current;
    return combo->findText(text, Qt::MatchFixedString);
}

DayNumber ThongKeInputs::chosenDay() const {
    return DayNumberFromDate(m_form.dtpNgayThongKe->date());
}

// Text that does not read as an integer gives 500, while a number that does is returned without a
// range check.
int ThongKeInputs::resultCount() const {
    return ReadInteger(m_form.edtSoKetQuaHienThi->text()).value_or(500);
}

int ThongKeInputs::loCount() const {
    return ReadInteger(m_form.edtSoConLoCanLoc->text()).value_or(10);
}

RunInputs ThongKeInputs::runInputs(int workers, bool fullWalk) const {
    RunInputs inputs;
    inputs.SoLoTren1Bo = m_form.edtSoLoTren1Bo->text();
    inputs.SoNgayThongKe = m_form.edtSoNgayThongKe->text();
    inputs.SoNhayXacDinhTrung = m_form.edtSoNhayXacDinhTrung->text();
    inputs.SoKetQuaHienThi = m_form.edtSoKetQuaHienThi->text();
    inputs.SoConLoCanLoc = m_form.edtSoConLoCanLoc->text();
    inputs.KieuThongKe = itemIndex(m_form.cbbKieuThongKe);
    inputs.SapXep = itemIndex(m_form.cbbSapXep);
    inputs.NgayThongKe = chosenDay();
    inputs.workers = workers;
    inputs.walk = fullWalk ? SetWalk::Full : SetWalk::Auto;
    // front() needs a non-empty string, hence the fallback to a point.
    const QString decimalPoint = m_locale.decimalPoint();
    inputs.decimalSeparator = decimalPoint.isEmpty() ? QChar(u'.') : decimalPoint.front();
    return inputs;
}

CollectionChoice ThongKeInputs::collectionChoice() const {
    return {GetSortColumn(itemIndex(m_form.cbbKieuThongKe)),
            GetSortDirection(itemIndex(m_form.cbbSapXep)), resultCount()};
}

KiemDinhInputs ThongKeInputs::backtestInputs() const {
    KiemDinhInputs inputs;
    inputs.chosenDay = chosenDay();
    inputs.days = m_form.edtSoNgayThongKe->text();
    inputs.k = m_form.edtSoLoTren1Bo->text();
    inputs.threshold = m_form.edtSoNhayXacDinhTrung->text();
    inputs.measure = itemIndex(m_form.cbbKieuThongKe);
    inputs.order = itemIndex(m_form.cbbSapXep);
    return inputs;
}

TanSuatInputs ThongKeInputs::frequencyInputs() const {
    // Filled by position: days, then threshold. Both are text, so a swap would still compile.
    return {m_form.edtSoNgayThongKe->text(), m_form.edtSoNhayXacDinhTrung->text(), chosenDay()};
}

// The chance histories have no control here, so the caller passes their number in.
ThongKeSettings ThongKeInputs::saved(int chanceHistories) const {
    ThongKeSettings inputs;
    inputs.SoNgayThongKe = m_form.edtSoNgayThongKe->text();
    inputs.SoLoTren1Bo = m_form.edtSoLoTren1Bo->text();
    inputs.SoNhayXacDinhTrung = m_form.edtSoNhayXacDinhTrung->text();
    inputs.KieuThongKe = itemIndex(m_form.cbbKieuThongKe);
    inputs.SapXep = itemIndex(m_form.cbbSapXep);
    inputs.SoKetQuaHienThi = m_form.edtSoKetQuaHienThi->text();
    inputs.SoConLoCanLoc = m_form.edtSoConLoCanLoc->text();
    inputs.NgayThongKe = FormatNgayText(chosenDay());
    inputs.LoCanLoc = m_form.edtLoCanLoc->toPlainText();
    // The label's caption is where this number is held; restore writes it back through
    // SoNhayTrungCaption.
    inputs.SoNhayTrung = SoNhayTrungFromCaption(m_form.lblSoNhayTrung->text());
    inputs.SoLichSuNgauNhien = chanceHistories;
    return inputs;
}

void ThongKeInputs::restore(const ThongKeSettings& inputs) {
    m_form.edtSoNgayThongKe->setText(inputs.SoNgayThongKe);
    m_form.edtSoLoTren1Bo->setText(inputs.SoLoTren1Bo); // refreshes lblProgressDetail
    m_form.edtSoNhayXacDinhTrung->setText(inputs.SoNhayXacDinhTrung);
    m_form.cbbKieuThongKe->setCurrentIndex(inputs.KieuThongKe); // out of range: no selection
    m_form.cbbSapXep->setCurrentIndex(inputs.SapXep);
    m_form.edtSoKetQuaHienThi->setText(inputs.SoKetQuaHienThi);
    m_form.edtSoConLoCanLoc->setText(inputs.SoConLoCanLoc);
    // Without a usable saved day the date control keeps the date it has.
    if (const DayNumber day = inputs.NgayThongKeDay(); day > 0)
        m_form.dtpNgayThongKe->setDate(DateFromDayNumber(day));
    m_form.edtLoCanLoc->setPlainText(inputs.LoCanLoc);
    m_form.lblSoNhayTrung->setText(SoNhayTrungCaption(inputs.SoNhayTrung));
}

// None gives nullptr, so test the result before setting the focus.
QWidget* ThongKeInputs::controlOf(RunInput input) const {
    switch (input) {
    case RunInput::None:
        return nullptr;
    case RunInput::SoLoTren1Bo:
        return m_form.edtSoLoTren1Bo;
    case RunInput::SoNgayThongKe:
        return m_form.edtSoNgayThongKe;
    case RunInput::SoNhayXacDinhTrung:
        return m_form.edtSoNhayXacDinhTrung;
    case RunInput::SoKetQuaHienThi:
        return m_form.edtSoKetQuaHienThi;
    case RunInput::SoConLoCanLoc:
        return m_form.edtSoConLoCanLoc;
    case RunInput::KieuThongKe:
        return m_form.cbbKieuThongKe;
    case RunInput::SapXep:
        return m_form.cbbSapXep;
    }
    // Reached only by a value outside the listed cases.
    return nullptr;
}
