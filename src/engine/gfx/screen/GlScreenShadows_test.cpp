// A whole deferred frame with a shadow on the OpenGL back end: a white ground plane seen from
// above, lit straight down by a directional light whose shadow map holds a board over the
// ground's -X half (the board casts shadows but is not drawn in the view). The ground under the
// board keeps only the ambient colour, the ground beside it takes the front colour as well.
// A point light above a board casts its shadow through the paraboloid halves of its map.

#include "engine/gfx/screen/tScreen.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/gfx/device/tGlDeviceTest_test.hpp"
#include "engine/gfx/device/tGeometryBufferVRam.hpp"
#include "engine/gfx/drawing/MaterialKinds.hpp"
#include "engine/gfx/drawing/tFileMaterial.hpp"
#include "engine/gfx/formats/VertexFormats.hpp"
#include "engine/gfx/lights/ShadowCameras.hpp"
#include "engine/gfx/lights/ShadowPasses.hpp"
#include "engine/gfx/lights/tLightVolumeSphere.hpp"
#include "engine/gfx/drawing/tDefaultAllocators.hpp"
#include "engine/gfx/lights/tTestDirectionalLight_test.hpp"
#include "engine/gfx/screen/tGlScreenTest_test.hpp"
#include "engine/gfx/screen/tScreenDeferredShading.hpp"
#include "engine/gfx/screen/tScreenDrawing.hpp"
#include "engine/gfx/screen/tScreenOutput.hpp"
#include "engine/gfx/screen/tScreenShadows.hpp"
#include "engine/scene/render/tRenderableLists.hpp"
#include "engine/scene/render/tViewport.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace Ekr::Gfx
{
namespace
{

std::string fEngineShader(const std::string& name)
{
    std::string text, error;
    EXPECT_TRUE(fReadEngineShaderSource(name, text, error)) << error;
    return text;
}

const std::map<std::string, std::string> cGroundShaders = {
    {"paraboloid.vs", fEngineShader("paraboloid.vs")},
    {"projected.vs", R"(
layout(location = EKR_LOCATION_POSITION0) in vec3 aPosition;
void main()
{
    const vec3 world = gModelPosToWorld * vec4(aPosition, 1.0);
    gl_Position = gWorldToProjection * vec4(world, 1.0);
}
)"},
    {"tint.ps", cTintPixelShader},
    {"gbuffer.ps", cUpwardGBufferPixelShader},
    {"depth.ps", R"(
void main() {}
)"},
};

const char* const cGroundFamily = R"(
list
shader vertex projected.vs uses gModelPosToWorld gWorldToProjection
glue tVsGlueModelPosToWorld gModelPosToWorld
shader vertex paraboloid.vs uses gModelPosToWorld gWorldToProjection gShadowMapSplits
glue tVsGlueModelPosToWorld gModelPosToWorld
list
shader pixel tint.ps uses gInstanceTint
shader pixel gbuffer.ps uses gInstanceTint
shader pixel depth.ps
pass
feature 0 0 1 0 1 1
)";

// Lit surfaces facing up: the G-buffer passes write the tint and the upward normal, the shadow
// pass only depth.
class tGroundMaterial final : public tFileMaterial
{
public:
    bool fIsLit() const noexcept override { return true; }
    void fApplyForBatch(tDevice& device, const tPassContext& pass, const tRenderBatch& batch) override
    {
        const bool shadow = pass.mPassKind == 1 || pass.mPassKind == cPassPointShadow;
        const u8 pixel = shadow ? 2 : pass.mPassKind == 4 || pass.mPassKind == 5 ? 1 : 0;
        fApplyShaders(0, pass.mPassKind == cPassPointShadow ? 1 : 0, 1, pixel, device, pass, batch);
    }
};

// The light of the test with one cascade: an orthographic camera 5 above the ground looking
// down over 5 x 5, drawing its casters as a light entity draws a cascade. One that follows the
// view centres its camera over the look-at point of the view it gathers for, as a cascade
// fitted to the view does.
class tBoardShadowSun final : public tSceneLight
{
public:
    tBoardShadowSun()
        : mLight(Math::tVec3f(0.0f, -1.0f, 0.0f), Math::tVec3f(0.6f, 0.5f, 0.4f),
                 Math::tVec3f(0.2f, 0.2f, 0.2f)),
          mCamera(tLens::fOrthographic(0.1f, 10.0f, cSide, cSide),
                  tTripod{Math::tVec3f(0.0f, 5.0f, 0.0f), Math::tVec3f(0.0f, 0.0f, 0.0f),
                          Math::tVec3f(0.0f, 0.0f, 1.0f)})
    {
    }
    void fWriteLight(tLightParams& slot, const Math::tVec3f& eye) const override
    {
        mLight.fWriteLight(slot, eye);
    }
    bool fIsDirectional() const override { return true; }
    bool fCastsShadows() const override { return true; }
    tSceneLightInfo fSceneInfo() const override
    {
        tSceneLightInfo info = mLight.fSceneInfo();
        info.mCastsShadows = true;
        return info;
    }
    void fGatherShadowCasters(const tLightShadowSetup& setup) override
    {
        if (mFollowsView && setup.mViewCamera != nullptr)
        {
            const Math::tVec3f at = setup.mViewCamera->fTripod().mLookAt;
            mCamera = tCamera(tLens::fOrthographic(0.1f, 10.0f, cSide, cSide),
                              tTripod{Math::tVec3f(at.x, 5.0f, at.z), Math::tVec3f(at.x, 0.0f, at.z),
                                      Math::tVec3f(0.0f, 0.0f, 1.0f)});
        }
    }
    void fRenderShadowMaps(tShadowMapRenderer& renderer) override
    {
        renderer.fUnbindShaderInputs();
        renderer.fBeginShadowLayer(0, true, 0.0f, 0.0f, 1.0f, 1.0f);
        tPassContext pass;
        tCameraMatrices matrices;
        renderer.fFillShadowPass(pass, matrices, mCamera);
        fFillShadowConstants(pass, renderer);
        renderer.fDrawShadowCasters(mCasters, pass);
        renderer.fEndShadowLayer();
        renderer.fFinishShadowCascade(0, Math::tVec2f(cSide, cSide), cSide, mCamera.fLens().mNear,
                                      mCamera.fLens().mFar, 0.0f);
    }
    void fFillShadowConstants(tPassContext& pass, tShadowMapRenderer& renderer) const override
    {
        tShadowConstantInput input;
        input.mCameras = &mCamera;
        input.mCameraCount = 1;
        input.mResolution = 64;
        std::copy_n(renderer.fShadowViewPlaneSizes(), 4, input.mViewPlaneSizes);
        std::copy_n(renderer.fShadowDepthBiases(), 4, input.mDepthBiases);
        Gfx::fFillShadowConstants(pass, input);
        pass.mShadowMap = renderer.fShadowMapTexture(false);
    }

    static constexpr f32 cSide = 5.0f;
    tTestDirectionalLight mLight;
    tCamera mCamera;
    tRenderList mCasters;
    bool mFollowsView = false;
};

// A point light shining all round: inner radius 2, outer 3.
class tGroundPointLight final : public tSceneLight
{
public:
    explicit tGroundPointLight(const Math::tVec3f& position)
        : mPlacement(Math::tVec3f(1.0f, 0.0f, 0.0f), Math::tVec3f(0.0f, 1.0f, 0.0f),
                     Math::tVec3f(0.0f, 0.0f, 1.0f), position)
    {
        mLight.fSetTypePoint(Math::tVec2f(2.0f, 3.0f), Math::tVec2f(180.0f, 0.0f));
        mLight.mColors[tLight::cColorTypeFront] = Math::tVec4f(0.8f, 0.6f, 0.4f, 1.0f);
    }
    void fWriteLight(tLightParams& slot, const Math::tVec3f& eye) const override
    {
        fFillLightParams(slot, mLight, mPlacement, eye);
    }
    tSceneLightInfo fSceneInfo() const override
    {
        tSceneLightInfo info;
        info.mKind = tSceneLightInfo::cPoint;
        info.mColor = Math::tVec3f(0.8f, 0.6f, 0.4f);
        info.mRadiiSum = 5.0f;
        info.mReach = 3.0f;
        info.mPosition = mPlacement.fTranslation();
        return info;
    }

    tLight mLight;
    Math::tMat3f mPlacement;
};

// A shadowed point light shining all round from (0, 3, 0), inner radius 4, outer 5 (the whole
// ground at full strength), drawing its casters into both halves as a light entity does.
class tShadowedPointLight final : public tSceneLight
{
public:
    tShadowedPointLight()
        : mPlacement(Math::tVec3f(1.0f, 0.0f, 0.0f), Math::tVec3f(0.0f, 1.0f, 0.0f),
                     Math::tVec3f(0.0f, 0.0f, 1.0f), Math::tVec3f(0.0f, 3.0f, 0.0f))
    {
        mLight.fSetTypePoint(Math::tVec2f(4.0f, 5.0f), Math::tVec2f(180.0f, 0.0f));
        mLight.mColors[tLight::cColorTypeFront] = Math::tVec4f(0.8f, 0.6f, 0.4f, 1.0f);
        mCameras[0] = fPointShadowCamera(mPlacement.fTranslation(), 0);
        mCameras[1] = fPointShadowCamera(mPlacement.fTranslation(), 1);
    }
    void fWriteLight(tLightParams& slot, const Math::tVec3f& eye) const override
    {
        fFillLightParams(slot, mLight, mPlacement, eye);
    }
    bool fCastsShadows() const override { return true; }
    tSceneLightInfo fSceneInfo() const override
    {
        tSceneLightInfo info;
        info.mKind = tSceneLightInfo::cPoint;
        info.mColor = Math::tVec3f(0.8f, 0.6f, 0.4f);
        info.mRadiiSum = 9.0f;
        info.mReach = 5.0f;
        info.mPosition = mPlacement.fTranslation();
        info.mCastsShadows = true;
        return info;
    }
    void fRenderShadowMaps(tShadowMapRenderer& renderer) override
    {
        renderer.fUnbindShaderInputs();
        for (u32 half = 0; half < 2; ++half)
        {
            renderer.fBeginShadowLayer(half, false, 0.0f, 0.0f, 1.0f, 1.0f);
            tPassContext pass;
            tCameraMatrices matrices;
            renderer.fFillShadowPass(pass, matrices, mCameras[half]);
            pass.mPassKind = tMaterial::cPassPointShadow;
            fFillShadowConstants(pass, renderer);
            renderer.fDrawShadowCasters(mCasters, pass);
            renderer.fEndShadowLayer();
        }
    }
    void fFillShadowConstants(tPassContext& pass, tShadowMapRenderer& renderer) const override
    {
        tShadowConstantInput input;
        input.mPoint = true;
        input.mCameras = mCameras;
        input.mCameraCount = 2;
        input.mResolution = 64;
        input.mOwnAmount = 1.0f;
        Gfx::fFillShadowConstants(pass, input);
        pass.mShadowMap = renderer.fShadowMapTexture(true);
    }

    tLight mLight;
    Math::tMat3f mPlacement;
    tCamera mCameras[2];
    tRenderList mCasters;
};

// Hands the view the ground and the light.
class tGroundScene final : public tRenderScene
{
public:
    void fUpdateEyeGroups(const Math::tVec3f&) override {}
    void fPrepareForCamera(const tCamera&) override {}
    void fGatherLights(const tViewport&, tGrowableArray<tSceneLight*>& lights) override
    {
        lights.fPushBack(mLight);
    }
    void fAddVisibleRenderables(const tViewport&, tRenderableLists& lists) override
    {
        tRenderRecord record;
        record.mInstance = mGround;
        record.mBatch = mBatch;
        lists.fAddInstance(record);
    }

    tSceneLight* mLight = nullptr;
    tRenderInstance* mGround = nullptr;
    tRefCounterPtr<tRenderBatch> mBatch;
};

class GlScreenShadows : public tGlDeviceTest
{
protected:
    static constexpr u32 cWidth = 64;
    static constexpr u32 cHeight = 36;

    void SetUp() override
    {
        tGlDeviceTest::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        ASSERT_TRUE(mDevice->fCreateSystemResources());
        mFile = fPlaceTestFamily(cGroundFamily, cGroundShaders, *mDevice);
        ASSERT_TRUE(mFile);
        mLightFile = fPlaceDeferredShadingFile(*mDevice);
        ASSERT_TRUE(mLightFile);
        mMaterial = new tGroundMaterial();
        mMaterial->fSetMaterialFile(&mFile->fFile());
        mMaterial->mRenderState = tRenderState{tRenderState::cColorWrites | tRenderState::cNoCulling |
                                                   tRenderState::cDepthTest | tRenderState::cDepthWrites,
                                               0, 0x10, 0, 0};
        mMaterial->mFeatureCount = 1;
        mScene.mBatch = fQuadBatch(*mMaterial);

        // The unit quad (0..1 in x and y) laid on the ground over -2..2, and the board 1 above
        // it over x -2.5..0.
        mGroundMatrix = Math::tMat3f(Math::tVec3f(4.0f, 0.0f, 0.0f), Math::tVec3f(0.0f, 0.0f, 4.0f),
                                     Math::tVec3f(0.0f, 1.0f, 0.0f), Math::tVec3f(-2.0f, 0.0f, -2.0f));
        mGround.mWorldMatrix = &mGroundMatrix;
        mGround.mTint = Math::tVec4f(1.0f, 1.0f, 1.0f, 1.0f);
        mBoardMatrix = Math::tMat3f(Math::tVec3f(2.5f, 0.0f, 0.0f), Math::tVec3f(0.0f, 0.0f, 5.0f),
                                    Math::tVec3f(0.0f, 1.0f, 0.0f), Math::tVec3f(-2.5f, 1.0f, -2.5f));
        mBoard.mWorldMatrix = &mBoardMatrix;
        tRenderRecord board;
        board.mInstance = &mBoard;
        board.mBatch = mScene.mBatch;
        mSun.mCasters.mRecords.fPushBack(board);
        mScene.mGround = &mGround;
        mScene.mLight = &mSun;

        tScreenCreateOpts options;
        options.mWidth = cWidth;
        options.mHeight = cHeight;
        options.mShadowResolution = 64;
        options.mShadowLayerCount = 1;
        mScreen = new tScreen(mDevice.fGetRawPtr(), &mScene, options);
        ASSERT_NE(mScreen->fOutput().fSwapChain(), nullptr);
        fSetViews({tScreenDrawing::fFullRect()});
        mScreen->fDeferred().fCreateResources(&mLightFile->fFile());
        ASSERT_TRUE(mScreen->fDeferredShadingActive());
    }
    void TearDown() override
    {
        if (mScreen)
        {
            mScreen->fShutdown();
            mScreen.fRelease();
        }
        mSun.mCasters.mRecords.fSetCount(0);
        mScene.mBatch.fRelease();
        mMaterial.fRelease();
        if (mDevice)
        {
            mDevice->fSetBoundPass(nullptr);
        }
        mLightFile.reset();
        mFile.reset();
        tGlDeviceTest::TearDown();
    }

    std::vector<u8> fFrame()
    {
        mScreen->fRender({});
        return fReadBackBuffer(*mDevice, *mScreen);
    }
    // One viewport for each rectangle, each looking straight down from 5 above its look-at
    // point on the ground (the origin unless given), its lens fitted to the rectangle's aspect.
    void fSetViews(const std::vector<Math::tRect>& rects, const std::vector<Math::tVec3f>& lookAts = {})
    {
        mScreen->fSetViewportCount(static_cast<u32>(rects.size()));
        for (u32 i = 0; i < rects.size(); ++i)
        {
            const Math::tVec3f at = i < lookAts.size() ? lookAts[i] : Math::tVec3f(0.0f, 0.0f, 0.0f);
            tViewport& viewport = *mScreen->fViewport(i);
            viewport.fSetRect(rects[i]);
            viewport.fSetCamera(
                tCamera(tLens::fPerspective(1.0f, 10.0f, static_cast<f32>(cWidth) / cHeight, 1.2f),
                        tTripod{at + Math::tVec3f(0.0f, 5.0f, 0.0f), at, Math::tVec3f(0.0f, 0.0f, 1.0f)}));
        }
    }
    // Where a point falls in the back buffer's pixels through viewport `view` (its rectangle
    // rounded as the viewport's own is).
    Math::tVec2f fPixelOf(const Math::tVec3f& point, u32 view) const
    {
        const tViewport& viewport = *mScreen->fViewport(view);
        const Math::tRect& rect = viewport.fRect();
        const Math::tVec3f screen = viewport.fRenderCamera().fWorldToScreen(point);
        const f32 left = std::floor(rect.mLeft * cWidth + 0.5f);
        const f32 top = std::floor(rect.mTop * cHeight + 0.5f);
        const f32 width = std::floor((rect.mRight - rect.mLeft) * cWidth + 0.5f);
        const f32 height = std::floor((rect.mBottom - rect.mTop) * cHeight + 0.5f);
        return Math::tVec2f(left + screen.x * width, top + screen.y * height);
    }
    // The bytes of the pixel a ground point shows in, through viewport `view`.
    std::vector<u8> fAt(const std::vector<u8>& bytes, const Math::tVec3f& point, u32 view = 0) const
    {
        const Math::tVec2f pixel = fPixelOf(point, view);
        const u32 x = static_cast<u32>(pixel.x);
        const u32 y = static_cast<u32>(pixel.y);
        const std::size_t at = (static_cast<std::size_t>(y) * cWidth + x) * 4;
        return at + 4 <= bytes.size() ? std::vector<u8>(bytes.begin() + at, bytes.begin() + at + 4)
                                      : std::vector<u8>();
    }
    // The ground point the centre of p's pixel shows through viewport `view`: the ground is
    // parallel to the image, so pixel positions move linearly with x and z.
    Math::tVec3f fGroundAtPixelCentre(const Math::tVec3f& p, u32 view = 0) const
    {
        const Math::tVec2f s = fPixelOf(p, view);
        const Math::tVec2f alongX = fPixelOf(p + Math::tVec3f(1.0f, 0.0f, 0.0f), view) - s;
        const Math::tVec2f alongZ = fPixelOf(p + Math::tVec3f(0.0f, 0.0f, 1.0f), view) - s;
        const f32 cx = std::floor(s.x) + 0.5f - s.x;
        const f32 cy = std::floor(s.y) + 0.5f - s.y;
        // Solve alongX * a + alongZ * b = (cx, cy) in screen x and y.
        const f32 det = alongX.x * alongZ.y - alongX.y * alongZ.x;
        const f32 a = (cx * alongZ.y - cy * alongZ.x) / det;
        const f32 b = (alongX.x * cy - alongX.y * cx) / det;
        return p + Math::tVec3f(a, 0.0f, b);
    }
    // Under a point light at (0, 3, 0) over the board's tiles: the ground beside the board lit at
    // front colour x N.L towards the light, nothing under it.
    void fExpectTheBoardsPointShadow(const std::vector<u8>& bytes, u32 view = 0) const
    {
        const f32 front[3] = {0.8f, 0.6f, 0.4f};
        for (const Math::tVec3f ground : {Math::tVec3f(1.0f, 0.0f, 0.0f), Math::tVec3f(1.2f, 0.0f, 1.0f),
                                          Math::tVec3f(-1.0f, 0.0f, 0.0f), Math::tVec3f(-1.2f, 0.0f, -1.0f)})
        {
            const Math::tVec3f centre = fGroundAtPixelCentre(ground, view);
            const Math::tVec3f to = Math::tVec3f(0.0f, 3.0f, 0.0f) - centre;
            const f32 share = centre.x > 0.0f ? to.y / to.fLength() : 0.0f;
            const std::vector<f32> expected = {255.0f * front[0] * share, 255.0f * front[1] * share,
                                               255.0f * front[2] * share, 0.0f};
            EXPECT_TRUE(fNear(fAt(bytes, centre, view), expected, 2.0f))
                << "view " << view << ": " << ground.x << ", " << ground.z;
        }
    }
    // White ground under the light: the ambient colour, plus the front colour when lit
    // (N.L = 1 for a surface facing the light).
    static std::vector<f32> fExpected(bool lit)
    {
        const f32 front[3] = {0.6f, 0.5f, 0.4f};
        std::vector<f32> bytes;
        for (f32 f : front)
        {
            bytes.push_back(255.0f * (0.2f + (lit ? f : 0.0f)));
        }
        bytes.push_back(255.0f);
        return bytes;
    }

    std::unique_ptr<tPlacedMaterialFile> mFile;
    std::unique_ptr<tPlacedMaterialFile> mLightFile;
    tRefCounterPtr<tGroundMaterial> mMaterial;
    Math::tMat3f mGroundMatrix = Math::tMat3f::cIdentity;
    Math::tMat3f mBoardMatrix = Math::tMat3f::cIdentity;
    tRenderInstance mGround;
    tRenderInstance mBoard;
    tBoardShadowSun mSun;
    tGroundScene mScene;
    tScreenPtr mScreen;
};

// The screen whole, split one above the other and side by side (rectangles as x, y, width,
// height).
struct tSplitLayout
{
    const char* mName;
    std::vector<Math::tRect> mRects;
};
const tSplitLayout cSplitLayouts[] = {
    {"full screen", {Math::tRect{0.0f, 0.0f, 1.0f, 1.0f}}},
    {"one above the other", {Math::tRect{0.0f, 0.0f, 1.0f, 0.5f}, Math::tRect{0.0f, 0.5f, 1.0f, 0.5f}}},
    {"side by side", {Math::tRect{0.0f, 0.0f, 0.5f, 1.0f}, Math::tRect{0.5f, 0.0f, 0.5f, 1.0f}}},
};

TEST_F(GlScreenShadows, TheGroundUnderTheBoardKeepsOnlyTheAmbientLight)
{
    const std::vector<u8> bytes = fFrame();
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>(cWidth) * cHeight * 4);
    ASSERT_EQ(mScreen->fShadows().fCasters().fCount(), 1u);
    for (f32 z : {-1.0f, 0.0f, 1.0f})
    {
        EXPECT_TRUE(fNear(fAt(bytes, Math::tVec3f(-1.0f, 0.0f, z)), fExpected(false), 2.0f))
            << "under, z " << z;
        EXPECT_TRUE(fNear(fAt(bytes, Math::tVec3f(1.0f, 0.0f, z)), fExpected(true), 2.0f))
            << "beside, z " << z;
    }
    // Without shadow maps the whole ground is lit.
    const tScopedDevVar off("Renderer_Settings_RenderShadowmaps", "false");
    const std::vector<u8> unshadowed = fFrame();
    EXPECT_TRUE(fNear(fAt(unshadowed, Math::tVec3f(-1.0f, 0.0f, 0.0f)), fExpected(true), 2.0f));
}
// Every view of the screen, whatever part of it the view covers, lights its ground by where
// its own camera sees it: with the board over the quarter x < 0, z < 0 only, the ground there
// keeps the ambient light and the other quarters are lit, in each half of a split as in the
// whole screen (a pixel placed within the whole screen in place of its view would look the
// shadow up half a view away across the split).
TEST_F(GlScreenShadows, EachViewShowsTheShadowWhereItsCameraSeesTheGround)
{
    mBoardMatrix = Math::tMat3f(Math::tVec3f(2.5f, 0.0f, 0.0f), Math::tVec3f(0.0f, 0.0f, 2.5f),
                                Math::tVec3f(0.0f, 1.0f, 0.0f), Math::tVec3f(-2.5f, 1.0f, -2.5f));
    for (const tSplitLayout& layout : cSplitLayouts)
    {
        fSetViews(layout.mRects);
        const std::vector<u8> bytes = fFrame();
        for (u32 view = 0; view < layout.mRects.size(); ++view)
        {
            for (const Math::tVec3f under :
                 {Math::tVec3f(-1.0f, 0.0f, -1.0f), Math::tVec3f(-1.5f, 0.0f, -0.6f)})
            {
                EXPECT_TRUE(fNear(fAt(bytes, under, view), fExpected(false), 2.0f))
                    << layout.mName << ", view " << view << ": under " << under.x << ", " << under.z;
            }
            for (const Math::tVec3f beside :
                 {Math::tVec3f(1.0f, 0.0f, -1.0f), Math::tVec3f(-1.0f, 0.0f, 1.0f),
                  Math::tVec3f(1.0f, 0.0f, 1.0f)})
            {
                EXPECT_TRUE(fNear(fAt(bytes, beside, view), fExpected(true), 2.0f))
                    << layout.mName << ", view " << view << ": beside " << beside.x << ", " << beside.z;
            }
        }
    }
}

// A view reads the cascade fitted to its own camera: side by side, the left view looks down at
// x = -6 and the right one at x = 6, each over a board on its -X side (x -8.5..-6 and
// 3.5..6), and the light's 5 x 5 cascade follows the view it is fitted to. Each half keeps the
// ambient light under its own board and is lit beside it; a cascade fitted to the first view
// alone holds nothing of the second's ground.
TEST_F(GlScreenShadows, EachViewOfASplitReadsTheCascadeFittedToItsCamera)
{
    mGroundMatrix = Math::tMat3f(Math::tVec3f(18.0f, 0.0f, 0.0f), Math::tVec3f(0.0f, 0.0f, 4.0f),
                                 Math::tVec3f(0.0f, 1.0f, 0.0f), Math::tVec3f(-9.0f, 0.0f, -2.0f));
    mBoardMatrix = Math::tMat3f(Math::tVec3f(2.5f, 0.0f, 0.0f), Math::tVec3f(0.0f, 0.0f, 5.0f),
                                Math::tVec3f(0.0f, 1.0f, 0.0f), Math::tVec3f(-8.5f, 1.0f, -2.5f));
    Math::tMat3f secondBoard = mBoardMatrix;
    secondBoard.fSetTranslation(Math::tVec3f(3.5f, 1.0f, -2.5f));
    tRenderInstance second;
    second.mWorldMatrix = &secondBoard;
    tRenderRecord record;
    record.mInstance = &second;
    record.mBatch = mScene.mBatch;
    mSun.mCasters.mRecords.fPushBack(record);
    mSun.mFollowsView = true;
    fSetViews(cSplitLayouts[2].mRects, {Math::tVec3f(-6.0f, 0.0f, 0.0f), Math::tVec3f(6.0f, 0.0f, 0.0f)});
    const std::vector<u8> bytes = fFrame();
    for (u32 view = 0; view < 2; ++view)
    {
        const f32 x = view == 0 ? -6.0f : 6.0f;
        for (f32 z : {-1.0f, 1.0f})
        {
            EXPECT_TRUE(fNear(fAt(bytes, Math::tVec3f(x - 1.0f, 0.0f, z), view), fExpected(false), 2.0f))
                << "view " << view << ": under its board, z " << z;
            EXPECT_TRUE(fNear(fAt(bytes, Math::tVec3f(x + 1.0f, 0.0f, z), view), fExpected(true), 2.0f))
                << "view " << view << ": beside its board, z " << z;
        }
    }
    EXPECT_EQ(mScreen->fShadows().fFittedViewport(), 1u);
}

TEST_F(GlScreenShadows, ASphereOverTheGroundShadowsTheDiscUnderIt)
{
    // A sphere of radius 1 centred 2 above (-1, 0, 0) in place of the board: straight down, its
    // shadow is the disc of radius 1 round (-1, 0, 0) (the 24-sided outline reaches at least
    // cos(7.5 deg) = 0.991 of it). Points 0.5 from the centre are under it, points 1.5 or more
    // from it beside it.
    tDefaultAllocators& defaults = tDefaultAllocators::fInstance();
    tRefCounterPtr<tLightVolumeSphere> sphere(new tLightVolumeSphere());
    sphere->fReset(mDevice.fGetRawPtr(), mMaterial.fGetRawPtr(), defaults.mPositionVerts.fGetRawPtr(),
                   defaults.mIndices.fGetRawPtr());
    sphere->fBuild(1.0f);
    defaults.mPositionVerts->fSendPendingWrites();
    defaults.mIndices->fSendPendingWrites();
    ASSERT_NE(sphere->fBatch(), nullptr);
    Math::tMat3f placement = Math::tMat3f::cIdentity;
    placement.fSetTranslation(Math::tVec3f(-1.0f, 2.0f, 0.0f));
    tRenderInstance ball;
    ball.mWorldMatrix = &placement;
    tRenderRecord record;
    record.mInstance = &ball;
    record.mBatch = tRefCounterPtr<tRenderBatch>(sphere->fBatch());
    mSun.mCasters.mRecords.fSetCount(0);
    mSun.mCasters.mRecords.fPushBack(record);
    const std::vector<u8> bytes = fFrame();
    mSun.mCasters.mRecords.fSetCount(0);
    for (const Math::tVec3f under :
         {Math::tVec3f(-1.0f, 0.0f, 0.0f), Math::tVec3f(-1.5f, 0.0f, 0.0f), Math::tVec3f(-0.5f, 0.0f, 0.0f),
          Math::tVec3f(-1.0f, 0.0f, 0.5f), Math::tVec3f(-1.0f, 0.0f, -0.5f)})
    {
        EXPECT_TRUE(fNear(fAt(bytes, under), fExpected(false), 2.0f))
            << "under " << under.x << ", " << under.z;
    }
    for (const Math::tVec3f beside : {Math::tVec3f(0.5f, 0.0f, 0.0f), Math::tVec3f(1.5f, 0.0f, 1.0f),
                                      Math::tVec3f(-1.0f, 0.0f, 1.6f), Math::tVec3f(-1.0f, 0.0f, -1.6f)})
    {
        EXPECT_TRUE(fNear(fAt(bytes, beside), fExpected(true), 2.0f))
            << "beside " << beside.x << ", " << beside.z;
    }
}

TEST_F(GlScreenShadows, APointLightLightsTheGroundWithinItsReach)
{
    // One unit above (1, 0, 0): full strength inside the inner radius, fading to the outer one,
    // nothing outside its sphere.
    tGroundPointLight point(Math::tVec3f(1.0f, 1.0f, 0.0f));
    mScene.mLight = &point;
    const std::vector<u8> bytes = fFrame();
    const f32 front[3] = {0.8f, 0.6f, 0.4f};
    const auto expected = [&front](const Math::tVec3f& ground)
    {
        const Math::tVec3f to = Math::tVec3f(1.0f, 1.0f, 0.0f) - ground;
        const f32 distance = to.fLength();
        // N.L of the upward ground, and the fade from the inner radius 2 to the outer one 3.
        const f32 share = (to.y / distance) * std::clamp(3.0f - distance, 0.0f, 1.0f);
        return std::vector<f32>{255.0f * front[0] * share, 255.0f * front[1] * share,
                                255.0f * front[2] * share, 0.0f};
    };
    for (const Math::tVec3f ground :
         {Math::tVec3f(1.0f, 0.0f, 0.0f), Math::tVec3f(-1.2f, 0.0f, 0.0f), Math::tVec3f(1.0f, 0.0f, 1.5f)})
    {
        const Math::tVec3f centre = fGroundAtPixelCentre(ground);
        EXPECT_TRUE(fNear(fAt(bytes, centre), expected(centre), 2.0f)) << ground.x << ", " << ground.z;
    }
    EXPECT_TRUE(fNear(fAt(bytes, Math::tVec3f(-1.9f, 0.0f, -1.9f)), {0, 0, 0, 0})) << "outside its sphere";
    mScene.mLight = &mSun;
}

// The board 1.5 above the ground over x -2.5..0, halfway to the light at (0, 3, 0): its shadow
// covers the ground's -X half (twice the board's reach from the light's foot). The paraboloid
// mapping bends straight edges, so the board is laid as tiles of 0.5 x 0.5.
std::vector<Math::tMat3f> fBoardTiles()
{
    std::vector<Math::tMat3f> tiles;
    for (u32 i = 0; i < 5; ++i)
    {
        for (u32 k = 0; k < 10; ++k)
        {
            tiles.push_back(Math::tMat3f(Math::tVec3f(0.5f, 0.0f, 0.0f), Math::tVec3f(0.0f, 0.0f, 0.5f),
                                         Math::tVec3f(0.0f, 1.0f, 0.0f),
                                         Math::tVec3f(-2.5f + 0.5f * i, 1.5f, -2.5f + 0.5f * k)));
        }
    }
    return tiles;
}

TEST_F(GlScreenShadows, APointLightsShadowFallsThroughItsParaboloidMap)
{
    tShadowedPointLight point;
    const std::vector<Math::tMat3f> tiles = fBoardTiles();
    std::vector<tRenderInstance> pieces(tiles.size());
    for (std::size_t i = 0; i < tiles.size(); ++i)
    {
        pieces[i].mWorldMatrix = &tiles[i];
        tRenderRecord tile;
        tile.mInstance = &pieces[i];
        tile.mBatch = mScene.mBatch;
        point.mCasters.mRecords.fPushBack(tile);
    }
    mScene.mLight = &point;
    // In each view of a split as in the whole screen.
    for (const tSplitLayout& layout : cSplitLayouts)
    {
        SCOPED_TRACE(layout.mName);
        fSetViews(layout.mRects);
        const std::vector<u8> bytes = fFrame();
        ASSERT_EQ(mScreen->fShadows().fCasters().fCount(), 1u);
        for (u32 view = 0; view < layout.mRects.size(); ++view)
        {
            fExpectTheBoardsPointShadow(bytes, view);
        }
    }
    mScene.mLight = &mSun;
    point.mCasters.mRecords.fSetCount(0);
}

// The same tiles as one instanced Phong batch (the device's quad drawn once per tile matrix from
// an instance buffer) reach the halves through Phong's instanced paraboloid shader.
TEST_F(GlScreenShadows, InstancedCastersShadowThroughTheParaboloidMapToo)
{
    const tPlacedMaterialFile phongFile(fCompileEngineMaterial("phong.mtlml"));
    ASSERT_EQ(phongFile.fResult(), lip::tLoadResult::cOk);
    ASSERT_TRUE(fBuildMaterialFileRuntime(phongFile.fFile(), *mDevice));
    tRefCounterPtr<tPhongMaterial> phong(new tPhongMaterial());
    phong->fSetMaterialFile(&phongFile.fFile());
    phong->mRenderState = tRenderState{tRenderState::cColorWrites | tRenderState::cNoCulling |
                                           tRenderState::cDepthTest | tRenderState::cDepthWrites,
                                       0, 0x10, 0, 0};

    const std::vector<Math::tMat3f> tiles = fBoardTiles();
    const u32 count = static_cast<u32>(tiles.size());
    tGeometryBufferVRam instances;
    ASSERT_TRUE(instances.fAllocate(*mDevice, VertexFormats::fInstanceMatrix(), count,
                                    tVRamBuffer::cLockable | tVRamBuffer::cDynamic));
    u8* rows = instances.fLock();
    ASSERT_NE(rows, nullptr);
    for (u32 i = 0; i < count; ++i)
    {
        std::memcpy(rows + static_cast<std::size_t>(i) * instances.fStride(), &tiles[i],
                    sizeof(Math::tMat3f));
    }
    instances.fUnlock(0, count);
    instances.fSetNumInstances(count);

    const tGeometryBufferVRam& quad = mDevice->fSysGeometry();
    const tVertexFormatVRam format(VertexFormats::fInstanced(&quad.fFormat().fFormat()));
    tRenderBatchDesc desc;
    desc.mState = &phong->mRenderState;
    desc.mMaterial = phong.fGetRawPtr();
    desc.mVertexFormat = &format;
    desc.mVertexBuffer = &quad;
    desc.mInstanceBuffer = &instances;
    desc.mIndexBuffer = &mDevice->fSysIndices();
    desc.mVertexCount = 4;
    desc.fSetPrimitives(2, cPrimitiveTriangleList);
    desc.fSetFirstVertexAndSort(desc.fFirstVertex(), desc.fSortByte() | tRenderBatchDesc::cSortInstanced);
    tRenderInstance board;
    tRenderRecord record;
    record.mInstance = &board;
    record.mBatch = tRenderBatch::fCreate(desc);

    tShadowedPointLight point;
    point.mCasters.mRecords.fPushBack(record);
    mScene.mLight = &point;
    const std::vector<u8> bytes = fFrame();
    mScene.mLight = &mSun;
    point.mCasters.mRecords.fSetCount(0);
    mDevice->fSetBoundPass(nullptr);
    fExpectTheBoardsPointShadow(bytes);
}
} // namespace
} // namespace Ekr::Gfx
