#include "nimbral/services/CBandwidthRegulator.hpp"
#include "nimbral/services/CPackingStatistics.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace nimbral::sonvel
{
namespace
{
// The peer manager's side as the test sets it: a 1464-byte payload (11712 bits) and the counters.
class RegulatorTestTraffic : public RegulatorTrafficSource
{
public:
    U32 GetMaxPayloadSize() const noexcept override { return 1464; }
    U32 GetPacketOutcomeCount() const noexcept override { return outcomes; }
    U32 GetPacketNackCount() const noexcept override { return nacks; }
    U32 outcomes = 0;
    U32 nacks = 0;
};

class RegulatorTestSink : public BandwidthCompressionSink
{
public:
    void SetBandwidthCompressionRatio(float ratio) noexcept override { ratios.push_back(ratio); }
    std::vector<float> ratios;
};

constexpr U32 kPacketBits = 1464 * 8;

class CBandwidthRegulatorTest : public ::testing::Test
{
protected:
    void Start()
    {
        regulator.SetStartUpParam(&parameters);
        regulator.SetPackingStatistics(&statistics);
        regulator.SetTrafficSource(&traffic);
        regulator.SetSimulationManager(&sink);
        statistics.SetRegulator(&regulator);
        regulator.StartUp();
    }
    // One run whose cells use their whole budget until the row refuses one (starved), or that
    // uses nothing (fed).
    void RunColumn(bool starve)
    {
        regulator.OpenColumn();
        bool allowed = true;
        U32 budget = 0;
        for (int cell = 0; cell < 1000 && allowed; ++cell)
        {
            regulator.OpenCell(allowed, budget);
            regulator.CloseCell(allowed && starve ? budget : 0);
            if (!starve)
                break;
        }
        regulator.CloseColumn();
    }

    engine::SEngineParamStartUp parameters;
    CPackingStatistics statistics;
    RegulatorTestTraffic traffic;
    RegulatorTestSink sink;
    CBandwidthRegulator regulator;
};

TEST_F(CBandwidthRegulatorTest, ATableSharesTheUpStreamOutOverItsColumns)
{
    Start();
    ASSERT_EQ(regulator.GetUpStream(), 4096000u);
    // 100 ms runs (the period before two runs ended): 10 columns, the first a tenth of the table.
    regulator.OpenColumn();
    EXPECT_EQ(regulator.GetRowBandwidth(), 409600u);
    EXPECT_EQ(regulator.GetTableBandwidth(), 4096000u - 409600u);
    regulator.CloseColumn(); // nothing used: the whole row goes back
    regulator.OpenColumn();
    EXPECT_EQ(regulator.GetRowBandwidth(), 4096000u / 9);
    regulator.CloseColumn();
    for (int column = 2; column < 10; ++column)
    {
        regulator.OpenColumn();
        regulator.CloseColumn();
    }
    regulator.OpenColumn(); // the eleventh column begins a new table
    EXPECT_EQ(regulator.GetCurrentColumn(), 0u);
    EXPECT_EQ(regulator.GetRowBandwidth(), 409600u);
}

TEST_F(CBandwidthRegulatorTest, ACellGetsItsShareOfTheRowWithinOnePacket)
{
    parameters.initialUpStreamLan = 120000; // rows of 12000 bits
    Start();
    for (int peer = 0; peer < 5; ++peer)
        regulator.AddPeer();
    regulator.OpenColumn();
    ASSERT_EQ(regulator.GetRowBandwidth(), 12000u);
    std::vector<U32> budgets;
    for (int cell = 0; cell < 5; ++cell)
    {
        bool allowed = false;
        U32 budget = 0;
        regulator.OpenCell(allowed, budget);
        ASSERT_TRUE(allowed);
        budgets.push_back(budget);
        regulator.CloseCell(0);
    }
    // The row shared by the cells still to come: a quarter is raised to 3808 bits, a third and a
    // half are given, the whole row is cut to one packet.
    EXPECT_EQ(budgets, (std::vector<U32>{3808, 4000, 6000, kPacketBits, kPacketBits}));
    regulator.CloseColumn();
    // Past the cells counted at the table's start a cell gets the row, at most one packet.
    regulator.OpenColumn();
    bool allowed = false;
    U32 budget = 0;
    regulator.OpenCell(allowed, budget);
    EXPECT_EQ(budget, regulator.GetRowBandwidth() < kPacketBits ? regulator.GetRowBandwidth() : kPacketBits);
}

TEST_F(CBandwidthRegulatorTest, ARowUnderTheSmallestCellStarvesItsColumn)
{
    parameters.initialUpStreamLan = 50000; // a row of 5000 bits, raised to one packet
    Start();
    regulator.AddPeer();
    regulator.OpenColumn();
    EXPECT_EQ(regulator.GetRowBandwidth(), kPacketBits);
    EXPECT_EQ(regulator.GetTableBandwidth(), 45000u); // charged the unraised share only
    bool allowed = false;
    U32 budget = 0;
    regulator.OpenCell(allowed, budget);
    ASSERT_TRUE(allowed);
    EXPECT_EQ(budget, kPacketBits);
    regulator.CloseCell(kPacketBits - 3807); // 3807 bits left: too few for a cell
    regulator.OpenCell(allowed, budget);
    EXPECT_FALSE(allowed);
    EXPECT_TRUE(regulator.IsStarved());
    regulator.CloseCell(0);
    regulator.OpenCell(allowed, budget); // refused however little was used since
    EXPECT_FALSE(allowed);
    regulator.CloseColumn();

    // Disabled, every cell gets one packet and nothing is counted.
    regulator.Enable(false);
    regulator.OpenColumn();
    regulator.OpenCell(allowed, budget);
    EXPECT_TRUE(allowed);
    EXPECT_EQ(budget, kPacketBits);
    EXPECT_EQ(regulator.GetStarvedStreak(), 1u);
}

TEST_F(CBandwidthRegulatorTest, StreaksOfTwentyColumnsMoveTheUpStreamAndTheObjectCompression)
{
    parameters.initialUpStreamLan = 50000;
    parameters.compressionAdaptation = false;
    Start();
    regulator.AddPeer();
    for (int column = 0; column < 19; ++column)
        RunColumn(true);
    EXPECT_EQ(regulator.GetStarvedStreak(), 19u);
    RunColumn(false); // a fed column after 19 starved ones starts both streaks over
    EXPECT_EQ(regulator.GetStarvedStreak(), 0u);
    EXPECT_EQ(regulator.GetFedStreak(), 1u);
    for (int column = 0; column < 20; ++column)
        RunColumn(true);
    EXPECT_EQ(regulator.GetUpStream(), 250000u);
    EXPECT_FLOAT_EQ(regulator.GetObjectCompression(), 0.75f);
    ASSERT_FALSE(sink.ratios.empty());
    EXPECT_FLOAT_EQ(sink.ratios.back(), 0.75f);
    for (int column = 0; column < 20; ++column)
        RunColumn(false);
    EXPECT_FLOAT_EQ(regulator.GetObjectCompression(), 1.0f);
    const size_t passed = sink.ratios.size();
    for (int column = 0; column < 20; ++column)
        RunColumn(false); // at 1 nothing more happens
    EXPECT_EQ(sink.ratios.size(), passed);

    // The up stream stops at the maximum of the network mode's set.
    for (S32 mode : {0, 1})
    {
        parameters.internetMode = mode;
        parameters.initialUpStreamLan = 18000000;
        parameters.initialUpStreamInternet = 900000;
        regulator.StartUp();
        regulator.IncreaseUpStream();
        EXPECT_EQ(regulator.GetUpStream(), mode == 0 ? 18096000u : 1024000u);
    }
    // Down to the minimum, also from below it.
    parameters.internetMode = 0;
    regulator.StartUp();
    for (int step = 0; step < 100; ++step)
        regulator.DecreaseUpStream();
    EXPECT_EQ(regulator.GetUpStream(), 256000u);
}

TEST_F(CBandwidthRegulatorTest, LossesMoveTheLossCompression)
{
    parameters.lossWindowSize = 1; // the average is the last sample
    Start();
    // Half the packets lost: the strong reduction, by 0.08 x 0.5.
    traffic.outcomes = 100;
    traffic.nacks = 50;
    RunColumn(false);
    traffic.outcomes = 200;
    traffic.nacks = 100;
    RunColumn(false);
    EXPECT_FLOAT_EQ(regulator.GetLossCompression(), 1.0f - 0.08f * 0.5f);
    // A counter going back starts the history over: no loss, a recovery step per column.
    const float reduced = regulator.GetLossCompression();
    traffic.outcomes = traffic.nacks = 0;
    RunColumn(false);
    EXPECT_FLOAT_EQ(regulator.GetLossCompression(), reduced + 0.0005f);
    // 5% lost: inside the dead band, nothing changes.
    traffic.outcomes = 20;
    traffic.nacks = 1;
    RunColumn(false);
    const float steady = regulator.GetLossCompression();
    traffic.outcomes = 40;
    traffic.nacks = 2;
    RunColumn(false);
    EXPECT_FLOAT_EQ(regulator.ComputeLossSample(), 0.05f);
    EXPECT_FLOAT_EQ(regulator.GetLossCompression(), steady);

    // At 1 with no loss nothing is passed on; disabling passes the loss compression at once.
    CBandwidthRegulator fresh;
    RegulatorTestSink freshSink;
    fresh.SetSimulationManager(&freshSink);
    fresh.SetTrafficSource(&traffic);
    fresh.OpenColumn();
    fresh.CloseColumn();
    EXPECT_TRUE(freshSink.ratios.empty());
    EXPECT_FLOAT_EQ(fresh.GetLossCompression(), 1.0f);
    regulator.Enable(false);
    EXPECT_FLOAT_EQ(sink.ratios.back(), regulator.GetLossCompression());
}

TEST_F(CBandwidthRegulatorTest, ThePackingPeriodIsTheMeanOfTheLastRuns)
{
    struct Case
    {
        std::vector<U32> runEnds;
        U32 period;
        U32 rowOf4096000;
    } cases[] = {
        {{}, 100, 409600},                        // no run yet
        {{0}, 100, 409600},                       // one run
        {{0, 40, 80, 120, 160, 200}, 40, 163840}, // 25 columns
        {{7, 7, 7}, 100, 409600},                 // all in one millisecond: no span
        {{0, 0, 1, 1, 2, 3}, 0, 4096},            // under a millisecond: 1000 columns
        {{0, 1001}, 1001, 4096000},               // over a second: one column
    };
    for (const Case& c : cases)
    {
        CPackingStatistics runs;
        if (!c.runEnds.empty())
            runs.PreRun(c.runEnds[0]);
        for (size_t i = 1; i < c.runEnds.size(); ++i)
        {
            runs.PostRun(c.runEnds[i]);
            runs.PreRun(c.runEnds[i]);
        }
        EXPECT_EQ(runs.GetPackingPeriod(), c.period) << c.runEnds.size();
        CBandwidthRegulator sized;
        sized.SetStartUpParam(&parameters);
        sized.SetPackingStatistics(&runs);
        sized.StartUp();
        sized.OpenColumn();
        const U32 row = c.rowOf4096000 < kPacketBits ? kPacketBits : c.rowOf4096000;
        EXPECT_EQ(sized.GetRowBandwidth(), row) << c.runEnds.size();
    }
}
} // namespace
} // namespace nimbral::sonvel
