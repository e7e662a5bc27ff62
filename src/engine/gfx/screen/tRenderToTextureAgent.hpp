#pragma once

// An object the screen renders into a texture every frame, before the world: it names the
// renderables it wants drawn (filed with its light and with their distances from its camera),
// the camera it draws them with, the target set it draws into, an optional set the result is
// resolved into, and the colour the target is cleared to.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/gfx/targets/tRenderToTexture.hpp"
#include "engine/math/tVector.hpp"
#include "engine/scene/render/tCamera.hpp"
#include "engine/scene/render/tRenderScene.hpp"
#include "engine/scene/render/tRenderableLists.hpp"

namespace Ekr::Gfx
{
class tRenderToTextureAgent : public tRefCounter
{
public:
    // Files the renderables to draw, each with `mLightList` as its lights and its distance for
    // `mCamera` as its sort value; renderables marked invisible are left out.
    virtual void fGatherRenderables(tRenderableLists& lists) = 0;

    tCamera mCamera;
    // The one light the renderables are lit by; null for none.
    const tSceneLight* mLight = nullptr;
    tRenderToTexture::tPtr mTargets;
    tRenderToTexture::tPtr mResolveTarget;
    Math::tVec4f mClearColour{0.0f, 0.0f, 0.0f, 0.0f};
};
using tRenderToTextureAgentPtr = tRefCounterPtr<tRenderToTextureAgent>;
} // namespace Ekr::Gfx
