#include "game/camera/tFocusEventCamera.hpp"

#include "engine/scene/world/tEntity.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
using Ekr::Math::tVec3f;

// From a view resting at (3, 4, 5) looking along +z, the camera blends to the same eye looking at
// the entity at (10, 4, 5) and stays there; retargeting starts a new blend from the view it finds.
TEST(FocusEventCamera, TheViewKeepsItsEyeAndTurnsToTheEntity)
{
    const Ekr::tRefCounterPtr<Ekr::Gfx::tViewport> viewport(new Ekr::Gfx::tViewport(0, nullptr));
    Ekr::Gfx::tCamera camera;
    camera.fCopy(viewport->fCamera());
    const tVec3f rest(3.0f, 4.0f, 5.0f);
    camera.fSetTripod(Ekr::Gfx::tTripod{rest, rest + tVec3f(0.0f, 0.0f, 1.0f), tVec3f(0.0f, 1.0f, 0.0f)});
    viewport->fSetCamera(camera);
    const Ekr::tRefCounterPtr<Ekr::tEntity> target(new Ekr::tEntity());
    Ekr::Math::tMat3f at = Ekr::Math::tMat3f::cIdentity;
    at.fSetTranslation(tVec3f(10.0f, 4.0f, 5.0f));
    target->fMoveToXForm(at);
    const Ekr::tRefCounterPtr<tFocusEventCamera> focus(
        new tFocusEventCamera(viewport.fGetRawPtr(), nullptr, target.fGetRawPtr(), 2.0f));
    focus->fSetActive(true);
    for (int frame = 0; frame < 300 && focus->fBlendState() != tUseUnitCamera::cSteady; ++frame)
    {
        focus->fOnTick(1.0f / 30.0f);
    }
    ASSERT_EQ(focus->fBlendState(), tUseUnitCamera::cSteady);
    focus->fOnTick(1.0f / 30.0f);
    EXPECT_NEAR((viewport->fCamera().fEye() - rest).fLength(), 0.0f, 1e-4f);
    EXPECT_NEAR((viewport->fCamera().fTripod().mLookAt - tVec3f(10.0f, 4.0f, 5.0f)).fLength(), 0.0f, 1e-4f);
    EXPECT_EQ(focus->fBlendTotal(), 2.0f) << "the given blend length";

    focus->fRetarget(nullptr);
    EXPECT_TRUE(focus->fRetargeted());
    EXPECT_EQ(focus->fBlendState(), tUseUnitCamera::cBlendingIn);
}
} // namespace
} // namespace Gav
