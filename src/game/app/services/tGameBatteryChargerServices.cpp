#include "game/app/tGameAppServices.hpp"

#include "game/app/tGameApp.hpp"
#include "game/player/tInGameMenu.hpp"
#include "game/player/tPlayer.hpp"

namespace Gav
{
std::vector<tPlayer*> tGameBatteryChargerServices::fPlayers()
{
    std::vector<tPlayer*> players;
    const Ekr::tGrowableArray<tPlayerPtr>& all = mApp.fPlayers();
    for (Ekr::u32 i = 0; i < all.fCount(); ++i)
    {
        if (all[i])
        {
            players.push_back(all[i].fGetRawPtr());
        }
    }
    return players;
}

Ekr::tEntity* tGameBatteryChargerServices::fPurchaseTarget(tPlayer& player)
{
    const auto found = mTargets.find(&player);
    return found != mTargets.end() ? found->second.fGetRawPtr() : nullptr;
}

void tGameBatteryChargerServices::fSetPurchaseTarget(tPlayer& player, Ekr::tEntity* pad)
{
    if (pad != nullptr)
    {
        mTargets[&player] = pad;
    }
    else
    {
        mTargets.erase(&player);
    }
    if (tInGameMenu* menu = player.fInGameMenu())
    {
        menu->fSetChargerPrompt(pad != nullptr ? 1u : 0u);
    }
}
} // namespace Gav
