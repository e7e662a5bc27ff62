#pragma once

// A spawn generator for wave tests: a level unit of team 1 that records each launch and start
// as (wave id, count) and is clear unless told otherwise.

#include "game/level/tLevelGenerator.hpp"
#include "game/level/tLevelUnit.hpp"
#include "game/level/tWaveDesc.hpp"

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
    void fLaunchWave(tWaveDesc& wave, Ekr::u32 count) override { mLaunched.push_back({wave.mWaveId, count}); }
    bool fIsClear() const override { return mClear; }
    void fStopGenerating() override { ++mStops; }
    void fSetReadying(bool readying) override { mReadying = readying; }
    bool fReadying() const noexcept override { return mReadying; }
    Ekr::s32 fLaunchedUnitCountOfWave(const tWaveDesc&) const override { return 0; }
    void fKillAllWaveUnits() override { ++mKills; }
    void fRemoveAllWaveUnits() override {}
    void fReleaseTrenched() override {}
    void fShowCapText() override { ++mCapTexts; }

    std::vector<std::pair<Ekr::s32, Ekr::u32>> mLaunched;
    std::vector<std::pair<Ekr::s32, Ekr::u32>> mStarted;
    Ekr::s32 mTeam = 1;
    bool mClear = true;
    bool mReadying = false;
    Ekr::u32 mStops = 0;
    Ekr::u32 mKills = 0;
    Ekr::u32 mCapTexts = 0;
};
} // namespace Gav
