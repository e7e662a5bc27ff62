#include "game/world/tCoverLogic.hpp"

#include "game/character/tCharacterLogic.hpp"
#include "game/flags/GameFlags.hpp"
#include "game/world/path/tRoadTestLevel_test.hpp"

#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/scene/shapes/tBoxEntity.hpp"
#include "engine/scene/world/tEntityQueryFilter.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::s32;
using Ekr::u32;
using Ekr::Math::tVec3f;

void fExpectNear(const tVec3f& got, const tVec3f& want)
{
    EXPECT_NEAR(got.x, want.x, 1e-5f);
    EXPECT_NEAR(got.y, want.y, 1e-5f);
    EXPECT_NEAR(got.z, want.z, 1e-5f);
}

class Cover : public tRoadTestLevel
{
protected:
    // A cover 4 long (x -2..2 about the centre), 1 high and 1 deep; its front face looks toward -z.
    Ekr::tEntity* fCover(const tVec3f& centre)
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> box(new Ekr::tBoxEntity(
            Ekr::Math::tAabbf(centre - tVec3f(2.0f, 0.5f, 0.5f), centre + tVec3f(2.0f, 0.5f, 0.5f)), false));
        box->fAcquireLogic(new tCoverLogic());
        box->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        mKept.push_back(box);
        return box.fGetRawPtr();
    }
};

// Records the soldier's exit-cover events.
class tCoverSoldier : public tCharacterLogic
{
public:
    bool fHandleLogicEvent(const Ekr::tLogicEvent& event) override
    {
        mExits += event.mId == GAME_EVENT_EXIT_COVER ? 1 : 0;
        return tCharacterLogic::fHandleLogicEvent(event);
    }
    u32 mExits = 0;
};
} // namespace

TEST_F(Cover, APointInFrontOfTheFaceWithinTheRadiusAndTheLengthIsAtTheCover)
{
    Ekr::tEntity* cover = fCover({0.0f, 0.5f, 0.0f});
    ASSERT_EQ(std::count_if(tCoverLogic::fSpawned().begin(), tCoverLogic::fSpawned().end(),
                            [cover](const auto& entry) { return entry.fGetRawPtr() == cover; }),
              1);
    struct tCase
    {
        const char* mWhat;
        tVec3f mPoint;
        bool mAt;
    };
    // The front face is at z = -0.5.
    const tCase cases[] = {
        {"1.5 in front", {0.0f, 0.0f, -2.0f}, true},
        {"1.6 in front", {0.0f, 0.0f, -2.1f}, false},
        {"on the face, at the end", {2.0f, 3.0f, -0.5f}, true},
        {"inside the box", {0.0f, 0.5f, 0.0f}, false},
        {"behind it", {0.0f, 0.0f, 1.0f}, false},
        {"beyond its end", {2.1f, 0.0f, -1.0f}, false},
    };
    for (const tCase& c : cases)
    {
        EXPECT_EQ(tCoverSpot::fFindAt(c.mPoint, nullptr).fGetRawPtr() != nullptr, c.mAt) << c.mWhat;
    }
    EXPECT_FALSE(tCoverSpot::fFindAt({0.0f, 0.0f, -1.0f}, cover)) << "the excluded cover";

    // The spot stays 1.0 in front of the face, at the point's place clamped to the cover's length.
    const tCoverSpotPtr spot = tCoverSpot::fFindAt({0.5f, 0.0f, -1.0f}, nullptr);
    ASSERT_TRUE(spot);
    EXPECT_FLOAT_EQ(spot->mAlong, 0.5f);
    spot->fRefresh({1.0f, 0.0f, -1.9f});
    fExpectNear(spot->fPosition(), {1.0f, 0.5f, -1.5f});
    spot->fRefresh({7.0f, 2.0f, -0.6f});
    EXPECT_FLOAT_EQ(spot->mAlong, 2.0f);
    fExpectNear(spot->fPosition(), {2.0f, 0.5f, -1.5f});

    cover->fDelete();
    mSceneGraph->fTick(0.0f);
    EXPECT_FALSE(tCoverSpot::fFindAt({0.0f, 0.0f, -1.0f}, nullptr)) << "a deleted cover leaves the list";
}

TEST_F(Cover, OnlyShapeEntitiesJoinTheLevelsCoverList)
{
    Ekr::tRefCounterPtr<Ekr::tEntity> plain(new Ekr::tEntity());
    plain->fAcquireLogic(new tCoverLogic());
    plain->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    EXPECT_TRUE(mLevel->fCovers().empty());
    const Ekr::tEntity* cover = fCover({0.0f, 0.5f, 0.0f});
    ASSERT_EQ(mLevel->fCovers().size(), 1u);
    EXPECT_EQ(mLevel->fCovers()[0].fGetRawPtr(), cover);
    mLevel->fRegisterCover(mLevel->fCovers()[0].fGetRawPtr());
    EXPECT_EQ(mLevel->fCovers().size(), 1u) << "listed once";
    plain->fDeleteImmediate();
}

TEST_F(Cover, APushDecidesVaultBackAwaySwitchOrRoll)
{
    fCover({0.0f, 0.5f, 0.0f});
    // A second cover whose length begins 6 further along +x (8..12), its face in line.
    fCover({10.0f, 0.5f, 0.0f});
    const tVec3f at(0.0f, 0.0f, -1.5f);
    const tCoverSpotPtr spot = tCoverSpot::fFindAt(at, nullptr);
    ASSERT_TRUE(spot);
    struct tCase
    {
        const char* mWhat;
        tVec3f mPush;
        s32 mAction;
        s32 mMove;
        bool mTarget;
    };
    const tCase cases[] = {
        {"a deflection of 0.2", {0.0f, 0.0f, 0.2f}, -1, -1, false},
        {"into the cover", {0.0f, 0.0f, 1.0f}, 1, COVER_EXIT_MOVE_VAULT, false},
        {"away from it", {0.0f, 0.0f, -1.0f}, 2, -1, false},
        {"along +x, a cover within 10", {1.0f, 0.0f, 0.0f}, 1, COVER_EXIT_MOVE_SWITCH_FAR_LEFT, true},
        {"along -x, nothing there", {-1.0f, 0.0f, 0.0f}, 1, COVER_EXIT_MOVE_ROLL_RIGHT, false},
        // Exactly the 45-degree limit is neither a vault nor a sideways push.
        {"at the limit", {std::sin(0.785398f), 0.0f, std::cos(0.785398f)}, -1, -1, false},
    };
    for (const tCase& c : cases)
    {
        tCoverExit exit;
        exit.mTarget = spot;
        spot->fDecideExit(c.mPush, at, exit);
        EXPECT_EQ(exit.mAction, c.mAction) << c.mWhat;
        if (c.mMove != -1)
        {
            EXPECT_EQ(exit.mMove, c.mMove) << c.mWhat;
        }
        EXPECT_EQ(exit.mTarget.fGetRawPtr() != nullptr, c.mTarget) << c.mWhat;
    }

    // A cover the soldier also stands at, lying the way it pushes: the near switch.
    fCover({3.0f, 0.5f, -0.5f});
    tCoverExit exit;
    spot->fDecideExit({1.0f, 0.0f, 0.0f}, {1.5f, 0.0f, -1.5f}, exit);
    EXPECT_EQ(exit.mMove, COVER_EXIT_MOVE_SWITCH_NEAR_LEFT);
    ASSERT_TRUE(exit.mTarget);
    fExpectNear(exit.mTarget->fCoverBox().mCenter, {3.0f, 0.5f, -0.5f});
}

TEST_F(Cover, ASoldierInCoverIsPinnedToItsFrontAndLeavesFacingTheCover)
{
    fGround(tVec3f(-50.0f, -1.0f, -50.0f), tVec3f(50.0f, 0.0f, 50.0f));
    Ekr::tEntityQueryFilter::fSetRaySets(Ekr::tShapeEntity::fShapeSpatialSetIndex(), -1, -1);
    fCover({0.0f, 0.5f, 0.0f});
    Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
    entity->fMoveTo({0.5f, 0.0f, -1.8f});
    tCoverSoldier* soldier = new tCoverSoldier();
    entity->fAcquireLogic(soldier);
    entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    mKept.push_back(entity);
    const f32 dt = 1.0f / 30.0f;

    // The think step finds the candidate; entering makes it the cover.
    soldier->fThinkST(dt);
    ASSERT_NE(soldier->fCoverCandidate(), nullptr);
    EXPECT_EQ(soldier->fCover(), nullptr);
    soldier->fLeaveCover(true);
    ASSERT_NE(soldier->fCover(), nullptr);
    EXPECT_EQ(soldier->fCoverCandidate(), nullptr);
    // Pinned to 1.0 in front of the face (z = -1.5) at its place along the cover, height kept.
    entity->fMoveTo({0.7f, 0.0f, -2.2f});
    soldier->fPhysicsMT(dt);
    fExpectNear(soldier->fPhysics().fPosition(), {0.7f, 0.0f, -1.5f});
    soldier->fUpdateAITargeting(dt);
    EXPECT_EQ(soldier->fAIData().fValue(tCharacterLogic::AIFLAG_IN_COVER), 1u);

    // Leaving locks the facing onto the cover's forward axis and says so once; the exit's end
    // unlocks it and lets the previous cover go.
    soldier->fLeaveCover(false);
    EXPECT_EQ(soldier->fCover(), nullptr);
    EXPECT_NE(soldier->fCoverPrevious(), nullptr);
    EXPECT_TRUE(soldier->fFacingLocked());
    EXPECT_EQ(soldier->mExits, 1u);
    soldier->fUpdateAITargeting(dt);
    EXPECT_EQ(soldier->fAIData().fValue(tCharacterLogic::AIFLAG_IN_COVER), 0u);
    // The forward axis (0, 0, 1) has a zero x: the soldier is not turned.
    const Ekr::Math::tMat3f before = entity->fGetMatrix();
    EXPECT_EQ(soldier->fCoverTransform(before).fZAxis(), before.fZAxis());
    soldier->fExitCoverCompleted();
    EXPECT_FALSE(soldier->fFacingLocked());
    EXPECT_EQ(soldier->fCoverPrevious(), nullptr);

    // A cover test that says "leave at once" completes the exit without the event, moving on to
    // the next cover when one was chosen.
    soldier->fThinkST(dt);
    soldier->fLeaveCover(true);
    const tCoverSpotPtr next = tCoverSpot::fFindAt({0.0f, 0.0f, -1.5f}, nullptr);
    soldier->fSetCoverNext(next);
    soldier->fSetCoverState(2);
    soldier->fLeaveCover(false);
    EXPECT_EQ(soldier->mExits, 1u);
    EXPECT_EQ(soldier->fCover(), next.fGetRawPtr());
    EXPECT_FALSE(soldier->fFacingLocked());
    Ekr::tEntityQueryFilter::fSetRaySets(-1, -1, -1);
}
} // namespace Gav
