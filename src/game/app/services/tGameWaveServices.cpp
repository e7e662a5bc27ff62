/*
 * Gives the wave generators their view of the application: its tables, the players with their
 * teams and wave lists, and the effects a wave sets off. Most player queries use the application's
 * player index directly, whereas fPlayer reads its index as a network slot in a networked game.
 * Lookups that find no player return null, -1, false or an empty list, and the requests that take
 * an index then do nothing.
 */
#include "game/app/tGameAppServices.hpp"

#include "game/app/tGameApp.hpp"
#include "game/hud/world/tWaveLaunchArrowUI.hpp"
#include "game/player/tPlayer.hpp"
#include "game/world/tVerreyLightLogic.hpp"

#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/scene/world/tEntity.hpp"

namespace Gav
{
const Ekr::lip::tDataTable* tGameWaveServices::fGeneratorTable()
{
    return mApp.fSceneAssetTable();
}

// A player's wave-list entries, as automatic launching reads them.
std::vector<tWaveServices::tOwnerWaveEntry> tGameWaveServices::fPlayerWaveEntries(Ekr::s32 index)
{
    // Built anew on each call, so entries the player gains or loses afterwards do not show in it.
    // A negative or unknown index gives an empty list.
    std::vector<tGeneratorLogic::tOwnerWaveEntry> entries;
    if (const tPlayer* player = index >= 0 ? mApp.fPlayer(static_cast<Ekr::u32>(index)) : nullptr)
    {
        for (const tPlayer::tWaveListEntry& entry : player->fWaveLists())
        {
            entries.push_back({entry.mLaunchable != 0, entry.mList, entry.mUnitTypeMask});
        }
    }
    return entries;
}

// The players by index, online by network slot.
tPlayer* tGameWaveServices::fPlayer(Ekr::s32 index)
{
    // Tested before both lookups: the offline one would cast a negative index to a huge unsigned
    // number, and the online one could match a player whose slot is negative.
    if (index < 0)
    {
        return nullptr;
    }
    if (!mApp.fCurrentLevelLoadInfo().mGameMode.fIsNetworked())
    {
        return mApp.fPlayer(static_cast<Ekr::u32>(index));
    }
    // The slot decides, not the place in the list: index 2 finds the player in slot 2 even when
    // that player comes first.
    for (const tPlayerPtr& player : mApp.fPlayers())
    {
        if (player && player->fNetSlotIndex() == index)
        {
            return player.fGetRawPtr();
        }
    }
    return nullptr;
}

Ekr::tResourcePtr tGameWaveServices::fRadialMenuScript()
{
    return mApp.fUiScriptOf(Ekr::tFilePathPtr("gui/scripts/radialmenus/headtohead_wavelaunch.nutb"));
}

Ekr::u32 tGameWaveServices::fPlayerCount()
{
    return mApp.fPlayers().fCount();
}

Ekr::s32 tGameWaveServices::fPlayerTeam(Ekr::u32 index)
{
    // Takes the plain player index online too, so a network slot for fPlayer is not
    // interchangeable with it.
    const tPlayer* const player = mApp.fPlayer(index);
    return player != nullptr ? player->fTeam() : -1;
}

Ekr::s32 tGameWaveServices::fPlayerEnemyTeam(Ekr::u32 index)
{
    const tPlayer* const player = mApp.fPlayer(index);
    return player != nullptr ? player->fEnemyTeamOf() : -1;
}

void tGameWaveServices::fAttachLaunchArrow(Ekr::u32 index, Ekr::tEntity& unit, Ekr::f32 seconds)
{
    const tPlayer* const player = mApp.fPlayer(index);
    // The arrow is built for a user, so a player without one gets no arrow.
    if (player == nullptr || player->fUserPtr() == nullptr)
    {
        return;
    }
    // This counted pointer keeps the arrow alive only until the function returns; after that it
    // lives on the references others hold.
    const Ekr::tRefCounterPtr<Gui::tWaveLaunchArrowUI> arrow(
        new Gui::tWaveLaunchArrowUI(player->fUserPtr(), seconds));
    // Placed at the unit before the deferred reparenting is requested, so it already has its
    // position while that is pending.
    arrow->fMoveTo(unit.fGetPosition());
    arrow->fReparentDeferred(&unit);
}

bool tGameWaveServices::fPlayerIsLocal(Ekr::u32 index)
{
    const tPlayer* const player = mApp.fPlayer(index);
    return player != nullptr && player->fIsLocalUser();
}

std::vector<tPlayer*> tGameWaveServices::fSeats()
{
    Ekr::tGrowableArray<tPlayer*> seats;
    mApp.fSeats(seats);
    // The application fills an engine array, which is copied to a standard vector here. The raw
    // pointers do not keep the players alive.
    return std::vector<tPlayer*>(seats.fBegin(), seats.fEnd());
}

void tGameWaveServices::fAwardWaveBonus(tPlayer& player, Ekr::tEntity& unit, Ekr::f32 value)
{
    player.fOnWaveBonus(unit, value);
}

void tGameWaveServices::fResetWaveChain(tPlayer& player)
{
    player.fResetWaveChain();
}

void tGameWaveServices::fFocusTarget(Ekr::tEntity& unit, const Ekr::tStringPtr& item)
{
    mApp.fFocusTarget(unit, item);
}

void tGameWaveServices::fFireFlare(tGeneratorLogic&, const Ekr::Math::tVec3f& position)
{
    tVerreyLightLogic::fLaunch(position);
}
} // namespace Gav
