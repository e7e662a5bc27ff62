#include "platform/sound/SoundEngine.hpp"

#include "platform/sound/SoundEngineState.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <numbers>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

// The mixer: what the game handed over reaches the voices, the voices are mixed into the output and
// the device's queue, and the mixer thread keeps a device with its own clock fed.

namespace Platform::Sound::Detail
{
// Moves a voice's medium to those handed back, so that the mixer never frees one.
void fRetire(tEngine& engine, tVoice& voice)
{
    engine.mRetiring.push_back(std::move(voice.mSamples));
}

void fTakeHandedBackLocked(tEngine& engine, tHandedBack& back)
{
    // The media are moved out so that the list keeps its room for the mixer's next swap.
    back.mMedia.assign(std::make_move_iterator(engine.mRetired.begin()),
                       std::make_move_iterator(engine.mRetired.end()));
    engine.mRetired.clear();
    back.mCommands.swap(engine.mSpentCommands);
}

// Hands the changes the game made since its last render to the mixer, after those handed over
// before and not taken yet. Called with the hand-over lock held.
void fHandOverFrameLocked(tEngine& engine)
{
    if (engine.mReadyCommands.empty())
    {
        engine.mReadyCommands.swap(engine.mCommands);
    }
    else
    {
        std::move(engine.mCommands.begin(), engine.mCommands.end(),
                  std::back_inserter(engine.mReadyCommands));
        engine.mCommands.clear();
    }
    if (engine.mReadyPlaces.empty())
    {
        engine.mReadyPlaces.swap(engine.mPlaces);
    }
    else
    {
        engine.mReadyPlaces.insert(engine.mReadyPlaces.end(), engine.mPlaces.begin(), engine.mPlaces.end());
        engine.mPlaces.clear();
    }
    engine.mPlacesThinnedAt = cMostQueuedPlaces;
    for (std::uint32_t listener = 0; listener < cMaxListeners; ++listener)
    {
        if ((engine.mListenersChanged & (1u << listener)) != 0)
        {
            engine.mReadyListenerPlaces[listener] = engine.mListenerPlaces[listener];
        }
    }
    engine.mReadyListenersChanged |= engine.mListenersChanged;
    engine.mListenersChanged = 0;
}

void fHandOverFrame(tEngine& engine)
{
    tHandedBack back;
    std::lock_guard lock(engine.mCommandMutex);
    fHandOverFrameLocked(engine);
    fTakeHandedBackLocked(engine, back);
}

// Takes the changes the game's renders handed over and applies them in order. The mixer thread
// only tries the hand-over lock (`wait` false): a caller holding it never holds the mix up, and
// what was handed over is taken at the next mix. Called with the mix lock held.
void fApplyMixCommands(tEngine& engine, bool wait)
{
    {
        std::unique_lock lock(engine.mCommandMutex, std::defer_lock);
        if (wait)
        {
            lock.lock();
        }
        else if (!lock.try_lock())
        {
            return;
        }
        // The commands applied last go back to the game to be freed; only when it has not
        // taken the ones before yet are they freed here.
        if (engine.mSpentCommands.empty())
        {
            engine.mSpentCommands.swap(engine.mTakenCommands);
        }
        engine.mTakenCommands.clear();
        engine.mTakenCommands.swap(engine.mReadyCommands);
        engine.mTakenPlaces.swap(engine.mReadyPlaces);
        for (std::uint32_t listener = 0; listener < cMaxListeners; ++listener)
        {
            if ((engine.mReadyListenersChanged & (1u << listener)) != 0)
            {
                engine.mMixListeners[listener] = engine.mReadyListenerPlaces[listener];
            }
        }
        engine.mMixListenersPlaced |= engine.mReadyListenersChanged;
        engine.mReadyListenersChanged = 0;
        if (engine.mRetired.empty())
        {
            engine.mRetired.swap(engine.mRetiring);
        }
    }
    using eKind = tMixCommand::eKind;
    for (tMixCommand& command : engine.mTakenCommands)
    {
        const tVoice& what = command.mVoice;
        const auto fEnd = [&](auto&& ends)
        {
            std::erase_if(engine.mVoices,
                          [&](tVoice& voice)
                          {
                              if (!ends(voice))
                              {
                                  return false;
                              }
                              fRetire(engine, voice);
                              return true;
                          });
        };
        switch (command.mKind)
        {
            case eKind::cStart:
                engine.mVoices.push_back(std::move(command.mVoice));
                break;
            case eKind::cStop:
                fEnd(
                    [&](const tVoice& voice) {
                        return voice.mObject == what.mObject && !voice.mDetached &&
                               voice.mMediaId == what.mMediaId;
                    });
                break;
            case eKind::cEndObject:
                fEnd([&](const tVoice& voice) { return voice.mObject == what.mObject && voice.mLoop; });
                for (tVoice& voice : engine.mVoices)
                {
                    if (!voice.mDetached && voice.mObject == what.mObject)
                    {
                        voice.mDetached = true;
                        voice.mPlace = what.mPlace;
                    }
                }
                break;
            case eKind::cDropBank:
                fEnd([&](const tVoice& voice) { return voice.mBankId == what.mBankId; });
                break;
            case eKind::cDropAll:
                fEnd([](const tVoice&) { return true; });
                break;
            case eKind::cGains:
                engine.mMixGains.swap(command.mGains);
                break;
        }
    }
    // Places after the starts and ends they came with: a voice started in this batch took its
    // object's place as it was posted, and what came since moves it on.
    for (const auto& [object, place] : engine.mTakenPlaces)
    {
        for (tVoice& voice : engine.mVoices)
        {
            if (voice.mObject == object && !voice.mDetached)
            {
                voice.mPlace = place;
            }
        }
    }
    engine.mTakenPlaces.clear();
}

struct tGains
{
    float mLeft = 1.0f;
    float mRight = 1.0f;
};

tVector fMinus(const tVector& a, const tVector& b) noexcept
{
    return {a.mX - b.mX, a.mY - b.mY, a.mZ - b.mZ};
}
float fDot(const tVector& a, const tVector& b) noexcept
{
    return a.mX * b.mX + a.mY * b.mY + a.mZ * b.mZ;
}
tVector fCross(const tVector& a, const tVector& b) noexcept
{
    return {a.mY * b.mZ - a.mZ * b.mY, a.mZ * b.mX - a.mX * b.mZ, a.mX * b.mY - a.mY * b.mX};
}

// The gains a listener hears a placed source at (the law SoundEngine.hpp gives).
tGains fPlacedGains(const tListenerPosition& listener, const tVector& source, float radius) noexcept
{
    const tVector offset = fMinus(source, listener.mPosition);
    const float distance = std::sqrt(fDot(offset, offset));
    if (!(distance < radius))
    {
        return {0.0f, 0.0f};
    }
    const float falloff = 1.0f - distance / radius;
    const tVector right = fCross(listener.mTop, listener.mFront);
    const float rightLength = std::sqrt(fDot(right, right));
    float across = 0.0f;
    if (rightLength > 1e-6f && distance > 1e-6f)
    {
        across = std::clamp(fDot(offset, right) / (rightLength * distance), -1.0f, 1.0f);
    }
    const float angle = (across + 1.0f) * std::numbers::pi_v<float> / 4.0f;
    return {falloff * std::cos(angle), falloff * std::sin(angle)};
}

// Where a placed voice's gains go now: through the nearest listener of its object's mask.
tGains fPlacedTarget(const tEngine& engine, const tVoice& voice) noexcept
{
    const tPlace& place = voice.mPlace;
    if (place.mListenerMask == 0)
    {
        return {0.0f, 0.0f};
    }
    const std::uint32_t listeners = place.mListenerMask & engine.mMixListenersPlaced;
    if (!place.mPlaced || listeners == 0)
    {
        return {};
    }
    const tListenerPosition* nearest = nullptr;
    float nearestSquare = 0.0f;
    for (std::uint32_t index = 0; index < cMaxListeners; ++index)
    {
        if ((listeners & (1u << index)) == 0)
        {
            continue;
        }
        const tVector offset = fMinus(place.mPosition, engine.mMixListeners[index].mPosition);
        const float square = fDot(offset, offset);
        if (nearest == nullptr || square < nearestSquare)
        {
            nearest = &engine.mMixListeners[index];
            nearestSquare = square;
        }
    }
    return fPlacedGains(*nearest, place.mPosition, voice.mRadius);
}

// How far a gain moves each frame of a mix of `frames` on its way to `target`.
float fGainStep(float from, float target, std::uint32_t frames) noexcept
{
    return std::clamp((target - from) / float(frames), -1.0f / cShortestGainRampFrames,
                      1.0f / cShortestGainRampFrames);
}

// Writes a mix into the output ring behind what it keeps, over the oldest once it is full.
void fKeepOutputLocked(tEngine& engine, const std::vector<std::int16_t>& rendered) noexcept
{
    std::vector<std::int16_t>& ring = engine.mOutput;
    if (ring.empty())
    {
        return;
    }
    std::size_t from = 0;
    if (rendered.size() > ring.size())
    {
        from = rendered.size() - ring.size();
    }
    while (from < rendered.size())
    {
        const std::size_t end = (engine.mOutputStart + engine.mOutputCount) % ring.size();
        const std::size_t run = std::min(rendered.size() - from, ring.size() - end);
        std::copy_n(rendered.begin() + std::ptrdiff_t(from), run, ring.begin() + std::ptrdiff_t(end));
        from += run;
        const std::size_t over =
            engine.mOutputCount + run > ring.size() ? engine.mOutputCount + run - ring.size() : 0;
        engine.mOutputCount += run - over;
        engine.mOutputStart = (engine.mOutputStart + over) % ring.size();
    }
}

// Mixes `frames` frames of every voice into the output and the open device's queue. Called
// with the mix lock held, the game's changes applied.
void fMixLocked(tEngine& engine, std::uint32_t frames)
{
    std::vector<float>& mix = engine.mMixScratch;
    mix.assign(std::size_t(frames) * cChannels, 0.0f);
    for (tVoice& voice : engine.mVoices)
    {
        float gain = 1.0f;
        for (const auto& [busId, busGain] : engine.mMixGains)
        {
            gain = busId == voice.mBusId ? busGain : gain;
        }
        const std::vector<std::int16_t>& samples = *voice.mSamples;
        const std::size_t voiceFrames = samples.size() / cChannels;
        if (voice.mRadius <= 0.0f)
        {
            for (std::size_t frame = 0; frame < frames && voice.mFrame < voiceFrames; ++frame)
            {
                mix[frame * 2] += float(samples[voice.mFrame * 2]) * gain;
                mix[frame * 2 + 1] += float(samples[voice.mFrame * 2 + 1]) * gain;
                if (++voice.mFrame == voiceFrames && voice.mLoop)
                {
                    voice.mFrame = 0;
                }
            }
            continue;
        }
        // A placed voice: its medium in mono, its gains on a straight line from where the last
        // mix left them to where the places put them now.
        const tGains target = fPlacedTarget(engine, voice);
        if (!voice.mGainsSet)
        {
            voice.mGainsSet = true;
            voice.mGainLeft = target.mLeft;
            voice.mGainRight = target.mRight;
        }
        const float fromLeft = voice.mGainLeft;
        const float fromRight = voice.mGainRight;
        const float stepLeft = fGainStep(fromLeft, target.mLeft, frames);
        const float stepRight = fGainStep(fromRight, target.mRight, frames);
        for (std::size_t frame = 0; frame < frames && voice.mFrame < voiceFrames; ++frame)
        {
            const float mono =
                (float(samples[voice.mFrame * 2]) + float(samples[voice.mFrame * 2 + 1])) * 0.5f * gain;
            const float along = float(frame + 1);
            mix[frame * 2] += mono * (fromLeft + stepLeft * along);
            mix[frame * 2 + 1] += mono * (fromRight + stepRight * along);
            if (++voice.mFrame == voiceFrames && voice.mLoop)
            {
                voice.mFrame = 0;
            }
        }
        // Where the line ends, whether or not the medium lasted the whole mix; exactly on the
        // target when the line was not held back by the steepest ramp.
        const auto fLineEnd = [frames](float from, float step, float to)
        {
            const float end = from + step * float(frames);
            return std::abs(to - from) <= std::abs(step) * float(frames) ? to : end;
        };
        voice.mGainLeft = fLineEnd(fromLeft, stepLeft, target.mLeft);
        voice.mGainRight = fLineEnd(fromRight, stepRight, target.mRight);
    }
    std::erase_if(engine.mVoices,
                  [&](tVoice& voice)
                  {
                      if (voice.mFrame * cChannels < voice.mSamples->size())
                      {
                          return false;
                      }
                      fRetire(engine, voice);
                      return true;
                  });
    std::vector<std::int16_t>& rendered = engine.mRenderScratch;
    rendered.resize(mix.size());
    for (std::size_t at = 0; at < mix.size(); ++at)
    {
        rendered[at] = std::int16_t(std::clamp(std::lrint(mix[at]), -32768l, 32767l));
    }
    fKeepOutputLocked(engine, rendered);
    if (Device::fIsOpen())
    {
        Device::fQueue(rendered.data(), rendered.size());
        engine.mDeviceMixed += frames;
    }
}

// Tops the device's queue up to its target by what the device played since the last mix; the
// frames that were still waiting.
std::uint64_t fMixForDeviceLocked(tEngine& engine)
{
    const std::uint64_t played = Device::fPlayedFrames();
    const std::uint64_t waiting = engine.mDeviceMixed - std::min(played, engine.mDeviceMixed);
    if (waiting < engine.mDeviceQueue)
    {
        fMixLocked(engine, std::uint32_t(engine.mDeviceQueue - waiting));
    }
    return waiting;
}

// The mixer thread asks to run before the game's threads where the system lets it (as the
// device's own thread does): a real-time class, else a nicer value than theirs as far as the
// user's limit allows. False when it runs as any other thread.
bool fRaiseMixerPriority() noexcept
{
    sched_param parameters{};
    parameters.sched_priority = std::max(sched_get_priority_min(SCHED_RR), 1);
    if (pthread_setschedparam(pthread_self(), SCHED_RR, &parameters) == 0)
    {
        return true;
    }
    // The lowest nice value the user may take is 20 less the soft limit.
    rlimit limit{};
    if (getrlimit(RLIMIT_NICE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur <= 20)
    {
        return limit.rlim_cur == RLIM_INFINITY && setpriority(PRIO_PROCESS, id_t(gettid()), -10) == 0;
    }
    const int lowest = std::max(-10, 20 - int(std::min<rlim_t>(limit.rlim_cur, 40)));
    return setpriority(PRIO_PROCESS, id_t(gettid()), lowest) == 0;
}

// Feeds a device that plays by its own clock, whatever the game's frames do. A wake that finds
// the queue within a period of running dry (the thread was held off) deepens the queue to
// half as much again as the time since the last mix, up to a quarter of a second, so that a
// hold-off as long is bridged from then on.
//
// It holds only the mix lock, which the game's calls never take: what they change reaches it
// through the hand-over (`fApplyMixCommands`), so that a game thread held off in a call (a
// level load's, on a busy machine) never holds the mix up.
void fMixerThread()
{
    const bool raised = fRaiseMixerPriority();
    tEngine& engine = fEngine();
    std::unique_lock lock(engine.mMixMutex);
    engine.mMixerRaised = raised;
    // The first hold-off is bridged too where the thread could not be raised.
    engine.mDeviceQueue = raised ? cDeviceQueueFrames : cUnraisedDeviceQueueFrames;
    // Touched whole now, while the game waits for the thread's start, rather than a page at a
    // time as the queue deepens.
    engine.mMixScratch.assign(std::size_t(cMostDeviceQueueFrames) * cChannels, 0.0f);
    engine.mRenderScratch.assign(std::size_t(cMostDeviceQueueFrames) * cChannels, 0);
    engine.mRetiring.reserve(cMixerHandBackCapacity);
    engine.mVoices.reserve(256);
    fApplyMixCommands(engine, true);
    fMixForDeviceLocked(engine);
    engine.mMixerStarted = true;
    engine.mMixerWake.notify_all();
    auto lastMix = std::chrono::steady_clock::now();
    while (!engine.mStopMixer)
    {
        if (Device::fIsOpen())
        {
            const auto now = std::chrono::steady_clock::now();
            fApplyMixCommands(engine, false);
            const std::uint64_t waiting = fMixForDeviceLocked(engine);
            if (waiting < cMixerPeriodFrames)
            {
                const auto since =
                    std::chrono::duration_cast<std::chrono::microseconds>(now - lastMix).count();
                const std::uint64_t late =
                    std::uint64_t(std::max<std::int64_t>(since, 0)) * cSampleRate / 1000000;
                const std::uint64_t deeper =
                    std::min(cMostDeviceQueueFrames, (late + cMixerPeriodFrames) * 3 / 2);
                if (deeper > engine.mDeviceQueue)
                {
                    engine.mDeviceQueue = deeper;
                    fMixForDeviceLocked(engine);
                }
            }
            lastMix = now;
            if (rusage usage{}; getrusage(RUSAGE_THREAD, &usage) == 0)
            {
                engine.mMixerPageFaults = std::uint64_t(usage.ru_minflt) + std::uint64_t(usage.ru_majflt);
            }
        }
        const std::chrono::milliseconds wait =
            engine.mMixerStall.count() > 0 ? engine.mMixerStall : cMixerPeriod;
        engine.mMixerStall = std::chrono::milliseconds(0);
        engine.mMixerWake.wait_for(lock, wait, [&] { return engine.mStopMixer; });
    }
}

bool tMixerThread::fStart(void (*procedure)()) noexcept
{
    if (mStarted)
    {
        return false;
    }
    mProcedure = procedure;
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
    {
        return false;
    }
    // A system that wants more (a large static thread-local block) gets its own size.
    const bool small = pthread_attr_setstacksize(&attributes, cMixerStackBytes) == 0;
    mStarted = pthread_create(&mThread, small ? &attributes : nullptr, &fRun, this) == 0 ||
               (small && pthread_create(&mThread, nullptr, &fRun, this) == 0);
    pthread_attr_destroy(&attributes);
    return mStarted;
}

void tMixerThread::fJoin() noexcept
{
    if (mStarted)
    {
        pthread_join(mThread, nullptr);
        mStarted = false;
    }
}

void* tMixerThread::fRun(void* self) noexcept
{
    static_cast<tMixerThread*>(self)->mProcedure();
    return nullptr;
}

void fStopMixer(tEngine& engine)
{
    {
        std::lock_guard lock(engine.mMixMutex);
        engine.mStopMixer = true;
    }
    engine.mMixerWake.notify_all();
    engine.mMixerThread.fJoin();
    std::lock_guard lock(engine.mMixMutex);
    engine.mStopMixer = false;
    engine.mMixerStarted = false;
}
} // namespace Platform::Sound::Detail
