// What a unit does when the level's match is over and the end-game transition begins.

#include "game/unit/tUnitLogic.hpp"

#include "game/weapon/bank/tWeaponBank.hpp"

namespace Gav
{
void tUnitLogic::fSilenceWeapons()
{
    for (Ekr::u32 i = 0; i < mWeaponStations.fCount(); ++i)
    {
        if (tWeaponStation* station = mWeaponStations[i].fGetRawPtr())
        {
            station->fEndFire();
        }
    }
}

void tUnitLogic::fStopForEndGame()
{
    fSilenceWeapons();
    fDisableAIWeaponFire(true);
    fSetThrottleOverride(0.0f);
}
} // namespace Gav
