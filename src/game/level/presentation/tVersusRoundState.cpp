/*
 * Stores and reads the versus wave-selection values, with reads and writes taking different ways
 * into the map. Reads go through fFind, which adds nothing, while writes index the map and so make
 * a missing entry for a player that passes fTracks.
 */
#include "game/level/presentation/tVersusRoundState.hpp"


namespace Gav
{
using namespace Ekr;

const tVersusSelectionTable::tEntry* tVersusSelectionTable::fFind(const tPlayer* player) const
{
    if (!fTracks(player))
    {
        return nullptr;
    }
    const auto found = mEntries.find(player);
    // The pointer leads into the map itself, so a reset, which replaces the map, leaves it
    // dangling.
    return found != mEntries.end() ? &found->second : nullptr;
}

void tVersusSelectionTable::fResetForLocalPlayers(std::span<tPlayer* const> localPlayers)
{
    // A new map rather than clear(): the bucket array goes back to its first size.
    mEntries = std::unordered_map<const tPlayer*, tEntry>(8);
    for (const tPlayer* player : localPlayers)
    {
        if (fTracks(player))
        {
            mEntries[player] = tEntry();
        }
    }
}

void tVersusSelectionTable::fSetSelectionStart(const tPlayer* player, f32 time)
{
    if (fTracks(player))
    {
        mEntries[player].mSelectionStart = time;
    }
}

f32 tVersusSelectionTable::fSelectionStart(const tPlayer* player) const
{
    const tEntry* entry = fFind(player);
    return entry != nullptr ? entry->mSelectionStart : 0.0f;
}

void tVersusSelectionTable::fCountSelection(const tPlayer* player)
{
    if (fTracks(player))
    {
        tEntry& entry = mEntries[player];
        // The sum is an unsigned int: 255 gives 256, and the cast keeps its low 8 bits, 0.
        entry.mWavesSelected = static_cast<u8>(entry.mWavesSelected + 1u);
    }
}

u8 tVersusSelectionTable::fWavesSelected(const tPlayer* player) const
{
    const tEntry* entry = fFind(player);
    return entry != nullptr ? entry->mWavesSelected : u8{0};
}
} // namespace Gav
