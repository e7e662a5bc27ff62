/*
 * Exercises tutorial events from script and from native code: pattern matching, flags, delivery to
 * a level script and the turret menu switches. The fixture tests run Squirrel snippets in a test
 * VM and read the results back with fEval, while the matching table works on native events alone.
 * In the delivery test the level script's events and contexts arrays grow from step to step, so
 * its checks depend on the order of the calls before them.
 */
#include "game/level/tTutorialEvent.hpp"

#include "game/level/tLevelLogicTestVm_test.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"

#include <gtest/gtest.h>

#include <string>

namespace Gav
{
namespace
{
using TutorialEvent = tLevelLogicTestVm;

// Starts from a pattern with only the kind set, then fills in details to show which fields count.
TEST_F(TutorialEvent, AKindPatternMatchesEveryEventOfItsKind)
{
    const auto entity = fMakeEntity("unit");
    // The entity goes into the root table so that the setup functions can reach it as ::entityArg.
    fVm().fRootTable().fSetInstance("entityArg", entity.fGetRawPtr());
    // Matches builds a fresh event of kind 6 and value 2 for each call, so one setup's changes do
    // not leak into the next.
    ASSERT_TRUE(fRun("pattern <- TutorialEvent.Construct(6, -1);"
                     "function Matches(setup) {"
                     "  local e = TutorialEvent.Construct(6, 2); setup(e); return e.Compare(pattern); }"));
    // Whatever the event's details, the pattern of its kind matches; another kind does not.
    for (const char* setup :
         {"function(e) {}", "function(e) { e.EventValue = 9; }",
          "function(e) { e.CurrentUnitID = \"tank\"; }", "function(e) { e.EventUnitType = 3; }",
          "function(e) { e.ShellCaming = 1; }", "function(e) { e.PlatformName = \"p1\"; }",
          "function(e) { e.ControlProfile = 2; }",
          "function(e) { e.Combo = 7; e.Extra = 2.5; e.WeaponID = \"gun\"; }",
          "function(e) { e.Entity = ::entityArg; e.Player = {}; }"})
    {
        EXPECT_TRUE(fEval<bool>(std::string("Matches(") + setup + ")")) << setup;
    }
    // The value would pass the wildcard, but kind 7 against 6 fails first.
    EXPECT_FALSE(fEval<bool>("TutorialEvent.Construct(7, 2).Compare(pattern)"));

    // A detailed pattern: its non-wildcard fields must agree; entity, player, weapon, combo and
    // extra never take part.
    ASSERT_TRUE(fRun("pattern.EventValue = 2; pattern.CurrentUnitID = \"tank\"; pattern.Combo = 5;"
                     "pattern.Extra = 1.0; pattern.WeaponID = \"cannon\"; pattern.Entity = entityArg;"));
    // The event keeps value 2 from Matches and gets the unit \"tank\", so both filtered fields
    // agree. Its combo stays 1 against the pattern's 5 without effect.
    EXPECT_TRUE(fEval<bool>("Matches(function(e) { e.CurrentUnitID = \"tank\"; })"));
    EXPECT_FALSE(fEval<bool>("Matches(function(e) { e.CurrentUnitID = \"jeep\"; })"));
    // The unit agrees here, but value 3 against 2 is enough to fail: all filters must hold
    // together.
    EXPECT_FALSE(fEval<bool>("Matches(function(e) { e.CurrentUnitID = \"tank\"; e.EventValue = 3; })"));
}

TEST_F(TutorialEvent, ScriptMadeEventsAndFlags)
{
    // Covers the defaults a script sees, Convert with a foreign and a matching argument, and the
    // wrapping of flag bits.
    EXPECT_EQ(fEval<int>("TutorialEvent().EventID"), -1);
    EXPECT_EQ(fEval<int>("TutorialEvent().EventValue"), -1);
    EXPECT_EQ(fEval<int>("TutorialEvent.Construct(3, 4).Combo"), 1);
    EXPECT_EQ(fEval<int>("TutorialEvent.Construct(3, 4).ControlProfile"), -1);
    // An integer is not a tutorial event instance, so Convert pushes null instead of raising an
    // error.
    EXPECT_TRUE(fEval<bool>("TutorialEvent.Convert(5) == null"));
    EXPECT_EQ(fEval<int>("TutorialEvent.Convert(TutorialEvent.Construct(3, 4)).EventValue"), 4);

    tTutorialEvent event;
    event.fSetFlag(1);
    // 33 & 31 is 1, the bit set above; 32 & 31 is 0, which was not set, so the last check is
    // false.
    EXPECT_TRUE(event.fCheckFlag(33)) << "bits wrap at 32";
    EXPECT_TRUE(event.fCheckFlag(1));
    EXPECT_FALSE(event.fCheckFlag(0));
    EXPECT_FALSE(event.fCheckFlag(32));
}

// Follows events from several senders into the level script, then drops the level and fires again.
TEST_F(TutorialEvent, FiredEventsReachTheLevelScriptAsEvent32)
{
    tLevelLogic* level = fSpawnLevel("level", "DevLevel()");
    ASSERT_NE(level, nullptr);
    ASSERT_TRUE(fRun("level.HandleTutorialEvent(5);"
                     "local e = TutorialEvent.Construct(7, 3); e.CurrentUnitID = \"tank\";"
                     "level.HandleTutorialEventObj(e);"));
    // Stops the test on a wrong count, since the lines below index into both arrays.
    ASSERT_EQ(fEval<int>("events.len()"), 2);
    EXPECT_EQ(fEval<int>("events[0]"), 32);
    EXPECT_EQ(fEval<int>("contexts[0].EventID"), 5);
    EXPECT_EQ(fEval<int>("contexts[0].EventValue"), -1);
    EXPECT_EQ(fEval<int>("contexts[1].EventID"), 7);
    EXPECT_EQ(fEval<std::string>("contexts[1].CurrentUnitID"), "tank");
    // Value 3 passes because the pattern's -1 is a wildcard.
    EXPECT_TRUE(fEval<bool>("contexts[1].Compare(TutorialEvent.Construct(7, -1))"));

    // The pause switch fires once per change, with the new value.
    level->fSetTutorialPause(1);
    // Repeats the current value, so the three calls add two events and the count goes from 2 to 4.
    level->fSetTutorialPause(1);
    level->fSetTutorialPause(0);
    ASSERT_EQ(fEval<int>("events.len()"), 4);
    EXPECT_EQ(fEval<int>("contexts[2].EventID"), TUTORIAL_EVENT_SUSPEND);
    EXPECT_EQ(fEval<int>("contexts[2].EventValue"), 1);
    EXPECT_EQ(fEval<int>("contexts[3].EventValue"), 0);

    // A barrage's start and end are events 13 and 15 without a value.
    level->fFireBarrageActivated();
    level->fFireBarrageEnded();
    ASSERT_EQ(fEval<int>("events.len()"), 6);
    EXPECT_EQ(fEval<int>("contexts[4].EventID"), 13);
    EXPECT_EQ(fEval<int>("contexts[5].EventID"), 15);
    EXPECT_EQ(fEval<int>("contexts[5].EventValue"), -1);

    // The debug skip follows its cheat.
    EXPECT_FALSE(fEval<bool>("LevelLogic.AllowDebugSkip()"));
    {
        Ekr::tScopedDevVar skip("AAACheats_Tutorial_AllowSkip", "true");
        EXPECT_TRUE(fEval<bool>("LevelLogic.AllowDebugSkip()"));
    }

    // Without a level an event reaches nobody, and no copy is taken from the pool.
    ASSERT_TRUE(fRun("level.OwnerEntity.Logic = null; level = null;"));
    // The rest only means something once the script has really let go of the level.
    ASSERT_EQ(tLevelLogic::fCurrent(), nullptr);
    // The live count is read before firing. The events passed to fFire are temporaries that do not
    // use the pool's operator new, so an unchanged count shows that no pooled copy was left alive.
    const Ekr::s32 live = tTutorialEvent::fPool().fLiveCount();
    tTutorialEvent::fFire(tTutorialEvent::fConstruct(5, 1));
    tTutorialEvent::fFireSimple(TUTORIAL_EVENT_MATCHENDED);
    EXPECT_EQ(fEval<int>("events.len()"), 6);
    EXPECT_EQ(tTutorialEvent::fPool().fLiveCount(), live);
}

// The senders' events against a script's filters: a sell filter of any unit, one of unit "A",
// and one of control profile 2.
TEST(TutorialEventMatching, WildcardsMatchAnythingOtherValuesOnlyThemselves)
{
    // These three act as patterns; what they leave at its default is a wildcard.
    tTutorialEvent anySell(TUTORIAL_EVENT_TURRET_SELL, -1);
    tTutorialEvent sellOfA(TUTORIAL_EVENT_TURRET_SELL, -1, Ekr::tStringPtr("A"));
    tTutorialEvent profileTwo(TUTORIAL_EVENT_TURRET_SELL);
    profileTwo.mControlProfile = 2;
    // Each row holds an event and the result expected from each of the three patterns. Row two
    // passes anySell in spite of shell camera 1 and unit type 4, as both are wildcards there. Row
    // three has no unit id and fails sellOfA, because empty is a wildcard only on the pattern's
    // side. The last column stays false since these events keep profile -1.
    const struct
    {
        tTutorialEvent mEvent;
        bool mAny;
        bool mOfA;
        bool mProfileTwo;
    } cases[] = {
        {tTutorialEvent(TUTORIAL_EVENT_TURRET_SELL, -1, Ekr::tStringPtr("A")), true, true, false},
        {tTutorialEvent(TUTORIAL_EVENT_TURRET_SELL, -1, Ekr::tStringPtr("B"), 1, 4), true, false, false},
        {tTutorialEvent(TUTORIAL_EVENT_TURRET_SELL), true, false, false},
        {tTutorialEvent(TUTORIAL_EVENT_TURRET_REPAIR, -1, Ekr::tStringPtr("A")), false, false, false},
    };
    for (const auto& c : cases)
    {
        const std::string unit(c.mEvent.mCurrentUnitId.fView());
        EXPECT_EQ(c.mEvent.fCompare(anySell), c.mAny) << unit;
        EXPECT_EQ(c.mEvent.fCompare(sellOfA), c.mOfA) << unit;
        EXPECT_EQ(c.mEvent.fCompare(profileTwo), c.mProfileTwo) << unit;
    }
    // Supplies the positive case for profileTwo that the table lacks.
    tTutorialEvent withProfile(TUTORIAL_EVENT_TURRET_SELL);
    withProfile.mControlProfile = 2;
    EXPECT_TRUE(withProfile.fCompare(profileTwo));
    // The class id query returns the event itself for its own id and null for an unrelated one.
    EXPECT_EQ(withProfile.fQueryDerived(tTutorialEvent::fKindClassId()), &withProfile);
    EXPECT_EQ(withProfile.fQueryDerived(0x12345678u), nullptr);
}

// Checks that setting a turret menu switch raises TurretMenuChanged, and that the mark outlives
// one tick and is gone after the second.
TEST_F(TutorialEvent, TurretMenuSwitchesMarkTheMenusChangedForTwoFrames)
{
    tLevelLogic* level = fSpawnLevel("level", "DevLevel()");
    ASSERT_NE(level, nullptr);
    EXPECT_FALSE(fEval<bool>("level.TurretMenuChanged"));
    ASSERT_TRUE(fRun("level.TutDisableSell = 1;"));
    EXPECT_EQ(level->mTutDisableSell, 1);
    EXPECT_EQ(fEval<int>("level.TutDisableSell"), 1);
    EXPECT_TRUE(fEval<bool>("level.TurretMenuChanged"));
    mSceneGraph->fTick(1.0f / 60.0f);
    EXPECT_TRUE(fEval<bool>("level.TurretMenuChanged"));
    mSceneGraph->fTick(1.0f / 60.0f);
    EXPECT_FALSE(fEval<bool>("level.TurretMenuChanged"));
    // A plain switch does not touch the menus.
    ASSERT_TRUE(fRun("level.TutFreeUpgrades = 1;"));
    // The mark had already run out, so a true value here could come only from the switch just set.
    EXPECT_FALSE(fEval<bool>("level.TurretMenuChanged"));
    EXPECT_EQ(level->mTutFreeUpgrades, 1);
}
} // namespace
} // namespace Gav
