/*
 * Prepares one sprite per flare element and then, on each tick, decides whether the light can be
 * seen, moves the fade and places the sprites. mAlpha carries the fade from one frame to the next.
 * A missing viewport, a light off screen and a blocked line of sight all give the same target of
 * 0, so the flare fades out the same way in each case. Sprite positions are relative to the
 * canvas, which fSetViewport puts at the viewport's centre.
 */
#include "engine/fx/tLenseFlareCanvas.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/gfx/screen/tAppScreen.hpp"
#include "engine/scene/world/tEntityQueryFilter.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/scene/world/tSpatialQueries.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

#include <algorithm>

namespace Ekr::Gui
{
namespace
{
// The largest change of alpha per second: at 4 a full fade takes a quarter of a second, or 15
// frames of 1/60 s.
tDevVarFloat gLensFlareFadeRate("Renderer_LensFlare_FadeRate", 4.0f);

// Keeps the nearest accepted hit of the objects the ray walk passes.
struct tOcclusionVisitor
{
    // Starts above the largest accepted fraction, 1, so the first valid hit is taken.
    f32 mBestT = 1e10f;
    bool mHit = false;

    void fVisit(const Math::tRayf& segment, tSpatialObject& object)
    {
        // The cheap box test comes first, so the owner's own ray cast runs only for objects whose
        // box the segment touches.
        if (object.mOwner == nullptr || !object.mWorldBox.fTestRay(segment))
        {
            return;
        }
        tRayCastHit hit;
        object.mOwner->fRayCast(segment, hit);
        // A fraction above 1 lies beyond the light and must not hide it.
        if (hit.mFraction >= 0.0f && hit.mFraction <= 1.0f && hit.mFraction < mBestT)
        {
            mBestT = hit.mFraction;
            mHit = true;
        }
    }
};

Math::tVec2f fCentre(const Math::tRect& rect) noexcept
{
    return Math::tVec2f((rect.mLeft + rect.mRight) * 0.5f, (rect.mTop + rect.mBottom) * 0.5f);
}
} // namespace

tLenseFlareCanvas::~tLenseFlareCanvas()
{
    mLight.fRelease();
    mViewport.fRelease();
    mSprites.fSetCount(0);
}

void tLenseFlareCanvas::fSetFlare(const tLenseFlare* flare)
{
    if (flare == nullptr)
    {
        return;
    }
    mSprites.fSetCount(flare->Data.fCount());
    for (u32 i = 0; i < flare->Data.fCount(); ++i)
    {
        tLenseFlareSprite& sprite = mSprites[i];
        // The element is kept with the sprite because fLayOut needs its p and s every frame, while
        // no pointer to the flare is held.
        sprite.mElement = flare->Data[i];
        sprite.mQuad = new tTexturedQuad();
        if (!sprite.mElement.t.fEmpty())
        {
            sprite.mQuad->fSetTexturePath(sprite.mElement.t.fCStr());
        }
        sprite.mQuad->fSetRgba(sprite.mElement.c);
        sprite.mQuad->fSetScale(sprite.mElement.s);
        sprite.mQuad->fSetInvisible(false);
        fAddChild(sprite.mQuad.fGetRawPtr());
    }
}

void tLenseFlareCanvas::fSetViewport(Gfx::tViewport* viewport)
{
    mViewport = viewport;
    if (viewport == nullptr)
    {
        return;
    }
    const Math::tVec2f centre = fCentre(viewport->fVirtualRect());
    fSetPosition(Math::tVec3f(centre.x, centre.y, fZPos()));
    // Passing the centre as the light's position makes the offset zero, so all sprites sit centred
    // on one another until fUpdate supplies the real position.
    fLayOut(centre);
}

void tLenseFlareCanvas::fLayOut(const Math::tVec2f& lightOnScreen)
{
    if (!mViewport)
    {
        return;
    }
    // Relative to the canvas at the centre, the point of element p is the light's offset from
    // the centre shortened by p times it: p = 0 on the light, 1 on the centre.
    const Math::tVec2f centre = fCentre(mViewport->fVirtualRect());
    const Math::tVec2f toCentre = centre - lightOnScreen;
    for (tLenseFlareSprite& sprite : mSprites)
    {
        const Math::tVec2f size = sprite.mQuad->fTextureDimensions();
        const f32 p = sprite.mElement.p;
        const Math::tVec2f& s = sprite.mElement.s;
        // With the centre at (640, 360) and the light at (240, 160), toCentre is (400, 200): p = 0
        // gives (-400, -200), back on the light, and p = 2 gives (400, 200), mirrored beyond the
        // centre. Subtracting half the scaled texture size puts the sprite's middle on that point.
        sprite.mQuad->fSetPosition(Math::tVec3f((p - 1.0f) * toCentre.x - 0.5f * size.x * s.x,
                                                (p - 1.0f) * toCentre.y - 0.5f * size.y * s.y, 0.0f));
    }
}

bool tLenseFlareCanvas::fOccluded(const tSceneGraph& sceneGraph, const Math::tRayf& segment)
{
    tOcclusionVisitor visitor;
    for (u32 which = 0; which < 2; ++which)
    {
        const s32 set = tEntityQueryFilter::fRaySet(which);
        // A negative set number means there is nothing to search and must be skipped before the
        // cast, which would turn it into a huge index.
        if (set >= 0)
        {
            fRaySearchSet(sceneGraph, segment, visitor, static_cast<u32>(set));
        }
    }
    return visitor.mHit;
}

bool tLenseFlareCanvas::fUpdate(f32 seconds)
{
    if (!mLight)
    {
        return false;
    }
    f32 target = 0.0f;
    Math::tVec2f onScreen(0.0f, 0.0f);
    if (mViewport)
    {
        const Math::tVec3f light = mLight->fGetMatrix().fTranslation();
        const Math::tRect rect = mViewport->fVirtualRect();
        const Math::tVec3f p = mViewport->fProject(light);
        onScreen = Math::tVec2f(p.x, p.y);
        // The depth test is needed besides the rectangle test, because a point behind the camera
        // can still project to x and y inside the viewport.
        const bool inFront = p.z >= 0.0f && p.z <= 1.0f;
        const bool inside =
            p.x >= rect.mLeft && p.x <= rect.mRight && p.y >= rect.mTop && p.y <= rect.mBottom;
        if (inFront && inside)
        {
            const Math::tVec3f eye = mViewport->fRenderCamera().fEye();
            const tSceneGraph* scene = mLight->fSceneGraph();
            // The ray is cast only for a light on screen, and a light without a scene graph counts
            // as unobstructed.
            const bool occluded = scene != nullptr && fOccluded(*scene, Math::tRayf(eye, light));
            target = occluded ? 0.0f : 1.0f;
        }
    }
    const f32 step = gLensFlareFadeRate.mValue * seconds;
    // The clamp limits the change to one step yet lands exactly on the target: from 0.95 toward 1
    // with a step of 0.067, alpha rises by 0.05 and stops at 1. It needs a step that is not
    // negative, as std::clamp requires its lower bound not to exceed the upper.
    mAlpha += std::clamp(target - mAlpha, -step, step);
    fSetAlpha(mAlpha);
    // A fully faded flare is hidden and its layout skipped, but the call still returns true
    // because a light is set.
    if (!(mAlpha > 0.0f))
    {
        fSetInvisible(true);
        return true;
    }
    fSetInvisible(false);
    // The projected position is stored even when the light is outside the viewport, so a flare
    // that is fading out keeps following it.
    fLayOut(onScreen);
    return true;
}

void tLenseFlareCanvas::fOnTick(f32 seconds)
{
    tCanvasFrame::fOnTick(seconds);
    fUpdate(seconds);
}

void tLenseFlareCanvas::fMakeForLight(tEntity& light, const tLenseFlare* flare, Gfx::tAppScreen& screen,
                                      tGrowableArray<tRefCounterPtr<tRefCounter>>& flares)
{
    for (u32 i = 0; i < screen.fViewportCount(); ++i)
    {
        const tRefCounterPtr<tLenseFlareCanvas> canvas(new tLenseFlareCanvas());
        // The caller's list takes its own counted reference, as the local one ends with this pass
        // of the loop.
        flares.fPushBack(tRefCounterPtr<tRefCounter>(canvas.fGetRawPtr()));
        // The flare goes in before the viewport, because fSetViewport lays out the sprites that
        // exist at that moment.
        canvas->fSetFlare(flare);
        canvas->fSetViewport(screen.fViewport(i));
        canvas->fSetLight(&light);
        screen.fRootCanvas().fAddChild(canvas.fGetRawPtr());
    }
}

void tLenseFlareCanvas::fExportScriptInterface(tScriptVm& vm)
{
    // The base class must be known to the script system before a class derived from it is bound,
    // and the check keeps it from being exported twice.
    if (!fScriptClassData<tCanvas>().fIsMade())
    {
        tCanvas::fExportScriptInterface(vm);
    }
    using T = tLenseFlareCanvas;
    tScriptDerivedClass<T, tCanvas, tScriptNoConstructor<T>> flare(vm.fVm());
    vm.fNamespace("Gui").fBind("LenseFlareCanvas", flare);
}
} // namespace Ekr::Gui
