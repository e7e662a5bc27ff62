#pragma once

// What the level's waves ask of a spawn generator: to start and launch a wave's units, whether
// it has put out every unit it holds, to stop, to be primed for an upcoming wave, and the units
// of a wave it has out. The generator's unit answers it through tLevelUnit::fLevelGenerator.

#include "engine/base/core/Types.hpp"

namespace Ekr
{
class tEntity;
}

namespace Gav
{
class tPlayerActionNode;
class tWaveDesc;
class tWaveSpawnRecord;

class tLevelGenerator
{
public:
    virtual ~tLevelGenerator() = default;

    // The entity's generator, null when its unit is none.
    static tLevelGenerator* fFromEntity(Ekr::tEntity* entity) noexcept;

    // A wave spawn of `count` units of the wave, not yet launched; null when the generator is
    // destroyed or the wave has no units.
    virtual tWaveSpawnRecord* fStartWave(tWaveDesc& wave, Ekr::u32 count) = 0;
    // Launches the wave's spawn not yet launched, or starts and launches one.
    virtual void fLaunchWave(tWaveDesc& wave, Ekr::u32 count) = 0;
    // Destroyed, or every held wave spawn has produced its count.
    virtual bool fIsClear() const = 0;
    // Cleared in its last tick: how long before the end of that tick's step its last unit was
    // due; negative when it cleared before that tick or is not clear.
    virtual Ekr::f32 fClearLateness() const noexcept { return -1.0f; }
    // Drops every held wave spawn; their units stay.
    virtual void fStopGenerating() = 0;
    // Primed for an upcoming wave: the doors stay shut and the readying signal is given.
    virtual void fSetReadying(bool readying) = 0;
    virtual bool fReadying() const noexcept = 0;
    // The alive units of the wave's launched spawns.
    virtual Ekr::s32 fLaunchedUnitCountOfWave(const tWaveDesc& wave) const = 0;
    virtual void fKillAllWaveUnits() = 0;
    virtual void fRemoveAllWaveUnits() = 0;
    virtual void fReleaseTrenched() = 0;
    // The player's offensive waves are at their cap: the generator's meter says so.
    virtual void fShowCapText() {}
    // The action node that sent its waves let go of it: the waves it offered or had bought go,
    // it stops generating, its own manager empties and it holds no node any more.
    virtual void fOnActionNodeReleased() {}
    // The network node through which the units it puts out are kept in step; null for none.
    virtual tPlayerActionNode* fActionNode() const noexcept { return nullptr; }
    virtual void fSetActionNode(tPlayerActionNode* /*node*/) {}
    // A versus round is reset: the waves that could be bought at it are forgotten.
    virtual void fResetWaves() {}
    // The player of the team and slot (his network slot online, else his player id) owns the
    // generator: its team's player for one of no player, else its player.
    virtual bool fIsOwnedBy(Ekr::s32 /*team*/, Ekr::s32 /*slot*/) const { return false; }
    // Every unit of the wave is of a type it serves (by unit types), else the wave's trench
    // name is its path name.
    virtual bool fServesWave(const tWaveDesc& /*wave*/, bool /*byUnitTypes*/) const { return false; }
};
} // namespace Gav
