/*
 * Implements a light entity placed in the scene graph, from its bounds and tweakable colours to
 * the shadow maps drawn for it. For a shadow-casting light the steps run in order:
 * fPrepareForScreen pulls in the colours and sets up the shadow cameras, fGatherShadowCasters
 * fills one caster list per layer and refits directional cameras around what it found, and
 * fRenderShadowMaps draws those lists. The steps share the camera, extent and size arrays, which
 * fUpdateShadowCameraCount keeps at one common length. Point lights follow the same path but put
 * their casters in a single list.
 */
#include "engine/gfxscene/tLightEntity.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/gfx/lights/LightParams.hpp"
#include "engine/gfx/lights/ShadowPasses.hpp"
#include "engine/scene/render/tMaterial.hpp"
#include "engine/scene/world/tRenderableEntity.hpp"
#include "engine/scene/files/tSceneGraphFile.hpp"
#include "engine/scene/world/tSceneGraph.hpp"

#include <algorithm>
#include <string>

namespace Ekr::Gfx
{
namespace
{
tDevVarBool gGatherShadows("Renderer_Settings_GatherShadows", true);
tDevVarBool gGatherDirectionalShadows("Renderer_Settings_GatherDirectionalShadows", true);
tDevVarBool gGatherPointShadows("Renderer_Settings_GatherPointShadows", true);
// Caps how many directional cascades gather casters and get refitted; at 0 neither happens.
tDevVarU32 gDirCameraLimit("Renderer_Settings_DirCameraLimit", 4, 0, 4);

// Calls `visit` for every renderable of the scene's rendered sets whose box passes `touches`,
// skipping the subtrees of nodes that fail it (the root's own objects are always tested).
template <typename T, typename F>
void fWalkRenderables(const tDynamicQuadtreeNode& node, bool root, const T& touches, const F& visit)
{
    const bool outside = !touches(node.mBox);
    if (outside && !root)
    {
        return;
    }
    for (tSpatialObject* object : node.mObjects)
    {
        if (object->mOwner != nullptr && touches(object->mWorldBox))
        {
            // Owners that are not renderables come back null from the cast and are passed over.
            if (tRenderableEntity* renderable = fLogicCast<tRenderableEntity>(object->mOwner))
            {
                visit(*renderable);
            }
        }
    }
    if (outside)
    {
        return;
    }
    for (const tDynamicQuadtreeNode* child : node.mChildren)
    {
        if (child != nullptr)
        {
            fWalkRenderables(*child, false, touches, visit);
        }
    }
}

// Walks the spatial sets that the scene graph names as rendered. A null scene visits nothing, so a
// light outside a scene needs no check by the caller.
template <typename T, typename F>
void fWalkRenderedSets(const tSceneGraph* scene, const T& touches, const F& visit)
{
    if (scene == nullptr)
    {
        return;
    }
    for (u32 which = 0; which < 2; ++which)
    {
        const s32 index = tSceneGraph::fRenderedSet(which);
        // The second set is skipped when it names the same index as the first, since otherwise its
        // renderables would be visited twice and filed as casters twice.
        if (index < 0 || static_cast<u32>(index) >= scene->fSpatialSetCount() ||
            (which == 1 && index == tSceneGraph::fRenderedSet(0)))
        {
            continue;
        }
        fWalkRenderables(scene->fSpatialSet(static_cast<u32>(index)).fRoot(), true, touches, visit);
    }
}

// Files a visible renderable whose material casts shadows; grows the box by its world box.
void fAddCaster(tRenderableEntity& renderable, tRenderableLists& lists, Math::tAabbf* box)
{
    if (renderable.fIsHidden())
    {
        return;
    }
    tRenderRecord record;
    record.mInstance = &renderable;
    record.mBatch = renderable.fRenderBatch();
    // A renderable without a batch has no material to ask and is dropped along with the
    // non-casters.
    const tMaterial* material = record.mBatch ? record.mBatch->fMaterial() : nullptr;
    if (material == nullptr || !material->fCastsShadows())
    {
        return;
    }
    fAddShadowCaster(lists, record);
    // Directional cascades pass a box to be fitted later; point lights pass null because their
    // cameras depend on position alone.
    if (box != nullptr)
    {
        box->fGrow(renderable.fWorldSpaceBox());
    }
}
// Directional lights reach everywhere.
constexpr f32 cDirectionalHalfSize = 1e10f;
constexpr f32 cDevVarMinimum[3] = {0.0f, 0.0f, 0.0f};
constexpr f32 cDevVarMaximum[3] = {2.0f, 2.0f, 2.0f};

// Drops the fourth component, as the developer variables hold three floats per colour.
void fCopyRgb(f32 (&out)[3], const Math::tVec4f& colour) noexcept
{
    out[0] = colour.x;
    out[1] = colour.y;
    out[2] = colour.z;
}
} // namespace

const tLogicClassToken tLightEntity::cClassToken{"Gfx::tLightEntity"};

// The static initialiser runs once, on the first call, and registers the set with tSceneGraph as
// the light set before the index is handed out. Later calls just return the stored index.
s32 tLightEntity::fLightSpatialSet() noexcept
{
    static const s32 index = []
    {
        const s32 made = tSceneGraph::fEngineSpatialSets().mLights;
        tSceneGraph::fSetLightSet(made);
        return made;
    }();
    return index;
}

// Only a light with a non-empty name gets developer variables; for "Sun" they are
// Renderer_Lights_Sun_Ambient and Renderer_Lights_Sun_Front. Unnamed lights leave both pointers
// null, which the other methods take to mean that the descriptor's colours stand as they are.
tLightEntity::tLightEntity(const Math::tMat3f& objectToWorld, const tLight& light, const char* name)
    : mLightDesc(light)
{
    fUpdateBounds();
    fMoveToXForm(objectToWorld);
    if (name != nullptr && name[0] != '\0')
    {
        const std::string prefix = std::string("Renderer_Lights_") + name;
        // The value arrays are filled before the variables are bound to them, so the variables
        // start out with the light's own colours.
        fCopyRgb(mAmbientDevValue, mLightDesc.mColors[tLight::cColorTypeAmbient]);
        fCopyRgb(mFrontDevValue, mLightDesc.mColors[tLight::cColorTypeFront]);
        mAmbientDevVar = std::make_unique<tDevVarVec3Ref>((prefix + "_Ambient").c_str(), mAmbientDevValue,
                                                          cDevVarMinimum, cDevVarMaximum, 3);
        mFrontDevVar = std::make_unique<tDevVarVec3Ref>((prefix + "_Front").c_str(), mFrontDevValue,
                                                        cDevVarMinimum, cDevVarMaximum, 3);
    }
}

tLightEntity::~tLightEntity() = default;

namespace
{
tLightEntity::tLenseFlareHooks gLenseFlareHooks;
} // namespace

void tLightEntity::fSetLenseFlareHooks(const tLenseFlareHooks& hooks) noexcept
{
    gLenseFlareHooks = hooks;
}

void tLightEntity::fOnSpawn()
{
    tSpatialEntity::fOnSpawn();
    // A key of ~0u means the light has no flare.
    if (mLenseFlareKey != ~0u && gLenseFlareHooks.mMake != nullptr)
    {
        gLenseFlareHooks.mMake(*this, mLenseFlares);
    }
}

void tLightEntity::fOnDelete()
{
    // Flares go back through the release hook while the array still refers to them; the array is
    // emptied after that, and the base class cleans up last.
    for (const tRefCounterPtr<tRefCounter>& flare : mLenseFlares)
    {
        if (flare && gLenseFlareHooks.mRelease != nullptr)
        {
            gLenseFlareHooks.mRelease(*flare);
        }
    }
    mLenseFlares.fSetCount(0);
    tSpatialEntity::fOnDelete();
}

tLogic* tLightEntity::fQueryDerived(const tLogicClassToken& token)
{
    // Tokens are compared by address, so the class is identified by the one cClassToken object,
    // not by its name.
    return &token == &cClassToken ? this : tSpatialEntity::fQueryDerived(token);
}

tRefCounterPtr<tLightEntity> tLightEntity::fCreateDefaultLight(const lip::tSceneGraphFile& file)
{
    return fCreateDefaultLight(file.mDefaultLight.get());
}

// Returns an empty pointer when no default light is stored, so callers must test the result.
tRefCounterPtr<tLightEntity> tLightEntity::fCreateDefaultLight(const lip::tSceneGraphDefaultLight* stored)
{
    if (stored == nullptr)
    {
        return {};
    }
    tLight light;
    light.fSetDirectional(stored->mFrontColor, stored->mAmbientColor);
    Math::tVec3f direction = stored->mDirection;
    const f32 length = direction.fLength();
    // Normalises the stored direction, so (0, 3, 4) with length 5 becomes (0, 0.6, 0.8). A length
    // of 1e-6 or less would make the division meaningless, so such a direction becomes +Z.
    direction = length > 1e-6f ? direction / length : Math::tVec3f(0.0f, 0.0f, 1.0f);
    tRefCounterPtr<tLightEntity> entity(
        new tLightEntity(fLightMatrixFromDirection(direction), light, "$DefaultLight"));
    entity->fSetCastsShadows(stored->mCastShadow != 0);
    entity->mIsDefaultLight = true;
    return entity;
}

// Builds a cube around the light's origin in object space. A point light with radii (2, 10) spans
// -10 to 10 on each axis; other kinds get the huge directional size. It must run again after any
// change of radii or kind, or the light would be culled by its old reach.
void tLightEntity::fUpdateBounds()
{
    const f32 half = mLightDesc.fIsPoint() ? mLightDesc.mRadii.y : cDirectionalHalfSize;
    fSetObjectSpaceBox(Math::tAabbf(Math::tVec3f(-half, -half, -half), Math::tVec3f(half, half, half)));
}

// Copies descriptor colours out to the developer values. Setters need this because
// fPrepareForScreen copies the other way, and a colour set only in the descriptor would be
// overwritten there by the old value.
void tLightEntity::fWriteDevVars(bool front, bool ambient)
{
    if (front && mFrontDevVar)
    {
        fCopyRgb(mFrontDevValue, mLightDesc.mColors[tLight::cColorTypeFront]);
    }
    if (ambient && mAmbientDevVar)
    {
        fCopyRgb(mAmbientDevValue, mLightDesc.mColors[tLight::cColorTypeAmbient]);
    }
}

void tLightEntity::fSetLightDesc(const tLight& light)
{
    mLightDesc.fCopy(light);
    fUpdateBounds();
    fWriteDevVars(true, true);
}

void tLightEntity::fSetRadii(f32 inner, f32 outer)
{
    mLightDesc.mRadii = Math::tVec2f(inner, outer);
    fUpdateBounds();
}

void tLightEntity::fSetColor(u32 type, const Math::tVec4f& color)
{
    mLightDesc.fSetColor(type, color);
    fWriteDevVars(type == tLight::cColorTypeFront, type == tLight::cColorTypeAmbient);
}

void tLightEntity::fSetColors(const Math::tVec3f& front, const Math::tVec3f& ambient)
{
    mLightDesc.fSetColors(front, ambient);
    fWriteDevVars(true, true);
}

// Radii are stored unscaled; the largest axis scale of the matrix is applied here, so a radius of
// 5 under scales (1, 2, 1) gives 10.
f32 tLightEntity::fScaledInnerRadius() const noexcept
{
    return mLightDesc.mRadii.x * fLargestAxisScale(fGetMatrix());
}

f32 tLightEntity::fScaledOuterRadius() const noexcept
{
    return mLightDesc.mRadii.y * fLargestAxisScale(fGetMatrix());
}

tSceneLightInfo tLightEntity::fSceneInfo() const
{
    tSceneLightInfo info;
    info.mKind = mLightDesc.fIsDirectional() ? tSceneLightInfo::cDirectional
                 : mLightDesc.fIsPoint()     ? tSceneLightInfo::cPoint
                                             : tSceneLightInfo::cOther;
    info.mActive = fActive();
    info.mIsDefaultLight = mIsDefaultLight;
    info.mCastsShadows = fCastsShadows();
    const Math::tVec4f& front = mLightDesc.mColors[tLight::cColorTypeFront];
    info.mColor = Math::tVec3f(front.x, front.y, front.z);
    // The sum uses the unscaled radii, whereas mReach below includes the matrix scale.
    info.mRadiiSum = mLightDesc.mRadii.x + mLightDesc.mRadii.y;
    info.mReach = fScaledOuterRadius();
    info.mPosition = fPosition();
    return info;
}

bool tLightEntity::fTouchesBox(const Math::tAabbf& box) const
{
    return fWorldSpaceBox().fIntersects(box);
}

void tLightEntity::fFillLightParams(tLightParams& out, const Math::tVec3f& reference) const noexcept
{
    Gfx::fFillLightParams(out, mLightDesc, fGetMatrix(), reference);
}

void tLightEntity::fUpdateShadowCameraCount(const tLightShadowSetup& setup)
{
    const tLightShadowSetup::tTarget& target = fShadowTarget(setup);
    // Without layers for this kind of light, the cameras and resolution from before stay
    // untouched.
    if (target.mLayers == 0)
    {
        return;
    }
    mShadowMapResolution = target.mResolution;
    // Point lights use at most two cameras and the rest at most four, which is also the size of
    // the fixed fit arrays in this code.
    const u32 wanted = mLightDesc.fIsPoint() ? std::min(target.mLayers, 2u) : std::min(target.mLayers, 4u);
    if (wanted == mShadowCameras.fCount())
    {
        return;
    }
    // Each array passes through zero so that no entry survives from the old count. The sizes
    // restart at 0, which fRenderShadowMaps reads as a cascade not yet fitted.
    mShadowCameras.fSetCount(0);
    mShadowCameras.fSetCount(wanted);
    mShadowCascadeExtents.fSetCount(0);
    mShadowCascadeExtents.fSetCount(wanted, Math::tVec2f(0.0f, 0.0f));
    mShadowCascadeSizes.fSetCount(0);
    mShadowCascadeSizes.fSetCount(wanted, 0.0f);
}

// Colours are refreshed even when the light casts no shadows, since they affect plain lighting
// too. For a named light this sets the fourth component to 1.
void tLightEntity::fPrepareForScreen(const tLightShadowSetup& setup)
{
    if (mAmbientDevVar)
    {
        mLightDesc.mColors[tLight::cColorTypeAmbient] =
            Math::tVec4f(mAmbientDevValue[0], mAmbientDevValue[1], mAmbientDevValue[2], 1.0f);
    }
    if (mFrontDevVar)
    {
        mLightDesc.mColors[tLight::cColorTypeFront] =
            Math::tVec4f(mFrontDevValue[0], mFrontDevValue[1], mFrontDevValue[2], 1.0f);
    }
    if (mCastsShadows == 0 || !setup.mShadowsOn)
    {
        return;
    }
    fUpdateShadowCameraCount(setup);
    const u32 count = mShadowCameras.fCount();
    if (mLightDesc.fIsPoint())
    {
        for (u32 i = 0; i < count; ++i)
        {
            mShadowCameras[i] = fPointShadowCamera(fPosition(), i);
        }
    }
    else if (mLightDesc.fIsDirectional() && setup.mViewCamera != nullptr && count > 0)
    {
        // These cameras are provisional: fGatherShadowCasters culls against their frusta and then
        // replaces them with fitted ones.
        fSetDirectionalShadowCameras(*setup.mViewCamera, fDirection(), setup.mViewPlaneSizes, count,
                                     mShadowCameras.fBegin());
    }
}

// Empties the lists first, so casters from the previous gather never carry over, then rebuilds
// them only if the count changed. With 4 target layers and a screen maximum of 2, two lists
// remain; a result of 0 keeps the existing lists, emptied.
void tLightEntity::fResizeShadowCasterLists(u32 targetLayers, u32 screenMax)
{
    for (const std::unique_ptr<tRenderableLists>& lists : mShadowCasterLists)
    {
        lists->fClear();
    }
    const u32 wanted = std::min(targetLayers, screenMax);
    if (wanted == 0 || wanted == mShadowCasterLists.size())
    {
        return;
    }
    mShadowCasterLists.clear();
    for (u32 i = 0; i < wanted; ++i)
    {
        mShadowCasterLists.push_back(std::make_unique<tRenderableLists>());
    }
}

void tLightEntity::fGatherShadowCasters(const tLightShadowSetup& setup)
{
    const tLightShadowSetup::tTarget& target = fShadowTarget(setup);
    fResizeShadowCasterLists(mLightDesc.fIsPoint() ? std::min(target.mLayers, 2u) : target.mLayers,
                             setup.mMaxLayers);
    // The lists are already cleared here, so turning gathering off leaves them empty rather than
    // stale.
    if (!gGatherShadows || mShadowCasterLists.empty())
    {
        return;
    }
    if (mLightDesc.fIsPoint())
    {
        if (gGatherPointShadows)
        {
            fGatherPointShadowCasters();
        }
        return;
    }
    const tSceneGraph* scene = fSceneGraph();
    if (!mLightDesc.fIsDirectional() || !gGatherDirectionalShadows)
    {
        return;
    }
    // A cascade needs both a camera and a list, so the smallest count wins: 4 cameras, 3 lists and
    // a limit of 4 give 3 cascades. The final 4 guards the local arrays below.
    const u32 count = std::min(
        {mShadowCameras.fCount(), static_cast<u32>(mShadowCasterLists.size()), gDirCameraLimit.mValue, 4u});
    Math::tAabbf boxes[4];
    // Each box starts out invalid so that it grows from its casters alone and does not take in the
    // origin.
    for (Math::tAabbf& box : boxes)
    {
        box.fInvalidate();
    }
    for (u32 k = 0; k < count; ++k)
    {
        const Math::tFrustum<f32>& frustum = mShadowCameras[k].fFrustum();
        tRenderableLists& lists = *mShadowCasterLists[k];
        Math::tAabbf& box = boxes[k];
        fWalkRenderedSets(
            scene, [&frustum](const Math::tAabbf& b) { return frustum.fIntersects(b); },
            [&lists, &box](tRenderableEntity& renderable) { fAddCaster(renderable, lists, &box); });
    }
    // Refitting waits until all cascades are gathered, because the loop above still reads the
    // provisional frusta and the fit takes all the boxes together.
    if (setup.mViewCamera != nullptr && count > 0)
    {
        const u32 texels = setup.mDirectional.mResolution;
        tShadowCascadeFit fits[4];
        fFitShadowCascades(*setup.mViewCamera, fDirection(), setup.mViewPlaneSizes, boxes, count, texels,
                           fits);
        for (u32 i = 0; i < count; ++i)
        {
            mShadowCameras[i] = fits[i].mCamera;
            mShadowCascadeExtents[i] = fits[i].mExtents;
            mShadowCascadeSizes[i] = fits[i].mSize;
        }
    }
}

// Tests against a cube around the light, not a sphere, so casters near its corners are kept
// although they lie beyond the radius. Everything goes into list 0, which both point layers draw.
void tLightEntity::fGatherPointShadowCasters()
{
    const f32 r = fScaledOuterRadius();
    const Math::tVec3f c = fPosition();
    const Math::tAabbf reach(c - Math::tVec3f(r, r, r), c + Math::tVec3f(r, r, r));
    tRenderableLists& lists = *mShadowCasterLists[0];
    fWalkRenderedSets(
        fSceneGraph(), [&reach](const Math::tAabbf& box) { return reach.fIntersects(box); },
        [&lists](tRenderableEntity& renderable) { fAddCaster(renderable, lists, nullptr); });
}

// Refits the cascades from caster boxes supplied by the caller, without gathering. The box array
// must hold one entry per shadow camera.
void tLightEntity::fUpdateShadowCascades(const tCamera& view, const Math::tAabbf* casterBoxes,
                                         const f32* viewPlaneSizes, u32 texels)
{
    const u32 count = mShadowCameras.fCount();
    if (count == 0 || !mLightDesc.fIsDirectional())
    {
        return;
    }
    tShadowCascadeFit fits[4];
    fFitShadowCascades(view, fDirection(), viewPlaneSizes, casterBoxes, count, texels, fits);
    for (u32 i = 0; i < count; ++i)
    {
        mShadowCameras[i] = fits[i].mCamera;
        mShadowCascadeExtents[i] = fits[i].mExtents;
        mShadowCascadeSizes[i] = fits[i].mSize;
    }
}

// Passes on the cameras as they stand at the time of the call, so the result depends on whether
// the cascades have been fitted yet. Both renderer arrays must provide four values.
void tLightEntity::fFillShadowConstants(tPassContext& pass, tShadowMapRenderer& renderer) const
{
    tShadowConstantInput input;
    input.mPoint = mLightDesc.fIsPoint();
    input.mCameras = mShadowCameras.fBegin();
    input.mCameraCount = mShadowCameras.fCount();
    input.mResolution = mShadowMapResolution;
    input.mScreenMaxLayers = static_cast<u32>(mShadowCasterLists.size());
    std::copy_n(renderer.fShadowDepthBiases(), 4, input.mDepthBiases);
    std::copy_n(renderer.fShadowViewPlaneSizes(), 4, input.mViewPlaneSizes);
    input.mOwnAmount = fShadowIntensity(true);
    Gfx::fFillShadowConstants(pass, input);
    pass.mShadowMap = renderer.fShadowMapTexture(input.mPoint);
}

// Draws one layer per camera that has a matching list. Directional cascades must be refitted
// before the next draw, because this method widens their lenses once they are drawn.
void tLightEntity::fRenderShadowMaps(tShadowMapRenderer& renderer)
{
    renderer.fUnbindShaderInputs();
    const bool point = mLightDesc.fIsPoint();
    const u32 count = std::min(mShadowCameras.fCount(), static_cast<u32>(mShadowCasterLists.size()));
    for (u32 i = 0; i < count; ++i)
    {
        const f32 size = mShadowCascadeSizes[i];
        Math::tRect rect;
        rect.mBottom = 1.0f;
        rect.mRight = 1.0f;
        // A fitted cascade draws only into the part of the layer its extents cover; point lights
        // and unfitted cascades skip this.
        if (!point && size > 0.0f)
        {
            rect = fCascadeViewport(mShadowCascadeExtents[i], size);
        }
        renderer.fBeginShadowLayer(i, !point, rect.mLeft, rect.mTop, rect.mRight, rect.mBottom);
        tPassContext pass;
        tCameraMatrices matrices;
        renderer.fFillShadowPass(pass, matrices, mShadowCameras[i]);
        if (point)
        {
            pass.mPassKind = tMaterial::cPassPointShadow;
        }
        fFillShadowConstants(pass, renderer);
        const u32 k = point ? 0 : i;
        tRenderList& casters = mShadowCasterLists[k]->fList(tRenderableLists::cOpaque);
        // A point light's second layer reuses list 0, which the first layer has already sorted, so
        // only i = 0 sorts it.
        if (k == i)
        {
            casters.fSortByState();
        }
        renderer.fDrawShadowCasters(casters, pass);
        renderer.fEndShadowLayer();
        if (!point && size > 0.0f)
        {
            tCamera& camera = mShadowCameras[i];
            renderer.fFinishShadowCascade(i, mShadowCascadeExtents[i], size, camera.fLens().mNear,
                                          camera.fLens().mFar, mShadowBlur);
            // The lookup covers the whole layer, of which the pass drew the fitted part.
            tLens lens = camera.fLens();
            // The lens becomes a centred square of the cascade's size, so a size of 20 gives -10
            // to 10 both ways. This has to follow the draw, which used the narrower fitted lens.
            lens.mLeft = -size * 0.5f;
            lens.mRight = size * 0.5f;
            lens.mBottom = -size * 0.5f;
            lens.mTop = size * 0.5f;
            camera.fSetLens(lens);
        }
    }
}
} // namespace Ekr::Gfx
