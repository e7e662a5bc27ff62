/*
 * Default answers whose bodies need the player and entity types the header only forward-declares;
 * an override replaces either one.
 */
#include "game/wave/tWaveServices.hpp"

#include "engine/scene/world/tEntity.hpp"
#include "game/player/tPlayer.hpp"

namespace Gav
{
std::vector<tWaveServices::tOwnerWaveEntry> tWaveServices::fWaveEntriesOf(const tPlayer& player)
{
    std::vector<tOwnerWaveEntry> entries;
    for (const tPlayer::tWaveListEntry& entry : player.fWaveLists())
    {
        // Any nonzero mLaunchable becomes true; no list is skipped, so indices match the player's
        // own.
        entries.push_back({entry.mLaunchable != 0, entry.mList, entry.mUnitTypeMask});
    }
    return entries;
}

Ekr::tEntity* tWaveServices::fSpawnScene(Ekr::tEntity& level, const Ekr::tFilePathPtr& path)
{
    return level.fSpawnChild(path);
}
} // namespace Gav
