#include "game/app/tGameAppServices.hpp"

#include "game/app/tGameApp.hpp"
#include "game/player/tPlayer.hpp"
#include "game/vehicle/tVehicleLogic.hpp"

#include "engine/resource/tables/tDataTableFile.hpp"

namespace Gav
{
const Ekr::lip::tDataTable* tGameCharacterServices::fContextTable() const
{
    const Ekr::lip::tDataTableFile* file = mApp.fLevelTable(tGameApp::cContextAnimsTable);
    return file != nullptr && file->fTableCount() > 0 ? file->fTable(0) : nullptr;
}

Ekr::tEntity* tGameCharacterServices::fFindSeat(Ekr::s32 team, const Ekr::Math::tVec3f& point, Ekr::s32& seat)
{
    return tVehicleLogic::fFindSeat(team, point, seat);
}

bool tGameCharacterServices::fOneManArmy() const
{
    const tLevelLoadInfo& level = mApp.fCurrentLevelLoadInfo();
    return level.mMapType == 3 && level.mChallengeMode == 4;
}

bool tGameCharacterServices::fUseNearbyBuildSite(tPlayer& player)
{
    return player.fUseNearbyBuildSite();
}

Ekr::tEntity* tGameCharacterServices::fSpawnHeroUnit(tPlayer& player)
{
    return player.fSpawnHeroUnit();
}

bool tGameCharacterServices::fOpenPurchaseMenu(tPlayer& player)
{
    return player.fOpenPurchaseMenu(player.fNearbyBatteryCharger());
}

void tGameCharacterServices::fSetActionPrompt(tPlayer& player, Ekr::s32 state)
{
    player.fSetInteractPrompt(state);
}
} // namespace Gav
