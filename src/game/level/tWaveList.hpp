#pragma once

// A list of waves the level's generators launch one after another: for the level itself or
// for a player (a versus player's offensive waves). Each wave names its units; players raise
// a wave's upgrade values as they improve it. This form keeps the waves, the current wave and
// the launches, and the name, team and player slot its waves report; the wave states and
// spawning through the generators come with the wave manager.

#include "game/level/tWaveDesc.hpp"

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/text/tStringPtr.hpp"

#include <vector>

namespace Ekr
{
class tLogic;
class tScriptVm;
} // namespace Ekr

namespace Gav
{
// What a launched wave leaves behind while its units are out: finished once they are gone.
class tWaveSpawnRecord : public Ekr::tRefCounter
{
public:
    bool fFinished() const noexcept { return mFinished; }
    void fSetFinished() noexcept { mFinished = true; }
    // A unit the record produced died (killed by the player of that index, -1 for none) or
    // left the level; each unit tells it once.
    virtual void fOnUnitGone(Ekr::tLogic& /*unit*/, Ekr::s32 /*killer*/) {}

private:
    bool mFinished = false;
};
using tWaveSpawnRecordPtr = Ekr::tRefCounterPtr<tWaveSpawnRecord>;

class tWaveList : public Ekr::tRefCounter
{
public:
    // For the player of that id (-1 for the level's own list).
    explicit tWaveList(Ekr::s32 playerId = -1) noexcept : mPlayerId(playerId) {}

    // Script class "WaveList" with its waves' class "WaveDesc".
    static void fExportScriptInterface(Ekr::tScriptVm& vm);

    Ekr::s32 fPlayerId() const noexcept { return mPlayerId; }
    // The list's name, team and player slot, which its waves report as theirs.
    const Ekr::tStringPtr& fName() const noexcept { return mName; }
    void fSetName(const Ekr::tStringPtr& name) { mName = name; }
    Ekr::s32 fTeam() const noexcept { return mTeam; }
    void fSetTeam(Ekr::s32 team) noexcept { mTeam = team; }
    Ekr::s32 fPlayerSlot() const noexcept { return mPlayerSlot; }
    void fSetPlayerSlot(Ekr::s32 slot) noexcept { mPlayerSlot = slot; }
    // The wave joins the list; a copy is made of a wave given by value.
    void fAddWave(const tWaveDescPtr& wave)
    {
        if (wave)
        {
            mWaves.push_back(wave);
        }
    }
    void fAddWave(const tWaveDesc& wave) { mWaves.emplace_back(new tWaveDesc(wave)); }
    Ekr::u32 fWaveCount() const noexcept { return static_cast<Ekr::u32>(mWaves.size()); }
    // Null when out of range.
    tWaveDesc* fWave(Ekr::u32 index) noexcept { return index < mWaves.size() ? mWaves[index].fGetRawPtr() : nullptr; }
    // Every unit entry of every wave takes the health modifier.
    void fSetHealthModifier(Ekr::f32 modifier) noexcept
    {
        for (const tWaveDescPtr& wave : mWaves)
        {
            for (tWaveUnitEntry& unit : wave->mUnits)
            {
                unit.mHealthModifier = modifier;
            }
        }
    }
    // One bit for each unit type below 15 that a wave of the list holds.
    Ekr::u32 fUnitTypeMask() const noexcept
    {
        Ekr::u32 mask = 0;
        for (const tWaveDescPtr& wave : mWaves)
        {
            for (const tWaveUnitEntry& unit : wave->mUnits)
            {
                mask |= unit.mUnitType >= 0 && unit.mUnitType < 15 ? 1u << unit.mUnitType : 0u;
            }
        }
        return mask;
    }
    void fSetActive(bool active) noexcept { mActive = active; }
    bool fActive() const noexcept { return mActive; }
    // Launches the current wave; the next launch takes the next wave (the last one repeats).
    void fLaunchCurrentWave() noexcept
    {
        ++mLaunches;
        if (mCurrent + 1 < mWaves.size())
        {
            ++mCurrent;
        }
    }
    Ekr::u32 fLaunchCount() const noexcept { return mLaunches; }
    Ekr::u32 fCurrentWave() const noexcept { return mCurrent; }

private:
    std::vector<tWaveDescPtr> mWaves;
    Ekr::s32 mPlayerId;
    Ekr::tStringPtr mName;
    Ekr::s32 mTeam = 0;
    Ekr::s32 mPlayerSlot = -1;
    Ekr::u32 mCurrent = 0;
    Ekr::u32 mLaunches = 0;
    bool mActive = false;
};
using tWaveListPtr = Ekr::tRefCounterPtr<tWaveList>;
} // namespace Gav
