// The result grid and the set frequency window show one set's ratios from the
// same definition: on the same days they give the same texts.
#include "core/DrawStore.h"
#include "core/MessageSink.h"
#include "engine/StatisticRun.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/ViewerTestDays.h"
#include "ui/viewers/TfrmTanSuat.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct Texts {
    QString TyLeWin;
    QString TyLeVeDeu;
};

class MeasuresAgree : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(kVietnamese); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // The days, one a calendar day from kFirst: counts[i] prizes end in 27.
    void Store(const std::vector<int>& counts) {
        m_dayCount = static_cast<int>(counts.size());
        database.write(viewertest::DaysWithCounts(kFirst, counts));
        store.ConnectDatabase();
        store.LoadKQXSData();
        ASSERT_TRUE(store.PrepareValidData(chosen(), m_dayCount));
    }
    DayNumber chosen() const { return kFirst + m_dayCount; }

    // The row of the set 27 as a statistics run on every stored day gives it
    // to the result grid.
    Texts Grid() {
        RunSettings settings;
        settings.k = 1;
        settings.decimalSeparator = DecimalSeparator(QLocale());
        StatisticRun run(store.FLookupTable(), settings);
        run.start();
        run.wait();
        for (const ResultRow& row : run.collect(settings.sortSlot, settings.sortDirection, 100))
            if (row.BoLo == QStringLiteral("27"))
                return {row.TyLeWin, row.TyLeVeDeu};
        ADD_FAILURE() << "no row for 27";
        return {};
    }

    // The frequency window opened on the same days, after "Xem Tần Suất".
    Texts FrequencyWindow() {
        TfrmTanSuat window(messages);
        TanSuatRequest request;
        request.row.BoLo = QStringLiteral("27");
        request.chosenDay = chosen();
        request.dayCount = m_dayCount;
        request.threshold = 1;
        window.prepare(request, store.draws());
        QTest::mouseClick(window.btnXemTanSuat(), Qt::LeftButton);
        EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join('|').toStdString();
        const QString detail = window.lblThongTinChiTiet()->text();
        const QRegularExpressionMatch ratios =
            QRegularExpression(QStringLiteral("%Win: ([^ ]+) \\|.*Tỷ Lệ Về Đều: ([^ ]+) \\|"))
                .match(detail);
        EXPECT_TRUE(ratios.hasMatch()) << detail.toStdString();
        EXPECT_TRUE(detail.startsWith(QStringLiteral("Win: ")));
        return {ratios.captured(1), ratios.captured(2)};
    }

    const QLocale kVietnamese{QLocale::Vietnamese, QLocale::Vietnam};
    const DayNumber kFirst = viewertest::Day(2010, 1, 1);
    TestDatabase database;
    RecordingMessageSink messages;
    DrawStore store{messages, database.path()};
    int m_dayCount = 0;
};

// One hit day, then 40 completed miss runs holding 41 days, each closed by a
// hit, then misses up to 4000 days: 41 hits of 4000 days (1.025%) and a mean gap
// of 41/40 (1.025). No double holds 1.025; read from the nearest one, both would
// show 1,02.
TEST_F(MeasuresAgree, HalvesOfNonBinaryFractionsRoundUpInBoth) {
    std::vector<int> counts{1};
    const std::vector<int> gaps = viewertest::MissRunsClosedByHits(viewertest::GapRuns(40, 41));
    counts.insert(counts.end(), gaps.begin(), gaps.end());
    counts.resize(4000, 0);
    Store(counts);
    const Texts grid = Grid();
    const Texts window = FrequencyWindow();
    EXPECT_EQ(grid.TyLeWin, QStringLiteral("1,03%"));
    EXPECT_EQ(grid.TyLeVeDeu, QStringLiteral("1,03"));
    EXPECT_EQ(window.TyLeWin, grid.TyLeWin);
    EXPECT_EQ(window.TyLeVeDeu, grid.TyLeVeDeu);
}

// 200 completed miss runs holding 201 days: a mean gap of 1.005.
TEST_F(MeasuresAgree, MeanGapOf201Over200) {
    Store(viewertest::MissRunsClosedByHits(viewertest::GapRuns(200, 201)));
    const Texts grid = Grid();
    const Texts window = FrequencyWindow();
    EXPECT_EQ(grid.TyLeVeDeu, QStringLiteral("1,01"));
    EXPECT_EQ(grid.TyLeWin, QStringLiteral("49,88%")); // 200 of 401 days
    EXPECT_EQ(window.TyLeWin, grid.TyLeWin);
    EXPECT_EQ(window.TyLeVeDeu, grid.TyLeVeDeu);
}

} // namespace
