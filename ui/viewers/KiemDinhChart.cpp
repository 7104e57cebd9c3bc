#include "ui/viewers/KiemDinhChart.h"

#include "core/NgayText.h"
#include "ui/viewers/ViewerFont.h"

#include <QAbstractAxis>
#include <QAbstractSeries>
#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QLineSeries>
#include <QPen>
#include <QValueAxis>
#include <algorithm>

namespace {

qint64 ChartTime(DayNumber day) {
    return DateFromDayNumber(day).startOfDay().toMSecsSinceEpoch();
}

// Ticks enough for a long range, few enough that their texts keep apart at
// the window's smallest size.
constexpr int kMostDateTicks = 7;

} // namespace

KiemDinhChart::KiemDinhChart(const QLocale& locale) : m_chart(new QChart) {
    QFont titleFont = ViewerFont(14, true);
    m_chart->setTitleFont(titleFont);
    m_chart->setLocalizeNumbers(true);
    m_chart->setLocale(locale);
    m_chart->legend()->setAlignment(Qt::AlignBottom);
    m_chart->legend()->setFont(ViewerFont(12));
    m_bandLow = new QLineSeries;
    m_bandHigh = new QLineSeries;
    m_band = new QAreaSeries(m_bandHigh, m_bandLow);
    m_bandLow->setParent(m_band);
    m_bandHigh->setParent(m_band);
    m_band->setName(QStringLiteral("Vùng 95% quanh kỳ vọng"));
    m_band->setColor(QColor(70, 130, 180, 70));
    m_band->setBorderColor(QColor(70, 130, 180, 120));
    m_expected = new QLineSeries;
    m_expected->setName(QStringLiteral("Kỳ vọng ngẫu nhiên"));
    m_expected->setPen(QPen(QColor(30, 80, 140), 2, Qt::DashLine));
    m_observed = new QLineSeries;
    m_observed->setName(QStringLiteral("Trúng thực tế"));
    m_observed->setPen(QPen(QColor(200, 30, 40), 2.5));
    // Drawn in the order added: the band under both lines.
    m_chart->addSeries(m_band);
    m_chart->addSeries(m_expected);
    m_chart->addSeries(m_observed);
    createAxes();
}

void KiemDinhChart::createAxes() {
    // Ticks of its own on whole days: an even split of a short range would put
    // several ticks on one day, each reading the same date.
    m_axisX = new QCategoryAxis;
    m_axisX->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_axisY = new QValueAxis;
    m_axisY->setLabelFormat(QStringLiteral("%.0f"));
    for (QAbstractAxis* axis :
         {static_cast<QAbstractAxis*>(m_axisX), static_cast<QAbstractAxis*>(m_axisY)}) {
        axis->setTitleFont(ViewerFont(12, true));
        axis->setLabelsFont(ViewerFont(11));
    }
    m_chart->addAxis(m_axisX, Qt::AlignBottom);
    m_chart->addAxis(m_axisY, Qt::AlignLeft);
    for (QAbstractSeries* series :
         {static_cast<QAbstractSeries*>(m_band), static_cast<QAbstractSeries*>(m_expected),
          static_cast<QAbstractSeries*>(m_observed)}) {
        series->attachAxis(m_axisX);
        series->attachAxis(m_axisY);
    }
}

// Two views of the same curves: the hits so far beside the expected ones, or
// both less the expected ones, where the band straddles 0 and a line that
// leaves it stands out even when the hits run into thousands.
void KiemDinhChart::plot(const KiemDinhCurves& c, bool difference, QDate first, QDate last) {
    m_chart->setTitle(difference ? QStringLiteral("Chênh lệch số bộ trúng cộng dồn so với kỳ vọng")
                                 : QStringLiteral("Số bộ trúng cộng dồn so với ngẫu nhiên"));
    // Short enough to stand whole beside a plot of the window's smallest height.
    m_axisY->setTitleText(difference ? QStringLiteral("Thực tế − kỳ vọng")
                                     : QStringLiteral("Số bộ trúng cộng dồn"));
    QList<QPointF> observed, expected, low, high;
    double bottom = 0;
    double top = c.dates.empty() ? 10 : 1;
    for (std::size_t i = 0; i < c.dates.size(); ++i) {
        const qreal x = static_cast<qreal>(ChartTime(c.dates[i]));
        const double base = difference ? c.expected[i] : 0;
        observed.append({x, c.observed[i] - base});
        expected.append({x, c.expected[i] - base});
        low.append({x, c.low[i] - base});
        high.append({x, c.high[i] - base});
        bottom = std::min({bottom, c.observed[i] - base, c.low[i] - base});
        top = std::max({top, c.observed[i] - base, c.high[i] - base});
    }
    m_observed->replace(observed);
    m_expected->replace(expected);
    m_bandLow->replace(low);
    m_bandHigh->replace(high);

    if (!c.dates.empty()) {
        first = DateFromDayNumber(c.dates.front());
        last = DateFromDayNumber(c.dates.back());
    }
    if (first >= last)
        first = last.addDays(-1);
    setDateTicks(DayNumberFromDate(first), DayNumberFromDate(last));
    const AxisTicks ticks = RoundAxisTicks(bottom, top);
    m_axisY->setTickType(QValueAxis::TicksDynamic);
    m_axisY->setTickAnchor(0);
    m_axisY->setTickInterval(ticks.step);
    m_axisY->setRange(ticks.low, ticks.high);
}

void KiemDinhChart::setDateTicks(DayNumber first, DayNumber last) {
    for (const QString& label : m_axisX->categoriesLabels())
        m_axisX->remove(label);
    const std::vector<DayNumber> ticks = DateAxisTicks(first, last, kMostDateTicks);
    // A category ends at its tick, where its label stands; the first one is
    // all but empty.
    m_axisX->setStartValue(static_cast<qreal>(ChartTime(ticks.front()) - 1));
    for (DayNumber tick : ticks)
        m_axisX->append(DateTickText(tick), static_cast<qreal>(ChartTime(tick)));
    m_axisX->setRange(static_cast<qreal>(ChartTime(first)), static_cast<qreal>(ChartTime(last)));
    m_axisX->setTitleText(DateAxisTitle(first, last));
}
