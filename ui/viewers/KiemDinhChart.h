#pragma once

#include "application/KiemDinhCurves.h"

#include <QDate>
#include <QLocale>

class QAreaSeries;
class QCategoryAxis;
class QChart;
class QLineSeries;
class QValueAxis;

// The backtest window's chart: the hits so far, the expected hits so far, and
// the band in which the first stays while the sets hit no more than chance
// lets them. The chart is handed to a QChartView, which owns it.
class KiemDinhChart {
public:
    explicit KiemDinhChart(const QLocale& locale);

    QChart* chart() const { return m_chart; }
    // Shows the curves, or with `difference` both lines less the expected
    // hits. Without days the date axis spans first to last.
    void plot(const KiemDinhCurves& curves, bool difference, QDate first, QDate last);

private:
    void createAxes();
    void setDateTicks(DayNumber first, DayNumber last);

    QChart* m_chart = nullptr;
    QLineSeries* m_observed = nullptr;
    QLineSeries* m_expected = nullptr;
    QLineSeries* m_bandLow = nullptr;
    QLineSeries* m_bandHigh = nullptr;
    QAreaSeries* m_band = nullptr;
    QCategoryAxis* m_axisX = nullptr; // the days, at times since the epoch in ms
    QValueAxis* m_axisY = nullptr;
};
