#pragma once

// The Flash player's renderer kit over the graphics device: the context made on a device, the
// resource limits and use of its three kinds (render targets, textures, vertex buffers), the
// target and tile origin a frame's drawing goes to, the end of each frame, and textures made
// from shader-resource views. Players draw through it: triangles of a colour, or of a colour
// times a texture, blended over the target by their alpha (out = src x a + dst x (1 - a)), in
// display pixels from the tile origin, optionally cut to a box. Its shaders and states are made
// on the device at the first drawing. Use changes with wrapped textures (one texture handle
// each) and through `fSetUsage`.
//
// Main thread only.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Platform::D3d11
{
class tBlendState;
class tDepthStencilState;
class tDevice;
class tDeviceContext;
class tInputLayout;
class tRasterizerState;
class tResource;
class tSamplerState;
class tShader;
class tView;
} // namespace Platform::D3d11

namespace Platform::Flash
{
class tRendererKit
{
public:
    static constexpr std::uint32_t cRenderTargets = 0;
    static constexpr std::uint32_t cTextures = 1;
    static constexpr std::uint32_t cVertexBuffers = 2;
    static constexpr std::uint32_t cKindCount = 3;

    // The kit of a device and the context it draws on; null without a device.
    static tRendererKit* fCreate(D3d11::tDevice* device, D3d11::tDeviceContext* context, std::int32_t width,
                                 std::int32_t height);
    static void fDestroy(tRendererKit* kit);

    // False for an unknown kind or a negative limit.
    bool fSetResourceLimits(std::uint32_t kind, std::int32_t handles, std::int32_t bytes);
    void fResourceLimits(std::uint32_t kind, std::int32_t& handles, std::int32_t& bytes) const;
    // Handles and bytes in use of a kind (0 for an unknown kind).
    void fResourceUsage(std::uint32_t kind, std::int32_t& handles, std::int32_t& bytes) const;
    using tNotification = void (*)(const char* message);
    void fSetNotificationHook(tNotification hook) noexcept { mNotification = hook; }
    tNotification fNotificationHook() const noexcept { return mNotification; }

    // Where the next drawing goes, with the tile origin; opens the frame when none is open.
    void fSetRenderTarget(D3d11::tView* colour, D3d11::tView* depth, D3d11::tView* texture, std::int32_t x,
                          std::int32_t y);
    // No more drawing happens this frame.
    void fNoMoreDrawingThisFrame();
    bool fInFrame() const noexcept { return mInFrame; }
    std::uint32_t fFramesEnded() const noexcept { return mFramesEnded; }
    std::int32_t fTileX() const noexcept { return mTileX; }
    std::int32_t fTileY() const noexcept { return mTileY; }
    D3d11::tView* fColourTarget() const noexcept { return mColour; }
    D3d11::tView* fDepthTarget() const noexcept { return mDepth; }

    // A texture of the kit over the view: null for no view, or when the texture handles are all
    // in use or a failure is injected.
    void* fWrapTexture(D3d11::tView* view);
    // Lets go of a texture this kit made; anything else is ignored.
    void fDestroyTexture(void* texture);
    std::uint32_t fWrappedTextures() const noexcept { return static_cast<std::uint32_t>(mWrapped.size()); }

    // One corner of a triangle: display pixels from the tile origin, texture coordinates and a
    // straight (not premultiplied) colour.
    struct tVertex
    {
        float mX = 0.0f;
        float mY = 0.0f;
        float mU = 0.0f;
        float mV = 0.0f;
        float mColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    };
    // Starts a player's drawing over a display of the size at the tile origin; false when the
    // kit has no target or its shaders cannot be made.
    bool fBeginDrawing(std::int32_t width, std::int32_t height);
    // Cuts the following triangles to the box (left, top, right, bottom in display pixels), or
    // lets them cover the display again.
    void fSetCut(bool on, const float box[4]);
    // Triangles (three corners each) of their colours, times the texture when one is given; a
    // texture this kit did not make draws nothing.
    void fDrawTriangles(const tVertex* vertices, std::uint32_t count, void* texture);
    void fEndDrawing();
    std::uint32_t fDrawCalls() const noexcept { return mDrawCalls; }

    // Between these the kit draws nothing: the drawing calls (their display size, cuts,
    // triangles and textures, the glyph atlas's remakes) and the tile origin they would be drawn
    // at go into a digest, so that a caller learns whether a drawing would repeat the one before
    // without drawing it. Equal digests draw the same pixels over the same textures.
    void fBeginDigest(std::int32_t tileX, std::int32_t tileY) noexcept;
    std::uint64_t fEndDigest() noexcept;

    // The glyph atlas text is drawn from: a texture of the kit, cAtlasSize squared, white with
    // a glyph's coverage in alpha; made (cleared) at first use, null when it cannot be made. It
    // lies outside the texture limits, which count the program's textures.
    static constexpr std::uint32_t cAtlasSize = 512;
    void* fAtlas();
    // Writes coverage bytes (width x height, rows from the top) into the atlas at (x, y);
    // false outside the atlas or without one.
    bool fWriteAtlas(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                     const std::uint8_t* coverage);
    // Counts the atlas's remakes, so that glyphs placed in an older one are placed again.
    std::uint32_t fAtlasGeneration() const noexcept { return mAtlasGeneration; }

    D3d11::tDevice* fDevice() const noexcept { return mDevice; }
    D3d11::tDeviceContext* fContext() const noexcept { return mContext; }

    // Tests: use as the kit's drawing would leave it, and wraps that fail.
    void fSetUsage(std::uint32_t kind, std::int32_t handles, std::int32_t bytes);
    void fFailWraps(std::uint32_t count) noexcept { mFailWraps = count; }

private:
    tRendererKit(D3d11::tDevice* device, D3d11::tDeviceContext* context) noexcept
        : mDevice(device), mContext(context)
    {
    }
    ~tRendererKit();
    bool fMakeStates();

    struct tKind
    {
        std::int32_t mHandleLimit = 0;
        std::int32_t mByteLimit = 0;
        std::int32_t mHandles = 0;
        std::int32_t mBytes = 0;
    };
    struct tWrapped
    {
        D3d11::tView* mView = nullptr;
    };

    void fDigest(const void* bytes, std::size_t size) noexcept;

    D3d11::tDevice* mDevice;
    D3d11::tDeviceContext* mContext;
    bool mDigesting = false;
    std::uint64_t mDigest = 0;
    tKind mKinds[cKindCount];
    tNotification mNotification = nullptr;
    bool mInFrame = false;
    std::uint32_t mFramesEnded = 0;
    std::int32_t mTileX = 0;
    std::int32_t mTileY = 0;
    D3d11::tView* mColour = nullptr;
    D3d11::tView* mDepth = nullptr;
    std::vector<tWrapped*> mWrapped;
    std::uint32_t mFailWraps = 0;

    // Drawing: made at the first drawing; a failure is not retried.
    bool mStatesTried = false;
    bool mStatesMade = false;
    D3d11::tShader* mVertexShader = nullptr;
    D3d11::tShader* mColourShader = nullptr;
    D3d11::tShader* mTextureShader = nullptr;
    D3d11::tInputLayout* mLayout = nullptr;
    D3d11::tBlendState* mBlend = nullptr;
    D3d11::tRasterizerState* mRasterizer = nullptr;
    D3d11::tRasterizerState* mCutRasterizer = nullptr;
    D3d11::tDepthStencilState* mNoDepth = nullptr;
    D3d11::tSamplerState* mSampler = nullptr;
    D3d11::tResource* mAtlasTexture = nullptr;
    tWrapped* mAtlas = nullptr;
    bool mAtlasTried = false;
    std::uint32_t mAtlasGeneration = 0;
    bool mDrawing = false;
    float mWidth = 1.0f;
    float mHeight = 1.0f;
    std::uint32_t mDrawCalls = 0;
};
} // namespace Platform::Flash
