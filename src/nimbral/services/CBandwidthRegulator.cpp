/*
 * Splits an up stream budget over packing runs and peer streams, and answers shortage and packet
 * loss with a compression ratio. OpenColumn moves a share of the table into the row, OpenCell
 * offers parts of it, CloseCell takes off what was used and CloseColumn returns the rest. A
 * refusal in OpenCell sets mStarved, from which CloseColumn keeps the streaks that change the up
 * stream and the object compression. CloseColumn also samples the packet counters that drive the
 * loss compression. The sink receives the product of the two compression factors.
 */
#include "nimbral/services/CBandwidthRegulator.hpp"

#include "nimbral/log/LogChannels.hpp"
#include "nimbral/log/Logger.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/services/CPackingStatistics.hpp"
#include "nimbral/transport/PeerManager_Network.hpp"

namespace nimbral::sonvel
{
// The three getters forward to a manager held by reference, which has to outlive this source.
U32 PeerManagerTrafficSource::GetMaxPayloadSize() const noexcept
{
    return mManager.GetMaxPayloadSize();
}

U32 PeerManagerTrafficSource::GetPacketOutcomeCount() const noexcept
{
    return mManager.GetPacketOutcomeCount();
}

U32 PeerManagerTrafficSource::GetPacketNackCount() const noexcept
{
    return mManager.GetPacketNackCount();
}

namespace
{
template <class Build>
void RegulatorLog(LogContext* log, S32 level, Build build) noexcept
{
    WriteLogLine(log, LogChannel(LOG_BANDWIDTH), level, build);
}
} // namespace

CBandwidthRegulator::CBandwidthRegulator() noexcept
    : mOutcomeHistory(GetAllocator()), mNackHistory(GetAllocator()), mLossSamples(GetAllocator())
{
}

void CBandwidthRegulator::SetStartUpParam(const engine::SEngineParamStartUp* parameters) noexcept
{
    // Stored even when null; the copied settings then keep their values. The up stream figures are
    // not copied but read through this pointer when needed, so later changes to them take effect.
    mParameters = parameters;
    if (!parameters)
        return;
    mLossLowThreshold = parameters->lossLowThreshold;
    mLossHighThreshold = parameters->lossHighThreshold;
    mLossHighReduction = parameters->lossHighReduction;
    mLossLowReduction = parameters->lossLowReduction;
    mCompressionRecoveryStep = parameters->compressionRecoveryStep;
    mLossWindowSize = parameters->lossWindowSize;
    mAdaptCompression = parameters->compressionAdaptation;
    mEnabled = parameters->regulatorEnabled;
}

void CBandwidthRegulator::PassRatio(float ratio) noexcept
{
    // Without a sink the ratio is dropped, but the factors stay in their members, so
    // ApplyCompression can pass it on later.
    if (mSimulation)
        mSimulation->SetBandwidthCompressionRatio(ratio);
}

EResult CBandwidthRegulator::StartUp() noexcept
{
    mStarvedStreak = mFedStreak = 0;
    mStarved = mPreviousStarved = false;
    mObjectCompression = 1.0f;
    // The object factor was just set to 1, so the product is the loss factor alone, which is kept
    // from an earlier run.
    PassRatio(mLossCompression);
    if (mParameters)
    {
        mUpStream = mParameters->GetInitialUpStream();
        // Has to follow the new up stream, since the table copies it as its budget.
        CreateNewTable();
    }
    return EResult::Ok;
}

EResult CBandwidthRegulator::Shutdown() noexcept
{
    mPeerCount = 0;
    mObjectCompression = 1.0f;
    PassRatio(mLossCompression);
    return EResult::Ok;
}

EResult CBandwidthRegulator::Enable(bool enable) noexcept
{
    mEnabled = enable;
    if (!enable)
    {
        // Disabling gives up the object compression at once, while the loss compression stays in
        // force.
        mObjectCompression = 1.0f;
        PassRatio(mLossCompression);
    }
    return EResult::Ok;
}

EResult CBandwidthRegulator::AddPeer() noexcept
{
    ++mPeerCount;
    return EResult::Ok;
}

EResult CBandwidthRegulator::RemovePeer() noexcept
{
    // The count is unsigned; a removal at 0 would wrap it to a huge number of peers.
    if (mPeerCount != 0)
        --mPeerCount;
    return EResult::Ok;
}

U32 CBandwidthRegulator::GetPayloadBits() const noexcept
{
    return 8 * (mTraffic ? mTraffic->GetMaxPayloadSize() : U32(1464));
}

EResult CBandwidthRegulator::CreateNewTable() noexcept
{
    mCurrentColumn = 0;
    mCellIndex = 0;
    // Assigned, not added: bits left over from the old table are not carried into the new one.
    mTableBandwidth = mUpStream;
    mCellCount = 0;
    mRowBandwidth = 0;
    return EResult::Ok;
}

EResult CBandwidthRegulator::OpenColumn() noexcept
{
    if (!mEnabled)
        return EResult::Ok;
    U32 period = mStatistics ? mStatistics->GetPackingPeriod() : CPackingStatistics::DEFAULT_PERIOD_MS;
    // A mean period under one millisecond arrives as 0 and would divide by zero below; counted as
    // 1 it gives 1000 columns.
    if (period == 0)
    {
        RegulatorLog(mLog, LOG_TRACE,
                     [](Vorn::String& line)
                     { line << "CBandwidthRegulator::OpenColumn - Packer period is not supposed to be 0"; });
        period = 1;
    }
    // Whole columns per second: a period of 40 gives 25, and 1001 gives 0, which is raised to one
    // column.
    U32 columns = 1000 / period;
    if (columns == 0)
    {
        RegulatorLog(mLog, LOG_TRACE,
                     [](Vorn::String& line) {
                         line << "CBandwidthRegulator::OpenColumn - Packer period is not supposed to be "
                                 "bigger than 1000";
                     });
        columns = 1;
    }
    // The period can change from run to run, so the column count is worked out anew each time.
    // This test also keeps the divisor below at 1 or more.
    if (mCurrentColumn >= columns)
    {
        CreateNewTable();
        RegulatorLog(mLog, LOG_TRACE, [](Vorn::String& line) { line << "Creating new table"; });
    }
    mCellCount = mPeerCount;
    // Dividing by the columns still to come spreads unused bits over them. From 4096000 bits the
    // first of ten columns gets 409600; if all of it comes back, the second gets 4096000 / 9 =
    // 455111.
    mRowBandwidth = mTableBandwidth / (columns - mCurrentColumn);
    mStarved = false;
    mTableBandwidth -= mRowBandwidth;
    // A row holds at least one packet; the table is charged only its share.
    if (mRowBandwidth < GetPayloadBits())
        mRowBandwidth = GetPayloadBits();
    RegulatorLog(mLog, LOG_TRACE,
                 [&](Vorn::String& line)
                 {
                     line << "row bandwidth:" << mRowBandwidth << ", table bandwidth:" << mTableBandwidth
                          << ", column count:" << columns << ", currentColumn:" << mCurrentColumn;
                 });
    return EResult::Ok;
}

EResult CBandwidthRegulator::OpenCell(bool& allowed, U32& budget) noexcept
{
    // The most a cell may get: one full packet, 11712 bits for a payload of 1464 bytes, but not
    // less than the smallest cell.
    const U32 packet = GetPayloadBits() > MIN_CELL_BITS ? GetPayloadBits() : MIN_CELL_BITS;
    if (!mEnabled)
    {
        allowed = true;
        budget = packet;
        return EResult::Ok;
    }
    // One refusal closes the column: mStarved stays set until the next OpenColumn, whatever is
    // left in the row.
    if (!mStarved && mRowBandwidth >= MIN_CELL_BITS)
    {
        allowed = true;
        U32 share = 0;
        if (mCellCount > mCellIndex)
        {
            // Counts the cells after this one, and the row is divided by that number. With 12000
            // bits, five cells and nothing used, the shares are 3000 (raised to 3808), 4000, 6000,
            // 12000 and 12000, the last two cut to a packet of 11712.
            const U32 others = mCellCount - mCellIndex - 1;
            share = others == 0 ? mRowBandwidth : mRowBandwidth / others;
            share = share > MIN_CELL_BITS ? share : MIN_CELL_BITS;
        }
        else
            share = mRowBandwidth;
        budget = share < packet ? share : packet;
        return EResult::Ok;
    }
    RegulatorLog(mLog, LOG_TRACE,
                 [&](Vorn::String& line)
                 { line << " no more cells (" << mStarvedStreak << "," << mFedStreak << ")"; });
    // CloseColumn judges the column by this flag, so a row used up without a further request still
    // counts as fed.
    mStarved = true;
    allowed = false;
    return EResult::Ok;
}

EResult CBandwidthRegulator::CloseCell(U32 bitsUsed) noexcept
{
    if (mEnabled)
    {
        ++mCellIndex;
        // Stops at 0 because the row is unsigned; bits used beyond it are not charged to the
        // table.
        mRowBandwidth = bitsUsed > mRowBandwidth ? 0 : mRowBandwidth - bitsUsed;
    }
    return EResult::Ok;
}

EResult CBandwidthRegulator::CloseColumn() noexcept
{
    if (!mEnabled)
        return EResult::Ok;
    mTableBandwidth += mRowBandwidth;
    ++mCurrentColumn;
    // A change of kind clears both streaks, so at most one of them is above 0: a fed column after
    // 19 starved ones leaves 0 and 1.
    if (mStarved != mPreviousStarved)
        mStarvedStreak = mFedStreak = 0;
    mPreviousStarved = mStarved;
    if (mStarved)
        ++mStarvedStreak;
    else
        ++mFedStreak;
    // Must come before AdjustCompression, whose loss sample is computed from these histories.
    SampleCounters();
    if (mAdaptCompression)
        AdjustCompression();
    // Testing for equality is enough, as a streak grows by one per column and is cleared on
    // reaching the length.
    if (mStarvedStreak == STREAK_LENGTH)
    {
        IncreaseUpStream();
        mStarvedStreak = mFedStreak = 0;
        CompressObjects();
    }
    else if (mFedStreak == STREAK_LENGTH)
    {
        // Twenty fed columns ease the object compression but leave the up stream as it is.
        mStarvedStreak = mFedStreak = 0;
        DecompressObjects();
    }
    return EResult::Ok;
}

void CBandwidthRegulator::SampleCounters() noexcept
{
    const U32 outcomes = mTraffic ? mTraffic->GetPacketOutcomeCount() : 0;
    const U32 nacks = mTraffic ? mTraffic->GetPacketNackCount() : 0;
    // A counter that went back (a new peer manager) starts the histories over.
    if ((!mOutcomeHistory.IsEmpty() && outcomes < mOutcomeHistory[mOutcomeHistory.Count() - 1]) ||
        (!mNackHistory.IsEmpty() && nacks < mNackHistory[mNackHistory.Count() - 1]))
    {
        // Both histories are cleared together so that they cover the same columns; an older,
        // larger count would make the unsigned differences in ComputeLossSample wrap.
        mOutcomeHistory.Clear();
        mNackHistory.Clear();
    }
    PushWindowSample<U32>(mNackHistory, nacks, nullptr, COUNTER_HISTORY);
    PushWindowSample<U32>(mOutcomeHistory, outcomes, nullptr, COUNTER_HISTORY);
    mLossRatio = GetAverageLossRatio();
}

float CBandwidthRegulator::ComputeLossSample() const noexcept
{
    const U32 count = mOutcomeHistory.Count();
    if (count < 2 || mNackHistory.Count() < 2)
        return 0.0f;
    // The counters are running totals, so newest minus oldest gives the packets within the
    // history. Outcomes from 100 to 200 and nacks from 50 to 100 give 50 / 100 = 0.5.
    const U32 outcomes = mOutcomeHistory[count - 1] - mOutcomeHistory[0];
    // With no packet reported in the span there is nothing to divide by, and it counts as no loss.
    if (outcomes == 0)
        return 0.0f;
    const U32 nacks = mNackHistory[mNackHistory.Count() - 1] - mNackHistory[0];
    return float(nacks) / float(outcomes);
}

float CBandwidthRegulator::GetAverageLossRatio() const noexcept
{
    return mLossSamples.IsEmpty() ? 0.0f : mLossSum / float(mLossSamples.Count());
}

void CBandwidthRegulator::AdjustCompression() noexcept
{
    // Each sample already covers the counter history; averaging a window of them smooths the loss
    // a second time.
    PushWindowSample(mLossSamples, ComputeLossSample(), &mLossSum, mLossWindowSize);
    const float loss = GetAverageLossRatio();
    if (++mAdjustCount % 30 == 0)
    {
        RegulatorLog(mLog, LOG_TRACE, [](Vorn::String&) {});
        RegulatorLog(mLog, LOG_TRACE,
                     [&](Vorn::String& line)
                     { line << " loss ratio:" << loss << ", compression:" << mLossCompression; });
    }
    // Already at full ratio without loss, so the sink is not called again every column. The exact
    // comparison works because the cap below stores exactly 1.
    if (loss == 0.0f && mLossCompression == 1.0f)
        return;
    constexpr float NO_LOSS = 0.00001f;
    // A dead band: loss that is present but under the low threshold neither reduces the factor nor
    // lets it recover.
    if (loss < mLossLowThreshold && loss > NO_LOSS)
        return;
    // The cut grows with the loss and with the current factor. At a factor of 1, a loss of 0.5 and
    // a reduction of 0.08 it is 0.04, leaving 0.96.
    if (loss > mLossHighThreshold)
        mLossCompression -= mLossHighReduction * loss * mLossCompression;
    else if (loss > NO_LOSS)
        mLossCompression -= mLossLowReduction * loss * mLossCompression;
    else
        mLossCompression += mCompressionRecoveryStep;
    if (mLossCompression > 1.0f)
        mLossCompression = 1.0f;
    if (mLossCompression < 0.0f)
        mLossCompression = 0.0f;
    PassRatio(mObjectCompression * mLossCompression);
}

EResult CBandwidthRegulator::IncreaseUpStream() noexcept
{
    const U32 maximum = mParameters ? mParameters->GetMaxUpStream() : 0xFFFFFFFFu;
    // Compares before adding, so the sum cannot wrap near the top of the range. With a maximum of
    // 18096000, 18000000 is above 17896000 and goes straight to the maximum.
    mUpStream = mUpStream > maximum - UP_STREAM_STEP_UP ? maximum : mUpStream + UP_STREAM_STEP_UP;
    RegulatorLog(mLog, LOG_INFO,
                 [&](Vorn::String& line)
                 { line << "Increasing up stream to " << mUpStream << "(max:" << maximum << ")"; });
    return EResult::Ok;
}

EResult CBandwidthRegulator::DecreaseUpStream() noexcept
{
    const U32 minimum = mParameters ? mParameters->GetMinUpStream() : 0;
    // Tested before subtracting, as the value is unsigned. With a minimum of 256000, anything
    // under 556000 becomes 256000, even a value that was below the minimum.
    mUpStream = mUpStream < minimum + UP_STREAM_STEP_DOWN ? minimum : mUpStream - UP_STREAM_STEP_DOWN;
    RegulatorLog(mLog, LOG_INFO,
                 [&](Vorn::String& line)
                 { line << "Decreasing up stream to " << mUpStream << "(max:" << minimum << ")"; });
    return EResult::Ok;
}

EResult CBandwidthRegulator::CompressObjects() noexcept
{
    // At the floor nothing is passed on or logged. Steps of 0.25 are exact in a float, so four of
    // them from 1 reach 0 exactly.
    if (mObjectCompression == 0.0f)
        return EResult::Ok;
    mObjectCompression -= OBJECT_COMPRESSION_STEP;
    if (mObjectCompression < 0.0f)
        mObjectCompression = 0.0f;
    // Passes the product, so a change of one factor keeps the effect of the other: 0.75 and 0.96
    // give 0.72.
    PassRatio(mLossCompression * mObjectCompression);
    RegulatorLog(mLog, LOG_INFO,
                 [&](Vorn::String& line) { line << "Compressing object to " << mObjectCompression; });
    return EResult::Ok;
}

EResult CBandwidthRegulator::DecompressObjects() noexcept
{
    // Without this, each streak of twenty fed columns would send the same ratio to the sink and
    // log it again.
    if (mObjectCompression == 1.0f)
        return EResult::Ok;
    mObjectCompression += OBJECT_COMPRESSION_STEP;
    if (mObjectCompression > 1.0f)
        mObjectCompression = 1.0f;
    PassRatio(mLossCompression * mObjectCompression);
    RegulatorLog(mLog, LOG_INFO,
                 [&](Vorn::String& line) { line << "Decompressing object to " << mObjectCompression; });
    return EResult::Ok;
}

EResult CBandwidthRegulator::ApplyCompression() noexcept
{
    // Sends the current product again and changes neither factor, which brings a sink set later up
    // to date.
    PassRatio(mObjectCompression * mLossCompression);
    return EResult::Ok;
}
} // namespace nimbral::sonvel
