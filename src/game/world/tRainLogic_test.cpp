#include "game/world/tRainLogic.hpp"

#include "game/unit/tUnitServices.hpp"
#include "game/unit/controls/tUnitPlayerLooks.hpp"

#include "engine/scene/render/tCamera.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
// Players 0 and 1 look through their own cameras; player 0 may have no viewport.
class tTwoViews : public tUnitServices
{
public:
    bool fPlayerView(Ekr::s32 player, tUnitPlayerLooks::tView& view) override
    {
        if (player < 0 || player > 1)
        {
            return false;
        }
        // A missing viewport still answers true, with a null camera, so the logic has to test the
        // camera itself.
        view.mCamera = player == 0 ? (mFirstHasViewport ? &mCameras[0] : nullptr) : &mCameras[1];
        return true;
    }
    Ekr::Gfx::tCamera mCameras[2];
    bool mFirstHasViewport = true;
};

Ekr::Gfx::tCamera fCameraAt(const Ekr::Math::tVec3f& eye)
{
    Ekr::Gfx::tTripod tripod;
    tripod.mEye = eye;
    // Looks one unit along Z to give the camera a direction; the test depends only on the eye.
    tripod.mLookAt = eye + Ekr::Math::tVec3f(0.0f, 0.0f, 1.0f);
    return Ekr::Gfx::tCamera(Ekr::Gfx::tLens(), tripod);
}

TEST(RainLogic, FollowsTheFirstPlayersCameraWhileRunning)
{
    tTwoViews views;
    views.mCameras[0] = fCameraAt({10.0f, 20.0f, 30.0f});
    views.mCameras[1] = fCameraAt({-5.0f, 1.0f, 2.0f});
    // Declared after the views, so it goes out of scope before them.
    const tUnitServices::tScoped scoped(views);
    const Ekr::tRefCounterPtr<Ekr::tSceneGraph> scene(new Ekr::tSceneGraph(new Ekr::tLogicThreadPool(0)));
    Ekr::tEntity* entity = new Ekr::tEntity();
    tRainLogic* rain = new tRainLogic();
    entity->fAcquireLogic(rain);
    entity->fAttachAndSpawn(&scene->fRootEntity());
    ASSERT_NE(rain->fRunListSlot(Ekr::cRunListActST), Ekr::tLogic::cNotInList);

    scene->fTick(1.0f / 30.0f);
    EXPECT_EQ(entity->fGetPosition(), Ekr::Math::tVec3f(10.0f, 20.0f, 30.0f));

    // Without player 0's viewport it stays where it is.
    views.mFirstHasViewport = false;
    scene->fTick(1.0f / 30.0f);
    EXPECT_EQ(entity->fGetPosition(), Ekr::Math::tVec3f(10.0f, 20.0f, 30.0f));

    // Paused, it no longer follows.
    views.mFirstHasViewport = true;
    // The viewport is back and the camera has moved, so only the pause can hold the entity at its
    // old place.
    views.mCameras[0] = fCameraAt({1.0f, 2.0f, 3.0f});
    rain->fOnPause(1);
    scene->fTick(1.0f / 30.0f);
    EXPECT_EQ(entity->fGetPosition(), Ekr::Math::tVec3f(10.0f, 20.0f, 30.0f));
    rain->fOnPause(0);
    // One tick is enough: the entity jumps to the eye and does not glide there.
    scene->fTick(1.0f / 30.0f);
    EXPECT_EQ(entity->fGetPosition(), Ekr::Math::tVec3f(1.0f, 2.0f, 3.0f));
    entity->fDeleteImmediate();
}
} // namespace
} // namespace Gav
