#pragma once

// The screen's rules for the lights of a frame: each viewport's lights are ordered (directional
// first, the scene's default light after the others, shadow casters first, larger lights
// first), a level's own directional light drops the default one and black point lights are
// dropped; the frame's lights are the viewports' lights, each once. Of those the frame's shadow
// casters are chosen: the first directional light that may cast and the point light whose
// reach best covers the view's look-at point, whose shadow fades out before another point
// light's fades in.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/scene/render/tRenderScene.hpp"

namespace Ekr::Gfx
{
// Orders a viewport's lights and drops those that cannot light it (switched off, suppressed,
// black point lights, the default light beside a level's own directional light, and with
// `Renderer_Debug_OnlyDirectional` every light that is not directional).
void fOrderViewportLights(tGrowableArray<tSceneLight*>& lights);

// Appends the lights not yet in the frame's list.
void fMergeFrameLights(const tGrowableArray<tSceneLight*>& viewportLights,
                       tGrowableArray<tSceneLight*>& frame);

// Keeps one point light's shadow at a time, fading the old one out before the new one fades in
// at `Renderer_Shadows_PointLightFadeSpeed` per second. It holds no reference: a light it names
// counts only while it is among the frame's lights.
class tPointLightShadowSelector
{
public:
    // The light that should have the shadow (null for none).
    void fSetCandidate(tSceneLight* candidate);
    void fUpdate(f32 step);
    // Forgets a current or wanted light that is not among the frame's lights.
    void fForgetMissing(const tGrowableArray<tSceneLight*>& frame);

    tSceneLight* fCurrent() const noexcept { return mCurrent; }
    tSceneLight* fWanted() const noexcept { return mWanted; }
    f32 fFade() const noexcept { return mFade; }

private:
    tSceneLight* mCurrent = nullptr;
    tSceneLight* mWanted = nullptr;
    f32 mFade = 0.0f;
    bool mHadCandidate = false;
};

// Prepares every light of the frame for the screen and fills the shadow casters: the first
// directional light that casts, then the selector's point light. `reference` is the first
// viewport's look-at point; nothing casts while `shadowMask` is 0.
void fChooseShadowCasters(const tGrowableArray<tSceneLight*>& frame, const tLightShadowSetup& setup,
                          const Math::tVec3f& reference, u32 shadowMask, f32 step,
                          tPointLightShadowSelector& selector, tGrowableArray<tSceneLight*>& casters);
} // namespace Ekr::Gfx
