// What the waves' spawns ask of the application: the players, their teams and whether they sit
// at this machine, and the wave bonus and chain of the player who wiped a wave out. Unit scenes
// spawn under the level's entity as the spawns do by themselves, and no launch arrows ride on
// the units yet (the HUD has none). A unit's camera focus goes to the focus-item table.

#include "game/app/tGameApp.hpp"
#include "game/level/tWaveDesc.hpp"
#include "game/wave/tWaveSpawn.hpp"
#include "game/player/tPlayer.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/scene/world/tEntity.hpp"

namespace Gav
{
void tGameApp::fInstallWaveSpawnHost()
{
    tWaveSpawn::tHost host;
    host.mPlayerCount = [this] { return mPlayers.fCount(); };
    host.mPlayerTeam = [this](Ekr::u32 index)
    {
        const tPlayer* const player = fPlayer(index);
        return player != nullptr ? player->fTeam() : -1;
    };
    host.mPlayerEnemyTeam = [this](Ekr::u32 index)
    {
        const tPlayer* const player = fPlayer(index);
        return player != nullptr ? player->fEnemyTeamOf() : -1;
    };
    host.mPlayerIsLocal = [this](Ekr::u32 index)
    {
        const tPlayer* const player = fPlayer(index);
        return player != nullptr && player->fIsLocalUser();
    };
    host.mAwardWaveBonus = [this](Ekr::u32 index, Ekr::tEntity& unit, Ekr::f32 value)
    {
        if (tPlayer* const player = fPlayer(index))
        {
            player->fOnWaveBonus(unit, value);
        }
    };
    host.mResetWaveChain = [this](Ekr::u32 index)
    {
        if (tPlayer* const player = fPlayer(index))
        {
            player->fResetWaveChain();
        }
    };
    host.mFocusTarget = [this](Ekr::tEntity& unit, const Ekr::tStringPtr& item) { fFocusTarget(unit, item); };
    tWaveSpawn::fSetHost(host);
}

void tGameApp::fFocusTarget(Ekr::tEntity& unit, const Ekr::tStringPtr& item)
{
    const Ekr::lip::tDataTableFile* file = fKeptTable(cFocusItemsTable);
    const Ekr::lip::tDataTable* table = file != nullptr && file->fTableCount() > 0 ? file->fTable(0) : nullptr;
    if (table == nullptr || table->fRowIndex(item) < 0)
    {
        return;
    }
    ++mFocusRequests;
    Ekr::fLogPrint(tWaveDesc::cLogGroup, "Focus %s on %s\n", item.fCStr(), unit.fGetName());
}
} // namespace Gav
