/*
 * Checks how a spawned level keeps track of entities registered with it: camera boxes, spawners,
 * platforms, paths, launch points, units, bosses, turrets and trigger volumes. A test builds
 * entities, registers them natively or through the level's script methods, and then reads the
 * level's native getters to see what was filed, refused or replaced. Units take a shorter way,
 * since spawning one below the root is enough to list it. Calls that leave the level, such as
 * network, replica, save and drawing calls, end in recording fakes whose logs are compared whole.
 * Order matters throughout: enum values, parents and script classes must be in place before the
 * registration or spawn that reads them.
 */
#include "game/level/tLevelLogic.hpp"

#include "game/level/tLevelLogicTestVm_test.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/level/services/tFakeLevelServices_test.hpp"

#include "engine/base/debug/tLogCapture.hpp"
#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/scene/render/tDebugDraw.hpp"
#include "engine/scene/shapes/tShapeTestScene_test.hpp"
#include "engine/scene/world/tPathEntity.hpp"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace Gav
{
namespace
{
// Gives the tests a running level that can be reached twice: natively through mLevel and from
// script as "level". Both names mean the same object until a test spawns another level and
// reassigns mLevel.
class LevelRegistry : public tLevelLogicTestVm
{
protected:
    // The base set-up comes first because the spawn uses what the base class provides. A fatal
    // failure in SetUp makes gtest skip the test body, so the tests use mLevel without checking it
    // for null again.
    void SetUp() override
    {
        tLevelLogicTestVm::SetUp();
        mLevel = fSpawnLevel("level", "DevLevel()");
        ASSERT_NE(mLevel, nullptr);
    }

    // Hands the entity to script as "arg" and runs the call on the level; the call's answer.
    template <typename R = bool>
    R fCall(const char* call, Ekr::tEntity* entity)
    {
        // The slot "arg" in the root table is shared by successive calls and overwritten by each,
        // so it still names the last entity after the call returns. With call "RegisterGoalBox"
        // the evaluated text is "level.RegisterGoalBox(arg)".
        fVm().fRootTable().fSetInstance("arg", entity);
        return fEval<R>(std::string("level.") + call + "(arg)");
    }

    // A unit entity with its team and unit type, spawned below the root.
    Ekr::tRefCounterPtr<Ekr::tEntity> fMakeUnit(const char* name, Ekr::s32 team, Ekr::s32 type,
                                                std::map<Ekr::s32, Ekr::s32> values = {})
    {
        // Enum values, team and type are all set before the spawn, because the unit is already
        // filed under them when this returns. Set later, a boss mark or a team would come too late
        // for the lists. The returned counted pointer lets a test go on reading the unit after it
        // has been deleted or destroyed.
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        entity->fSetName(Ekr::tStringPtr(name));
        for (const auto& [enumType, value] : values)
        {
            entity->fSetEnumValue(enumType, value);
        }
        tUnitLogic* unit = new tUnitLogic();
        unit->fSetTeam(team);
        unit->fSetUnitType(type);
        entity->fAcquireLogic(unit);
        entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        // No units table here: every unit gets 100 hit points.
        unit->fSetHitPoints(100.0f);
        return entity;
    }

    // Not an owning pointer: the level belongs to its owner entity. The boss test points it at a
    // second level.
    tLevelLogic* mLevel = nullptr;
};

// Slot 2 stands for TEAM_NONE and slot 1 for TEAM_1, while a box without a team fills all three.
// The cases run on one level with nothing unregistered in between, so later boxes also show that a
// team's box replaces the earlier one in its own slot.
TEST_F(LevelRegistry, CameraBoxesFillTheSlotsOfTheirTeam)
{
    struct tCase
    {
        Ekr::s32 mTeam; // -1: no TEAM value
        bool mSlots[3];
    };
    for (const tCase& c : {tCase{-1, {true, true, true}}, tCase{TEAM_NONE, {false, false, true}},
                           tCase{TEAM_1, {false, true, false}}})
    {
        std::map<Ekr::s32, Ekr::s32> values;
        // Leaving the value out is a case of its own, so -1 is never stored on the entity; it only
        // steers this table.
        if (c.mTeam != -1)
        {
            values[tLevelLogic::cEnumTeam] = c.mTeam;
        }
        const auto box = fMakeEntity("box", values);
        const auto child = fMakeEntity("child");
        child->fReparent(box.fGetRawPtr());
        EXPECT_TRUE(fCall("RegisterCameraBox", box.fGetRawPtr())) << c.mTeam;
        for (Ekr::u32 slot = 0; slot < 3; ++slot)
        {
            // Compared with the box of this round, not with null. In the TEAM_NONE round slots 0
            // and 1 were last given the first round's box, which counts as false here.
            EXPECT_EQ(mLevel->fCameraBox(slot) == box.fGetRawPtr(), c.mSlots[slot])
                << c.mTeam << " slot " << slot;
        }
        EXPECT_TRUE(child->fHasAnyGameTag(tLevelLogic::cCameraGameTag)) << "tagged below the box too";
    }
    // A script value that is no entity is refused.
    EXPECT_FALSE(fEval<bool>("level.RegisterCameraBox(5)"));
}

// Each kind of registration has its own ground for refusal, and the script call reports it by
// answering false: no team for an orientation, a missing or too large player id for a hero
// spawner, no name for a named object.
TEST_F(LevelRegistry, TeamOrientationsHeroSpawnersGeneratorsAndNamedObjects)
{
    // Without a TEAM value the orientation changes nothing.
    const auto noTeam = fMakeEntity("noTeam", {}, {1.0f, 2.0f, 3.0f});
    EXPECT_FALSE(fCall("SetTeamOrientation", noTeam.fGetRawPtr()));
    for (Ekr::u32 team = 0; team < 3; ++team)
    {
        EXPECT_EQ(mLevel->fTeamOrientation(team), nullptr);
    }
    const auto team1 = fMakeEntity("team1", {{tLevelLogic::cEnumTeam, TEAM_1}}, {4.0f, 5.0f, 6.0f});
    EXPECT_TRUE(fCall("SetTeamOrientation", team1.fGetRawPtr()));
    // Fatal, because the next line dereferences the result.
    ASSERT_NE(mLevel->fTeamOrientation(1), nullptr);
    EXPECT_EQ(mLevel->fTeamOrientation(1)->fTranslation(), Ekr::Math::tVec3f(4.0f, 5.0f, 6.0f));

    // Hero spawners: PLAYER_ID 8 (or none) is ignored.
    const auto spawner8 = fMakeEntity("s8", {{tLevelLogic::cEnumPlayerId, 8}});
    const auto spawner3 = fMakeEntity("s3", {{tLevelLogic::cEnumPlayerId, 3}});
    const auto spawnerNone = fMakeEntity("sNone");
    EXPECT_FALSE(fCall("RegisterHeroSpawner", spawner8.fGetRawPtr()));
    EXPECT_FALSE(fCall("RegisterHeroSpawner", spawnerNone.fGetRawPtr()));
    EXPECT_TRUE(fCall("RegisterHeroSpawner", spawner3.fGetRawPtr()));
    EXPECT_EQ(mLevel->fHeroSpawner(3), spawner3.fGetRawPtr());
    EXPECT_EQ(mLevel->fHeroSpawner(8), nullptr);

    // A generator registered twice is kept once; a second generator on the same cell is kept
    // but named in a warning.
    const auto generator = fMakeEntity("GenA", {}, {10.7f, 0.0f, -3.2f});
    // Both generators fall on cell (10, -3): 10.7 and 10.1 become 10, -3.2 and -3.9 become -3.
    // Rounding down would give -4 for z. The heights 0 and 4 differ, so the cell depends on x and
    // z alone.
    const auto sameCell = fMakeEntity("GenB", {}, {10.1f, 4.0f, -3.9f});
    {
        // The log must still be empty after the repeated registration, which shows that a
        // duplicate is dropped without a warning. The second entity on the cell then yields the
        // one message looked for, naming the earlier generator first.
        Ekr::tLogCapture capture;
        EXPECT_TRUE(fCall("RegisterGenerator", generator.fGetRawPtr()));
        EXPECT_TRUE(fCall("RegisterGenerator", generator.fGetRawPtr()));
        EXPECT_EQ(mLevel->fGeneratorCount(), 1u);
        EXPECT_EQ(capture.fText(), "");
        EXPECT_TRUE(fCall("RegisterGenerator", sameCell.fGetRawPtr()));
        EXPECT_NE(capture.fText().find("GenA and GenB"), std::string::npos) << capture.fText();
    }
    EXPECT_EQ(mLevel->fGeneratorCount(), 2u);
    // Both generators answer to this cell, and the one registered first is returned.
    EXPECT_EQ(mLevel->fFindGeneratorAt(10, -3), generator.fGetRawPtr()) << "truncated toward zero";

    // Named objects: an unnamed entity is refused; an unknown name gives null.
    const auto unnamed = fMakeEntity(nullptr);
    const auto emptyName = fMakeEntity("");
    EXPECT_FALSE(fCall("RegisterNamedObject", unnamed.fGetRawPtr()));
    EXPECT_FALSE(fCall("RegisterNamedObject", emptyName.fGetRawPtr()));
    EXPECT_TRUE(fCall("RegisterNamedObject", team1.fGetRawPtr()));
    EXPECT_EQ(fEval<std::string>("level.NamedObject(\"team1\").GetName()"), "team1");
    EXPECT_TRUE(fEval<bool>("level.NamedObject(\"nobody\") == null"));
    // A named object that is deleted reads null.
    team1->fDeleteImmediate();
    // The local team1 still holds a reference, so the null comes from the deletion itself and not
    // from the last reference going away.
    EXPECT_EQ(mLevel->fNamedObject(Ekr::tStringPtr("team1")), nullptr);
}

// The size comes from the site a platform hangs below and not from the platform's own value, which
// registration overwrites. Having a BUILD_SITE value at all is what makes a child a platform.
TEST_F(LevelRegistry, BuildSitesFileTheirPlatformsBySize)
{
    const Ekr::s32 buildSite = tLevelLogic::cEnumBuildSite;
    const auto small = fMakeEntity("smallSite");
    const auto large = fMakeEntity("largeSite");
    // Children with a BUILD_SITE value are platforms and take the site's size; others are not.
    const auto smallPad = fMakeEntity("pad", {{buildSite, BUILD_SITE_LARGE}}, {3.9f, 0.0f, -2.5f});
    const auto decoration = fMakeEntity("pad");
    const auto largePad = fMakeEntity("pad", {{buildSite, BUILD_SITE_SMALL}}, {3.2f, 0.0f, -2.1f});
    // The children are attached before the sites register, because registration looks through the
    // children present at that moment.
    smallPad->fReparent(small.fGetRawPtr());
    decoration->fReparent(small.fGetRawPtr());
    largePad->fReparent(large.fGetRawPtr());
    EXPECT_TRUE(fCall("RegisterBuildSiteSmall", small.fGetRawPtr()));
    EXPECT_TRUE(fCall("RegisterBuildSiteLarge", large.fGetRawPtr()));
    // Size 0 counts the small platforms and size 1 the large ones.
    EXPECT_EQ(mLevel->fPlatformCount(0), 1u);
    EXPECT_EQ(mLevel->fPlatformCount(1), 1u);
    EXPECT_EQ(smallPad->fQueryEnumValue(buildSite, -1), BUILD_SITE_SMALL);
    EXPECT_EQ(largePad->fQueryEnumValue(buildSite, -1), BUILD_SITE_LARGE);
    // The second argument is the answer for an entity without the value, so -1 shows that the
    // decoration was given none.
    EXPECT_EQ(decoration->fQueryEnumValue(buildSite, -1), -1);
    // Both platforms share a name and a cell: the large one is found first.
    EXPECT_EQ(mLevel->fPlatformNamed(Ekr::tStringPtr("pad")), largePad.fGetRawPtr());
    EXPECT_EQ(mLevel->fFindBuildSiteAt(3, -2), largePad.fGetRawPtr());
    EXPECT_TRUE(fEval<bool>("level.BuildSiteNamed(\"nothing\") == null"));

    // Controllable units keep the placement they registered with.
    const auto tank = fMakeEntity("tank", {}, {1.0f, 2.0f, 3.0f});
    mLevel->fRegisterControllableUnit(tank.fGetRawPtr());
    // The second registration must not add a second entry: a single unregister further down is
    // enough to make the unit unknown by name.
    mLevel->fRegisterControllableUnit(tank.fGetRawPtr());
    // Moved after registering, so that a stored placement of (1, 2, 3) can be told from the
    // current one at (7, 0, 0).
    tank->fMoveTo({7.0f, 0.0f, 0.0f});
    EXPECT_EQ(mLevel->fFindControllableUnit(Ekr::tStringPtr("tank")), tank.fGetRawPtr());
    ASSERT_NE(mLevel->fControllableUnitPlacement(tank.fGetRawPtr()), nullptr);
    EXPECT_EQ(mLevel->fControllableUnitPlacement(tank.fGetRawPtr())->fTranslation(),
              Ekr::Math::tVec3f(1.0f, 2.0f, 3.0f));
    mLevel->fUnregisterControllableUnit(tank.fGetRawPtr());
    EXPECT_EQ(mLevel->fFindControllableUnit(Ekr::tStringPtr("tank")), nullptr);
}

// Path starts and exit starts treat the waypoint control value differently. A path start with no
// value gets 1 and one holding 0 keeps it; an exit start with no value stays without, and one
// holding 0 is raised to 1.
TEST_F(LevelRegistry, PathStartsTheirWaypointControlAndTrenchLengths)
{
    using Ekr::tPathEntity;
    const Ekr::s32 control = tLevelLogic::cEnumNavMeshWaypointControl;
    const auto bare = fMakeEntity<tPathEntity>("bare");
    const auto bareExit = fMakeEntity<tPathEntity>("bareExit");
    const auto setExit = fMakeEntity<tPathEntity>("setExit", {{control, 0}});
    const auto setPath = fMakeEntity<tPathEntity>("setPath", {{control, 0}});
    EXPECT_TRUE(fCall("RegisterPathStart", bare.fGetRawPtr()));
    // The fallback 2 is neither of the values in play, so reading 2 can only mean that the entity
    // has no value.
    EXPECT_EQ(bare->fQueryEnumValue(control, 2), 1) << "a path start without a value gets 1";
    EXPECT_TRUE(fCall("RegisterPathStart", setPath.fGetRawPtr()));
    EXPECT_EQ(setPath->fQueryEnumValue(control, 2), 0) << "a path start keeps its value";
    EXPECT_TRUE(fCall("RegisterExitGenStart", bareExit.fGetRawPtr()));
    EXPECT_EQ(bareExit->fQueryEnumValue(control, 2), 2) << "an exit start without a value keeps none";
    EXPECT_TRUE(fCall("RegisterExitGenStart", setExit.fGetRawPtr()));
    EXPECT_EQ(setExit->fQueryEnumValue(control, 2), 1);
    // A plain entity is no waypoint.
    const auto plain = fMakeEntity("plain");
    EXPECT_FALSE(fCall("RegisterPathStart", plain.fGetRawPtr()));
    // Two, from bare and setPath: the exit starts are counted in a list of their own, and the
    // refused plain entity left nothing behind.
    EXPECT_EQ(mLevel->fPathStartCount(tLevelLogic::cPathStart), 2u);
    EXPECT_TRUE(fCall("UnregisterPathStart", bare.fGetRawPtr()));
    EXPECT_EQ(mLevel->fPathStartCount(tLevelLogic::cPathStart), 1u);

    // A trench of three points, 3-4-5 and 0-0-12 apart: 5 + 12, measured once.
    const auto a = fMakeEntity<tPathEntity>("a", {}, {0.0f, 0.0f, 0.0f});
    const auto b = fMakeEntity<tPathEntity>("b", {}, {3.0f, 4.0f, 0.0f});
    const auto c = fMakeEntity<tPathEntity>("c", {}, {3.0f, 4.0f, 12.0f});
    // The links are made before the registration, since the length is found by following them from
    // the start point.
    a->fLinkNext(*b);
    b->fLinkNext(*c);
    EXPECT_TRUE(fCall("RegisterTrenchStart", a.fGetRawPtr()));
    EXPECT_FLOAT_EQ(mLevel->fTrenchLength(0), 17.0f);
    // Measured again, the trench would now be 5 + 100 = 105 long. Moving a waypoint after the
    // length has been taken does not change what the level reports.
    c->fMoveTo({3.0f, 4.0f, 100.0f});
    EXPECT_FLOAT_EQ(mLevel->fTrenchLength(0), 17.0f) << "the cached length";
    // An index without a trench answers -1, which no measured length can be. The captain trench
    // registered below fills index 1.
    EXPECT_EQ(mLevel->fTrenchLength(1), -1.0f);
    // A trench that loops back on itself ends where it closes.
    const auto loop = fMakeEntity<tPathEntity>("loop", {}, {0.0f, 0.0f, 0.0f});
    const auto back = fMakeEntity<tPathEntity>("back", {}, {2.0f, 0.0f, 0.0f});
    loop->fLinkNext(*back);
    back->fLinkNext(*loop);
    EXPECT_TRUE(fCall("RegisterCaptainTrenchStart", loop.fGetRawPtr()));
    // Only the leg from loop to back counts. The leg that returns to the start is left out,
    // otherwise the length would be 4, and the walk has to stop there or it would never end.
    EXPECT_FLOAT_EQ(mLevel->fTrenchLength(1), 2.0f);
}

// A launch point serves its own team, and one without a team serves the asking team as well.
// Distance is taken to the edge of a disc of radius 1 around the point, so the nearest edge
// decides. Without a fitting point the answer is null.
TEST_F(LevelRegistry, LaunchPointsByTeam)
{
    Ekr::Math::tMat3f matrix = Ekr::Math::tMat3f::cIdentity;
    EXPECT_EQ(mLevel->fNearestLaunchPoint(0, {0.0f, 0.0f, 0.0f}, &matrix), nullptr);
    const auto enemy = fMakeEntity("enemy", {{tLevelLogic::cEnumTeam, TEAM_1}}, {1.0f, 0.0f, 0.0f});
    EXPECT_TRUE(fCall("RegisterVehicleLaunchPoint", enemy.fGetRawPtr()));
    EXPECT_EQ(mLevel->fNearestLaunchPoint(0, {0.0f, 0.0f, 0.0f}, &matrix), nullptr)
        << "only the other team's";
    const auto far = fMakeEntity("far", {{tLevelLogic::cEnumTeam, TEAM_0}}, {20.0f, 0.0f, 0.0f});
    const auto nearAny = fMakeEntity("nearAny", {}, {-6.0f, 0.0f, 0.0f});
    EXPECT_TRUE(fCall("RegisterVehicleLaunchPoint", far.fGetRawPtr()));
    EXPECT_TRUE(fCall("RegisterVehicleLaunchPoint", nearAny.fGetRawPtr()));
    // From the origin: the far point's disc edge is 19 away, the team-less one's 5.
    EXPECT_EQ(mLevel->fNearestLaunchPoint(0, {0.0f, 0.0f, 0.0f}, &matrix), nearAny.fGetRawPtr());
    // The matrix receives the placement of the point itself, its centre at -6, and not the disc
    // edge at -5 that decided the choice.
    EXPECT_EQ(matrix.fTranslation(), Ekr::Math::tVec3f(-6.0f, 0.0f, 0.0f));
    // Inside a point's unit disc the distance is 0.
    EXPECT_EQ(mLevel->fNearestLaunchPoint(0, {19.5f, 3.0f, 0.5f}), far.fGetRawPtr());
}

// A unit is filed twice: in a list for its team and type, and in one list of all units. A unit of
// type UNIT_TYPE_NONE gets the first entry but not the second, which is why two units give a total
// of one.
TEST_F(LevelRegistry, AliveListsByTeamAndType)
{
    const auto infantry = fMakeUnit("infantry", 1, UNIT_TYPE_INFANTRY);
    const auto none = fMakeUnit("none", 1, UNIT_TYPE_NONE);
    EXPECT_EQ(mLevel->fAliveList(1, UNIT_TYPE_INFANTRY).fCount(), 1u);
    EXPECT_EQ(mLevel->fAliveList(1, UNIT_TYPE_INFANTRY)[0].fGetEntity(), infantry.fGetRawPtr());
    EXPECT_EQ(mLevel->fAliveList(1, UNIT_TYPE_NONE).fCount(), 1u);
    ASSERT_EQ(mLevel->fAllUnits().fCount(), 1u) << "type 0 stays out of the typed list";
    EXPECT_EQ(mLevel->fAllUnits()[0].fGetEntity(), infantry.fGetRawPtr());

    // A weak pointer kept elsewhere reads null once the unit is deleted, and the unit leaves
    // both lists.
    const Ekr::tEntityWeakPtr kept = mLevel->fAliveList(1, UNIT_TYPE_INFANTRY)[0];
    infantry->fDeleteImmediate();
    EXPECT_EQ(kept.fGet(), nullptr);
    EXPECT_EQ(mLevel->fAliveList(1, UNIT_TYPE_INFANTRY).fCount(), 0u);
    EXPECT_EQ(mLevel->fAllUnits().fCount(), 0u);
}

// A boss needs the SPECIAL_LEVEL_OBJECT_BOSS value as well as its unit type. The value brings the
// script hook, the special object count and the bar; when such a boss leaves, units outside team 0
// fall with it, depending on their type.
TEST_F(LevelRegistry, ABossDyingOutsideVersusDestroysTheEnemyArmy)
{
    // The script class has to exist before fSpawnLevel evaluates its constructor, and the counter
    // "bosses" before the hook adds to it.
    ASSERT_TRUE(
        fRun("bosses <- 0;"
             "class BossLevel extends LevelLogic { function OnRegisterBoss(unit) { ::bosses += 1; } }"));
    // From here on mLevel is the second level. The check that it is also the current one matters,
    // because units find their level without being told.
    mLevel = fSpawnLevel("bossLevel", "BossLevel()");
    ASSERT_EQ(tLevelLogic::fCurrent(), mLevel);
    const Ekr::s32 special = tLevelLogic::cEnumSpecialLevelObject;
    ASSERT_TRUE(mBossBars);
    ASSERT_EQ(mLevel->fBossHealthBars(), mBossBars.fGetRawPtr());
    const auto boss = fMakeUnit("boss", 1, UNIT_TYPE_BOSS, {{special, SPECIAL_LEVEL_OBJECT_BOSS}});
    EXPECT_EQ(fEval<int>("bosses"), 1);
    EXPECT_EQ(mLevel->fSpecialObjectCount(), 1u);
    EXPECT_TRUE(tUnitLogic::fFromEntity(boss.fGetRawPtr())->fIsBossWithBar());
    EXPECT_EQ(mBossBars->mCalls, (std::vector<std::string>{"add boss"}));
    // Same team and unit type as the boss, with only the special value missing, so that value
    // alone makes the difference.
    const auto plain = fMakeUnit("plain", 1, UNIT_TYPE_BOSS);
    EXPECT_EQ(mBossBars->mCalls.size(), 1u) << "a boss-typed unit without the boss mark has no bar";

    struct tVictim
    {
        Ekr::s32 mTeam;
        Ekr::s32 mType;
        bool mDestroyed;
    };
    // Spawned units in one row each, with whether the boss takes them along. Team 1 loses heroes,
    // infantry, vehicles, air units and other bosses but keeps turrets and pickups. Infantry of
    // team 0 survives, while infantry of team 2 does not.
    const tVictim victims[] = {
        {1, UNIT_TYPE_HERO, true},    {1, UNIT_TYPE_INFANTRY, true},  {1, UNIT_TYPE_VEHICLE, true},
        {1, UNIT_TYPE_AIR, true},     {1, UNIT_TYPE_BOSS, true},      {1, UNIT_TYPE_TURRET, false},
        {1, UNIT_TYPE_PICKUP, false}, {0, UNIT_TYPE_INFANTRY, false}, {2, UNIT_TYPE_INFANTRY, true},
    };
    // Holds a reference to each unit, so that its state can still be read once the boss's end has
    // destroyed it.
    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> units;
    for (const tVictim& victim : victims)
    {
        units.push_back(fMakeUnit("unit", victim.mTeam, victim.mType));
    }
    // Deleting the boss outright is enough to set off the destruction; no damage has to be dealt
    // first.
    boss->fDeleteImmediate();
    for (size_t i = 0; i < units.size(); ++i)
    {
        EXPECT_EQ(tUnitLogic::fFromEntity(units[i].fGetRawPtr())->fIsDestroyed(), victims[i].mDestroyed)
            << "team " << victims[i].mTeam << " type " << victims[i].mType;
    }
    // Only the last call is compared, so calls recorded between "add boss" and "hide" do not
    // matter here.
    EXPECT_EQ(mBossBars->mCalls.back(), "hide") << "the bars hide as the boss leaves";
}

// The level's boss bars go on the HUD layer "alwaysShow" as it prepares, and are let go, off
// their layer, when play ends: what a boss of a later level shows is that level's.
TEST_F(LevelRegistry, TheBossBarsLiveFromPreparationToTheEndOfPlay)
{
    ASSERT_TRUE(mBossBars);
    const Ekr::tRefCounterPtr<tRecordingBossBars> bars = mBossBars;
    // Drops the fixture's own reference. The exact counts below, 2 during play and 1 after it,
    // hold only if nobody but this test and the level keeps the bars.
    mBossBars.fRelease();
    mLevel->fPrepareLevel();
    EXPECT_EQ(bars->mCalls, (std::vector<std::string>{"layer alwaysShow"}));
    const Ekr::s32 special = tLevelLogic::cEnumSpecialLevelObject;
    const auto boss = fMakeUnit("boss", 1, UNIT_TYPE_BOSS, {{special, SPECIAL_LEVEL_OBJECT_BOSS}});
    // Registering again keeps the boss on the bars once.
    mLevel->fAddToAliveLists(*tUnitLogic::fFromEntity(boss.fGetRawPtr()));
    EXPECT_EQ(bars->mCalls, (std::vector<std::string>{"layer alwaysShow", "add boss"}));
    EXPECT_EQ(bars->fRefCount(), 2) << "this test's and the level's";
    mLevel->fEndPlay();
    EXPECT_EQ(mLevel->fBossHealthBars(), nullptr);
    EXPECT_EQ(bars->fRefCount(), 1);
    const auto later = fMakeUnit("later", 1, UNIT_TYPE_BOSS, {{special, SPECIAL_LEVEL_OBJECT_BOSS}});
    // Still the two calls from before: with its bars released at the end of play, the level has
    // nothing to show a later boss on.
    EXPECT_EQ(bars->mCalls.size(), 2u) << "no bars after play";
}

// Boss spawn points are filed under their name and team ("Gate" of team 1 as Gate_TEAM_1, no
// TEAM value as team 0), asked for teams 0 and 1 only, a later point of a key replacing the
// earlier; the per-team point lists take an entity without TEAM as team 2 and refuse a team
// past 2; blockers and grounds tag their subtree for the camera; turrets are destroyed by team.
TEST_F(LevelRegistry, BossSpawnPointsTeamListsCameraBlockersAndTurretsByTeam)
{
    const auto gate1 = fMakeEntity("Gate", {{tLevelLogic::cEnumTeam, TEAM_1}});
    const auto gate0 = fMakeEntity("Gate");
    // Has the same name and team as gate1, and therefore the same key, Gate_TEAM_1.
    const auto again = fMakeEntity("Gate", {{tLevelLogic::cEnumTeam, TEAM_1}});
    EXPECT_TRUE(fCall("RegisterBossSpawnPt", gate1.fGetRawPtr()));
    EXPECT_TRUE(fCall("RegisterBossSpawnPt", gate0.fGetRawPtr()));
    const Ekr::tStringPtr gate("Gate");
    EXPECT_EQ(mLevel->fBossSpawnPoint(gate, TEAM_1), gate1.fGetRawPtr());
    EXPECT_EQ(mLevel->fBossSpawnPoint(gate, TEAM_0), gate0.fGetRawPtr());
    EXPECT_EQ(mLevel->fBossSpawnPoint(gate, TEAM_NONE), nullptr);
    EXPECT_EQ(mLevel->fBossSpawnPoint(Ekr::tStringPtr("Door"), TEAM_1), nullptr);
    EXPECT_TRUE(fCall("RegisterBossSpawnPt", again.fGetRawPtr()));
    EXPECT_EQ(mLevel->fBossSpawnPoint(gate, TEAM_1), again.fGetRawPtr());

    const auto plain = fMakeEntity("plain");
    // Team 7 lies past the last list, 2. The three calls below must refuse it and not fall back to
    // the list for entities without a team.
    const auto stray = fMakeEntity("stray", {{tLevelLogic::cEnumTeam, 7}});
    for (const char* call : {"AddArtilleryBarragePt", "AddBarrageDropPt", "RegisterToyBoxAlarm"})
    {
        EXPECT_TRUE(fCall(call, plain.fGetRawPtr())) << call;
        EXPECT_FALSE(fCall(call, stray.fGetRawPtr())) << call;
    }

    for (const char* call : {"RegisterCameraBlocker", "RegisterCameraGround"})
    {
        const auto blocker = fMakeEntity("blocker");
        const auto child = fMakeEntity("child");
        // The child has to hang below the blocker before the call, since the tag is handed down
        // during registration.
        child->fReparent(blocker.fGetRawPtr());
        EXPECT_TRUE(fCall(call, blocker.fGetRawPtr())) << call;
        EXPECT_TRUE(blocker->fHasAnyGameTag(tLevelLogic::cCameraGameTag)) << call;
        EXPECT_TRUE(child->fHasAnyGameTag(tLevelLogic::cCameraGameTag)) << call;
    }

    const auto ours = fMakeUnit("ours", 0, UNIT_TYPE_TURRET);
    const auto theirs = fMakeUnit("theirs", 1, UNIT_TYPE_TURRET);
    const auto theirsToo = fMakeUnit("theirsToo", 1, UNIT_TYPE_TURRET);
    // The loop variable points at the counted pointers themselves, so the arrow calls their
    // fGetRawPtr and no reference is added.
    for (const auto* turret : {&ours, &theirs, &theirsToo})
    {
        mLevel->fAddTurret(turret->fGetRawPtr());
    }
    ASSERT_TRUE(fRun("level.DestroyTurretsByTeamIndex(1);"));
    EXPECT_FALSE(tUnitLogic::fFromEntity(ours.fGetRawPtr())->fIsDestroyed());
    EXPECT_TRUE(tUnitLogic::fFromEntity(theirs.fGetRawPtr())->fIsDestroyed());
    EXPECT_TRUE(tUnitLogic::fFromEntity(theirsToo.fGetRawPtr())->fIsDestroyed());
}

// Kill commands destroy outright unless AAACheats_Kill_OnlyDamage is on; then a unit loses 40 of
// its 100 hit points. The commands by side spare turrets, while the one for the selected unit
// takes any type.
TEST_F(LevelRegistry, TheKillCommandsOnlyHurtUnderTheDamageCheat)
{
    const auto friendInfantry = fMakeUnit("friend", 0, UNIT_TYPE_INFANTRY);
    const auto friendTurret = fMakeUnit("turret", 0, UNIT_TYPE_TURRET);
    const auto enemyInfantry = fMakeUnit("enemy", 1, UNIT_TYPE_INFANTRY);
    const auto unit = [](const Ekr::tRefCounterPtr<Ekr::tEntity>& entity)
    { return tUnitLogic::fFromEntity(entity.fGetRawPtr()); };
    // A command is a dev variable that acts when it is set, so setting it from empty text runs it.
    // The fatal check inside leaves only this lambda: with an unknown name the test records the
    // failure and carries on.
    const auto command = [](const char* name)
    {
        Ekr::tDevVarBase* variable = Ekr::tDevMenu::fInstance().fFindVariable(name);
        ASSERT_NE(variable, nullptr) << name;
        variable->fSetFromText("");
    };
    {
        // The setting lasts until the end of the block. The next command runs without it and
        // therefore destroys the enemy outright.
        Ekr::tScopedDevVar onlyDamage("AAACheats_Kill_OnlyDamage", "true");
        command("AAACheats_Kill_FriendlyUnits");
    }
    EXPECT_FLOAT_EQ(unit(friendInfantry)->fHitPoints(), 60.0f) << "100 less 100 / 2.5";
    EXPECT_EQ(unit(friendInfantry)->fLastDamageTeam(), 1) << "on behalf of the other team";
    EXPECT_FALSE(unit(friendInfantry)->fIsDestroyed());
    EXPECT_FLOAT_EQ(unit(friendTurret)->fHitPoints(), 100.0f) << "turrets are spared";
    EXPECT_FLOAT_EQ(unit(enemyInfantry)->fHitPoints(), 100.0f);
    command("AAACheats_Kill_EnemyUnits");
    EXPECT_TRUE(unit(enemyInfantry)->fIsDestroyed());
    // The friend, hurt to 60 before, is still alive after the enemies are killed, so the command
    // picks by side.
    EXPECT_FALSE(unit(friendInfantry)->fIsDestroyed());

    // The selected unit, whatever its type; nothing without a selection.
    command("AAACheats_Kill_ASelectedUnit");
    tFakeLevelServices host(tFakeLevelServices::cOverInstalled);
    // Asked anew whenever a command needs the selection, so the same turret is hit by both runs
    // below.
    host.mSelectedUnit = [&] { return friendTurret.fGetRawPtr(); };
    {
        Ekr::tScopedDevVar onlyDamage("AAACheats_Kill_OnlyDamage", "true");
        command("AAACheats_Kill_ASelectedUnit");
    }
    EXPECT_FLOAT_EQ(unit(friendTurret)->fHitPoints(), 60.0f);
    command("AAACheats_Kill_ASelectedUnit");
    EXPECT_TRUE(unit(friendTurret)->fIsDestroyed());
}

TEST_F(LevelRegistry, DeletingTheLevelEmptiesEveryRegistry)
{
    const auto box = fMakeEntity("box");
    // Taken before any registration. The registries hold counted references, so the count rises
    // with them and must come back to exactly this number once the level is gone.
    const Ekr::s32 before = box->fRefCount();
    EXPECT_TRUE(fCall("RegisterCameraBox", box.fGetRawPtr()));
    EXPECT_TRUE(fCall("RegisterGoalBox", box.fGetRawPtr()));
    EXPECT_TRUE(fCall("RegisterPlayerSpawn", box.fGetRawPtr()));
    EXPECT_EQ(fEval<int>("level.ExtraMode"), 1);
    EXPECT_GT(box->fRefCount(), before);
    mLevel->fOwnerEntity()->fDeleteImmediate();
    EXPECT_EQ(box->fRefCount(), before);
    EXPECT_EQ(mLevel->fGoalBoxCount(), 0u);
    EXPECT_EQ(mLevel->fCameraBox(0), nullptr);
}

// The place of a volume is found by walking up its parents. If a unit is among them the volume
// belongs to that unit, otherwise to the level's own set. A volume two steps below the unit, like
// belowThat, still finds it.
TEST_F(LevelRegistry, TriggerVolumesGoToTheUnitCarryingThemOrToTheLevel)
{
    const auto unit = fMakeUnit("tank", TEAM_0, UNIT_TYPE_VEHICLE);
    const auto inUnit = fMakeEntity("inUnit");
    const auto belowThat = fMakeEntity("belowThat");
    inUnit->fReparent(unit.fGetRawPtr());
    belowThat->fReparent(inUnit.fGetRawPtr());
    const auto loose = fMakeEntity("loose");
    // A level made natively: volumes registered before it spawns wait for its set.
    tLevelLogic* early = new tLevelLogic();
    EXPECT_TRUE(early->fRegisterTriggerVolume(loose.fGetRawPtr()));
    EXPECT_TRUE(early->fRegisterTriggerVolume(belowThat.fGetRawPtr()));
    EXPECT_FALSE(early->fRegisterTriggerVolume(nullptr));
    // The level has no set before it spawns; the two volumes accepted above are merely waiting.
    EXPECT_EQ(early->fTriggerVolumes(), nullptr);

    Ekr::tRefCounterPtr<Ekr::tEntity> owner(new Ekr::tEntity());
    owner->fAcquireLogic(early);
    // Spawning creates the set and sorts the waiting volumes: loose stays with the level,
    // belowThat goes to the tank. Hence a count of one on both sides.
    owner->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    ASSERT_NE(early->fTriggerVolumes(), nullptr);
    EXPECT_EQ(early->fTriggerVolumes()->fOwner(), owner.fGetRawPtr());
    ASSERT_EQ(early->fTriggerVolumes()->fVolumeCount(), 1u);
    EXPECT_EQ(early->fTriggerVolumes()->fVolume(0), loose.fGetRawPtr());
    const tLevelUnit* tank = tLevelUnit::fFromEntity(unit.fGetRawPtr());
    ASSERT_EQ(tank->fTriggerVolumeCount(), 1u);
    EXPECT_EQ(tank->fTriggerVolume(0), belowThat.fGetRawPtr());

    // Once spawned, a volume goes straight to its place; the set steps on the co-render list.
    EXPECT_TRUE(fCall("RegisterTriggerVolume", inUnit.fGetRawPtr()));
    EXPECT_EQ(tank->fTriggerVolumeCount(), 2u);
    EXPECT_EQ(mLevel->fTriggerVolumes()->fVolumeCount(), 0u);
    early->fCoRenderMT(0.25f);
    EXPECT_EQ(early->fTriggerVolumes()->fSteppedTime(), 0.25f);

    // A set whose owner is gone drops its volumes.
    tTriggerVolumeSetPtr set(early->fTriggerVolumes());
    owner->fDeleteImmediate();
    owner.fRelease();
    set->fActST();
    EXPECT_EQ(set->fVolumeCount(), 0u);
}
// A unit that counts the users handed to it.
class tUserCountingUnit : public tUnitLogic
{
public:
    // Both overrides count the call and ignore the user handed over, so the test can pass null and
    // still see which units were reached.
    void fSetViewer(Ekr::tUser*) override { ++mViewers; }
    void fSetUser(Ekr::tUser*) override { ++mUsers; }
    int mViewers = 0;
    int mUsers = 0;
};

TEST_F(LevelRegistry, TheNetworkAndThePlayersHearOfGeneratorsUnitsAndTexts)
{
    // Declared before the fake services, which capture these lists by reference, so the lists are
    // destroyed after the services that write to them.
    std::vector<std::pair<Ekr::tEntity*, bool>> generators;
    std::vector<std::tuple<Ekr::s32, Ekr::tEntity*, bool>> tracked;
    std::vector<Ekr::u32> textPlayers;
    tFakeLevelServices host(tFakeLevelServices::cOverInstalled);
    host.mOnlineGenerator = [&](Ekr::tEntity& generator, bool joins)
    { generators.emplace_back(&generator, joins); };
    host.mTrackControllableUnit = [&](Ekr::s32 slot, Ekr::tEntity& unit, bool turret)
    { tracked.emplace_back(slot, &unit, turret); };
    host.mLocalPlayers = [] { return std::vector<Ekr::u32>{0, 2}; };
    const auto text = fMakeEntity("text");
    host.mSpawnPlayerText = [&](Ekr::u32 player, const tLevelText& spawned) -> Ekr::tEntity*
    {
        EXPECT_EQ(spawned.mText, "+50");
        textPlayers.push_back(player);
        // Player 2 gets no text, to show that a null result is not added to the caller's list.
        return player == 0 ? text.fGetRawPtr() : nullptr;
    };

    // Offline the network hears nothing; online it hears each registration once.
    const auto generator = fMakeEntity("generator");
    EXPECT_TRUE(mLevel->fRegisterGenerator(generator.fGetRawPtr()));
    EXPECT_TRUE(generators.empty());
    // The networked mode is switched on before the second level spawns. The first level has by
    // then registered the generator offline without a notice.
    mMode.fAdd(tGameMode::cNetworked);
    tLevelLogic* online = fSpawnLevel("online", "DevLevel()");
    ASSERT_NE(online, nullptr);
    EXPECT_TRUE(online->fRegisterGenerator(generator.fGetRawPtr()));
    // A repeated registration still answers true but sends no second notice. Unregistering is
    // stricter: the second attempt answers false, again without a notice.
    EXPECT_TRUE(online->fRegisterGenerator(generator.fGetRawPtr()));
    EXPECT_TRUE(online->fUnregisterGenerator(generator.fGetRawPtr()));
    EXPECT_FALSE(online->fUnregisterGenerator(generator.fGetRawPtr()));
    EXPECT_EQ(generators, (std::vector<std::pair<Ekr::tEntity*, bool>>{{generator.fGetRawPtr(), true},
                                                                       {generator.fGetRawPtr(), false}}));

    // Controllable units are tracked by the player of their PLAYER_ID slot (0..7).
    const auto turret = fMakeUnit("turret", TEAM_0, UNIT_TYPE_TURRET, {{tLevelLogic::cEnumPlayerId, 7}});
    const auto tank = fMakeUnit("tank", TEAM_0, UNIT_TYPE_VEHICLE, {{tLevelLogic::cEnumPlayerId, 0}});
    const auto far = fMakeUnit("far", TEAM_0, UNIT_TYPE_VEHICLE, {{tLevelLogic::cEnumPlayerId, 8}});
    const auto none = fMakeUnit("none", TEAM_0, UNIT_TYPE_VEHICLE);
    // The tank comes twice and is reported once. Slot 8 is past the last slot 7 and the last
    // vehicle has no slot, so neither is tracked. The flag in the records is true for the turret
    // alone.
    for (const auto& unit : {turret, tank, far, none, tank})
    {
        mLevel->fRegisterControllableUnit(unit.fGetRawPtr());
    }
    EXPECT_EQ(tracked, (std::vector<std::tuple<Ekr::s32, Ekr::tEntity*, bool>>{
                           {7, turret.fGetRawPtr(), true}, {0, tank.fGetRawPtr(), false}}));

    // Users reach every counted unit; the acting user skips build sites.
    Ekr::tRefCounterPtr<Ekr::tEntity> site(new Ekr::tEntity());
    tUserCountingUnit* siteUnit = new tUserCountingUnit();
    site->fAcquireLogic(siteUnit);
    site->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    Ekr::tRefCounterPtr<Ekr::tEntity> soldier(new Ekr::tEntity());
    tUserCountingUnit* soldierUnit = new tUserCountingUnit();
    soldier->fAcquireLogic(soldierUnit);
    soldier->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    // Registering the entity as a build site is what later keeps the acting user from it; it is
    // registered as a unit all the same, so the viewer does reach it.
    ASSERT_TRUE(mLevel->fRegisterBuildSite(site.fGetRawPtr(), 0));
    mLevel->fRegisterUnit(site.fGetRawPtr());
    mLevel->fRegisterUnit(soldier.fGetRawPtr());
    mLevel->fSetUnitsViewer(nullptr);
    mLevel->fSetUnitsUser(nullptr);
    EXPECT_EQ(siteUnit->mViewers, 1);
    EXPECT_EQ(siteUnit->mUsers, 0);
    EXPECT_EQ(soldierUnit->mViewers, 1);
    EXPECT_EQ(soldierUnit->mUsers, 1);

    // Every local player spawns the text; the texts made are listed.
    Ekr::tGrowableArray<Ekr::tRefCounterPtr<Ekr::tEntity>> made;
    tLevelText floating;
    floating.mText = "+50";
    // The list is optional: the second call spawns for the same players without one. That gives
    // four requests, 0, 2, 0, 2, but a single listed text, the one made for player 0 in the first
    // call.
    mLevel->fSpawnTextForLocalPlayers(floating, &made);
    mLevel->fSpawnTextForLocalPlayers(floating);
    EXPECT_EQ(textPlayers, (std::vector<Ekr::u32>{0, 2, 0, 2}));
    ASSERT_EQ(made.fCount(), 1u);
    EXPECT_EQ(made[0].fGetRawPtr(), text.fGetRawPtr());
    // The logic is taken off its entity first, while "online" still leads there; clearing the name
    // first would lose the way to it.
    fRun("online.OwnerEntity.Logic = null; online = null;");
}
// Records the shapes drawn, with their colours.
class tRecordingDraw : public Ekr::tDebugDraw
{
public:
    // Boxes and spheres keep only their centre and colour, and lines only their ends, so sizes and
    // line colours are not tested.
    void fAddShapeRenderable(const Ekr::Math::tObbf& box, const Ekr::Math::tVec4f& colour) override
    {
        mBoxes.emplace_back(box.mCenter, colour);
    }
    void fAddSphere(const Ekr::Math::tSpheref& sphere, const Ekr::Math::tVec4f& colour) override
    {
        mSpheres.emplace_back(sphere.mCenter, colour);
    }
    void fAddLine(const Ekr::Math::tVec3f& from, const Ekr::Math::tVec3f& to,
                  const Ekr::Math::tVec4f&) override
    {
        mLines.emplace_back(from, to);
    }
    std::vector<std::pair<Ekr::Math::tVec3f, Ekr::Math::tVec4f>> mBoxes;
    std::vector<std::pair<Ekr::Math::tVec3f, Ekr::Math::tVec4f>> mSpheres;
    std::vector<std::pair<Ekr::Math::tVec3f, Ekr::Math::tVec3f>> mLines;
};

TEST_F(LevelRegistry, DebugDrawingShowsLaunchPointsAndEveryPathOnce)
{
    tRecordingDraw draw;
    // The drawing instance is global and points at a local object, so it has to be reset to null
    // before the test returns.
    Ekr::tDebugDraw::fSetInstance(&draw);
    Ekr::Math::tVec3f menu(0.0f, 0.0f, 0.0f);
    // The fake menu reads this and the position by reference, so changing them between two fActST
    // calls opens, closes or moves the menu.
    bool menuOpen = true;
    tFakeLevelServices host(tFakeLevelServices::cOverInstalled);
    host.mRadialMenuPosition = [&](Ekr::Math::tVec3f& at)
    {
        at = menu;
        return menuOpen;
    };
    const auto enemy = fMakeEntity("enemy", {{tLevelLogic::cEnumTeam, TEAM_1}}, {1.0f, 0.0f, 0.0f});
    const auto mine = fMakeEntity("mine", {}, {-6.0f, 0.0f, 0.0f});
    mLevel->fRegisterVehicleLaunchPoint(enemy.fGetRawPtr());
    mLevel->fRegisterVehicleLaunchPoint(mine.fGetRawPtr());
    const Ekr::Math::tVec4f red(1.0f, 0.0f, 0.0f, 0.3f);
    const Ekr::Math::tVec4f green(0.0f, 1.0f, 0.0f, 0.3f);
    {
        Ekr::tScopedDevVar on("Gameplay_LaunchBox_RenderPoints", "1");
        // With the menu open at the origin, the enemy's point is closer but belongs to team 1. The
        // point at -6 is therefore chosen, drawn green and marked with a sphere. Once the menu is
        // closed nothing is chosen: both boxes are red and no sphere is added.
        mLevel->fActST(0.0f);
        menuOpen = false;
        mLevel->fActST(0.0f);
    }
    // The dev variable is back to its old value here, so this call must add nothing to the four
    // boxes expected below.
    mLevel->fActST(0.0f); // switched off
    using tShapes = std::vector<std::pair<Ekr::Math::tVec3f, Ekr::Math::tVec4f>>;
    // The team-less point is the primary player's nearest: its disc edge (-5, 0, 0) is marked.
    EXPECT_EQ(draw.mBoxes, (tShapes{{{1.0f, 0.0f, 0.0f}, red},
                                    {{-6.0f, 0.0f, 0.0f}, green},
                                    {{1.0f, 0.0f, 0.0f}, red},
                                    {{-6.0f, 0.0f, 0.0f}, red}}));
    EXPECT_EQ(draw.mSpheres, (tShapes{{{-5.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.8f, 1.0f}}}));

    // A path start whose path loops back, and an exit start joining it: each waypoint once.
    draw.mSpheres.clear();
    const auto a = fMakeEntity<Ekr::tPathEntity>("a", {}, {0.0f, 0.0f, 0.0f});
    const auto b = fMakeEntity<Ekr::tPathEntity>("b", {}, {1.0f, 0.0f, 0.0f});
    const auto c = fMakeEntity<Ekr::tPathEntity>("c", {}, {2.0f, 0.0f, 0.0f});
    a->fLinkNext(*b);
    b->fLinkNext(*c);
    c->fLinkNext(*a);
    mLevel->fRegisterPathStart(a.fGetRawPtr(), tLevelLogic::cPathStart);
    mLevel->fRegisterPathStart(c.fGetRawPtr(), tLevelLogic::cExitGenStart);
    mLevel->fRegisterPathStart(b.fGetRawPtr(), tLevelLogic::cFlightPathStart); // not drawn
    {
        Ekr::tScopedDevVar on("Debug_Paths_Render", "true");
        // Paths are drawn from fThinkST, launch points from fActST.
        mLevel->fThinkST(0.0f);
    }
    // Three waypoints and three legs, a to b, b to c and c to a, although c is also an exit start.
    // The lines were not cleared before, so the launch point drawing adds none.
    EXPECT_EQ(draw.mSpheres.size(), 3u);
    EXPECT_EQ(draw.mLines.size(), 3u);
    for (const auto& [centre, colour] : draw.mSpheres)
    {
        EXPECT_EQ(colour, Ekr::Math::tVec4f(1.0f, 0.54f, 0.24f, 0.1f)) << centre.x;
    }
    Ekr::tDebugDraw::fSetInstance(nullptr);
}
TEST_F(LevelRegistry, RespawningPlacesTheSceneDefinitionAgainUnderTheParent)
{
    // The shape entity definition has to be known before the scene image that uses it is loaded
    // and spawned.
    Ekr::fRegisterShapeEntityDef();
    Ekr::Math::tMat3f placement = Ekr::Math::tMat3f::cIdentity;
    placement.fSetTranslation(Ekr::Math::tVec3f(3.0f, 0.0f, 0.0f));
    // The image is loaded in place: the scene below is a view into these bytes, so they must stay
    // until the file is unloaded at the end.
    Ekr::lip::OwnedImage image(Ekr::ShapeTest::fShapeSceneImage(
                                   {Ekr::ShapeTest::tDefSpec(Ekr::SHAPE_ENTITY_BOX, 0xFFFF, 0, placement)})
                                   .mBytes);
    Ekr::tPinList pins;
    ASSERT_EQ(Ekr::fLoadInPlaceFile(image.fData(), image.fSize(), Ekr::lip::cSceneGraphFileType, pins),
              Ekr::lip::tLoadResult::cOk);
    const auto& scene = *reinterpret_cast<const Ekr::lip::tSceneGraphFile*>(image.fData());
    const auto parent = fMakeEntity("parent", {}, {10.0f, 0.0f, 0.0f});
    const Ekr::tSpawnContext context;
    Ekr::fSpawn(*scene.mObjects[0].get(), Ekr::tSpawnRequest{parent.fGetRawPtr(), &context, nullptr});
    // The parent's child is looked for only after this tick.
    mSceneGraph->fTick(1.0f / 30.0f);
    ASSERT_EQ(parent->fChildCount(), 1u);
    // Held by a counted pointer, because respawning deletes the entity while the test still
    // compares it with the new one.
    const Ekr::tRefCounterPtr<Ekr::tEntity> old(parent->fChild(0));
    EXPECT_EQ(old->fGetPosition(), Ekr::Math::tVec3f(13.0f, 0.0f, 0.0f));
    old->fSetName(Ekr::tStringPtr("crate"));
    ASSERT_TRUE(fCall("RegisterNamedObject", old.fGetRawPtr()));
    old->fMoveTo(Ekr::Math::tVec3f(50.0f, 0.0f, 0.0f)); // knocked away

    fVm().fRootTable().fSetInstance("arg", old.fGetRawPtr());
    ASSERT_TRUE(fRun("made <- level.RespawnEntity(arg);"));
    Ekr::tEntity* made = Ekr::fScriptInstancePointer<Ekr::tEntity>(fVm().fRootTable().fGetSlot("made"));
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, old.fGetRawPtr());
    EXPECT_NE(Ekr::fLogicCast<Ekr::tShapeEntity>(made), nullptr);
    EXPECT_EQ(made->fParent(), parent.fGetRawPtr());
    // The definition's offset 3 below the parent at 10 gives 13. The 50 to which the old entity
    // was moved plays no part.
    EXPECT_EQ(made->fGetPosition(), Ekr::Math::tVec3f(13.0f, 0.0f, 0.0f)) << "placed as the scene placed it";
    EXPECT_TRUE(old->fIsDeletedOrQueued());
    // The definition names nothing: the old name is gone and the new entity is not filed.
    EXPECT_EQ(mLevel->fNamedObject(Ekr::tStringPtr("crate")), nullptr);

    // An entity the scene did not place, and no entity, respawn nothing.
    const auto plain = fMakeEntity("plain");
    EXPECT_EQ(mLevel->fRespawnEntity(plain.fGetRawPtr()), nullptr);
    EXPECT_FALSE(plain->fIsDeletedOrQueued());
    EXPECT_EQ(mLevel->fRespawnEntity(nullptr), nullptr);
    // Script lets go of the new entity, then the root's children are cleared and a tick runs, all
    // before the unload, since the spawned entities come from a definition inside the image.
    fRun("made <- null;");
    mSceneGraph->fRootEntity().fClearChildren();
    mSceneGraph->fTick(1.0f / 30.0f);
    Ekr::fUnloadInPlaceFile(const_cast<Ekr::lip::tSceneGraphFile&>(scene).base, pins);
}
TEST_F(LevelRegistry, TheReplicaTheQuitAndThePurchaseHooks)
{
    std::vector<std::string> replica;
    bool active = false;
    std::vector<std::pair<Ekr::s32, Ekr::s32>> ends;
    int saves = 0;
    std::vector<Ekr::tEntity*> synced;
    tFakeLevelServices host(tFakeLevelServices::cOverInstalled);
    // Reads the local flag at every question, so the test can turn the replica on between two
    // preparations of the same level.
    host.mReplicaActive = [&] { return active; };
    host.mReplicaRegister = [&](Ekr::tEntity& entity) { replica.push_back(entity.fGetName()); };
    host.mEndMatch = [&](Ekr::s32 reason, Ekr::s32 outcome) { ends.emplace_back(reason, outcome); };
    host.mSaveProfiles = [&] { ++saves; };
    host.mSyncBreakableUnit = [&](Ekr::tEntity& unit) { synced.push_back(&unit); };

    // Goal boxes, then large platforms, then small ones, whatever the registration order.
    const auto small = fMakeEntity("smallSite");
    const auto smallPad = fMakeEntity("smallPad", {{tLevelLogic::cEnumBuildSite, 0}});
    smallPad->fReparent(small.fGetRawPtr());
    const auto large = fMakeEntity("largeSite");
    const auto largePad = fMakeEntity("largePad", {{tLevelLogic::cEnumBuildSite, 0}});
    largePad->fReparent(large.fGetRawPtr());
    const auto goal = fMakeEntity("goal");
    // Registered in exactly the reverse of the expected order, so the names recorded below cannot
    // come out right by following the registrations.
    ASSERT_TRUE(mLevel->fRegisterBuildSite(small.fGetRawPtr(), 0));
    ASSERT_TRUE(mLevel->fRegisterBuildSite(large.fGetRawPtr(), 1));
    ASSERT_TRUE(mLevel->fRegisterGoalBox(goal.fGetRawPtr()));
    mLevel->fPrepareLevel();
    EXPECT_TRUE(replica.empty()) << "offline the replica is not active";
    active = true;
    mLevel->fPrepareLevel();
    EXPECT_EQ(replica, (std::vector<std::string>{"goal", "largePad", "smallPad"}));

    // Quitting ends the match as quit and saves the profiles, once the match has not ended.
    const tLevelPresentation& figures = mLevel->fPresentation();
    mLevel->fAddUnitsSpawned(2);
    mLevel->fAddUnitsKilled(1);
    mLevel->fQuitMatch();
    // Set by hand, because the fake that receives the end of the match only records it. The second
    // quit must then do nothing, leaving one recorded end and one save.
    mLevel->mMatchEnded = 1;
    mLevel->fQuitMatch();
    EXPECT_EQ(ends, (std::vector<std::pair<Ekr::s32, Ekr::s32>>{{1, 2}}));
    EXPECT_EQ(saves, 1);
    // The match's figures stop at its end: a wave unit spawned or killed behind its results is
    // none of its own.
    mLevel->fAddUnitsSpawned(1);
    mLevel->fAddUnitsKilled(1);
    EXPECT_EQ(figures.mUnitsSpawned, 2);
    EXPECT_EQ(figures.mUnitsKilled, 1);

    // Only a unit is handed to the network.
    const auto breakable = fMakeUnit("breakable", TEAM_NONE, UNIT_TYPE_LIGHT_PROP);
    const auto plain = fMakeEntity("plain");
    EXPECT_TRUE(fCall("RegisterBreakableUnitForSync", breakable.fGetRawPtr()));
    EXPECT_FALSE(fCall("RegisterBreakableUnitForSync", plain.fGetRawPtr()));
    EXPECT_EQ(synced, std::vector<Ekr::tEntity*>{breakable.fGetRawPtr()});

    // A bought platform reaches the script.
    ASSERT_TRUE(fRun("class ShopLevel extends DevLevel { function PlatformPurchased(site) {"
                     " ::bought <- site.GetName(); } }"));
    tLevelLogic* shop = fSpawnLevel("shop", "ShopLevel()");
    ASSERT_NE(shop, nullptr);
    shop->fOnPlatformPurchased(smallPad.fGetRawPtr());
    EXPECT_EQ(fEval<std::string>("bought"), "smallPad");
    // Nothing is checked after this call: a level whose script lacks the hook just has to get
    // through it.
    mLevel->fOnPlatformPurchased(smallPad.fGetRawPtr()); // a script without the hook
    fRun("shop.OwnerEntity.Logic = null; shop = null;");
}
} // namespace
} // namespace Gav
