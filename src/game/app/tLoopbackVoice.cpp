/*
 * Steps the co-op host through its listening time, one call a frame: the first call stamps the
 * start, later ones measure the caller's clock against it, and a mute command that runs starts a
 * second stretch.
 */
#include "game/app/tLoopbackVoice.hpp"

#include "game/multiplayer/NetworkDevVars.hpp"
#include "game/multiplayer/tOZMNetwork.hpp"

#include <cstdio>

namespace Gav
{
bool tLoopbackVoice::fReadyToStart(tOZMNetwork& network, tClock::time_point now)
{
    if (mStep == tStep::cFirst)
    {
        std::fprintf(stderr, "Co-op host: listens to the client's voice\n");
        mStep = tStep::cListening;
        mSince = now;
    }
    // The first call gets here with now equal to mSince and so returns false; after cDone the
    // clock is no longer read.
    if (mStep == tStep::cDone || now - mSince < cListening)
    {
        return mStep == tStep::cDone;
    }
    const std::string mute(gNetworkVoiceTestMute.mValue.fView());
    if (mStep == tStep::cMuted || mute.empty())
    {
        mStep = tStep::cDone;
        return true;
    }
    // Run as the debug menu runs it; a name the network does not know mutes nothing.
    if (!network.fRunDebugCommand(mute.c_str()))
    {
        std::fprintf(stderr, "Co-op host: no mute command %s\n", mute.c_str());
        mStep = tStep::cDone;
        return true;
    }
    std::fprintf(stderr, "Co-op host: runs %s and listens again\n", mute.c_str());
    mStep = tStep::cMuted;
    mSince = now;
    return false;
}
} // namespace Gav
