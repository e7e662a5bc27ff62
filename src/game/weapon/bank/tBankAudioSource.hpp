#pragma once

// The one sound source a bank's weapons share when their descriptors ask for bank audio
// ("Bank audio", at the mean of their first muzzles): an event equal to the last one posted
// on it is not posted again, so that weapons firing together start their sound once.

#include "engine/audio/tAudioSource.hpp"
#include "game/level/units/tDerivedLogic.hpp"

namespace Gav
{
class tBankAudioSource : public tDerivedLogic<tBankAudioSource, Ekr::tAudioSource>
{
public:
    static const Ekr::tLogicClassToken cClassToken;

    tBankAudioSource() : tDerivedLogic("Bank audio") {}

    // Posts the event unless it was the last one posted; true when posted.
    bool fPostOnce(Ekr::u32 eventId);
    Ekr::u32 fLastEvent() const noexcept { return mLastEvent; }

private:
    Ekr::u32 mLastEvent = 0;
    bool mPosted = false;
};
} // namespace Gav
