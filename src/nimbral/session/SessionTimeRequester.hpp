#pragma once

// Asks a session's host for its session time and turns the answers into the session's clock. Its
// manager owns it; network thread only.

#include "nimbral/session/SessionClock.hpp"
#include "nimbral/stream/BitStream.hpp"
#include "nimbral/protocol/PeerDescriptor.hpp"

namespace nimbral::sonvel::session
{
class SessionTimeManager_Network;

// Asks a session's host for its session time, ten times a second until ten answers have come,
// then every two seconds, and turns the answers into the session's clock: the first at once, the
// later ones averaged over half-second batches. Each answer is kept as the offset it gives from
// the system time at which it came, so that a batch whose answers came at different times (a
// tenth of a second apart, or a copy of an answer that waits two seconds for the next one)
// averages what they say of the host's clock now, not at the moments they came. On the host it
// only starts the clock at 0. A host asked by a peer answers through the requester of its own
// session.
class SessionTimeRequester
{
public:
    static constexpr U32 CONVERGING_PERIOD_MS = 100;
    static constexpr U32 SYNCHRONISED_PERIOD_MS = 2000;
    static constexpr U32 ANSWERS_TO_SYNCHRONISE = 10;
    static constexpr U32 BATCH_MS = 500;

    SessionTimeRequester(SessionTimeManager_Network& manager, U32 sessionRefId) noexcept
        : mManager(manager), mSessionRefId(sessionRefId)
    {
    }

    // Runs OnTimer when the period has passed since the last run (signed distance: safe across the
    // wrap of the clock).
    void Update(U32 nowMs) noexcept;
    void OnTimer(U32 nowMs) noexcept;
    // The rest of a time packet from the sender (after the session reference id).
    EResult HandleTimePacket(const PeerDescriptor& sender, BitStream& stream) noexcept;

    void SetPaused(bool paused) noexcept { mPaused = paused; }
    bool IsSynchronised() const noexcept { return mSynchronised; }
    U32 GetPeriod() const noexcept { return mPeriodMs; }
    U32 GetAnswers() const noexcept { return mAnswers; }
    U32 GetLastRoundTrip() const noexcept { return mLastRoundTrip; }

private:
    SessionTimeManager_Network& mManager;
    U32 mSessionRefId;
    U32 mPeriodMs = CONVERGING_PERIOD_MS;
    U32 mNextDue = 0;
    bool mDueSet = false;
    bool mSynchronised = false;
    U32 mAnswers = 0;
    U32 mNextEstimate = 0;
    bool mEstimated = false;
    // The batch's answers as offsets (estimate minus the system time it came at): the first one's
    // offset, and the sum of the others' distances from it (small, signed; the offsets themselves
    // may lie anywhere in 32 bits).
    U32 mBatchOffset = 0;
    S64 mEstimateSum = 0;
    U32 mSamples = 0;
    U32 mLastRoundTrip = 0;
    bool mPaused = false;
};
} // namespace nimbral::sonvel::session
