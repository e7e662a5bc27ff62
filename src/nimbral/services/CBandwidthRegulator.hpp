#pragma once

// The bandwidth regulator: how many bits the stream packer may send per run and per peer stream,
// with the traffic source it reads and the sink of its compression ratio. It keeps pointers to its
// source and sink, which its parameters' owner keeps alive; network thread only.

#include "nimbral/base/EResult.hpp"
#include "nimbral/sonvel/engine/SEngineParamStartUp.hpp"

#include "vorn/containers/Ring.hpp"

namespace nimbral
{
class LogContext;
}

namespace nimbral::sonvel
{
class CPackingStatistics;
class PeerManager_Network;

// What the regulator reads of the peer manager: the main socket's largest payload in bytes and the
// running counts of packets whose delivery was reported and of those reported lost.
class RegulatorTrafficSource
{
public:
    virtual ~RegulatorTrafficSource() = default;
    virtual U32 GetMaxPayloadSize() const noexcept = 0;
    virtual U32 GetPacketOutcomeCount() const noexcept = 0;
    virtual U32 GetPacketNackCount() const noexcept = 0;
};

// The traffic source of a peer manager.
class PeerManagerTrafficSource : public RegulatorTrafficSource
{
public:
    explicit PeerManagerTrafficSource(const PeerManager_Network& manager) noexcept : mManager(manager) {}
    U32 GetMaxPayloadSize() const noexcept override;
    U32 GetPacketOutcomeCount() const noexcept override;
    U32 GetPacketNackCount() const noexcept override;

private:
    const PeerManager_Network& mManager;
};

// Where the compression ratio goes: 1 serializes replicated objects at their shortest interval, 0
// at their longest.
class BandwidthCompressionSink
{
public:
    virtual ~BandwidthCompressionSink() = default;
    virtual void SetBandwidthCompressionRatio(float ratio) noexcept = 0;
};

// How many bits the stream packer may send per packing run and per peer stream. A table is one
// second of runs: each run (a column) takes an equal share of what the table has left, each peer
// stream of the run (a cell) at most one packet of the column's row. Twenty columns in a row that
// ran out raise the up stream one step and compress objects one step; twenty that did not
// decompress them one step. The measured losses move a second compression factor.
class CBandwidthRegulator
{
public:
    // The smallest cell budget, and the smallest row in which cells still open.
    static constexpr U32 MIN_CELL_BITS = 3808;
    static constexpr U32 STREAK_LENGTH = 20;
    static constexpr U32 COUNTER_HISTORY = 60;
    static constexpr U32 UP_STREAM_STEP_UP = 200000;
    static constexpr U32 UP_STREAM_STEP_DOWN = 300000;
    static constexpr float OBJECT_COMPRESSION_STEP = 0.25f;

    CBandwidthRegulator() noexcept;

    void Init() noexcept {}
    // Keeps the parameters (they outlive the regulator's run) and copies its settings.
    void SetStartUpParam(const engine::SEngineParamStartUp* parameters) noexcept;
    void SetPackingStatistics(const CPackingStatistics* statistics) noexcept { mStatistics = statistics; }
    void SetTrafficSource(const RegulatorTrafficSource* source) noexcept { mTraffic = source; }
    void SetSimulationManager(BandwidthCompressionSink* sink) noexcept { mSimulation = sink; }
    // The engine's logger, on the channel "bandwidth".
    void SetLog(LogContext* log) noexcept { mLog = log; }

    EResult StartUp() noexcept;
    EResult Shutdown() noexcept;
    // Disabled, every cell gets one packet and nothing is counted.
    EResult Enable(bool enable) noexcept;
    EResult AddPeer() noexcept;
    EResult RemovePeer() noexcept;

    // One packing run: OpenColumn, then per peer stream OpenCell and CloseCell (with the bits of the
    // packet sent, 0 for none), then CloseColumn.
    EResult OpenColumn() noexcept;
    EResult OpenCell(bool& allowed, U32& budget) noexcept;
    EResult CloseCell(U32 bitsUsed) noexcept;
    EResult CloseColumn() noexcept;

    // The share of reported packets lost over the counter history; 0 without two samples.
    float ComputeLossSample() const noexcept;
    float GetAverageLossRatio() const noexcept;
    EResult IncreaseUpStream() noexcept;
    EResult DecreaseUpStream() noexcept;
    EResult CompressObjects() noexcept;
    EResult DecompressObjects() noexcept;
    EResult ApplyCompression() noexcept;
    EResult CreateNewTable() noexcept;

    bool IsEnabled() const noexcept { return mEnabled; }
    U32 GetUpStream() const noexcept { return mUpStream; }
    U32 GetRowBandwidth() const noexcept { return mRowBandwidth; }
    U32 GetTableBandwidth() const noexcept { return mTableBandwidth; }
    U32 GetCurrentColumn() const noexcept { return mCurrentColumn; }
    U32 GetCellIndex() const noexcept { return mCellIndex; }
    U32 GetCellCount() const noexcept { return mCellCount; }
    U32 GetPeerCount() const noexcept { return mPeerCount; }
    bool IsStarved() const noexcept { return mStarved; }
    U32 GetStarvedStreak() const noexcept { return mStarvedStreak; }
    U32 GetFedStreak() const noexcept { return mFedStreak; }
    float GetObjectCompression() const noexcept { return mObjectCompression; }
    float GetLossCompression() const noexcept { return mLossCompression; }
    float GetLossRatio() const noexcept { return mLossRatio; }

private:
    U32 GetPayloadBits() const noexcept;
    void SampleCounters() noexcept;
    void AdjustCompression() noexcept;
    void PassRatio(float ratio) noexcept;

    const engine::SEngineParamStartUp* mParameters = nullptr;
    const CPackingStatistics* mStatistics = nullptr;
    const RegulatorTrafficSource* mTraffic = nullptr;
    BandwidthCompressionSink* mSimulation = nullptr;
    LogContext* mLog = nullptr;
    U32 mPeerCount = 0;
    U32 mCurrentColumn = 0;
    U32 mCellIndex = 0;
    U32 mRowBandwidth = 0;
    U32 mTableBandwidth = 0;
    U32 mCellCount = 0;
    U32 mStarvedStreak = 0;
    U32 mFedStreak = 0;
    bool mStarved = false;
    bool mPreviousStarved = false;
    float mObjectCompression = 1.0f;
    U32 mUpStream = 0;
    float mLossCompression = 1.0f;
    float mLossRatio = 0.0f;
    Vorn::CircularVector<U32> mOutcomeHistory;
    Vorn::CircularVector<U32> mNackHistory;
    Vorn::CircularVector<float> mLossSamples;
    float mLossSum = 0.0f;
    U32 mAdjustCount = 0;
    float mLossLowThreshold = 0.1f;
    float mLossHighThreshold = 0.35f;
    float mLossHighReduction = 0.08f;
    float mLossLowReduction = 0.01f;
    float mCompressionRecoveryStep = 0.004f;
    U32 mLossWindowSize = 60;
    bool mAdaptCompression = true;
    bool mEnabled = true;
};
} // namespace nimbral::sonvel
