#pragma once

// What the screen reads of the scene it draws, declared here so that the renderer never needs
// the scene graph itself: the eye-dependent groups, the objects that follow the first view's
// camera, the lights and renderables of a view, and the debug drawings of the scene's trees.
// The scene graph implements it; tests hand the screen scenes of their own.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/math/tAabb.hpp"
#include "engine/math/tVector.hpp"

namespace Ekr::Gfx
{
class tCamera;
class tRenderableLists;
class tTextureReference;
class tViewport;
struct tCameraMatrices;
struct tLightParams;
struct tPassContext;
struct tRenderList;

// What a light reads of the screen it is prepared for: the shadow switch, the layer count and
// side in texels of the two shadow targets, and the first viewport's camera with the cascade
// depths for directional lights.
struct tLightShadowSetup
{
    struct tTarget
    {
        u32 mLayers = 0;
        u32 mResolution = 0;
    };

    bool mShadowsOn = false;
    tTarget mDirectional;
    tTarget mPoint;
    const tCamera* mViewCamera = nullptr;
    f32 mViewPlaneSizes[4] = {};
    // The most layers the screen renders for one light.
    u32 mMaxLayers = 4;
};

// What a shadow-casting light draws its shadow maps with (the screen): the depth of the drawing
// target (the point-light shadow set, which serves both kinds) slice by slice, the shadow pass of
// a light camera, and the filter that turns a directional cascade into its layer of the
// directional shadow map.
class tShadowMapRenderer
{
public:
    // No shadow map stays bound as an input while the maps are drawn.
    virtual void fUnbindShaderInputs() = 0;
    // Binds the depth a slice is drawn into alone at the fractions of the target, and clears
    // it: a point light's half, or with `cascade` set a directional light's cascade.
    virtual void fBeginShadowLayer(u32 slice, bool cascade, f32 left, f32 top, f32 right, f32 bottom) = 0;
    // The shadow pass (kind 1) of a light camera.
    virtual void fFillShadowPass(tPassContext& pass, tCameraMatrices& matrices, const tCamera& camera) = 0;
    // Draws the casters into the bound slice, counted in the frame's shadow statistics.
    virtual void fDrawShadowCasters(tRenderList& casters, const tPassContext& pass) = 0;
    virtual void fEndShadowLayer() = 0;
    // Turns cascade `layer` (its extents within the stable size) into its layer of the
    // directional map: filtered with the light's blur width, or copied where there is no filter.
    virtual void fFinishShadowCascade(u32 layer, const Math::tVec2f& extents, f32 size, f32 nearDepth,
                                      f32 farDepth, f32 filterWidth) = 0;
    // The shadow map the lighting reads for a light kind.
    virtual const tTextureReference& fShadowMapTexture(bool point) const = 0;
    // The depth biases and cascade depths of the shadow layers.
    virtual const f32* fShadowDepthBiases() const = 0;
    virtual const f32* fShadowViewPlaneSizes() const = 0;

protected:
    ~tShadowMapRenderer() = default;
};

// What the screen's light rules read of a light.
struct tSceneLightInfo
{
    enum : u32
    {
        cDirectional = 0,
        cPoint = 1,
        cOther = 2,
    };

    u32 mKind = cOther;
    // On and not suppressed.
    bool mActive = true;
    bool mIsDefaultLight = false;
    bool mCastsShadows = false;
    Math::tVec3f mColor{0.0f, 0.0f, 0.0f};
    // Inner plus outer radius.
    f32 mRadiiSum = 0.0f;
    // The outer radius in the world, and the position.
    f32 mReach = 0.0f;
    Math::tVec3f mPosition{0.0f, 0.0f, 0.0f};
    // The light's own fade (1 for a light that does not fade).
    f32 mFade = 1.0f;
};

// A light as the renderer sees it: it writes itself into a light slot relative to an eye.
class tSceneLight
{
public:
    virtual void fWriteLight(tLightParams& slot, const Math::tVec3f& eye) const = 0;
    virtual bool fCastsShadows() const { return false; }
    // Directional lights light everything; others only what their bounds touch.
    virtual bool fIsDirectional() const { return false; }
    virtual bool fTouchesBox(const Math::tAabbf& box) const
    {
        (void)box;
        return true;
    }
    virtual tSceneLightInfo fSceneInfo() const
    {
        tSceneLightInfo info;
        info.mKind = fIsDirectional() ? tSceneLightInfo::cDirectional : tSceneLightInfo::cOther;
        info.mCastsShadows = fCastsShadows();
        return info;
    }
    // The per-frame update before the screen picks its shadow casters.
    virtual void fPrepareForScreen(const tLightShadowSetup& setup) { (void)setup; }
    // The factor the screen fades the light's shadow by.
    virtual void fSetShadowFade(f32 fade) { (void)fade; }
    // For a shadow caster of the frame, after its update: fills its per-layer caster lists
    // from the scene (and fits a directional light's cascades to them).
    virtual void fGatherShadowCasters(const tLightShadowSetup& setup) { (void)setup; }
    // For a shadow caster of the frame, in the shadow job: renders every layer of its shadow map.
    virtual void fRenderShadowMaps(tShadowMapRenderer& renderer) { (void)renderer; }
    // The shadow constants the passes lit by this light read (its maps as last rendered).
    virtual void fFillShadowConstants(tPassContext& pass, tShadowMapRenderer& renderer) const
    {
        (void)pass;
        (void)renderer;
    }

protected:
    ~tSceneLight() = default;
};

// The debug drawings of the scene's trees that the pre-lighting job asks for; a level of -1
// draws every level.
struct tSceneDebugDrawing
{
    bool mBoundingVolumes = false;
    bool mObjectsOnly = true;
    s32 mBoundingVolumeLevel = -1;
    bool mKdTrees = false;
    s32 mKdTreeLevel = -1;
    // The navigation-mesh drawing mode, -1 for none.
    s32 mNavMeshMode = -1;
};

class tRenderScene
{
public:
    // The eye of the first viewport's render camera: each eye-dependent group switches itself
    // on when one of its volumes holds the eye (an inverted volume when it does not).
    virtual void fUpdateEyeGroups(const Math::tVec3f& eye) = 0;
    // Once per frame, the first viewport's render camera for the objects that follow it.
    virtual void fPrepareForCamera(const tCamera& camera) = 0;
    // The lights the viewport's render camera sees.
    virtual void fGatherLights(const tViewport& viewport, tGrowableArray<tSceneLight*>& lights)
    {
        (void)viewport;
        (void)lights;
    }
    // The renderables of the scene's drawn spatial sets that the viewport's render camera sees,
    // filed into the lists.
    virtual void fAddVisibleRenderables(const tViewport& viewport, tRenderableLists& lists) = 0;
    // The render instances the scene's renderable groups hand out for the viewport.
    virtual void fAddGroupRenderables(const tViewport& viewport, tRenderableLists& lists)
    {
        (void)viewport;
        (void)lists;
    }
    // The scene's last frame step in seconds, for fades the screen runs.
    virtual f32 fLastFrameStep() const { return 0.0f; }
    // A count that changes whenever an object of the scene is filed, moved or taken out: a
    // picture of the scene drawn at one count still shows it while the count stays.
    virtual u32 fChangeCount() const { return 0; }
    // Whether the scene's trees may not be walked now (their drawing is skipped).
    virtual bool fIsLocked() const { return false; }
    virtual void fDrawDebug(const tSceneDebugDrawing& drawing) { (void)drawing; }

protected:
    ~tRenderScene() = default;
};
} // namespace Ekr::Gfx
