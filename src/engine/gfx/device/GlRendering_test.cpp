// Frames drawn by the renderer's device on the OpenGL back end (Mesa's software rasteriser,
// pinned with its thread count) and read back, against values worked out here; and the same
// draw on the recording back end, whose record shows the order of the calls.

#include "engine/gfx/device/RenderStateApply.hpp"
#include "engine/gfx/device/tDevice.hpp"
#include "engine/gfx/device/tShaderPass.hpp"
#include "engine/gfx/formats/VertexFormats.hpp"
#include "platform/gfx/GlBindings.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Ekr::Gfx
{
namespace
{
namespace D3d = Platform::D3d11;
using D3d::GlBindings::fPreamble;

constexpr u32 cSize = 64;

// Not complete on its own: the preamble put in front has to define the EKR_LOCATION macros. With w
// fixed at 1 the quads are given directly in clip space, so x and y run from -1 to 1 and z is the
// depth.
const char* const cVertexBody = R"(
layout(location = EKR_LOCATION_POSITION0) in vec3 aPosition;
layout(location = EKR_LOCATION_COLOR0) in vec4 aColour;
layout(location = 0) out vec4 vColour;
void main() { gl_Position = vec4(aPosition, 1.0); vColour = aColour; }
)";
// Location 0 of the input has to match the output location of the vertex shader.
const char* const cPixelBody = R"(
layout(location = 0) in vec4 vColour;
layout(location = 0) out vec4 oColour;
void main() { oColour = vColour; }
)";

struct tVertex
{
    f32 mX, mY, mZ;
    u8 mRgba[4];
};
// The vertices are copied as raw bytes, so the struct has to match the vertex format: three
// floats, the colour at offset 12, and a stride of 16.
static_assert(sizeof(tVertex) == 16);

// One depth and one colour for all four corners, so interpolation leaves them constant and a test
// can expect the same value anywhere inside.
struct tQuad
{
    f32 mLeft, mBottom, mRight, mTop, mZ;
    u8 mRgba[4];
};

// The quads of the tests, four vertices each (bottom left, top left, top right, bottom
// right), drawn as two clockwise triangles.
const tQuad cQuads[] = {
    {-1, -1, 1, 1, 0.75f, {255, 0, 0, 255}}, // 0: everything, far, red
    {-1, -1, 0, 1, 0.25f, {0, 255, 0, 255}}, // 1: left half, near, green
    {-1, -1, 1, 1, 0.5f, {255, 0, 0, 128}},  // 2: everything, red at alpha 128/255
    {0, -1, 1, 1, 0.5f, {0, 0, 255, 255}},   // 3: right half, blue
};
constexpr u32 cQuadCount = sizeof(cQuads) / sizeof(cQuads[0]);

// No depth bits, so what is drawn later covers what was drawn before, whatever the depth of the
// quads.
constexpr tRenderState cOpaque{tRenderState::cNoCulling | tRenderState::cColorWrites, 0, 0, 0, 0};
constexpr tRenderState cDepthTested{tRenderState::cNoCulling | tRenderState::cColorWrites |
                                        tRenderState::cDepthTest | tRenderState::cDepthWrites,
                                    0, 0, 0, 0};
constexpr tRenderState cAlphaBlend{
    tRenderState::cNoCulling | tRenderState::cColorWrites | tRenderState::cBlend, 0, 0x32, 0, 0};

// A device with the quads in a vertex and an index buffer, the shader pair, and a 64 x 64
// colour target with a depth target.
class tScene
{
public:
    explicit tScene(D3d::eBackEnd backEnd)
    {
        // The back end is a global setting that takes effect when the device is created. It goes
        // back to recording at once, before the early return, so that it does not leak into
        // devices made later.
        D3d::fSetBackEnd(backEnd);
        mDevice = new tDevice();
        D3d::fSetBackEnd(D3d::eBackEnd::cRecording);
        // Leaves the pass, the targets and the views null; callers have to ask fReady before they
        // draw.
        if (!mDevice->fUsable())
        {
            return;
        }
        std::vector<tVertex> vertices;
        std::vector<u16> indices;
        for (const tQuad& quad : cQuads)
        {
            // Indices count from the start of the shared vertex buffer. Quad 2 begins at vertex 8,
            // so its indices are 8, 9, 10, 8, 10, 11, and they stand at positions 12 to 17 of the
            // index buffer.
            const u16 first = static_cast<u16>(vertices.size());
            const f32 corners[4][2] = {{quad.mLeft, quad.mBottom},
                                       {quad.mLeft, quad.mTop},
                                       {quad.mRight, quad.mTop},
                                       {quad.mRight, quad.mBottom}};
            for (const auto& corner : corners)
            {
                vertices.push_back(tVertex{corner[0],
                                           corner[1],
                                           quad.mZ,
                                           {quad.mRgba[0], quad.mRgba[1], quad.mRgba[2], quad.mRgba[3]}});
            }
            for (const u16 corner : {0, 1, 2, 0, 2, 3})
            {
                indices.push_back(static_cast<u16>(first + corner));
            }
        }
        mVertices.fAllocate(*mDevice, VertexFormats::fPositionColor(), static_cast<u32>(vertices.size()), 0);
        mVertices.fCopyVertices(vertices.data(), static_cast<u32>(vertices.size()), 0);
        mIndices.fAllocate(*mDevice, tIndexFormat::fMake(cIndexStorage16, cPrimitiveTriangleList),
                           static_cast<u32>(indices.size()), cQuadCount * 2, 0, 0);
        mIndices.fCopyIndices(indices.data(), static_cast<u32>(indices.size()), 0);
        // Each stage needs its own preamble. The sources are handed over with their lengths, and
        // both strings live until the pass is built.
        const std::string vertex = fPreamble(D3d::eShaderStage::cVertex) + cVertexBody;
        const std::string pixel = fPreamble(D3d::eShaderStage::cPixel) + cPixelBody;
        mPass.reset(new tShaderPass(*mDevice, vertex.data(), static_cast<u32>(vertex.size()), pixel.data(),
                                    static_cast<u32>(pixel.size())));

        D3d::tTexture2DDesc desc;
        desc.mWidth = cSize;
        desc.mHeight = cSize;
        desc.mFormat = D3d::cFormatR8G8B8A8Unorm;
        desc.mBindFlags = D3d::cBindRenderTarget;
        D3d::tDevice* const d3d = mDevice->fD3DDevice();
        d3d->CreateTexture2D(desc, nullptr, &mTarget);
        d3d->CreateRenderTargetView(mTarget, nullptr, &mTargetView);
        // The description is reused so that the depth target keeps the size of the colour target
        // it is bound with. The format has four bytes a pixel, which fDepth relies on.
        desc.mFormat = D3d::cFormatD32Float;
        desc.mBindFlags = D3d::cBindDepthStencil;
        d3d->CreateTexture2D(desc, nullptr, &mDepth);
        d3d->CreateDepthStencilView(mDepth, nullptr, &mDepthView);
    }
    ~tScene()
    {
        // The views go before the textures they look at. Pointers can be null after an early
        // return of the constructor, and the device is still alive because members are destroyed
        // after this body.
        for (D3d::tObject* object :
             std::initializer_list<D3d::tObject*>{mTargetView, mTarget, mDepthView, mDepth})
        {
            if (object != nullptr)
            {
                object->Release();
            }
        }
    }

    bool fReady() const
    {
        return mDevice->fUsable() && mPass && mPass->fBuildError() == 0 && mTargetView != nullptr;
    }

    // Clears colour and depth on the calling thread's context.
    void fClear(const f32 colour[4])
    {
        D3d::tDeviceContext* const context = mDevice->fContextForThread();
        context->ClearRenderTargetView(mTargetView, colour);
        // 1.0 is the farthest depth, so all the test quads, at 0.75 or nearer, pass against a
        // cleared target.
        context->ClearDepthStencilView(mDepthView, D3d::cClearDepth, 1.0f, 0);
    }

    // Draws `primitives` triangles of a quad on the calling thread's context, binding
    // everything a fresh context lacks.
    void fDraw(u32 quad, const tRenderState& state, u32 primitives = 2)
    {
        D3d::tDeviceContext* const context = mDevice->fContextForThread();
        context->OMSetRenderTargets(1, &mTargetView, mDepthView);
        const D3d::tViewport viewport{0, 0, static_cast<f32>(cSize), static_cast<f32>(cSize), 0, 1};
        context->RSSetViewports(1, &viewport);
        mDevice->fApplyShaderPass(mPass.get(), mVertices.fFormat());
        RenderStateApply::fApplyForPass(*mDevice, state, 2, tRenderState::cFillNone);
        mDevice->fSetVertexStream(&mVertices, 0, 0);
        mDevice->fSetIndexBuffer(mIndices);
        // Each quad owns six indices. The last argument packs the topology into the top byte and
        // the number of triangles below it, so quad 2 with two triangles becomes a draw of 6
        // indices from index 12.
        mIndices.fDraw(*mDevice, quad * 6, u32(cPrimitiveTriangleList) << 24 | primitives);
    }

    std::vector<u8> fPixels() const
    {
        std::vector<u8> bytes;
        u32 pitch = 0;
        // Reads through the immediate context, so the draws of a worker show up only once its
        // command list has been executed.
        mDevice->fImmediateContext()->ReadBack(mTarget, 0, &bytes, &pitch);
        return bytes;
    }
    std::vector<u8> fPixel(u32 x, u32 y) const
    {
        const std::vector<u8> bytes = fPixels();
        // A read that failed or came up short gives an empty pixel, which fNear reports, and
        // nothing is read past the end.
        if (bytes.size() < cSize * cSize * 4)
        {
            return {};
        }
        // Rows are 64 x 4 = 256 bytes apart, so pixel (5, 5) starts at byte (5 x 64 + 5) x 4 =
        // 1300.
        const u8* at = bytes.data() + (y * cSize + x) * 4;
        return std::vector<u8>(at, at + 4);
    }
    f32 fDepth(u32 x, u32 y) const
    {
        std::vector<u8> bytes;
        u32 pitch = 0;
        mDevice->fImmediateContext()->ReadBack(mDepth, 0, &bytes, &pitch);
        // Outside the range of depths, so a failed read cannot pass for a real value.
        f32 depth = -1.0f;
        if (bytes.size() >= cSize * cSize * 4)
        {
            std::memcpy(&depth, bytes.data() + (y * cSize + x) * 4, 4);
        }
        return depth;
    }

    // Declared first and so destroyed last, after the buffers and the pass that were made from it.
    tRefCounterPtr<tDevice> mDevice;
    tGeometryBufferVRam mVertices;
    tIndexBufferVRam mIndices;
    std::unique_ptr<tShaderPass> mPass;
    D3d::tTexture2D* mTarget = nullptr;
    D3d::tRenderTargetView* mTargetView = nullptr;
    D3d::tTexture2D* mDepth = nullptr;
    D3d::tDepthStencilView* mDepthView = nullptr;
};

// Within one step of the expected bytes.
::testing::AssertionResult fNear(const std::vector<u8>& pixel, const std::vector<f32>& expected)
{
    // Also guards the indexing below, as fPixel returns an empty vector when the read fails.
    if (pixel.size() != 4)
    {
        return ::testing::AssertionFailure() << "no pixel";
    }
    for (u32 i = 0; i < 4; ++i)
    {
        if (std::fabs(static_cast<f32>(pixel[i]) - expected[i]) > 1.0f)
        {
            return ::testing::AssertionFailure()
                   << "channel " << i << " is " << u32(pixel[i]) << ", expected " << expected[i];
        }
    }
    return ::testing::AssertionSuccess();
}

class GlRendering : public ::testing::Test
{
protected:
    // Runs once before the first scene, because Mesa has to find these variables when the OpenGL
    // device is created.
    static void SetUpTestSuite()
    {
        // The same rasteriser and the same number of its threads on every machine.
        ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        ::setenv("GALLIUM_DRIVER", "llvmpipe", 1);
        ::setenv("LP_NUM_THREADS", "0", 1);
    }
    void SetUp() override
    {
        D3d::fResetMachine();
        mScene = std::make_unique<tScene>(D3d::eBackEnd::cOpenGL);
        // A fatal failure here keeps the test body from running, so the tests use the scene
        // without checking it.
        ASSERT_TRUE(mScene->fReady()) << "the OpenGL device, its buffers, shaders and targets";
    }
    void TearDown() override
    {
        // The scene has to go before the reset, so that its objects are released while the machine
        // they were made on is still in place.
        mScene.reset();
        D3d::fResetMachine();
    }

    std::unique_ptr<tScene> mScene;
};

TEST_F(GlRendering, ClearAndATriangleFromVertexAndIndexBuffers)
{
    const f32 clear[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    mScene->fClear(clear);
    // Unorm bytes: v x 255.
    EXPECT_TRUE(fNear(mScene->fPixel(0, 0), {51, 102, 153, 255}));
    // The opposite corner, to show that the clear reached the whole target.
    EXPECT_TRUE(fNear(mScene->fPixel(63, 63), {51, 102, 153, 255}));

    // The first triangle of quad 0 is its upper-left half: bottom left, top left, top right.
    mScene->fDraw(0, cOpaque, 1);
    // Row 0 is the top of the picture, so (5, 5) lies inside the upper-left triangle, while (58,
    // 58) near the bottom right keeps the clear colour.
    EXPECT_TRUE(fNear(mScene->fPixel(5, 5), {255, 0, 0, 255}));
    EXPECT_TRUE(fNear(mScene->fPixel(58, 58), {51, 102, 153, 255}));

    // Clockwise front faces: with bit 0 it is drawn when back faces are culled, without it
    // it is culled.
    mScene->fClear(clear);
    mScene->fDraw(0, tRenderState{tRenderState::cColorWrites, 0, 0, 0, 0}, 1);
    EXPECT_TRUE(fNear(mScene->fPixel(5, 5), {51, 102, 153, 255}));
    // No clear is needed in between, since the culled draw left the target untouched. Only the
    // front-face bit differs from the draw before.
    mScene->fDraw(0, tRenderState{tRenderState::cColorWrites | tRenderState::cFrontClockwise, 0, 0, 0, 0}, 1);
    EXPECT_TRUE(fNear(mScene->fPixel(5, 5), {255, 0, 0, 255}));
}

TEST_F(GlRendering, AlphaBlendAtHalfAlpha)
{
    const f32 blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    mScene->fClear(blue);
    mScene->fDraw(2, cAlphaBlend);
    // Blend byte 0x32: source x source alpha + destination x (1 - source alpha), alpha alike.
    const f32 a = 128.0f / 255.0f;
    // With a = 128/255, about 0.502, this gives red 128, blue 127 and alpha about 191.25. The last
    // is no whole number, which is one reason for comparing within a step.
    const std::vector<f32> expected = {255.0f * (1.0f * a + 0.0f * (1.0f - a)), 0.0f,
                                       255.0f * (0.0f * a + 1.0f * (1.0f - a)),
                                       255.0f * (a * a + 1.0f * (1.0f - a))};
    EXPECT_TRUE(fNear(mScene->fPixel(32, 32), expected));
}

TEST_F(GlRendering, DepthTest)
{
    const f32 black[4] = {0, 0, 0, 1};
    mScene->fClear(black);
    // The near left half first, then everything far: the far quad shows on the right only.
    mScene->fDraw(1, cDepthTested);
    // Drawing the far quad last is what proves the test: without it the whole target would end up
    // red. On the left 0.75 loses to the stored 0.25, on the right it beats the cleared 1.0.
    mScene->fDraw(0, cDepthTested);
    EXPECT_TRUE(fNear(mScene->fPixel(10, 32), {0, 255, 0, 255}));
    EXPECT_TRUE(fNear(mScene->fPixel(54, 32), {255, 0, 0, 255}));
    // The z of the quad is stored unchanged. With OpenGL's default range of -1 to 1 it would come
    // out as (0.25 + 1) / 2 = 0.625.
    EXPECT_NEAR(mScene->fDepth(10, 32), 0.25f, 1e-6f) << "depth runs from 0 to 1";
    EXPECT_NEAR(mScene->fDepth(54, 32), 0.75f, 1e-6f);
}

TEST_F(GlRendering, WorkerListsExecutedOnTheMainThreadGiveTheImmediatePixels)
{
    const f32 black[4] = {0, 0, 0, 1};
    mScene->fClear(black);
    mScene->fDraw(1, cOpaque);
    // Quad 3 has full alpha, so blending replaces the background and the right half becomes plain
    // blue. The two draws cover separate halves.
    mScene->fDraw(3, cAlphaBlend);
    const std::vector<u8> immediate = mScene->fPixels();

    mScene->fClear(black);
    // The clear is issued and flushed on the main thread before the workers start; their lists
    // hold only the draws.
    mScene->mDevice->fImmediateContext()->Flush();
    // One slot for each worker, written by that thread alone and read after the joins, so no lock
    // is needed.
    D3d::tCommandList* lists[2] = {};
    std::thread workers[2];
    for (u32 k = 0; k < 2; ++k)
    {
        // k is captured by value because the loop goes on changing it while the thread runs. The
        // rest is captured by reference and outlives the joins.
        workers[k] = std::thread(
            [&, k]
            {
                // Has to come before the draw, since fDraw picks its context by the calling
                // thread.
                mScene->mDevice->fBindWorkerThread(k);
                if (k == 0)
                {
                    mScene->fDraw(1, cOpaque);
                }
                else
                {
                    mScene->fDraw(3, cAlphaBlend);
                }
                // Called on the worker itself: it takes no index and so goes by the thread that
                // calls it.
                lists[k] = mScene->mDevice->fFinishWorkerCommandList();
            });
    }
    // Both are joined before the first assertion that can leave the test, because destroying a
    // thread that is still joinable ends the program.
    for (std::thread& worker : workers)
    {
        worker.join();
    }
    // Executed in the order of the array, whichever worker finished first, so the result matches
    // the immediate draws.
    for (D3d::tCommandList* list : lists)
    {
        ASSERT_NE(list, nullptr);
        mScene->mDevice->fExecuteCommandList(list);
    }
    // Compared byte for byte and not within a step, as the same draws on the same rasteriser
    // should give the same picture.
    EXPECT_EQ(mScene->fPixels(), immediate);
    EXPECT_EQ(mScene->mDevice->fRenderContext(1).mStateInvalid, 1u);
    EXPECT_EQ(mScene->mDevice->fRenderContext(0).mStateInvalid, 1u)
        << "the executed lists reset the main context";
}

TEST(RecordedRendering, CallOrderOfOneDraw)
{
    D3d::fResetMachine();
    {
        // The inner scope destroys the scene before the last reset of the machine.
        tScene scene(D3d::eBackEnd::cRecording);
        ASSERT_TRUE(scene.fReady());
        // Drops the calls made while the scene was built, so the record starts with the draw.
        D3d::fClearRecordedCalls();
        scene.fDraw(2, cAlphaBlend);
        // The Create lines stand among the context calls because the input layout and the state
        // objects are made when the draw first needs them, and this device is new. A second draw
        // with the same state need not give the same list.
        const std::vector<std::string> expected = {
            "immediate.OMSetRenderTargets 1 set depth=set",
            "immediate.RSSetViewports 1 0,0,64,64,0,1",
            "CreateInputLayout 2 POSITION0:6:0:0:0:0 COLOR0:28:0:12:0:0",
            "immediate.IASetInputLayout set",
            "immediate.VSSetShader set",
            "immediate.PSSetShader set",
            "immediate.CSSetShader null",
            "CreateRasterizerState fill=3 cull=1 ccw=0 clip=0 scissor=0 msaa=0 aaline=0",
            "immediate.RSSetState set",
            "CreateBlendState enable=1 src=5 dst=6 op=1 srcA=5 dstA=6 opA=1 mask=15",
            "immediate.OMSetBlendState set none 0xFFFFFFFF",
            "CreateDepthStencilState depth=0 write=0 func=4 stencil=0",
            "immediate.OMSetDepthStencilState set 4294967295",
            "immediate.IASetVertexBuffers 0 set,16,0",
            "immediate.IASetIndexBuffer set 57 0",
            "immediate.IASetPrimitiveTopology 4",
            "immediate.DrawIndexed 6 12 0",
        };
        // Compares the whole list, so a call that is added, dropped or moved fails the test, as
        // does a changed argument.
        EXPECT_EQ(D3d::fRecordedCalls(), expected);
    }
    D3d::fResetMachine();
}
} // namespace
} // namespace Ekr::Gfx
