#include "game/unit/damage/tDebrisLogic.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/scene/shapes/tBoxEntity.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::u32;
using Ekr::Math::tVec3f;

class Debris : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(tDebrisLogic::fCount(), 0) << "no piece is left from another test";
        // The ground: a box whose top is at y = 0.
        Ekr::tBoxEntity* ground =
            new Ekr::tBoxEntity(Ekr::Math::tAabbf({-50.0f, -1.0f, -50.0f}, {50.0f, 0.0f, 50.0f}), false);
        ground->fAttachAndSpawn(&mScene->fRootEntity());
    }
    void TearDown() override { mScene->fRootEntity().fClearChildren(); }

    // A piece at the position launched straight down at the speed (no scatter, spin or push).
    tDebrisLogic* fPiece(const tVec3f& position, f32 downSpeed, tDebrisSettings settings = fStill())
    {
        Ekr::tEntity* piece = new Ekr::tEntity();
        piece->fMoveTo(position);
        piece->fAttachAndSpawn(&mScene->fRootEntity());
        mPieces.push_back(piece);
        return tDebrisLogic::fSpawnOn(*piece, nullptr, tVec3f(0.0f, -downSpeed, 0.0f),
                                      tVec3f(0.0f, 0.0f, 0.0f), 0.0f, settings);
    }
    static tDebrisSettings fStill()
    {
        tDebrisSettings settings;
        settings.mUpSpeedMin = settings.mUpSpeedMax = 0.0f;
        settings.mGravity = 0.0f;
        settings.mRestitution = 1.0f;
        settings.mFriction = 1.0f;
        settings.mRestRise = -1.0f;
        settings.mLifetime = 100.0f;
        return settings;
    }

    Ekr::tRefCounterPtr<Ekr::tSceneGraph> mScene{new Ekr::tSceneGraph(new Ekr::tLogicThreadPool(0))};
    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mPieces;
};

TEST_F(Debris, TheBudgetStopsEveryPieceCollidingOnceItIsReached)
{
    // 119 pieces: all test contacts, and the one over the ground bounces back up.
    std::vector<tDebrisLogic*> pieces;
    for (u32 i = 0; i < 119; ++i)
    {
        pieces.push_back(fPiece(tVec3f(static_cast<f32>(i % 10), 0.5f, static_cast<f32>(i / 10)), 5.0f));
    }
    ASSERT_EQ(tDebrisLogic::fCount(), 119);
    pieces[0]->fCoRenderMT(0.1f);
    EXPECT_GT(pieces[0]->fVelocity().y, 0.0f) << "bounced off the ground";
    for (tDebrisLogic* piece : pieces)
    {
        piece->fCoRenderMT(0.0f);
        EXPECT_TRUE(piece->fActive());
    }
    // The 120th: none collides; each falls and sinks from where it stopped.
    tDebrisLogic* last = fPiece(tVec3f(20.0f, 0.5f, 0.0f), 5.0f);
    ASSERT_EQ(tDebrisLogic::fCount(), 120);
    last->fCoRenderMT(0.1f);
    EXPECT_TRUE(last->fSuspended());
    EXPECT_FALSE(last->fActive());
    EXPECT_EQ(last->fSinkHeight(), 0.5f);
    EXPECT_LT(last->fVelocity().y, 0.0f) << "no bounce";
    for (tDebrisLogic* piece : pieces)
    {
        piece->fCoRenderMT(0.0f);
        EXPECT_TRUE(piece->fSuspended());
    }
    // Below its height at the suspension a piece is deleted, and the count falls back below 120:
    // the others collide again.
    last->fMoveST(0.1f);
    EXPECT_TRUE(last->fOwnerEntity() == nullptr || last->fOwnerEntity()->fIsDeletedOrQueued());
    mScene->fTick(0.0f);
    EXPECT_EQ(tDebrisLogic::fCount(), 119);
    pieces[5]->fCoRenderMT(0.0f);
    EXPECT_FALSE(pieces[5]->fSuspended());
    EXPECT_TRUE(pieces[5]->fActive());
}

TEST_F(Debris, LifetimesSlowMotionAndSpin)
{
    // A lifetime of 0: deleted at the first move step.
    tDebrisSettings brief = fStill();
    brief.mLifetime = 0.0f;
    tDebrisLogic* gone = fPiece(tVec3f(0.0f, 5.0f, 0.0f), 0.0f, brief);
    Ekr::tEntity* entity = gone->fOwnerEntity();
    gone->fMoveST(1.0f / 60.0f);
    EXPECT_TRUE(entity->fIsDeletedOrQueued());

    // Zero velocity and spin range: the identity spin.
    tDebrisLogic* still = fPiece(tVec3f(0.0f, 5.0f, 0.0f), 0.0f);
    EXPECT_EQ(still->fBody().mSpin.w, 1.0f);
    EXPECT_EQ(still->fBody().mSpin.x, 0.0f);

    // Slow motion: an upward launch of 10 leaves at 2, under gravity -2 whatever the row says.
    tDebrisSettings up = fStill();
    up.mUpSpeedMin = up.mUpSpeedMax = 10.0f;
    up.mGravity = -30.0f;
    {
        const Ekr::tScopedDevVar slow("Gameplay_Debris_SlowMo", "true");
        tDebrisLogic* slowed = fPiece(tVec3f(0.0f, 5.0f, 0.0f), 0.0f, up);
        EXPECT_FLOAT_EQ(slowed->fVelocity().y, 2.0f);
        EXPECT_EQ(slowed->fBody().mGravity, -2.0f);
    }
    tDebrisLogic* normal = fPiece(tVec3f(0.0f, 5.0f, 0.0f), 0.0f, up);
    EXPECT_FLOAT_EQ(normal->fVelocity().y, 10.0f);
    EXPECT_EQ(normal->fBody().mGravity, -30.0f);

    // The body steps: v.y += g dt, then the position by v dt; the entity follows in its move.
    normal->fCoRenderMT(0.1f);
    EXPECT_FLOAT_EQ(normal->fVelocity().y, 7.0f);
    normal->fMoveST(0.1f);
    EXPECT_NEAR(normal->fOwnerEntity()->fGetPosition().y, 5.7f, 1e-5f);
}
} // namespace
} // namespace Gav
