#pragma once

// A list of waves the level's generators launch one after another: for the level itself or
// for a player (a versus player's offensive waves). Each wave names its units; players raise
// a wave's upgrade values as they improve it. This form keeps the waves, the current wave and
// the launches; spawning through the generators comes with the wave manager.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/text/tStringPtr.hpp"

#include <vector>

namespace Gav
{
// One unit of a wave with its three per-unit upgrade values.
struct tWaveUnitEntry
{
    Ekr::tStringPtr mUnitId;
    Ekr::tStringPtr mCountry;
    Ekr::s32 mUnitType = 0;
    Ekr::f32 mUpgrades[3] = {0.0f, 0.0f, 0.0f};
};

struct tWaveDesc
{
    Ekr::tStringPtr mName;
    Ekr::s32 mUpgrade = 0;
    std::vector<tWaveUnitEntry> mUnits;
};

// What a launched wave leaves behind while its units are out: finished once they are gone.
class tWaveSpawnRecord : public Ekr::tRefCounter
{
public:
    bool fFinished() const noexcept { return mFinished; }
    void fSetFinished() noexcept { mFinished = true; }

private:
    bool mFinished = false;
};
using tWaveSpawnRecordPtr = Ekr::tRefCounterPtr<tWaveSpawnRecord>;

class tWaveList : public Ekr::tRefCounter
{
public:
    // For the player of that id (-1 for the level's own list).
    explicit tWaveList(Ekr::s32 playerId = -1) noexcept : mPlayerId(playerId) {}

    Ekr::s32 fPlayerId() const noexcept { return mPlayerId; }
    void fAddWave(tWaveDesc wave) { mWaves.push_back(std::move(wave)); }
    Ekr::u32 fWaveCount() const noexcept { return static_cast<Ekr::u32>(mWaves.size()); }
    // Null when out of range.
    tWaveDesc* fWave(Ekr::u32 index) noexcept { return index < mWaves.size() ? &mWaves[index] : nullptr; }
    // One bit for each unit type below 15 that a wave of the list holds.
    Ekr::u32 fUnitTypeMask() const noexcept
    {
        Ekr::u32 mask = 0;
        for (const tWaveDesc& wave : mWaves)
        {
            for (const tWaveUnitEntry& unit : wave.mUnits)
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
    std::vector<tWaveDesc> mWaves;
    Ekr::s32 mPlayerId;
    Ekr::u32 mCurrent = 0;
    Ekr::u32 mLaunches = 0;
    bool mActive = false;
};
using tWaveListPtr = Ekr::tRefCounterPtr<tWaveList>;
} // namespace Gav
