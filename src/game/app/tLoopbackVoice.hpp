#pragma once

// The co-op host of the command line, with the voice chat's test devices, before its match: once
// it hears its joiner and every seat is ready, it listens to the joiner's voice for cListening of
// real time (the time the voice runs in), so that each machine plays a stretch of the other's
// numbered pattern. Where `Network_VoiceTestMute` names one of the network's mute commands
// ("Network_MuteMic", "Network_MuteSpeaker" or "Network_MuteAll", the last muting every remote
// player), the host then runs it as the debug menu would and listens as long again, so that the
// mute has reached the joiner and what it stops has stopped on both machines while what it leaves
// goes on. The host says each step on standard error.

#include <chrono>
#include <string>

namespace Gav
{
class tOZMNetwork;

class tLoopbackVoice
{
public:
    using tClock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds cListening{1500};

    // Once a frame from the first at which the host heard its joiner with every seat ready; true
    // once its listening (and the mute's) is over and the match may start.
    bool fReadyToStart(tOZMNetwork& network, tClock::time_point now);

private:
    enum class tStep
    {
        cFirst,
        cListening,
        cMuted,
        cDone
    };
    tStep mStep = tStep::cFirst;
    tClock::time_point mSince;
};
} // namespace Gav
