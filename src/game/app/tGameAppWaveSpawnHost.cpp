// What the waves' spawns ask of the application: the players, their teams and whether they sit
// at this machine, and the wave bonus and chain of the player who wiped a wave out. Unit scenes
// spawn under the level's entity as the spawns do by themselves, and no launch arrows ride on
// the units yet (the HUD has none).

#include "game/app/tGameApp.hpp"
#include "game/objects/tWaveSpawn.hpp"
#include "game/player/tPlayer.hpp"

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
    tWaveSpawn::fSetHost(host);
}
} // namespace Gav
