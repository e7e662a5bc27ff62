/*
 * Plays one movie as a textured quad: the constructor opens it and queues the first decode, and
 * each fUpdate uploads a frame that is due, queues the next one and draws the newest upload. The
 * planes and constants belong to the player, while shaders, states, the unit square and the decode
 * threads sit in one process-wide tGlobals, counted by mStarts. Shared start comes before the
 * open, because decoding is queued on the threads it starts; closing comes before the shared stop.
 * A frame has to be uploaded before the movie is stepped on, since the upload reads the current
 * buffers.
 */
#include "engine/gfx/movies/tMoviePlayer.hpp"

#include "engine/base/core/NumberConversion.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/gfx/device/tDevice.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/resource/depot/tResourceTypes.hpp"
#include "platform/gfx/GlBindings.hpp"
#include "platform/sound/SoundEngine.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace Ekr
{
namespace
{
namespace D3d = Platform::D3d11;
namespace Video = Platform::Video;

// Both indices are read only when the first player starts, so a change made while a player lives
// waits until the last one has gone. Equal values give a single thread.
tDevVarS32 gThreadIndex0("Bink_Threads_Index0", 0, 0, 7);
tDevVarS32 gThreadIndex1("Bink_Threads_Index1", 1, 0, 7);
// The speaker count handed to the video player; the stand-in plays no sound of its own.
tDevVarU32 gSpeakersCount("Bink_Speakers_Count", 8, 0, 10, 0);

// Linear minification and magnification, the nearest mip.
constexpr u32 cFilterMinMagLinearMipPoint = 0x14;

// The unit square through the position vector; texture coordinates through the scales.
constexpr const char* cVertexShader = R"(
layout(location = EKR_LOCATION_POSITION0) in vec2 aCorner;
layout(std140, binding = EKR_CB0) uniform tMovieConstants
{
    vec4 uAlpha;
    vec4 uColourMatrix[4];
    vec4 uPlacement;
    vec4 uScales;
};
layout(location = 0) out vec2 vLuma;
layout(location = 1) out vec2 vChroma;
void main()
{
    gl_Position = vec4(aCorner * uPlacement.xy + uPlacement.zw, 0.0, 1.0);
    vLuma = aCorner * uScales.xy;
    vChroma = aCorner * uScales.zw;
}
)";

// The planes to RGB through the colour matrix (rows: Cr, Cb, constant, Y), times the alpha.
constexpr const char* cPixelShader = R"(
layout(std140, binding = EKR_CB0) uniform tMovieConstants
{
    vec4 uAlpha;
    vec4 uColourMatrix[4];
    vec4 uPlacement;
    vec4 uScales;
};
layout(binding = EKR_TEX0) uniform sampler2D uY;
layout(binding = EKR_TEX1) uniform sampler2D uCr;
layout(binding = EKR_TEX2) uniform sampler2D uCb;
#ifdef MOVIE_ALPHA
layout(binding = EKR_TEX3) uniform sampler2D uA;
#endif
layout(location = 0) in vec2 vLuma;
layout(location = 1) in vec2 vChroma;
layout(location = 0) out vec4 oColour;
void main()
{
    const float y = texture(uY, vLuma).r;
    const float cr = texture(uCr, vChroma).r;
    const float cb = texture(uCb, vChroma).r;
    vec4 colour = cr * uColourMatrix[0] + cb * uColourMatrix[1] + uColourMatrix[2] + y * uColourMatrix[3];
#ifdef MOVIE_ALPHA
    colour.a = texture(uA, vLuma).r;
#endif
    oColour = colour * uAlpha;
}
)";

// BT.601: rows Cr, Cb, constant, Y; columns R, G, B, A.
constexpr f32 cLimitedRange[16] = {1.595795f, -0.813477f, 0.0f,       0.0f,      0.0f,       -0.391449f,
                                   2.017822f, 0.0f,       -0.874069f, 0.531782f, -1.085911f, 1.0f,
                                   1.164124f, 1.164124f,  1.164124f,  0.0f};
// The third row takes the chroma midpoint off again: 1.402 x 128/255 = 0.703749 for red, so Cr =
// Cb = 128 leaves a grey equal to Y. Its last entry, 1, is the alpha of a movie without an alpha
// plane. The limited range row above also takes off black at 16: 1.595795 x 128/255 + 1.164124 x
// 16/255 = 0.874069.
constexpr f32 cFullRange[16] = {1.402f,     -0.71414f, 0.0f,       0.0f, 0.0f, -0.34414f, 1.772f, 0.0f,
                                -0.703749f, 0.531215f, -0.889475f, 1.0f, 1.0f, 1.0f,      1.0f,   0.0f};

struct tShared
{
    D3d::tRef<D3d::tShader> mVertexShader;
    D3d::tRef<D3d::tInputLayout> mLayout;
    D3d::tRef<D3d::tShader> mPixelShader;
    D3d::tRef<D3d::tShader> mPixelShaderAlpha;
    D3d::tRef<D3d::tBlendState> mPremultiplied;
    D3d::tRef<D3d::tBlendState> mStraight;
    D3d::tRef<D3d::tSamplerState> mSampler;
    D3d::tRef<D3d::tDepthStencilState> mDepth;
    D3d::tRef<D3d::tBuffer> mSquare;

    // Assigning an empty value drops every reference at once, so a member added later is let go
    // without a change here.
    void fReset() noexcept { *this = tShared(); }
};

struct tGlobals
{
    // Players made with a device and not yet destroyed, as long as starts and stops come from the
    // constructor and destructor; the step from 0 to 1 makes the shared things and the step back
    // to 0 lets them go.
    u32 mStarts = 0;
    // Thread indices in start order, without duplicates. The list outlives the last stop, so that
    // the next start can wait for those threads to end.
    std::vector<u32> mThreads;
    tShared mShared;
    // Not owned: whoever sets it has to clear it before the depot goes away, since each new player
    // asks it for its file.
    tResourceDepot* mDepot = nullptr;
};

tGlobals& fGlobals()
{
    // Allocated once and never deleted, so no destructor releases device objects while the
    // program's statics are being torn down.
    static tGlobals* const globals = new tGlobals;
    return *globals;
}

std::string fShaderText(D3d::eShaderStage stage, const char* defines, const char* body)
{
    // The preamble goes first because the bodies use EKR_ names they do not define, and the
    // defines go before the body because its #ifdef tests them.
    return D3d::GlBindings::fPreamble(stage) + defines + body;
}

// The shared objects not made yet, in order; all let go when one fails.
void fCreateShared(tDevice& device)
{
    D3d::tDevice* const d3d = device.fD3DDevice();
    tShared& shared = fGlobals().mShared;
    if (d3d == nullptr)
    {
        return;
    }
    // Once one step fails, ok keeps every later step from running, and the end of the function
    // drops what was already made.
    bool ok = true;
    const std::string vertex = fShaderText(D3d::eShaderStage::cVertex, "", cVertexShader);
    if (ok && !shared.mVertexShader)
    {
        D3d::tShader* shader = nullptr;
        ok = d3d->CreateVertexShader(vertex.data(), vertex.size(), &shader) == D3d::cOk && shader != nullptr;
        shared.mVertexShader = D3d::tRef<D3d::tShader>::fAdopt(shader);
    }
    if (ok && !shared.mLayout)
    {
        D3d::tInputElementDesc element;
        element.mSemanticName = "POSITION";
        element.mFormat = D3d::cFormatR32G32Float;
        D3d::tInputLayout* layout = nullptr;
        // The layout is created against the same text as the vertex shader, as D3D11 matches a
        // layout to a shader's inputs. The one element is two floats, which is why fDraw binds the
        // square with a stride of 8 bytes.
        ok = d3d->CreateInputLayout(&element, 1, vertex.data(), vertex.size(), &layout) == D3d::cOk &&
             layout != nullptr;
        shared.mLayout = D3d::tRef<D3d::tInputLayout>::fAdopt(layout);
    }
    for (const bool alpha : {false, true})
    {
        D3d::tRef<D3d::tShader>& target = alpha ? shared.mPixelShaderAlpha : shared.mPixelShader;
        if (ok && !target)
        {
            // One source gives both shaders; with the define, the fourth texture replaces the
            // alpha that came out of the colour matrix.
            const std::string text =
                fShaderText(D3d::eShaderStage::cPixel, alpha ? "#define MOVIE_ALPHA 1\n" : "", cPixelShader);
            D3d::tShader* shader = nullptr;
            ok = d3d->CreatePixelShader(text.data(), text.size(), &shader) == D3d::cOk && shader != nullptr;
            target = D3d::tRef<D3d::tShader>::fAdopt(shader);
        }
    }
    for (const bool premultiplied : {true, false})
    {
        D3d::tRef<D3d::tBlendState>& target = premultiplied ? shared.mPremultiplied : shared.mStraight;
        if (ok && !target)
        {
            D3d::tBlendDesc desc;
            D3d::tRenderTargetBlendDesc& blend = desc.mRenderTarget[0];
            blend.mBlendEnable = 1;
            // Both states give the same picture when paired with the right constants. Colour 0.8
            // at alpha 0.5 over 0.2: straight blends 0.8 x 0.5 + 0.2 x 0.5 = 0.5, while
            // premultiplied gets 0.4 from the shader and adds 0.2 x 0.5, again 0.5.
            blend.mSrcBlend = premultiplied ? D3d::cBlendOne : D3d::cBlendSrcAlpha;
            blend.mDestBlend = D3d::cBlendInvSrcAlpha;
            blend.mBlendOp = D3d::cBlendOpAdd;
            // One and zero for alpha mean that the target's alpha is overwritten by the shader's,
            // not blended with it.
            blend.mSrcBlendAlpha = D3d::cBlendOne;
            blend.mDestBlendAlpha = D3d::cBlendZero;
            blend.mBlendOpAlpha = D3d::cBlendOpAdd;
            blend.mRenderTargetWriteMask = D3d::cColorWriteAll;
            D3d::tBlendState* state = nullptr;
            ok = d3d->CreateBlendState(desc, &state) == D3d::cOk && state != nullptr;
            target = D3d::tRef<D3d::tBlendState>::fAdopt(state);
        }
    }
    if (ok && !shared.mSampler)
    {
        D3d::tSamplerDesc desc;
        desc.mFilter = cFilterMinMagLinearMipPoint;
        // Clamping keeps linear filtering at the picture's edge from mixing in texels of the
        // opposite edge.
        desc.mAddressU = desc.mAddressV = desc.mAddressW = D3d::cAddressClamp;
        desc.mMipLodBias = 0.0f;
        desc.mMaxAnisotropy = 16;
        desc.mComparisonFunc = D3d::cCompareNever;
        std::fill(std::begin(desc.mBorderColor), std::end(desc.mBorderColor), 0.0f);
        desc.mMinLod = 0.0f;
        desc.mMaxLod = 3.402823466e38f;
        D3d::tSamplerState* state = nullptr;
        ok = d3d->CreateSamplerState(desc, &state) == D3d::cOk && state != nullptr;
        shared.mSampler = D3d::tRef<D3d::tSamplerState>::fAdopt(state);
    }
    if (ok && !shared.mDepth)
    {
        D3d::tDepthStencilDesc desc;
        // With the depth test and depth writes off, the quad covers whatever was drawn before it
        // and leaves the depth buffer as it was.
        desc.mDepthEnable = 0;
        desc.mDepthWriteMask = D3d::cDepthWriteZero;
        desc.mDepthFunc = D3d::cCompareAlways;
        desc.mStencilEnable = 0;
        D3d::tDepthStencilState* state = nullptr;
        ok = d3d->CreateDepthStencilState(desc, &state) == D3d::cOk && state != nullptr;
        shared.mDepth = D3d::tRef<D3d::tDepthStencilState>::fAdopt(state);
    }
    if (ok && !shared.mSquare)
    {
        // Strip order: corners 0, 1, 2 and then 1, 2, 3 make the two triangles of the square. The
        // same values serve as texture coordinates before scaling. An immutable buffer has to get
        // its data here, at creation.
        static const f32 corners[8] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
        D3d::tBufferDesc desc;
        desc.mByteWidth = sizeof(corners);
        desc.mUsage = D3d::cUsageImmutable;
        desc.mBindFlags = D3d::cBindVertexBuffer;
        D3d::tSubresourceData data;
        data.mSysMem = corners;
        D3d::tBuffer* buffer = nullptr;
        ok = d3d->CreateBuffer(desc, &data, &buffer) == D3d::cOk && buffer != nullptr;
        shared.mSquare = D3d::tRef<D3d::tBuffer>::fAdopt(buffer);
    }
    if (!ok)
    {
        // All or nothing: fDraw then finds no shaders and returns. The objects are tried again
        // only when the player count has gone back to zero and a new first player starts.
        shared.fReset();
    }
}
} // namespace

// Lifecycle ----------------------------------------------------------------------------------------
tMoviePlayer::tMoviePlayer(tDevice* device, std::string_view path, const tRect& rect, bool loop, bool preload)
    : mDevice(device)
{
    if (device != nullptr)
    {
        // Has to come before the open and the first decode below, as it sets the sound output and
        // starts the threads the decode is queued on. Without a device nothing is counted, and the
        // destructor skips the matching stop.
        fStartAsync(*device);
    }
    fSetRect(rect);
    // The suffixed name is what gets looked up and opened: "clip.vid" opens "clip.vidb". A depot
    // that knows the file replaces it with the resource's own path; otherwise the suffixed path is
    // used as it is.
    tFilePathPtr file = fAddBinarySuffix(tFilePathPtr(path));
    if (tResourceDepot* const depot = fGlobals().mDepot)
    {
        if (const tResourcePtr resource = depot->fQuery({cMovieResourceType, file}))
        {
            file = resource->fGetPath();
        }
    }
    const u32 flags = cOpenFlags | (loop ? cLoopFlag : 0u) | (preload ? cPreloadFlag : 0u);
    // An empty path counts as a failed open without asking the video player. The view is copied
    // into a string because the call needs a terminated one.
    mHandle = file.fEmpty() ? nullptr : Video::fOpen(std::string(file.fView()).c_str(), flags);
    if (mHandle == nullptr)
    {
        return;
    }
    Video::fGetSummary(mHandle, mSummary);
    // The buffer description has to be filled in first: fCreateTextures takes its sizes, and which
    // planes exist, from it.
    Video::fGetFrameBuffersInfo(mHandle, mTextures.mBuffers);
    // The result is not needed: if it fails, the movie still decodes and keeps time, uploads find
    // no textures and fDraw returns early.
    fCreateTextures();
    const std::vector<u32>& threads = fGlobals().mThreads;
    // The first and last thread are passed; with a single thread both are the same index.
    Video::fDoFrameAsync(mHandle, threads.empty() ? 0 : threads.front(),
                         threads.empty() ? 0 : threads.back());
    // Only after the first decode is queued, so that frame 1 is being prepared while the player
    // waits. mPaused starts at 0, so this call does reach the video player.
    fPause(1);
}

tMoviePlayer::~tMoviePlayer()
{
    // The movie is closed while the decode threads it may be using are still wanted; only then is
    // this player's start given back. The device reference goes last, after the shared objects
    // have had their chance to be released.
    fClose();
    if (mDevice)
    {
        fStopAsync();
    }
    mDevice.fRelease();
}

void tMoviePlayer::fSetResourceDepot(tResourceDepot* depot) noexcept
{
    fGlobals().mDepot = depot;
}

// A second call finds no handle and does nothing, so the destructor can follow an owner's own
// close. Afterwards the player counts as finished, but mFrameReady and the summary keep their last
// values.
void tMoviePlayer::fClose()
{
    if (mHandle == nullptr)
    {
        return;
    }
    fReleaseTextures();
    Video::fClose(mHandle);
    mHandle = nullptr;
}

// Textures -----------------------------------------------------------------------------------------
bool tMoviePlayer::fCreateTextures()
{
    // Needs an open handle, which the constructor has checked. The flags are kept because fDraw
    // picks the colour matrix from them.
    mTextures.mWidth = mHandle->mWidth;
    mTextures.mHeight = mHandle->mHeight;
    mTextures.mFlags = mHandle->mOpenFlags;
    D3d::tDevice* const d3d = mDevice ? mDevice->fD3DDevice() : nullptr;
    const Video::tFrameBuffers& buffers = mTextures.mBuffers;
    const Video::tPlane* const planes[4] = {&buffers.mFrames[0].mY, &buffers.mFrames[0].mCr,
                                            &buffers.mFrames[0].mCb, &buffers.mFrames[0].mA};
    bool ok = d3d != nullptr;
    for (u32 i = 0; i < 4 && ok; ++i)
    {
        // A plane the movie does not have gets no texture. For the fourth one this is how fDraw
        // later tells a movie without alpha.
        if (planes[i]->mAllocated == 0)
        {
            continue;
        }
        const bool chroma = i == 1 || i == 2;
        D3d::tTexture2DDesc desc;
        // Textures take the decoder's buffer size, which can exceed the picture, as 16 x 16
        // buffers do for a 5 x 3 picture; the scales in fFillConstants crop the surplus. The alpha
        // plane has the luma size.
        desc.mWidth = chroma ? buffers.mChromaWidth : buffers.mLumaWidth;
        desc.mHeight = chroma ? buffers.mChromaHeight : buffers.mLumaHeight;
        desc.mFormat = D3d::cFormatR8Unorm;
        desc.mUsage = D3d::cUsageDefault;
        desc.mBindFlags = D3d::cBindShaderResource;
        D3d::tTexture2D* texture = nullptr;
        ok = d3d->CreateTexture2D(desc, nullptr, &texture) == D3d::cOk && texture != nullptr;
        mTextures.mTextures[i] = D3d::tRef<D3d::tTexture2D>::fAdopt(texture);
        if (ok)
        {
            D3d::tShaderResourceView* view = nullptr;
            ok = d3d->CreateShaderResourceView(texture, nullptr, &view) == D3d::cOk && view != nullptr;
            mTextures.mViews[i] = D3d::tRef<D3d::tShaderResourceView>::fAdopt(view);
        }
    }
    if (ok)
    {
        D3d::tBufferDesc desc;
        // 112 bytes are 28 floats, or seven vec4: alpha, four matrix rows, placement and scales.
        // This size, the array in fDraw and the uniform block in both shaders have to change
        // together.
        desc.mByteWidth = cConstantBytes;
        desc.mUsage = D3d::cUsageDefault;
        desc.mBindFlags = D3d::cBindConstantBuffer;
        D3d::tBuffer* buffer = nullptr;
        ok = d3d->CreateBuffer(desc, nullptr, &buffer) == D3d::cOk && buffer != nullptr;
        mTextures.mConstants = D3d::tRef<D3d::tBuffer>::fAdopt(buffer);
    }
    if (!ok)
    {
        fReleaseTextures();
    }
    return ok;
}

void tMoviePlayer::fReleaseTextures() noexcept
{
    for (u32 i = 0; i < 4; ++i)
    {
        mTextures.mViews[i].fReset();
        mTextures.mTextures[i].fReset();
    }
    mTextures.mConstants.fReset();
}

void tMoviePlayer::fUploadFrame()
{
    D3d::tDeviceContext* const context = mDevice ? mDevice->fImmediateContext() : nullptr;
    if (context == nullptr)
    {
        return;
    }
    // Asked anew for each frame, since mCurrent tells which of the buffers holds the frame just
    // decoded. Call only after the decode has been waited for and before fNextFrame.
    Video::fGetFrameBuffersInfo(mHandle, mTextures.mBuffers);
    const Video::tFramePlanes& frame = mTextures.mBuffers.mFrames[mTextures.mBuffers.mCurrent];
    const Video::tPlane* const planes[4] = {&frame.mY, &frame.mCr, &frame.mCb, &frame.mA};
    for (u32 i = 0; i < 4; ++i)
    {
        if (mTextures.mTextures[i] && planes[i]->mData != nullptr)
        {
            // A null box replaces the whole texture; the pitch lets source rows be longer than the
            // texture is wide.
            context->UpdateSubresource(mTextures.mTextures[i].fGet(), 0, nullptr, planes[i]->mData,
                                       planes[i]->mPitch, 0);
        }
    }
}

// Control ------------------------------------------------------------------------------------------
void tMoviePlayer::fPause(u16 pause)
{
    // Pausing is a state and not a count: after two calls with 1, one call with 0 resumes. The
    // value is recorded even when there is no movie.
    if (pause == mPaused)
    {
        return;
    }
    if (mHandle != nullptr)
    {
        Video::fPause(mHandle, pause);
    }
    mPaused = pause;
}

void tMoviePlayer::fSetVolume(f32 volume)
{
    volume = std::min(volume, 2.0f);
    // Written as "not above 0" so that NaN ends up here too: std::min hands a NaN first argument
    // back unchanged, and a test for "below 0" would let it through.
    if (!(volume > 0.0f))
    {
        volume = 0.0f;
    }
    mVolume = volume;
    if (mHandle == nullptr)
    {
        return;
    }
    // 32768 is full volume, rounded to the nearest step: 0.5 gives 16384 and the limit of 2 gives
    // 65536.
    const s32 level = fTruncateSaturated<s32>(std::floor(volume * 32768.0f + 0.5f));
    for (u32 track = 0; track < mSummary.mTrackCount; ++track)
    {
        Video::fSetVolume(mHandle, Video::fGetTrackId(mHandle, track), level);
    }
}

void tMoviePlayer::fSetRect(const tRect& rect) noexcept
{
    if (rect.mBottom >= rect.mTop && rect.mRight >= rect.mLeft)
    {
        mRect = rect;
    }
}

bool tMoviePlayer::fIsFinished() const noexcept
{
    // True as soon as fUpdate has stepped to the last frame, which a later fUpdate uploads. Frames
    // count from 1, so a movie of one frame is finished from the moment it opens.
    return mHandle == nullptr ||
           ((mHandle->mOpenFlags & cLoopFlag) == 0 && mHandle->mFrameNum == mHandle->mFrames);
}

f32 tMoviePlayer::fTotalTimeInSeconds() const noexcept
{
    if (mHandle == nullptr || mSummary.mFrameRate == 0)
    {
        return 0.0f;
    }
    // Multiplied as f64, so a long movie with a large divisor cannot overflow 32 bits. With 3
    // frames, divisor 1 and rate 30 the result is 0.1 s.
    return static_cast<f32>(static_cast<f64>(mSummary.mFrameCount) * mSummary.mFrameRateDivisor /
                            mSummary.mFrameRate);
}

// Frames -------------------------------------------------------------------------------------------
void tMoviePlayer::fUpdate(tDevice& device, u32 targetWidth, u32 targetHeight)
{
    // The textures belong to the device given at construction, so another device is turned away; a
    // player made without one never matches.
    if (&device != mDevice.fGetRawPtr() || mHandle == nullptr)
    {
        return;
    }
    // Neither call is meant to hold up the game: a timeout of 0 only asks whether the decode is
    // done. If it is not, this update draws the previous upload again.
    if (Video::fWait(mHandle) == Video::cFrameDue && Video::fDoFrameAsyncWait(mHandle, 0))
    {
        mFrameReady = 1;
        fUploadFrame();
        const std::vector<u32>& threads = fGlobals().mThreads;
        const u32 first = threads.empty() ? 0 : threads.front();
        const u32 last = threads.empty() ? 0 : threads.back();
        // Catches up when playback is late: each step decodes one more frame and waits for it
        // without a time limit, but none of these frames is uploaded.
        while (Video::fShouldSkip(mHandle))
        {
            Video::fNextFrame(mHandle);
            Video::fDoFrameAsync(mHandle, first, last);
            Video::fDoFrameAsyncWait(mHandle, -1);
        }
        // At the last frame nothing more is queued, and the last upload keeps being drawn. A
        // looping movie is never finished, so it always steps on.
        if (!fIsFinished())
        {
            Video::fNextFrame(mHandle);
            Video::fDoFrameAsync(mHandle, first, last);
        }
    }
    // Before the first upload the textures hold no picture, and a zero target size would be a
    // divisor below.
    if (mFrameReady == 0 || targetWidth == 0 || targetHeight == 0)
    {
        return;
    }
    const f32 width = static_cast<f32>(targetWidth);
    const f32 height = static_cast<f32>(targetHeight);
    if (D3d::tDeviceContext* const context = device.fImmediateContext())
    {
        // The whole target: the rectangle is placed by the constants.
        const D3d::tViewport viewport{0.0f, 0.0f, width, height, 0.0f, 1.0f};
        context->RSSetViewports(1, &viewport);
    }
    fDraw(device, static_cast<f32>(mRect.mLeft) / width, static_cast<f32>(mRect.mTop) / height,
          static_cast<f32>(mRect.mRight) / width, static_cast<f32>(mRect.mBottom) / height, 1.0f, false);
}

void tMoviePlayer::fFillConstants(f32 (&out)[28], f32 alpha, bool premultiplied, u32 flags, f32 x0, f32 y0,
                                  f32 x1, f32 y1, const tMovieTextures& textures) noexcept
{
    // Premultiplied output needs its colour scaled by the alpha here; for straight alpha the blend
    // state does that, and scaling here as well would apply it twice.
    const f32 k = premultiplied ? alpha : 1.0f;
    out[0] = out[1] = out[2] = k;
    out[3] = alpha;
    const f32* const matrix = (flags & cFullRangeFlag) != 0 ? cFullRange : cLimitedRange;
    std::copy(matrix, matrix + 16, out + 4);
    // Maps the unit square to clip space, with y flipped because the fractions run down and clip
    // space runs up. For x from 0.25 to 0.75 the scale is 1 and the offset -0.5, giving -0.5 to
    // 0.5; for y from 0.5 to 1 they are -1 and 0, giving 0 to -1.
    out[20] = 2.0f * (x1 - x0);
    out[21] = -2.0f * (y1 - y0);
    out[22] = 2.0f * x0 - 1.0f;
    out[23] = 1.0f - 2.0f * y0;
    const Video::tFrameBuffers& buffers = textures.mBuffers;
    // A buffer size of zero gives a scale of 0 instead of a division by zero.
    const auto scale = [](f32 size, u32 buffer)
    { return buffer != 0 ? size / static_cast<f32>(buffer) : 0.0f; };
    const f32 w = static_cast<f32>(textures.mWidth);
    const f32 h = static_cast<f32>(textures.mHeight);
    out[24] = scale(w, buffers.mLumaWidth);
    out[25] = scale(h, buffers.mLumaHeight);
    // Halved as a float so that odd sizes keep luma and chroma aligned: width 5 gives 2.5 / 8 =
    // 0.3125, the same as 5 / 16 for luma.
    out[26] = scale(w / 2.0f, buffers.mChromaWidth);
    out[27] = scale(h / 2.0f, buffers.mChromaHeight);
}

void tMoviePlayer::fDraw(tDevice& device, f32 x0, f32 y0, f32 x1, f32 y1, f32 alpha, bool premultiplied)
{
    D3d::tDeviceContext* const context = device.fImmediateContext();
    const tShared& shared = fGlobals().mShared;
    const bool hasAlpha = static_cast<bool>(mTextures.mTextures[3]);
    D3d::tShader* const pixel = hasAlpha ? shared.mPixelShaderAlpha.fGet() : shared.mPixelShader.fGet();
    // Without its shaders, layout, square or textures nothing can be drawn; a missing state is
    // only left unbound.
    if (context == nullptr || !mTextures.mConstants || !mTextures.mTextures[0] || !shared.mVertexShader ||
        pixel == nullptr || !shared.mLayout || !shared.mSquare)
    {
        return;
    }
    f32 constants[28];
    fFillConstants(constants, alpha, premultiplied, mTextures.mFlags, x0, y0, x1, y1, mTextures);
    context->UpdateSubresource(mTextures.mConstants.fGet(), 0, nullptr, constants, 0, 0);
    D3d::tBuffer* const buffers[1] = {mTextures.mConstants.fGet()};
    context->VSSetConstantBuffers(0, 1, buffers);
    context->PSSetConstantBuffers(0, 1, buffers);
    // The one sampler serves every plane.
    D3d::tSamplerState* const samplers[4] = {shared.mSampler.fGet(), shared.mSampler.fGet(),
                                             shared.mSampler.fGet(), shared.mSampler.fGet()};
    if (shared.mSampler)
    {
        context->PSSetSamplers(0, 4, samplers);
    }
    device.fApplyDefaultRasterizerState();
    if (shared.mDepth)
    {
        context->OMSetDepthStencilState(shared.mDepth.fGet(), 0);
    }
    // Without an alpha plane the fourth view is null, and the shader chosen above does not sample
    // it.
    D3d::tShaderResourceView* const views[4] = {mTextures.mViews[0].fGet(), mTextures.mViews[1].fGet(),
                                                mTextures.mViews[2].fGet(), mTextures.mViews[3].fGet()};
    context->PSSetShaderResources(0, 4, views);
    context->VSSetShader(shared.mVertexShader.fGet());
    context->PSSetShader(pixel);
    D3d::tBlendState* const chosen = premultiplied ? shared.mPremultiplied.fGet() : shared.mStraight.fGet();
    // An opaque movie is drawn with blending off; an alpha of 0.999 or more counts as opaque
    // unless there is an alpha plane.
    context->OMSetBlendState(hasAlpha || alpha < 0.999f ? chosen : nullptr, nullptr, 0xFFFFFFFFu);
    context->IASetPrimitiveTopology(D3d::cTopologyTriangleStrip);
    context->IASetInputLayout(shared.mLayout.fGet());
    D3d::tBuffer* const square[1] = {shared.mSquare.fGet()};
    const u32 stride = 8;
    const u32 offset = 0;
    context->IASetVertexBuffers(0, 1, square, &stride, &offset);
    context->Draw(4, 0);

    // Every binding made is cleared again.
    D3d::tBuffer* const noBuffers[1] = {nullptr};
    context->VSSetConstantBuffers(0, 1, noBuffers);
    context->PSSetConstantBuffers(0, 1, noBuffers);
    D3d::tSamplerState* const noSamplers[4] = {};
    context->PSSetSamplers(0, 4, noSamplers);
    D3d::tShaderResourceView* const noViews[4] = {};
    context->PSSetShaderResources(0, 4, noViews);
    context->VSSetShader(nullptr);
    context->PSSetShader(nullptr);
    // Null brings back D3D11's default blend and depth states. The viewport, topology and
    // rasterizer state stay as this draw left them.
    context->OMSetBlendState(nullptr, nullptr, 0xFFFFFFFFu);
    context->OMSetDepthStencilState(nullptr, 0);
    context->IASetInputLayout(nullptr);
    const u32 zero = 0;
    context->IASetVertexBuffers(0, 1, noBuffers, &zero, &zero);
}

// Shared start and stop ----------------------------------------------------------------------------
void tMoviePlayer::fStartAsync(tDevice& device)
{
    tGlobals& globals = fGlobals();
    if (globals.mStarts++ != 0)
    {
        return;
    }
    Video::fSetSoundOutput(Platform::Sound::fVideoSoundOutput());
    fCreateShared(device);
    // fStopAsync only asks threads to stop, so those of the previous run are waited for here
    // before the same index may be started again.
    for (auto it = globals.mThreads.rbegin(); it != globals.mThreads.rend(); ++it)
    {
        Video::fWaitStopAsyncThread(*it);
    }
    globals.mThreads.clear();
    for (const s32 index : {gThreadIndex0.mValue, gThreadIndex1.mValue})
    {
        const u32 thread = static_cast<u32>(std::clamp(index, 0, 7));
        // Skips an index already started: with both variables at 3 the list is just {3}.
        if (std::find(globals.mThreads.begin(), globals.mThreads.end(), thread) == globals.mThreads.end())
        {
            globals.mThreads.push_back(thread);
            Video::fStartAsyncThread(thread, nullptr);
        }
    }
}

void tMoviePlayer::fStopAsync()
{
    tGlobals& globals = fGlobals();
    // A stop without a start leaves the count at 0, where a plain decrement would wrap around to
    // the largest u32.
    if (globals.mStarts == 0 || --globals.mStarts != 0)
    {
        return;
    }
    globals.mShared.fReset();
    for (const u32 thread : globals.mThreads)
    {
        // Asks without waiting, and leaves the list in place for the next fStartAsync to wait on;
        // until then fDecodeThreads still names these threads.
        Video::fRequestStopAsyncThread(thread);
    }
}

const std::vector<u32>& tMoviePlayer::fDecodeThreads() noexcept
{
    return fGlobals().mThreads;
}

bool tMoviePlayer::fDrawingObjectsMade() noexcept
{
    const tShared& shared = fGlobals().mShared;
    return shared.mVertexShader && shared.mLayout && shared.mPixelShader && shared.mPixelShaderAlpha &&
           shared.mPremultiplied && shared.mStraight && shared.mSampler && shared.mDepth && shared.mSquare;
}
} // namespace Ekr
