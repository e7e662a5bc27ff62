/*
 * Hands gathered input to the list that fOnTick empties.
 */
#include "game/app/tGameAppSession.hpp"

namespace Gav
{
void tGameAppSession::fProcessGatheredInput()
{
    for (const tInputRecord& record : mGathered)
    {
        mProcessed.fPushBack(record);
    }
    // Without this the next call would append them again.
    mGathered.fSetCount(0);
}
} // namespace Gav
