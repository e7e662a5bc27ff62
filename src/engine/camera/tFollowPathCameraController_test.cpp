#include "engine/camera/tFollowPathCameraController.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/scene/world/tEntity.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Ekr
{
namespace
{
// A chain of path points below a level root, the first carrying the point logic, and a
// controller over a viewport that counts its callbacks.
class FollowPathCamera : public ::testing::Test
{
protected:
    tPathEntity* fAddPoint(const char* name, const Math::tVec3f& at)
    {
        tRefCounterPtr<tPathEntity> point(new tPathEntity());
        point->fSetName(tStringPtr(name));
        point->fMoveTo(at);
        mRoot->fAddChild(point.fGetRawPtr());
        if (!mPoints.empty())
        {
            mPoints.back()->fLinkNext(*point);
        }
        mPoints.push_back(point.fGetRawPtr());
        return point.fGetRawPtr();
    }
    static tFollowPathCameraControlParams fParams(const char* point, f32 speed, f32 totalTime, f32 easeIn,
                                                  f32 easeOut)
    {
        tFollowPathCameraControlParams params;
        params.mWayPointName = tStringPtr(point);
        params.mSpeed = speed;
        params.mTotalTime = totalTime;
        params.mEaseIn = easeIn;
        params.mEaseOut = easeOut;
        return params;
    }
    tRefCounterPtr<tFollowPathCameraController>
    fController(std::vector<tFollowPathCameraControlParams> params)
    {
        tRefCounterPtr<tFollowPathCameraPointLogic> logic(new tFollowPathCameraPointLogic());
        for (const auto& p : params)
        {
            EXPECT_TRUE(logic->fAddControlParams(p));
        }
        mPoints.front()->fAcquireLogic(logic.fGetRawPtr());
        tFollowPathCameraPath path;
        tFollowPathCameraController::fBuildPath(path, *mRoot, *mPoints.front());
        return tRefCounterPtr<tFollowPathCameraController>(new tFollowPathCameraController(
            tStringPtr("intro"), mViewport.fGetRawPtr(), nullptr, Gfx::tLens(), path,
            [](void* user, tFollowPathCameraController&) { ++*static_cast<u32*>(user); }, &mCalls));
    }

    tRefCounterPtr<Gfx::tViewport> mViewport{new Gfx::tViewport(0, nullptr)};
    tRefCounterPtr<tEntity> mRoot{new tEntity()};
    std::vector<tPathEntity*> mPoints;
    u32 mCalls = 0;
};

TEST_F(FollowPathCamera, ASingleNodeFinishesAtOnceWithoutMovingAndStillCallsBack)
{
    fAddPoint("only", Math::tVec3f(5.f, 6.f, 7.f));
    auto camera = fController({fParams("only", 10.f, -1.f, 0.f, 0.f)});
    EXPECT_EQ(mCalls, 1u) << "node 0's record loaded";
    EXPECT_EQ(camera->fKeyBeforeStart().mPosition, Math::tVec3f(0.f, 0.f, 0.f));
    EXPECT_EQ(camera->fKeyAfterEnd().mRotation, Math::tQuatf(0.f, 0.f, 0.f, 1.f));
    EXPECT_EQ(camera->fTripod().mEye, Math::tVec3f(0.f, 0.f, 0.f)) << "the default tripod";
    EXPECT_TRUE(camera->fIsPathFinished());
    camera->fOnTick(0.1f);
    EXPECT_EQ(mCalls, 2u);
    EXPECT_EQ(mViewport->fCamera().fTripod().mEye, Math::tVec3f(0.f, 0.f, 0.f));
    EXPECT_EQ(camera->fCurrentPointName(), tStringPtr("only"));
}

// Total time 4 on a segment of 20 with no speed of its own: 5 units a second times the scale;
// no speed and no time: the frame is spent at the segment without moving.
TEST_F(FollowPathCamera, ATotalTimeGivesTheSpeedOfItsSegment)
{
    fAddPoint("a", Math::tVec3f(0.f, 0.f, 0.f));
    fAddPoint("b", Math::tVec3f(20.f, 0.f, 0.f));
    {
        auto camera = fController({fParams("a", 0.f, 4.f, 0.f, 0.f)});
        camera->fUpdate(0.1f);
        EXPECT_FLOAT_EQ(camera->fCurrentSpeed(), 5.f);
    }
    {
        tScopedDevVar scale("Cameras_FollowPathCamera_SpeedScale", "2.0");
        auto camera = fController({fParams("a", -1.f, 4.f, 0.f, 0.f)});
        camera->fUpdate(0.1f);
        EXPECT_FLOAT_EQ(camera->fCurrentSpeed(), 10.f);
    }
    auto still = fController({fParams("a", 0.f, 0.f, 0.f, 0.f)});
    const Math::tVec3f eye = still->fTripod().mEye;
    still->fUpdate(1.f);
    still->fUpdate(1.f);
    EXPECT_FLOAT_EQ(still->fTimeAtSegment(), 2.f);
    EXPECT_EQ(still->fTripod().mEye, eye);
}

// Evenly spaced points on a line move the eye evenly: at 10 a second a 1.5 s frame ends the
// first segment of 10 after 1 s and spends the other 0.5 s on the second.
TEST_F(FollowPathCamera, TheRestOfAFrameGoesOnTheNextSegment)
{
    fAddPoint("a", Math::tVec3f(0.f, 0.f, 0.f));
    fAddPoint("b", Math::tVec3f(10.f, 0.f, 0.f));
    fAddPoint("c", Math::tVec3f(20.f, 0.f, 0.f));
    auto camera = fController({fParams("a", 10.f, -1.f, 0.f, 0.f)});
    EXPECT_EQ(mCalls, 1u);
    camera->fUpdate(0.01f);
    EXPECT_FLOAT_EQ(camera->fCurrentSpeed(), 10.f) << "ease in 0 jumps to the speed";
    camera->fUpdate(1.5f);
    EXPECT_EQ(camera->fSegmentIndex(), 1u);
    EXPECT_EQ(mCalls, 2u) << "node 1's record loaded";
    EXPECT_NEAR(camera->fTripod().mEye.x, 15.f, 0.05f);
    EXPECT_NEAR(camera->fTimeAtSegment(), 0.5f, 0.01f);
    EXPECT_FALSE(camera->fIsPathFinished());
    camera->fUpdate(1.f);
    camera->fUpdate(0.1f);
    EXPECT_TRUE(camera->fIsPathFinished());
    EXPECT_NEAR(camera->fTripod().mEye.x, 20.f, 1e-4f);
}

// An ease out of 100 s on a segment of 10 at 10 a second: the time left is always within it,
// so each move of at most 1/120 s takes the speed down by speed / time left x the move's time,
// held at 0.01. From where the first frame left it, a 0.5 s frame's moves are computed here on
// the straight segment (the time left is the distance left over the speed); and the camera
// still reaches the segment's end.
TEST_F(FollowPathCamera, EaseOutNeverStopsTheCamera)
{
    fAddPoint("a", Math::tVec3f(0.f, 0.f, 0.f));
    fAddPoint("b", Math::tVec3f(10.f, 0.f, 0.f));
    auto camera = fController({fParams("a", 10.f, -1.f, 0.f, 100.f)});
    camera->fUpdate(0.01f);
    double x = camera->fTripod().mEye.x;
    double speed = camera->fCurrentSpeed();
    for (double left = 0.5; left > 0.001;)
    {
        const double move = std::min(left, 1.0 / 120.0);
        x += speed * move;
        left -= move;
        speed = std::max(speed - speed / ((10.0 - x) / speed) * move, 0.01);
    }
    camera->fUpdate(0.5f);
    EXPECT_NEAR(camera->fTripod().mEye.x, x, 1e-3);
    EXPECT_NEAR(camera->fCurrentSpeed(), speed, 1e-3);
    for (int frame = 0; frame < 100000 && !camera->fIsPathFinished(); ++frame)
    {
        camera->fUpdate(0.5f);
    }
    EXPECT_TRUE(camera->fIsPathFinished());
    EXPECT_GE(camera->fCurrentSpeed(), 0.01f);
    {
        tScopedDevVar allow("Cameras_FollowPathCamera_AllowEaseOut", "false");
        auto plain = fController({fParams("a", 10.f, -1.f, 0.f, 100.f)});
        plain->fUpdate(0.01f);
        plain->fUpdate(0.5f);
        EXPECT_FLOAT_EQ(plain->fCurrentSpeed(), 10.f);
    }
}

// A flight with an ease in and an ease out, as a level's fly-in has them, takes as long in game
// time at every frame step: its end comes within one frame of the flight at 1/120 s a frame.
TEST_F(FollowPathCamera, AFlightTakesAsLongAtEveryFrameStep)
{
    fAddPoint("a", Math::tVec3f(0.f, 0.f, 0.f));
    fAddPoint("b", Math::tVec3f(30.f, 0.f, 0.f));
    fAddPoint("c", Math::tVec3f(30.f, 0.f, 40.f));
    const auto flight = [this](f32 step)
    {
        auto camera = fController({fParams("a", 12.f, -1.f, 1.5f, 1.f), fParams("b", 8.f, -1.f, 1.f, 2.f)});
        f32 time = 0.f;
        for (int frame = 0; frame < 100000 && !camera->fIsPathFinished(); ++frame)
        {
            camera->fUpdate(step);
            time += step;
        }
        return time;
    };
    const f32 reference = flight(1.f / 120.f);
    ASSERT_GT(reference, 5.f);
    for (const f32 step : {1.f / 20.f, 1.f / 30.f, 1.f / 60.f, 1.f / 15.f})
    {
        SCOPED_TRACE(step);
        EXPECT_NEAR(flight(step), reference, step + 1.f / 120.f);
    }
}

struct tAlwaysSkip : tFollowPathCameraSkipCondition
{
    bool fShouldSkip() override { return true; }
};

TEST_F(FollowPathCamera, ASkipConditionEndsThePathAtItsLastNode)
{
    fAddPoint("a", Math::tVec3f(0.f, 0.f, 0.f));
    fAddPoint("b", Math::tVec3f(10.f, 0.f, 0.f));
    fAddPoint("c", Math::tVec3f(20.f, 5.f, 0.f));
    auto camera = fController({fParams("a", 10.f, -1.f, 0.f, 0.f)});
    camera->fAddSkipCondition(new tAlwaysSkip());
    camera->fOnTick(0.1f);
    EXPECT_TRUE(camera->fSkipped());
    EXPECT_TRUE(camera->fIsPathFinished());
    EXPECT_EQ(mCalls, 2u);
    EXPECT_NEAR((mViewport->fCamera().fTripod().mEye - Math::tVec3f(20.f, 5.f, 0.f)).fLength(), 0.f, 1e-4f);
}

// a at (10, 0, 0) has no target of its own: it looks at the origin, 10 away; b looks at the
// tower at (20, 0, 10); c, without one, keeps the tower.
TEST_F(FollowPathCamera, PointsWithoutATargetKeepThePreviousOne)
{
    fAddPoint("a", Math::tVec3f(10.f, 0.f, 0.f));
    fAddPoint("b", Math::tVec3f(20.f, 0.f, 0.f));
    fAddPoint("c", Math::tVec3f(30.f, 0.f, 0.f));
    tRefCounterPtr<tEntity> tower(new tEntity());
    tower->fSetName(tStringPtr("tower"));
    tower->fMoveTo(Math::tVec3f(20.f, 0.f, 10.f));
    tRefCounterPtr<tEntity> holder(new tEntity());
    mRoot->fAddChild(holder.fGetRawPtr());
    holder->fAddChild(tower.fGetRawPtr());
    tFollowPathCameraControlParams b = fParams("b", 10.f, -1.f, 0.f, 0.f);
    b.mLookAtTarget = tStringPtr("tower");
    auto camera = fController({b});
    const auto& nodes = camera->fPath().mNodes;
    ASSERT_EQ(nodes.fCount(), 3u);
    struct tCase
    {
        Math::tVec3f mDirection;
        f32 mDistance;
    };
    const f32 r = std::sqrt(0.5f);
    const tCase cases[] = {
        {{-1.f, 0.f, 0.f}, 10.f}, {{0.f, 0.f, 1.f}, 10.f}, {{-r, 0.f, r}, std::sqrt(200.f)}};
    for (u32 i = 0; i < 3; ++i)
    {
        const Math::tVec3f look = nodes[i].mKey.mRotation.fRotate(Math::tVec3f(0.f, 0.f, 1.f));
        EXPECT_NEAR((look - cases[i].mDirection).fLength(), 0.f, 1e-5f) << i;
        EXPECT_NEAR(nodes[i].mKey.mScale.z, cases[i].mDistance, 1e-4f) << i;
    }
    EXPECT_FLOAT_EQ(nodes[0].mSegmentLength, 10.f);
    EXPECT_FLOAT_EQ(nodes[2].mSegmentLength, 0.f);
    // The camera starts at the first key: at a, looking 10 along -x.
    EXPECT_NEAR((camera->fTripod().mLookAt - Math::tVec3f(0.f, 0.f, 0.f)).fLength(), 0.f, 1e-4f);
}

// A chain that loops back is walked once; a first point without the logic builds nothing.
TEST_F(FollowPathCamera, ALoopingChainIsBuiltOnceAndABarePointBuildsNothing)
{
    fAddPoint("a", Math::tVec3f(0.f, 0.f, 0.f));
    fAddPoint("b", Math::tVec3f(10.f, 0.f, 0.f));
    tFollowPathCameraPath bare;
    tFollowPathCameraController::fBuildPath(bare, *mRoot, *mPoints.front());
    EXPECT_EQ(bare.mNodes.fCount(), 0u);
    mPoints.back()->fLinkNext(*mPoints.front());
    auto camera = fController({});
    EXPECT_EQ(camera->fPath().mNodes.fCount(), 2u);
}
} // namespace
} // namespace Ekr
