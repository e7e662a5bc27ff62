#pragma once

// A spawn generator for wave tests: a level unit of team 1 that records each launch and start
// as (wave id, count) and is clear unless told otherwise; it belongs to the player it is told of
// and serves waves by unit types unless told otherwise.

#include "game/level/units/tLevelGenerator.hpp"
#include "game/level/units/tLevelUnit.hpp"
#include "game/level/tWaveDesc.hpp"
#include "game/level/tWaveList.hpp"

#include <utility>
#include <vector>

namespace Gav
{
class tFakeGenerator : public tLevelUnit, public tLevelGenerator
{
public:
    Ekr::s32 fTeam() const noexcept override { return mTeam; }
    Ekr::s32 fUnitType() const noexcept override { return 0; }
    Ekr::f32 fHitPoints() const noexcept override { return 1.0f; }
    bool fIsDestroyed() const noexcept override { return false; }
    void fDealDamage(Ekr::f32, Ekr::s32) override {}
    void fDestroy() override {}
    bool fIsBossWithBar() const noexcept override { return false; }
    void fSetBossWithBar(bool) noexcept override {}
    tLevelGenerator* fLevelGenerator() noexcept override { return this; }

    tWaveSpawnRecord* fStartWave(tWaveDesc& wave, Ekr::u32 count) override
    {
        mStarted.push_back({wave.mWaveId, count});
        return nullptr;
    }
    void fLaunchWave(tWaveDesc& wave, Ekr::u32 count) override
    {
        mLaunched.push_back({wave.mWaveId, count});
        mLatenesses.push_back(wave.fList() != nullptr ? wave.fList()->fLaunchLateness() : -1.0f);
    }
    bool fIsClear() const override { return mClear; }
    Ekr::f32 fClearLateness() const noexcept override { return mClearLateness; }
    void fStopGenerating() override { ++mStops; }
    void fSetReadying(bool readying) override { mReadying = readying; }
    bool fReadying() const noexcept override { return mReadying; }
    Ekr::s32 fLaunchedUnitCountOfWave(const tWaveDesc&) const override { return 0; }
    void fKillAllWaveUnits() override { ++mKills; }
    void fRemoveAllWaveUnits() override {}
    void fReleaseTrenched() override {}
    void fShowCapText() override { ++mCapTexts; }
    bool fIsOwnedBy(Ekr::s32 team, Ekr::s32 slot) const override { return team == mOwnerTeam && slot == mOwnerSlot; }
    bool fServesWave(const tWaveDesc&, bool byUnitTypes) const override { return byUnitTypes && mServes; }

    std::vector<std::pair<Ekr::s32, Ekr::u32>> mLaunched;
    // The list's lateness at each launch (how long before the update's end the launch was due).
    std::vector<Ekr::f32> mLatenesses;
    std::vector<std::pair<Ekr::s32, Ekr::u32>> mStarted;
    Ekr::s32 mTeam = 1;
    bool mClear = true;
    // How long before the end of its last tick the unit that cleared it was due (negative: that
    // tick cleared nothing).
    Ekr::f32 mClearLateness = -1.0f;
    bool mReadying = false;
    Ekr::u32 mStops = 0;
    Ekr::u32 mKills = 0;
    Ekr::u32 mCapTexts = 0;
    // The player it belongs to, and whether it serves a wave by its unit types.
    Ekr::s32 mOwnerTeam = -1;
    Ekr::s32 mOwnerSlot = -1;
    bool mServes = true;
};
} // namespace Gav
