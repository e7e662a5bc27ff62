/*
 * Compares each block's mean energy with a threshold built from a sliding history, after a filling
 * phase that reports no speech. Blocks judged quiet always enter the history, and the time of the
 * last loud block decides how long quiet ones still pass as speech.
 */
#include "nimbral/voice/VoiceActivityDetector.hpp"

namespace nimbral::sonvel::voice
{
VoiceActivityDetector::VoiceActivityDetector(const MillisecondClock& clock, float weight, float factor,
                                             U32 minimumHistory, U32 hangoverMs, U32 updateIntervalMs,
                                             bool adaptive) noexcept
    : mClock(clock), mWeight(weight), mFactor(factor), mMinimumHistory(minimumHistory),
      mHangoverMs(hangoverMs), mUpdateIntervalMs(updateIntervalMs), mAdaptive(adaptive)
{
}

void VoiceActivityDetector::Remember(float energy) noexcept
{
    mHistory.PushBack(energy);
    if (mHistory.Count() > mMinimumHistory)
        mHistory.EraseAt(0);
}

bool VoiceActivityDetector::IsVoice(const S16* samples, U32 count) noexcept
{
    if (count == 0)
        return false;
    float sum = 0.0f;
    for (U32 i = 0; i < count; ++i)
        sum += float(samples[i]) * float(samples[i]);
    const float energy = sum / float(count);
    const U32 n = mHistory.Count();
    if (n < mMinimumHistory)
    {
        mHistory.PushBack(energy);
        return false;
    }
    float total = 0.0f;
    for (float h : mHistory)
        total += h;
    const float mean = total / float(n);
    // The sample variance divides by n - 1, hence two entries at least. The weight changes only
    // once an earlier nonzero variance exists; a ratio of 1.2 then gives 0.2.
    if (mAdaptive && n > 1)
    {
        float squares = 0.0f;
        for (float h : mHistory)
            squares += (h - mean) * (h - mean);
        const float variance = squares / float(n - 1);
        if (mPreviousVariance != 0.0f)
        {
            const float ratio = variance / mPreviousVariance;
            mWeight = ratio >= 1.25f ? 0.25f : ratio >= 1.1f ? 0.2f : ratio >= 1.0f ? 0.15f : 0.1f;
        }
        mPreviousVariance = variance;
    }
    // With weight 0.1, factor 2 and mean 100, the threshold is 180 + 0.2 * energy, so a block
    // needs more than 225.
    const float threshold = ((1.0f - mWeight) * mean + mWeight * energy) * mFactor;
    const U32 now = mClock.GetElapsedMilliseconds();
    if (energy > threshold)
    {
        mLastSpeech = now;
        // Unsigned subtraction keeps both intervals right when the clock wraps.
        if (now - mLastUpdate <= mUpdateIntervalMs)
            return true;
        Remember(energy);
        mLastUpdate = now;
        return true;
    }
    Remember(energy);
    return now - mLastSpeech < mHangoverMs;
}
} // namespace nimbral::sonvel::voice
