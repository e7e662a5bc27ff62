/*
 * Draws a Flash player's triangles onto a tile of a render target or, between fBeginDigest and
 * fEndDigest, hashes the same calls without using the device. Both modes take one path:
 * fBeginDrawing sets mDrawing, fSetCut and fDrawTriangles do nothing unless it is set, and
 * fEndDrawing clears it. A real drawing also needs fSetRenderTarget beforehand for its colour view
 * and tile origin. Textures are handed out as small holders around a view, and a draw accepts one
 * only if it is the glyph atlas or is listed in mWrapped. The states and the atlas are each tried
 * once, on first use, and a failure is final.
 */
#include "platform/flash/RendererKit.hpp"

#include "platform/gfx/D3d11.hpp"
#include "platform/gfx/GlBindings.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace Platform::Flash
{
namespace
{
// Display pixels become clip space on the CPU: the shaders only pass the corners on.
const char* const cVertexBody = R"(
layout(location = EKR_LOCATION_POSITION0) in vec2 aPosition;
layout(location = EKR_LOCATION_TEXCOORD0) in vec2 aUv;
layout(location = EKR_LOCATION_COLOR0) in vec4 aColour;
layout(location = 0) out vec2 vUv;
layout(location = 1) out vec4 vColour;
void main()
{
    vUv = aUv;
    vColour = aColour;
    gl_Position = vec4(aPosition, 0.0, 1.0);
}
)";
const char* const cColourBody = R"(
layout(location = 0) in vec2 vUv;
layout(location = 1) in vec4 vColour;
layout(location = 0) out vec4 oColour;
void main() { oColour = vColour; }
)";
// The product lets one shader serve pictures and text: an atlas texel of (1, 1, 1, 0.5) under a
// vertex colour of (1, 0, 0, 1) gives (1, 0, 0, 0.5), the text colour at half coverage.
const char* const cTextureBody = R"(
layout(binding = EKR_TEX0) uniform sampler2D uTexture;
layout(location = 0) in vec2 vUv;
layout(location = 1) in vec4 vColour;
layout(location = 0) out vec4 oColour;
void main() { oColour = vColour * texture(uTexture, vUv); }
)";

// Accepts null, so the destructor can pass objects that were never made, and clears the pointer so
// that a second call does nothing.
template <typename T>
void fRelease(T*& object)
{
    if (object != nullptr)
    {
        object->Release();
        object = nullptr;
    }
}
} // namespace

tRendererKit::~tRendererKit()
{
    // Only the holders are deleted. fWrapTexture takes no reference on a view, so the kit has none
    // to give back here.
    for (tWrapped* wrapped : mWrapped)
    {
        delete wrapped;
    }
    if (mAtlas != nullptr)
    {
        // The atlas view was created by the kit, unlike the wrapped ones, so it is released, and
        // before the holder that carries its pointer goes.
        fRelease(mAtlas->mView);
        delete mAtlas;
    }
    fRelease(mAtlasTexture);
    fRelease(mVertexShader);
    fRelease(mColourShader);
    fRelease(mTextureShader);
    fRelease(mLayout);
    fRelease(mBlend);
    fRelease(mRasterizer);
    fRelease(mCutRasterizer);
    fRelease(mNoDepth);
    fRelease(mSampler);
}

bool tRendererKit::fMakeStates()
{
    using namespace D3d11;
    // Later calls get the first outcome back, so a device that refused a shader is not asked again
    // at each drawing.
    if (mStatesTried)
    {
        return mStatesMade;
    }
    mStatesTried = true;
    // The bodies use EKR_ names they do not define, so the preamble has to come first in the
    // source.
    const std::string vertex = GlBindings::fPreamble(eShaderStage::cVertex) + cVertexBody;
    const std::string colour = GlBindings::fPreamble(eShaderStage::cPixel) + cColourBody;
    const std::string texture = GlBindings::fPreamble(eShaderStage::cPixel) + cTextureBody;
    // The offsets follow tVertex: position at 0, texture coordinates at 8, colour at 16, 32 bytes
    // in all. A change to that struct has to be matched here.
    const tInputElementDesc elements[] = {
        {"POSITION", 0, cFormatR32G32Float, 0, 0, cInputPerVertex, 0},
        {"TEXCOORD", 0, cFormatR32G32Float, 0, 8, cInputPerVertex, 0},
        {"COLOR", 0, cFormatR32G32B32A32Float, 0, 16, cInputPerVertex, 0},
    };
    tBlendDesc blend;
    blend.mRenderTarget[0].mBlendEnable = 1;
    blend.mRenderTarget[0].mSrcBlend = cBlendSrcAlpha;
    blend.mRenderTarget[0].mDestBlend = cBlendInvSrcAlpha;
    // Alpha takes the source whole, not scaled by itself: 0.5 drawn over an opaque 1 gives 0.5 + 1
    // x 0.5 = 1, so an opaque target stays opaque.
    blend.mRenderTarget[0].mSrcBlendAlpha = cBlendOne;
    blend.mRenderTarget[0].mDestBlendAlpha = cBlendInvSrcAlpha;
    tRasterizerDesc rasterizer;
    // Triangles may wind either way, as mirrored shapes do, and are still drawn.
    rasterizer.mCullMode = cCullNone;
    rasterizer.mDepthClipEnable = 0;
    // The two rasterizer states differ in the scissor test alone, so switching the cut on or off
    // changes nothing else.
    tRasterizerDesc cut = rasterizer;
    cut.mScissorEnable = 1;
    tDepthStencilDesc depth;
    depth.mDepthEnable = 0;
    depth.mDepthWriteMask = cDepthWriteZero;
    tSamplerDesc sampler;
    // The chain stops at the first failure. Objects made before it stay in their members until the
    // destructor releases them.
    mStatesMade = mDevice->CreateVertexShader(vertex.data(), vertex.size(), &mVertexShader) == cOk &&
                  mDevice->CreatePixelShader(colour.data(), colour.size(), &mColourShader) == cOk &&
                  mDevice->CreatePixelShader(texture.data(), texture.size(), &mTextureShader) == cOk &&
                  mDevice->CreateInputLayout(elements, 3, vertex.data(), vertex.size(), &mLayout) == cOk &&
                  mDevice->CreateBlendState(blend, &mBlend) == cOk &&
                  mDevice->CreateRasterizerState(rasterizer, &mRasterizer) == cOk &&
                  mDevice->CreateRasterizerState(cut, &mCutRasterizer) == cOk &&
                  mDevice->CreateDepthStencilState(depth, &mNoDepth) == cOk &&
                  mDevice->CreateSamplerState(sampler, &mSampler) == cOk;
    return mStatesMade;
}

// Hashing the tile origin first makes the same drawing at another tile give another digest.
void tRendererKit::fBeginDigest(std::int32_t tileX, std::int32_t tileY) noexcept
{
    mDigesting = true;
    // Calls made before the next fBeginDrawing are then ignored, just as they would be in a real
    // drawing.
    mDrawing = false;
    // FNV-1a's offset basis.
    mDigest = 14695981039346656037ull;
    const std::int32_t tile[2] = {tileX, tileY};
    fDigest(tile, sizeof(tile));
}

std::uint64_t tRendererKit::fEndDigest() noexcept
{
    mDigesting = false;
    // A drawing opened while digesting never checked for a context or a target, so it must not
    // carry on as a real one.
    mDrawing = false;
    return mDigest;
}

void tRendererKit::fDigest(const void* bytes, std::size_t size) noexcept
{
    // FNV-1a's step a word at a time, the tail a byte at a time: each step is a bijection of the
    // digest, so one changed word or byte always changes it, at an eighth of the byte-wise cost
    // over a movie's vertices every frame.
    const auto* byte = static_cast<const std::uint8_t*>(bytes);
    std::size_t i = 0;
    for (; i + sizeof(std::uint64_t) <= size; i += sizeof(std::uint64_t))
    {
        std::uint64_t word = 0;
        // Copying avoids reading a 64-bit word from an address that may not be aligned for it. A
        // 12-byte input takes one such step and then four byte steps.
        std::memcpy(&word, byte + i, sizeof(word));
        mDigest = (mDigest ^ word) * 1099511628211ull;
    }
    for (; i < size; ++i)
    {
        mDigest = (mDigest ^ byte[i]) * 1099511628211ull;
    }
}

bool tRendererKit::fBeginDrawing(std::int32_t width, std::int32_t height)
{
    using namespace D3d11;
    mDrawing = false;
    if (mDigesting)
    {
        // A size that a real drawing would refuse is refused here too, and adds nothing to the
        // digest.
        if (width <= 0 || height <= 0)
        {
            return false;
        }
        mWidth = static_cast<float>(width);
        mHeight = static_cast<float>(height);
        // The generation is 0 until fAtlas succeeds, so digests from before and after the atlas
        // was made differ.
        const std::int32_t frame[3] = {width, height, static_cast<std::int32_t>(mAtlasGeneration)};
        fDigest(frame, sizeof(frame));
        mDrawing = true;
        return true;
    }
    // fMakeStates comes last so that its single try is not spent while there is no context, target
    // or size. Once this passes, the other drawing calls use mContext without checking it.
    if (mContext == nullptr || mColour == nullptr || width <= 0 || height <= 0 || !fMakeStates())
    {
        return false;
    }
    mWidth = static_cast<float>(width);
    mHeight = static_cast<float>(height);
    tView* const target = mColour;
    mContext->OMSetRenderTargets(1, &target, nullptr);
    // Clip space spans the display placed at the tile origin, so vertices need no tile offset of
    // their own. Scissor boxes are in target pixels and do need it.
    const tViewport viewport{
        static_cast<float>(mTileX), static_cast<float>(mTileY), mWidth, mHeight, 0.0f, 1.0f};
    mContext->RSSetViewports(1, &viewport);
    // Each drawing starts uncut, whatever the last one left set.
    mContext->RSSetState(mRasterizer);
    const float factor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    mContext->OMSetBlendState(mBlend, factor, 0xFFFFFFFFu);
    mContext->OMSetDepthStencilState(mNoDepth, 0);
    mContext->IASetInputLayout(mLayout);
    mContext->IASetPrimitiveTopology(cTopologyTriangleList);
    mContext->VSSetShader(mVertexShader);
    mContext->PSSetSamplers(0, 1, &mSampler);
    mDrawing = true;
    return true;
}

void tRendererKit::fSetCut(bool on, const float box[4])
{
    if (!mDrawing)
    {
        return;
    }
    if (mDigesting)
    {
        // Rounding as the real cut does keeps the digest equal when a box moves by less than
        // changes its pixels. With the cut off only the flag is hashed, since the box then has no
        // effect.
        const std::int32_t rect[5] = {on ? 1 : 0, static_cast<std::int32_t>(std::lround(box[0])),
                                      static_cast<std::int32_t>(std::lround(box[1])),
                                      static_cast<std::int32_t>(std::lround(box[2])),
                                      static_cast<std::int32_t>(std::lround(box[3]))};
        fDigest(rect, on ? sizeof(rect) : sizeof(rect[0]));
        return;
    }
    if (on)
    {
        // Display pixels to target pixels, whole pixels whose centres lie inside.
        const D3d11::tRect rect{static_cast<std::int32_t>(std::lround(box[0])) + mTileX,
                                static_cast<std::int32_t>(std::lround(box[1])) + mTileY,
                                static_cast<std::int32_t>(std::lround(box[2])) + mTileX,
                                static_cast<std::int32_t>(std::lround(box[3])) + mTileY};
        mContext->RSSetScissorRects(1, &rect);
    }
    mContext->RSSetState(on ? mCutRasterizer : mRasterizer);
}

void tRendererKit::fDrawTriangles(const tVertex* vertices, std::uint32_t count, void* texture)
{
    using namespace D3d11;
    if (!mDrawing || vertices == nullptr || count < 3)
    {
        return;
    }
    // Leftover corners are dropped: 7 becomes 6, two triangles.
    count -= count % 3;
    tView* view = nullptr;
    // The atlas is not in mWrapped, so it is matched on its own. The null test matters before the
    // atlas exists, when a null texture would equal mAtlas and be dereferenced.
    if (texture != nullptr && texture == mAtlas)
    {
        view = mAtlas->mView;
    }
    else if (texture != nullptr)
    {
        // The pointer is only compared until it is found in the list, so a destroyed texture is
        // not read. This comes before the digest so that a draw which would be dropped is not
        // hashed either.
        const auto found = std::find(mWrapped.begin(), mWrapped.end(), static_cast<tWrapped*>(texture));
        if (found == mWrapped.end())
        {
            return;
        }
        view = (*found)->mView;
    }
    if (mDigesting)
    {
        // The view's address stands for the texture, so new texels behind the same view leave the
        // digest unchanged.
        fDigest(&view, sizeof(view));
        fDigest(&count, sizeof(count));
        // A tVertex is eight floats with no padding, so no stray bytes reach the digest.
        fDigest(vertices, count * sizeof(tVertex));
        return;
    }
    std::vector<tVertex> clip(vertices, vertices + count);
    for (tVertex& corner : clip)
    {
        // On a 640 x 480 display the point (160, 120) becomes (-0.5, 0.5). Y is flipped because
        // display rows run down and clip space runs up.
        corner.mX = corner.mX / mWidth * 2.0f - 1.0f;
        corner.mY = 1.0f - corner.mY / mHeight * 2.0f;
    }
    tBufferDesc desc;
    desc.mByteWidth = static_cast<std::uint32_t>(clip.size() * sizeof(tVertex));
    desc.mUsage = cUsageImmutable;
    desc.mBindFlags = cBindVertexBuffer;
    const tSubresourceData data{clip.data(), 0, 0};
    tBuffer* buffer = nullptr;
    // On failure the triangles are skipped and not counted in mDrawCalls.
    if (mDevice->CreateBuffer(desc, &data, &buffer) != cOk)
    {
        return;
    }
    const std::uint32_t stride = sizeof(tVertex);
    const std::uint32_t offset = 0;
    mContext->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
    mContext->PSSetShader(view != nullptr ? mTextureShader : mColourShader);
    // Without a texture this binds a null view, which clears the slot of the previous draw's
    // texture.
    mContext->PSSetShaderResources(0, 1, &view);
    mContext->Draw(count, 0);
    // The kit keeps no vertex buffer between calls, so its reference ends with the draw.
    buffer->Release();
    ++mDrawCalls;
}

void* tRendererKit::fAtlas()
{
    using namespace D3d11;
    if (mAtlasTried)
    {
        return mAtlas;
    }
    // Set before any work, so each failure below also counts as the one try.
    mAtlasTried = true;
    tTexture2DDesc desc;
    desc.mWidth = cAtlasSize;
    desc.mHeight = cAtlasSize;
    desc.mFormat = cFormatR8G8B8A8Unorm;
    desc.mBindFlags = cBindShaderResource;
    // White with no coverage anywhere.
    const std::vector<std::uint32_t> clear(static_cast<std::size_t>(cAtlasSize) * cAtlasSize, 0x00FFFFFFu);
    const tSubresourceData data{clear.data(), cAtlasSize * 4, 0};
    tTexture2D* texture = nullptr;
    tView* view = nullptr;
    if (mDevice->CreateTexture2D(desc, &data, &texture) != cOk)
    {
        return nullptr;
    }
    // The texture is of no use without a view, so it is released rather than kept.
    if (mDevice->CreateShaderResourceView(texture, nullptr, &view) != cOk)
    {
        texture->Release();
        return nullptr;
    }
    mAtlasTexture = texture;
    mAtlas = new tWrapped{view};
    ++mAtlasGeneration;
    return mAtlas;
}

// Needs an earlier successful fAtlas call, since it does not make the atlas itself. The coverage
// rows must be packed with no gaps, width bytes each.
bool tRendererKit::fWriteAtlas(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                               const std::uint8_t* coverage)
{
    // The size is compared with the room left, because x + width could wrap around: at x = 500 a
    // width of 12 fits and 13 does not.
    if (mAtlas == nullptr || mContext == nullptr || coverage == nullptr || width == 0 || height == 0 ||
        x > cAtlasSize || y > cAtlasSize || width > cAtlasSize - x || height > cAtlasSize - y)
    {
        return false;
    }
    std::vector<std::uint32_t> texels(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < texels.size(); ++i)
    {
        // Coverage goes into the top byte, the alpha of an RGBA texel in little-endian memory: 128
        // gives 0x80FFFFFF.
        texels[i] = 0x00FFFFFFu | static_cast<std::uint32_t>(coverage[i]) << 24;
    }
    const D3d11::tBox box{x, y, 0, x + width, y + height, 1};
    mContext->UpdateSubresource(mAtlasTexture, 0, &box, texels.data(), width * 4, 0);
    return true;
}

void tRendererKit::fEndDrawing()
{
    // While digesting nothing was bound and the context may be null, so only a real drawing clears
    // its texture and cut.
    if (mDrawing && !mDigesting)
    {
        D3d11::tView* const none = nullptr;
        mContext->PSSetShaderResources(0, 1, &none);
        mContext->RSSetState(mRasterizer);
    }
    mDrawing = false;
}

// The kit keeps both pointers without taking a reference, so they must stay valid while it is in
// use. A null context is accepted, and fBeginDrawing then returns false.
tRendererKit* tRendererKit::fCreate(D3d11::tDevice* device, D3d11::tDeviceContext* context, std::int32_t,
                                    std::int32_t)
{
    return device != nullptr ? new tRendererKit(device, context) : nullptr;
}

void tRendererKit::fDestroy(tRendererKit* kit)
{
    delete kit;
}

// A limit below the present use takes nothing away; it only makes fWrapTexture refuse until enough
// handles are freed.
bool tRendererKit::fSetResourceLimits(std::uint32_t kind, std::int32_t handles, std::int32_t bytes)
{
    if (kind >= cKindCount || handles < 0 || bytes < 0)
    {
        return false;
    }
    mKinds[kind].mHandleLimit = handles;
    mKinds[kind].mByteLimit = bytes;
    return true;
}

void tRendererKit::fResourceLimits(std::uint32_t kind, std::int32_t& handles, std::int32_t& bytes) const
{
    handles = kind < cKindCount ? mKinds[kind].mHandleLimit : 0;
    bytes = kind < cKindCount ? mKinds[kind].mByteLimit : 0;
}

void tRendererKit::fResourceUsage(std::uint32_t kind, std::int32_t& handles, std::int32_t& bytes) const
{
    handles = kind < cKindCount ? mKinds[kind].mHandles : 0;
    bytes = kind < cKindCount ? mKinds[kind].mBytes : 0;
}

// The views are stored without a reference, so the caller keeps them alive for as long as drawing
// may use them.
void tRendererKit::fSetRenderTarget(D3d11::tView* colour, D3d11::tView* depth, D3d11::tView*, std::int32_t x,
                                    std::int32_t y)
{
    mColour = colour;
    mDepth = depth;
    mTileX = x;
    mTileY = y;
    mInFrame = true;
}

// Only the frame flag and the count change; the target and tile origin stay as they were set.
void tRendererKit::fNoMoreDrawingThisFrame()
{
    mInFrame = false;
    ++mFramesEnded;
}

void* tRendererKit::fWrapTexture(D3d11::tView* view)
{
    tKind& textures = mKinds[cTextures];
    // Limits start at 0, so every wrap is refused until fSetResourceLimits allows some. A wrap
    // refused here does not use up an injected failure.
    if (view == nullptr || textures.mHandles >= textures.mHandleLimit)
    {
        return nullptr;
    }
    if (mFailWraps != 0)
    {
        --mFailWraps;
        return nullptr;
    }
    // Each call makes a new holder, so wrapping one view twice takes two handles and needs two
    // calls of fDestroyTexture.
    tWrapped* const wrapped = new tWrapped{view};
    mWrapped.push_back(wrapped);
    ++textures.mHandles;
    return wrapped;
}

void tRendererKit::fDestroyTexture(void* texture)
{
    // The search compares addresses without reading through them, so foreign pointers are ignored.
    // So is the atlas, which is not in the list.
    const auto found = std::find(mWrapped.begin(), mWrapped.end(), static_cast<tWrapped*>(texture));
    if (texture == nullptr || found == mWrapped.end())
    {
        return;
    }
    delete *found;
    mWrapped.erase(found);
    --mKinds[cTextures].mHandles;
}

// Overwrites the counts without touching mWrapped; later wraps and destroys count on from the
// values given here.
void tRendererKit::fSetUsage(std::uint32_t kind, std::int32_t handles, std::int32_t bytes)
{
    if (kind < cKindCount)
    {
        mKinds[kind].mHandles = handles;
        mKinds[kind].mBytes = bytes;
    }
}
} // namespace Platform::Flash
