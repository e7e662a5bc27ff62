#include "game/character/tHeroBot.hpp"

#include "game/flags/GameFlags.hpp"
#include "game/character/tCharacterLogic.hpp"
#include "game/character/tUserControllableCharacterLogic.hpp"
#include "game/weapon/bank/tWeaponBank.hpp"
#include "game/weapon/bank/tWeaponStation.hpp"
#include "game/weapon/desc/tWeaponDesc.hpp"
#include "game/weapon/tWeapon.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/base/workers/tLogicThreadPool.hpp"
#include "engine/scene/render/tDebugDraw.hpp"
#include "engine/scene/goals/tGoalScriptTestVm_test.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::Math::tVec2f;
using Ekr::Math::tVec3f;

// A hero (a user-controllable character facing +z at the origin) and enemy soldiers in one
// scene graph; the bot is a plain logic the tests step by hand.
class HeroBot : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mHero = fSpawn(new tUserControllableCharacterLogic(), tVec3f(0.0f, 0.0f, 0.0f));
        mBot.fSetHero(mHero->fOwnerEntity());
    }
    void TearDown() override
    {
        mBot.fSetHero(nullptr);
        mGraph->fClear();
    }
    template <typename tUnit>
    tUnit* fSpawn(tUnit* unit, const tVec3f& at, Ekr::s32 type = UNIT_TYPE_INFANTRY)
    {
        const Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        entity->fMoveTo(at);
        unit->fSetTeam(TEAM_0);
        unit->fSetUnitType(type);
        entity->fAcquireLogic(unit);
        entity->fAttachAndSpawn(&mGraph->fRootEntity());
        // The spawn reads the hit points from a unit row the tests do not have.
        unit->fSetHitPoints(10.0f);
        mEntities.push_back(entity);
        return unit;
    }
    tCharacterLogic* fEnemy(const tVec3f& at, Ekr::s32 type = UNIT_TYPE_INFANTRY)
    {
        return fSpawn(new tCharacterLogic(), at, type);
    }
    void fFrame(tVec2f& move, tVec2f& look)
    {
        mBot.fActST(1.0f / 30.0f);
        mBot.fSteer(move, look);
    }

    Ekr::tRefCounterPtr<Ekr::tSceneGraph> mGraph{new Ekr::tSceneGraph(new Ekr::tLogicThreadPool(1))};
    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mEntities;
    tUserControllableCharacterLogic* mHero = nullptr;
    tHeroBot mBot;
};

// Without enemies the goal is the hero itself: both sticks stay 0 and the hero has arrived.
TEST_F(HeroBot, WithoutEnemiesTheHeroHoldsItsPosition)
{
    EXPECT_EQ(mBot.fGoalMode(), tHeroBot::cGoalApproach) << "as made";
    tVec2f move(1.0f, 1.0f);
    tVec2f look(1.0f, 1.0f);
    for (int frame = 0; frame < 3; ++frame)
    {
        fFrame(move, look);
        EXPECT_EQ(mBot.fGoalMode(), tHeroBot::cGoalHold);
        EXPECT_EQ(move, tVec2f(0.0f, 0.0f));
        EXPECT_EQ(look, tVec2f(0.0f, 0.0f));
        EXPECT_TRUE(mBot.fArrived());
    }
}

// A killer 20 ahead: the hero walks (0, 1) to the point 7 short of it, 13 ahead, and stops
// once within 1.5 of it (at 12 it is 1 away); looking straight ahead turns it not at all. A
// killer to the right (+x) turns it at -0.75.
TEST_F(HeroBot, TheHeroWalksToThePointShortOfItsFirstTarget)
{
    tCharacterLogic* const ahead = fEnemy(tVec3f(0.0f, 0.0f, 20.0f));
    mBot.fOnTeamUnitKilled(nullptr, ahead);
    tVec2f move;
    tVec2f look;
    fFrame(move, look);
    EXPECT_EQ(mBot.fGoalMode(), tHeroBot::cGoalApproach);
    EXPECT_EQ(mBot.fGoalTransform(2).fTranslation(), tVec3f(0.0f, 0.0f, 13.0f));
    EXPECT_EQ(move, tVec2f(0.0f, 1.0f));
    EXPECT_EQ(look.x, 0.0f);
    EXPECT_FALSE(mBot.fArrived());

    mHero->fOwnerEntity()->fMoveTo(tVec3f(0.0f, 0.0f, 12.0f));
    fFrame(move, look);
    EXPECT_EQ(move, tVec2f(0.0f, 0.0f));
    EXPECT_TRUE(mBot.fArrived());

    mHero->fOwnerEntity()->fMoveTo(tVec3f(-20.0f, 0.0f, 20.0f));
    fFrame(move, look);
    EXPECT_FLOAT_EQ(move.x, 1.0f) << "the target is to the right";
    EXPECT_EQ(look.x, -0.75f);
}

// Six killers: only the first five that are not turrets are listed, each once. A listed target
// that dies is dropped at the next step; with the list empty the mode returns to holding.
TEST_F(HeroBot, TheTargetListHoldsFiveKillersAndDropsTheDead)
{
    tCharacterLogic* const turret = fEnemy(tVec3f(5.0f, 0.0f, 0.0f), UNIT_TYPE_TURRET);
    mBot.fOnTeamUnitKilled(nullptr, turret);
    mBot.fOnTeamUnitKilled(nullptr, nullptr);
    EXPECT_EQ(mBot.fTargetCount(), 0u);
    std::vector<tCharacterLogic*> killers;
    for (int i = 0; i < 6; ++i)
    {
        killers.push_back(fEnemy(tVec3f(static_cast<f32>(i), 0.0f, 30.0f)));
        mBot.fOnTeamUnitKilled(nullptr, killers.back());
        mBot.fOnTeamUnitKilled(nullptr, killers.back());
    }
    ASSERT_EQ(mBot.fTargetCount(), 5u);
    for (Ekr::u32 i = 0; i < 5; ++i)
    {
        EXPECT_EQ(mBot.fTarget(i), killers[i]);
    }
    tVec2f move;
    tVec2f look;
    killers[1]->fSetHitPoints(0.0f);
    fFrame(move, look);
    ASSERT_EQ(mBot.fTargetCount(), 4u);
    EXPECT_EQ(mBot.fTarget(1), killers[4]) << "the last entry fills the slot";
    for (Ekr::u32 i : {0u, 2u, 3u, 4u})
    {
        killers[i]->fSetHitPoints(0.0f);
    }
    fFrame(move, look);
    EXPECT_EQ(mBot.fTargetCount(), 0u);
    EXPECT_EQ(mBot.fGoalMode(), tHeroBot::cGoalHold);
}

// The hero's weapon target joins an empty list; with the list full a new one takes entry 0.
TEST_F(HeroBot, TheWeaponsNewTargetTakesTheFirstEntry)
{
    const Ekr::tRefCounterPtr<tWeaponDesc> desc = tWeaponDesc::fCreate();
    tWeapon* const weapon =
        mHero->fWeaponStation(0)->fEnsureBank(0)->fAddWeapon(*desc, Ekr::tStringPtr(""), false);
    ASSERT_NE(weapon, nullptr);
    tCharacterLogic* const first = fEnemy(tVec3f(0.0f, 0.0f, 10.0f));
    weapon->fSetCurrentTarget(first);
    tVec2f move;
    tVec2f look;
    fFrame(move, look);
    ASSERT_EQ(mBot.fTargetCount(), 1u);
    EXPECT_EQ(mBot.fTarget(0), first);
    for (int i = 0; i < 4; ++i)
    {
        mBot.fOnTeamUnitKilled(nullptr, fEnemy(tVec3f(static_cast<f32>(i), 0.0f, 30.0f)));
    }
    ASSERT_EQ(mBot.fTargetCount(), 5u);
    tCharacterLogic* const second = fEnemy(tVec3f(3.0f, 0.0f, 10.0f));
    weapon->fSetCurrentTarget(second);
    fFrame(move, look);
    EXPECT_EQ(mBot.fTargetCount(), 5u);
    EXPECT_EQ(mBot.fTarget(0), second);
    weapon->fSetCurrentTarget(nullptr);
    mHero->fWeaponStation(0)->fClearBanks();
}

// The hero's random targeting draws stop once a player controls it, and a draw before that may
// have released its triggers; the bot holds them while the hero is controlled, so that its
// weapon searches. A hero nobody controls keeps what its own draws decided.
TEST_F(HeroBot, TheBotHoldsTheTriggersOfTheHeroItsPlayerControls)
{
    const Ekr::tRefCounterPtr<tWeaponDesc> desc = tWeaponDesc::fCreate();
    tWeapon* const weapon =
        mHero->fWeaponStation(0)->fEnsureBank(0)->fAddWeapon(*desc, Ekr::tStringPtr(""), false);
    ASSERT_NE(weapon, nullptr);
    tVec2f move;
    tVec2f look;
    mHero->fWeaponStation(0)->fSetTriggerHeld(false);
    fFrame(move, look);
    EXPECT_FALSE(weapon->fWantsToFire()) << "nobody controls the hero";
    mHero->fSetControllingPlayer(0);
    fFrame(move, look);
    EXPECT_TRUE(weapon->fWantsToFire()) << "its player controls it";
    mHero->fSetControllingPlayer(-1);
    mHero->fWeaponStation(0)->fClearBanks();
}

// Debug geometry that keeps the lines and axes it is given.
class tRecordingDraw : public Ekr::tDebugDraw
{
public:
    void fAddLine(const tVec3f& from, const tVec3f& to, const Ekr::Math::tVec4f&) override
    {
        mLines.push_back({from, to});
    }
    void fAddAxes(const Ekr::Math::tMat3f& matrix, f32, f32) override
    {
        mAxes.push_back(matrix.fTranslation());
    }
    std::vector<std::pair<tVec3f, tVec3f>> mLines;
    std::vector<tVec3f> mAxes;
};

// Only with "Gameplay_PlayerBot_DebugRender" on does the steering draw, through the debug
// geometry: a line from the hero to its goal (the point 7 short of a killer 20 ahead) and the
// goal's axes, once a frame.
TEST_F(HeroBot, TheDebugRenderDrawsTheLineToTheGoalOnlyWhenSwitchedOn)
{
    tRecordingDraw draw;
    Ekr::tDebugDraw::fSetInstance(&draw);
    mBot.fOnTeamUnitKilled(nullptr, fEnemy(tVec3f(0.0f, 0.0f, 20.0f)));
    tVec2f move;
    tVec2f look;
    fFrame(move, look);
    EXPECT_TRUE(draw.mLines.empty() && draw.mAxes.empty()) << "off by default";
    {
        const Ekr::tScopedDevVar on("Gameplay_PlayerBot_DebugRender", "true");
        fFrame(move, look);
        fFrame(move, look);
    }
    Ekr::tDebugDraw::fSetInstance(nullptr);
    ASSERT_EQ(draw.mLines.size(), 2u);
    ASSERT_EQ(draw.mAxes.size(), 2u);
    EXPECT_EQ(draw.mLines[0].first, tVec3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(draw.mLines[0].second, tVec3f(0.0f, 0.0f, 13.0f));
    EXPECT_EQ(draw.mAxes[0], tVec3f(0.0f, 0.0f, 13.0f));
}

class HeroBotScript : public Ekr::tGoalScriptTestVm
{
};

// Script makes a hero bot, a simple goal logic with its goal-driven logic; "Hero" answers the
// hero it was handed, null before.
TEST_F(HeroBotScript, AHeroBotIsASimpleGoalLogicThatNamesItsHero)
{
    tSimpleGoalLogic::fExportScriptInterface(fVm());
    tHeroBot::fExportScriptInterface(fVm());
    ASSERT_TRUE(fRun("bot <- HeroBot();"));
    EXPECT_TRUE(fEval<bool>("bot instanceof SimpleGoalLogic"));
    EXPECT_TRUE(fEval<bool>("bot.GoalDriven instanceof GoalDriven"));
    EXPECT_TRUE(fEval<bool>("bot.Hero == null"));
    tHeroBot* const bot = Ekr::fScriptInstancePointer<tHeroBot>(fVm().fRootTable().fGetSlot("bot"));
    ASSERT_NE(bot, nullptr);
    bot->fSetHero(mEntity.fGetRawPtr());
    fVm().fRootTable().fSetInstance("hero", mEntity.fGetRawPtr());
    EXPECT_TRUE(fEval<bool>("bot.Hero == hero"));
    bot->fSetHero(nullptr);
}
} // namespace
} // namespace Gav
