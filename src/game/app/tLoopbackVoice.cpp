#include "game/app/tLoopbackVoice.hpp"

#include "game/multiplayer/NetworkDevVars.hpp"
#include "game/multiplayer/tOZMNetwork.hpp"

#include <cstdio>

namespace Gav
{
bool tLoopbackVoice::fReadyToStart(tOZMNetwork& network, tClock::time_point now)
{
    switch (mStep)
    {
        case tStep::cFirst:
            std::fprintf(stderr, "Co-op host: listens to the client's voice\n");
            mStep = tStep::cListening;
            mSince = now;
            return false;
        case tStep::cListening:
        {
            if (now - mSince < cListening)
            {
                return false;
            }
            const std::string mute(gNetworkVoiceTestMute.mValue.fView());
            if (mute.empty())
            {
                mStep = tStep::cDone;
                return true;
            }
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
        case tStep::cMuted:
            if (now - mSince < cListening)
            {
                return false;
            }
            mStep = tStep::cDone;
            return true;
        case tStep::cDone:
            break;
    }
    return true;
}
} // namespace Gav
