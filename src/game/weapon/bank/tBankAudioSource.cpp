/*
 * Posts an audio event only when it differs from the last one posted here, and tells whether it
 * did.
 */
#include "game/weapon/bank/tBankAudioSource.hpp"

namespace Gav
{
using namespace Ekr;

const tLogicClassToken tBankAudioSource::cClassToken{"tBankAudioSource"};

bool tBankAudioSource::fPostOnce(u32 eventId)
{
    // mPosted lets the first event through whatever its id; the ids 5, 5, 7, 5 post 5, 7, 5.
    if (mPosted && eventId == mLastEvent)
    {
        return false;
    }
    mPosted = true;
    mLastEvent = eventId;
    fPostEvent(eventId);
    return true;
}
} // namespace Gav
