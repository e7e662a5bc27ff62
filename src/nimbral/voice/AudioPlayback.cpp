/*
 * Keeps one playable for each enabled source and leaves it to derived devices how a playable is
 * made, destroyed and heard. The test device uses checkers as playables: an update pulls samples
 * from each source and compares them with the rising pattern that the test capture device sends,
 * counting what was lost, late or damaged. EnablePlayback adds and removes playables,
 * SetRelationGain adjusts one that is present, and Free empties the list before the derived hook
 * runs.
 */
#include "nimbral/voice/AudioPlayback.hpp"

#include "nimbral/base/TextUtil.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"

#include <cstring>

namespace nimbral::sonvel::voice
{
namespace
{
const AudioLifeCycle::Rules kPlaybackRules = {"AudioPlayback", LOG_TRACE, false, false, false};
// Room for one read of a source: 200 ms at 8000 Hz, or 3200 bytes on the stack of OnUpdate.
constexpr U32 kReadSamples = 1600;

// Follows the sender's sequence: 99 gives 100, and 100 goes back to 25. The pattern never contains
// 0, so Check can take 0 for silence.
U32 NextPattern(U32 value) noexcept
{
    return value + 1 > 100 ? 25 : value + 1;
}
} // namespace

AudioPlayback::AudioPlayback() noexcept : AudioLifeCycle(kPlaybackRules) {}

// DestroyPlayable cannot be used here, because the derived part that implements it is already
// gone.
AudioPlayback::~AudioPlayback()
{
    // A derived device has destroyed its playables in its own Free or destructor; what is left
    // here is only records.
    for (Playable* playable : mPlayables)
        DeleteThroughBase(playable);
}

Playable* AudioPlayback::FindPlayable(const AudioDevice* source) const noexcept
{
    for (Playable* playable : mPlayables)
        if (playable->source == source)
            return playable;
    return nullptr;
}

void AudioPlayback::EnablePlayback(AudioDevice* source, bool enable, float gain) noexcept
{
    if (!source)
        return;
    const U32 id = source->GetChatterRefId();
    if (enable)
    {
        // Enabling a source twice keeps its playable and its old gain; a new gain has to go
        // through SetRelationGain.
        if (FindPlayable(source))
            return;
        Playable* playable = CreatePlayable(source);
        if (!playable)
            return;
        playable->SetGain(gain);
        U32 at = 0;
        // Keeps the list ordered by source address, and the new entry goes before the first one
        // with a higher address.
        while (at < mPlayables.Count() && mPlayables[at]->source < source)
            ++at;
        // An answer of end() means the insertion failed; the list does not own the playable then,
        // so it is destroyed here.
        if (mPlayables.Insert(mPlayables.begin() + at, playable) == mPlayables.end())
        {
            DestroyPlayable(playable);
            return;
        }
        WriteLogLine(GetLog(), LogChannel(LOG_VOICE), LOG_INFO, [id](Vorn::String& line)
                     { line << "AudioPlayback::EnablePlayback " << id << " enabled."; });
    }
    else
    {
        U32 at = 0;
        while (at < mPlayables.Count() && mPlayables[at]->source != source)
            ++at;
        if (at == mPlayables.Count())
            return;
        Playable* playable = mPlayables[at];
        // Taken off the list before it is destroyed, so the list never holds a dead pointer.
        mPlayables.EraseAt(at);
        DestroyPlayable(playable);
        WriteLogLine(GetLog(), LogChannel(LOG_VOICE), LOG_INFO, [id](Vorn::String& line)
                     { line << "AudioPlayback::EnablePlayback " << id << " disabled."; });
    }
    // Reached only after the list has really changed; the early returns skip the hook. On
    // disabling, the playable is already gone when it runs.
    OnEnablePlayback(source, enable);
}

void AudioPlayback::SetRelationGain(AudioDevice* source, float gain) noexcept
{
    // A null source is not refused up front: EnablePlayback adds none, so the search misses and
    // the line below reports id 0.
    const U32 id = source ? source->GetChatterRefId() : 0;
    Playable* playable = FindPlayable(source);
    if (!playable)
    {
        WriteLogLine(GetLog(), LogChannel(LOG_VOICE), LOG_INFO,
                     [id](Vorn::String& line)
                     { line << "AudioPlayback::SetRelationGain - Audio device of a chatter " << id << " is not in playables."; });
        return;
    }
    playable->SetGain(gain);
    WriteLogLine(GetLog(), LogChannel(LOG_VOICE), LOG_INFO,
                 [id, gain](Vorn::String& line)
                 {
                     line << "AudioPlayback::SetRelationGain - Audio device of a chatter " << id << " volume set to "
                          << gain;
                 });
    OnSetRelationGain(source, gain);
}

void AudioPlayback::DestroyAllPlayables() noexcept
{
    while (mPlayables.Count() != 0)
    {
        // Working from the end means no remaining entry has to move.
        Playable* playable = mPlayables[mPlayables.Count() - 1];
        mPlayables.EraseAt(mPlayables.Count() - 1);
        DestroyPlayable(playable);
    }
}

void AudioPlayback::BeforeFree() noexcept
{
    DestroyAllPlayables();
}

Playable* AudioPlaybackTest::CreatePlayable(AudioDevice* source) noexcept
{
    return NewObject<Checker>(source);
}

void AudioPlaybackTest::DestroyPlayable(Playable* playable) noexcept
{
    // The cast holds because CreatePlayable makes nothing but checkers. The reference points into
    // the playable, so the summary must be written before the delete.
    const Checker& c = *static_cast<Checker*>(playable);
    WriteLogLine(GetLog(), LogChannel(LOG_VOICE), LOG_INFO,
                 [&c](Vorn::String& line)
                 {
                     line << "AudioPlaybackTest: a voice's playback ends: " << c.heardTotal
                          << " reads of the pattern heard; corruption(" << c.corruptionTotal << ") outOfOrder("
                          << c.outOfOrderTotal << ") missing(" << c.missingTotal << ") dropped("
                          << c.droppedTotal << ")";
                 });
    DeleteThroughBase(playable);
}

EResult AudioPlaybackTest::OnUpdate() noexcept
{
    S16 samples[kReadSamples];
    for (Playable* playable : GetPlayables())
    {
        // Cleared for each source, so samples of the previous voice cannot be mistaken for this
        // one's.
        std::memset(samples, 0, sizeof samples);
        const U32 count = playable->source->GetSamples(samples, kReadSamples);
        CountPlayed(count);
        // A source that delivers nothing is skipped and not counted as missing; missing means
        // samples came and the first was 0.
        if (count != 0)
            Check(*static_cast<Checker*>(playable), samples, count);
    }
    return EResult(EResult::Ok);
}

// Judges a read by its first sample: 0 is missing, below the expected value is out of order, above
// it is dropped. Samples that differ within the read add a corruption. A pattern value spans 40
// samples that may arrive over several reads, so counted tracks how far the current value has got.
void AudioPlaybackTest::Check(Checker& c, const S16* samples, U32 count) noexcept
{
    // Going through U16 keeps a negative sample within 32768 to 65535: -1 becomes 65535 and
    // compares as above the expected value.
    const U32 first = U32(U16(samples[0]));
    c.counted += count;
    c.line << "|" << first << "(" << c.expected << ")";
    ++c.entries;
    // Remembered so that the totals can grow by this read's share alone, since the counters
    // themselves restart after each report.
    const U32 corruption = c.corruption;
    const U32 outOfOrder = c.outOfOrder;
    const U32 missing = c.missing;
    const U32 dropped = c.dropped;
    if (first == 0)
    {
        c.line << "   M";
        ++c.missing;
    }
    else
    {
        if (first <= 99)
            c.line << " ";
        if (c.expected == first)
            c.line << " ";
        else if (c.expected > first)
        {
            c.line << "O";
            ++c.outOfOrder;
        }
        else
        {
            c.line << "D";
            ++c.dropped;
        }
        bool corrupt = false;
        for (U32 i = 1; i < count && !corrupt; ++i)
            corrupt = samples[i] != samples[0];
        if (corrupt)
            ++c.corruption;
        c.line << (corrupt ? "C" : " ");
        if (first != c.expected)
        {
            if (count == 40)
            {
                // Picks up from what was heard, so a gap is counted once: expecting 30 and hearing
                // a whole frame of 32 adds one dropped, and 33 is expected next.
                c.expected = NextPattern(first);
                c.counted = 0;
            }
            else
            {
                // Part of a frame: 20 samples of 32 keep 32 expected with 20 counted, and 20 more
                // reach 40 and move on to 33.
                c.expected = first;
                c.counted = count;
            }
        }
        else if (c.counted == 40)
        {
            c.expected = NextPattern(c.expected);
            c.counted = 0;
        }
    }
    // Counts reads, not frames: a frame heard in two reads of 20 samples adds 2.
    c.heardTotal += first != 0 ? 1 : 0;
    c.corruptionTotal += c.corruption - corruption;
    c.outOfOrderTotal += c.outOfOrder - outOfOrder;
    c.missingTotal += c.missing - missing;
    c.droppedTotal += c.dropped - dropped;
    // The 101st read since the last report triggers the next one; silent reads count too.
    if (c.entries <= 100)
        return;
    WriteLogLine(GetLog(), LogChannel(LOG_VOICE), LOG_INFO,
                 [&c](Vorn::String& line) { line << "AudioPlaybackTest: " << c.line.CStr(); });
    WriteLogLine(GetLog(), LogChannel(LOG_VOICE), LOG_INFO,
                 [&c](Vorn::String& line)
                 {
                     line << "AudioPlaybackTest corruption(" << c.corruption << ") outOfOrder(" << c.outOfOrder
                          << ") missing(" << c.missing << ") dropped(" << c.dropped << ")";
                 });
    c.line.Clear();
    // The totals, expected and counted carry over, so the pattern check runs on across reports.
    c.entries = c.corruption = c.outOfOrder = c.missing = c.dropped = 0;
}
} // namespace nimbral::sonvel::voice
