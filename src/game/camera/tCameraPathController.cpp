/*
 * Gives path cameras one shared depth of field and wraps an optional flight controller. The dev
 * variable holds the shared value; each camera keeps its own copy, which it refreshes from there
 * before handing it to its viewport's row in the post effects. Switching, ticking and removal do
 * the camera's own part first and then go on to the flight.
 */
#include "game/camera/tCameraPathController.hpp"

#include "game/camera/tGamePostEffectManager.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/scene/render/tViewport.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

#include <limits>

namespace Gav
{
namespace
{
// lowest() is the most negative float, whereas min() would be the smallest positive one, so these
// limits leave the four values practically unbounded.
constexpr Ekr::f32 cPathDofLowest = std::numeric_limits<Ekr::f32>::lowest();
constexpr Ekr::f32 cPathDofHighest = std::numeric_limits<Ekr::f32>::max();
const Ekr::f32 cPathDofDefault[4] = {3.0f, 200.0f, 8.0f, 800.0f};
const Ekr::f32 cPathDofMin[4] = {cPathDofLowest, cPathDofLowest, cPathDofLowest, cPathDofLowest};
const Ekr::f32 cPathDofMax[4] = {cPathDofHighest, cPathDofHighest, cPathDofHighest, cPathDofHighest};
Ekr::tDevVarVec4 gPathCameraDof("Renderer_PostEffects_FollowPathCam_DOF", cPathDofDefault, cPathDofMin, cPathDofMax, 3);

void fScriptSetPathDepthOfField(const Ekr::Math::tVec4f& value)
{
    tCameraPathController::fSetDepthOfFieldSetting(value);
}
} // namespace

void tCameraPathController::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    // Bound without a constructor: scripts can change the shared setting but cannot create a path
    // camera.
    Ekr::tScriptClass<tCameraPathController, Ekr::tScriptNoConstructor<tCameraPathController>> camera(vm.fVm());
    camera.fStaticFunc("SetDepthOfField", &fScriptSetPathDepthOfField);
    vm.fRootTable().fBind("FollowPathCamera", camera);
}

Ekr::Math::tVec4f tCameraPathController::fDepthOfFieldSetting() noexcept
{
    return Ekr::Math::tVec4f(gPathCameraDof.mValue[0], gPathCameraDof.mValue[1], gPathCameraDof.mValue[2],
                             gPathCameraDof.mValue[3]);
}

void tCameraPathController::fSetDepthOfFieldSetting(const Ekr::Math::tVec4f& value) noexcept
{
    for (Ekr::u32 i = 0; i < 4; ++i)
    {
        gPathCameraDof.mValue[i] = value[i];
    }
}

void tCameraPathController::fHandDepthOfField() const noexcept
{
    const Ekr::Gfx::tViewport* const viewport = fViewport();
    tGamePostEffectManager* const effects = tGamePostEffectManager::fInstance();
    // The index is signed, so it is tested against 0 before the cast. With two rows, indices 0 and
    // 1 are handed on, while -1 and 2 change nothing.
    if (viewport != nullptr && effects != nullptr && viewport->fIndex() >= 0 &&
        static_cast<Ekr::u32>(viewport->fIndex()) < effects->fRowCount())
    {
        effects->fSetDepthOfField(static_cast<Ekr::u32>(viewport->fIndex()), mDepthOfField);
    }
}

void tCameraPathController::fSetActive(bool active)
{
    // The copy is refreshed in both directions, but a camera being switched off does not write it
    // to the viewport's row.
    fRefreshDepthOfField();
    if (active)
    {
        fHandDepthOfField();
    }
    tCameraController::fSetActive(active);
    if (mFlight)
    {
        mFlight->fSetActive(active);
    }
}

void tCameraPathController::fOnTick(Ekr::f32 dt)
{
    fRefreshDepthOfField();
    fHandDepthOfField();
    // Counted before the flight moves and also without a flight, so code run from the flight's
    // tick already sees this step in fElapsed().
    mElapsed += dt;
    if (mFlight)
    {
        // The flight's end may take this camera off the player's stack.
        const Ekr::tCameraControllerPtr keep(this);
        mFlight->fOnTick(dt);
    }
}

void tCameraPathController::fOnRemoved()
{
    if (mFlight)
    {
        // The flight is told but not released: fFlight() still returns it afterwards.
        mFlight->fOnRemoved();
    }
}
Ekr::u32 tCameraPathController::fClassId() noexcept
{
    static const Ekr::u32 id = fNewClassId();
    return id;
}

tCameraPathController::tCameraPathController(Ekr::Gfx::tViewport* viewport, tPlayer* player,
                                             const Ekr::tStringPtr& name, bool skippable,
                                             Ekr::tCameraControllerPtr flight)
    : tCameraController(viewport), mPlayer(player), mName(name), mFlight(std::move(flight)),
      mDepthOfField(fDepthOfFieldSetting()), mSkippable(skippable)
{
}

Ekr::tCameraController* tCameraPathController::fQueryDerived(Ekr::u32 classId) noexcept
{
    if (classId == fClassId())
    {
        return this;
    }
    // This camera and its base classes win over the flight. A match found in the flight returns
    // the flight, a different object from the one asked; without a flight the result is null.
    Ekr::tCameraController* const base = tCameraController::fQueryDerived(classId);
    return base != nullptr || !mFlight ? base : mFlight->fQueryDerived(classId);
}
} // namespace Gav
