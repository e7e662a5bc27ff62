// The frame's order of passes on the recording back end: the screen marks each job and pass in
// the command stream of the context that records it, so the record shows what ran where and
// in which order.

#include "engine/gfx/screen/tScreen.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/gfx/allocators/tSliceAllocator.hpp"
#include "engine/gfx/device/tGeometryBufferVRam.hpp"
#include "engine/gfx/device/tRecordingDeviceTest_test.hpp"
#include "engine/gfx/drawing/tViewportRenderLists.hpp"
#include "engine/gfx/formats/VertexFormats.hpp"
#include "engine/gfx/materials/tTestMaterialFamily_test.hpp"
#include "engine/gfx/screen/tScreenUiHooks.hpp"
#include "engine/gfx/screen/tPostEffectManager.hpp"
#include "engine/gfx/screen/tRenderToTextureAgent.hpp"
#include "engine/gfx/screen/tScreenCanvasLayer.hpp"
#include "engine/gfx/screen/tScreenCanvases.hpp"
#include "engine/gfx/screen/tScreenDeferredShading.hpp"
#include "engine/gfx/screen/tScreenFrameHooks.hpp"
#include "engine/gfx/screen/tScreenFrameTest_test.hpp"
#include "engine/gfx/screen/tScreenOutput.hpp"
#include "engine/gfx/screen/tScreenShadows.hpp"
#include "engine/gfx/screen/tScreenViewports.hpp"
#include "engine/gfx/screen/tScreenWorld.hpp"
#include "engine/gfx/targets/tRenderToTexture.hpp"
#include "engine/scene/render/tPassContext.hpp"
#include "engine/scene/render/tRenderableLists.hpp"
#include "engine/scene/render/tSceneLightingSettings.hpp"
#include "engine/scene/render/tViewport.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace Ekr::Gfx
{
namespace
{
namespace D3d = Platform::D3d11;

// The screen's back-buffer colour and depth formats.
constexpr u32 cBackBufferFormatForTests = 6;
constexpr u32 cDepthFormatForTests = 1037;

// A manager whose named sequence has passes in every stage.
class tRecordPostEffects final : public tPostEffectManager
{
public:
    bool fHasPasses(const tStringPtr& sequence, u32) const override
    {
        return sequence == tStringPtr("gameCam");
    }
    void fRenderViewportStage(tScreen&, const tViewport& viewport, u32 stage, bool first, bool last) override
    {
        mRuns.push_back(std::to_string(stage) + ":" + std::to_string(viewport.fIndex()) + (first ? "F" : "") +
                        (last ? "L" : ""));
    }
    std::vector<std::string> mRuns;
};

using ScreenFrame = tScreenFrameTest;

TEST_F(ScreenFrame, JobsOnDeferredContextsThenAlphaPassesScreenSpaceAndFlush)
{
    const std::vector<std::string> lines = fFrame();
    // The two jobs take the two deferred contexts, in submission order.
    EXPECT_EQ(fOf(lines, "deferred0"), (std::vector<std::string>{"Marker ShadowJob", "FinishCommandList 0"}));
    EXPECT_EQ(fOf(lines, "deferred1"),
              (std::vector<std::string>{"Marker PreLightingJob", "Marker World 0 pass 0",
                                        "Marker World 1 pass 0", "FinishCommandList 0"}));
    EXPECT_EQ(fOf(lines, "immediate"),
              (std::vector<std::string>{
                  "ExecuteCommandList set 0", "ExecuteCommandList set 0", "Marker Alpha 0 pass 0",
                  "Marker Alpha 0 pass 3", "Marker Alpha 0 pass 0", "Marker Alpha 1 pass 0",
                  "Marker Alpha 1 pass 3", "Marker Alpha 1 pass 0", "Marker ScreenSpace", "Flush"}));
    // Both lists were finished before the main thread executed them.
    const auto at = [&lines](const std::string& line)
    { return std::find(lines.begin(), lines.end(), line) - lines.begin(); };
    EXPECT_LT(at("deferred1.FinishCommandList 0"), at("immediate.Marker Alpha 0 pass 0"));
    EXPECT_EQ(mScene.mBuilt, (std::vector<s32>{0, 1}));
    EXPECT_EQ(mScene.mCameraEyes.size(), 1u) << "the first viewport's camera, once a frame";
    EXPECT_EQ(mScreen->fRenderedFrames(), 1u);
}

TEST_F(ScreenFrame, WithoutMultithreadingEverythingRunsInOrderOnTheImmediateContext)
{
    const tScopedDevVar off("Renderer_Settings_EnableMultithreading", "false");
    const std::vector<std::string> lines = fFrame();
    EXPECT_EQ(lines,
              (std::vector<std::string>{"immediate.Marker ShadowJob", "immediate.Marker PreLightingJob",
                                        "immediate.Marker World 0 pass 0", "immediate.Marker World 1 pass 0",
                                        "immediate.Marker Alpha 0 pass 0", "immediate.Marker Alpha 0 pass 3",
                                        "immediate.Marker Alpha 0 pass 0", "immediate.Marker Alpha 1 pass 0",
                                        "immediate.Marker Alpha 1 pass 3", "immediate.Marker Alpha 1 pass 0",
                                        "immediate.Marker ScreenSpace", "immediate.Flush"}));
}

TEST_F(ScreenFrame, TheDepthPrepassRunsBeforeTheWorldAndKeepsItsDepth)
{
    const tScopedDevVar off("Renderer_Settings_EnableMultithreading", "false");
    const tScopedDevVar prepass("Renderer_Settings_RenderWorldDepthPrepass", "true");
    D3d::fClearRecordedCalls();
    mScreen->fRender({});
    std::vector<std::string> steps;
    for (const std::string& call : D3d::fRecordedCalls())
    {
        if (call.find(".Marker ") != std::string::npos)
        {
            steps.push_back(call.substr(call.find('.') + 1));
        }
        else if (call.find(".ClearDepthStencilView") != std::string::npos)
        {
            steps.push_back("ClearDepthStencilView");
        }
    }
    // The shadow job clears nothing when no light draws its maps; the prepass clears depth
    // once, the world then leaves it (no depth clear between the pre-lighting job and the
    // world passes).
    ASSERT_GE(steps.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(steps.begin(), steps.begin() + 5),
              (std::vector<std::string>{"Marker ShadowJob", "Marker DepthPrepass", "ClearDepthStencilView",
                                        "Marker PreLightingJob", "Marker World 0 pass 0"}));
    // Each drawn viewport's prepass set holds its opaque records.
    EXPECT_EQ(
        mScreen->fViewports().fLists(0).mDepthPrepass.fList(tRenderableLists::cOpaque).mRecords.fCount(), 1u);
}

TEST_F(ScreenFrame, PostEffectStagesRunBetweenThePassesWithFirstAndLastViewport)
{
    const tScopedDevVar off("Renderer_Settings_EnableMultithreading", "false");
    tRefCounterPtr<tRecordPostEffects> manager(new tRecordPostEffects);
    mScreen->fSetPostEffectManager(manager.fGetRawPtr());
    mScreen->fViewport(0)->fSetName(tStringPtr("gameCam"));
    mScreen->fViewport(1)->fSetName(tStringPtr("gameCam"));
    const std::vector<std::string> lines = fFrame();
    const std::vector<std::string> marks(lines.begin(), lines.end());
    EXPECT_EQ(
        marks,
        (std::vector<std::string>{
            "immediate.Marker ShadowJob", "immediate.Marker PreLightingJob",
            "immediate.Marker World 0 pass 0", "immediate.Marker World 1 pass 0",
            "immediate.Marker Stage cPreLightingSequence 0", "immediate.Marker Stage cPreLightingSequence 1",
            "immediate.Marker Stage cPreAlphaSequence 0", "immediate.Marker Stage cPreAlphaSequence 1",
            "immediate.Marker Alpha 0 pass 0", "immediate.Marker Alpha 0 pass 3",
            "immediate.Marker Alpha 0 pass 0", "immediate.Marker Alpha 1 pass 0",
            "immediate.Marker Alpha 1 pass 3", "immediate.Marker Alpha 1 pass 0",
            "immediate.Marker Stage cPostAlphaSequence 0", "immediate.Marker Stage cPostAlphaSequence 1",
            "immediate.Marker ScreenSpace", "immediate.Flush"}));
    EXPECT_EQ(manager->mRuns, (std::vector<std::string>{"0:0F", "0:1L", "1:0F", "1:1L", "2:0F", "2:1L"}));

    // Only the second viewport has a sequence: it is both the first and the last.
    manager->mRuns.clear();
    mScreen->fViewport(0)->fSetName(tStringPtr());
    fFrame();
    EXPECT_EQ(manager->mRuns, (std::vector<std::string>{"0:1FL", "1:1FL", "2:1FL"}));
    mScreen->fSetPostEffectManager(nullptr);
}

// A manager that has the world drawn once in three frames.
class tSlowWorldPostEffects final : public tPostEffectManager
{
public:
    u32 fWorldFrameInterval() const override { return 3; }
};

// A world looked at once in three frames: the first frame draws it and keeps the back buffer's
// picture (a copy into a set of the back buffer's size); the next two draw only the user
// interface over the picture copied back; the fourth finds the world still and keeps the
// picture. A camera that moves, a rectangle that changes and an object of the scene filed,
// moved or taken out draw it at once; an interval of 1 draws every frame.
TEST_F(ScreenFrame, AWorldDrawnOnceInAFewFramesKeepsItsPictureBetween)
{
    const tScopedDevVar off("Renderer_Settings_EnableMultithreading", "false");
    tRefCounterPtr<tSlowWorldPostEffects> manager(new tSlowWorldPostEffects);
    mScreen->fSetPostEffectManager(manager.fGetRawPtr());
    const auto fDrawsWorld = [&]
    {
        const std::vector<std::string> lines = fFrame();
        bool world = false;
        bool screenSpace = false;
        for (const std::string& line : lines)
        {
            world = world || line == "immediate.Marker World 0 pass 0";
            screenSpace = screenSpace || line == "immediate.Marker ScreenSpace";
        }
        EXPECT_TRUE(screenSpace) << "the user interface every frame";
        return world;
    };
    const auto fCopies = []
    {
        std::size_t copies = 0;
        for (const std::string& call : Platform::D3d11::fRecordedCalls())
        {
            copies += call.find("CopyResource") != std::string::npos ? 1 : 0;
        }
        return copies;
    };
    EXPECT_TRUE(fDrawsWorld());
    EXPECT_EQ(fCopies(), 1u) << "kept";
    EXPECT_FALSE(fDrawsWorld());
    EXPECT_EQ(fCopies(), 1u) << "restored";
    EXPECT_FALSE(fDrawsWorld());
    EXPECT_FALSE(fDrawsWorld()) << "the interval is up over a still world";
    EXPECT_FALSE(fDrawsWorld());
    // The camera moves: drawn now.
    tCamera moved = mScreen->fViewport(0)->fCamera();
    moved.fSetEye(Math::tVec3f(0.0f, 1.0f, -5.0f));
    mScreen->fViewport(0)->fSetCamera(moved);
    EXPECT_TRUE(fDrawsWorld());
    EXPECT_FALSE(fDrawsWorld());
    mScreen->fViewport(1)->fSetRect(fRect(0.6f, 1.0f));
    EXPECT_TRUE(fDrawsWorld());
    EXPECT_FALSE(fDrawsWorld());
    // An object of the scene came in (a model whose load ended, one spawned): drawn now.
    ++mScene.mChanges;
    EXPECT_TRUE(fDrawsWorld());
    EXPECT_FALSE(fDrawsWorld());
    mScreen->fSetPostEffectManager(nullptr);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(fDrawsWorld()) << i;
        EXPECT_EQ(fCopies(), 0u) << i;
    }
}

// An object whose matrix, tint and skinning palette the test changes in place, as animation and
// fades do without moving the object in the scene.
class tChangingInstance final : public tRenderInstance
{
public:
    const Math::tMat3f* fSkinningPalette(u32& count) const override
    {
        count = 2;
        return mPalette;
    }
    Math::tMat3f mMatrix = Math::tMat3f::cIdentity;
    Math::tMat3f mPalette[2] = {Math::tMat3f::cIdentity, Math::tMat3f::cIdentity};
};

// A light whose colour the test changes in place.
class tChangingLight final : public tSceneLight
{
public:
    void fWriteLight(tLightParams& slot, const Math::tVec3f&) const override { slot.mColorFront = mColour; }
    Math::tVec4f mColour{1.0f, 1.0f, 1.0f, 1.0f};
};

// Once the interval is up the world's lists are built and compared with the kept picture's: a
// world that would draw the same is not drawn again, so a still scene is drawn once; a change
// that the scene's change count does not see (an object's matrix, tint or skinning palette, a
// material value, a light) is drawn when the interval is up, and a record whose vertex buffer
// may be rewritten in place is drawn at each interval. New shadow settings draw it at once.
TEST_F(ScreenFrame, AStillWorldIsDrawnOnceAndAChangeTheSceneDoesNotReportAtTheInterval)
{
    const tScopedDevVar off("Renderer_Settings_EnableMultithreading", "false");
    tRefCounterPtr<tSlowWorldPostEffects> manager(new tSlowWorldPostEffects);
    mScreen->fSetPostEffectManager(manager.fGetRawPtr());
    tRefCounterPtr<tTestShadingMaterial> material(new tTestShadingMaterial);
    material->mRenderState.mFlags = tRenderState::cColorWrites;
    material->mValues.mVectors.assign(1, Math::tVec4f(0.5f, 0.5f, 0.5f, 1.0f));
    tGeometryBufferVRam lockable;
    lockable.fSetFormat(VertexFormats::fPositionNormal(), 4, tVRamBuffer::cLockable | tVRamBuffer::cDynamic);
    tGeometryBufferVRam fixed;
    fixed.fSetFormat(VertexFormats::fPositionNormal(), 4, 0);
    const auto fBatch = [&](const tGeometryBufferVRam& vertices)
    {
        tRenderBatchDesc desc;
        desc.mState = &material->mRenderState;
        desc.mMaterial = material.fGetRawPtr();
        desc.mVertexBuffer = &vertices;
        desc.mVertexCount = 4;
        return tRenderBatch::fCreate(desc);
    };
    tChangingInstance instance;
    instance.mWorldMatrix = &instance.mMatrix;
    tRenderRecord record;
    record.mInstance = &instance;
    record.mBatch = fBatch(fixed);
    mScene.mRecords.assign(1, record);
    tChangingLight light;
    mScene.mLights.assign(1, &light);
    const auto fDrawsWorld = [&]
    {
        for (const std::string& line : fFrame())
        {
            if (line == "immediate.Marker World 0 pass 0")
            {
                return true;
            }
        }
        return false;
    };
    // The frames of one interval after the first: drawn on which of them.
    const auto fInterval = [&]
    {
        std::string drawn;
        for (int i = 0; i < 3; ++i)
        {
            drawn += fDrawsWorld() ? "D" : "-";
        }
        return drawn;
    };
    EXPECT_TRUE(fDrawsWorld());
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(fInterval(), "---") << "still, interval " << i;
    }
    const struct
    {
        const char* mWhat;
        std::function<void()> mChange;
    } cases[] = {
        {"the object's matrix", [&] { instance.mMatrix.fSetTranslation(Math::tVec3f(0.0f, 0.25f, 0.0f)); }},
        {"the object's tint", [&] { instance.mTint.w = 0.5f; }},
        {"the object's opacity factor", [&] { instance.mAlphaFactor = 0.75f; }},
        {"a bone of its skin", [&] { instance.mPalette[1].fSetTranslation(Math::tVec3f(0.0f, 0.0f, 0.1f)); }},
        {"a material value", [&] { material->mValues.mVectors[0].x = 0.75f; }},
        {"the light's colour", [&] { light.mColour.y = 0.5f; }},
        {"the scene's rim light", [&] { tSceneLightingSettings::fInstance().mRimLightColor.x += 1.0f; }},
        {"another batch", [&] { mScene.mRecords[0].mBatch = fBatch(fixed); }},
    };
    for (const auto& change : cases)
    {
        change.mChange();
        EXPECT_EQ(fInterval(), "--D") << change.mWhat << " is drawn when the interval is up";
        EXPECT_EQ(fInterval(), "---") << change.mWhat << ": then still";
    }
    mScene.mRecords[0].mBatch = fBatch(lockable);
    EXPECT_EQ(fInterval(), "--D");
    EXPECT_EQ(fInterval(), "--D") << "its vertices may change under the same batch";
    mScene.mRecords[0].mBatch = fBatch(fixed);
    EXPECT_EQ(fInterval(), "--D");
    EXPECT_EQ(fInterval(), "---");
    // New shadow settings (the options screen's shadow quality) draw the world at once.
    const f32 sizes[4] = {10.0f, 20.0f, 40.0f, 80.0f};
    const f32 biases[4] = {};
    mScreen->fSetShadowSettings(8, 2, sizes, biases);
    EXPECT_EQ(fInterval(), "D--");
    mScreen->fRecreateShadowTargets();
    EXPECT_EQ(fInterval(), "D--");
    EXPECT_EQ(fInterval(), "---");
    tSceneLightingSettings::fInstance().mRimLightColor.x -= 1.0f;
    mScene.mRecords.clear();
    mScene.mLights.clear();
    mScreen->fSetPostEffectManager(nullptr);
}

TEST_F(ScreenFrame, HiddenAndEmptyViewportsAreSkippedButKeepTheirRecords)
{
    const tScopedDevVar off("Renderer_Settings_EnableMultithreading", "false");
    struct tCase
    {
        const char* mName;
        bool mHidden;
        Math::tRect mRect;
        std::vector<s32> mBuilt;
    };
    Math::tRect noWidth = fRect(0.5f, 0.5f);
    Math::tRect noHeight = fRect(0.5f, 1.0f);
    noHeight.mBottom = 0.0f;
    const tCase cases[] = {{"hidden", true, fRect(0.5f, 1.0f), {0}},
                           {"no width", false, noWidth, {0, 1}},
                           {"no height", false, noHeight, {0, 1}}};
    for (const tCase& c : cases)
    {
        mScene.mBuilt.clear();
        mScreen->fViewport(1)->fSetHidden(c.mHidden);
        mScreen->fViewport(1)->fSetRect(c.mRect);
        const std::vector<std::string> lines = fFrame();
        for (const std::string& line : lines)
        {
            EXPECT_EQ(line.find(" 1 pass"), std::string::npos) << c.mName << ": " << line;
        }
        EXPECT_NE(std::find(lines.begin(), lines.end(), "immediate.Marker Alpha 0 pass 3"), lines.end())
            << c.mName;
        EXPECT_EQ(mScene.mBuilt, c.mBuilt) << c.mName;
        // The skipped viewport's record stays, filled only when the viewport is not hidden.
        EXPECT_EQ(mScreen->fViewports().fLists(1).mLists.fList(tRenderableLists::cOpaque).mRecords.fCount(),
                  c.mHidden ? 0u : 1u)
            << c.mName;
    }
}

TEST_F(ScreenFrame, SettingTheViewportCountGivesFreshEmptyRecords)
{
    fFrame();
    tViewport* const first = mScreen->fViewport(0);
    ASSERT_FALSE(mScreen->fViewports().fLists(0).fIsEmpty());
    mScreen->fSetViewportCount(2);
    EXPECT_EQ(mScreen->fViewport(0), first) << "the viewports stay";
    EXPECT_TRUE(mScreen->fViewports().fLists(0).fIsEmpty());
    EXPECT_TRUE(mScreen->fViewports().fLists(1).fIsEmpty());
    mScreen->fSetViewportCount(1);
    EXPECT_EQ(mScreen->fViewportCount(), 1u);
    const std::vector<std::string> lines = fFrame();
    EXPECT_EQ(mScene.mBuilt.back(), 0);
}

// Counts the frames it was asked to draw its root in.
class tCountingCanvasLayer final : public tScreenCanvasLayer
{
public:
    // The screen asks for the root only for the application's canvases, never while drawing.
    Gui::tCanvasFrame& fRoot() noexcept override { std::abort(); }
    void fDrawRoot(tCanvasDrawTarget&) override { ++mDrawn; }
    u32 fWorldCanvasCount(bool) const noexcept override { return 0; }
    void fFileWorldCanvases(bool, const tViewport&, tRenderableLists&) const override {}
    void fClearWorldCanvases() override {}
    void fClear() override {}
    u32 mDrawn = 0;
};

TEST_F(ScreenFrame, SwitchedOffStepsAndTheSceneCamera)
{
    tCountingCanvasLayer* const canvas = new tCountingCanvasLayer;
    mScreen->fSetCanvasLayer(std::unique_ptr<tScreenCanvasLayer>(canvas));
    const tScopedDevVar off("Renderer_Settings_EnableMultithreading", "false");
    {
        const tScopedDevVar world("Renderer_Settings_RenderWorld", "false");
        const tScopedDevVar screenSpace("Renderer_Settings_RenderScreenSpace", "false");
        bool ticked = false;
        D3d::fClearRecordedCalls();
        mScreen->fRender([&ticked] { ticked = true; });
        EXPECT_FALSE(ticked) << "without the world the canvas tick is not run";
        EXPECT_EQ(canvas->mDrawn, 0u);
        EXPECT_TRUE(fCalls("immediate.Marker Alpha").empty());
        EXPECT_TRUE(fCalls("immediate.Marker ScreenSpace").empty());
        EXPECT_EQ(fCalls("immediate.Flush").size(), 1u);
    }
    bool ticked = false;
    mScreen->fRender([&ticked] { ticked = true; });
    EXPECT_TRUE(ticked);
    EXPECT_EQ(canvas->mDrawn, 1u) << "the root canvas draws once a frame";
    mScreen->fSetCanvasLayer(nullptr);

    tTripod tripod;
    tripod.mEye = Math::tVec3f(3.0f, 4.0f, 5.0f);
    mScreen->fViewport(0)->fSetCamera(tCamera(tLens(), tripod));
    mScreen->fUpdateSceneCamera();
    ASSERT_EQ(mScene.mEyes.size(), 1u);
    EXPECT_EQ(mScene.mEyes[0], tripod.mEye);
}

// An agent that files one record per gathering.
class tCountingAgent final : public tRenderToTextureAgent
{
public:
    void fGatherRenderables(tRenderableLists& lists) override
    {
        ++mGathered;
        lists.fAddInstance(tRenderRecord());
    }
    u32 mGathered = 0;
};

// Over a kept world, a frame whose screen-space layer the UI says would draw what it drew the
// frame before draws nothing: no restored picture, no layer, no clear; the back buffer holds
// that picture already. A frame draws again when the UI says the layer changed, when the world
// is drawn, when an agent draws (its texture may be on show) and after a frame without the
// layer (the back buffer then lacks it). The UI is asked on every frame that keeps the world or
// keeps a new picture, and its frame begins and ends on every frame.
TEST_F(ScreenFrame, AKeptFrameThatWouldRepeatTheLastOneDrawsNothing)
{
    const tScopedDevVar off("Renderer_Settings_EnableMultithreading", "false");
    tRefCounterPtr<tSlowWorldPostEffects> manager(new tSlowWorldPostEffects);
    mScreen->fSetPostEffectManager(manager.fGetRawPtr());
    static bool sRepeats = false;
    static u32 sAsked = 0;
    static std::string sEvents;
    sRepeats = true;
    sAsked = 0;
    sEvents.clear();
    tScreenUiHooks hooks;
    hooks.mBeginFrame = [](void*) noexcept { sEvents += "B"; };
    hooks.mEndFrame = [](void*, tScreen&) { sEvents += "E"; };
    hooks.mRepeatsLastFrame = [](void*, const tRenderRecord*, u32) noexcept
    {
        ++sAsked;
        return sRepeats;
    };
    fSetScreenUiHooks(hooks);
    // What a frame drew: the world, the kept picture copied back, the layer, any clear.
    struct tDrawn
    {
        bool mWorld = false;
        bool mRestored = false;
        bool mLayer = false;
        bool mCleared = false;
        bool operator==(const tDrawn&) const = default;
    };
    const auto fDrawn = [&]
    {
        fFrame();
        tDrawn drawn;
        for (const std::string& call : D3d::fRecordedCalls())
        {
            drawn.mWorld = drawn.mWorld || call == "immediate.Marker World 0 pass 0";
            drawn.mLayer = drawn.mLayer || call == "immediate.Marker ScreenSpace";
            drawn.mRestored =
                drawn.mRestored || (call.find("CopyResource") != std::string::npos && !drawn.mWorld);
            drawn.mCleared = drawn.mCleared || call.find("Clear") != std::string::npos;
        }
        return drawn;
    };
    const tDrawn whole{true, false, true, true};
    const tDrawn restored{false, true, true, true};
    const tDrawn nothing{false, false, false, false};
    EXPECT_EQ(fDrawn(), whole);
    EXPECT_EQ(fDrawn(), nothing) << "the layer repeats over the kept world";
    EXPECT_EQ(mScreen->fRepeatedFrames(), 1u);
    sRepeats = false;
    EXPECT_EQ(fDrawn(), restored) << "the layer changed";
    sRepeats = true;
    EXPECT_EQ(fDrawn(), nothing) << "the interval is up over a still world";
    EXPECT_EQ(fDrawn(), nothing);
    EXPECT_EQ(sAsked, 5u) << "asked on each frame";

    tRefCounterPtr<tCountingAgent> agent(new tCountingAgent);
    const u32 formats[1] = {cBackBufferFormatForTests};
    agent->mTargets =
        tRenderToTexture::fCreateColorAndDepth(*mDevice, 8, 8, formats, 1, cDepthFormatForTests, 1, 0, false);
    mScreen->fHooks().fAddAgent(agent.fGetRawPtr());
    EXPECT_TRUE(fDrawn().mLayer) << "an agent draws";
    EXPECT_TRUE(mScreen->fHooks().fRemoveAgent(agent.fGetRawPtr()));
    // An object came in.
    ++mScene.mChanges;
    EXPECT_EQ(fDrawn(), whole);
    {
        const tScopedDevVar noLayer("Renderer_Settings_RenderScreenSpace", "false");
        EXPECT_FALSE(fDrawn().mLayer);
    }
    EXPECT_EQ(fDrawn(), restored) << "the back buffer lacks the layer";
    ++mScene.mChanges;
    EXPECT_EQ(fDrawn(), whole);
    EXPECT_EQ(mScreen->fRepeatedFrames(), 3u);
    EXPECT_EQ(sEvents.size(), 2u * mScreen->fRenderedFrames()) << "the UI's frame on every frame";
    fSetScreenUiHooks(tScreenUiHooks());
    mScreen->fSetPostEffectManager(nullptr);
}

TEST_F(ScreenFrame, RenderToTextureAgentsDrawBeforeTheWorld)
{
    const tScopedDevVar off("Renderer_Settings_EnableMultithreading", "false");
    tRefCounterPtr<tCountingAgent> agent(new tCountingAgent);
    const u32 formats[1] = {cBackBufferFormatForTests};
    agent->mTargets =
        tRenderToTexture::fCreateColorAndDepth(*mDevice, 8, 8, formats, 1, cDepthFormatForTests, 1, 0, false);
    ASSERT_TRUE(agent->mTargets);
    agent->mClearColour = Math::tVec4f(0.25f, 0.5f, 0.75f, 1.0f);
    mScreen->fHooks().fAddAgent(agent.fGetRawPtr());
    fFrame();
    std::vector<std::string> steps;
    for (const std::string& call : D3d::fRecordedCalls())
    {
        for (const char* kind : {"Marker RenderToTexture", "ClearDepthStencilView",
                                 "ClearRenderTargetView set 0.25", "Marker ShadowJob"})
        {
            if (call.find(kind) != std::string::npos)
            {
                steps.push_back(kind);
            }
        }
    }
    // Depth cleared before the first pass, colour before the second, all before the shadows.
    ASSERT_GE(steps.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(steps.begin(), steps.begin() + 4),
              (std::vector<std::string>{"Marker RenderToTexture", "ClearDepthStencilView",
                                        "ClearRenderTargetView set 0.25", "Marker ShadowJob"}));
    EXPECT_EQ(agent->mGathered, 1u);
    {
        const tScopedDevVar agents("Renderer_Settings_RenderRttAgents", "false");
        fFrame();
        EXPECT_EQ(agent->mGathered, 1u);
    }
    // On its own: a frame of its own around it.
    D3d::fClearRecordedCalls();
    mScreen->fHooks().fRenderAgent(*agent);
    EXPECT_EQ(agent->mGathered, 2u);
    EXPECT_EQ(fCalls("Present").size(), 1u);
    EXPECT_EQ(fCalls("immediate.Flush").size(), 1u);
    EXPECT_TRUE(mScreen->fHooks().fRemoveAgent(agent.fGetRawPtr()));
    EXPECT_FALSE(mScreen->fHooks().fRemoveAgent(agent.fGetRawPtr()));
}

// A material whose instances blend into the G-buffer from a list of their own.
class tBlendingIntoGBuffer final : public tMaterial
{
public:
    tBlendingIntoGBuffer() { mRenderState.mFlags = tRenderState::cColorWrites | tRenderState::cBlendOwnList; }
    bool fIsLit() const noexcept override { return true; }
};

// Hands every viewport one record of each material.
class tMaterialScene final : public tRenderScene
{
public:
    void fUpdateEyeGroups(const Math::tVec3f&) override {}
    void fPrepareForCamera(const tCamera&) override {}
    void fAddVisibleRenderables(const tViewport&, tRenderableLists& lists) override
    {
        for (const tRefCounterPtr<tRenderBatch>& batch : mBatches)
        {
            tRenderRecord record;
            record.mBatch = batch;
            lists.fAddInstance(record);
        }
    }
    std::vector<tRefCounterPtr<tRenderBatch>> mBatches;
};

TEST_F(ScreenFrame, DeferredShadingDrawsTheGBufferThenLightsEachViewport)
{
    // The default screen has no lighting objects: it draws forward.
    EXPECT_FALSE(mScreen->fDeferredShadingActive());
    EXPECT_EQ(mScreen->fDeferred().fGBuffer(), nullptr);

    tPlacedMaterialFile file(fCompileEngineMaterial("deferredshading.mtlml"));
    ASSERT_EQ(file.fResult(), lip::tLoadResult::cOk);
    tMaterialScene scene;
    tRefCounterPtr<tBlendingIntoGBuffer> blending(new tBlendingIntoGBuffer);
    tRefCounterPtr<tTestShadingMaterial> unlit(new tTestShadingMaterial);
    unlit->mRenderState.mFlags = tRenderState::cColorWrites;
    for (tMaterial* material :
         {static_cast<tMaterial*>(blending.fGetRawPtr()), static_cast<tMaterial*>(unlit.fGetRawPtr())})
    {
        tRenderBatchDesc desc;
        desc.mState = &material->mRenderState;
        desc.mMaterial = material;
        desc.mVertexCount = static_cast<u32>(scene.mBatches.size()) + 1;
        scene.mBatches.push_back(tRenderBatch::fFindOrCreate(desc));
    }
    tScreenCreateOpts options;
    options.mWidth = 1280;
    options.mHeight = 720;
    options.mShadowResolution = 4;
    tScreenPtr screen(new tScreen(mDevice.fGetRawPtr(), &scene, options));
    screen->fSetViewportCount(2);
    screen->fViewport(0)->fSetRect(fRect(0.0f, 0.5f));
    screen->fViewport(1)->fSetRect(fRect(0.5f, 1.0f));
    screen->fDeferred().fCreateResources(&file.fFile());
    ASSERT_TRUE(screen->fDeferredShadingActive());
    // Two surfaces of the scene set's size over its depth target.
    tRenderToTexture* const gBuffer = screen->fDeferred().fGBuffer();
    ASSERT_EQ(gBuffer->fColorTargetCount(), 2u);
    EXPECT_EQ(gBuffer->fWidth(), 1280u);
    EXPECT_EQ(gBuffer->fDepthTarget(), screen->fOutput().fDepthTarget());

    const tScopedDevVar off("Renderer_Settings_EnableMultithreading", "false");
    D3d::fClearRecordedCalls();
    screen->fRender({});
    std::vector<std::string> marks;
    for (const std::string& call : D3d::fRecordedCalls())
    {
        if (call.find(".Marker ") != std::string::npos)
        {
            marks.push_back(call.substr(call.find(".Marker ") + 8));
        }
    }
    // The G-buffer pass (5 without a depth prepass) with the blending list's two surfaces, then
    // per viewport the light pass and the lists drawn over its result, then the alpha passes.
    EXPECT_EQ(marks, (std::vector<std::string>{"ShadowJob",      "PreLightingJob", "World 0 pass 5",
                                               "World 0 pass 6", "World 0 pass 7", "World 1 pass 5",
                                               "World 1 pass 6", "World 1 pass 7", "Lighting 0",
                                               "Lit 0 pass 9",   "Lit 0 pass 0",   "Lighting 1",
                                               "Lit 1 pass 9",   "Lit 1 pass 0",   "Alpha 0 pass 0",
                                               "Alpha 0 pass 3", "Alpha 0 pass 0", "Alpha 1 pass 0",
                                               "Alpha 1 pass 3", "Alpha 1 pass 0", "ScreenSpace"}));
    // The unlit instance waits for the lit result in list 4; the blending one is in list 1.
    const tRenderableLists& lists = screen->fViewports().fLists(0).mLists;
    EXPECT_EQ(lists.fList(tRenderableLists::cOwnList).mRecords.fCount(), 1u);
    EXPECT_EQ(lists.fList(tRenderableLists::cBlendOwnList).mRecords.fCount(), 1u);
    EXPECT_EQ(lists.fList(tRenderableLists::cOpaque).mRecords.fCount(), 0u);

    {
        // With a depth prepass the G-buffer pass is 4; with deferred shading off, forward.
        const tScopedDevVar prepass("Renderer_Settings_RenderWorldDepthPrepass", "true");
        D3d::fClearRecordedCalls();
        screen->fRender({});
        EXPECT_EQ(fCalls("immediate.Marker World 0 pass 4").size(), 1u);
        const tScopedDevVar deferred("Renderer_Deferred", "false");
        EXPECT_FALSE(screen->fDeferredShadingActive());
        D3d::fClearRecordedCalls();
        screen->fRender({});
        EXPECT_EQ(fCalls("immediate.Marker World 0 pass 0").size(), 1u);
        EXPECT_TRUE(fCalls("immediate.Marker Lighting").empty());
    }
    // A resize makes the G-buffer again at the new size.
    screen->fOutput().fOnWindowResized(640, 360);
    ASSERT_NE(screen->fDeferred().fGBuffer(), nullptr);
    EXPECT_EQ(screen->fDeferred().fGBuffer()->fWidth(), 640u);
    EXPECT_EQ(screen->fDeferred().fGBuffer()->fDepthTarget(), screen->fOutput().fDepthTarget());
    screen->fShutdown();
    EXPECT_EQ(screen->fDeferred().fGBuffer(), nullptr);
}

// A shadow-casting sun that draws one caster twice into the middle of slice 0.
class tShadowingSun final : public tSceneLight
{
public:
    void fWriteLight(tLightParams&, const Math::tVec3f&) const override {}
    bool fIsDirectional() const override { return true; }
    bool fCastsShadows() const override { return true; }
    tSceneLightInfo fSceneInfo() const override
    {
        tSceneLightInfo info;
        info.mKind = tSceneLightInfo::cDirectional;
        info.mCastsShadows = true;
        info.mColor = Math::tVec3f(1.0f, 1.0f, 1.0f);
        return info;
    }
    void fRenderShadowMaps(tShadowMapRenderer& renderer) override
    {
        ++mRendered;
        renderer.fUnbindShaderInputs();
        for (u32 i = 0; i < 2; ++i)
        {
            renderer.fBeginShadowLayer(i, true, 0.25f, 0.25f, 0.75f, 0.75f);
            tPassContext pass;
            tCameraMatrices matrices;
            renderer.fFillShadowPass(pass, matrices, tCamera());
            mPassKinds.push_back(pass.mPassKind);
            renderer.fDrawShadowCasters(mCasters, pass);
            renderer.fEndShadowLayer();
        }
    }
    tRenderList mCasters;
    u32 mRendered = 0;
    std::vector<u32> mPassKinds;
};

TEST_F(ScreenFrame, TheShadowJobHasTheFramesCastersDrawTheirMaps)
{
    tShadowingSun sun;
    tRefCounterPtr<tTestShadingMaterial> material(new tTestShadingMaterial);
    tRenderBatchDesc desc;
    desc.mState = &material->mRenderState;
    desc.mMaterial = material.fGetRawPtr();
    desc.fSetPrimitives(3, 0);
    tRenderRecord caster;
    caster.mBatch = tRenderBatch::fFindOrCreate(desc);
    sun.mCasters.mRecords.fPushBack(caster);
    mScene.mLights.push_back(&sun);

    const std::vector<std::string> lines = fFrame();
    ASSERT_EQ(mScreen->fShadows().fCasters().fCount(), 1u);
    EXPECT_EQ(sun.mRendered, 1u);
    EXPECT_EQ(sun.mPassKinds, (std::vector<u32>{1, 1})) << "the shadow pass";
    // On the shadow job's context: each layer bound depth only, at the middle of the 4 x 4 map,
    // its depth cleared (whole the first time, its contents unknown). Nothing else is cleared
    // before the layers are drawn.
    const auto steps = []
    {
        std::vector<std::string> found;
        for (const std::string& call : D3d::fRecordedCalls())
        {
            if (call.rfind("deferred0.", 0) != 0)
            {
                continue;
            }
            for (const char* kind : {"Marker ShadowLayer", "ClearDepthStencil", "ClearRenderTarget",
                                     "RSSetViewports", "PSSetShaderResources"})
            {
                if (call.find(kind) != std::string::npos)
                {
                    found.push_back(call.substr(10));
                }
            }
        }
        return found;
    };
    std::vector<std::string> first = steps();
    const auto layer = std::find(first.begin(), first.end(), "Marker ShadowLayer 0");
    ASSERT_NE(layer, first.end());
    EXPECT_TRUE(std::any_of(first.begin(), layer,
                            [](const std::string& step)
                            { return step.rfind("PSSetShaderResources 0 null", 0) == 0; }))
        << "inputs unbound first";
    EXPECT_FALSE(std::any_of(first.begin(), layer,
                             [](const std::string& step) { return step.rfind("Clear", 0) == 0; }))
        << "no set cleared ahead of its pass";
    ASSERT_GE(first.end() - layer, 3);
    EXPECT_EQ(*(layer + 1), "RSSetViewports 1 1,1,2,2,0,1") << "pixels 1 to 3 of 4";
    EXPECT_EQ(*(layer + 2), "ClearDepthStencilView set 3 1 0");
    // Each draw of the casters counts.
    EXPECT_EQ(mScreen->fShadows().fStats().mRuns, 2u);
    EXPECT_EQ(mScreen->fShadows().fStats().mPrimitives[0], 6u);

    // The next frame clears the window alone: nothing outside it was drawn.
    fFrame();
    const std::vector<std::string> second = steps();
    const auto again = std::find(second.begin(), second.end(), "Marker ShadowLayer 0");
    ASSERT_GE(second.end() - again, 3);
    EXPECT_EQ(*(again + 2), "ClearDepthStencilRects set 3 1 0 1,1,3,3");
    EXPECT_EQ(sun.mRendered, 2u);

    {
        const tScopedDevVar off("Renderer_Settings_RenderShadowmaps", "false");
        fFrame();
        EXPECT_EQ(sun.mRendered, 2u) << "shadow maps switched off";
    }
    mScreen->fOptions().mShadowsEnabled = 0;
    fFrame();
    EXPECT_EQ(sun.mRendered, 2u) << "shadows off";
    mScene.mLights.clear();
}

// The frame counts what it drew for the statistics overlay: per viewport, two instances of a
// five-triangle batch (one run, a draw each), a strip of four triangles and a list of seven
// lines; on the screen-space layer a batch of two triangles. Each frame counts afresh.
TEST_F(ScreenFrame, TheWorldAndTheScreenSpaceLayerCountTheirDrawsAndTriangles)
{
    tRefCounterPtr<tTestShadingMaterial> material(new tTestShadingMaterial);
    // Opaque, drawn by the forward world pass.
    material->mRenderState.mFlags = tRenderState::cColorWrites;
    const auto record = [&](u32 primitives, u32 type)
    {
        tRenderBatchDesc desc;
        desc.mState = &material->mRenderState;
        desc.mMaterial = material.fGetRawPtr();
        desc.fSetPrimitives(primitives, type);
        tRenderRecord item;
        item.mBatch = tRenderBatch::fFindOrCreate(desc);
        return item;
    };
    const tRenderRecord quintet = record(5, 0);
    mScene.mRecords = {quintet, quintet, record(4, 1), record(7, 2)};
    for (int frame = 0; frame < 2; ++frame)
    {
        mScreen->fCanvases().fAddScreenSpaceItem(record(2, 0));
        fFrame();
        // Two viewports of 3 runs, 4 draws and 2 x 5 + 4 triangles; the lines are no triangles.
        const tRenderStats& world = mScreen->fWorld().fStats();
        EXPECT_EQ(world.mRuns, 6u) << frame;
        EXPECT_EQ(world.mInstances, 8u) << frame;
        EXPECT_EQ(world.fTriangles(), 28u) << frame;
        EXPECT_EQ(world.mPrimitives[2], 14u) << frame;
        const tRenderStats& screenSpace = mScreen->fCanvases().fScreenSpaceStats();
        EXPECT_EQ(screenSpace.fTriangles(), 2u) << frame;
        EXPECT_EQ(screenSpace.mInstances, 1u) << frame;
        EXPECT_EQ(mScreen->fShadows().fStats(), tRenderStats()) << "nothing casts shadows";
    }
    mScene.mRecords.clear();
}

TEST_F(ScreenFrame, TheFlashUiDrawsInPlaceOfTheScreenSpaceList)
{
    tRefCounterPtr<tTestShadingMaterial> material(new tTestShadingMaterial);
    tRenderBatchDesc desc;
    desc.mState = &material->mRenderState;
    desc.mMaterial = material.fGetRawPtr();
    desc.fSetPrimitives(2, 0);
    tRenderRecord item;
    item.mBatch = tRenderBatch::fFindOrCreate(desc);
    mScreen->fCanvases().fAddScreenSpaceItem(item);
    fFrame();
    EXPECT_EQ(mScreen->fCanvases().fScreenSpaceStats().mRuns, 1u) << "without the UI the list is drawn";

    // The UI's frame brackets the layer; drawn as a group, its movies take the list's place.
    static std::string sEvents;
    static bool sGrouped = false;
    sEvents.clear();
    sGrouped = false;
    tScreenUiHooks hooks;
    hooks.mBeginFrame = [](void*) noexcept { sEvents += "B"; };
    hooks.mGroupRendering = [](void*) noexcept { return sGrouped; };
    hooks.mDraw = [](void*, tScreen&) { sEvents += "D"; };
    hooks.mEndFrame = [](void*, tScreen&) { sEvents += "E"; };
    fSetScreenUiHooks(hooks);
    mScreen->fCanvases().fAddScreenSpaceItem(item);
    fFrame();
    EXPECT_EQ(sEvents, "BE");
    EXPECT_EQ(mScreen->fCanvases().fScreenSpaceStats().mRuns, 1u) << "not grouped: the list is drawn";
    sGrouped = true;
    mScreen->fCanvases().fAddScreenSpaceItem(item);
    fFrame();
    EXPECT_EQ(sEvents, "BEBDE");
    EXPECT_EQ(mScreen->fCanvases().fScreenSpaceStats().mRuns, 0u) << "the UI draws instead of the list";
    EXPECT_EQ(mScreen->fCanvases().fScreenSpaceList().mRecords.fCount(), 0u)
        << "the list is emptied all the same";
    {
        const tScopedDevVar off("Renderer_Settings_RenderScreenSpace", "false");
        fFrame();
    }
    fSetScreenUiHooks(tScreenUiHooks());
    EXPECT_EQ(sEvents, "BEBDEBE") << "a frame without the layer still begins and ends the UI's";
}

TEST_F(ScreenFrame, ScreenSpaceItemsWithoutABatchAreDropped)
{
    mScreen->fCanvases().fAddScreenSpaceItem(tRenderRecord());
    EXPECT_EQ(mScreen->fCanvases().fScreenSpaceList().mRecords.fCount(), 0u);
}
} // namespace
} // namespace Ekr::Gfx
