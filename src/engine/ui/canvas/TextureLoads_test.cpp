// Canvases that load their textures from the depot: the textured quad at once or in the
// background, and the asynchronous quad that makes its child when its texture is in. Textures
// are small RGBA files written below the fixture's data folder.

#include "engine/ui/canvas/tAsyncTexturedQuad.hpp"
#include "engine/ui/canvas/tTexturedQuad.hpp"

#include "engine/gfx/device/tDeviceFileTest_test.hpp"
#include "engine/gfx/device/tRecordingDeviceTest_test.hpp"
#include "engine/gfx/drawing/tDefaultAllocators.hpp"
#include "engine/gfx/textures/TextureFixtures_test.hpp"
#include "engine/gfx/textures/tTextureFile.hpp"
#include "engine/script/tScriptFunction.hpp"
#include "engine/script/tScriptVm.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Ekr::Gui
{
namespace
{
class TextureLoads : public Gfx::tDeviceFileTest<Gfx::tRecordingDeviceTest>
{
protected:
    void SetUp() override
    {
        tDeviceFileTest::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        Gfx::fRegisterTextureFileClasses();
        mAllocators.fCreateAllocators(*mDevice, Gfx::tDefaultAllocatorSizes());
        mAllocators.mResourceDepot = mDepot.get();
        tScriptVm::fInstance().fReset();
    }
    void TearDown() override
    {
        tScriptVm::fInstance().fReset();
        mAllocators.mResourceDepot = nullptr;
        mAllocators.fDestroyAllocators();
        tDeviceFileTest::TearDown();
    }

    // An RGBA texture file of that size below the data folder, under its compiled name.
    void fWriteTexture(const std::string& name, u32 width, u32 height)
    {
        fWriteRaw("data/" + name + "b", Gfx::fFlatTextureFile(width, height));
    }
    // Pumps the depot until no load waits in its queues.
    void fPump()
    {
        ASSERT_TRUE(fEventually(
            [&]
            {
                mDepot->fUpdateLoads();
                return mDepot->fQueuedCount() == 0;
            }));
    }
    static std::vector<f32> fRect(const tCanvas& canvas)
    {
        const Math::tRect& r = canvas.fLocalRect();
        return {r.mTop, r.mLeft, r.mBottom, r.mRight};
    }

    Gfx::tDefaultAllocators mAllocators;
};

TEST_F(TextureLoads, ATexturedQuadTakesItsTextureAtOnceOrWhenItHasLoaded)
{
    fWriteTexture("wide.png", 32, 16);
    fWriteTexture("long.png", 64, 8);
    fWriteTexture("other.png", 4, 4);
    tTexturedQuad quad(mAllocators);
    quad.fSetTexturePath("wide.png");
    EXPECT_EQ(quad.fTextureDimensions(), Math::tVec2f(32.0f, 16.0f)) << "waited for the load";
    EXPECT_EQ(fRect(quad), (std::vector<f32>{0.0f, 0.0f, 16.0f, 32.0f}));
    EXPECT_FALSE(quad.fMaterial()->mColorMap.fIsNull());
    // Held here, the texture stays loaded once the quad shows another.
    const tResourcePtr wide = mDepot->fQuery({Rtti::FixedId::tTextureFile, tFilePathPtr("wide.pngb")});
    ASSERT_TRUE(wide && wide->fIsLoaded());
    quad.fSetPivot(Math::tVec2f(8.0f, 4.0f));
    EXPECT_EQ(fRect(quad), (std::vector<f32>{-4.0f, -8.0f, 12.0f, 24.0f}));

    quad.fSetTextureAsync("long.png", 3);
    quad.fSetTextureAsync("", 1);
    EXPECT_FALSE(quad.fHasPendingTexture()) << "an unknown behaviour or no path starts nothing";

    // Centred once in; until then the old texture stays.
    quad.fSetTextureAsync("long.png", tTexturedQuad::cAsyncRectFromTextureCentred);
    EXPECT_TRUE(quad.fHasPendingTexture());
    EXPECT_EQ(quad.fTextureDimensions(), Math::tVec2f(32.0f, 16.0f));
    fPump();
    EXPECT_FALSE(quad.fHasPendingTexture());
    EXPECT_EQ(quad.fTextureDimensions(), Math::tVec2f(64.0f, 8.0f));
    EXPECT_EQ(fRect(quad), (std::vector<f32>{-4.0f, -32.0f, 4.0f, 32.0f}));

    // A texture already in is applied during the call, the rectangle kept.
    quad.fSetTextureAsync("wide.png", tTexturedQuad::cAsyncKeepRect);
    EXPECT_FALSE(quad.fHasPendingTexture());
    EXPECT_EQ(quad.fTextureDimensions(), Math::tVec2f(32.0f, 16.0f));
    EXPECT_EQ(fRect(quad), (std::vector<f32>{-4.0f, -32.0f, 4.0f, 32.0f}));

    // A later request replaces a pending one, whose completion is then ignored.
    quad.fSetTextureAsync("other.png", tTexturedQuad::cAsyncRectFromTexture);
    quad.fSetTextureAsync("long.png", tTexturedQuad::cAsyncRectFromTexture);
    fPump();
    EXPECT_EQ(quad.fTextureDimensions(), Math::tVec2f(64.0f, 8.0f));
    EXPECT_EQ(fRect(quad), (std::vector<f32>{0.0f, 0.0f, 8.0f, 64.0f}));

    // A texture that fails to load leaves the quad as it was.
    quad.fSetTextureAsync("missing.png", tTexturedQuad::cAsyncRectFromTexture);
    fPump();
    EXPECT_FALSE(quad.fHasPendingTexture());
    EXPECT_EQ(quad.fTextureDimensions(), Math::tVec2f(64.0f, 8.0f));
    EXPECT_EQ(fRect(quad), (std::vector<f32>{0.0f, 0.0f, 8.0f, 64.0f}));

    // A synchronous texture drops a pending one.
    quad.fSetTextureAsync("other.png", tTexturedQuad::cAsyncRectFromTexture);
    quad.fSetTexturePath("wide.png");
    fPump();
    EXPECT_EQ(quad.fTextureDimensions(), Math::tVec2f(32.0f, 16.0f));
}

TEST_F(TextureLoads, AnAsyncQuadShowsItsTextureInAChildAndTellsScript)
{
    fWriteTexture("a.png", 32, 16);
    fWriteTexture("b.png", 8, 4);
    // "OnLoaded" counts its calls and checks it is given the frame.
    HSQUIRRELVM vm = tScriptVm::fInstance().fVm();
    const std::string source = "::calls <- 0; return function(frame) { ::calls += frame.IsLoaded() ? 1 : 100; }";
    ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(vm, source.c_str(), static_cast<SQInteger>(source.size()), "t", SQTrue)));
    const tScriptObject main(vm, -1);
    sq_pop(vm, 1);
    tAsyncTexturedQuad::fExportScriptInterface(tScriptVm::fInstance());
    tScriptObject closure;
    ASSERT_TRUE(tScriptFunction(vm, tScriptVm::fInstance().fRootTable().fGetObject(), main.fGetObject())
                    .fEvaluate(closure));
    const auto calls = [&]
    {
        const HSQOBJECT value = tScriptVm::fInstance().fRootTable().fGetSlot("calls").fGetObject();
        return value._type == OT_INTEGER ? static_cast<s32>(value._unVal.nInteger) : -1;
    };

    tAsyncTexturedQuad frame(mAllocators);
    frame.fSetOnLoaded(closure);
    EXPECT_EQ(frame.fTextureDimensions(), Math::tVec2f(0.0f, 0.0f));
    frame.fSetTexture("a.png");
    EXPECT_FALSE(frame.fIsLoaded());
    EXPECT_EQ(frame.fChildCount(), 0u);
    frame.fSetTexture("a.png");
    EXPECT_EQ(calls(), 100) << "told at once, nothing shown yet";
    fPump();
    EXPECT_EQ(calls(), 101) << "and again at completion";
    ASSERT_TRUE(frame.fIsLoaded());
    ASSERT_EQ(frame.fChildCount(), 1u);
    const auto* quad = dynamic_cast<const tTexturedQuad*>(frame.fChild(0));
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->fTextureDimensions(), Math::tVec2f(32.0f, 16.0f));
    EXPECT_EQ(frame.fTextureDimensions(), Math::tVec2f(32.0f, 16.0f)) << "the frame's bounds are its child's";

    // A new texture keeps the old child until it is in.
    frame.fSetTexture("b.png");
    EXPECT_EQ(frame.fChildCount(), 1u);
    EXPECT_EQ(frame.fTextureDimensions(), Math::tVec2f(32.0f, 16.0f));
    frame.fBlockForLoad();
    EXPECT_EQ(calls(), 102);
    ASSERT_EQ(frame.fChildCount(), 1u);
    EXPECT_EQ(frame.fTextureDimensions(), Math::tVec2f(8.0f, 4.0f));

    // A texture that fails leaves the one shown.
    frame.fSetTexture("missing.png");
    fPump();
    EXPECT_EQ(calls(), 102);
    EXPECT_TRUE(frame.fIsLoaded());
    EXPECT_FALSE(frame.fPendingTexture());

    frame.fUnload();
    EXPECT_FALSE(frame.fIsLoaded());
    EXPECT_EQ(frame.fChildCount(), 0u);
    EXPECT_EQ(frame.fTextureDimensions(), Math::tVec2f(0.0f, 0.0f));
}
} // namespace
} // namespace Ekr::Gui
