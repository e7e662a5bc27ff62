#pragma once

// Decides whether a captured block is speech. It keeps its energy history and runs in the capture
// callback under the device's lock; the clock it reads is its owner's.

#include "nimbral/base/Timer.hpp"
#include "nimbral/base/Types.hpp"
#include "vorn/containers/Vector.hpp"

namespace nimbral::sonvel::voice
{
// Decides whether a captured block is speech: its mean energy against a threshold made from the
// mean energy of the recent blocks. A block within the hangover after speech still counts as
// speech; during speech the history takes at most one block per update interval, so that talking
// does not raise the threshold. Runs in the capture callback under the device's lock.
class VoiceActivityDetector
{
public:
    explicit VoiceActivityDetector(const MillisecondClock& clock) noexcept : mClock(clock) {}
    VoiceActivityDetector(const MillisecondClock& clock, float weight, float factor, U32 minimumHistory,
                          U32 hangoverMs, U32 updateIntervalMs, bool adaptive) noexcept;

    // False for every block while the history fills.
    bool IsVoice(const S16* samples, U32 count) noexcept;
    float GetWeight() const noexcept { return mWeight; }

private:
    void Remember(float energy) noexcept;

    const MillisecondClock& mClock;
    float mWeight = 0.1f;
    float mFactor = 2.0f;
    U32 mMinimumHistory = 40;
    U32 mHangoverMs = 200;
    U32 mUpdateIntervalMs = 1500;
    bool mAdaptive = false;
    float mPreviousVariance = 0.0f;
    U32 mLastSpeech = 0;
    U32 mLastUpdate = 0;
    // Oldest first.
    Vorn::Vector<float> mHistory;
};
} // namespace nimbral::sonvel::voice
