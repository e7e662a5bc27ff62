#include "game/character/tCharacterLogic.hpp"
#include "game/player/stats/SessionStatIds.hpp"
#include "game/player/tPlayer.hpp"
#include "game/character/tCharacterServices.hpp"

#include "game/character/CharacterDevVars.hpp"
#include "game/level/tTestUnitTables_test.hpp"
#include "game/world/tContextAnimEvent.hpp"
#include "game/world/tContextBoxLogic.hpp"
#include "game/world/breakable/tGoalBoxLogic.hpp"
#include "game/character/tInfantryGoal.hpp"
#include "game/character/tInfantryMeleeGoal.hpp"
#include "game/world/path/tRoadTestLevel_test.hpp"
#include "game/character/tUserControllableCharacterLogic.hpp"
#include "game/weapon/desc/WeaponTableFixture_test.hpp"
#include "game/weapon/tWeapon.hpp"
#include "game/weapon/desc/tWeaponDesc.hpp"
#include "game/weapon/desc/tWeaponDescTable.hpp"
#include "game/unit/tFakeUnitServices_test.hpp"
#include "game/level/services/tFakeLevelServices_test.hpp"

#include "engine/anim/AnimTestSupport_test.hpp"
#include "engine/anim/motionmap/tMotionMapTree.hpp"
#include "engine/anim/skeleton/tAnimatedSkeleton.hpp"
#include "engine/anim/skeleton/tKeyFrameEvent.hpp"
#include "engine/audio/tAudioSource.hpp"
#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/scene/goals/GoalScriptExports.hpp"
#include "engine/scene/shapes/tBoxEntity.hpp"
#include "engine/scene/shapes/tShapeEntity.hpp"
#include "engine/base/workers/tLogicThreadPool.hpp"
#include "engine/scene/world/tEntityQueryFilter.hpp"
#include "engine/scene/world/tRenderableEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/scene/world/tSceneSkeleton.hpp"

#include "game/level/net/tNetObjectRegistry.hpp"
#include "game/unit/weapons/tNetWeaponBankSync.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::u32;
using Ekr::Math::tMat3f;
using Ekr::Math::tVec3f;
using Standard = Ekr::Physics::tStandard;

// A run cycle that carries its soldier forward by 3 m/s at full run blend and run speed: the
// root motion of each animate step moves the matrix along its own forward axis. A run blend
// above 1 is a full run, as the soldier's motion map takes it.
class tRunCycle : public Ekr::tSceneSkeleton
{
public:
    static constexpr f32 cSpeed = 3.0f;
    explicit tRunCycle(const tCharacterLogic& soldier) : mSoldier(soldier) {}
    void fAnimate(f32 dt) override
    {
        mStep = cSpeed * std::min(mSoldier.mIdleRun, 1.0f) * mSoldier.mRunSpeed * dt;
    }
    void fPostAnimate(f32) override {}
    void fShutdown() override {}
    void fAddListener(Ekr::tLogic*) override {}
    void fSetReferenceMatrices(const tMat3f&, const tMat3f&) override {}
    void fSetRecordHistory(bool) override {}
    void fDebugText(std::ostream&) const override {}
    bool fApplyRefFrameDelta(tMat3f& matrix) const override
    {
        if (mStep == 0.0f)
        {
            return false;
        }
        matrix.fSetTranslation(matrix.fTranslation() + matrix.fZAxis() * mStep);
        return true;
    }

private:
    const tCharacterLogic& mSoldier;
    f32 mStep = 0.0f;
};

// The sample soldier's rig: its skeleton, its animations (the run carries it 3 m/s on its root
// channel), its motion map and its anim map, compiled from the sample tree's sources.
class tSampleSoldierRig : public Ekr::AnimTest::tAnimDepot
{
public:
    tSampleSoldierRig()
    {
        for (const char* name : {"soldier.sklml", "soldier.anipk", "soldier.momap", "soldier.animap"})
        {
            std::ifstream in(std::string(GAV_SAMPLE_DATA_DIR) + "/units/soldier/" + name, std::ios::binary);
            const std::string source{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            std::string compiled = std::string("units/soldier/") + name;
            compiled = compiled.ends_with(".sklml")   ? compiled.substr(0, compiled.size() - 5) + "sklb"
                       : compiled.ends_with(".anipk") ? compiled.substr(0, compiled.size() - 5) + "anib"
                                                      : compiled + "b";
            fWriteSource(compiled, source);
        }
        mRig = fLoad("units/soldier/soldier.sklb");
        mMoves = fLoad("units/soldier/soldier.anib");
        mMotionMap = fLoad("units/soldier/soldier.momapb");
        mAniMap = fLoad("units/soldier/soldier.animapb");
    }
    bool fLoaded() const
    {
        return mRig->fIsLoaded() && mMoves->fIsLoaded() && mMotionMap->fIsLoaded() && mAniMap->fIsLoaded();
    }
    // The soldier's skeleton, animated by the motion map built on it.
    void fDress(tCharacterLogic& soldier)
    {
        Ekr::tRefCounterPtr<Ekr::Anim::tAnimatedSkeleton> skeleton(
            new Ekr::Anim::tAnimatedSkeleton(mRig, soldier.fOwnerEntity()));
        soldier.fAnimatable()->fSetSkeleton(skeleton.fGetRawPtr());
        Ekr::tRefCounterPtr<Ekr::Anim::tMotionMapInstance> map =
            Ekr::Anim::fBuildMotionMap(mMotionMap, mAniMap, *skeleton);
        EXPECT_TRUE(map) << "no motion map from the sample sources";
        soldier.fAnimatable()->fSetMotionMapInstance(map.fGetRawPtr());
        mDressed.push_back(&soldier);
    }
    // The soldiers let go of the rig's skeletons and motion maps before its depot goes.
    ~tSampleSoldierRig()
    {
        for (tCharacterLogic* soldier : mDressed)
        {
            soldier->fAnimatable()->fSetMotionMapInstance(nullptr);
            soldier->fAnimatable()->fSkeleton()->fShutdown();
            soldier->fAnimatable()->fSetSkeleton(nullptr);
        }
    }

private:
    Ekr::tResourcePtr mRig;
    Ekr::tResourcePtr mMoves;
    Ekr::tResourcePtr mMotionMap;
    Ekr::tResourcePtr mAniMap;
    std::vector<tCharacterLogic*> mDressed;
};

// Records the logic events the soldier hears (as its master goal, which hears them first).
class tEventRecorder : public Ekr::AI::tGoal
{
public:
    bool fHandleLogicEvent(const Ekr::tLogicEvent& event) override
    {
        mEvents.push_back(event.mId);
        if (const tContextAnimEvent* record = event.fContextAs<tContextAnimEvent>())
        {
            mAnimBegin = record->mAnimBegin;
            mFilterCount = record->mFilterTags.fCount();
        }
        return false;
    }
    Ekr::tStringPtr mAnimBegin;
    u32 mFilterCount = 0;
    u32 fCount(u32 id) const { return static_cast<u32>(std::count(mEvents.begin(), mEvents.end(), id)); }
    std::vector<u32> mEvents;
};

class Soldiers : public tRoadTestLevel
{
protected:
    void SetUp() override
    {
        tRoadTestLevel::SetUp();
        Ekr::fExportGoals(fVm());
        tCharacterLogic::fExportScriptInterface(fVm());
        Ekr::tEntityQueryFilter::fSetRaySets(Ekr::tShapeEntity::fShapeSpatialSetIndex(), -1, -1);
        mExplosionProbability = CharacterDevVars::gExplosionProbability.mValue;
    }
    void TearDown() override
    {
        CharacterDevVars::gExplosionProbability.mValue = mExplosionProbability;
        fRun("soldier <- null;");
        mSoldiers.clear();
        mKept.clear();
        Ekr::tEntityQueryFilter::fSetRaySets(-1, -1, -1);
        tRoadTestLevel::TearDown();
    }

    // A soldier of team 1 spawned at the position, with the run cycle unless told otherwise;
    // with body tags (0 or more), a box 2 high and 1 wide with those tags stands on its feet.
    tCharacterLogic* fSoldier(const tVec3f& position, bool runCycle = true,
                              tCharacterLogic* soldier = nullptr, Ekr::s32 bodyTags = -1)
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        if (bodyTags >= 0)
        {
            Ekr::tRefCounterPtr<Ekr::tEntity> box(new Ekr::tBoxEntity(
                Ekr::Math::tAabbf(tVec3f(-0.5f, 0.0f, -0.5f), tVec3f(0.5f, 2.0f, 0.5f)), false));
            box->fAddGameTags(static_cast<u32>(bodyTags));
            box->fReparent(entity.fGetRawPtr());
        }
        entity->fMoveTo(position);
        soldier = soldier != nullptr ? soldier : new tCharacterLogic();
        soldier->fSetTeam(TEAM_1);
        soldier->fSetUnitType(UNIT_TYPE_INFANTRY);
        entity->fAcquireLogic(soldier);
        if (runCycle)
        {
            soldier->fAnimatable()->fSetSkeleton(new tRunCycle(*soldier));
        }
        entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        mSoldiers.push_back(entity);
        return soldier;
    }
    // A soldier of team 1 at the origin whose melee volume, a box 1 wide, stands 1.5 to 2.5 in
    // front of it; the extra child (when given) hangs below it too.
    tCharacterLogic* fSwordsman(Ekr::tEntity* extra = nullptr)
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        Ekr::tRefCounterPtr<Ekr::tEntity> volume(new Ekr::tBoxEntity(
            Ekr::Math::tAabbf(tVec3f(-0.5f, 0.0f, -0.5f), tVec3f(0.5f, 2.0f, 0.5f)), false));
        volume->fSetName(Ekr::tStringPtr("melee"));
        volume->fMoveTo(tVec3f(0.0f, 0.0f, 2.0f));
        volume->fReparent(entity.fGetRawPtr());
        if (extra != nullptr)
        {
            extra->fReparent(entity.fGetRawPtr());
        }
        tCharacterLogic* soldier = new tCharacterLogic();
        soldier->fSetTeam(TEAM_1);
        soldier->fSetUnitType(UNIT_TYPE_INFANTRY);
        entity->fAcquireLogic(soldier);
        entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        mSoldiers.push_back(entity);
        return soldier;
    }
    // A copy's soldier at the position under "InfantryMotionBase", its path steered by its owner's
    // records on the segment as the path's network state sets it up: 2 m beyond the progress,
    // behind beyond a drift of 1 m. Unless told otherwise it is one seen walking already (its goal
    // steered it a frame), not one just born.
    tCharacterLogic* fCopySoldier(const tVec3f& position, const tVec3f& end, const tVec3f& start,
                                  bool runCycle = true, bool seen = true)
    {
        tCharacterLogic* soldier = fSoldier(position, runCycle);
        soldier->mNetRun.mSteered = seen ? 1 : 0;
        soldier->fSetRandomTargetingTime(0.0f, 0.0f);
        soldier->fSetMasterGoal(Ekr::AI::tGoalRef(new tInfantryGoal()));
        fSteerAsCopy(*soldier, end, start);
        return soldier;
    }
    // The path's network state as it puts a copy's path: 2 m beyond the progress, behind beyond
    // a drift of 1 m, on the segment from `start` to `end`.
    static void fSteerAsCopy(tCharacterLogic& soldier, const tVec3f& end, const tVec3f& start)
    {
        tUnitPath& path = *soldier.fUnitPath();
        path.fResetNetTarget(1, true);
        path.fSetNetLead(2.0f);
        path.fSetNetDrift(1.0f);
        path.fSetNetSegment(end, start);
    }
    struct tOwnerAndCopy
    {
        tCharacterLogic* mOwner;
        tCharacterLogic* mCopy;
    };
    // A soldier walking the road from (0, 0, 0) to (0, 0, 20) and its copy `behind` metres behind
    // it for the frames given, at 60 a second, the owner's records sent each time it went more
    // than the drift on, as the path's network state sends them; each frame's end is told to
    // `seen` (the frame's index and the pair). Both run by the run cycle, or by the rig given.
    template <typename tSeen>
    tOwnerAndCopy fWalkWithCopy(f32 behind, int frames, tSeen&& seen, tSampleSoldierRig* rig = nullptr)
    {
        fGround(tVec3f(-50.0f, -1.0f, -50.0f), tVec3f(50.0f, 0.0f, 50.0f));
        Ekr::tPathEntity* p0 = fPoint("p0", {0, 0, 0});
        Ekr::tPathEntity* p1 = fPoint("p1", {0, 0, 20});
        p0->fLinkNext(*p1);
        const bool runCycle = rig == nullptr;
        const tOwnerAndCopy pair{
            fSoldier({0.0f, 0.0f, 0.0f}, runCycle),
            fCopySoldier({0.0f, 0.0f, -behind}, p1->fGetPosition(), p0->fGetPosition(), runCycle)};
        if (rig != nullptr)
        {
            rig->fDress(*pair.mOwner);
            rig->fDress(*pair.mCopy);
        }
        pair.mOwner->fSetRandomTargetingTime(0.0f, 0.0f);
        pair.mOwner->fSetMasterGoal(Ekr::AI::tGoalRef(new tInfantryGoal()));
        pair.mOwner->fUnitPath()->fAppendSegment(fEntry(p0));
        pair.mOwner->fUnitPath()->fStartPathSequence();
        tUnitPath& path = *pair.mCopy->fUnitPath();
        path.fSetNetProgress(0.0f);
        f32 sent = 0.0f;
        for (int frame = 0; frame < frames; ++frame)
        {
            fFrame(*pair.mOwner, 1.0f / 60.0f);
            fFrame(*pair.mCopy, 1.0f / 60.0f);
            const f32 walked = fPosition(*pair.mOwner).z;
            if (std::fabs(walked - sent) > 1.0f)
            {
                sent = walked;
                path.fSetNetProgress(sent);
            }
            seen(frame, pair);
        }
        return pair;
    }
    static tEventRecorder& fRecord(tCharacterLogic& soldier)
    {
        tEventRecorder* recorder = new tEventRecorder();
        soldier.fSetMasterGoal(Ekr::AI::tGoalRef(recorder));
        return *recorder;
    }
    // One frame in run-list order.
    static void fFrame(tCharacterLogic& soldier, f32 dt)
    {
        soldier.fActST(dt);
        soldier.fAnimateMT(dt);
        soldier.fPhysicsMT(dt);
        soldier.fMoveST(dt);
        soldier.fThinkST(dt);
        soldier.fCoRenderMT(dt);
    }
    static tVec3f fPosition(const tCharacterLogic& soldier) { return soldier.fOwnerEntity()->fGetPosition(); }

    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mSoldiers;
    f32 mExplosionProbability = 0.25f;
};

TEST(SoldierUnspawned, ReleasesItsPathAndMeleeStateAndKeepsScriptValues)
{
    Ekr::tRefCounterPtr<tCharacterLogic> soldier(new tCharacterLogic());
    const Ekr::tRefCounterPtr<tUnitPath> path(soldier->fUnitPath());
    const Ekr::tRefCounterPtr<tCharacterMeleeState> melee(soldier->fMelee());
    ASSERT_NE(path.fGetRawPtr(), nullptr);
    ASSERT_NE(melee.fGetRawPtr(), nullptr);
    EXPECT_EQ(path->fRefCount(), 2);
    EXPECT_EQ(soldier->fLogicType(), 1);
    EXPECT_EQ(soldier->fTargetOffset(), tVec3f(0.0f, 0.5f, 0.0f));
    EXPECT_EQ(soldier->fLaunchHeight(), 1.0e10f);
    // The random idle interval lies within 5 .. 10 s.
    EXPECT_GE(soldier->fRandomAnimTimer(), 5.0f);
    EXPECT_LE(soldier->fRandomAnimTimer(), 10.0f);

    // -1 on a fresh soldier stays -1; a smaller time keeps the larger.
    soldier->fSetOneShotAnimating(-1.0f);
    EXPECT_EQ(soldier->fOneShotAnimating(), -1.0f);
    soldier->fSetOneShotAnimating(2.0f);
    soldier->fSetOneShotAnimating(0.5f);
    EXPECT_EQ(soldier->fOneShotAnimating(), 2.0f);
    // A filter added twice is stored twice; the run-alt switch only turns on.
    soldier->fAddContextAnimFilter(Ekr::tStringPtr("vault"));
    soldier->fAddContextAnimFilter(Ekr::tStringPtr("vault"));
    EXPECT_EQ(soldier->fContextAnimFilters().fCount(), 2u);
    soldier->fSetAnimOutRunAltAI(true);
    soldier->fSetAnimOutRunAltAI(false);
    EXPECT_EQ(soldier->mRunAlt, 1.0f);

    soldier.fRelease();
    EXPECT_EQ(path->fRefCount(), 1) << "the soldier let go of its path";
    EXPECT_EQ(melee->fRefCount(), 1) << "and of its melee state";
}

TEST(SoldierTurn, TurnsByTheRatePerSixtiethAndStopsAtAThousandthOfARadian)
{
    tMat3f matrix = tMat3f::cIdentity;
    matrix.fSetTranslation(tVec3f(1.0f, 2.0f, 3.0f));
    // 90 degrees to the right at rate 0.5 for 1/60 s: half of it, 45 degrees.
    ASSERT_TRUE(tCharacterLogic::fTurnToward(matrix, tVec3f(1.0f, 0.0f, 0.0f), 0.5f, 1.0f / 60.0f));
    const f32 half = std::sqrt(0.5f);
    EXPECT_NEAR(matrix.fZAxis().x, half, 1e-5f);
    EXPECT_NEAR(matrix.fZAxis().z, half, 1e-5f);
    EXPECT_NEAR(matrix.fYAxis().y, 1.0f, 1e-5f);
    EXPECT_EQ(matrix.fTranslation(), tVec3f(1.0f, 2.0f, 3.0f));
    // A rate of 2 over 1/60 s takes the whole remaining angle.
    ASSERT_TRUE(tCharacterLogic::fTurnToward(matrix, tVec3f(1.0f, 0.0f, 0.0f), 2.0f, 1.0f / 60.0f));
    EXPECT_NEAR(matrix.fZAxis().x, 1.0f, 1e-5f);
    // 0.0015 rad left at rate 0.5: a step of 0.00075 rad is no turn.
    const tMat3f before = matrix;
    const tVec3f nearly(std::cos(0.0015f), 0.0f, -std::sin(0.0015f));
    EXPECT_FALSE(tCharacterLogic::fTurnToward(matrix, nearly, 0.5f, 1.0f / 60.0f));
    EXPECT_EQ(matrix.fZAxis(), before.fZAxis());
    // The same at rate 1 is a step of 0.0015 rad and turns.
    EXPECT_TRUE(tCharacterLogic::fTurnToward(matrix, nearly, 1.0f, 1.0f / 60.0f));
}

// A walking soldier's turn toward its path's point over a tenth of a second, six 1/60 s frames,
// taken in frames of 1/20, 1/60 and 1/120 s and in uneven ones: at the walking rate 0.05 each
// 1/60 s leaves 0.95 of the angle, so 0.95^6 of it is left at every step (worked by hand). A
// small angle (0.03 rad, 0.0015 rad a 1/60 s frame) turns at 1/120 s as well; a frame of no
// time turns nothing. A frame whose rate times its 1/60 s frames reaches 1 turns the whole angle,
// as one 1/60 s frame of that share would; below it, what as many 1/60 s frames leave is left.
TEST(SoldierTurn, TheSameTimeTurnsTheSameAngleAtEveryFrameStep)
{
    const std::vector<f32> cSteps[] = {
        {1.0f / 20.0f, 1.0f / 20.0f},
        std::vector<f32>(6, 1.0f / 60.0f),
        std::vector<f32>(12, 1.0f / 120.0f),
        {1.0f / 30.0f, 1.0f / 120.0f, 1.0f / 40.0f, 1.0f / 60.0f, 1.0f / 60.0f}};
    const double cLeft = std::pow(0.95, 6.0);
    for (const double start : {1.5707963267948966, 0.03})
    {
        for (const std::vector<f32>& steps : cSteps)
        {
            SCOPED_TRACE(testing::Message() << start << " rad in " << steps.size() << " frames");
            tMat3f matrix = tMat3f::cIdentity;
            const tVec3f target(static_cast<f32>(std::sin(start)), 0.0f, static_cast<f32>(std::cos(start)));
            EXPECT_FALSE(tCharacterLogic::fTurnToward(matrix, target, 0.05f, 0.0f)) << "a frame of no time";
            for (const f32 dt : steps)
            {
                EXPECT_TRUE(tCharacterLogic::fTurnToward(matrix, target, 0.05f, dt));
            }
            const tVec3f f = matrix.fZAxis();
            const double left =
                std::atan2(static_cast<double>(target.x) * f.z - static_cast<double>(target.z) * f.x,
                           static_cast<double>(target.x) * f.x + static_cast<double>(target.z) * f.z);
            EXPECT_NEAR(left, start * cLeft, start * 2e-5);
        }
    }
    struct tOneFrame
    {
        f32 mRate;
        f32 mDt;
        double mLeft; // the share of the angle left
    };
    const tOneFrame cFrames[] = {
        {0.5f, 1.0f / 30.0f, 0.0},         // 0.5 x 2 frames: whole
        {0.4f, 1.0f / 20.0f, 0.0},         // 0.4 x 3: whole
        {0.25f, 1.0f / 20.0f, 0.421875},   // 0.75^3
        {0.5f, 1.0f / 60.0f, 0.5},         // one frame of 0.5
        {0.5f, 1.0f / 120.0f, 0.70710678}, // half a frame: 0.5^0.5
    };
    for (const tOneFrame& c : cFrames)
    {
        SCOPED_TRACE(testing::Message() << "rate " << c.mRate << " in " << c.mDt << " s");
        tMat3f matrix = tMat3f::cIdentity;
        const tVec3f target(1.0f, 0.0f, 0.0f);
        EXPECT_TRUE(tCharacterLogic::fTurnToward(matrix, target, c.mRate, c.mDt));
        const tVec3f f = matrix.fZAxis();
        const double left =
            std::atan2(static_cast<double>(target.x) * f.z - static_cast<double>(target.z) * f.x,
                       static_cast<double>(target.x) * f.x + static_cast<double>(target.z) * f.z);
        EXPECT_NEAR(left, 1.5707963267948966 * c.mLeft, 2e-5);
    }
}

// The main road: a soldier leaves its spawn under "InfantryMotionBase" and walks its route
// by its run cycle into the enemy goal box, at 30 and at 60 frames a second, alike twice.
TEST_F(Soldiers, ASoldierWalksItsRouteByItsRunCycleIntoTheGoalBox)
{
    fGround(tVec3f(-50.0f, -1.0f, -50.0f), tVec3f(50.0f, 0.0f, 50.0f));
    fGoalBox(tVec3f(1.0f, -1.0f, 37.0f), tVec3f(9.0f, 3.0f, 43.0f));
    Ekr::tPathEntity* p0 = fPoint("p0", {0, 0, 0});
    Ekr::tPathEntity* p1 = fPoint("p1", {0, 0, 20});
    Ekr::tPathEntity* p2 = fPoint("p2", {5, 0, 40});
    p0->fLinkNext(*p1);
    p1->fLinkNext(*p2);
    for (const f32 dt : {1.0f / 30.0f, 1.0f / 60.0f})
    {
        std::vector<tVec3f> runs;
        for (int run = 0; run < 2; ++run)
        {
            SCOPED_TRACE(testing::Message() << "dt " << dt << " run " << run);
            // The one-shot tests draw from the subjective generator, seeded from the clock, and
            // the frame a one-shot fires takes no step: both runs draw alike.
            Ekr::tRandom::fSeedObjectiveRand(7);
            Ekr::tRandom::fSubjectiveRand().fSetState(11);
            tCharacterLogic* soldier = fSoldier({0.0f, 0.0f, -1.0f});
            soldier->fSetMasterGoal(Ekr::AI::tGoalRef(new tInfantryGoal()));
            soldier->fUnitPath()->fAppendSegment(fEntry(p0));
            soldier->fUnitPath()->fStartPathSequence();
            f32 time = 0.0f;
            bool passedP1 = false;
            while (time < 40.0f && !soldier->fReachedGoal())
            {
                fFrame(*soldier, dt);
                time += dt;
                const tVec3f at = fPosition(*soldier);
                ASSERT_NEAR(at.y, 0.0f, 1e-4f) << "the soldier stays on the ground";
                passedP1 = passedP1 || (std::fabs(at.x) < 1.0f && std::fabs(at.z - 20.0f) < 1.0f);
            }
            ASSERT_TRUE(soldier->fReachedGoal())
                << "at x " << fPosition(*soldier).x << ", z " << fPosition(*soldier).z;
            EXPECT_TRUE(passedP1) << "the route runs by p1";
            // 41.6 m of road at 3 m/s from 1 m behind p0, less the last metre of tolerance.
            EXPECT_GT(time, 12.0f);
            EXPECT_LT(time, 16.0f);
            EXPECT_EQ(soldier->fUnitPath()->fPathMode(), tUnitPath::PATH_MODE_STOP);
            fFrame(*soldier, dt);
            EXPECT_EQ(soldier->mIdleRun, 0.0f) << "it stands once the path ended";
            runs.push_back(fPosition(*soldier));
        }
        EXPECT_EQ(runs[0], runs[1]);
    }
}

// Soldiers on their own lanes (up to a metre beside the road) walk a road whose end lies 0.3 m
// inside a goal box's zone: each stops within its path's metre of tolerance of its lane's end,
// which may leave it outside the zone, and scores all the same, since its road ended in the
// zone. A zone enabled in no damage state (one that stops no shot) counts alike.
TEST_F(Soldiers, SoldiersOnTheirLanesReachAGoalBoxWhoseZoneHoldsTheirRoadsEnd)
{
    fGround(tVec3f(-50.0f, -1.0f, -50.0f), tVec3f(50.0f, 0.0f, 50.0f));
    fGoalBox(tVec3f(-3.0f, -1.0f, 10.0f), tVec3f(3.0f, 3.0f, 16.0f));
    Ekr::tPathEntity* p0 = fPoint("p0", {0, 0, 0});
    Ekr::tPathEntity* p1 = fPoint("p1", {0, 0, 10.3f});
    p0->fLinkNext(*p1);
    for (const bool enabled : {true, false})
    {
        SCOPED_TRACE(testing::Message() << "zone enabled " << enabled);
        Ekr::tShapeEntity::fSetEnabledInTree(*mKept.back(), enabled);
        for (int lane = 0; lane < 6; ++lane)
        {
            SCOPED_TRACE(testing::Message() << "soldier " << lane);
            tCharacterLogic* soldier = fSoldier({0.0f, 0.0f, -1.0f});
            soldier->fSetMasterGoal(Ekr::AI::tGoalRef(new tInfantryGoal()));
            tPathSequenceEntry entry = fEntry(p0);
            entry.mRandomLane = 1;
            soldier->fUnitPath()->fAppendSegment(entry);
            soldier->fUnitPath()->fStartPathSequence();
            for (int frame = 0; frame < 300 && !soldier->fReachedGoal(); ++frame)
            {
                fFrame(*soldier, 1.0f / 30.0f);
            }
            EXPECT_TRUE(soldier->fReachedGoal())
                << "at x " << fPosition(*soldier).x << ", z " << fPosition(*soldier).z;
        }
    }
}

// A soldier destroyed on its route stops where it fell, whatever its run cycle and its path
// would still do, and its body, carried on by nothing, never reaches the goal box a few metres on.
TEST_F(Soldiers, ADestroyedSoldierStaysWhereItFellAndNeverReachesTheGoalBox)
{
    fGround(tVec3f(-50.0f, -1.0f, -50.0f), tVec3f(50.0f, 0.0f, 50.0f));
    fGoalBox(tVec3f(-4.0f, -1.0f, 8.0f), tVec3f(4.0f, 3.0f, 14.0f));
    Ekr::tPathEntity* p0 = fPoint("p0", {0, 0, 0});
    Ekr::tPathEntity* p1 = fPoint("p1", {0, 0, 11});
    p0->fLinkNext(*p1);
    const f32 dt = 1.0f / 30.0f;
    tCharacterLogic* soldier = fSoldier({0.0f, 0.0f, -1.0f});
    soldier->fSetMasterGoal(Ekr::AI::tGoalRef(new tInfantryGoal()));
    soldier->fUnitPath()->fAppendSegment(fEntry(p0));
    soldier->fUnitPath()->fStartPathSequence();
    // Two seconds at 3 m/s: 6 m on, 3 m short of the goal box.
    for (int frame = 0; frame < 60; ++frame)
    {
        fFrame(*soldier, dt);
    }
    const tVec3f walked = fPosition(*soldier);
    ASSERT_GT(walked.z, 3.0f) << "it walks";
    ASSERT_LT(walked.z, 8.0f) << "it is still short of the goal box";
    soldier->fDestroy(true);
    ASSERT_TRUE(soldier->fIsDestroyed());
    for (int frame = 0; frame < 150; ++frame)
    {
        fFrame(*soldier, dt);
    }
    const tVec3f lying = fPosition(*soldier);
    EXPECT_NEAR(lying.x, walked.x, 1e-4f);
    EXPECT_NEAR(lying.z, walked.z, 1e-4f);
    EXPECT_FALSE(soldier->fReachedGoal());
}

TEST_F(Soldiers, ASoldierWithATargetIdlesItsRunAndDoesNotTurn)
{
    fGround(tVec3f(-50.0f, -1.0f, -50.0f), tVec3f(50.0f, 0.0f, 50.0f));
    Ekr::tPathEntity* p0 = fPoint("p0", {10, 0, 0});
    tCharacterLogic* soldier = fSoldier({0.0f, 0.0f, 0.0f});
    soldier->fSetMasterGoal(Ekr::AI::tGoalRef(new tInfantryGoal()));
    soldier->fUnitPath()->fAppendSegment(fEntry(p0));
    soldier->fUnitPath()->fStartPathSequence();
    // No random targeting, which would clear the target flag.
    soldier->fSetRandomTargetingTime(0.0f, 0.0f);
    soldier->fAIData().fSetValue(tCharacterLogic::AIFLAG_HAS_TARGET, 1, nullptr);
    const tMat3f before = soldier->fOwnerEntity()->fGetMatrix();
    for (int i = 0; i < 10; ++i)
    {
        soldier->fActST(1.0f / 30.0f);
        EXPECT_EQ(soldier->mIdleRun, 0.0f);
    }
    EXPECT_EQ(soldier->fOwnerEntity()->fGetMatrix().fZAxis(), before.fZAxis());
    // Without the target it runs and turns toward the point at +x.
    soldier->fAIData().fSetValue(tCharacterLogic::AIFLAG_HAS_TARGET, 0, nullptr);
    soldier->fActST(1.0f / 30.0f);
    EXPECT_EQ(soldier->mIdleRun, 1.0f);
    EXPECT_GT(soldier->fOwnerEntity()->fGetMatrix().fZAxis().x, 0.0f);
}

TEST_F(Soldiers, TheOneShotTestFiresOncePerFrequencyOnlyWhileRunning)
{
    fGround(tVec3f(-50.0f, -1.0f, -50.0f), tVec3f(50.0f, 0.0f, 50.0f));
    Ekr::tPathEntity* p0 = fPoint("p0", {0, 0, 1000}, false);
    tCharacterLogic* soldier = fSoldier({0.0f, 0.0f, 0.0f}, false);
    tInfantryGoal* goal = new tInfantryGoal();
    soldier->fSetMasterGoal(Ekr::AI::tGoalRef(goal));
    soldier->fUnitPath()->fSetPointTarget(p0->fGetPosition());
    soldier->mOneShotTestFrequency = 1.0f;
    // A probability of 1 passes every draw, which is below 1.
    soldier->mOneShotTestProbability = 1.0f;
    u32 fired = 0;
    for (int i = 0; i < 12; ++i)
    {
        soldier->mIdleRun = 1.0f;
        soldier->fActST(0.25f);
        if (goal->fOneShotTimer() == 0.0f)
        {
            ++fired;
            EXPECT_EQ(soldier->mIdleRun, 1.0f) << "the firing frame moves nothing";
        }
    }
    EXPECT_EQ(fired, 3u) << "at 1.0, 2.0 and 3.0 s";
    // At a run blend of 0.1 or below the test never fires.
    soldier->mOneShotTestProbability = 1.0f;
    u32 idleFired = 0;
    for (int i = 0; i < 8; ++i)
    {
        soldier->fAIData().fSetValue(tCharacterLogic::AIFLAG_HAS_TARGET, 1, nullptr);
        soldier->mIdleRun = 0.05f;
        const f32 timer = goal->fOneShotTimer();
        soldier->fActST(0.25f);
        idleFired += goal->fOneShotTimer() == 0.0f && timer >= 0.75f && soldier->mIdleRun == 0.05f ? 1 : 0;
    }
    EXPECT_EQ(idleFired, 0u);
}

TEST_F(Soldiers, FallingAndLandingSendTheirEventsButNoFallUnderUserControl)
{
    fGround(tVec3f(-50.0f, -1.0f, -50.0f), tVec3f(50.0f, 0.0f, 50.0f));
    for (const bool controlled : {false, true})
    {
        SCOPED_TRACE(controlled ? "user-controlled" : "AI");
        tCharacterLogic* soldier = fSoldier({0.0f, 6.0f, 0.0f}, false);
        if (controlled)
        {
            soldier->fSetControllingPlayer(0);
        }
        tEventRecorder& events = fRecord(*soldier);
        for (int i = 0; i < 90 && events.fCount(tCharacterLogic::GAME_EVENT_LAND) == 0; ++i)
        {
            fFrame(*soldier, 1.0f / 30.0f);
        }
        EXPECT_EQ(events.fCount(tCharacterLogic::GAME_EVENT_FALL), controlled ? 0u : 1u);
        EXPECT_EQ(events.fCount(tCharacterLogic::GAME_EVENT_LAND), 1u);
        EXPECT_NEAR(fPosition(*soldier).y, 0.0f, 1e-4f);
    }
}

TEST_F(Soldiers, AParachutePushHasNoVerticalPartAndTheLandingEndsTheChute)
{
    fGround(tVec3f(-50.0f, -1.0f, -50.0f), tVec3f(50.0f, 0.0f, 50.0f));
    tCharacterLogic* soldier = new tCharacterLogic();
    soldier->mParachuting = 1;
    Ekr::tRefCounterPtr<Ekr::tEntity> body(new Ekr::tEntity());
    body->fMoveTo({0.0f, 20.0f, 0.0f});
    Ekr::tRefCounterPtr<Ekr::tEntity> chute(new Ekr::tEntity());
    chute->fSetName(Ekr::tStringPtr("parachute"));
    chute->fReparent(body.fGetRawPtr());
    soldier->fSetTeam(TEAM_1);
    body->fAcquireLogic(soldier);
    body->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    mSoldiers.push_back(body);
    ASSERT_EQ(soldier->fParachute(), chute.fGetRawPtr());
    tEventRecorder& events = fRecord(*soldier);

    const f32 dt = 1.0f / 30.0f;
    soldier->fPhysicsMT(dt);
    ASSERT_TRUE(soldier->fPhysics().fTestFlag(Standard::STANDARD_PHYSICS_STARTED_FALLING));
    const tVec3f before = soldier->fPhysics().mVelocity;
    soldier->fThinkST(dt);
    const tVec3f after = soldier->fPhysics().mVelocity;
    EXPECT_EQ(events.fCount(tCharacterLogic::GAME_EVENT_FALL), 1u);
    EXPECT_EQ(after.y, before.y) << "the push is horizontal";
    const f32 push =
        std::sqrt((after.x - before.x) * (after.x - before.x) + (after.z - before.z) * (after.z - before.z));
    EXPECT_GT(push, 0.0f);
    EXPECT_LE(push, 3.0f + 1e-5f) << "at most InitialSpread";

    // Under the open chute the descent is held toward 6 m/s.
    soldier->mChuteOpen = 1;
    for (int i = 0; i < 600 && soldier->fParachute() != nullptr; ++i)
    {
        fFrame(*soldier, dt);
        EXPECT_GT(soldier->fPhysics().mVelocity.y, -9.5f);
    }
    EXPECT_EQ(soldier->fParachute(), nullptr) << "the landing let go of the chute";
    EXPECT_EQ(soldier->mParachuting, 0);
    EXPECT_EQ(events.fCount(tCharacterLogic::GAME_EVENT_LAND), 1u);
}

TEST_F(Soldiers, InheritedVelocityNeverRisesFasterThanOneAndAHalf)
{
    // A step up by 1 m within the probe's reach, taken in one frame.
    fGround(tVec3f(-50.0f, -1.0f, -50.0f), tVec3f(1.0f, 0.0f, 50.0f));
    fGround(tVec3f(1.0f, -1.0f, -50.0f), tVec3f(50.0f, 1.0f, 50.0f));
    tCharacterLogic* soldier = fSoldier({0.0f, 0.0f, 0.0f}, false);
    const f32 dt = 1.0f / 30.0f;
    fFrame(*soldier, dt);
    soldier->fOwnerEntity()->fMoveTo({2.0f, 0.0f, 0.0f});
    soldier->fPhysicsMT(dt);
    EXPECT_NEAR(soldier->fPhysics().fPosition().y, 1.0f, 1e-5f);
    EXPECT_EQ(soldier->fPhysics().mVelocity.y, 1.5f);
    EXPECT_NEAR(soldier->fPhysics().mVelocity.x, 60.0f, 1e-3f);
    // A frame time within 0.00001 inherits nothing: the grounded controller's rest stays.
    soldier->fOwnerEntity()->fMoveTo({3.0f, 1.0f, 0.0f});
    soldier->fPhysicsMT(0.000005f);
    EXPECT_EQ(soldier->fPhysics().mVelocity, tVec3f(0.0f, 0.0f, 0.0f));
}

TEST_F(Soldiers, OnlyABlastThatKillsWithWeightAboveAHalfLaunches)
{
    fGround(tVec3f(-50.0f, -1.0f, -50.0f), tVec3f(50.0f, 0.0f, 50.0f));
    CharacterDevVars::gExplosionProbability.mValue = 1.0f;
    struct tCase
    {
        f32 mWeight;
        bool mKilled;
        bool mLaunches;
    };
    for (const tCase& c : {tCase{0.5f, true, false}, tCase{1.0f, false, false}, tCase{1.0f, true, true}})
    {
        SCOPED_TRACE(testing::Message() << "weight " << c.mWeight << " killed " << c.mKilled);
        tCharacterLogic* soldier = fSoldier({4.0f, 0.0f, 2.0f}, false);
        fFrame(*soldier, 1.0f / 30.0f);
        tHitRecord hit;
        hit.mDamageType = tCharacterLogic::cDamageTypeExplosion;
        hit.mPosition = tVec3f(1.0f, 0.0f, 2.0f);
        tDamageResult result;
        result.mKilled = c.mKilled;
        result.mFalloff = c.mWeight;
        soldier->fApplyDamage(hit, result);
        const Ekr::Physics::tCharacter& physics = soldier->fPhysics();
        EXPECT_EQ(physics.fTestFlag(Standard::STANDARD_PHYSICS_PENDING_VELOCITY), c.mLaunches);
        if (c.mLaunches)
        {
            // Weight 1: HorzVelMin 12 away from the blast (+x), VertVelMax 35 up.
            EXPECT_EQ(physics.mPendingVelocity, tVec3f(12.0f, 35.0f, 0.0f));
            EXPECT_EQ(physics.mGravity, -10.0f);
            EXPECT_EQ(soldier->fLaunchHeight(), 0.0f);
        }
    }
}

TEST_F(Soldiers, AnAirborneSoldierOutsideTheLevelDiesAtTheNextActStepUnlessInExtraMode)
{
    for (const Ekr::s32 extraMode : {0, 1})
    {
        SCOPED_TRACE(extraMode);
        // No ground: it falls, out of the box below -100.
        tCharacterLogic* soldier = fSoldier({0.0f, -150.0f, 0.0f}, false);
        soldier->fSetExtraMode(extraMode);
        const f32 dt = 1.0f / 30.0f;
        soldier->fPhysicsMT(dt);
        soldier->fMoveST(dt);
        soldier->fCoRenderMT(dt);
        EXPECT_EQ(soldier->fOutOfBoundsKill(), extraMode == 0);
        EXPECT_FALSE(soldier->fIsDestroyed());
        soldier->fActST(dt);
        EXPECT_EQ(soldier->fIsDestroyed(), extraMode == 0);
        EXPECT_FALSE(soldier->fOutOfBoundsKill());
    }
}

TEST_F(Soldiers, SwitchWeaponsTogglesTheBanksAndKeyFramesOutOfRangeAreHandled)
{
    tCharacterLogic* soldier = fSoldier({0.0f, 0.0f, 0.0f}, false);
    tWeaponStation* station = soldier->fWeaponStation(0);
    ASSERT_NE(station, nullptr);
    tWeaponBank* first = station->fEnsureBank(0);
    tWeaponBank* second = station->fEnsureBank(1);
    soldier->fRefreshWeaponEnables();
    EXPECT_TRUE(first->fEnabled());
    EXPECT_FALSE(second->fEnabled());
    soldier->fSwitchWeapons();
    EXPECT_EQ(soldier->fCurrentBank(), 1);
    EXPECT_FALSE(first->fEnabled());
    EXPECT_TRUE(second->fEnabled());
    soldier->fSwitchWeapons();
    EXPECT_EQ(soldier->fCurrentBank(), 0);
    EXPECT_TRUE(first->fEnabled());
    EXPECT_FALSE(second->fEnabled());
    EXPECT_EQ(soldier->fCurrentWeapon(), nullptr) << "the banks hold no weapons";

    // Out-of-range indices count as handled; an untagged begin-fire without weapon 0 goes on.
    EXPECT_TRUE(soldier->fHandleFireKeyFrame(tCharacterLogic::cKeyFrameShootOnce, Ekr::tStringPtr("5,0")));
    EXPECT_TRUE(soldier->fHandleFireKeyFrame(tCharacterLogic::cKeyFrameBeginFire, Ekr::tStringPtr("0,3")));
    EXPECT_FALSE(soldier->fHandleFireKeyFrame(tCharacterLogic::cKeyFrameBeginFire, Ekr::tStringPtr("")));
    EXPECT_FALSE(soldier->fHandleFireKeyFrame(tCharacterLogic::cKeyFrameEndFire, Ekr::tStringPtr("")));
    EXPECT_TRUE(soldier->fWeaponActionRecords().empty());

    // "dropPackage" without a package goes on to the unit, which plays the tag as an effect.
    Ekr::Anim::tKeyFrameEvent keyFrame;
    keyFrame.mType = tUnitLogic::cKeyFrameChangeState + 100;
    keyFrame.mTag = Ekr::tStringPtr("dropPackage");
    EXPECT_FALSE(soldier->fHandleLogicEvent(
        Ekr::tLogicEvent(tCharacterLogic::GAME_EVENT_ANIMATION, new Ekr::tKeyFrameEventContext(keyFrame))));
}

TEST_F(Soldiers, ScriptSeesTheCharacterLogic)
{
    tCharacterLogic* soldier = fSoldier({0.0f, 0.0f, 0.0f}, false);
    fVm().fRootTable().fSetInstance("soldier", soldier);
    EXPECT_TRUE(fEval<bool>("soldier instanceof CharacterLogic && soldier instanceof UnitLogic"));
    EXPECT_TRUE(fEval<bool>("soldier.UnitPath != null && soldier.ContextUnitPath() == null"));
    ASSERT_TRUE(fRun("soldier.Parachuting = true; soldier.OneShotTestFrequency = 2.5; "
                     "soldier.SetOneShotAnimating(3.0); soldier.AddContextAnimFilter(\"a\"); "
                     "soldier.AnimOutRunAltAI = true; soldier.SingleShotWeaponID = \"RIFLE\";"));
    EXPECT_EQ(soldier->mParachuting, 1);
    EXPECT_EQ(soldier->mOneShotTestFrequency, 2.5f);
    EXPECT_EQ(soldier->fOneShotAnimating(), 3.0f);
    EXPECT_EQ(soldier->fContextAnimFilters().fCount(), 1u);
    EXPECT_EQ(soldier->mRunAlt, 1.0f);
    EXPECT_EQ(soldier->mSingleShotWeaponID, Ekr::tStringPtr("RIFLE"));
    EXPECT_TRUE(
        fEval<bool>("soldier.IsWithinLevelBounds() && !soldier.IsHero() && !soldier.IsUserControllable()"));
    // A script-made goal steers the soldier as its master goal.
    ASSERT_TRUE(fRun("soldier.MasterGoal = InfantryMotionBase();"));
    EXPECT_NE(Ekr::AI::fGoalCast<tInfantryGoal>(soldier->fMasterGoal().fGoal()), nullptr);
    EXPECT_TRUE(fEval<bool>("soldier.MasterGoal instanceof InfantryMotionBase"));
}

// Counts the fire presses that reach the soldier.
class tCountingSoldier : public tCharacterLogic
{
public:
    bool fHandleLogicEvent(const Ekr::tLogicEvent& event) override
    {
        mFirePresses += event.mId == tInfantryMeleeGoal::GAME_EVENT_USER_FIRE_BEGIN ? 1 : 0;
        return tCharacterLogic::fHandleLogicEvent(event);
    }
    u32 mFirePresses = 0;
};

Ekr::tLogicEvent fKeyFrame(u32 kind, const char* tag)
{
    Ekr::Anim::tKeyFrameEvent keyFrame;
    keyFrame.mType = kind;
    keyFrame.mTag = Ekr::tStringPtr(tag);
    return Ekr::tLogicEvent(tCharacterLogic::GAME_EVENT_ANIMATION, new Ekr::tKeyFrameEventContext(keyFrame));
}

TEST_F(Soldiers, MeleeConeLungeAndTheFirePressHeldThroughTheSwing)
{
    fGround(tVec3f(-50.0f, -1.0f, -50.0f), tVec3f(50.0f, 0.0f, 50.0f));
    tCountingSoldier* soldier = new tCountingSoldier();
    fSoldier({0.0f, 0.0f, 0.0f}, false, soldier);
    soldier->fSetControllingPlayer(0);
    // 120 degrees and radius 1: the apex lies 1 / tan(60 degrees) behind.
    tVec3f facing;
    const tVec3f apex = soldier->fMeleeConeApex(facing);
    EXPECT_EQ(facing, tVec3f(0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(apex.z, -0.57735f, 1e-5f);

    // An enemy 1.5 ahead; one behind is never chosen.
    tCharacterLogic* near = fSoldier({0.0f, 0.0f, 1.5f}, false);
    tCharacterLogic* behind = fSoldier({0.0f, 0.0f, -1.0f}, false);
    for (tCharacterLogic* enemy : {near, behind})
    {
        enemy->fSetTeam(TEAM_0);
        enemy->fSetHitPoints(10.0f);
    }
    soldier->fMelee()->mTargetRange = 5.0f;
    EXPECT_EQ(soldier->fChooseMeleeTarget(false), near->fOwnerEntity());

    // A 0.2 s lunge at a target 1.5 away: within two radii already, speed 0; at 3.0, 1 m in
    // 0.2 s.
    tInfantryMeleeGoal* goal = new tInfantryMeleeGoal();
    soldier->fSetMasterGoal(Ekr::AI::tGoalRef(goal));
    soldier->fActST(0.0f);
    ASSERT_TRUE(goal->fIsActive());
    EXPECT_TRUE(soldier->fHandleLogicEvent(fKeyFrame(tInfantryMeleeGoal::cKeyFrameLunge, "0.2")));
    tMat3f matrix = soldier->fOwnerEntity()->fGetMatrix();
    soldier->fLungeTransform(matrix, 1.0f / 30.0f);
    EXPECT_EQ(soldier->fMelee()->mLungeSpeed, 0.0f);
    EXPECT_EQ(matrix.fTranslation(), tVec3f(0.0f, 0.0f, 0.0f));
    near->fOwnerEntity()->fMoveTo({0.0f, 0.0f, 3.0f});
    soldier->fLungeTransform(matrix, 1.0f / 30.0f);
    EXPECT_FLOAT_EQ(soldier->fMelee()->mLungeSpeed, 5.0f);
    EXPECT_NEAR(matrix.fTranslation().z, 5.0f / 30.0f, 1e-5f);
    // A tag that is not a positive number lasts 0.2 s.
    for (const char* tag : {"0", "abc", "-1"})
    {
        EXPECT_TRUE(soldier->fHandleLogicEvent(fKeyFrame(tInfantryMeleeGoal::cKeyFrameLunge, "0.5")));
        EXPECT_FLOAT_EQ(soldier->fMelee()->mLungeTime, 0.5f);
        EXPECT_TRUE(soldier->fHandleLogicEvent(fKeyFrame(tInfantryMeleeGoal::cKeyFrameLunge, tag)));
        EXPECT_FLOAT_EQ(soldier->fMelee()->mLungeTime, 0.2f) << tag;
    }

    // A fire press during the swing is held, then reaches the soldier once after kind 17.
    EXPECT_TRUE(soldier->fHandleLogicEvent(Ekr::tLogicEvent(tInfantryMeleeGoal::GAME_EVENT_USER_FIRE_BEGIN)));
    EXPECT_TRUE(goal->fHasDeferredEvent());
    EXPECT_EQ(soldier->mFirePresses, 1u) << "the press itself";
    EXPECT_TRUE(soldier->fHandleLogicEvent(fKeyFrame(tInfantryMeleeGoal::cKeyFrameEnd, "")));
    EXPECT_TRUE(goal->fDone());
    EXPECT_FALSE(goal->fHasDeferredEvent());
    EXPECT_EQ(soldier->mFirePresses, 2u) << "handed on once after the swing";
    EXPECT_EQ(soldier->fMelee()->mLunging, 0u);
    // Once the swing is over a press is no longer held.
    soldier->fHandleLogicEvent(Ekr::tLogicEvent(tInfantryMeleeGoal::GAME_EVENT_USER_FIRE_BEGIN));
    EXPECT_FALSE(goal->fHasDeferredEvent());
    // A suspension drops the melee weapon until a script chooses it again.
    goal->fSetUseMeleeWeapon(true);
    goal->fOnSuspend();
    EXPECT_FALSE(goal->fUseMeleeWeapon());
    EXPECT_FALSE(goal->fDone());
}

// Rows 0-2 of the context table: none, barbed wire (no loop, within 90 degrees, filter "wire"),
// a jump (a loop, within 45 degrees, filters "jump" and "leap").
const char* const cContextSource =
    "[table ContextAnims]\n"
    "row | Begin:s | End:s | Loop:s | MoveTo:s | AlignTo:s | Filters:s | Angle:n | NoPhysics:Int | "
    "Jumping:Int\n"
    "NONE\n"
    "BARBED_WIRE | WireBegin | WireEnd | | | | wire | 90\n"
    "JUMP_DIRECTION | JumpBegin | JumpEnd | JumpLoop | | | jump\\,leap | 45 | 0 | 0\n";

const Ekr::lip::tDataTable* gContextTable = nullptr;

// The game's context-animation table, as a test loads it.
class tTestCharacterServices : public tCharacterServices
{
public:
    const Ekr::lip::tDataTable* fContextTable() const override { return gContextTable; }
};

class SoldierContexts : public Soldiers, public tTestUnitTables
{
protected:
    void SetUp() override
    {
        Soldiers::SetUp();
        ASSERT_TRUE(fLoad(cContextSource));
        gContextTable = mTables.fFile()->fTable(0);
        mContexts.emplace(mContextService);
        fGround(tVec3f(-50.0f, -1.0f, -50.0f), tVec3f(50.0f, 0.0f, 50.0f));
    }
    void TearDown() override
    {
        mContexts.reset();
        gContextTable = nullptr;
        fUnload();
        Soldiers::TearDown();
    }
    tTestCharacterServices mContextService;
    std::optional<tCharacterServices::tScoped> mContexts;
    // A context box of the type, 2 x 2 x 2 about the centre, facing +z or -z.
    tContextBoxLogic* fContextBox(Ekr::s32 type, const tVec3f& centre, bool facingAway = false)
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        tMat3f matrix = tMat3f::cIdentity;
        if (facingAway)
        {
            matrix.fSetOrientation(tVec3f(0.0f, 0.0f, -1.0f), tVec3f(0.0f, 1.0f, 0.0f));
        }
        matrix.fSetTranslation(centre);
        entity->fMoveToXForm(matrix);
        entity->fSetEnumValue(tContextBoxLogic::cEnumContextAnimType, type);
        tContextBoxLogic* box = new tContextBoxLogic();
        entity->fAcquireLogic(box);
        entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        mKept.push_back(entity);
        return box;
    }
    static void fStep(tCharacterLogic& soldier)
    {
        soldier.fPhysicsMT(1.0f / 30.0f);
        soldier.fThinkST(1.0f / 30.0f);
    }
};

TEST_F(SoldierContexts, WithoutFiltersEveryContextStartsAndDisjointFiltersStartNone)
{
    fContextBox(1, {0.0f, 0.5f, 0.0f});
    tCharacterLogic* free = fSoldier({0.0f, 0.0f, 0.0f}, false);
    tEventRecorder& heard = fRecord(*free);
    fStep(*free);
    EXPECT_EQ(heard.fCount(tCharacterLogic::GAME_EVENT_CONTEXT_ANIM_START), 1u);
    EXPECT_EQ(heard.mAnimBegin, Ekr::tStringPtr("WireBegin"));
    EXPECT_EQ(heard.mFilterCount, 1u);
    EXPECT_EQ(free->fContextRow(), 1);
    EXPECT_EQ(free->mContextAnimActive, 1) << "a move without a loop holds until script ends it";
    EXPECT_FLOAT_EQ(free->fContextCandidateDepth(), 1.5f) << "half height 1 less -0.5 up the box";

    tCharacterLogic* picky = fSoldier({0.0f, 0.0f, 0.0f}, false);
    picky->fAddContextAnimFilter(Ekr::tStringPtr("tank"));
    tEventRecorder& quiet = fRecord(*picky);
    fStep(*picky);
    EXPECT_EQ(quiet.fCount(tCharacterLogic::GAME_EVENT_CONTEXT_ANIM_START), 0u);
    EXPECT_EQ(picky->fContextRow(), 1) << "the row is recorded all the same";
    EXPECT_EQ(picky->mContextAnimActive, 0);
    // Leaving the box ends the context.
    picky->fOwnerEntity()->fMoveTo({10.0f, 0.0f, 0.0f});
    fStep(*picky);
    EXPECT_EQ(quiet.fCount(tCharacterLogic::GAME_EVENT_CONTEXT_ANIM_END), 1u);
    EXPECT_EQ(picky->fContextRow(), 0);
}

TEST_F(SoldierContexts, ARunningContextsBoxIsInflatedAndABoxFacingAwayIsSkipped)
{
    // 0.1 outside the box's side: not in it while nothing runs; in it while it runs.
    fContextBox(2, {0.0f, 0.5f, 0.0f});
    tCharacterLogic* soldier = fSoldier({1.1f, 0.0f, 0.0f}, false);
    soldier->fAddContextAnimFilter(Ekr::tStringPtr("leap"));
    tEventRecorder& heard = fRecord(*soldier);
    fStep(*soldier);
    EXPECT_EQ(soldier->fContextCandidateRow(), 0);
    soldier->fOwnerEntity()->fMoveTo({0.5f, 0.0f, 0.0f});
    fStep(*soldier);
    ASSERT_EQ(soldier->fContextRow(), 2);
    EXPECT_EQ(heard.fCount(tCharacterLogic::GAME_EVENT_CONTEXT_ANIM_START), 1u) << "one of its filters";
    EXPECT_EQ(soldier->mContextAnimActive, 0) << "a looped move may change at once";
    soldier->fOwnerEntity()->fMoveTo({1.1f, 0.0f, 0.0f});
    fStep(*soldier);
    EXPECT_EQ(soldier->fContextCandidateRow(), 2);
    EXPECT_EQ(heard.fCount(tCharacterLogic::GAME_EVENT_CONTEXT_ANIM_END), 0u);

    // Of two boxes about the soldier, the one facing away (more than 45 degrees) is skipped.
    fContextBox(2, {20.0f, 0.5f, 0.0f}, true);
    fContextBox(1, {20.0f, 0.5f, 0.0f});
    tCharacterLogic* other = fSoldier({20.0f, 0.0f, 0.0f}, false);
    fStep(*other);
    EXPECT_EQ(other->fContextCandidateRow(), 1);
}

TEST_F(Soldiers, TheMotionMapsRunInputsReadTheSoldiersFloats)
{
    tCharacterLogic* soldier = fSoldier({0.0f, 0.0f, 0.0f}, false);
    Ekr::tRefCounterPtr<Ekr::Anim::tMotionMapInstance> map(new Ekr::Anim::tMotionMapInstance());
    Ekr::Anim::tBlendInput& idleRun = map->fAddBlendInput(Ekr::tStringPtr("IdleRun"), false);
    Ekr::Anim::tBlendInput& runSpeed = map->fAddBlendInput(Ekr::tStringPtr("RunSpeed"), false);
    Ekr::Anim::tBlendInput& other = map->fAddBlendInput(Ekr::tStringPtr("Other"), false);
    soldier->fAnimatable()->fSetMotionMapInstance(map.fGetRawPtr());
    soldier->fAnimateMT(1.0f / 30.0f);
    soldier->mIdleRun = 0.25f;
    soldier->mRunSpeed = 1.5f;
    soldier->fAnimateMT(1.0f / 30.0f);
    EXPECT_EQ(idleRun.fValue(), 0.25f);
    EXPECT_EQ(idleRun.mTimeScaleSource, nullptr);
    // The run speed is the rate its node plays its children at, the node held at a full input.
    EXPECT_EQ(runSpeed.fValue(), 1.0f);
    ASSERT_NE(runSpeed.mTimeScaleSource, nullptr);
    EXPECT_EQ(*runSpeed.mTimeScaleSource, 1.5f);
    EXPECT_EQ(other.mValueSource, nullptr);
}

// 64 soldiers walk their road through the scene graph's run lists, spread over 4 workers, and
// end where the same soldiers end on the main thread alone: each step touches only its soldier.
TEST_F(Soldiers, SixtyFourSoldiersWalkAlikeOnFourWorkersAndOnTheMainThread)
{
    Ekr::tPathEntity* p0 = fPoint("p0", {0, 0, 10});
    Ekr::tPathEntity* p1 = fPoint("p1", {10, 0, 30});
    p0->fLinkNext(*p1);
    std::vector<std::vector<tVec3f>> ends;
    for (const Ekr::s32 workers : {4, 0})
    {
        SCOPED_TRACE(workers);
        // The one-shot tests draw from the subjective generator: both runs draw alike.
        Ekr::tRandom::fSeedObjectiveRand(7);
        Ekr::tRandom::fSubjectiveRand().fSetState(11);
        Ekr::tRefCounterPtr<Ekr::tSceneGraph> graph(new Ekr::tSceneGraph(new Ekr::tLogicThreadPool(workers)));
        Ekr::tRefCounterPtr<Ekr::tEntity> floor(new Ekr::tBoxEntity(
            Ekr::Math::tAabbf(tVec3f(-60.0f, -1.0f, -60.0f), tVec3f(60.0f, 0.0f, 60.0f)), false));
        floor->fAddGameTags(tCharacterLogic::cTagGround);
        floor->fAttachAndSpawn(&graph->fRootEntity());
        std::vector<tCharacterLogic*> soldiers;
        std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> bodies;
        for (u32 i = 0; i < 64; ++i)
        {
            Ekr::tRefCounterPtr<Ekr::tEntity> body(new Ekr::tEntity());
            body->fMoveTo(tVec3f(static_cast<f32>(i % 8) - 4.0f, 0.0f, static_cast<f32>(i / 8) - 8.0f));
            tCharacterLogic* soldier = new tCharacterLogic();
            soldier->fSetTeam(TEAM_1);
            body->fAcquireLogic(soldier);
            soldier->fAnimatable()->fSetSkeleton(new tRunCycle(*soldier));
            body->fAttachAndSpawn(&graph->fRootEntity());
            soldier->fSetRandomTargetingTime(0.0f, 0.0f);
            soldier->fSetMasterGoal(Ekr::AI::tGoalRef(new tInfantryGoal()));
            soldier->fUnitPath()->fAppendSegment(fEntry(p0));
            soldier->fUnitPath()->fStartPathSequence();
            soldiers.push_back(soldier);
            bodies.push_back(body);
        }
        for (int frame = 0; frame < 240; ++frame)
        {
            graph->fBeginFrame();
            graph->fTick(1.0f / 30.0f);
            graph->fStartCoRender();
            graph->fJoinCoRender();
        }
        std::vector<tVec3f> at;
        for (tCharacterLogic* soldier : soldiers)
        {
            at.push_back(fPosition(*soldier));
            EXPECT_GT(at.back().z, 10.0f) << "past p0";
        }
        ends.push_back(at);
        graph->fClear();
    }
    EXPECT_EQ(ends[0], ends[1]);
}

TEST_F(Soldiers, AReplicaCatchesUpAtOnePointEightWhenMoreThanFourBehind)
{
    tCharacterLogic* soldier = fSoldier({0.0f, 0.0f, 0.0f}, false);
    soldier->fSetRandomTargetingTime(0.0f, 0.0f);
    soldier->fSetMasterGoal(Ekr::AI::tGoalRef(new tInfantryGoal()));
    tUnitPath& path = *soldier->fUnitPath();
    path.fResetNetTarget(1, true);
    struct tCase
    {
        f32 mBehind;
        f32 mModifier;
        f32 mRun;
    };
    // 5 behind: 25 above 16; 3 behind: 9; the run blend is the squared distance, at most 4.
    for (const tCase& c : {tCase{5.0f, 1.8f, 4.0f}, tCase{3.0f, 1.0f, 4.0f}, tCase{0.3f, 1.0f, 0.0f}})
    {
        SCOPED_TRACE(c.mBehind);
        path.fSetNetSegment({0.0f, 0.0f, 20.0f}, {0.0f, 0.0f, c.mBehind});
        soldier->fActST(1.0f / 30.0f);
        EXPECT_EQ(soldier->fMovementSpeedModifier(), c.mModifier);
        EXPECT_EQ(soldier->mIdleRun, c.mRun);
    }
}

// A copy's soldier behind where its owner's records put the owner's, by up to the drift (1 m),
// walks faster than the normal speed: not within a quarter of the drift, then rising evenly to
// the catch-up speed (1.8) at the drift, where the catch-up beyond it takes over. The owner's
// soldier stands at the record's distance (one record: no pace yet), the copy's at the trail's
// start, so the distance is the gap; the steer point 2 m beyond it is nearer than the 4 m of the
// catch-up by distance in every case but the last.
TEST_F(Soldiers, AReplicaWithinTheDriftBehindClosesItsGapFaster)
{
    struct tCase
    {
        f32 mBehind;
        f32 mModifier;
    };
    // 1 + 0.8 * (gap - 0.25) / 0.75 between 0.25 and 1.
    const tCase cases[] = {{0.0f, 1.0f},      {0.25f, 1.0f}, {0.4f, 1.16f}, {0.625f, 1.4f},
                           {0.9f, 1.693333f}, {1.0f, 1.8f},  {1.5f, 1.8f}};
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.mBehind);
        tCharacterLogic* soldier =
            fCopySoldier({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 20.0f}, {0.0f, 0.0f, 0.0f}, false);
        soldier->fUnitPath()->fSetNetProgress(c.mBehind);
        soldier->fActST(1.0f / 30.0f);
        EXPECT_NEAR(soldier->fMovementSpeedModifier(), c.mModifier, 1e-5f);
        EXPECT_EQ(soldier->mIdleRun, 4.0f) << "a full run toward the steer point";
    }
}

// A copy's soldier 0.9 m behind its owner's (within the drift) while both walk a straight road
// at 3 m/s, the owner's records sent each time it went more than the drift on, as the path's
// network state sends them: the copy closes the gap to the quarter of the drift and keeps it,
// and never walks past its owner's (walking at the owner's pace alone, it stays 0.9 m behind).
TEST_F(Soldiers, AReplicaClosesAGapUnderTheDriftBehindAWalkingOwner)
{
    f32 mostAhead = -1e9f;
    // 3 s: the owner's soldier 9 m on, short of the road's end.
    const auto [owner, copy] =
        fWalkWithCopy(0.9f, 180,
                      [&mostAhead](int frame, const tOwnerAndCopy& pair)
                      {
                          // Past the first second, once the gap had time to close.
                          if (frame >= 60)
                          {
                              mostAhead =
                                  std::max(mostAhead, fPosition(*pair.mCopy).z - fPosition(*pair.mOwner).z);
                          }
                      });
    ASSERT_GT(fPosition(*owner).z, 8.0f) << "the owner's soldier walked on";
    ASSERT_LT(fPosition(*owner).z, 10.0f);
    const f32 gap = fPosition(*owner).z - fPosition(*copy).z;
    EXPECT_LT(gap, 0.4f) << "the copy at z " << fPosition(*copy).z << ", the owner's at "
                         << fPosition(*owner).z;
    EXPECT_LT(mostAhead, 0.1f) << "the copy walked past its owner's";
}

// A copy born with its owner's soldier at its path's start walks the path as the owner's does
// until the first record of it comes (here none comes for 0.8 s): it keeps beside the owner's
// soldier walking the same road, instead of standing at the start. Once a record came, the
// record steers it.
TEST_F(Soldiers, AReplicaWalksItsOwnPathUntilItsFirstRecordComes)
{
    fGround(tVec3f(-50.0f, -1.0f, -50.0f), tVec3f(50.0f, 0.0f, 50.0f));
    Ekr::tPathEntity* p0 = fPoint("p0", {0, 0, 0});
    Ekr::tPathEntity* p1 = fPoint("p1", {0, 0, 20});
    p0->fLinkNext(*p1);
    const auto fWalker = [&](bool copy)
    {
        tCharacterLogic* soldier = fSoldier({0.0f, 0.0f, 0.0f});
        soldier->fSetRandomTargetingTime(0.0f, 0.0f);
        soldier->fSetMasterGoal(Ekr::AI::tGoalRef(new tInfantryGoal()));
        soldier->fUnitPath()->fAppendSegment(fEntry(p0));
        soldier->fUnitPath()->fStartPathSequence();
        if (copy)
        {
            // As the path's network state puts a copy's path: both ends of its segment at the
            // waypoint it came in at.
            fSteerAsCopy(*soldier, p0->fGetPosition(), p0->fGetPosition());
        }
        return soldier;
    };
    tCharacterLogic* owner = fWalker(false);
    tCharacterLogic* copy = fWalker(true);
    for (int frame = 0; frame < 24; ++frame)
    {
        fFrame(*owner, 1.0f / 30.0f);
        fFrame(*copy, 1.0f / 30.0f);
    }
    ASSERT_GT(fPosition(*owner).z, 1.5f) << "the owner's soldier walked on";
    EXPECT_NEAR((fPosition(*copy) - fPosition(*owner)).fLength(), 0.0f, 0.3f)
        << "the copy at z " << fPosition(*copy).z << ", the owner's at " << fPosition(*owner).z;
    // A record puts the copy's owner back at the start: the copy is steered by it, not on.
    copy->fUnitPath()->fSetNetProgress(0.0f);
    tVec3f unrecorded;
    EXPECT_FALSE(copy->fUnitPath()->fNetUnrecordedTarget(fPosition(*copy), unrecorded));
    // Where ways part at the waypoint the owner's choice is not known: a copy waits there.
    p0->fLinkNext(*fPoint("p2", {20, 0, 0}));
    tCharacterLogic* waiting = fWalker(true);
    for (int frame = 0; frame < 24; ++frame)
    {
        fFrame(*waiting, 1.0f / 30.0f);
    }
    EXPECT_LT(fPosition(*waiting).fLength(), 0.3f) << "at z " << fPosition(*waiting).z;
}

// A generator's soldier comes out along a short exit path (its points 0.4 m apart, the last
// with no way on) and the path's sequence hands it on to its road: a copy born with it and no
// record for 0.8 s runs the exit's points and on up the road beside the owner's soldier, as the
// owner's does, rather than ease off toward each of the exit's points and stand at its end
// while the owner's walks on. Where the unit waits at the exit's end, the copy waits there too.
TEST_F(Soldiers, AReplicaWalksOnFromItsExitPathToItsRoadBeforeItsFirstRecord)
{
    fGround(tVec3f(-50.0f, -1.0f, -50.0f), tVec3f(50.0f, 0.0f, 50.0f));
    Ekr::tPathEntity* exit0 = fPoint("exit0", {0, 0, 0.25f});
    Ekr::tPathEntity* exit1 = fPoint("exit1", {0, 0, 0.65f});
    exit0->fLinkNext(*exit1);
    Ekr::tPathEntity* road0 = fPoint("road0", {0, 0, 0.95f});
    road0->fLinkNext(*fPoint("road1", {0, 0, 20}));
    const auto fWalker = [&](bool copy, bool waitAtEnd)
    {
        tCharacterLogic* soldier = fSoldier({0.0f, 0.0f, 0.0f});
        soldier->fSetRandomTargetingTime(0.0f, 0.0f);
        soldier->fSetMasterGoal(Ekr::AI::tGoalRef(new tInfantryGoal()));
        tPathSequenceEntry exit = fEntry(exit0);
        exit.mWaitAtEnd = waitAtEnd ? 1 : 0;
        soldier->fUnitPath()->fAppendSegment(exit);
        soldier->fUnitPath()->fAppendSegment(fEntry(road0));
        soldier->fUnitPath()->fStartPathSequence();
        if (copy)
        {
            fSteerAsCopy(*soldier, exit0->fGetPosition(), exit0->fGetPosition());
        }
        return soldier;
    };
    tCharacterLogic* owner = fWalker(false, false);
    tCharacterLogic* copy = fWalker(true, false);
    tCharacterLogic* waiting = fWalker(true, true);
    for (int frame = 0; frame < 24; ++frame)
    {
        fFrame(*owner, 1.0f / 30.0f);
        fFrame(*copy, 1.0f / 30.0f);
        fFrame(*waiting, 1.0f / 30.0f);
    }
    ASSERT_GT(fPosition(*owner).z, 1.5f) << "the owner's soldier walked on up its road";
    EXPECT_NEAR((fPosition(*copy) - fPosition(*owner)).fLength(), 0.0f, 0.3f)
        << "the copy at z " << fPosition(*copy).z << ", the owner's at " << fPosition(*owner).z;
    EXPECT_LT((fPosition(*waiting) - exit1->fGetPosition()).fLength(), 0.35f)
        << "the waiting copy at z " << fPosition(*waiting).z;
}

// A copy walking its own path before its owner's first record waits where its path goes no
// further (a waypoint with no way on, 4 m up and 1 m aside, so that the copy comes in turning):
// its run eases off toward the point and it stands there, within the 0.32 m where its run
// stops, rather than run circles round it (at a full run it went round 0.6 m off).
TEST_F(Soldiers, AReplicaWaitingAtAWaypointStandsThere)
{
    fGround(tVec3f(-50.0f, -1.0f, -50.0f), tVec3f(50.0f, 0.0f, 50.0f));
    Ekr::tPathEntity* p0 = fPoint("p0", {0, 0, 0});
    Ekr::tPathEntity* p1 = fPoint("p1", {1, 0, 4});
    p0->fLinkNext(*p1);
    tCharacterLogic* copy =
        fCopySoldier({0.0f, 0.0f, 0.0f}, p0->fGetPosition(), p0->fGetPosition(), true, false);
    copy->fUnitPath()->fAppendSegment(fEntry(p0));
    copy->fUnitPath()->fStartPathSequence();
    const f32 dt = 1.0f / 60.0f;
    // 2 s: the walk takes about 1.4 s.
    for (int frame = 0; frame < 120; ++frame)
    {
        fFrame(*copy, dt);
    }
    const tVec3f waited = fPosition(*copy);
    ASSERT_GT(waited.z, 3.0f) << "the copy walked up to the waypoint";
    for (int frame = 0; frame < 60; ++frame)
    {
        fFrame(*copy, dt);
    }
    const tVec3f at = fPosition(*copy);
    EXPECT_LT((at - waited).fLength(), 0.01f) << "it moved on to (" << at.x << ", " << at.z << ")";
    EXPECT_LT((at - p1->fGetPosition()).fLength(), 0.35f) << "at (" << at.x << ", " << at.z << ")";
    EXPECT_EQ(copy->mIdleRun, 0.0f);
}

// Before its owner's first record a copy's soldier runs at a full run (1) through a point it
// walks on from however near it is, and eases off toward the point it stays at, its run the
// squared distance left, standing within 0.32 m (a squared distance under 0.1; 0.1 itself still
// runs). Its path passes points within 0.2 m here, so that it is 0.5 m short of a point it walks
// on from. The last point is at the origin, so that the distances left are the positions' own.
TEST_F(Soldiers, AReplicaRunsThroughThePointsItWalksOnFromAndEasesOffAtItsLast)
{
    fGround(tVec3f(-50.0f, -1.0f, -50.0f), tVec3f(50.0f, 0.0f, 50.0f));
    Ekr::tPathEntity* p0 = fPoint("p0", {0, 0, -8});
    Ekr::tPathEntity* p1 = fPoint("p1", {0, 0, -4});
    Ekr::tPathEntity* p2 = fPoint("p2", {0, 0, 0});
    p0->fLinkNext(*p1);
    p1->fLinkNext(*p2);
    const struct
    {
        f32 mAt;
        f32 mRun;
    } cases[] = {
        {-4.5f, 1.0f},         // 0.5 m short of p1, which it walks on from: 0.25 squared, a full run
        {-5.2f, 1.44f},        // 1.2 m short of p1: 1.44
        {-0.4f, 0.16f},        // 0.4 m short of p2, the last point: 0.16
        {-0.3f, 0.0f},         // 0.3 m short of p2: 0.09, standing
        {-0.316227764f, 0.1f}, // the float whose square is 0.1 (as a float) exactly
        {-3.0f, 4.0f},         // 3 m short of p2: 9, a full run at most 4
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mAt);
        tCharacterLogic* copy =
            fCopySoldier({0.0f, 0.0f, c.mAt}, p0->fGetPosition(), p0->fGetPosition(), false, false);
        tUnitPath& path = *copy->fUnitPath();
        path.fAppendSegment(fEntry(p0));
        path.fStartPathSequence();
        fSteerAsCopy(*copy, p0->fGetPosition(), p0->fGetPosition());
        path.fSetDistanceTolerance(0.2f);
        copy->fActST(1.0f / 60.0f);
        EXPECT_NEAR(copy->mIdleRun, c.mRun, 1e-4f);
    }
}

// A copy of a soldier walking a straight road at 3 m/s whose first records come as one lot
// (a held stream's), putting its owner 1.05 and then 2.1 along: born with the lot, its first
// frame starts it at 2.1 (a frame on 0.05 further, 10 frames 2.6), where from where it came in
// it would run 1.8 times as fast and be only 0.9 on; born 24 frames (1.2 m of its own walk)
// before a lot that puts its owner 3.3 along, it is seen walking and runs up at 1.8 times
// instead of being moved: 0.09 a frame, 1.29 and 2.1.
TEST_F(Soldiers, AReplicaBornWithItsOwnersRecordsStartsAtItsOwnersPlace)
{
    fGround(tVec3f(-50.0f, -1.0f, -50.0f), tVec3f(50.0f, 0.0f, 50.0f));
    Ekr::tPathEntity* p0 = fPoint("p0", {0, 0, 0});
    Ekr::tPathEntity* p1 = fPoint("p1", {0, 0, 20});
    p0->fLinkNext(*p1);
    struct tCase
    {
        int mFramesBefore;
        f32 mFirst;
        f32 mLast;
        f32 mAfterOne;
        f32 mAfterTen;
    };
    const f32 dt = 1.0f / 60.0f;
    for (const tCase& c : {tCase{0, 1.05f, 2.1f, 2.15f, 2.6f}, tCase{24, 2.2f, 3.3f, 1.29f, 2.1f}})
    {
        SCOPED_TRACE(c.mFramesBefore);
        // As the path's network state puts a copy's path: both ends of its segment at the
        // waypoint it came in at, until its owner's first record moves the segment on.
        tCharacterLogic* copy =
            fCopySoldier({0.0f, 0.0f, 0.0f}, p0->fGetPosition(), p0->fGetPosition(), true, false);
        tUnitPath& path = *copy->fUnitPath();
        path.fAppendSegment(fEntry(p0));
        path.fStartPathSequence();
        for (int frame = 0; frame < c.mFramesBefore; ++frame)
        {
            fFrame(*copy, dt);
        }
        path.fSetNetSegment(p1->fGetPosition(), p0->fGetPosition());
        path.fSetNetProgress(c.mFirst);
        path.fSetNetProgress(c.mLast);
        fFrame(*copy, dt);
        EXPECT_NEAR(fPosition(*copy).z, c.mAfterOne, 0.005f);
        for (int frame = 1; frame < 10; ++frame)
        {
            fFrame(*copy, dt);
        }
        EXPECT_NEAR(fPosition(*copy).z, c.mAfterTen, 0.005f);
        EXPECT_NEAR(fPosition(*copy).x, 0.0f, 0.005f);
    }
}

// A copy's soldier knows the pace of its own full run at the normal speed, by which its path
// reckons its owner's on while the records tell none: the run cycle's 3 m/s, though it runs up
// from 1.9 m behind its walking owner at speeds from 1.8 times down to the normal one.
TEST_F(Soldiers, AReplicaMeasuresItsOwnRunsPaceAtTheNormalSpeed)
{
    bool faster = false;
    const tOwnerAndCopy pair =
        fWalkWithCopy(1.9f, 120,
                      [&faster](int, const tOwnerAndCopy& walking)
                      { faster = faster || walking.mCopy->fMovementSpeedModifier() > 1.5f; });
    ASSERT_TRUE(faster) << "the copy ran up faster than the normal speed";
    EXPECT_NEAR(pair.mCopy->mNetRun.mPace, tRunCycle::cSpeed, 1e-3f);
}

// With the sample soldier's rig (its run 3 m/s on the root channel), a copy 2.5 m behind its
// walking owner's runs up faster than the run, the run speed playing its run faster: beyond the
// drift at 1.8 times (5.4 m/s, closing 2.4 m/s), then easing to the normal speed within it, so
// in 3 s (the owner 9 m on) it is within the quarter of the drift where the catch-up ends, never
// past its owner's. At the run's own 3 m/s whatever the speed, it stayed 2.5 m behind.
TEST_F(Soldiers, AReplicaBehindItsOwnersTrailClosesTheGapWithTheSampleSoldiersRig)
{
    tSampleSoldierRig rig;
    ASSERT_TRUE(rig.fLoaded());
    f32 mostAhead = -1e9f;
    f32 fastest = 0.0f;
    tVec3f last(0.0f, 0.0f, -2.5f);
    const auto [owner, copy] = fWalkWithCopy(
        2.5f, 180,
        [&](int, const tOwnerAndCopy& pair)
        {
            const tVec3f at = fPosition(*pair.mCopy);
            fastest = std::max(fastest, (at.z - last.z) * 60.0f);
            last = at;
            mostAhead = std::max(mostAhead, at.z - fPosition(*pair.mOwner).z);
        },
        &rig);
    ASSERT_GT(fPosition(*owner).z, 8.0f) << "the owner's soldier ran on by the sample run";
    ASSERT_LT(fPosition(*owner).z, 10.0f);
    EXPECT_GT(fastest, 5.0f) << "the copy's fastest run, in m/s";
    const f32 gap = fPosition(*owner).z - fPosition(*copy).z;
    EXPECT_LT(gap, 0.4f) << "the copy at z " << fPosition(*copy).z << ", the owner's at "
                         << fPosition(*owner).z;
    EXPECT_LT(mostAhead, 0.1f) << "the copy ran past its owner's";
}

TEST_F(Soldiers, DisabledTargetingOnlyCountsTheFireDelayDown)
{
    tCharacterLogic* soldier = fSoldier({0.0f, 0.0f, 0.0f}, false);
    soldier->fWeaponStation(0)->fEnsureBank(0);
    // A random-targeting draw with chance 0 turns targeting off.
    soldier->fSetRandomTargetingTime(10.0f, 10.0f);
    soldier->fSetRandomTargetingChance(0.0f);
    soldier->fActST(1.0f / 30.0f);
    ASSERT_FALSE(soldier->fTargetingEnabled());
    soldier->fAIData().fSetValue(tCharacterLogic::AIFLAG_HAS_TARGET, 1, nullptr);
    soldier->fAIData().fSetValue(tCharacterLogic::AIFLAG_IN_COVER, 1, nullptr);
    soldier->fSetAIFireDelay(1.0f);
    soldier->fUpdateAITargeting(0.25f);
    EXPECT_FLOAT_EQ(soldier->fAIFireDelay(), 0.75f);
    EXPECT_EQ(soldier->fAIData().fValue(tCharacterLogic::AIFLAG_HAS_TARGET), 1u);
    EXPECT_EQ(soldier->fAIData().fValue(tCharacterLogic::AIFLAG_IN_COVER), 1u);
}

TEST_F(Soldiers, GroundNormalProbesTiltTheSoldierOntoASlope)
{
    // Ground turned 20 degrees about z: its up is (-sin 20, cos 20, 0).
    const f32 angle = 20.0f * 0.017453292f;
    Ekr::tRefCounterPtr<Ekr::tEntity> slope(new Ekr::tBoxEntity(
        Ekr::Math::tAabbf(tVec3f(-50.0f, -1.0f, -50.0f), tVec3f(50.0f, 0.0f, 50.0f)), false));
    slope->fAddGameTags(tCharacterLogic::cTagGround);
    tMat3f turned = tMat3f::cIdentity;
    turned.fSetOrientationYX(tVec3f(-std::sin(angle), std::cos(angle), 0.0f), tVec3f(1.0f, 0.0f, 0.0f));
    slope->fMoveToXForm(turned);
    slope->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    mKept.push_back(slope);

    // One soldier without probes, one with a probe child.
    tCharacterLogic* soldier = fSoldier({0.0f, 0.0f, 0.0f}, false);
    Ekr::tRefCounterPtr<Ekr::tEntity> body(new Ekr::tEntity());
    Ekr::tRefCounterPtr<Ekr::tEntity> probe(new Ekr::tEntity());
    probe->fSetName(Ekr::tStringPtr("groundNormalProbe"));
    probe->fReparent(body.fGetRawPtr());
    tCharacterLogic* probed = new tCharacterLogic();
    probed->fSetTeam(TEAM_1);
    body->fAcquireLogic(probed);
    body->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    mSoldiers.push_back(body);
    for (int i = 0; i < 60; ++i)
    {
        fFrame(*probed, 1.0f / 30.0f);
        fFrame(*soldier, 1.0f / 30.0f);
    }
    const tVec3f up = probed->fOwnerEntity()->fGetMatrix().fYAxis();
    EXPECT_NEAR(up.x, -std::sin(angle), 1e-3f);
    EXPECT_NEAR(up.y, std::cos(angle), 1e-3f);
    EXPECT_NEAR(up.z, 0.0f, 1e-3f);
    EXPECT_EQ(soldier->fOwnerEntity()->fGetMatrix().fYAxis(), tVec3f(0.0f, 1.0f, 0.0f))
        << "no probe, no tilt";
}

TEST_F(Soldiers, ASelectableSoldierIsRegisteredAsControllableUntilItsDeletion)
{
    // Entity flag 1 (selectable) makes the soldier one a player may take over; every soldier's
    // entity gets flag 14.
    Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
    entity->fSetName(Ekr::tStringPtr("hero_candidate"));
    entity->fAddGameTags(tCharacterLogic::cTagControllable);
    entity->fAcquireLogic(new tCharacterLogic());
    entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    EXPECT_NE(mLevel->fControllableUnitPlacement(entity.fGetRawPtr()), nullptr);
    EXPECT_EQ(mLevel->fFindControllableUnit(Ekr::tStringPtr("hero_candidate")), entity.fGetRawPtr());
    EXPECT_TRUE(entity->fHasAnyGameTag(tCharacterLogic::cTagCharacter));
    tCharacterLogic* plain = fSoldier({2.0f, 0.0f, 0.0f}, false);
    EXPECT_EQ(mLevel->fControllableUnitPlacement(plain->fOwnerEntity()), nullptr);
    EXPECT_TRUE(plain->fOwnerEntity()->fHasAnyGameTag(tCharacterLogic::cTagCharacter));
    entity->fDelete();
    mSceneGraph->fTick(0.0f);
    EXPECT_EQ(mLevel->fControllableUnitPlacement(entity.fGetRawPtr()), nullptr);
}

TEST_F(Soldiers, OnlyASoldierItsOwnUserSteersIsPushedOutOfWalls)
{
    fGround(tVec3f(-50.0f, -1.0f, -50.0f), tVec3f(50.0f, 0.0f, 50.0f));
    // A wall from x = 0.5 on, flagged as collision.
    Ekr::tRefCounterPtr<Ekr::tEntity> wall(
        new Ekr::tBoxEntity(Ekr::Math::tAabbf(tVec3f(0.5f, 0.0f, -3.0f), tVec3f(3.0f, 3.0f, 3.0f)), false));
    wall->fAddGameTags(tCharacterLogic::cTagCollision);
    wall->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    mKept.push_back(wall);
    tFakeUnitServices host(tFakeUnitServices::cOverInstalled);
    host.mHasUser = [](Ekr::s32 player) { return player == 0; };
    struct tCase
    {
        const char* mWhat;
        Ekr::s32 mController;
        Ekr::s32 mOwner;
        bool mPushed;
    };
    for (const tCase& c :
         {tCase{"steered by its own user", 0, 0, true}, tCase{"an AI soldier", -1, -1, false},
          tCase{"steered, owned by nobody's user", 1, 1, false}})
    {
        tCharacterLogic* soldier = fSoldier({-1.0f, 0.0f, 0.0f}, false);
        soldier->fSetControllingPlayer(c.mController);
        soldier->fSetOwningPlayer(c.mOwner);
        fFrame(*soldier, 1.0f / 30.0f);
        // Moved into the wall between two steps: a sphere of radius 1 from (-1, 1, 0) to
        // (0.8, 1, 0) is pushed back to touch the wall's face at 0.5.
        soldier->fOwnerEntity()->fMoveTo({0.8f, 0.0f, 0.0f});
        soldier->fPhysicsMT(1.0f / 30.0f);
        const f32 x = soldier->fPhysics().fPosition().x;
        if (c.mPushed)
        {
            EXPECT_LE(x, -0.5f + 1e-3f) << c.mWhat;
            EXPECT_GE(x, -1.0f) << c.mWhat << ": no farther back than it came from";
        }
        else
        {
            EXPECT_FLOAT_EQ(x, 0.8f) << c.mWhat;
        }
        soldier->fOwnerEntity()->fDelete();
    }
    host.fEnd();
}

TEST_F(Soldiers, AQueuedSwingHitsTheEnemiesInsideItsMeleeVolumeOnce)
{
    fGround(tVec3f(-50.0f, -1.0f, -50.0f), tVec3f(50.0f, 0.0f, 50.0f));
    tCharacterLogic* soldier = fSwordsman();
    ASSERT_EQ(soldier->fMelee()->mHitQuery->fShapes().fCount(), 1u);

    // A bayonet of 4 damage.
    const Ekr::tRefCounterPtr<tWeaponDesc> desc = tWeaponDesc::fCreate();
    desc->mDifficultyDamage.fill(4.0f);
    desc->mClipSize = 10;
    desc->mAIClipSize = 10;
    desc->mPoolSize = 100;
    ASSERT_NE(soldier->fWeaponStation(0)->fEnsureBank(0)->fAddWeapon(*desc, Ekr::tStringPtr(), true),
              nullptr);
    soldier->fRefreshWeaponEnables();

    // An enemy inside the volume, one beyond it, a friend inside it, all with collision-tagged
    // bodies; an enemy inside whose plain body is covered only by its default collision box.
    const Ekr::s32 collision = 1 << 3;
    tCharacterLogic* inside = fSoldier({0.0f, 0.0f, 2.0f}, false, nullptr, collision);
    tCharacterLogic* beyond = fSoldier({0.0f, 0.0f, 4.0f}, false, nullptr, collision);
    tCharacterLogic* friendly = fSoldier({0.3f, 0.0f, 2.2f}, false, nullptr, collision);
    tCharacterLogic* plain = fSoldier({-0.4f, 0.0f, 1.8f}, false, nullptr, 0);
    for (tCharacterLogic* other : {inside, beyond, friendly, plain})
    {
        other->fSetTeam(other == friendly ? TEAM_1 : TEAM_0);
        other->fSetHitPoints(10.0f);
    }

    // Kind 11 under the melee goal queues the swing; the think step resolves it once.
    tInfantryMeleeGoal* goal = new tInfantryMeleeGoal();
    goal->fSetUseMeleeWeapon(false);
    soldier->fSetMasterGoal(Ekr::AI::tGoalRef(goal));
    soldier->fActST(0.0f);
    EXPECT_TRUE(soldier->fHandleLogicEvent(fKeyFrame(tInfantryMeleeGoal::cKeyFrameQueueHit, "")));
    EXPECT_EQ(soldier->fMelee()->mPending.size(), 1u);
    soldier->fThinkST(1.0f / 30.0f);
    EXPECT_TRUE(soldier->fMelee()->mPending.empty());
    EXPECT_FLOAT_EQ(inside->fHitPoints(), 6.0f);
    EXPECT_FLOAT_EQ(plain->fHitPoints(), 6.0f);
    EXPECT_FLOAT_EQ(beyond->fHitPoints(), 10.0f);
    EXPECT_FLOAT_EQ(friendly->fHitPoints(), 10.0f);
    // Nothing queued, nothing hit.
    soldier->fThinkST(1.0f / 30.0f);
    EXPECT_FLOAT_EQ(inside->fHitPoints(), 6.0f);

    // A soldier without a melee volume swings at nothing.
    tCharacterLogic* bare = fSoldier({0.0f, 0.0f, 1.0f}, false);
    EXPECT_EQ(bare->fMelee()->mHitQuery->fShapes().fCount(), 0u);
}

TEST_F(Soldiers, AStunningBlastHoldsTheSoldierForFiveSeconds)
{
    fGround(tVec3f(-50.0f, -1.0f, -50.0f), tVec3f(50.0f, 0.0f, 50.0f));
    tCharacterLogic* soldier = fSoldier({0.0f, 0.0f, 0.0f}, false);
    const Ekr::tRefCounterPtr<tWeaponDesc> flash = tWeaponDesc::fCreate();
    tHitRecord hit;
    hit.mDamageType = tCharacterLogic::cDamageTypeExplosion;
    hit.mPosition = tVec3f(1.0f, 0.0f, 0.0f);
    hit.mWeapon = flash;
    // A plain blast leaves no hold; a stunning one holds for 5 s; a bullet of the stunning
    // weapon holds nothing.
    soldier->fApplyDamage(hit, tDamageResult());
    EXPECT_EQ(soldier->fPersistentKind(), -1);
    flash->mAfterEffectKind = 2;
    hit.mDamageType = 0;
    soldier->fApplyDamage(hit, tDamageResult());
    EXPECT_EQ(soldier->fPersistentKind(), -1);
    hit.mDamageType = tCharacterLogic::cDamageTypeExplosion;
    soldier->fApplyDamage(hit, tDamageResult());
    EXPECT_EQ(soldier->fPersistentKind(), 2);
    EXPECT_EQ(soldier->fPersistentTime(), 5.0f);
}

TEST_F(Soldiers, KeyFramesFireAtTheCurrentTargetAndQueueTheirRecords)
{
    tCharacterLogic* soldier = fSoldier({0.0f, 0.0f, 0.0f}, false);
    soldier->fSetStateEvents(
        Ekr::tRefCounterPtr<tStateEventSyncComponent>(new tStateEventSyncComponent(true)));
    const Ekr::tRefCounterPtr<tWeaponDesc> desc = tWeaponDesc::fCreate();
    desc->mClipSize = 10;
    desc->mAIClipSize = 10;
    desc->mPoolSize = 100;
    tWeapon* weapon = soldier->fWeaponStation(0)->fEnsureBank(0)->fAddWeapon(*desc, Ekr::tStringPtr(), true);
    ASSERT_NE(weapon, nullptr);
    soldier->fRefreshWeaponEnables();
    EXPECT_EQ(soldier->fCurrentWeapon(), weapon);

    // No current target: a shoot-once frame fires nothing and goes on to the unit.
    EXPECT_FALSE(soldier->fHandleFireKeyFrame(tCharacterLogic::cKeyFrameShootOnce, Ekr::tStringPtr("0,0")));
    EXPECT_TRUE(soldier->fWeaponActionRecords().empty());

    tCharacterLogic* enemy = fSoldier({0.0f, 0.0f, 10.0f}, false);
    weapon->fSetCurrentTarget(enemy);
    ASSERT_EQ(weapon->fCurrentTarget(), enemy);
    EXPECT_TRUE(soldier->fHandleFireKeyFrame(tCharacterLogic::cKeyFrameShootOnce, Ekr::tStringPtr("0,0")));
    ASSERT_EQ(soldier->fWeaponActionRecords().size(), 2u);
    EXPECT_EQ(soldier->fWeaponActionRecords()[0].mAction, 1);
    EXPECT_EQ(soldier->fWeaponActionRecords()[0].mTarget, enemy->fNetId());
    EXPECT_EQ(soldier->fWeaponActionRecords()[1].mAction, 2);
    EXPECT_EQ(soldier->fWeaponActionRecords()[1].mTarget, -1);
    // An end-fire frame without a begin still ends fire and queues its record; it goes on.
    EXPECT_FALSE(soldier->fHandleFireKeyFrame(tCharacterLogic::cKeyFrameEndFire, Ekr::tStringPtr("")));
    ASSERT_EQ(soldier->fWeaponActionRecords().size(), 3u);
    EXPECT_EQ(soldier->fWeaponActionRecords()[2].mAction, 2);
    EXPECT_FALSE(weapon->fFiring());

    // With a weapon-bank state the same shot becomes its two bank records: a fire with the
    // target's network id, then a stop.
    const Ekr::tRefCounterPtr<tNetWeaponBankSync> bankSync(new tNetWeaponBankSync(true, 1));
    bankSync->fAttach(*soldier);
    tNetObjectRegistry registry;
    ASSERT_EQ(registry.fRegister(tNetObjectRegistry::cCategorySpawnedUnit, 5, enemy), 10005);
    EXPECT_TRUE(soldier->fHandleFireKeyFrame(tCharacterLogic::cKeyFrameShootOnce, Ekr::tStringPtr("0,0")));
    EXPECT_EQ(soldier->fWeaponActionRecords().size(), 3u);
    const std::vector<tNetWeaponBankRecord>& queued = bankSync->fOutbox().fRecords();
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0].mKind, tNetWeaponBankRecord::cKindWeapon);
    EXPECT_EQ(queued[0].mFlags, tNetWeaponBankRecord::cFlagFire | tNetWeaponBankRecord::cFlagTarget);
    EXPECT_EQ(queued[0].mTargetNetId, 10005u);
    EXPECT_EQ(queued[1].mFlags, tNetWeaponBankRecord::cFlagStop);
    EXPECT_EQ(queued[1].mTargetNetId, tNetWeaponBankRecord::cNoTarget);
}

TEST_F(Soldiers, AHitFlashesTheSoldiersModelsRedForAQuarterSecondFrameByFrame)
{
    tCharacterLogic* soldier = fSoldier({0.0f, 0.0f, 0.0f}, false);
    Ekr::tEntity* owner = soldier->fOwnerEntity();
    Ekr::Gfx::tRenderableEntity* body = new Ekr::Gfx::tRenderableEntity();
    body->fReparent(owner);
    Ekr::Gfx::tRenderableEntity* helmet = new Ekr::Gfx::tRenderableEntity();
    helmet->fReparent(body);
    const Ekr::Math::tVec4f white(1.0f, 1.0f, 1.0f, 1.0f);
    const Ekr::Math::tVec4f red(0.87f, 0.0f, 0.0f, 1.0f);
    const f32 dt = 1.0f / 30.0f;
    fFrame(*soldier, dt);
    EXPECT_EQ(body->mTint, white);

    // A direct hit's flash has blend 1: the damage colour at once, for 0.25 s, i.e. frames 1-7
    // at 1/30 s (0.25 - 7/30 is still above 0), white again on frame 8. Every model takes it.
    soldier->fFlashDamageTint(1.0f);
    for (u32 frame = 1; frame <= 8; ++frame)
    {
        fFrame(*soldier, dt);
        const Ekr::Math::tVec4f expected = frame <= 7 ? red : white;
        EXPECT_EQ(body->mTint, expected) << "frame " << frame;
        EXPECT_EQ(helmet->mTint, expected) << "frame " << frame;
    }
    // Nothing changes afterwards: the models' tints are no longer written.
    helmet->mTint = Ekr::Math::tVec4f(0.5f, 0.5f, 0.5f, 1.0f);
    fFrame(*soldier, dt);
    EXPECT_EQ(helmet->mTint, Ekr::Math::tVec4f(0.5f, 0.5f, 0.5f, 1.0f));
}

TEST_F(Soldiers, TheKillerOfASoldierBlownIntoTheAirKeepsItsHighestFlight)
{
    fGround(tVec3f(-50.0f, -1.0f, -50.0f), tVec3f(50.0f, 0.0f, 50.0f));
    CharacterDevVars::gExplosionProbability.mValue = 1.0f;
    tFakeUnitServices host(tFakeUnitServices::cOverInstalled);
    std::vector<std::pair<Ekr::s32, f32>> flights;
    host.mMaxStat = [&flights](Ekr::s32 player, const Ekr::tStringPtr& stat, f32 value)
    {
        EXPECT_STREQ(stat.fCStr(), "SESSION_STATS_HIGHEST_FLYING_SOLDIER");
        flights.emplace_back(player, value);
    };
    tCharacterLogic* soldier = fSoldier({4.0f, 0.0f, 2.0f}, false);
    const f32 dt = 1.0f / 30.0f;
    fFrame(*soldier, dt);
    soldier->fSetHitPoints(10.0f);

    // A blast on the soldier's own spot (weight 1) from player 2 kills it and launches it
    // straight up at VertVelMax 35 under the blast's gravity of 10.
    tHitRecord hit;
    tDamageSource source;
    source.mTeam = TEAM_0;
    source.mAttackerPlayer = 2;
    hit.fSetSource(source);
    hit.mDamageType = tCharacterLogic::cDamageTypeExplosion;
    hit.mPosition = tVec3f(4.0f, 0.0f, 2.0f);
    hit.mRadius = 5.0f;
    hit.mAmount = 50.0f;
    soldier->fReceiveHit(hit);
    ASSERT_EQ(soldier->fKillerPlayer(), 2);
    EXPECT_TRUE(flights.empty());
    for (u32 frame = 0; frame < 240; ++frame)
    {
        fFrame(*soldier, dt);
    }
    host.fEnd();
    ASSERT_FALSE(flights.empty());
    f32 highest = 0.0f;
    for (const auto& [player, value] : flights)
    {
        EXPECT_EQ(player, 2);
        highest = std::max(highest, value);
    }
    // The peak of a 35 m/s throw against 10 m/s/s is 35^2 / 20 = 61.25 m; steps of 1/30 s
    // sample it within a metre.
    EXPECT_NEAR(highest, 61.25f, 1.0f);

    // The blast of the other machine's player names him by his seat only: his seat keeps the
    // flight.
    const tPlayerPtr seat(new tPlayer);
    tCharacterLogic* other = fSoldier({-4.0f, 0.0f, 2.0f}, false);
    fFrame(*other, dt);
    other->fSetHitPoints(10.0f);
    source.mAttackerPlayer = -1;
    source.mAttackerSeat.fReset(seat.fGetRawPtr());
    hit.fSetSource(source);
    hit.mPosition = tVec3f(-4.0f, 0.0f, 2.0f);
    other->fReceiveHit(hit);
    ASSERT_EQ(other->fKillerSeat(), seat.fGetRawPtr());
    for (u32 frame = 0; frame < 240; ++frame)
    {
        fFrame(*other, dt);
    }
    EXPECT_NEAR(seat->fStats().fStat(SessionStatIds::fHighestFlyingSoldier()), 61.25f, 1.0f);
}

TEST_F(Soldiers, ASoldierOnItsPathCelebratesInACelebrationZoneAndAlertsTheOtherTeams)
{
    fGround(tVec3f(-50.0f, -1.0f, -50.0f), tVec3f(50.0f, 0.0f, 50.0f));
    tFakeLevelServices host(tFakeLevelServices::cOverInstalled);
    host.mLocalPlayers = [] { return std::vector<u32>{0, 1, 2}; };
    host.mPlayerTeam = [](u32 player) { return player == 1 ? TEAM_1 : TEAM_0; };
    Ekr::tPathEntity* p0 = fPoint("p0", {0, 0, 0});
    Ekr::tPathEntity* p1 = fPoint("p1", {0, 0, 20});
    p0->fLinkNext(*p1);
    // Zones 3 ahead of the soldier's start (inside the 5 m scan): the override value decides.
    auto zone = [this](Ekr::s32 value)
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> box(new Ekr::tBoxEntity(
            Ekr::Math::tAabbf(tVec3f(-1.0f, 0.0f, 2.0f), tVec3f(1.0f, 2.0f, 4.0f)), false));
        box->fSetEnumValue(tCharacterLogic::cEnumRunAnimOverride, value);
        box->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        mKept.push_back(box);
        return box;
    };
    struct tCase
    {
        const char* mName;
        Ekr::s32 mZoneValue; // -1: no zone
        bool mOnPath;
        bool mCelebrates;
    };
    const tCase cases[] = {
        {"celebration zone on the path", 0, true, true},
        {"another override", 1, true, false},
        {"no path", 0, false, false},
        {"no zone", -1, true, false},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        mHud.mCalls.clear();
        const Ekr::tRefCounterPtr<Ekr::tEntity> box = c.mZoneValue >= 0 ? zone(c.mZoneValue) : nullptr;
        tCharacterLogic* soldier = fSoldier({0.0f, 0.0f, 0.0f}, false);
        if (c.mOnPath)
        {
            soldier->fUnitPath()->fAppendSegment(fEntry(p0));
            soldier->fUnitPath()->fStartPathSequence();
        }
        fFrame(*soldier, 1.0f / 30.0f);
        EXPECT_EQ(soldier->mRunCelebrate, c.mCelebrates ? 1.0f : 0.0f);
        // Players 0 and 2 are of the other team; the soldier's own team (player 1) is not alerted.
        EXPECT_EQ(mLevel->fPendingEnemyAlerts(), c.mCelebrates ? 0x5u : 0u);
        mLevel->fThinkST(1.0f / 30.0f);
        std::vector<Ekr::s32> alerted;
        for (const tLevelHud::tCall& call : mHud.mCalls)
        {
            if (call.mPath == "tInGameRoot.fShowOnScreenMessage")
            {
                EXPECT_EQ(call.mArgument,
                          ON_SCREEN_MESSAGEEnumToValueString(ON_SCREEN_MESSAGE_TOY_BOX_UNDER_ATTACK).fCStr());
                alerted.push_back(call.mPlayer);
            }
        }
        EXPECT_EQ(alerted, c.mCelebrates ? (std::vector<Ekr::s32>{0, 2}) : std::vector<Ekr::s32>{});
        EXPECT_EQ(mLevel->fPendingEnemyAlerts(), 0u);
        if (box)
        {
            box->fDeleteImmediate();
        }
        soldier->fOwnerEntity()->fDelete();
    }
}

TEST_F(Soldiers, ASwingWithTheLinkedMeleeWeaponHitsWithItAndPlaysItsEffectAtTheWeaponsMark)
{
    fGround(tVec3f(-50.0f, -1.0f, -50.0f), tVec3f(50.0f, 0.0f, 50.0f));
    // A rifle with a linked knife from a weapons table: a stabbing weapon with damage scales of
    // 1 (column 96) and 1 against infantry (column 86 + 3).
    tTestUnitTables tables;
    ASSERT_TRUE(tables.fLoad(
        Testing::fWeaponsSource(
            {{"rifle", {{45, "10"}, {46, "100"}, {47, "10"}}},
             {"knife", {{24, "STAB"}, {45, "10"}, {46, "100"}, {47, "10"}, {89, "1"}, {96, "1"}}}})
            .c_str()));
    tWeaponDescTable descs;
    descs.fLoadTable(tables.mTables.fFile()->fTable(0));
    tWeaponDesc* knifeDesc = descs.fDesc(Ekr::tStringPtr("knife"));
    ASSERT_NE(knifeDesc, nullptr);
    knifeDesc->mDifficultyDamage.fill(7.0f);
    knifeDesc->mEffectName = Ekr::tStringPtr("KnifeSlash");

    std::vector<std::string> effects;
    tFakeUnitServices host(tFakeUnitServices::cOverInstalled);
    host.mSpawnEffect =
        [&effects, this](const Ekr::tStringPtr& name, Ekr::tEntity& at, const tVec3f& point, f32)
    {
        std::ostringstream text;
        text << name.fCStr() << (&at == mLevel->fOwnerEntity() ? " below the level at " : " elsewhere at ")
             << point.x << " " << point.y << " " << point.z;
        effects.push_back(text.str());
        return static_cast<Ekr::tEntity*>(nullptr);
    };

    // The soldier: its melee volume and the weapon's effect mark at (0, 1.5, 0.5).
    Ekr::tRefCounterPtr<Ekr::tEntity> mark(new Ekr::tEntity());
    mark->fSetName(Ekr::tStringPtr("weaponMeleeEffectSpawn"));
    mark->fMoveTo(tVec3f(0.0f, 1.5f, 0.5f));
    tCharacterLogic* soldier = fSwordsman(mark.fGetRawPtr());
    tWeapon* rifle = soldier->fWeaponStation(0)->fEnsureBank(0)->fAddWeapon(
        *descs.fDesc(Ekr::tStringPtr("rifle")), Ekr::tStringPtr(), true);
    ASSERT_NE(rifle, nullptr);
    soldier->fRefreshWeaponEnables();
    ASSERT_EQ(soldier->fCurrentWeapon(), rifle);
    EXPECT_EQ(soldier->fCurrentLinkedWeapon(), nullptr);

    tCharacterLogic* enemy = fSoldier({0.0f, 0.0f, 2.0f}, false, nullptr, 1 << 3);
    enemy->fSetTeam(TEAM_0);
    enemy->fSetHitPoints(10.0f);
    tInfantryMeleeGoal* goal = new tInfantryMeleeGoal();
    goal->fSetUseMeleeWeapon(true);
    soldier->fSetMasterGoal(Ekr::AI::tGoalRef(goal));
    soldier->fActST(0.0f);

    // No knife yet: a knife swing queues nothing.
    EXPECT_TRUE(soldier->fHandleLogicEvent(fKeyFrame(tInfantryMeleeGoal::cKeyFrameQueueHit, "")));
    EXPECT_TRUE(soldier->fMelee()->mPending.empty());

    tWeapon* knife = rifle->fSetMeleeWeapon(Ekr::tStringPtr("knife"), descs);
    ASSERT_NE(knife, nullptr);
    EXPECT_EQ(soldier->fCurrentLinkedWeapon(), knife);
    EXPECT_TRUE(soldier->fHandleLogicEvent(fKeyFrame(tInfantryMeleeGoal::cKeyFrameQueueHit, "")));
    ASSERT_EQ(soldier->fMelee()->mPending.size(), 1u);
    EXPECT_EQ(soldier->fMelee()->mPending[0].fGetRawPtr(), knife);
    soldier->fThinkST(1.0f / 30.0f);
    EXPECT_FLOAT_EQ(enemy->fHitPoints(), 3.0f);
    EXPECT_EQ(effects, (std::vector<std::string>{"KnifeSlash below the level at 0 1.5 0.5"}));
    host.fEnd();
    tables.fUnload();
}

TEST_F(Soldiers, ASoldiersVoiceSoundsAtTheEmitterHeightAboveIt)
{
    for (const f32 height : {1.0f, 2.5f})
    {
        const Ekr::tScopedDevVar raised("Gameplay_Character_Audio_EmitterHeight", std::to_string(height));
        tCharacterLogic* soldier = fSoldier({3.0f, 0.0f, 4.0f}, false);
        const Ekr::tAudioSource* voice = soldier->fAudioSource();
        ASSERT_NE(voice, nullptr);
        EXPECT_EQ(voice->fParentRelativeXForm().fTranslation(), tVec3f(0.0f, height, 0.0f));
    }
}

// The props set-up at spawn: the entity's CHARACTER_PROPS value (enumeration 27; 5 RIFLE, 14
// SPECIAL_HELMET, 2 FLAG) picks a row of its country's props table. Without the value or without
// a country table the three anchors stay; the columns of a row, or of a row the table lacks, that
// name no scene delete theirs (no scene depot here, so a named scene does not spawn and its anchor
// goes too; the sample tree's placed soldier shows a replacement). Column 2 tells of a helmet.
TEST_F(Soldiers, TheirPropsRowDeletesTheAnchorsItLeavesEmptyAndTellsOfAHelmet)
{
    tTestUnitTables tables;
    ASSERT_TRUE(tables.fLoad("[table vardia]\n"
                             "row | c0:f | c1:f | c2:f\n"
                             "RIFLE |  |  | \n"
                             "SPECIAL_HELMET |  |  | units/helmet.ekrml\n"));
    tFakeUnitServices host(tFakeUnitServices::cOverInstalled);
    host.mCharacterProps = [&tables](const Ekr::tStringPtr& country)
    { return tables.mTables.fFile()->fFindTable(country); };
    struct tCase
    {
        const char* mCountry;
        Ekr::s32 mProps;
        bool mAnchorsStay;
        bool mHelmet;
    };
    const tCase cases[] = {{"vardia", -1, true, false},
                           {"other", 5, true, false},
                           {"vardia", 2, false, false},
                           {"vardia", 5, false, false},
                           {"vardia", 14, false, true}};
    const char* const anchors[] = {"l_prop", "r_prop", "attach_helm0"};
    for (const tCase& c : cases)
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> children;
        for (const char* name : anchors)
        {
            children.emplace_back(new Ekr::tEntity());
            children.back()->fSetName(Ekr::tStringPtr(name));
            children.back()->fReparent(entity.fGetRawPtr());
        }
        if (c.mProps >= 0)
        {
            entity->fSetEnumValue(27, c.mProps);
        }
        tCharacterLogic* soldier = new tCharacterLogic();
        soldier->fSetTeam(TEAM_1);
        soldier->fSetCountry(Ekr::tStringPtr(c.mCountry));
        entity->fAcquireLogic(soldier);
        entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        mSoldiers.push_back(entity);
        for (const Ekr::tRefCounterPtr<Ekr::tEntity>& child : children)
        {
            EXPECT_EQ(child->fIsDeletedOrQueued(), !c.mAnchorsStay)
                << c.mCountry << " " << c.mProps << " " << child->fGetNameStr().fCStr();
        }
        EXPECT_EQ(soldier->fHasHelmetProp(), c.mHelmet) << c.mCountry << " " << c.mProps;
    }
    host.fEnd();
    tables.fUnload();
}

// A player-controllable soldier takes ordinary hits only once user control of it has begun
// (the event its entity is sent when a player takes it over); a forced hit always lands, and a
// plain soldier is hit at once.
TEST_F(Soldiers, APlayersSoldierTakesHitsOnlyOnceUserControlHasBegun)
{
    tCharacterLogic* hero = fSoldier({0.0f, 0.0f, 0.0f}, false, new tUserControllableCharacterLogic());
    tCharacterLogic* plain = fSoldier({5.0f, 0.0f, 0.0f}, false);
    const auto fHit = [](f32 amount, bool forced)
    {
        tHitRecord hit;
        tDamageSource source;
        source.mTeam = TEAM_0;
        hit.fSetSource(source);
        hit.mAmount = amount;
        hit.mForced = forced;
        return hit;
    };
    for (tCharacterLogic* soldier : {hero, plain})
    {
        soldier->fSetHitPoints(10.0f);
    }
    EXPECT_TRUE(hero->fUserControllable());
    EXPECT_FALSE(hero->fIsTargetable());
    EXPECT_FALSE(plain->fUserControllable());
    EXPECT_TRUE(plain->fIsTargetable());
    hero->fReceiveHit(fHit(3.0f, false));
    plain->fReceiveHit(fHit(3.0f, false));
    EXPECT_FLOAT_EQ(hero->fHitPoints(), 10.0f) << "not taken over yet";
    EXPECT_FLOAT_EQ(plain->fHitPoints(), 7.0f);
    hero->fReceiveHit(fHit(2.0f, true));
    EXPECT_FLOAT_EQ(hero->fHitPoints(), 8.0f) << "a forced hit lands";

    EXPECT_TRUE(hero->fOwnerEntity()->fHandleLogicEvent(
        Ekr::tLogicEvent(tUserControllableCharacterLogic::GAME_EVENT_USER_CONTROL_BEGIN)))
        << "the character handles the hand-over";
    EXPECT_TRUE(hero->fIsTargetable());
    hero->fReceiveHit(fHit(3.0f, false));
    EXPECT_FLOAT_EQ(hero->fHitPoints(), 5.0f);
}

// "TestAndSetFireTarget" passes over a player's soldier nobody has taken over yet, however near:
// the nearer of two enemies is picked only once user control of it has begun.
TEST_F(Soldiers, TheFireTargetTestSkipsAPlayersSoldierUntilUserControlHasBegun)
{
    tTestUnitTables tables;
    ASSERT_TRUE(tables.fLoad(Testing::fWeaponsSource({{"rifle", {{27, "50"}}}}).c_str()));
    tWeaponDescTable::fInstance().fLoadTable(tables.mTables.fFile()->fTable(0));
    tWeaponDescTable::fInstance().fDesc(Ekr::tStringPtr("rifle"))->mTargetUnitTypes = {UNIT_TYPE_INFANTRY};
    tCharacterLogic* shooter = fSoldier({0.0f, 0.0f, 0.0f}, false);
    shooter->mSingleShotWeaponID = Ekr::tStringPtr("rifle");
    tCharacterLogic* hero = fSoldier({5.0f, 0.0f, 0.0f}, false, new tUserControllableCharacterLogic());
    tCharacterLogic* plain = fSoldier({20.0f, 0.0f, 0.0f}, false);
    for (tCharacterLogic* enemy : {hero, plain})
    {
        enemy->fSetCreationType(tUnitLogic::cCreationFromGenerator);
        enemy->fSetTeam(TEAM_0);
        enemy->fSetHitPoints(10.0f);
    }
    ASSERT_TRUE(shooter->fTestAndSetFireTarget());
    EXPECT_FLOAT_EQ(shooter->mSingleShotTarget.x, 20.0f) << "the hero 5 away is not taken over yet";
    ASSERT_TRUE(hero->fOwnerEntity()->fHandleLogicEvent(
        Ekr::tLogicEvent(tUserControllableCharacterLogic::GAME_EVENT_USER_CONTROL_BEGIN)));
    ASSERT_TRUE(shooter->fTestAndSetFireTarget());
    EXPECT_FLOAT_EQ(shooter->mSingleShotTarget.x, 5.0f);
    tWeaponDescTable::fInstance().fLoadTable(nullptr);
}

// "TestAndSetFireTarget" runs the weapon target search from the soldier without a weapon: the
// descriptor's target types in priority order over the other teams' units, within its range
// ring around the soldier; inside one priority the smaller whole number of radians off the
// soldier's heading (+z) wins, then the nearer. Units the level placed are no target.
TEST_F(Soldiers, TheFireTargetTestRunsTheWeaponsTargetSearchFromTheSoldier)
{
    struct tEnemy
    {
        tVec3f mAt;
        Ekr::s32 mType;
        bool mPlacedByLevel;
    };
    struct tCase
    {
        const char* mLabel;
        std::vector<Ekr::u32> mTargets;
        const char* mMinRange;
        std::vector<tEnemy> mEnemies;
        Ekr::s32 mPicked; // index into mEnemies, -1 none
    };
    const tCase cases[] = {
        {"priority beats distance",
         {UNIT_TYPE_TURRET, UNIT_TYPE_INFANTRY},
         "0",
         {{{0.0f, 0.0f, 5.0f}, UNIT_TYPE_INFANTRY, false}, {{0.0f, 0.0f, 30.0f}, UNIT_TYPE_TURRET, false}},
         1},
        {"a type the weapon does not list",
         {UNIT_TYPE_INFANTRY},
         "0",
         {{{0.0f, 0.0f, 30.0f}, UNIT_TYPE_TURRET, false}, {{0.0f, 0.0f, 40.0f}, UNIT_TYPE_INFANTRY, false}},
         1},
        {"ahead (0 rad) beats nearer behind (pi: 3 whole radians)",
         {UNIT_TYPE_INFANTRY},
         "0",
         {{{0.0f, 0.0f, -5.0f}, UNIT_TYPE_INFANTRY, false}, {{0.0f, 0.0f, 10.0f}, UNIT_TYPE_INFANTRY, false}},
         1},
        {"placed by the level",
         {UNIT_TYPE_INFANTRY},
         "0",
         {{{0.0f, 0.0f, 5.0f}, UNIT_TYPE_INFANTRY, true}, {{0.0f, 0.0f, 10.0f}, UNIT_TYPE_INFANTRY, false}},
         1},
        {"inside the minimum range",
         {UNIT_TYPE_INFANTRY},
         "8",
         {{{0.0f, 0.0f, 5.0f}, UNIT_TYPE_INFANTRY, false}, {{0.0f, 0.0f, 10.0f}, UNIT_TYPE_INFANTRY, false}},
         1},
        {"beyond the range of 50",
         {UNIT_TYPE_INFANTRY},
         "0",
         {{{0.0f, 0.0f, 50.5f}, UNIT_TYPE_INFANTRY, false}},
         -1},
        {"no target types", {}, "0", {{{0.0f, 0.0f, 5.0f}, UNIT_TYPE_INFANTRY, false}}, -1},
    };
    for (const tCase& c : cases)
    {
        tTestUnitTables tables;
        ASSERT_TRUE(
            tables.fLoad(Testing::fWeaponsSource({{"rifle", {{26, c.mMinRange}, {27, "50"}}}}).c_str()));
        tWeaponDescTable::fInstance().fLoadTable(tables.mTables.fFile()->fTable(0));
        tWeaponDescTable::fInstance().fDesc(Ekr::tStringPtr("rifle"))->mTargetUnitTypes = c.mTargets;
        tCharacterLogic* shooter = fSoldier({0.0f, 0.0f, 0.0f}, false);
        shooter->mSingleShotWeaponID = Ekr::tStringPtr("rifle");
        std::vector<tCharacterLogic*> enemies;
        for (const tEnemy& e : c.mEnemies)
        {
            tCharacterLogic* enemy = fSoldier(e.mAt, false);
            enemies.push_back(enemy);
            enemy->fSetUnitType(e.mType);
            enemy->fSetCreationType(e.mPlacedByLevel ? tUnitLogic::cCreationFromLevel
                                                     : tUnitLogic::cCreationFromGenerator);
            enemy->fSetTeam(TEAM_0);
            enemy->fSetHitPoints(10.0f);
        }
        const bool found = shooter->fTestAndSetFireTarget();
        EXPECT_EQ(found, c.mPicked >= 0) << c.mLabel;
        if (found && c.mPicked >= 0)
        {
            EXPECT_FLOAT_EQ(shooter->mSingleShotTarget.z, c.mEnemies[static_cast<size_t>(c.mPicked)].mAt.z)
                << c.mLabel;
        }
        // The next case's shooter shares their team: they are no target of it.
        for (tCharacterLogic* enemy : enemies)
        {
            enemy->fSetTeam(TEAM_1);
        }
        tWeaponDescTable::fInstance().fLoadTable(nullptr);
        tables.fUnload();
    }
}
} // namespace
} // namespace Gav

namespace Gav
{
// A hero the other machine's player leads is his by his seat only (he has no index here): the
// way it goes counts for that seat. Dropped from 5 m onto the ground, it travels the 5 m down.
TEST_F(Soldiers, TheOtherMachinesHeroCountsItsDistanceForItsSeat)
{
    fGround(tVec3f(-50.0f, -1.0f, -50.0f), tVec3f(50.0f, 0.0f, 50.0f));
    tFakeUnitServices host(tFakeUnitServices::cOverInstalled);
    bool byIndex = false;
    host.mCountDistance = [&byIndex](Ekr::s32, Ekr::s32, const tVec3f&, f32) { byIndex = true; };
    const tPlayerPtr seat(new tPlayer);
    tCharacterLogic* hero = fSoldier({4.0f, 5.0f, 2.0f}, false);
    hero->fSetUnitType(UNIT_TYPE_HERO);
    hero->fSetOwner(-1, *seat);
    hero->fSetControllingPlayer(0);
    const f32 dt = 1.0f / 30.0f;
    for (u32 frame = 0; frame < 90; ++frame)
    {
        fFrame(*hero, dt);
    }
    ASSERT_NEAR(fPosition(*hero).y, 0.0f, 0.05f) << "landed";
    EXPECT_NEAR(seat->fStats().fStat(SessionStatIds::fDistanceTraveledHero()), 5.0f, 0.1f);
    EXPECT_FALSE(byIndex);
}
} // namespace Gav
