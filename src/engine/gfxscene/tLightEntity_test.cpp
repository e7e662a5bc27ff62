/*
 * Checks lights from construction to shadow rendering and script use. Lights are built directly or
 * spawned into a small scene graph, taken through the per-frame order of prepare, gather and
 * render, and then read back through their accessors. A recording renderer takes the place of the
 * screen, so the order and arguments of its calls can be compared. The script tests share a
 * fixture that binds one light and one plain entity to a script VM. Rendered sets, the camera
 * limit, flare hooks and light makers are process-wide, so the tests that change them set them
 * back at their end.
 */
#include "engine/gfxscene/tLightEntity.hpp"

#include "engine/base/devvars/tDevMenu.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/gfxscene/LightRecords.hpp"
#include "engine/scene/files/tSceneGraphFile.hpp"
#include "engine/scene/render/tViewport.hpp"
#include "engine/scene/render/tMaterial.hpp"
#include "engine/scene/render/tPassContext.hpp"
#include "engine/scene/world/tRenderableEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/scene/world/EntityScriptExports.hpp"
#include "engine/scene/world/tEntityScriptTestVm_test.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <iterator>
#include <vector>

namespace Ekr
{
namespace
{
using Gfx::tLight;
using Gfx::tLightEntity;

// The returned reference owns the light. Leaving out the name also keeps the light out of the
// global dev menu, so such lights cannot meet there under one name.
tRefCounterPtr<tLightEntity> fLight(const tLight& desc, const char* name = nullptr,
                                    const Math::tMat3f& placement = Math::tMat3f::cIdentity)
{
    return tRefCounterPtr<tLightEntity>(new tLightEntity(placement, desc, name));
}

// Compares each component within 1e-5, for directions and positions that went through matrix
// arithmetic and need not be exact.
bool fNear(const Math::tVec3f& a, const Math::tVec3f& b)
{
    return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f && std::fabs(a.z - b.z) < 1e-5f;
}

// Records what a light asks of the screen while it draws its shadow maps.
class tRecordingShadowRenderer final : public Gfx::tShadowMapRenderer
{
public:
    void fUnbindShaderInputs() override { mCalls.push_back("unbind"); }
    // The flag picks the word in the log: a point light's second half reads "layer 1", a
    // directional cascade drawn into slice 0 reads "cascade 0". The rectangle goes to mRects at
    // the same time, so both lists stay in call order.
    void fBeginShadowLayer(u32 slice, bool cascade, f32 left, f32 top, f32 right, f32 bottom) override
    {
        mCalls.push_back((cascade ? "cascade " : "layer ") + std::to_string(slice));
        mRects.push_back({left, top, right, bottom});
    }
    // Not written to mCalls, so the expected call sequences below do not show this step.
    void fFillShadowPass(Gfx::tPassContext& pass, Gfx::tCameraMatrices&, const Gfx::tCamera&) override
    {
        pass.mPassKind = 1;
    }
    // Keeps the list's address, not its records, so tests can tell whether two draws used the same
    // list. The cascade count is read at this moment and shows what the pass held when the draw
    // was issued.
    void fDrawShadowCasters(Gfx::tRenderList& casters, const Gfx::tPassContext& pass) override
    {
        mCalls.push_back("draw");
        mDrawn.push_back(&casters);
        mCascadeCounts.push_back(pass.mCascadeCount);
    }
    void fEndShadowLayer() override { mCalls.push_back("end"); }
    // The values are stored in the order x extent, y extent, size, near, far, filter width;
    // expected vectors must follow it.
    void fFinishShadowCascade(u32 layer, const Math::tVec2f& extents, f32 size, f32 nearDepth, f32 farDepth,
                              f32 filterWidth) override
    {
        mCalls.push_back("filter " + std::to_string(layer));
        mFilters.push_back({extents.x, extents.y, size, nearDepth, farDepth, filterWidth});
    }
    // Answers the same texture for both kinds of light, as no test here looks at which one was
    // asked for.
    const Gfx::tTextureReference& fShadowMapTexture(bool) const override { return mTexture; }
    const f32* fShadowDepthBiases() const override { return mBiases; }
    const f32* fShadowViewPlaneSizes() const override { return mSizes; }

    std::vector<std::string> mCalls;
    std::vector<std::vector<f32>> mRects;
    std::vector<std::vector<f32>> mFilters;
    std::vector<const Gfx::tRenderList*> mDrawn;
    std::vector<u32> mCascadeCounts;
    Gfx::tTextureReference mTexture;
    f32 mBiases[4] = {0.55f, 2.0f, 3.0f, 4.0f};
    // The same four slice lengths that the cascade test puts into its setup.
    f32 mSizes[4] = {50.0f, 150.0f, 200.0f, 450.0f};
};

TEST(LightEntity, DefaultsBoundsAndActivity)
{
    const auto light = fLight(tLight());
    EXPECT_EQ(light->fLightDesc().mColors[0], Math::tVec4f(1, 1, 1, 1));
    EXPECT_EQ(light->fLightDesc().mColors[1], Math::tVec4f(0, 0, 0, 0));
    EXPECT_EQ(light->fLightDesc().mLightType, tLight::cLightTypeDirectional);
    EXPECT_TRUE(light->fOn());
    EXPECT_FALSE(light->fCastsShadows());
    EXPECT_EQ(light->fLenseFlareKey(), 0xFFFFFFFFu);
    EXPECT_EQ(light->fShadowBlur(), 50.0f);
    EXPECT_EQ(light->fShadowFade(), 1.0f);
    // Asked with the fade, the result is the product of the two defaults: 0 times 1.
    EXPECT_EQ(light->fShadowIntensity(true), 0.0f);
    EXPECT_EQ(light->fFrontDevVar(), nullptr) << "no name, no dev variables";
    EXPECT_TRUE(light->fIgnoresRays());
    EXPECT_EQ(light->fSpatialSetIndex(), tLightEntity::fLightSpatialSet());
    // A directional light has no position that limits it, so its box is made huge. That is what
    // lets box queries find it wherever the view is.
    EXPECT_EQ(light->fObjectSpaceBox().mMax, Math::tVec3f(1e10f, 1e10f, 1e10f));

    // A point light is a cube of its outer radius, following its radii.
    tLight point;
    // The outer radius, 3, sets the cube; the inner radius of 1 plays no part in the bounds.
    point.fSetTypePoint(Math::tVec2f(1, 3), Math::tVec2f(180, 0));
    light->fSetLightDesc(point);
    EXPECT_EQ(light->fObjectSpaceBox().mMin, Math::tVec3f(-3, -3, -3));
    // The bounds have to follow a change of radii at once, without a new description being set.
    light->fSetRadii(1, 7);
    EXPECT_EQ(light->fObjectSpaceBox().mMax, Math::tVec3f(7, 7, 7));
    EXPECT_FALSE(light->fIsDirectional());
    // With the light at the origin and a radius of 7, the world box ends at x = 7: a box starting
    // at 6 overlaps it, one starting at 7.5 does not.
    EXPECT_TRUE(light->fTouchesBox(Math::tAabbf(Math::tVec3f(6, 0, 0), Math::tVec3f(8, 1, 1))));
    EXPECT_FALSE(light->fTouchesBox(Math::tAabbf(Math::tVec3f(7.5f, 0, 0), Math::tVec3f(8, 1, 1))));

    struct tCase
    {
        bool mOn;
        bool mSuppressed;
        bool mActive;
    };
    // Covers the four combinations of the two switches; a light is active in just one of them.
    for (const tCase& c : {tCase{true, false, true}, tCase{true, true, false}, tCase{false, false, false},
                           tCase{false, true, false}})
    {
        light->fSetOn(c.mOn);
        light->fSetSuppressed(c.mSuppressed);
        EXPECT_EQ(light->fActive(), c.mActive) << c.mOn << c.mSuppressed;
    }
}

TEST(LightEntity, NamedLightsKeepTheirColoursInDevVariables)
{
    tLight desc;
    desc.fSetDirectional(Math::tVec3f(0.5f, 0.25f, 1.0f), Math::tVec3f(0.1f, 0.2f, 0.3f));
    const auto light = fLight(desc, "Lamp");
    // Looks the variable up by its full name, as the dev menu knows it, and then compares it with
    // the one the light holds: both must be the same object.
    auto* front =
        dynamic_cast<tDevVarVec3Ref*>(tDevMenu::fInstance().fFindVariable("Renderer_Lights_Lamp_Front"));
    auto* ambient =
        dynamic_cast<tDevVarVec3Ref*>(tDevMenu::fInstance().fFindVariable("Renderer_Lights_Lamp_Ambient"));
    ASSERT_EQ(front, light->fFrontDevVar());
    ASSERT_EQ(ambient, light->fAmbientDevVar());
    EXPECT_EQ(front->mTarget[2], 1.0f);
    EXPECT_EQ(ambient->mTarget[0], 0.1f);
    // The range goes up to 2, so a colour can be pushed above 1, as the 1.5 written below does.
    EXPECT_EQ(ambient->mMax[1], 2.0f);

    // Colour type 1 reaches the ambient colour and its variable only.
    light->fSetColor(tLight::cColorTypeAmbient, Math::tVec4f(0.7f, 0.8f, 0.9f, 0.5f));
    // The ambient variable follows fSetColor straight away. Otherwise the next per-frame update
    // would overwrite the new colour with the old variable's value.
    EXPECT_EQ(ambient->mTarget[0], 0.7f);
    EXPECT_EQ(front->mTarget[0], 0.5f);
    EXPECT_EQ(light->fLightDesc().mColors[0], Math::tVec4f(0.5f, 0.25f, 1.0f, 1.0f));

    // The per-frame update takes the variables back with alpha 1 (no shadows: nothing else).
    front->mTarget[1] = 1.5f;
    // The setup is left at its defaults, with shadows off, so the update ends after the colours.
    light->fPrepareForScreen(Gfx::tLightShadowSetup());
    EXPECT_EQ(light->fLightDesc().mColors[0], Math::tVec4f(0.5f, 1.5f, 1.0f, 1.0f));
    // The alpha of 0.5 set above is gone: a variable holds three components, and the update writes
    // 1 for the fourth.
    EXPECT_EQ(light->fLightDesc().mColors[1], Math::tVec4f(0.7f, 0.8f, 0.9f, 1.0f));
    EXPECT_EQ(light->fShadowCascadeCount(), 0u);

    // An empty name counts as no name, the same as null.
    EXPECT_EQ(fLight(desc, "")->fFrontDevVar(), nullptr);
}

TEST(LightEntity, DefaultLightOfAScene)
{
    // The cast names the overload that takes the stored light, the one that has to accept null.
    EXPECT_FALSE(
        tLightEntity::fCreateDefaultLight(static_cast<const lip::tSceneGraphDefaultLight*>(nullptr)));
    // Zeroed, so the stored direction is (0, 0, 0), which stands for no direction and falls back
    // to +Z.
    lip::tSceneGraphDefaultLight stored{};
    stored.mFrontColor = Math::tVec3f(0.9f, 0.8f, 0.7f);
    stored.mAmbientColor = Math::tVec3f(0.1f, 0.1f, 0.2f);
    stored.mCastShadow = 1;
    const auto light = tLightEntity::fCreateDefaultLight(&stored);
    ASSERT_TRUE(light);
    EXPECT_TRUE(light->fIsDefaultLight());
    EXPECT_TRUE(light->fCastsShadows());
    EXPECT_TRUE(fNear(light->fDirection(), Math::tVec3f(0, 0, 1))) << "no direction shines along +Z";
    EXPECT_EQ(light->fLightDesc().mColors[1], Math::tVec4f(0.1f, 0.1f, 0.2f, 1.0f));
    EXPECT_NE(tDevMenu::fInstance().fFindVariable("Renderer_Lights_$DefaultLight_Front"), nullptr);

    // The length of 4 must drop out: the light's Z axis is the normalised direction (0, -1, 0).
    stored.mDirection = Math::tVec3f(0.0f, -4.0f, 0.0f);
    EXPECT_TRUE(fNear(tLightEntity::fCreateDefaultLight(&stored)->fDirection(), Math::tVec3f(0, -1, 0)));
}

TEST(LightEntity, ShadowCamerasFollowTheTargetLayers)
{
    tLight desc;
    desc.fSetTypePoint(Math::tVec2f(1, 5), Math::tVec2f(180, 0));
    Math::tMat3f placement = Math::tMat3f::cIdentity;
    placement.fSetTranslation(Math::tVec3f(3, 4, 5));
    const auto light = fLight(desc, nullptr, placement);
    Gfx::tLightShadowSetup setup;
    setup.mShadowsOn = true;
    // Four layers are offered on purpose: a point light takes two at most, one camera for each
    // half of its surroundings.
    setup.mPoint = {4, 512};
    light->fPrepareForScreen(setup);
    EXPECT_EQ(light->fShadowCascadeCount(), 0u) << "a light that casts no shadows keeps no cameras";

    // The same setup as before, so the cameras now appear because of the light's own switch alone.
    light->fSetCastsShadows(true);
    light->fPrepareForScreen(setup);
    ASSERT_EQ(light->fShadowCascadeCount(), 2u);
    EXPECT_EQ(light->fShadowMapResolution(), 512u);
    EXPECT_EQ(light->fShadowCascadeSize(1), 0.0f) << "new arrays start zeroed";
    // Both cameras sit at the light. The first looks down and the second up, which fixes the half
    // that each slice of the map holds.
    EXPECT_TRUE(fNear(light->fShadowCamera(0).fEye(), Math::tVec3f(3, 4, 5)));
    EXPECT_TRUE(fNear(light->fShadowCamera(0).fCameraToWorld().fZAxis(), Math::tVec3f(0, -1, 0)));
    EXPECT_TRUE(fNear(light->fShadowCamera(1).fCameraToWorld().fZAxis(), Math::tVec3f(0, 1, 0)));

    // With a single layer the count shrinks to one, and the camera that stays is the downward one.
    setup.mPoint = {1, 256};
    light->fPrepareForScreen(setup);
    ASSERT_EQ(light->fShadowCascadeCount(), 1u);
    EXPECT_TRUE(fNear(light->fShadowCamera(0).fCameraToWorld().fZAxis(), Math::tVec3f(0, -1, 0)));

    setup.mShadowsOn = false;
    // The target now asks for two layers while the light has one camera, so an update that ignored
    // the shadow switch would show up in the count.
    setup.mPoint = {2, 256};
    light->fPrepareForScreen(setup);
    EXPECT_EQ(light->fShadowCascadeCount(), 1u) << "shadows off: the cameras are not touched";

    // Both halves drawn whole from the one caster list, into slices 0 and 1, never filtered.
    setup.mShadowsOn = true;
    // Brings the light back to two cameras, which the drawing below needs as much as it needs
    // caster lists.
    light->fPrepareForScreen(setup);
    // Two target layers under a screen maximum of four give two lists; a point light draws from
    // the first of them only.
    light->fResizeShadowCasterLists(2, 4);
    tRecordingShadowRenderer renderer;
    light->fRenderShadowMaps(renderer);
    EXPECT_EQ(renderer.mCalls,
              (std::vector<std::string>{"unbind", "layer 0", "draw", "end", "layer 1", "draw", "end"}));
    // Each half covers its whole slice, hence the full 0 to 1 rectangles.
    EXPECT_EQ(renderer.mRects, (std::vector<std::vector<f32>>{{0, 0, 1, 1}, {0, 0, 1, 1}}));
    ASSERT_EQ(renderer.mDrawn.size(), 2u);
    EXPECT_EQ(renderer.mDrawn[0], renderer.mDrawn[1]);
    EXPECT_EQ(renderer.mDrawn[0], &light->fShadowCasterList(0).fList(Gfx::tRenderableLists::cOpaque));
    // A light with no caster lists draws nothing.
    const auto bare = fLight(desc, nullptr, placement);
    bare->fSetCastsShadows(true);
    bare->fPrepareForScreen(setup);
    tRecordingShadowRenderer none;
    // The number of layers drawn is the smaller of cameras and caster lists, here 2 and 0. The
    // shader inputs are still unbound first, so that one call remains.
    bare->fRenderShadowMaps(none);
    EXPECT_EQ(none.mCalls, (std::vector<std::string>{"unbind"}));
}

TEST(LightEntity, DefinitionRecordAndRegistration)
{
    // Static initialisation may have registered the record already; a repeated call does nothing.
    fRegisterLightEntityDef();
    // Pins the record's size. The records are loaded in place, so a changed member would no longer
    // line up with stored data.
    EXPECT_EQ(Rtti::fDescriptorOf<lip::tLightEntityDef>().mSize, 244u);
    lip::tLightEntityDef def{};
    def.base.mClassId = Rtti::FixedId::tLightEntityDef;
    // The base is the first part of the record, so the address that comes back equals that of the
    // whole definition.
    EXPECT_EQ(fAsLightEntityDef(def.base), &def);
    def.base.mClassId = Rtti::FixedId::tMeshEntityDef;
    EXPECT_EQ(fAsLightEntityDef(def.base), nullptr);
}

TEST(LightEntity, LensFlaresLiveFromSpawnToDelete)
{
    // Two viewports' worth of flares for a light with a key; none for one without.
    static std::vector<tRefCounter*> released;
    // Static, like the list above, because the hooks are plain function pointers and their lambdas
    // cannot capture locals.
    static u32 made = 0;
    // Statics keep their values when the test is repeated in one process, so both are reset before
    // use.
    released.clear();
    made = 0;
    tLightEntity::fSetLenseFlareHooks({[](tLightEntity&, tLightEntity::tLenseFlares& flares)
                                       {
                                           ++made;
                                           flares.fPushBack(tRefCounterPtr<tRefCounter>(new tRefCounter()));
                                           flares.fPushBack(tRefCounterPtr<tRefCounter>(new tRefCounter()));
                                       },
                                       [](tRefCounter& flare) { released.push_back(&flare); }});
    tRefCounterPtr<tSceneGraph> scene(new tSceneGraph());
    const auto plain = fLight(tLight());
    const auto flared = fLight(tLight());
    // Set before the spawn, since the key is looked at when the flares are made.
    flared->fSetLenseFlareKey(3);
    plain->fAttachAndSpawn(&scene->fRootEntity());
    flared->fAttachAndSpawn(&scene->fRootEntity());
    // The flares are checked after a tick, once the scene has dealt with the spawns requested
    // above.
    scene->fTick(1.0f / 30.0f);
    EXPECT_EQ(made, 1u);
    EXPECT_EQ(plain->fLenseFlares().fCount(), 0u);
    ASSERT_EQ(flared->fLenseFlares().fCount(), 2u);
    // The addresses are noted before the delete because the light's own list is empty afterwards.
    // They serve for comparison and are not dereferenced.
    const std::vector<tRefCounter*> expected = {flared->fLenseFlares()[0].fGetRawPtr(),
                                                flared->fLenseFlares()[1].fGetRawPtr()};
    flared->fDelete();
    scene->fTick(1.0f / 30.0f);
    EXPECT_EQ(flared->fLenseFlares().fCount(), 0u);
    // Both flares must be let go once each, in the order the light held them.
    EXPECT_EQ(released, expected);
    // Takes the hooks out again, so lights spawned by other tests do not reach this test's
    // statics.
    tLightEntity::fSetLenseFlareHooks({});
}

TEST(LightEntity, ViewsGatherTheLightsTheirFrustumTouches)
{
    tRefCounterPtr<tSceneGraph> scene(new tSceneGraph());
    tLight point;
    point.fSetTypePoint(Math::tVec2f(1, 2), Math::tVec2f(180, 0));
    Math::tMat3f ahead = Math::tMat3f::cIdentity;
    // With a radius of 2 this light spans z = 8 to 12, well inside the view. The one at -50
    // reaches no further than -48 and stays behind the eye.
    ahead.fSetTranslation(Math::tVec3f(0, 0, 10));
    Math::tMat3f behind = Math::tMat3f::cIdentity;
    behind.fSetTranslation(Math::tVec3f(0, 0, -50));
    const auto seen = fLight(point, nullptr, ahead);
    const auto unseen = fLight(point, nullptr, behind);
    // Has no placement of its own worth testing: its huge box touches every frustum, so it must be
    // gathered too.
    const auto sun = fLight(tLight());
    for (tLightEntity* light : {seen.fGetRawPtr(), unseen.fGetRawPtr(), sun.fGetRawPtr()})
    {
        light->fAttachAndSpawn(&scene->fRootEntity());
    }
    scene->fTick(1.0f / 30.0f);
    Gfx::tTripod tripod;
    tripod.mLookAt = Math::tVec3f(0, 0, 1);
    tRefCounterPtr<Gfx::tViewport> viewport(new Gfx::tViewport(0, nullptr));
    viewport->fSetCamera(Gfx::tCamera(Gfx::tLens::fPerspective(0.1f, 100.0f, 1.0f, 1.0f), tripod));
    tGrowableArray<Gfx::tSceneLight*> lights;
    scene->fGatherLights(*viewport, lights);
    ASSERT_EQ(lights.fCount(), 2u);
    // Either order is accepted, as gathering from a spatial set promises none.
    EXPECT_TRUE((lights[0] == sun.fGetRawPtr() && lights[1] == seen.fGetRawPtr()) ||
                (lights[1] == sun.fGetRawPtr() && lights[0] == seen.fGetRawPtr()));
    scene->fClear();
}

// A material whose instances cast shadows.
class tCasterMaterial : public Gfx::tMaterial
{
public:
    // Gives the material a default render state, which the batch description below points to.
    tCasterMaterial() { mRenderState = Gfx::tRenderState(); }
    bool fCastsShadows() const noexcept override { return true; }
};

TEST(LightEntity, DirectionalCastersFillTheCascadesUpToTheCameraLimit)
{
    // The rendered sets belong to the class, not to one scene, so the old pair is kept for the end
    // of the test.
    const s32 savedFirst = tSceneGraph::fRenderedSet(0);
    const s32 savedSecond = tSceneGraph::fRenderedSet(1);
    // Static, so that repeating the test in one process takes a single new index.
    static const s32 rendered = tSceneGraph::fNewSpatialSetIndex();
    // Both places get the same set. The counts of 1 below therefore also show that a caster is not
    // listed twice.
    tSceneGraph::fSetRenderedSets(rendered, rendered);
    tRefCounterPtr<tSceneGraph> scene(new tSceneGraph());
    tRefCounterPtr<tCasterMaterial> material(new tCasterMaterial());
    Gfx::tRenderBatchDesc desc;
    desc.mState = &material->mRenderState;
    desc.mMaterial = material.fGetRawPtr();
    desc.fSetPrimitives(2, 0);
    const tRefCounterPtr<Gfx::tRenderBatch> batch = Gfx::tRenderBatch::fFindOrCreate(desc);
    // One caster in the middle of each slice (ending at 50, 200, 400 and 850 along +Z).
    std::vector<tRefCounterPtr<Gfx::tRenderableEntity>> casters;
    for (f32 depth : {25.0f, 125.0f, 300.0f, 600.0f})
    {
        casters.emplace_back(new Gfx::tRenderableEntity(
            batch.fGetRawPtr(), Math::tAabbf(Math::tVec3f(-1, -1, -1), Math::tVec3f(1, 1, 1))));
        Math::tMat3f placement = Math::tMat3f::cIdentity;
        placement.fSetTranslation(Math::tVec3f(0, 0, depth));
        casters.back()->fMoveToXForm(placement);
        casters.back()->fAttachAndSpawn(&scene->fRootEntity());
    }
    // Shines down, across the view's +Z axis, so the four casters lie side by side as the light
    // sees them and can be told apart by cascade.
    const auto sun = fLight(tLight(), nullptr, Gfx::fLightMatrixFromDirection(Math::tVec3f(0, -1, 0)));
    sun->fSetCastsShadows(true);
    sun->fAttachAndSpawn(&scene->fRootEntity());
    // Lets the spawned casters and the light take their places in the scene before anything is
    // gathered.
    scene->fTick(1.0f / 30.0f);

    Gfx::tTripod tripod;
    // The view reaches to 1000, past the end of the last slice at 850, so no slice is cut short by
    // the far plane.
    const Gfx::tCamera view(Gfx::tLens::fPerspective(0.1f, 1000.0f, 1.0f, 1.5707964f), tripod);
    Gfx::tLightShadowSetup setup;
    setup.mShadowsOn = true;
    setup.mDirectional = {4, 512};
    // The setup holds a pointer, so the camera has to outlive each use of the setup.
    setup.mViewCamera = &view;
    // These are lengths of slices, not distances: added up they end at 50, 50 + 150 = 200, 200 +
    // 200 = 400 and 400 + 450 = 850.
    const f32 sizes[4] = {50, 150, 200, 450};
    std::copy(std::begin(sizes), std::end(sizes), std::begin(setup.mViewPlaneSizes));
    auto* limit =
        dynamic_cast<tDevVarU32*>(tDevMenu::fInstance().fFindVariable("Renderer_Settings_DirCameraLimit"));
    ASSERT_NE(limit, nullptr);
    // The order matters: the pass with four fills each list, so the pass with two also shows that
    // lists 2 and 3 are emptied and do not keep their old casters.
    for (u32 cameras : {4u, 2u})
    {
        limit->mValue = cameras;
        sun->fPrepareForScreen(setup);
        sun->fGatherShadowCasters(setup);
        // The camera limit does not change the number of lists; it stops the filling, and the
        // lists beyond it stay empty.
        ASSERT_EQ(sun->fShadowCasterListCount(), 4u);
        for (u32 k = 0; k < 4; ++k)
        {
            const auto& opaque = sun->fShadowCasterList(k).fList(Gfx::tRenderableLists::cOpaque).mRecords;
            ASSERT_EQ(opaque.fCount(), k < cameras ? 1u : 0u) << "cascade " << k << " limit " << cameras;
            if (k < cameras)
            {
                // The casters were created in order of depth, so caster k belongs to cascade k.
                EXPECT_EQ(opaque[0].mInstance, static_cast<Gfx::tRenderInstance*>(casters[k].fGetRawPtr()));
            }
        }
    }
    // Sets the dev variable back to four, as it is shared by the whole process.
    limit->mValue = 4;
    // A screen maximum of two keeps two lists.
    setup.mMaxLayers = 2;
    // Gathers without preparing again, so the light keeps four cameras while its lists drop to
    // two. The drawing below then has to go by the smaller number.
    sun->fGatherShadowCasters(setup);
    EXPECT_EQ(sun->fShadowCasterListCount(), 2u);

    // Of four layers with a screen maximum of two, two are drawn, each cascade into the centred
    // part of slice 0 its fit covers, then filtered, then widened to the whole square.
    tRecordingShadowRenderer renderer;
    sun->fRenderShadowMaps(renderer);
    EXPECT_EQ(renderer.mCalls, (std::vector<std::string>{"unbind", "cascade 0", "draw", "end", "filter 0",
                                                         "cascade 1", "draw", "end", "filter 1"}));
    ASSERT_EQ(renderer.mRects.size(), 2u);
    for (u32 i = 0; i < 2; ++i)
    {
        const Math::tVec2f extents = sun->fShadowCascadeExtents(i);
        const f32 size = sun->fShadowCascadeSize(i);
        // Must hold before the divisions below, and shows that the cascade was fitted at all.
        ASSERT_GT(size, 0.0f);
        // Centres the fitted part in the square. For example, an extent of 6 in a size of 8 gives
        // (1 - 0.75) * 0.5 = 0.125 on the left and 0.875 on the right.
        const f32 left = (1.0f - extents.x / size) * 0.5f;
        const f32 top = (1.0f - extents.y / size) * 0.5f;
        EXPECT_EQ(renderer.mRects[i], (std::vector<f32>{left, top, 1.0f - left, 1.0f - top})) << i;
        // Read after rendering, so this is the widened lens. Its near and far still equal those
        // given to the filter: widening changes the sides alone.
        const Gfx::tLens& lens = sun->fShadowCamera(i).fLens();
        EXPECT_EQ(renderer.mFilters[i],
                  (std::vector<f32>{extents.x, extents.y, size, lens.mNear, lens.mFar, 50.0f}))
            << "the default blur of 50";
        // The sides now span the full size around the centre, even where the casters' extent was
        // smaller, to match the square layer that the filter wrote.
        EXPECT_EQ(lens.mLeft, -size * 0.5f);
        EXPECT_EQ(lens.mRight, size * 0.5f);
        EXPECT_EQ(lens.mBottom, -size * 0.5f);
        EXPECT_EQ(lens.mTop, size * 0.5f);
        EXPECT_EQ(renderer.mDrawn[i], &sun->fShadowCasterList(i).fList(Gfx::tRenderableLists::cOpaque));
        EXPECT_EQ(renderer.mCascadeCounts[i], 2u) << "the shadow constants' layers";
    }
    // Empties the scene while its rendered set is still the installed one, and only then puts the
    // saved pair back.
    scene->fClear();
    tSceneGraph::fSetRenderedSets(savedFirst, savedSecond);
}

// Gives each script test a VM with the light classes exported, a point light as "light", an
// ordinary entity as "plain", and "l" as the light already cast. The fixture's references keep
// both entities alive while scripts use them.
class LightEntityScript : public tEntityScriptTestVm
{
protected:
    void SetUp() override
    {
        // Runs first, because the exports and bindings below need the VM to be up.
        tEntityScriptTestVm::SetUp();
        tLight::fExportScriptInterface(fVm());
        tLightEntity::fExportScriptInterface(fVm());
        tLight desc;
        desc.fSetTypePoint(Math::tVec2f(2, 6), Math::tVec2f(180, 0));
        mLight = fLight(desc);
        mPlain = tRefCounterPtr<tEntity>(new tEntity());
        // Bound as a plain tEntity, the form in which scripts meet entities, so reaching the
        // light's members takes a cast.
        fVm().fRootTable().fBind("light", fMakeScriptInstance<tEntity>(fSq(), mLight.fGetRawPtr()));
        fVm().fRootTable().fBind("plain", fMakeScriptInstance<tEntity>(fSq(), mPlain.fGetRawPtr()));
        ASSERT_TRUE(fRun("l <- Gfx.LightEntity.Cast(light);"));
    }
    // Runs a statement that must fail and returns the first line of what it logged. The log is
    // cleared first to keep out earlier messages; without a line break, find gives npos and substr
    // returns the whole text.
    std::string fErrorOf(const std::string& statement)
    {
        mLog.fClear();
        EXPECT_FALSE(fRun(statement)) << statement;
        const std::string text = mLog.fText();
        return text.substr(0, text.find('\n'));
    }

    tRefCounterPtr<tLightEntity> mLight;
    tRefCounterPtr<tEntity> mPlain;
};

TEST_F(LightEntityScript, RadiiColoursSwitchesAndDescriptions)
{
    struct tCase
    {
        const char* mStatement;
        Math::tVec2f mRadii;
    };
    // From (2, 6): the inner radius pushes the outer one up, the outer one pulls the inner one down.
    const tCase cases[] = {
        {"l.SetInnerRadius(4);", {4, 6}},
        {"l.SetInnerRadius(9);", {9, 9}},
        {"l.SetOuterRadius(3);", {3, 3}},
        {"l.SetOuterRadius(8);", {3, 8}},
        {"l.SetRadii(Math.Vec2.Construct(7, 1));", {7, 1}},
    };
    // The cases build on each other, each starting from the radii the one before left. So
    // SetOuterRadius(3) meets (9, 9) and pulls the inner radius down to 3.
    for (const tCase& c : cases)
    {
        ASSERT_TRUE(fRun(c.mStatement)) << c.mStatement;
        EXPECT_EQ(mLight->fLightDesc().mRadii, c.mRadii) << c.mStatement;
    }
    // SetRadii stores the pair as given, so the inner radius of 7 may exceed the outer one of 1,
    // unlike with the single setters.
    EXPECT_EQ(fEval<f32>("l.GetInnerRadius()"), 7.0f);
    EXPECT_EQ(fEval<f32>("l.GetOuterRadius()"), 1.0f);

    ASSERT_TRUE(fRun("l.SetRgba(Math.Vec4.Construct(0.5, 0.5, 0.25, 1)); l.SetColor(1, "
                     "Math.Vec4.Construct(1, 0, 0, 1));"));
    // Setting the ambient colour must leave the front one alone, which is the one GetRgba answers.
    EXPECT_EQ(fEval<Math::tVec4f>("l.GetRgba()"), Math::tVec4f(0.5f, 0.5f, 0.25f, 1));
    EXPECT_EQ(fEval<Math::tVec4f>("l.GetColor(COLOR_TYPE_AMBIENT)"), Math::tVec4f(1, 0, 0, 1));
    // Script gets an error for an unknown colour type, where the native fSetColor just changes
    // nothing.
    EXPECT_EQ(fErrorOf("l.SetColor(2, Math.Vec4.Construct(9, 9, 9, 9));"),
              "Squirrel Error?: the colour type is neither COLOR_TYPE_FRONT nor COLOR_TYPE_AMBIENT");

    ASSERT_TRUE(fRun("l.On = false;"));
    EXPECT_FALSE(mLight->fOn());
    EXPECT_FALSE(fEval<bool>("l.On"));
    ASSERT_TRUE(fRun("l.On = true;"));
    EXPECT_TRUE(fEval<bool>("l.On"));
    ASSERT_TRUE(fRun("l.CastsShadow = 1;"));
    EXPECT_TRUE(mLight->fCastsShadows());
    ASSERT_TRUE(fRun("l.CastsShadow = 256;"));
    // 256 is 0x100 and its low byte is 0, so the value switches shadows off although it is not
    // zero itself.
    EXPECT_EQ(fEval<s32>("l.CastsShadow"), 0) << "the low byte is stored";

    // A description handed over replaces the light's; changing it afterwards changes nothing.
    ASSERT_TRUE(fRun("d <- LightDesc(); d.SetColor(0, Math.Vec4.Construct(0, 1, 0, 1)); l.SetLightDesc(d);"
                     "d.SetColor(0, Math.Vec4.Construct(0, 0, 1, 1));"));
    // Still green after the script turned its own description blue, so the light holds a copy.
    EXPECT_EQ(mLight->fLightDesc().mColors[0], Math::tVec4f(0, 1, 0, 1));
    // The light began as a point light: the whole description was replaced, its type included, and
    // not just the colour.
    EXPECT_EQ(mLight->fLightDesc().mLightType, tLight::cLightTypeDirectional);
}

TEST_F(LightEntityScript, CastAndTheCheckedThis)
{
    EXPECT_TRUE(fEval<bool>("Gfx.LightEntity.Cast(light) instanceof Gfx.LightEntity"));
    // A cast that finds no light still yields an instance of the class, with no object behind it.
    // The failure comes with the first member call, as the statements below show.
    EXPECT_TRUE(fEval<bool>("Gfx.LightEntity.Cast(plain) instanceof Gfx.LightEntity"));
    // Getters and setters on the three kinds of failed cast: another entity, null and a value that
    // is no entity.
    const char* const statements[] = {
        "Gfx.LightEntity.Cast(plain).GetRgba();",
        "Gfx.LightEntity.Cast(plain).SetInnerRadius(1);",
        "Gfx.LightEntity.Cast(null).SetColor(0, Math.Vec4.Construct(1, 1, 1, 1));",
        "Gfx.LightEntity.Cast(3).GetOuterRadius();",
    };
    for (const char* statement : statements)
    {
        EXPECT_EQ(fErrorOf(statement), "Squirrel Error?: 'this' pointer is NULL!") << statement;
    }
    // A light member called on another entity's instance is refused, not misread.
    EXPECT_EQ(fErrorOf("Gfx.LightEntity.GetRgba.call(plain);"),
              "Squirrel Error?: 'this' is an instance of another class!");
    // None of the refused calls got through to the real light, whose radii are still those from
    // SetUp.
    EXPECT_EQ(mLight->fLightDesc().mRadii, Math::tVec2f(2, 6));
}

TEST_F(LightEntityScript, SpawnLightPutsADefaultLightBelowTheEntity)
{
    // Before the renderer installs its maker nothing is made.
    EXPECT_TRUE(fEval<bool>("plain.SpawnLight() == null"));
    // A refused spawn must not leave a child behind either.
    EXPECT_EQ(mPlain->fChildCount(), 0u);
    Gfx::fRegisterLightMaker();
    // Moves the parent before the spawn, so that the light's placement shows whether it was taken
    // relative to the parent.
    mPlain->fMoveTo(Math::tVec3f(3, 0, 0));
    // Outside a scene graph the light is attached at once; script gets a light to set up.
    ASSERT_TRUE(fRun("spawned <- plain.SpawnLight(); spawned.SetOuterRadius(4);"));
    EXPECT_TRUE(fEval<bool>("spawned instanceof Gfx.LightEntity"));
    ASSERT_EQ(mPlain->fChildCount(), 1u);
    // The cast gives null for a child that is no light, which the next line rules out before the
    // light is used.
    const tLightEntity* light = fLogicCast<tLightEntity>(mPlain->fChild(0));
    ASSERT_NE(light, nullptr);
    EXPECT_STREQ(light->fGetName(), "$ScriptLight");
    // An identity placement relative to its parent, the default description otherwise.
    const Math::tMat3f& placement = light->fGetMatrix();
    EXPECT_EQ(placement.fXAxis(), Math::tVec3f(1, 0, 0));
    EXPECT_EQ(placement.fYAxis(), Math::tVec3f(0, 1, 0));
    EXPECT_EQ(placement.fZAxis(), Math::tVec3f(0, 0, 1));
    // The light's own offset is zero, so its position in the world is the parent's (3, 0, 0).
    EXPECT_EQ(placement.fTranslation(), Math::tVec3f(3, 0, 0));
    EXPECT_TRUE(light->fLightDesc().fIsDirectional());
    EXPECT_EQ(light->fLightDesc().mColors[tLight::cColorTypeFront], Math::tVec4f(1, 1, 1, 1));
    // The radius set by script is kept in the description although the light is directional.
    EXPECT_EQ(light->fLightDesc().mRadii.y, 4.0f);
    // Clears the native maker and the one that makes script objects. Both are process-wide, and
    // the first check of this test relies on no maker being installed.
    tEntity::fSetLightMaker(nullptr);
    fSetLightScriptObjectMaker(nullptr);
}
} // namespace
} // namespace Ekr
