#include "game/world/tWaveLaunchBarrage.hpp"

#include "LoadedTable.hpp"
#include "game/level/tLevelLogicTestVm_test.hpp"
#include "game/level/tWaveManager.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"
#include "game/unit/tUnitLogic.hpp"

#include "engine/scene/world/tEntity.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::Math::tVec3f;
using Ekr::tStringPtr;

// The hero's wave table has the row "Tanks"; its list is a new empty one. Controllable units
// are the level's.
class tWaveHost final : public tPlayerHost
{
public:
    const Ekr::lip::tDataTable* fHeroWaveSheet(const tPlayer&) const override
    {
        return mSheet.fFile().fTable(0);
    }
    tWaveListPtr fMakeWaveList(tPlayer&, Ekr::s32) const override { return tWaveListPtr(new tWaveList(0)); }
    Ekr::tEntity* fFindControllableUnit(const tStringPtr& name) const override
    {
        mLocked.push_back(name.fCStr());
        return tLevelLogic::fCurrent()->fFindControllableUnit(name);
    }
    const Ekr::Testing::tLoadedTable mSheet{"[table Waves]\nrow | c0:s\nTanks | t\n"};
    mutable std::vector<std::string> mLocked;
};

class WaveLaunchBarrage : public tLevelLogicTestVm
{
protected:
    void SetUp() override
    {
        tLevelLogicTestVm::SetUp();
        mHostScope.emplace(mHost);
        mLevel = fSpawnLevel("level", "DevLevel()");
        ASSERT_NE(mLevel, nullptr);
        mPlayer->fSetTeam(0);
        mPlayer->fSetPlayerId(3);
    }
    void TearDown() override
    {
        mHostScope.reset();
        tLevelLogicTestVm::TearDown();
    }
    // A controllable unit of the level under the name.
    Ekr::tEntity* fUnit(const char* name)
    {
        auto entity = fMakeEntity(name);
        entity->fAcquireLogic(new tUnitLogic());
        mLevel->fRegisterControllableUnit(entity.fGetRawPtr());
        mKeep.push_back(entity);
        return entity.fGetRawPtr();
    }

    tWaveHost mHost;
    std::optional<tPlayerHost::tScoped> mHostScope;
    tLevelLogic* mLevel = nullptr;
    tPlayerPtr mPlayer{new tPlayer()};
    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mKeep;
};

// The spawn point is the first generator of that name that is of no team or the player's own:
// it is handed to the player (its player number), and no path scene is spawned.
TEST_F(WaveLaunchBarrage, AGeneratorOfTheNameIsHandedOver)
{
    auto enemy = fMakeEntity("Gate", {{tLevelLogic::cEnumTeam, 1}});
    enemy->fAcquireLogic(new tUnitLogic());
    auto own = fMakeEntity("Gate", {{tLevelLogic::cEnumTeam, 0}});
    own->fAcquireLogic(new tUnitLogic());
    ASSERT_TRUE(mLevel->fRegisterGenerator(enemy.fGetRawPtr()));
    ASSERT_TRUE(mLevel->fRegisterGenerator(own.fGetRawPtr()));
    const Ekr::u32 children = mLevel->fOwnerEntity()->fChildCount();

    tWaveLaunchBarrage barrage;
    barrage.mSpawnPointName = tStringPtr("Gate");
    barrage.mWaveListName = tStringPtr("Tanks");
    barrage.mPathFile = Ekr::tFilePathPtr("levels/dev/no_path.ekrml");
    barrage.fBegin(mPlayer.fGetRawPtr());
    EXPECT_EQ(enemy->fQueryEnumValue(tLevelLogic::cEnumPlayerId, -1), -1) << "another team's generator";
    EXPECT_EQ(own->fQueryEnumValue(tLevelLogic::cEnumPlayerId, -1), 3);
    EXPECT_EQ(barrage.fPathScene(), nullptr);
    EXPECT_EQ(mLevel->fOwnerEntity()->fChildCount(), children);
    ASSERT_NE(barrage.fWaveList(), nullptr);
    EXPECT_FALSE(barrage.fWaveList()->mSaveable);
}

// The wave runs while the elapsed time is at most the duration: a frame that reaches the
// duration exactly reports 1 and keeps the list, the next one stops it. The list (which the
// hero's configuration makes without handing it to the level) runs in the level's wave manager
// from the launch until the barrage stops it.
TEST_F(WaveLaunchBarrage, TheDurationEndsOnTheFrameAfterIt)
{
    ASSERT_TRUE(mLevel->mWaveManager);
    tWaveManager& manager = *mLevel->mWaveManager;
    tWaveLaunchBarrage barrage;
    barrage.mWaveListName = tStringPtr("Tanks");
    barrage.mDuration = 1.0f;
    barrage.fBegin(mPlayer.fGetRawPtr());
    const tWaveListPtr list(barrage.fWaveList());
    ASSERT_TRUE(list);
    EXPECT_GE(manager.fIndexOf(list.fGetRawPtr()), 0) << "the launched list runs in the level's manager";
    EXPECT_FLOAT_EQ(barrage.fUpdate(mPlayer.fGetRawPtr(), 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(barrage.fUpdate(mPlayer.fGetRawPtr(), 0.5f), 1.0f);
    EXPECT_EQ(barrage.fWaveList(), list.fGetRawPtr()) << "still running";
    EXPECT_GE(manager.fIndexOf(list.fGetRawPtr()), 0);
    EXPECT_FLOAT_EQ(barrage.fUpdate(mPlayer.fGetRawPtr(), 0.25f), 1.0f);
    EXPECT_EQ(barrage.fWaveList(), nullptr);
    EXPECT_EQ(manager.fIndexOf(list.fGetRawPtr()), -1);
}

// The player is put into the first usable unit once the wave's units are there, with its lock
// flags cleared. After driving another one and leaving it, "ForceUseBarrage" puts the player
// back into the one it drove last, and leaves it locked in.
TEST_F(WaveLaunchBarrage, ForcedUsePrefersTheLastUnitAndKeepsThePlayerIn)
{
    tUsableWaveLaunchBarrage barrage;
    barrage.mWaveListName = tStringPtr("Tanks");
    barrage.mDuration = 100.0f;
    barrage.fAddUsableName(tStringPtr("Jeep"));
    barrage.fAddUsableName(tStringPtr("Tank"));
    EXPECT_EQ(barrage.mSelectableUnits, 1u);
    tPlayer& player = *mPlayer;
    barrage.fBegin(&player);
    barrage.fUpdate(&player, 0.1f);
    EXPECT_FALSE(barrage.fAllFound()) << "the wave's units are not out yet";
    EXPECT_FALSE(barrage.fIsUsable());

    fUnit("Jeep");
    Ekr::tEntity* tank = fUnit("Tank");
    barrage.fUpdate(&player, 0.1f);
    EXPECT_TRUE(barrage.fAllFound());
    ASSERT_TRUE(barrage.fIsUsable());
    barrage.fUpdate(&player, 0.1f);
    EXPECT_EQ(mHost.mLocked, (std::vector<std::string>{"Jeep"}));
    EXPECT_FALSE(player.fIsLockedIn());

    player.fSetCurrentUnitLogic(tank->fLogic());
    EXPECT_FALSE(barrage.fIsUsable()) << "the player drives one";
    EXPECT_EQ(barrage.fLastDrivenName(), tStringPtr("Tank"));
    player.fSetCurrentUnitLogic(nullptr);
    barrage.fForceUse(player);
    ASSERT_TRUE(barrage.fIsUsable());
    barrage.fUpdate(&player, 0.1f);
    EXPECT_EQ(mHost.mLocked, (std::vector<std::string>{"Jeep", "Tank"}));
    EXPECT_TRUE(player.fIsLockedIn());

    // Taking or leaving one of the wave's units puts the level's barrage mode on or off; any
    // other unit is not the barrage's.
    Ekr::tEntity* stranger = fUnit("Bike");
    EXPECT_FALSE(barrage.fOnUnitUsed(*stranger->fLogic(), true, player));
    EXPECT_FALSE(mLevel->fBarrageMode());
    EXPECT_TRUE(barrage.fOnUnitUsed(*tank->fLogic(), true, player));
    EXPECT_TRUE(mLevel->fBarrageMode());
    EXPECT_TRUE(barrage.fOnUnitUsed(*tank->fLogic(), false, player));
    EXPECT_FALSE(mLevel->fBarrageMode());
    barrage.fReset(&player);
}
} // namespace
} // namespace Gav
