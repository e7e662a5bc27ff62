#include "platform/gfx/GlDevice.hpp"

#include "platform/gfx/GlBindings.hpp"
#include "platform/gfx/GlContexts.hpp"
#include "platform/gfx/GlTestDevice_test.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Platform
{
namespace D3d11
{
namespace
{
// Position-only triangles in clip space, one constant colour from a constant buffer.
const char* const cVertexBody = R"(
layout(location = EKR_LOCATION_POSITION0) in vec3 aPosition;
void main() { gl_Position = vec4(aPosition, 1.0); }
)";
// The std140 block is a single vec4 and so 16 bytes, the size of mConstants and of the copy in
// fBindTriangles; a larger block needs both changed.
const char* const cPixelBody = R"(
layout(std140, binding = EKR_CB0) uniform tColour { vec4 uColour; };
layout(location = 0) out vec4 oColour;
void main() { oColour = uColour; }
)";

class GlDevice : public tGlTestDevice
{
protected:
    // A failed ASSERT here ends the set-up, and googletest then skips the test body, so tests use
    // these members without checking them again.
    void SetUp() override
    {
        tGlTestDevice::SetUp();
        ASSERT_TRUE(mDevice);
        mVertex = fShader(eShaderStage::cVertex, cVertexBody);
        mPixel = fShader(eShaderStage::cPixel, cPixelBody);
        ASSERT_TRUE(mVertex && mPixel);
        // Three floats from slot 0 at byte 0, advancing per vertex: this is the layout that the
        // 12-byte stride in fBindTriangles has to match.
        const tInputElementDesc element{"POSITION", 0, cFormatR32G32B32Float, 0, 0, cInputPerVertex, 0};
        // The body uses EKR_LOCATION_POSITION0 without defining it, so the preamble goes in front
        // of the text the layout is made from.
        const std::string code = GlBindings::fPreamble(eShaderStage::cVertex) + cVertexBody;
        tInputLayout* layout = nullptr;
        ASSERT_EQ(mDevice->CreateInputLayout(&element, 1, code.data(), code.size(), &layout), cOk);
        mLayout = tRef<tInputLayout>::fAdopt(layout);
        tBufferDesc constants;
        constants.mByteWidth = 16;
        // Dynamic usage with CPU write access is what Direct3D asks of a buffer that is mapped
        // with discard, as fBindTriangles does on each call.
        constants.mUsage = cUsageDynamic;
        constants.mBindFlags = cBindConstantBuffer;
        constants.mCpuAccessFlags = cCpuAccessWrite;
        tBuffer* buffer = nullptr;
        ASSERT_EQ(mDevice->CreateBuffer(constants, nullptr, &buffer), cOk);
        mConstants = tRef<tBuffer>::fAdopt(buffer);
    }

    // Binds the pair, the layout and a vertex buffer of the positions on a context.
    void fBindTriangles(tDeviceContext& context, const std::vector<float>& positions, const float colour[4])
    {
        // Each call makes a new vertex buffer, so vertices bound earlier, or recorded in another
        // list, are not overwritten.
        tBufferDesc desc;
        // Two triangles are 6 vertices of 3 floats: 18 x 4 = 72 bytes.
        desc.mByteWidth = static_cast<std::uint32_t>(positions.size() * sizeof(float));
        desc.mBindFlags = cBindVertexBuffer;
        const tSubresourceData data{positions.data(), 0, 0};
        tBuffer* buffer = nullptr;
        ASSERT_EQ(mDevice->CreateBuffer(desc, &data, &buffer), cOk);
        tMappedSubresource mapped;
        // The map goes through the context passed in, not mContext: a deferred context then
        // records its own copy of the colour, and two lists can use the one buffer with different
        // colours.
        ASSERT_EQ(context.Map(mConstants.fGet(), 0, cMapWriteDiscard, 0, &mapped), cOk);
        std::memcpy(mapped.mData, colour, 16);
        context.Unmap(mConstants.fGet(), 0);
        const std::uint32_t stride = 12;
        const std::uint32_t offset = 0;
        context.IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
        // The binding keeps the buffer from here on; dropping the creating reference leaves its
        // life to the context or to the recorded list.
        buffer->Release();
        context.IASetInputLayout(mLayout.fGet());
        context.IASetPrimitiveTopology(cTopologyTriangleList);
        context.VSSetShader(mVertex.fGet());
        context.PSSetShader(mPixel.fGet());
        tBuffer* constants = mConstants.fGet();
        context.PSSetConstantBuffers(0, 1, &constants);
        // Binds the target without asking for depth. A test that needs depth calls fBindTarget
        // again with true after this helper, because a binding made before it would be replaced.
        fBindTarget(context);
    }

    tRef<tShader> mVertex;
    tRef<tShader> mPixel;
    tRef<tInputLayout> mLayout;
    tRef<tBuffer> mConstants;
};

TEST_F(GlDevice, ClearFillsTheTarget)
{
    // The products are 63.75, 127.5 and 191.25, which round to 64, 128 and 191. Opposite corners
    // are read, so a clear that covered only part of the target would show.
    const float colour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    mContext->ClearRenderTargetView(mTargetView.fGet(), colour);
    // Unorm 8-bit: round(v x 255).
    EXPECT_EQ(fPixel(0, 0), fRgba(64, 128, 191, 255));
    EXPECT_EQ(fPixel(63, 63), fRgba(64, 128, 191, 255));
}

// Rectangle clears touch their pixels alone (right and bottom exclusive, rows from the top), on
// the immediate context and from a deferred list; a later draw's scissor is its own again.
TEST_F(GlDevice, RectangleClearsTouchTheirPixelsAlone)
{
    const float black[4] = {0, 0, 0, 1};
    const float green[4] = {0, 1, 0, 1};
    const float blue[4] = {0, 0, 1, 1};
    mContext->ClearRenderTargetView(mTargetView.fGet(), black);
    // Left, top, right, bottom: the first covers columns 2 to 9 of rows 3 and 4, the second is one
    // column wide and runs down to the last row, 63.
    const tRect rects[2] = {{2, 3, 10, 5}, {40, 50, 41, 64}};
    mContext->ClearRenderTargetRects(mTargetView.fGet(), green, rects, 2);
    tDeviceContext* deferred = nullptr;
    ASSERT_EQ(mDevice->CreateDeferredContext(0, &deferred), cOk);
    const tRect lower{20, 30, 24, 31};
    deferred->ClearRenderTargetRects(mTargetView.fGet(), blue, &lower, 1);
    tCommandList* list = nullptr;
    deferred->FinishCommandList(0, &list);
    // The recording context goes before its list is executed, so the list has to hold all it needs
    // by itself.
    deferred->Release();
    ASSERT_NE(list, nullptr);
    mContext->ExecuteCommandList(list, 0);
    list->Release();
    const std::uint32_t g = fRgba(0, 255, 0, 255);
    const std::uint32_t b = fRgba(0, 0, 255, 255);
    const std::uint32_t k = fRgba(0, 0, 0, 255);
    // Pixels just inside an edge are paired with neighbours just outside: (9, 4) is the last pixel
    // of the first rectangle, while (10, 4) and (9, 5) lie on its exclusive right and bottom
    // edges.
    const struct
    {
        std::uint32_t mX, mY, mPixel;
    } cases[] = {{2, 3, g},   {9, 4, g},   {10, 4, k},  {9, 5, k},   {1, 3, k},   {2, 2, k},   {40, 50, g},
                 {40, 63, g}, {41, 50, k}, {39, 63, k}, {20, 30, b}, {23, 30, b}, {24, 30, k}, {20, 31, k}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(fPixel(c.mX, c.mY), c.mPixel) << c.mX << "," << c.mY;
    }

    // Depth: cleared near everywhere but in a rectangle, where a draw halfway in passes.
    mContext->ClearDepthStencilView(mDepthView.fGet(), cClearDepth, 0.0f, 0);
    // With Direct3D's default less-than test, depth 0.5 passes against the 1 inside this rectangle
    // and fails against the 0 around it, so the red pixels trace the rectangle that was cleared.
    const tRect window{8, 8, 16, 12};
    mContext->ClearDepthStencilRects(mDepthView.fGet(), cClearDepth, 1.0f, 0, &window, 1);
    mContext->ClearRenderTargetView(mTargetView.fGet(), black);
    const float red[4] = {1, 0, 0, 1};
    fBindTriangles(*mContext, {-1, -1, 0.5f, -1, 1, 0.5f, 1, 1, 0.5f, -1, -1, 0.5f, 1, 1, 0.5f, 1, -1, 0.5f},
                   red);
    // Comes after fBindTriangles, which bound the target alone; without the depth view the draw
    // would cover the whole target.
    fBindTarget(*mContext, true);
    mContext->Draw(6, 0);
    EXPECT_EQ(fPixel(8, 8), fRgba(255, 0, 0, 255));
    EXPECT_EQ(fPixel(15, 11), fRgba(255, 0, 0, 255));
    // Column 16 and row 12 are the exclusive edges, so both pixels keep the black clear.
    EXPECT_EQ(fPixel(16, 11), k);
    EXPECT_EQ(fPixel(8, 12), k);
    EXPECT_EQ(fPixel(40, 40), k);
}

// A clear repeated with nothing written in between may be skipped; whatever wrote the target
// in between, the second clear still leaves the clear colour (and depth) behind.
TEST_F(GlDevice, AClearAfterAnyWriteClearsAgain)
{
    const float red[4] = {1, 0, 0, 1};
    const float blue[4] = {0, 0, 1, 1};
    const std::uint32_t r = fRgba(255, 0, 0, 255);
    const std::vector<float> whole = {-1, -1, 0.5f, -1, 1, 0.5f, 1, 1,  0.5f,
                                      -1, -1, 0.5f, 1,  1, 0.5f, 1, -1, 0.5f};
    // Every byte 0x40 gives the pixel (64, 64, 64, 64), which cannot be mistaken for the red
    // clear, so the update and the copy are both visible.
    const std::vector<std::uint8_t> texels(cSize * cSize * 4, 0x40);
    tTexture2DDesc desc;
    desc.mWidth = cSize;
    desc.mHeight = cSize;
    desc.mFormat = cFormatR8G8B8A8Unorm;
    desc.mBindFlags = cBindShaderResource;
    const tSubresourceData data{texels.data(), cSize * 4, 0};
    tTexture2D* made = nullptr;
    ASSERT_EQ(mDevice->CreateTexture2D(desc, &data, &made), cOk);
    const tRef<tTexture2D> source = tRef<tTexture2D>::fAdopt(made);
    // Each entry writes the target by a different route, and each route has to invalidate the
    // clear that the texture remembers. A new way of writing textures belongs in this table.
    const struct
    {
        const char* mName;
        std::function<void()> mWrite;
    } writes[] = {
        {"draw",
         [&]
         {
             fBindTriangles(*mContext, whole, blue);
             mContext->Draw(6, 0);
         }},
        {"rectangle clear",
         [&]
         {
             // Covers every pixel, yet goes through the rectangle call, so it must count as a
             // write and not as a remembered whole clear.
             const tRect all{0, 0, static_cast<std::int32_t>(cSize), static_cast<std::int32_t>(cSize)};
             mContext->ClearRenderTargetRects(mTargetView.fGet(), blue, &all, 1);
         }},
        {"update",
         [&] { mContext->UpdateSubresource(mTarget.fGet(), 0, nullptr, texels.data(), cSize * 4, 0); }},
        {"copy", [&] { mContext->CopyResource(mTarget.fGet(), source.fGet()); }},
    };
    for (const auto& write : writes)
    {
        SCOPED_TRACE(write.mName);
        mContext->ClearRenderTargetView(mTargetView.fGet(), red);
        // Repeats the clear at once, so the skipping path is the one in force when the write below
        // happens.
        mContext->ClearRenderTargetView(mTargetView.fGet(), red);
        EXPECT_EQ(fPixel(30, 30), r);
        write.mWrite();
        // Shows that the write landed; otherwise the target would still be red and the last check
        // would pass even if the final clear had been skipped.
        EXPECT_NE(fPixel(30, 30), r) << "written";
        mContext->ClearRenderTargetView(mTargetView.fGet(), red);
        EXPECT_EQ(fPixel(30, 30), r);
    }

    // Depth: a draw that writes depth 0.5 is followed by a clear to 1, after which a draw at
    // 0.75 passes again.
    mContext->ClearDepthStencilView(mDepthView.fGet(), cClearDepth, 1.0f, 0);
    fBindTriangles(*mContext, whole, blue);
    fBindTarget(*mContext, true);
    mContext->Draw(6, 0);
    // Same values as the clear before the draw. Were it skipped, depth would stay at 0.5, the draw
    // at 0.75 would fail its test and the pixel would remain red.
    mContext->ClearDepthStencilView(mDepthView.fGet(), cClearDepth, 1.0f, 0);
    mContext->ClearRenderTargetView(mTargetView.fGet(), red);
    std::vector<float> farther = whole;
    // Positions are x, y, z triples, so indices 2, 5, 8 and so on are the depths.
    for (std::size_t i = 2; i < farther.size(); i += 3)
    {
        farther[i] = 0.75f;
    }
    fBindTriangles(*mContext, farther, blue);
    fBindTarget(*mContext, true);
    mContext->Draw(6, 0);
    EXPECT_EQ(fPixel(30, 30), fRgba(0, 0, 255, 255));
}

TEST_F(GlDevice, RowZeroIsTheTopAndClockwiseFacesTheViewer)
{
    const float black[4] = {0, 0, 0, 1};
    mContext->ClearRenderTargetView(mTargetView.fGet(), black);
    const float red[4] = {1, 0, 0, 1};
    // The upper half of the target (clip y > 0), wound clockwise as seen on the target: drawn
    // with back faces culled (Direct3D's default state) only when clockwise faces are front.
    fBindTriangles(*mContext, {-1, 0, 0, -1, 1, 0, 1, 1, 0, -1, 0, 0, 1, 1, 0, 1, 0, 0}, red);
    // Clip y from 0 to 1 lands on rows 0 to 31, so row 10 is inside and row 50 outside; a flipped
    // target would swap the two results.
    mContext->Draw(6, 0);
    EXPECT_EQ(fPixel(10, 10), fRgba(255, 0, 0, 255)) << "top rows";
    EXPECT_EQ(fPixel(10, 50), fRgba(0, 0, 0, 255)) << "bottom rows";

    // The same triangles wound the other way are culled.
    mContext->ClearRenderTargetView(mTargetView.fGet(), black);
    // The last two vertices of each triangle have changed places, which reverses the winding but
    // covers the same pixels.
    fBindTriangles(*mContext, {-1, 0, 0, 1, 1, 0, -1, 1, 0, -1, 0, 0, 1, 0, 0, 1, 1, 0}, red);
    mContext->Draw(6, 0);
    EXPECT_EQ(fPixel(10, 10), fRgba(0, 0, 0, 255));
}

// On the software rasteriser a sampler of the anisotropic filter filters trilinearly (its
// anisotropic filter's work grows with the footprint past all bounds): a footprint of 16 texels
// across by 1 down picks the level of its larger side, 4, where a 16-fold anisotropic filter
// would take level 0. Each level of the 64 x 64 texture is one colour, its red 40 per level.
TEST_F(GlDevice, AnAnisotropicSamplerFiltersTrilinearlyOnTheSoftwareRasteriser)
{
    // The full chain for a side of 64: 64, 32, 16, 8, 4, 2, 1.
    constexpr std::uint32_t cLevels = 7;
    std::vector<std::vector<std::uint32_t>> levels;
    std::vector<tSubresourceData> data;
    for (std::uint32_t level = 0; level < cLevels; ++level)
    {
        const std::uint32_t side = cSize >> level;
        // Red runs from 0 to 240 and so fits 8 bits at every level; level 4 has 160.
        levels.emplace_back(side * side, fRgba(40 * level, 0, 0, 255));
        // The pointer stays good while the outer vector grows, since growing moves the inner
        // vectors and a moved vector keeps its heap block.
        data.push_back({levels.back().data(), side * 4, 0});
    }
    tTexture2DDesc desc;
    desc.mWidth = cSize;
    desc.mHeight = cSize;
    desc.mMipLevels = cLevels;
    desc.mFormat = cFormatR8G8B8A8Unorm;
    desc.mBindFlags = cBindShaderResource;
    tTexture2D* texture = nullptr;
    ASSERT_EQ(mDevice->CreateTexture2D(desc, data.data(), &texture), cOk);
    const tRef<tTexture2D> owned = tRef<tTexture2D>::fAdopt(texture);
    tShaderResourceView* view = nullptr;
    ASSERT_EQ(mDevice->CreateShaderResourceView(texture, nullptr, &view), cOk);
    const tRef<tShaderResourceView> ownedView = tRef<tShaderResourceView>::fAdopt(view);
    tSamplerDesc filter;
    filter.mFilter = cFilterAnisotropic;
    filter.mMaxAnisotropy = 16;
    // Coordinates run far past 1 (u reaches almost 16 at the right edge), so both axes wrap to
    // keep the footprint the same everywhere.
    filter.mAddressU = cAddressWrap;
    filter.mAddressV = cAddressWrap;
    tSamplerState* sampler = nullptr;
    ASSERT_EQ(mDevice->CreateSamplerState(filter, &sampler), cOk);
    const tRef<tSamplerState> ownedSampler = tRef<tSamplerState>::fAdopt(sampler);
    // One pixel to the right adds 16/64 to u, which is 16 texels of level 0; one pixel down adds
    // 1/64 to v, a single texel. The larger side gives log2(16) = 4.
    const tRef<tShader> pixel = fShader(eShaderStage::cPixel, R"(
layout(binding = EKR_TEX0) uniform sampler2D gSource;
layout(location = 0) out vec4 oColour;
void main() { oColour = texture(gSource, gl_FragCoord.xy * vec2(16.0 / 64.0, 1.0 / 64.0)); }
)");
    ASSERT_TRUE(pixel);
    const float black[4] = {0, 0, 0, 1};
    fBindTriangles(*mContext, {-1, -1, 0, -1, 1, 0, 1, 1, 0, -1, -1, 0, 1, 1, 0, 1, -1, 0}, black);
    // Replaces the constant-colour shader that fBindTriangles has just bound, so it cannot be
    // moved above that call.
    mContext->PSSetShader(pixel.fGet());
    mContext->PSSetShaderResources(0, 1, &view);
    mContext->PSSetSamplers(0, 1, &sampler);
    tRasterizerDesc both;
    both.mCullMode = cCullNone;
    tRasterizerState* rasterizer = nullptr;
    ASSERT_EQ(mDevice->CreateRasterizerState(both, &rasterizer), cOk);
    mContext->RSSetState(rasterizer);
    rasterizer->Release();
    mContext->Draw(6, 0);
    // Red is the low byte of a pixel. The tolerance accepts 148 to 172, well short of level 3 at
    // 120 and level 5 at 200.
    const std::uint32_t red = fPixel(32, 32) & 0xFF;
    EXPECT_NEAR(static_cast<double>(red), 160.0, 12.0) << "the level sampled, by its red";
}

// A swap chain's buffers take a new size once the callers let go of their views, also after a
// view was drawn into (the context keeps the framebuffer it drew through, with the view, for
// itself); a view the caller still holds keeps the old buffers.
TEST_F(GlDevice, TheSwapChainResizesOnceTheCallersLetGoOfTheBuffer)
{
    const tRef<tFactory> factory = tRef<tFactory>::fAdopt(new tFactory);
    tSwapChainDesc desc;
    desc.mBufferDesc.mWidth = 32;
    desc.mBufferDesc.mHeight = 16;
    desc.mBufferCount = 2;
    tSwapChain* made = nullptr;
    ASSERT_EQ(factory->CreateSwapChain(mDevice.fGet(), desc, &made), cOk);
    const tRef<tSwapChain> chain = tRef<tSwapChain>::fAdopt(made);
    // Returns a view as the caller's only hold on buffer 0: the reference from GetBuffer is
    // released before the lambda returns.
    const auto view = [&]
    {
        tTexture2D* buffer = nullptr;
        EXPECT_EQ(chain->GetBuffer(0, &buffer), cOk);
        tRenderTargetView* made = nullptr;
        EXPECT_EQ(mDevice->CreateRenderTargetView(buffer, nullptr, &made), cOk);
        buffer->Release();
        return tRef<tRenderTargetView>::fAdopt(made);
    };
    {
        const tRef<tRenderTargetView> drawn = view();
        const float red[4] = {1, 0, 0, 1};
        fBindTriangles(*mContext, {-1, -1, 0, -1, 1, 0, 1, 1, 0}, red);
        tRenderTargetView* target = drawn.fGet();
        // Puts the swap chain's buffer in place of the fixture's target that fBindTriangles bound.
        mContext->OMSetRenderTargets(1, &target, nullptr);
        mContext->Draw(3, 0);
        // The bound state holds the view too, so it is unbound here; the block's end then drops
        // the caller's reference before the resize.
        mContext->OMSetRenderTargets(0, nullptr, nullptr);
    }
    EXPECT_EQ(chain->ResizeBuffers(2, 48, 24, 0, 0), cOk);
    tSwapChainDesc after;
    chain->GetDesc(&after);
    EXPECT_EQ(after.mBufferDesc.mWidth, 48u);
    EXPECT_EQ(after.mBufferDesc.mHeight, 24u);

    // Stays alive across the next resize, which must fail and leave the size at 48 x 24.
    const tRef<tRenderTargetView> held = view();
    EXPECT_EQ(chain->ResizeBuffers(2, 64, 32, 0, 0), cFail);
    chain->GetDesc(&after);
    EXPECT_EQ(after.mBufferDesc.mWidth, 48u);
}

TEST_F(GlDevice, AFailedCompileGivesNoShaderAndLogsTheInfoLog)
{
    const std::string text =
        GlBindings::fPreamble(eShaderStage::cPixel) + "void main() { undefinedCall(); }\n";
    tShader* shader = nullptr;
    EXPECT_NE(mDevice->CreatePixelShader(text.data(), text.size(), &shader), cOk);
    EXPECT_EQ(shader, nullptr);
    // Fatal on purpose: back() on an empty vector is undefined.
    ASSERT_FALSE(fLoggedLines().empty());
    EXPECT_NE(fLoggedLines().back().find("pixel shader failed to build"), std::string::npos);
    // The compiler's message names the unknown function, so finding it shows that the info log
    // itself was logged and not just a general failure.
    EXPECT_NE(fLoggedLines().back().find("undefinedCall"), std::string::npos) << fLoggedLines().back();
}

TEST_F(GlDevice, ShadersCompileOnOtherThreads)
{
    tShader* made = nullptr;
    // Off the GL thread the device has to compile through its shared context; the draw below then
    // uses the program on the GL thread's own context.
    std::thread worker(
        [&]
        {
            const std::string text = GlBindings::fPreamble(eShaderStage::cPixel) + cPixelBody;
            mDevice->CreatePixelShader(text.data(), text.size(), &made);
        });
    // The join makes the worker's write to made visible here, so no lock is needed.
    worker.join();
    ASSERT_NE(made, nullptr);
    const float black[4] = {0, 0, 0, 1};
    mContext->ClearRenderTargetView(mTargetView.fGet(), black);
    const float green[4] = {0, 1, 0, 1};
    fBindTriangles(*mContext, {-1, -1, 0, -1, 1, 0, 1, 1, 0}, green);
    mContext->PSSetShader(made);
    made->Release();
    mContext->Draw(3, 0);
    // The triangle fills the half of the target above the diagonal from bottom left to top right;
    // (2, 30) lies well within it, as 2 + 30 is less than 64.
    EXPECT_EQ(fPixel(2, 30), fRgba(0, 255, 0, 255));
}

TEST_F(GlDevice, DeferredListsReplayOnTheImmediateContext)
{
    const float black[4] = {0, 0, 0, 1};
    const float blue[4] = {0, 0, 1, 1};
    const float red[4] = {1, 0, 0, 1};
    mContext->ClearRenderTargetView(mTargetView.fGet(), black);
    // Each worker fills one half; its constant buffer is mapped with discard on its own list.
    tCommandList* lists[2] = {};
    std::thread workers[2];
    for (int i = 0; i < 2; ++i)
    {
        // The index is captured by value because the loop goes on changing it; each worker writes
        // only its own slot of lists, so the slots need no lock.
        workers[i] = std::thread(
            [&, i]
            {
                tDeviceContext* deferred = nullptr;
                ASSERT_EQ(mDevice->CreateDeferredContext(0, &deferred), cOk);
                // Worker 0 spans clip x from -1 to 0, columns 0 to 31, in blue; worker 1 spans 0
                // to 1, columns 32 to 63, in red.
                const float left = i == 0 ? -1.0f : 0.0f;
                fBindTriangles(
                    *deferred,
                    {left, -1, 0, left, 1, 0, left + 1, 1, 0, left, -1, 0, left + 1, 1, 0, left + 1, -1, 0},
                    i == 0 ? blue : red);
                deferred->Draw(6, 0);
                deferred->FinishCommandList(0, &lists[i]);
                deferred->Release();
            });
    }
    for (std::thread& worker : workers)
    {
        worker.join();
    }
    for (tCommandList*& list : lists)
    {
        // Also catches a worker that stopped early at a failed ASSERT, as its slot is then still
        // null.
        ASSERT_NE(list, nullptr);
        mContext->ExecuteCommandList(list, 0);
        list->Release();
    }
    // Both lists mapped the same constant buffer, so two different colours show that each replay
    // used the bytes recorded with it.
    EXPECT_EQ(fPixel(5, 5), fRgba(0, 0, 255, 255));
    EXPECT_EQ(fPixel(60, 60), fRgba(255, 0, 0, 255));
    EXPECT_FALSE(mContext->fBoundState().mVertex.mShader) << "a list leaves the default state behind";
}
// Contexts on no surface that stand for a window's: a drawable of the test's size, the
// exposures the test adds, and the swaps counted.
class tStandInWindowContexts final : public Gl::tGlContexts
{
public:
    // Takes ownership of working contexts and forwards every context switch to them, so GL really
    // runs; only the window's side is made up.
    explicit tStandInWindowContexts(std::unique_ptr<Gl::tGlContexts> inner) : mInner(std::move(inner)) {}
    void fMakeCurrent() noexcept override { mInner->fMakeCurrent(); }
    bool fIsCurrent() const noexcept override { return mInner->fIsCurrent(); }
    void fMakeSharedCurrent() noexcept override { mInner->fMakeSharedCurrent(); }
    void fReleaseShared() noexcept override { mInner->fReleaseShared(); }
    void fReleaseCurrent() noexcept override { mInner->fReleaseCurrent(); }
    tWindow fWindow() const noexcept override { return mWindow; }
    void fDrawableSize(std::int32_t& width, std::int32_t& height) const noexcept override
    {
        width = mWidth;
        height = mHeight;
    }
    void fSwap(std::uint32_t) noexcept override { ++mSwaps; }
    std::uint32_t fExposures() const noexcept override { return mExposures; }

    std::unique_ptr<Gl::tGlContexts> mInner;
    // Any distinct non-null value serves as a handle here; the address of a member is unique and
    // nothing in this class reads through it.
    tWindow mWindow = reinterpret_cast<tWindow>(&mSwaps);
    std::int32_t mWidth = 64;
    std::int32_t mHeight = 64;
    std::uint32_t mExposures = 0;
    std::uint32_t mSwaps = 0;
};

// A present shows the window something only when there is something new to show: a buffer
// written or cleared since the window last got it, another buffer, a drawable of another size,
// or a window that lost its picture (an exposure). Presenting what the window shows already
// copies and swaps nothing; a whole clear to what the buffer holds already is no change.
TEST_F(GlDevice, APresentOfWhatTheWindowShowsAlreadyShowsNothing)
{
    std::string error;
    std::unique_ptr<Gl::tGlContexts> surfaceless = Gl::fMakeSurfacelessContexts(error);
    ASSERT_TRUE(surfaceless) << error;
    // The device owns the contexts, and this plain pointer is kept to change the size and
    // exposures and to read the swap count. It is valid only while the device lives.
    auto* const window = new tStandInWindowContexts(std::move(surfaceless));
    const tRef<tDevice> device =
        tRef<tDevice>::fAdopt(new Gl::tGlDevice(cLevel11_0, std::unique_ptr<Gl::tGlContexts>(window)));
    const auto buffer = [&]
    {
        tTexture2DDesc desc;
        desc.mWidth = cSize;
        desc.mHeight = cSize;
        desc.mFormat = cFormatR8G8B8A8Unorm;
        desc.mBindFlags = cBindRenderTarget | cBindShaderResource;
        tTexture2D* made = nullptr;
        EXPECT_EQ(device->CreateTexture2D(desc, nullptr, &made), cOk);
        return tRef<tTexture2D>::fAdopt(made);
    };
    const tRef<tTexture2D> back = buffer();
    const tRef<tTexture2D> other = buffer();
    tRenderTargetView* made = nullptr;
    ASSERT_EQ(device->CreateRenderTargetView(back.fGet(), nullptr, &made), cOk);
    const tRef<tRenderTargetView> view = tRef<tRenderTargetView>::fAdopt(made);
    tDeviceContext* immediate = nullptr;
    device->GetImmediateContext(&immediate);
    const tRef<tDeviceContext> context = tRef<tDeviceContext>::fAdopt(immediate);
    const float red[4] = {1, 0, 0, 1};
    const tRect corner{0, 0, 8, 8};
    // The order matters: each step is judged against what the earlier ones left in the window. The
    // rectangle clear writes the red already there and still swaps, because a write gives the
    // buffer a new content stamp whatever its values.
    const struct
    {
        const char* mStep;
        std::function<void()> mBefore;
        tTexture2D* mBuffer;
        bool mSwaps;
    } steps[] = {
        {"the first present", [] {}, back.fGet(), true},
        {"nothing drawn", [] {}, back.fGet(), false},
        {"nothing drawn again", [] {}, back.fGet(), false},
        {"a whole clear", [&] { context->ClearRenderTargetView(view.fGet(), red); }, back.fGet(), true},
        {"the same whole clear", [&] { context->ClearRenderTargetView(view.fGet(), red); }, back.fGet(),
         false},
        {"a rectangle cleared", [&] { context->ClearRenderTargetRects(view.fGet(), red, &corner, 1); },
         back.fGet(), true},
        {"another buffer", [] {}, other.fGet(), true},
        {"the first buffer again", [] {}, back.fGet(), true},
        {"a larger drawable", [&] { window->mWidth = 80; }, back.fGet(), true},
        {"an exposure", [&] { ++window->mExposures; }, back.fGet(), true},
        {"nothing new since", [] {}, back.fGet(), false},
    };
    for (const auto& step : steps)
    {
        step.mBefore();
        // The count only grows, so the difference is this step's swaps alone: 0 or 1.
        const std::uint32_t before = window->mSwaps;
        EXPECT_EQ(device->fPresent(step.mBuffer, window->mWindow, 0), cOk) << step.mStep;
        EXPECT_EQ(window->mSwaps - before, step.mSwaps ? 1u : 0u) << step.mStep;
    }
    // The context's bindings and kept framebuffer hold objects that in turn hold the device;
    // letting go of them here lets the device be destroyed when the test's references end.
    context->ClearState();
}
} // namespace
} // namespace D3d11
} // namespace Platform
