#pragma once

// One video played into a rectangle of the render target: the movie is opened through the
// video player, whose decode threads decode the next frame while the game runs; each decoded
// frame's Y, Cr and Cb (and alpha) planes are uploaded into single-channel textures and drawn
// with the player's own shaders, which convert them to RGB (ITU-R BT.601, limited range). The
// movie's sound goes to the sound engine's video output.
//
// A new player is paused on its first frame; its owner unpauses it, keeps its rectangle in
// pixels and calls `fUpdate` once a frame from its draw. A movie that cannot be opened leaves
// a player that draws nothing and counts as finished. The drawing objects (shaders, states, the
// unit square) and the decode threads are shared by all players: made by the first, let go by
// the last. The decode threads' processors are the dev variables "Bink_Threads_Index0" and
// "Bink_Threads_Index1" (0 to 7). Main thread only.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "platform/gfx/BoundState.hpp"
#include "platform/gfx/D3d11.hpp"
#include "platform/video/VideoPlayer.hpp"

#include <string_view>
#include <vector>

namespace Ekr
{
class tDevice;
class tResourceDepot;

// The video player's frame buffers and the textures a frame is uploaded into.
struct tMovieTextures
{
    Platform::Video::tFrameBuffers mBuffers;
    // Y, Cr, Cb, alpha.
    Platform::D3d11::tRef<Platform::D3d11::tShaderResourceView> mViews[4];
    Platform::D3d11::tRef<Platform::D3d11::tBuffer> mConstants;
    Platform::D3d11::tRef<Platform::D3d11::tTexture2D> mTextures[4];
    u32 mWidth = 0;
    u32 mHeight = 0;
    u32 mFlags = 0;
};

class tMoviePlayer : public tRefCounter
{
public:
    static constexpr u32 cOpenFlags = Platform::Video::cOpenAlways;
    static constexpr u32 cLoopFlag = Platform::Video::cOpenLoop;
    static constexpr u32 cPreloadFlag = Platform::Video::cOpenPreload;
    static constexpr u32 cFullRangeFlag = Platform::Video::cOpenFullRange;
    // The resource type the movie's file is looked up as.
    static constexpr u32 cMovieResourceType = 0x84E879BE;
    static constexpr u32 cConstantBytes = 112;

    // Pixels of the render target; signed, so that a rectangle partly off the target and one
    // made with a negative size compare as they should.
    struct tRect
    {
        s32 mTop = 0;
        s32 mLeft = 0;
        s32 mBottom = 0;
        s32 mRight = 0;
    };

    // Opens the movie at the path (its compiled name, found through the depot when one is
    // set), paused.
    tMoviePlayer(tDevice* device, std::string_view path, const tRect& rect, bool loop, bool preload);
    ~tMoviePlayer() override;
    tMoviePlayer(const tMoviePlayer&) = delete;
    tMoviePlayer& operator=(const tMoviePlayer&) = delete;

    // The depot movies are found through (the application's); null opens paths as they are.
    static void fSetResourceDepot(tResourceDepot* depot) noexcept;

    void fClose();
    void fPause(u16 pause);
    // Kept between 0 and 2 (0 when not above 0) and applied to every audio track.
    void fSetVolume(f32 volume);
    // Ignored when bottom is above top or right left of left.
    void fSetRect(const tRect& rect) noexcept;
    bool fIsFinished() const noexcept;
    // Decodes, uploads and draws the current frame into the bound target of that size.
    void fUpdate(tDevice& device, u32 targetWidth, u32 targetHeight);

    f32 fVolume() const noexcept { return mVolume; }
    bool fPaused() const noexcept { return mPaused != 0; }
    bool fFrameReady() const noexcept { return mFrameReady != 0; }
    const tRect& fRect() const noexcept { return mRect; }
    const Platform::Video::tMovie* fHandle() const noexcept { return mHandle; }
    const Platform::Video::tSummary& fSummary() const noexcept { return mSummary; }
    const tMovieTextures& fTextures() const noexcept { return mTextures; }
    // Frame count x divisor / rate of the open movie; 0 without one.
    f32 fTotalTimeInSeconds() const noexcept;

    // The shared start and stop, counted over all players.
    static void fStartAsync(tDevice& device);
    static void fStopAsync();
    // The decode threads in use, in start order.
    static const std::vector<u32>& fDecodeThreads() noexcept;
    // Whether every shared drawing object exists.
    static bool fDrawingObjectsMade() noexcept;

    // The constant buffer: the first vector for the alpha (premultiplied or not), the colour
    // matrix (full range with the flag), the unit square placed at x0, y0, x1, y1 (fractions of
    // the target) and the planes' texture-coordinate scales.
    static void fFillConstants(f32 (&out)[28], f32 alpha, bool premultiplied, u32 flags, f32 x0, f32 y0,
                               f32 x1, f32 y1, const tMovieTextures& textures) noexcept;

private:
    bool fCreateTextures();
    void fReleaseTextures() noexcept;
    void fUploadFrame();
    void fDraw(tDevice& device, f32 x0, f32 y0, f32 x1, f32 y1, f32 alpha, bool premultiplied);

    f32 mVolume = 1.0f;
    u16 mPaused = 0;
    u16 mFrameReady = 0;
    tRect mRect;
    Platform::Video::tMovie* mHandle = nullptr;
    Platform::Video::tSummary mSummary;
    tMovieTextures mTextures;
    tRefCounterPtr<tDevice> mDevice;
};
using tMoviePlayerPtr = tRefCounterPtr<tMoviePlayer>;
} // namespace Ekr
