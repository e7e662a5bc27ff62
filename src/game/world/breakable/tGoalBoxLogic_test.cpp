/*
 * Spawns goal boxes into a test level and checks zone containment, the handing out of path ends,
 * shared hit points, enemy arrivals, the end of the match and the entered tint. The plain fixture
 * places boxes by hand, while the arrivals fixture adds unit tables, two local players on opposing
 * teams and recorders for sound, HUD and match calls. Tests drive the box through its own methods
 * or through the level, then read back state and recorded calls. Boxes must be registered with the
 * level before it can share hit points or assign path ends, and starts must be registered before
 * play begins.
 */
#include "game/world/breakable/tGoalBoxLogic.hpp"
#include "game/world/path/tWaypointLogic.hpp"

#include "game/level/tLevelLogicTestVm_test.hpp"
#include "game/level/tTestUnitTables_test.hpp"
#include "game/unit/tFakeUnitServices_test.hpp"
#include "game/level/services/tFakeLevelServices_test.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/scene/shapes/tBoxEntity.hpp"
#include "engine/ui/tFuiDataStore.hpp"
#include "engine/scene/world/tPathEntity.hpp"
#include "engine/scene/world/tRenderableEntity.hpp"

#include <gtest/gtest.h>

#include <string>

namespace Gav
{
namespace
{
using Ekr::Math::tVec3f;

// Holds a spawned level plus owning references to each entity the helpers make, so the raw
// pointers they return stay usable for the whole test.
class GoalBox : public tLevelLogicTestVm
{
protected:
    void SetUp() override
    {
        tLevelLogicTestVm::SetUp();
        mLevel = fSpawnLevel("level", "DevLevel()");
        ASSERT_NE(mLevel, nullptr);
    }

    // A goal box of the team at the origin with a zone child over the box.
    tGoalBoxLogic* fMakeGoalBox(const char* name, Ekr::s32 team, const tVec3f& zoneMin, const tVec3f& zoneMax)
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        entity->fSetName(Ekr::tStringPtr(name));
        // A minimum above the maximum on x asks for a box without a zone: passing 1 and 0 skips
        // the child, since 1 <= 0 is false.
        if (zoneMin.x <= zoneMax.x)
        {
            fAddChild(*entity, new Ekr::tBoxEntity(Ekr::Math::tAabbf(zoneMin, zoneMax), false), "zone");
        }
        tGoalBoxLogic* goalBox = new tGoalBoxLogic();
        goalBox->fSetTeam(team);
        goalBox->fSetUnitType(UNIT_TYPE_TOY_BOX);
        entity->fAcquireLogic(goalBox);
        // Spawning comes last because the logic looks for its zone among the direct children at
        // spawn; a zone added later would not be found by that search.
        entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        mKept.push_back(entity);
        return goalBox;
    }

    // Takes over a freshly allocated child. The local reference keeps it alive until the parent
    // holds it, so the returned raw pointer is good only while the child stays attached.
    static Ekr::tEntity* fAddChild(Ekr::tEntity& parent, Ekr::tEntity* child, const char* name)
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> kept(child);
        child->fSetName(Ekr::tStringPtr(name));
        child->fReparent(&parent);
        return child;
    }

    // Makes a path point without waypoint logic. Tests that check accessibility attach a
    // tWaypointLogic themselves; without one, only the box's own open flag can be observed.
    Ekr::tPathEntity* fWaypoint(const char* name, const tVec3f& position, Ekr::u32 tags = 0)
    {
        auto point = fMakeEntity<Ekr::tPathEntity>(name, {}, position);
        point->fAddGameTags(tags);
        mPoints.push_back(point);
        return point.fGetRawPtr();
    }

    tLevelLogic* mLevel = nullptr;
    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mKept;
    std::vector<Ekr::tRefCounterPtr<Ekr::tPathEntity>> mPoints;
};

// Tag on a path start that demands a goal. Starts 1 and 2 below both end at x = 20, outside the
// zones, yet only the tagged one is invalid.
constexpr Ekr::u32 cGoalPath = 0x20000;
// Tag on a waypoint further along. It marks the start as flagged only if the walk reaches that
// waypoint, which depends on the order of the links.
constexpr Ekr::u32 cFlagged = 0x80;

TEST_F(GoalBox, TheLaterZoneChildWinsAndItsFacesCountAsInside)
{
    // Built by hand because fMakeGoalBox adds at most one zone child, and this case needs two.
    Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
    fAddChild(*entity, new Ekr::tBoxEntity(Ekr::Math::tAabbf(tVec3f(-1.0f), tVec3f(1.0f)), false), "zone");
    Ekr::tEntity* later = fAddChild(
        *entity,
        new Ekr::tBoxEntity(Ekr::Math::tAabbf(tVec3f(4.0f, 0.0f, -1.0f), tVec3f(6.0f, 2.0f, 1.0f)), false),
        "zone");
    // Last in order and large enough to hold the origin, so a looser name match would pick it and
    // turn the origin check below true.
    fAddChild(*entity, new Ekr::tBoxEntity(Ekr::Math::tAabbf(tVec3f(-9.0f), tVec3f(9.0f)), false), "notzone");
    tGoalBoxLogic* goalBox = new tGoalBoxLogic();
    entity->fAcquireLogic(goalBox);
    entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());

    EXPECT_EQ(goalBox->fZone(), later);
    EXPECT_TRUE(goalBox->fZoneContains(tVec3f(6.0f, 2.0f, 1.0f)));  // a corner
    EXPECT_TRUE(goalBox->fZoneContains(tVec3f(4.0f, 1.0f, 0.0f)));  // a face
    EXPECT_FALSE(goalBox->fZoneContains(tVec3f(0.0f, 0.0f, 0.0f))); // only in the earlier zone
    EXPECT_FALSE(goalBox->fZoneContains(tVec3f(6.01f, 1.0f, 0.0f)));
    EXPECT_EQ(goalBox->fHealthUIRefreshes(), 1u);

    // Without a zone nothing is inside.
    tGoalBoxLogic* bare = fMakeGoalBox("bare", TEAM_0, tVec3f(1.0f), tVec3f(0.0f));
    EXPECT_EQ(bare->fZone(), nullptr);
    EXPECT_FALSE(bare->fZoneContains(tVec3f(0.0f)));
}

TEST_F(GoalBox, PathsEndingInAZoneAreHandedToTheFirstGoalBoxThatHoldsThem)
{
    // The zones overlap for x from 5.5 to 6, so an end at 5.8 lies in both and only the order of
    // registration decides who receives it.
    tGoalBoxLogic* first =
        fMakeGoalBox("first", TEAM_0, tVec3f(4.0f, -1.0f, -1.0f), tVec3f(6.0f, 1.0f, 1.0f));
    tGoalBoxLogic* second =
        fMakeGoalBox("second", TEAM_0, tVec3f(5.5f, -1.0f, -1.0f), tVec3f(11.0f, 1.0f, 1.0f));
    ASSERT_TRUE(mLevel->fRegisterGoalBox(first->fOwnerEntity()));
    ASSERT_TRUE(mLevel->fRegisterGoalBox(second->fOwnerEntity()));
    EXPECT_EQ(first->fHealthUIRefreshes(), 2u); // spawn, then registration

    // 0: ends where both zones overlap; 1: ends nowhere; 2: ends nowhere but needs no goal;
    // 3: its first branch reaches the second box, so the flagged second branch is never walked;
    // 4: the flagged branch comes first and ends nowhere, the second reaches the first box.
    Ekr::tPathEntity* starts[5];
    starts[0] = fWaypoint("s0", tVec3f(0.0f), cGoalPath);
    Ekr::tPathEntity* middle = fWaypoint("s0a", tVec3f(2.0f, 0.0f, 0.0f));
    starts[0]->fLinkNext(*middle);
    Ekr::tPathEntity* overlapEnd = fWaypoint("s0end", tVec3f(5.8f, 0.0f, 0.0f));
    middle->fLinkNext(*overlapEnd);
    starts[1] = fWaypoint("s1", tVec3f(0.0f), cGoalPath);
    starts[1]->fLinkNext(*fWaypoint("s1end", tVec3f(20.0f, 0.0f, 0.0f)));
    starts[2] = fWaypoint("s2", tVec3f(0.0f));
    starts[2]->fLinkNext(*fWaypoint("s2end", tVec3f(20.0f, 0.0f, 0.0f)));
    starts[3] = fWaypoint("s3", tVec3f(0.0f), cGoalPath);
    // x = 10 lies only in the second zone (5.5 to 11), so this end cannot go to the first box.
    Ekr::tPathEntity* secondEnd = fWaypoint("s3end", tVec3f(10.0f, 0.0f, 0.0f));
    starts[3]->fLinkNext(*secondEnd);
    starts[3]->fLinkNext(*fWaypoint("s3flagged", tVec3f(30.0f, 0.0f, 0.0f), cFlagged));
    starts[4] = fWaypoint("s4", tVec3f(0.0f), cGoalPath);
    starts[4]->fLinkNext(*fWaypoint("s4flagged", tVec3f(30.0f, 0.0f, 0.0f), cFlagged));
    // x = 4.5 lies only in the first zone (4 to 6), so the walk must go past the flagged dead end
    // to find it.
    Ekr::tPathEntity* firstEnd = fWaypoint("s4end", tVec3f(4.5f, 0.0f, 0.0f));
    starts[4]->fLinkNext(*firstEnd);
    for (Ekr::tPathEntity* start : starts)
    {
        ASSERT_TRUE(mLevel->fRegisterPathStart(start, tLevelLogic::cPathStart));
    }

    // Beginning play is what resolves the paths, so both boxes and all five starts have to be
    // registered by now.
    mLevel->fBeginPlay();
    const bool valid[] = {true, false, true, true, true};
    const bool flagged[] = {false, false, false, false, true};
    for (Ekr::u32 i = 0; i < 5; ++i)
    {
        EXPECT_EQ(mLevel->fPathStartValid(i), valid[i]) << i;
        EXPECT_EQ(mLevel->fPathStartFlagged(i), flagged[i]) << i;
    }
    // Ends arrive in the order of their starts: start 0 gives the first entry and start 4 the
    // second.
    ASSERT_EQ(first->fPathPointCount(), 2u);
    EXPECT_EQ(first->fPathPoint(0), overlapEnd);
    EXPECT_EQ(first->fPathPoint(1), firstEnd);
    ASSERT_EQ(second->fPathPointCount(), 1u);
    EXPECT_EQ(second->fPathPoint(0), secondEnd);
}

TEST_F(GoalBox, DeactivatingClosesThePathEndsAndActivatingOpensThem)
{
    tGoalBoxLogic* goalBox = fMakeGoalBox("box", TEAM_0, tVec3f(-1.0f), tVec3f(1.0f));
    // The box is never registered here; the points are handed to it directly, which keeps the
    // level's path walk out of the test.
    goalBox->fAddPathPoint(fWaypoint("a", tVec3f(0.0f)));
    goalBox->fAddPathPoint(goalBox->fOwnerEntity()); // no waypoint: ignored
    EXPECT_EQ(goalBox->fPathPointCount(), 1u);
    // The box starts out active, so this repeats the current value and must leave the point open.
    goalBox->fSetActive(1);
    EXPECT_TRUE(goalBox->fPathPointOpen(0));

    goalBox->fSetActive(0);
    goalBox->fAddPathPoint(fWaypoint("b", tVec3f(0.0f)));
    EXPECT_FALSE(goalBox->fPathPointOpen(0));
    EXPECT_FALSE(goalBox->fPathPointOpen(1)); // closed as it came
    goalBox->fSetActive(1);
    EXPECT_TRUE(goalBox->fPathPointOpen(0));
    EXPECT_TRUE(goalBox->fPathPointOpen(1));
    EXPECT_EQ(goalBox->fIsActive(), 1);

    // A waypoint attached while the box is inactive closes at once; activating opens it.
    goalBox->fSetActive(0);
    Ekr::tPathEntity* late = fWaypoint("late", tVec3f(0.0f));
    // The logic is attached before the point is handed over, because closing at once needs a
    // waypoint to act on.
    late->fAcquireLogic(new tWaypointLogic());
    goalBox->fAddPathPoint(late);
    EXPECT_EQ(tWaypointLogic::fFromEntity(late)->fAccessible(), 0);
    goalBox->fSetActive(1);
    EXPECT_EQ(tWaypointLogic::fFromEntity(late)->fAccessible(), 1);

    // A path end with a waypoint closes for the units, with the single track leading to it.
    Ekr::tPathEntity* before = fWaypoint("before", tVec3f(0.0f, 0.0f, -5.0f));
    Ekr::tPathEntity* end = fWaypoint("end", tVec3f(0.0f));
    before->fAcquireLogic(new tWaypointLogic());
    end->fAcquireLogic(new tWaypointLogic());
    // The link makes the earlier point a single track into the end, so closing has to travel
    // backwards from the end to reach it.
    before->fLinkNext(*end);
    goalBox->fAddPathPoint(end);
    goalBox->fSetActive(0);
    EXPECT_EQ(tWaypointLogic::fFromEntity(end)->fAccessible(), 0);
    EXPECT_EQ(tWaypointLogic::fFromEntity(before)->fAccessible(), 0);
    goalBox->fSetActive(1);
    EXPECT_EQ(tWaypointLogic::fFromEntity(before)->fAccessible(), 1);
}

TEST_F(GoalBox, ATeamsGoalBoxesShareHitPointsAndTheQueriesReadThem)
{
    tGoalBoxLogic* hurt = fMakeGoalBox("hurt", TEAM_0, tVec3f(-1.0f), tVec3f(1.0f));
    tGoalBoxLogic* mate = fMakeGoalBox("mate", TEAM_0, tVec3f(-1.0f), tVec3f(1.0f));
    tGoalBoxLogic* enemy = fMakeGoalBox("enemy", TEAM_1, tVec3f(-1.0f), tVec3f(1.0f));
    for (tGoalBoxLogic* box : {hurt, mate, enemy})
    {
        box->fSetHitPoints(100.0f);
        ASSERT_TRUE(mLevel->fRegisterGoalBox(box->fOwnerEntity()));
    }
    EXPECT_EQ(mLevel->fMaxToyBoxHitPoints(TEAM_NONE), 100.0f); // no goal box of that team
    EXPECT_EQ(mLevel->fToyBoxHitPoints(TEAM_NONE), 0.0f);
    EXPECT_EQ(mLevel->fToyBoxHealthPercent(TEAM_NONE), 0.0f);

    // Setting hit points directly shares nothing, so the test asks the level to share. That
    // isolates the sharing from the damage handling that normally starts it.
    hurt->fSetHitPoints(61.2f);
    mLevel->fShareGoalBoxHitPoints(hurt->fOwnerEntity());
    EXPECT_EQ(mate->fHitPoints(), 61.2f);
    // No frame has run since the flash started, so the full duration is still left.
    EXPECT_EQ(mate->fEnteredTintLeft(), 3.0f);
    EXPECT_EQ(hurt->fEnteredTintLeft(), 0.0f); // the hurt one does not flash here
    EXPECT_EQ(enemy->fHitPoints(), 100.0f);
    EXPECT_EQ(enemy->fEnteredTintLeft(), 0.0f);

    // Makes the two boxes differ, at 61.2 and 40.5. The query takes 61.2 and rounds it up to 62; a
    // sum or the latest value would give another number.
    mate->fSetHitPoints(40.5f);
    EXPECT_EQ(mLevel->fToyBoxHitPoints(TEAM_0), 62.0f); // the largest, rounded up
    EXPECT_EQ(mLevel->fToyBoxHitPoints(TEAM_1), 100.0f);

    // The UI asks the same through the level's data-store class.
    const Ekr::tDataStoreObject level{
        mLevel, Ekr::tFuiDataStore::fInstance().fFindClass(tLevelLogic::cDataStoreName)};
    Ekr::tDataStoreResult result;
    ASSERT_TRUE(Ekr::tFuiDataStore::fExecute(level, "GetToyBoxHitPoints", {TEAM_0}, result));
    EXPECT_EQ(result.mInt, 62);
    ASSERT_TRUE(Ekr::tFuiDataStore::fExecute(level, "GetMaxToyBoxHitPoints", {TEAM_NONE}, result));
    EXPECT_EQ(result.mInt, 100);
}

// Units with rows: the goal box (100 hit points), the raider (goal damage 30 in column 53) and
// the scout (a row of 20 columns: no goal damage).
std::string fArrivalUnits()
{
    // Header and rows are generated together from columns 0 to 53, so a cell's position always
    // equals its column number. Column 5 is marked :s, the others :n.
    std::string header = "[table DEFAULT]\nrow";
    for (Ekr::s32 c = 0; c <= 53; ++c)
    {
        header += " | c" + std::to_string(c) + (c == 5 ? ":s" : ":n");
    }
    const auto row = [](const char* name, const char* type, const char* hitPoints, const char* goalDamage)
    {
        std::string text = std::string("\n") + name;
        // Unused columns still get an empty cell. Leaving them out would shift the hit points away
        // from column 18 and the goal damage away from column 53.
        for (Ekr::s32 c = 0; c <= 53; ++c)
        {
            text += " | ";
            text += c == 5 ? type : c == 18 ? hitPoints : c == 53 ? goalDamage : "";
        }
        return text;
    };
    return header + row("BOX", "TOY_BOX", "100", "") + row("RAIDER", "INFANTRY", "10", "30") +
           row("SCOUT", "INFANTRY", "10", "") + "\n";
}

// Adds what a real arrival needs: rows that supply hit points and goal damage, and local players
// on both sides so that each team's display calls can be told apart.
class GoalBoxArrivals : public GoalBox, public tTestUnitTables
{
protected:
    void SetUp() override
    {
        GoalBox::SetUp();
        ASSERT_TRUE(fLoad(fArrivalUnits().c_str()));
        mUnitHost.mUnitTables = [this] { return &mTables; };
        // The unit services and the level services each have their own team look-up. Both must
        // give the same answer, or damage handling and HUD messages would disagree about who is on
        // which team.
        mUnitHost.mPlayerTeam = [](Ekr::s32 player) { return player == 0 ? TEAM_0 : TEAM_1; };
        mLevelPlayers.mLocalPlayers = [] { return std::vector<Ekr::u32>{0, 1}; };
        mLevelPlayers.mPlayerTeam = [](Ekr::u32 player) { return player == 0 ? TEAM_0 : TEAM_1; };
        mLevelPlayers.mMatch = &mMatch;
        mPlayerCount = 2;
    }
    void TearDown() override
    {
        // The kept references and the scene's children go before the tables are unloaded, so units
        // set up from those rows are released while the rows still exist.
        mKept.clear();
        mSceneGraph->fRootEntity().fClearChildren();
        fUnload();
        GoalBox::TearDown();
    }

    // Unlike fMakeGoalBox this names the row "BOX", which supplies the 100 hit points, and
    // registers the box with whatever mLevel currently points to.
    tGoalBoxLogic* fBox(const char* name, Ekr::s32 team)
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        entity->fSetName(Ekr::tStringPtr(name));
        fAddChild(*entity, new Ekr::tBoxEntity(Ekr::Math::tAabbf(tVec3f(-1.0f), tVec3f(1.0f)), false),
                  "zone");
        tGoalBoxLogic* box = new tGoalBoxLogic();
        box->fSetUnitID(Ekr::tStringPtr("BOX"));
        box->fSetTeam(team);
        box->fSetUnitType(UNIT_TYPE_TOY_BOX);
        entity->fAcquireLogic(box);
        entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        mKept.push_back(entity);
        // An EXPECT, because GoogleTest's ASSERT macros return without a value and so cannot be
        // used in a function that returns a pointer.
        EXPECT_TRUE(mLevel->fRegisterGoalBox(entity.fGetRawPtr()));
        return box;
    }
    // The unit gets no position or path; tests report its arrival by calling fOnEnemyReached
    // themselves.
    tUnitLogic* fUnit(const char* id, Ekr::s32 team)
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        tUnitLogic* unit = new tUnitLogic();
        unit->fSetUnitID(Ekr::tStringPtr(id));
        unit->fSetTeam(team);
        entity->fAcquireLogic(unit);
        entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        mKept.push_back(entity);
        return unit;
    }
    // Gathers the named events whatever their text, so an unexpected extra sound also changes the
    // count. Callers compare the text themselves.
    std::vector<tLevelSound::tCall> fScoreSounds() const
    {
        std::vector<tLevelSound::tCall> found;
        for (const tLevelSound::tCall& call : mSound.mCalls)
        {
            if (call.mKind == tLevelSound::tCall::cNamedEvent)
            {
                found.push_back(call);
            }
        }
        return found;
    }
    Ekr::u32 fHudCalls(const char* path) const
    {
        Ekr::u32 count = 0;
        for (const tLevelHud::tCall& call : mHud.mCalls)
        {
            count += call.mPath == path ? 1 : 0;
        }
        return count;
    }

    tFakeUnitServices mUnitHost;
    tLevelMatchOutlets mMatch;
    tFakeLevelServices mLevelPlayers{tFakeLevelServices::cOverInstalled};
};

TEST_F(GoalBoxArrivals, AnEnemyArrivingFlashesScoresAndHurtsByItsGoalDamage)
{
    struct tCase
    {
        const char* mName;
        const char* mUnitId;
        bool mAuthority;
        Ekr::s32 mCantLose;
        bool mSound;
        Ekr::f32 mHitPoints;
        bool mDestroyed = false;
    };
    const tCase cases[] = {
        {"authority", "RAIDER", true, 0, true, 70.0f},
        {"remote copy only flashes", "RAIDER", false, 0, false, 100.0f},
        {"cheat: no damage", "RAIDER", true, 1, true, 100.0f},
        {"no column 53", "SCOUT", true, 0, true, 100.0f},
        // A destroyed unit whose body walks on into the zone.
        {"destroyed: nothing at all", "RAIDER", true, 0, false, 100.0f, true},
    };
    for (const tCase& c : cases)
    {
        // Recorded calls pile up, so each case starts empty. Boxes of earlier cases stay
        // registered, but only the first case changes hit points, and at that time it has no team
        // mate to share with.
        mSound.mCalls.clear();
        mHud.mCalls.clear();
        tGoalBoxLogic* box = fBox(c.mName, TEAM_0);
        ASSERT_EQ(box->fHitPoints(), 100.0f) << c.mName;
        tUnitLogic* raider = fUnit(c.mUnitId, TEAM_1);
        if (!c.mAuthority)
        {
            // Swaps in a component built with false, so this machine is no longer the authority
            // over the raider; the box may then flash but not play the sound or take damage.
            raider->fSetHitPointComponent(
                Ekr::tRefCounterPtr<tHitPointSyncComponent>(new tHitPointSyncComponent(false)));
        }
        if (c.mDestroyed)
        {
            raider->fSetHitPoints(0.0f);
        }
        {
            // The inner block limits the cheat variable to this one arrival, so it cannot leak
            // into the checks or the next case.
            const Ekr::tScopedDevVar cantLose("AAACheats_CantLose", std::to_string(c.mCantLose));
            box->fOnEnemyReached(*raider);
        }
        EXPECT_EQ(box->fEnteredTintLeft(), c.mDestroyed ? 0.0f : 3.0f) << c.mName;
        EXPECT_EQ(fScoreSounds().size(), c.mSound ? 1u : 0u) << c.mName;
        if (c.mSound)
        {
            EXPECT_EQ(fScoreSounds()[0].mText, "Play_UI_EnemyScore");
        }
        // With authority and no cheat the raider's 30 is taken from 100, leaving 70. The scout's
        // blank column 53 takes nothing, although its sound still plays.
        EXPECT_EQ(box->fHitPoints(), c.mHitPoints) << c.mName;
        // The match is offline and the raider aims at nothing: never a team warning.
        EXPECT_EQ(fHudCalls("tInGameRoot.fShowOnScreenMessage"), 0u) << c.mName;
    }
}

TEST_F(GoalBoxArrivals, ATeamsBoxesShareRealHitsAndOnlineTheTeamIsWarned)
{
    tGoalBoxLogic* hurt = fBox("hurt", TEAM_0);
    tGoalBoxLogic* mate = fBox("mate", TEAM_0);
    tUnitLogic* raider = fUnit("RAIDER", TEAM_1);
    // Spawning and registering have already refreshed the display, so later checks compare against
    // this count and not against zero.
    const Ekr::u32 refreshes = hurt->fHealthUIRefreshes();

    // Zero damage: no warning, no sharing, but the display is refreshed.
    hurt->fDealDamage(0.0f, TEAM_1);
    EXPECT_EQ(mate->fEnteredTintLeft(), 0.0f);
    EXPECT_EQ(hurt->fHealthUIRefreshes(), refreshes + 1);

    // Offline, an attacker aiming at nothing: shared and flashed on the other box only.
    mHud.mCalls.clear();
    // The hit takes 30 from the hurt box, and its resulting 70 is copied to the mate; the mate
    // does not take the damage a second time.
    hurt->fOnEnemyReached(*raider);
    EXPECT_EQ(mate->fHitPoints(), 70.0f);
    EXPECT_EQ(mate->fEnteredTintLeft(), 3.0f);
    EXPECT_EQ(fHudCalls("tInGameRoot.fShowOnScreenMessage"), 0u);
    // Each refresh: player 0 (team 0) its own display, player 1 the enemy's.
    EXPECT_GE(fHudCalls("tInGameRoot.fRefreshToyBoxHealthUI"), 1u);
    EXPECT_GE(fHudCalls("tInGameRoot.fRefreshEnemyToyBoxHealthUI"), 1u);

    // Online every player of the box's team hears that it is under attack.
    mMode.fAdd(tGameMode::cNetworked);
    tLevelLogic* online = fSpawnLevel("online", "DevLevel()");
    ASSERT_NE(online, nullptr);
    mLevel = online;
    tGoalBoxLogic* box = fBox("onlineBox", TEAM_0);
    tGoalBoxLogic* onlineMate = fBox("onlineMate", TEAM_0);
    // Online too, zero damage warns no one and shares nothing; the display is still refreshed.
    mHud.mCalls.clear();
    const Ekr::u32 onlineRefreshes = box->fHealthUIRefreshes();
    box->fDealDamage(0.0f, TEAM_1);
    EXPECT_EQ(fHudCalls("tInGameRoot.fShowOnScreenMessage"), 0u);
    EXPECT_EQ(onlineMate->fEnteredTintLeft(), 0.0f);
    EXPECT_EQ(box->fHealthUIRefreshes(), onlineRefreshes + 1);
    mHud.mCalls.clear();
    box->fDealDamage(10.0f, TEAM_1);
    // As the first recorded call, this shows that the warning goes out before any display refresh.
    // Only player 0 is on team 0, so exactly one message is expected.
    EXPECT_EQ(mHud.mCalls[0],
              (tLevelHud::tCall{0, "tInGameRoot.fShowOnScreenMessage", "TOY_BOX_UNDER_ATTACK"}));
    EXPECT_EQ(fHudCalls("tInGameRoot.fShowOnScreenMessage"), 1u);
}

TEST_F(GoalBoxArrivals, TheFirstLethalHitEndsTheMatchOnceAndTheEndGameRuns)
{
    std::vector<Ekr::s32> victorious = {0, 1};
    std::vector<std::pair<Ekr::s32, Ekr::s32>> voice;
    std::vector<bool> cinematic;
    // Declared after the containers its callbacks write to, so it is destroyed before them and no
    // callback can outlive its target.
    tFakeLevelServices host(tFakeLevelServices::cOverInstalled);
    host.mVictorious = [&](Ekr::u32 player) { return victorious[player]; };
    host.mSetVictorious = [&](Ekr::u32 player, Ekr::s32 value) { victorious[player] = value; };
    host.mSetVoiceRelations = [&](Ekr::s32 a, Ekr::s32 b) { voice.emplace_back(a, b); };
    host.mSetCinematic = [&](bool on) { cinematic.push_back(on); };
    host.mUtcClock = [] { return Ekr::s64(1766102400); }; // 2025-12-19 00:00:00 UTC
    // Fixes the random part of the match id: 0.5 times 2^32 is 2147483648, the digits that follow
    // the clock text in the expected report.
    mRandom = 0.5f;

    tGoalBoxLogic* box = fBox("box", TEAM_0);
    fAddChild(*box->fOwnerEntity(), new Ekr::tEntity(), "EndGameCamera");
    tGoalBoxLogic* enemyBox = fBox("enemyBox", TEAM_1);
    fAddChild(*enemyBox->fOwnerEntity(), new Ekr::tEntity(), "EndGameCamera");
    tUnitLogic* raider = fUnit("RAIDER", TEAM_1);
    // Equal to the raider's goal damage, so one arrival leaves exactly 30 - 30 = 0 and counts as
    // lethal.
    box->fSetHitPoints(30.0f);

    // The lethal arrival: the box keeps its hit points and hands the end to the level.
    box->fOnEnemyReached(*raider);
    EXPECT_EQ(box->fHitPoints(), 30.0f);
    EXPECT_TRUE(box->fDestroyedOnce());
    // Boxes of both teams stop taking damage, so no further hit can interfere while the end is
    // pending.
    EXPECT_FALSE(box->fTakesDamage());
    EXPECT_FALSE(enemyBox->fTakesDamage());
    EXPECT_EQ(mLevel->mMatchEnded, 0); // at the end of the frame's tick
    // A tick of zero seconds is enough, because the end waits for the tick itself and not for time
    // to pass.
    mSceneGraph->fTick(0.0f);
    EXPECT_EQ(mLevel->mMatchEnded, 1);
    // Player 1 was victorious already (outcome 2 keeps the flags): won.
    EXPECT_EQ(victorious, (std::vector<Ekr::s32>{0, 1}));
    EXPECT_TRUE(mLevel->fIsLevelWon());
    EXPECT_EQ(mLevel->mProgression, tLevelLogic::cProgressionVictory);
    EXPECT_EQ(mSound.mCalls.back(),
              (tLevelSound::tCall{tLevelSound::tCall::cState, 977495075u, 3852177649u, {}}));
    // One report for each of the two local players; index 1 is the winning player.
    ASSERT_EQ(mMatch.mReports.size(), 2u);
    EXPECT_EQ(mMatch.mReports[1].mMatchId, "2025-12-19 00:00:002147483648");
    EXPECT_EQ(mMatch.mReports[1].mVictorious, 1);
    EXPECT_EQ(mMatch.mReports[1].mQuitReason, "");
    EXPECT_EQ(mMatch.mCalls[0], "CountStat 1 SESSION_STATS_KILLED_TOY_BOX 1.000000"); // the other team only
    EXPECT_EQ(mMatch.mCalls[1], "NetworkMatchEnded");

    // A second end only reports.
    mLevel->fEndMatch(true, 1);
    EXPECT_EQ(mLevel->fRepeatedMatchEnds(), 1u);
    EXPECT_EQ(mMatch.mReports.size(), 2u);
    EXPECT_EQ(victorious, (std::vector<Ekr::s32>{0, 1}));

    // The timeline in half seconds: the transition at 2.0, the screen at 3.0, the box's end at
    // 3.5 (1.5 + 2.0).
    mMatch.mCalls.clear();
    // Step n stands at n times 0.5 s: nothing at 1.5 s (step 3), the transition at 2.0 s (step 4),
    // the screen at 3.0 s (step 6) and the box's end at 3.5 s (step 7).
    for (int step = 1; step <= 7; ++step)
    {
        mLevel->fActST(0.5f);
        if (step == 3)
        {
            EXPECT_TRUE(mMatch.mCalls.empty());
        }
        if (step == 4)
        {
            EXPECT_EQ(mMatch.mCalls, (std::vector<std::string>{"MoveCamera 0 EndGameCamera 1.500000",
                                                               "MoveCamera 1 EndGameCamera 1.500000",
                                                               "MatchLeft 0", "MatchLeft 1"}));
            EXPECT_EQ(voice, (std::vector<std::pair<Ekr::s32, Ekr::s32>>{{1, 0}}));
            EXPECT_EQ(cinematic, std::vector<bool>{true});
            EXPECT_EQ(fHudCalls("tInGameRoot.fEndOfMatch"), 2u);
        }
        if (step == 6)
        {
            EXPECT_EQ(mMatch.mCalls.back(), "OpenEndGameScreen");
            EXPECT_EQ(mLevel->mUnitTimeMultiplier, 0.001f);
            // The screen is already open but the box still has its 30 hit points; the level deals
            // them one step later.
            EXPECT_EQ(box->fHitPoints(), 30.0f);
        }
    }
    // This time the hit is applied: only the first lethal hit is intercepted, and dealing the
    // remainder makes the box take damage again first.
    EXPECT_LE(box->fHitPoints(), 0.0f);
    EXPECT_TRUE(box->fIsDestroyed());
    EXPECT_EQ(mLevel->mUnitTimeMultiplier, 0.1f);

    // The wave lists pause 60 s after the end.
    tWaveManager& waves = *mLevel->mWaveManager;
    // The pause counts think time only. If the 3.5 s of fActST above counted as well, 63 s would
    // have passed here and the pause would already have happened; one more second gives 60.5.
    mLevel->fThinkST(59.5f);
    EXPECT_EQ(waves.fPauses(), 0u);
    mLevel->fThinkST(1.0f);
    EXPECT_EQ(waves.fPauses(), 1u);
}

TEST_F(GoalBoxArrivals, TheEnteredTintFlashesTheBoxsModelFrameByFrameThenFadesBackToWhite)
{
    tGoalBoxLogic* box = fBox("box", TEAM_0);
    // Attached after the box has spawned, which shows that the tint also reaches models that join
    // later. The box's entity keeps it alive.
    Ekr::Gfx::tRenderableEntity* model = new Ekr::Gfx::tRenderableEntity();
    model->fReparent(box->fOwnerEntity());
    tUnitLogic* raider = fUnit("RAIDER", TEAM_1);
    const Ekr::f32 dt = 1.0f / 30.0f;
    // A frame before any arrival gives the baseline: with the entered layer at weight 0 the model
    // stays white.
    box->fAnimateMT(dt);
    const Ekr::Math::tVec4f white(1.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(model->mTint, white);

    // The entered layer (2, 0, 0, 1) moves its weight toward 1 by 0.2 a frame: 0.2, then 0.36.
    // Its colour pulses, but its green stays 0, so the model's green is 1 - weight.
    box->fOnEnemyReached(*raider);
    box->fAnimateMT(dt);
    EXPECT_FLOAT_EQ(model->mTint.y, 0.8f);
    EXPECT_FLOAT_EQ(model->mTint.z, 0.8f);
    box->fAnimateMT(dt);
    EXPECT_FLOAT_EQ(model->mTint.y, 0.64f);
    // Layer and base both have alpha 1, so blending leaves alpha at 1 whatever the weight.
    EXPECT_FLOAT_EQ(model->mTint.w, 1.0f);
    // 3 s on (91 frames), then the weight falls by 0.8 a frame and snaps to 0 below 0.001
    // (31 frames): white again well within 150 frames.
    for (Ekr::u32 frame = 0; frame < 150; ++frame)
    {
        box->fAnimateMT(dt);
    }
    // An exact comparison works because the weight snaps to 0; a fade that only came close would
    // leave green and blue just under 1.
    EXPECT_EQ(model->mTint, white);
}
} // namespace
} // namespace Gav
