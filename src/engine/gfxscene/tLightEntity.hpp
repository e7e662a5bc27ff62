#pragma once

// A light placed in the scene: a spatial entity carrying a light description (its translation
// is the light's position, its Z axis the direction a directional light shines in) and what the
// renderer needs to light and shadow with it: the on switch, shadow settings, and the light
// cameras its shadow maps are rendered from. A named light gets two colour dev variables
// ("Renderer_Lights_<name>_Front" and "_Ambient") that recolour it live. Lights live in their
// own spatial set, which the screen gathers them from through the scene; ray casts skip them.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/gfx/lights/ShadowCameras.hpp"
#include "engine/gfx/lights/tLight.hpp"
#include "engine/scene/render/tRenderScene.hpp"
#include "engine/scene/render/tRenderableLists.hpp"
#include "engine/scene/world/tSpatialEntity.hpp"

#include <memory>
#include <vector>

namespace Ekr
{
class tDevVarVec3Ref;
class tScriptVm;
namespace lip
{
struct tLightEntityDef;
struct tSceneGraphDefaultLight;
struct tSceneGraphFile;
} // namespace lip
} // namespace Ekr

namespace Ekr::Gfx
{
class tLightEntity : public tSpatialEntity, public tSceneLight
{
public:
    static const tLogicClassToken cClassToken;
    // The scene graph's spatial set of lights (named to the scene graphs as their light set).
    static s32 fLightSpatialSet() noexcept;

    // A null or empty name makes no dev variables.
    tLightEntity(const Math::tMat3f& objectToWorld, const tLight& light, const char* name);
    ~tLightEntity() override;

    tLogic* fQueryDerived(const tLogicClassToken& token) override;
    s32 fSpatialSetIndex() const override { return fLightSpatialSet(); }
    bool fIgnoresRays() const override { return true; }
    tSceneLight* fSceneLight() override { return this; }

    // The scene's default light: directional, from the file's colours and direction ((0, 0, 1)
    // for none), named "$DefaultLight"; null when the file has none.
    static tRefCounterPtr<tLightEntity> fCreateDefaultLight(const lip::tSceneGraphFile& file);
    static tRefCounterPtr<tLightEntity> fCreateDefaultLight(const lip::tSceneGraphDefaultLight* stored);

    const tLight& fLightDesc() const noexcept { return mLightDesc; }
    // Copies the description, updates the bounds and the colour dev variables.
    void fSetLightDesc(const tLight& light);
    void fSetRadii(f32 inner, f32 outer);
    // Colour type 0 also sets the front dev variable, 1 the ambient one; others change nothing.
    void fSetColor(u32 type, const Math::tVec4f& color);
    void fSetColors(const Math::tVec3f& front, const Math::tVec3f& ambient);

    bool fOn() const noexcept { return mOn; }
    void fSetOn(bool on) noexcept { mOn = on; }
    bool fSuppressed() const noexcept { return mSuppressed; }
    void fSetSuppressed(bool suppressed) noexcept { mSuppressed = suppressed; }
    // On and not suppressed.
    bool fActive() const noexcept { return mOn && !mSuppressed; }
    bool fCastsShadows() const override { return mCastsShadows != 0; }
    void fSetCastsShadows(bool casts) noexcept { mCastsShadows = casts ? 1 : 0; }
    // The stored byte, as scripts read and write it.
    u8 fCastsShadowsByte() const noexcept { return mCastsShadows; }
    void fSetCastsShadowsByte(u8 value) noexcept { mCastsShadows = value; }
    bool fIsDefaultLight() const noexcept { return mIsDefaultLight; }
    u32 fLenseFlareKey() const noexcept { return mLenseFlareKey; }
    void fSetLenseFlareKey(u32 key) noexcept { mLenseFlareKey = key; }

    // A spawned light with a flare key owns one lens flare per viewport of the screen. The flares
    // are canvases, above the renderer: the application installs what makes them (appending a
    // light's flares, nothing without a screen) and what lets one go (marking it for deletion).
    using tLenseFlares = tGrowableArray<tRefCounterPtr<tRefCounter>>;
    struct tLenseFlareHooks
    {
        void (*mMake)(tLightEntity& light, tLenseFlares& flares) = nullptr;
        void (*mRelease)(tRefCounter& flare) = nullptr;
    };
    static void fSetLenseFlareHooks(const tLenseFlareHooks& hooks) noexcept;
    const tLenseFlares& fLenseFlares() const noexcept { return mLenseFlares; }
    void fOnSpawn() override;
    void fOnDelete() override;
    // The shadow intensity, times the fade when asked.
    f32 fShadowIntensity(bool applyFade) const noexcept
    {
        return applyFade ? mShadowIntensity * mShadowFade : mShadowIntensity;
    }
    void fSetShadowIntensity(f32 intensity) noexcept { mShadowIntensity = intensity; }
    f32 fShadowBlur() const noexcept { return mShadowBlur; }
    void fSetShadowBlur(f32 blur) noexcept { mShadowBlur = blur; }
    f32 fShadowFade() const noexcept { return mShadowFade; }
    void fSetShadowFade(f32 fade) override { mShadowFade = fade; }

    // 1 for a directional light, else 0; 1 for a point light, else 0.
    f32 fDirectionalFlag() const noexcept { return mLightDesc.fIsDirectional() ? 1.0f : 0.0f; }
    f32 fPointFlag() const noexcept { return mLightDesc.fIsPoint() ? 1.0f : 0.0f; }
    // The radii times the longest axis of the placement.
    f32 fScaledInnerRadius() const noexcept;
    f32 fScaledOuterRadius() const noexcept;
    Math::tVec3f fPosition() const noexcept { return fGetMatrix().fTranslation(); }
    Math::tVec3f fDirection() const noexcept { return fGetMatrix().fZAxis(); }

    // The record the shaders read, relative to a reference point.
    void fFillLightParams(tLightParams& out, const Math::tVec3f& reference) const noexcept;
    void fWriteLight(tLightParams& slot, const Math::tVec3f& eye) const override
    {
        fFillLightParams(slot, eye);
    }
    bool fIsDirectional() const override { return mLightDesc.fIsDirectional(); }
    // Whether the light's world box (its outer radius around it) touches the box.
    bool fTouchesBox(const Math::tAabbf& box) const override;

    // The per-frame update before the screen picks its shadow casters: colours from the dev
    // variables; then, for a light casting shadows while shadows are on, one camera per layer
    // of its shadow target (two at most for a point light) set around the light, or along the
    // slices of the view camera for a directional light.
    void fPrepareForScreen(const tLightShadowSetup& setup) override;
    tSceneLightInfo fSceneInfo() const override;
    // Matches the camera count to the shadow target's layers; new arrays start zeroed.
    // The screen's shadow target of the light's kind: the point-light one for point lights, else
    // the directional one.
    const tLightShadowSetup::tTarget& fShadowTarget(const tLightShadowSetup& setup) const noexcept
    {
        return mLightDesc.fIsPoint() ? setup.mPoint : setup.mDirectional;
    }
    void fUpdateShadowCameraCount(const tLightShadowSetup& setup);
    // Fits every cascade of a directional light to its casters' box (one per camera) within
    // the view camera's slices.
    void fUpdateShadowCascades(const tCamera& view, const Math::tAabbf* casterBoxes,
                               const f32* viewPlaneSizes, u32 texels);

    // Caster lists: one per layer rendered, at most the screen's maximum; cleared on resize.
    void fResizeShadowCasterLists(u32 targetLayers, u32 screenMax);
    u32 fShadowCasterListCount() const noexcept { return static_cast<u32>(mShadowCasterLists.size()); }
    tRenderableLists& fShadowCasterList(u32 i) noexcept { return *mShadowCasterLists[i]; }
    // Fills the caster lists from the scene's rendered sets: a point light's list 0 with the
    // casters its reach touches; a directional light's cascade lists (up to
    // `Renderer_Settings_DirCameraLimit`) with the casters of each coarse cascade volume, then
    // fits the cascades to them.
    void fGatherShadowCasters(const tLightShadowSetup& setup) override;
    // Draws the opaque casters of each layer rendered (at most the cameras and the caster
    // lists): a point light both halves from list 0 (sorted once), into slices 0 and 1; a
    // directional light each cascade into the centred part of slice 0 its fit covers, then has
    // it filtered into its layer and widens the cascade camera to the whole square.
    void fRenderShadowMaps(tShadowMapRenderer& renderer) override;
    // The shadow constants of the light's layers, its kind's map and the screen's biases.
    void fFillShadowConstants(tPassContext& pass, tShadowMapRenderer& renderer) const override;

    u32 fShadowCascadeCount() const noexcept { return mShadowCameras.fCount(); }
    const tCamera& fShadowCamera(u32 i) const noexcept { return mShadowCameras[i]; }
    const Math::tVec2f& fShadowCascadeExtents(u32 i) const noexcept { return mShadowCascadeExtents[i]; }
    f32 fShadowCascadeSize(u32 i) const noexcept { return mShadowCascadeSizes[i]; }
    u32 fShadowMapResolution() const noexcept { return mShadowMapResolution; }

    tDevVarVec3Ref* fFrontDevVar() const noexcept { return mFrontDevVar.get(); }
    tDevVarVec3Ref* fAmbientDevVar() const noexcept { return mAmbientDevVar.get(); }

    // The script class "LightEntity" in namespace "Gfx".
    static void fExportScriptInterface(tScriptVm& vm);

private:
    // A point light's list 0: the casters of the rendered sets that its reach touches.
    void fGatherPointShadowCasters();
    void fUpdateBounds();
    void fWriteDevVars(bool front, bool ambient);

    bool mOn = true;
    u8 mCastsShadows = 0;
    bool mSuppressed = false;
    bool mIsDefaultLight = false;
    u32 mLenseFlareKey = ~0u;
    tLenseFlares mLenseFlares;
    f32 mShadowIntensity = 0.0f;
    f32 mShadowBlur = 50.0f;
    f32 mShadowFade = 1.0f;
    tLight mLightDesc;
    tGrowableArray<tCamera> mShadowCameras;
    tGrowableArray<Math::tVec2f> mShadowCascadeExtents;
    tGrowableArray<f32> mShadowCascadeSizes;
    std::vector<std::unique_ptr<tRenderableLists>> mShadowCasterLists;
    u32 mShadowMapResolution = 0;
    // The values the colour dev variables edit.
    f32 mFrontDevValue[3] = {};
    f32 mAmbientDevValue[3] = {};
    std::unique_ptr<tDevVarVec3Ref> mAmbientDevVar;
    std::unique_ptr<tDevVarVec3Ref> mFrontDevVar;
};

// Installs the exporter the script VM runs when it binds the engine's classes.
void fRegisterLightScriptExporter() noexcept;
// Lets `tEntity::fSpawnLight` (and its script form "SpawnLight", which answers a
// "Gfx.LightEntity") make lights. Start-up, main thread.
void fRegisterLightMaker() noexcept;
} // namespace Ekr::Gfx
