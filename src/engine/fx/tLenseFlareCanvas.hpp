#pragma once

// A light's lens flare in one viewport (script class "LenseFlareCanvas" of namespace "Gui"): a
// canvas frame holding one textured quad per flare element. Each frame it projects the light
// into the viewport, asks the scene whether anything stands between the camera and the light,
// fades the whole flare toward visible or hidden by at most `Renderer_LensFlare_FadeRate` a
// second, and lays the sprites out on the line from the light's screen position through the
// viewport's centre: an element at 0 sits on the light, at 1 on the centre, at 2 mirrored
// beyond it. Main thread only.

#include "engine/fx/tLenseFlare.hpp"
#include "engine/math/tRay.hpp"
#include "engine/scene/render/tViewport.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/ui/canvas/tTexturedQuad.hpp"

namespace Ekr
{
class tSceneGraph;
class tScriptVm;

namespace Gfx
{
class tAppScreen;
} // namespace Gfx

namespace Gui
{
struct tLenseFlareSprite
{
    tRefCounterPtr<tTexturedQuad> mQuad;
    tLenseFlareElement mElement;
};

class tLenseFlareCanvas : public tCanvasFrame
{
public:
    tLenseFlareCanvas() = default;
    ~tLenseFlareCanvas() override;

    // One sprite per element of the flare (the project file's flare of the light's key; null
    // for a key it lacks, which leaves the canvas without sprites).
    void fSetFlare(const tLenseFlare* flare);
    // Keeps the viewport, centres the canvas on it and places the sprites for it.
    void fSetViewport(Gfx::tViewport* viewport);
    void fSetLight(tEntity* light) { mLight = light; }

    void fOnTick(f32 seconds) override;
    // The frame's visibility test, fade and layout; false (nothing done) without a light.
    bool fUpdate(f32 seconds);

    // Whether a scene object stands on the segment: the nearest hit of the objects of the two
    // ray sets, accepted with its fraction in [0, 1].
    static bool fOccluded(const tSceneGraph& sceneGraph, const Math::tRayf& segment);

    f32 fFlareAlpha() const noexcept { return mAlpha; }
    const tGrowableArray<tLenseFlareSprite>& fSprites() const noexcept { return mSprites; }
    Gfx::tViewport* fViewport() const noexcept { return mViewport.fGetRawPtr(); }

    // A light's flares: per viewport of the screen, in order, a canvas with the flare (null: no
    // sprites), the viewport and the light, added to the screen's root canvas and appended.
    static void fMakeForLight(tEntity& light, const tLenseFlare* flare, Gfx::tAppScreen& screen,
                              tGrowableArray<tRefCounterPtr<tRefCounter>>& flares);

    static void fExportScriptInterface(tScriptVm& vm);

private:
    // Each sprite at its point of the line for the light's screen position, centred on it.
    void fLayOut(const Math::tVec2f& lightOnScreen);

    tGrowableArray<tLenseFlareSprite> mSprites;
    tRefCounterPtr<Gfx::tViewport> mViewport;
    tRefCounterPtr<tEntity> mLight;
    f32 mAlpha = 0.0f;
};
} // namespace Gui
} // namespace Ekr
