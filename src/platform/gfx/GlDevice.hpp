#pragma once

// The OpenGL back end of the device layer: OpenGL 4.5 core, through EGL without a display, or
// on the program's real window when the window layer shows one (GlContexts.hpp).
//
// - The device owns a context made current on the thread that creates the device (the GL
//   thread), and a second context sharing its objects for the few create calls other threads
//   make that need GL at once (shaders are compiled when they are created).
// - On a real window, a present copies the swap chain's back buffer into the window's default
//   framebuffer (turned upright and scaled to the window) and swaps its buffers.
// - Buffers keep their bytes in CPU storage: maps hand it out, unmaps and updates mark the
//   range they touched, and the immediate context sends the marked range before the buffer is
//   used. Textures, samplers and the GL buffer objects are made on the GL thread on first use.
// - Direct3D's conventions hold: glClipControl(upper left, zero to one) makes row 0 the top row
//   and depth run from 0 to 1; rasterizer, blend and depth-stencil descriptions become GL state
//   at each draw; a null state object is Direct3D's default.
// - A deferred context records commands; ExecuteCommandList replays them on the immediate
//   context, which alone talks to GL.
// - GL objects released on other threads are deleted by the GL thread at its next call.

#include "platform/gfx/BoundState.hpp"
#include "platform/gfx/D3d11.hpp"
#include "platform/gfx/GlFrameWatch.hpp"

#include <GL/glcorearb.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace Platform
{
namespace D3d11
{
// A device over OpenGL; cUnsupported when EGL or a GL 4.5 core context cannot be had.
tResult fCreateGlDevice(std::uint32_t level, tDevice** device);

namespace Gl
{
class tGlDevice;
class tGlContexts;

// How a format is stored in GL: as a texture, and as a vertex attribute.
struct tGlFormat
{
    GLenum mInternal = 0;
    GLenum mFormat = 0;
    GLenum mType = 0;
    bool mCompressed = false;
    bool mDepth = false;
    bool mStencil = false;
};
// The texture form of a format (with the bind flags, which decide typeless depth formats);
// mInternal 0 when GL has none.
tGlFormat fTextureFormat(std::uint32_t format, std::uint32_t bindFlags) noexcept;

struct tGlAttributeFormat
{
    GLint mComponents = 0;
    GLenum mType = 0;
    bool mNormalised = false;
    bool mInteger = false;
};
// The vertex-attribute form of a format; 0 components when GL has none.
tGlAttributeFormat fAttributeFormat(std::uint32_t format) noexcept;
// The GL form of a comparison function.
GLenum fCompareFunc(std::uint32_t func) noexcept;

class tGlBuffer final : public tBuffer
{
public:
    tGlBuffer(tGlDevice* device, const tBufferDesc& desc);
    ~tGlBuffer() override;
    // Marks bytes [first, last) of the storage as not yet sent.
    void fMarkDirty(std::uint32_t first, std::uint32_t last) noexcept;
    void fMarkAllDirty() noexcept { fMarkDirty(0, GetDesc().mByteWidth); }
    // The GL buffer with the storage sent (GL thread only).
    GLuint fRealise();

private:
    tGlDevice* mGl;
    GLuint mName = 0;
    std::uint32_t mDirtyFirst = 0;
    std::uint32_t mDirtyLast = 0;
};

class tGlTexture final : public tTexture2D
{
public:
    tGlTexture(tGlDevice* device, const tTexture2DDesc& desc);
    ~tGlTexture() override;
    // CPU-only (staging) textures never get a GL texture.
    bool fCpuOnly() const noexcept { return GetDesc().mUsage == cUsageStaging; }
    // The GL texture, made on first use with the storage sent (GL thread only); 0 for CPU-only
    // textures and formats GL lacks.
    GLuint fRealise();
    GLenum fTarget() const noexcept { return mTarget; }
    // A texture of one slice shown as an array becomes a GL array texture (before it is made:
    // array samplers read nothing from a plain 2-D texture).
    void fUseArrayTarget() noexcept
    {
        if (mName == 0 && mTarget == GL_TEXTURE_2D)
        {
            mTarget = GL_TEXTURE_2D_ARRAY;
        }
    }
    const tGlFormat& fFormat() const noexcept { return mFormat; }
    // Sends rows of one subresource to the GL texture.
    void fUpload(std::uint32_t subresource, const tBox* box, const void* data, std::uint32_t rowPitch);
    // Reads one subresource into `bytes` (tight rows).
    bool fDownload(std::uint32_t subresource, std::vector<std::uint8_t>& bytes);

    // What a whole clear left in a subresource, kept until anything else writes the texture:
    // a clear to the same values is then skipped. Writes may come from any thread; the clears
    // are the GL thread's.
    bool fHoldsClear(std::uint32_t subresource, const float (&values)[4]) const noexcept;
    void fSetCleared(std::uint32_t subresource, const float (&values)[4]);
    void fWritten() noexcept
    {
        mWrites.fetch_add(1, std::memory_order_relaxed);
        fChanged();
    }
    // A stamp that no other texture and no other content of this one has had: a new one at
    // creation and at every write or whole clear. Equal stamps mean the same pixels.
    std::uint64_t fContentStamp() const noexcept { return mStamp.load(std::memory_order_relaxed); }

private:
    struct tCleared
    {
        std::uint64_t mWrites = ~0ull;
        float mValues[4] = {};
    };

    void fChanged() noexcept;

    tGlDevice* mGl;
    GLenum mTarget = 0;
    tGlFormat mFormat;
    GLuint mName = 0;
    std::atomic<std::uint64_t> mWrites{0};
    std::atomic<std::uint64_t> mStamp{0};
    std::vector<tCleared> mCleared;
};

class tGlSampler final : public tSamplerState
{
public:
    tGlSampler(tGlDevice* device, const tSamplerDesc& desc);
    ~tGlSampler() override;
    GLuint fRealise();

private:
    tGlDevice* mGl;
    GLuint mName = 0;
};

class tGlShader final : public tShader
{
public:
    tGlShader(tGlDevice* device, eShaderStage stage, GLuint program, const std::string& text);
    ~tGlShader() override;
    GLuint fProgram() const noexcept { return mProgram; }
    // The first line of the shader's own text when it is a comment (the material compiler's
    // text names its source there), for the log; null without one. It lives as long as the
    // program.
    const char* fName() const noexcept { return mName; }

private:
    tGlDevice* mGl;
    GLuint mProgram;
    const char* mName = nullptr;
};

// A layout with each element's attribute location and GL format worked out.
class tGlInputLayout final : public tInputLayout
{
public:
    struct tAttribute
    {
        GLuint mLocation = 0;
        GLuint mSlot = 0;
        GLuint mOffset = 0;
        tGlAttributeFormat mFormat;
        GLuint mDivisor = 0;
    };
    tGlInputLayout(tDevice* device, const tInputElementDesc* elements, std::uint32_t count,
                   std::vector<tAttribute> attributes)
        : tInputLayout(device, elements, count), mAttributes(std::move(attributes))
    {
    }
    const std::vector<tAttribute>& fAttributes() const noexcept { return mAttributes; }

private:
    std::vector<tAttribute> mAttributes;
};

class tGlImmediateContext;
using tGlCommand = std::function<void(tGlImmediateContext&)>;

class tGlCommandList final : public tCommandList
{
public:
    tGlCommandList(tDevice* device, std::vector<tGlCommand> commands)
        : tCommandList(device), mCommands(std::move(commands))
    {
    }
    const std::vector<tGlCommand>& fCommands() const noexcept { return mCommands; }

private:
    std::vector<tGlCommand> mCommands;
};

class tGlDevice final : public tDevice
{
public:
    tGlDevice(std::uint32_t level, std::unique_ptr<tGlContexts> contexts);
    ~tGlDevice() override;

    tResult fPresent(tTexture2D* buffer, void* window, std::uint32_t syncInterval) override;
    void fForgetCachedUses(tResource* resource) override;

    bool fOnGlThread() const noexcept { return std::this_thread::get_id() == mGlThread; }
    // The watch over the GL thread's frames (their ends are the presents).
    tGlFrameWatch& fFrameWatch() noexcept { return mFrameWatch; }
    // Whether samplers of the anisotropic filter filter so. The anisotropic filter of Mesa's
    // software rasteriser (llvmpipe, up to at least 22.3) works in proportion to a pixel's
    // footprint once a texture is minified past its smallest level: a 64 x 64 tile of
    // footprints a thousand texels long kept one of its threads busy for 30 s, and a tiled
    // ground seen towards the horizon has such pixels (a window game froze for minutes). There
    // anisotropic samplers filter trilinearly.
    bool fFiltersAnisotropically() const noexcept { return mAnisotropic; }
    // Makes the device's context current on the GL thread (another device may have taken it).
    void fMakeCurrent() noexcept;
    // Runs GL work now: on the GL thread with the device's context, elsewhere with the shared
    // context under a lock.
    void fRunGl(const std::function<void()>& work);
    // GL objects to delete on the GL thread.
    enum class eName : std::uint8_t
    {
        cBuffer,
        cTexture,
        cSampler,
        cProgram,
    };
    void fQueueDelete(eName kind, GLuint name);
    void fDeleteQueued() noexcept;
    // Ends a frame on the GL thread: fences it, waits for the frame before it (at most two
    // frames in flight) and deletes the fences of older frames. Mesa's llvmpipe (up to at least
    // 22.3) frees a fence whose last holder saw it complete without taking its lock, while the
    // rasteriser thread that completed it may still be unlocking it; a fence is deleted here
    // only a frame after it was seen complete, so its threads are long done with it.
    void fEndFrame() noexcept;

protected:
    tResult fCreateDeferredContext(tDeviceContext** context) override;
    tResult fCreateBuffer(const tBufferDesc& desc, const tSubresourceData* initial,
                          tBuffer** buffer) override;
    tResult fCreateTexture2D(const tTexture2DDesc& desc, const tSubresourceData* initial,
                             tTexture2D** texture) override;
    tResult fCreateView(eViewKind kind, tResource* resource, const tViewDesc& desc, tView** view) override;
    tResult fCreateSamplerState(const tSamplerDesc& desc, tSamplerState** state) override;
    tResult fCreateShader(eShaderStage stage, const void* code, std::size_t size, tShader** shader) override;
    tResult fCreateInputLayout(const tInputElementDesc* elements, std::uint32_t count,
                               tInputLayout** layout) override;

private:
    std::unique_ptr<tGlContexts> mContexts;
    std::thread::id mGlThread;
    std::mutex mSharedLock;
    std::mutex mDeleteLock;
    std::vector<std::pair<eName, GLuint>> mDeletes;
    // The last frames' fences, oldest first; those the shared context's work waited for since
    // the last frame's end, and those it waited for before (both under mDeleteLock; see
    // fEndFrame).
    std::vector<GLsync> mFrameFences;
    std::vector<GLsync> mSharedFences;
    std::vector<GLsync> mAgedSharedFences;
    std::atomic<std::uint32_t> mDeferredCount{0};
    // What the window shows: the stamp of the buffer last copied there, the drawable's size then
    // and the window's exposures then (see fPresent).
    struct tShown
    {
        std::uint64_t mStamp = 0;
        std::int32_t mWidth = 0;
        std::int32_t mHeight = 0;
        std::uint32_t mExposures = 0;
        bool operator==(const tShown&) const = default;
    };
    tShown mShown;
    bool mAnisotropic = true;
    tGlFrameWatch mFrameWatch{[](const std::string& line) { fLogNotice(line); }};
};

class tGlImmediateContext final : public tDeviceContext
{
public:
    explicit tGlImmediateContext(tGlDevice* device);
    ~tGlImmediateContext() override;

    bool fIsDeferred() const noexcept override { return false; }
    const std::string& fName() const noexcept override { return mName; }
    const tBoundState& fBoundState() const noexcept override { return mState; }
    // Replaces everything bound at once (a command list that restores state).
    void fSetBoundState(const tBoundState& state) { mState = state; }
    // Sends a mapped subresource's storage.
    void fUnmapStorage(tResource* resource, std::uint32_t subresource);
    // Takes the bytes a deferred context's map handed out as the subresource's storage.
    void fUnmapBlock(tResource* resource, std::uint32_t subresource, const std::vector<std::uint8_t>& bytes);
    // Copies the texture into the default framebuffer of `width` x `height` pixels, upright
    // (row 0 of a texture is the top one) and scaled to fill it; a texture of several samples
    // is resolved first.
    void fCopyToWindow(tGlTexture& buffer, GLint width, GLint height);
    // Retires the framebuffers that hold views of the resource (they are made again when drawn
    // into).
    void fForgetFramebuffersOf(const tResource* resource);

    void IASetInputLayout(tInputLayout* layout) override { mState.mInputLayout = layout; }
    void IASetVertexBuffers(std::uint32_t slot, std::uint32_t count, tBuffer* const* buffers,
                            const std::uint32_t* strides, const std::uint32_t* offsets) override
    {
        BoundState::fSetVertexBuffers(mState, slot, count, buffers, strides, offsets);
    }
    void IASetIndexBuffer(tBuffer* buffer, std::uint32_t format, std::uint32_t offset) override
    {
        mState.mIndexBuffer = buffer;
        mState.mIndexFormat = format;
        mState.mIndexOffset = offset;
    }
    void IASetPrimitiveTopology(std::uint32_t topology) override { mState.mTopology = topology; }
    void VSSetShader(tShader* shader) override { mState.mVertex.mShader = shader; }
    void PSSetShader(tShader* shader) override { mState.mPixel.mShader = shader; }
    void CSSetShader(tShader* shader) override { mState.mCompute.mShader = shader; }
    void VSSetConstantBuffers(std::uint32_t slot, std::uint32_t count, tBuffer* const* buffers) override
    {
        BoundState::fSetConstantBuffers(mState.mVertex, slot, count, buffers);
    }
    void PSSetConstantBuffers(std::uint32_t slot, std::uint32_t count, tBuffer* const* buffers) override
    {
        BoundState::fSetConstantBuffers(mState.mPixel, slot, count, buffers);
    }
    void CSSetConstantBuffers(std::uint32_t slot, std::uint32_t count, tBuffer* const* buffers) override
    {
        BoundState::fSetConstantBuffers(mState.mCompute, slot, count, buffers);
    }
    void VSSetShaderResources(std::uint32_t slot, std::uint32_t count,
                              tShaderResourceView* const* views) override
    {
        BoundState::fSetShaderResources(mState.mVertex, slot, count, views);
    }
    void PSSetShaderResources(std::uint32_t slot, std::uint32_t count,
                              tShaderResourceView* const* views) override
    {
        BoundState::fSetShaderResources(mState.mPixel, slot, count, views);
    }
    void CSSetShaderResources(std::uint32_t slot, std::uint32_t count,
                              tShaderResourceView* const* views) override
    {
        BoundState::fSetShaderResources(mState.mCompute, slot, count, views);
    }
    void VSSetSamplers(std::uint32_t slot, std::uint32_t count, tSamplerState* const* states) override
    {
        BoundState::fSetSamplers(mState.mVertex, slot, count, states);
    }
    void PSSetSamplers(std::uint32_t slot, std::uint32_t count, tSamplerState* const* states) override
    {
        BoundState::fSetSamplers(mState.mPixel, slot, count, states);
    }
    void CSSetSamplers(std::uint32_t slot, std::uint32_t count, tSamplerState* const* states) override
    {
        BoundState::fSetSamplers(mState.mCompute, slot, count, states);
    }
    void CSSetUnorderedAccessViews(std::uint32_t slot, std::uint32_t count,
                                   tUnorderedAccessView* const* views) override
    {
        BoundState::fSetUnorderedAccessViews(mState, slot, count, views);
    }
    void RSSetState(tRasterizerState* state) override { mState.mRasterizer = state; }
    void RSSetViewports(std::uint32_t count, const tViewport* viewports) override
    {
        BoundState::fSetViewports(mState, count, viewports);
    }
    void RSSetScissorRects(std::uint32_t count, const tRect* rects) override
    {
        BoundState::fSetScissorRects(mState, count, rects);
    }
    void OMSetBlendState(tBlendState* state, const float* factor, std::uint32_t sampleMask) override
    {
        BoundState::fSetBlendState(mState, state, factor, sampleMask);
    }
    void OMGetBlendState(tBlendState** state, float* factor, std::uint32_t* sampleMask) override;
    void OMSetDepthStencilState(tDepthStencilState* state, std::uint32_t stencilRef) override
    {
        mState.mDepthStencil = state;
        mState.mStencilRef = stencilRef;
    }
    void OMSetRenderTargets(std::uint32_t count, tRenderTargetView* const* views,
                            tDepthStencilView* depth) override
    {
        BoundState::fSetRenderTargets(mState, count, views, depth);
    }
    void ClearRenderTargetView(tRenderTargetView* view, const float colour[4]) override;
    void ClearDepthStencilView(tDepthStencilView* view, std::uint32_t flags, float depth,
                               std::uint8_t stencil) override;
    void ClearRenderTargetRects(tRenderTargetView* view, const float colour[4], const tRect* rects,
                                std::uint32_t count) override;
    void ClearDepthStencilRects(tDepthStencilView* view, std::uint32_t flags, float depth,
                                std::uint8_t stencil, const tRect* rects, std::uint32_t count) override;
    void Draw(std::uint32_t vertexCount, std::uint32_t startVertex) override;
    void DrawIndexed(std::uint32_t indexCount, std::uint32_t startIndex, std::int32_t baseVertex) override;
    void DrawIndexedInstanced(std::uint32_t indexCountPerInstance, std::uint32_t instanceCount,
                              std::uint32_t startIndex, std::int32_t baseVertex,
                              std::uint32_t startInstance) override;
    void Dispatch(std::uint32_t x, std::uint32_t y, std::uint32_t z) override;
    tResult Map(tResource* resource, std::uint32_t subresource, std::uint32_t mapType, std::uint32_t flags,
                tMappedSubresource* mapped) override;
    void Unmap(tResource* resource, std::uint32_t subresource) override;
    void UpdateSubresource(tResource* resource, std::uint32_t subresource, const tBox* box, const void* data,
                           std::uint32_t rowPitch, std::uint32_t depthPitch) override;
    void CopyResource(tResource* destination, tResource* source) override;
    void CopySubresourceRegion(tResource* destination, std::uint32_t destinationSubresource, std::uint32_t x,
                               std::uint32_t y, std::uint32_t z, tResource* source,
                               std::uint32_t sourceSubresource, const tBox* box) override;
    void ResolveSubresource(tResource* destination, std::uint32_t destinationSubresource, tResource* source,
                            std::uint32_t sourceSubresource, std::uint32_t format) override;
    void GenerateMips(tShaderResourceView* view) override;
    // Also lets go of what the framebuffer and the vertex array were last set up with (they
    // hold objects, and objects hold the device).
    void ClearState() override;
    void Flush() override;
    // The frame watch keeps the pass it names.
    void SetMarker(const char* name) override;
    tResult FinishCommandList(std::int32_t restoreDeferredState, tCommandList** list) override;
    void ExecuteCommandList(tCommandList* list, std::int32_t restoreState) override;
    tResult ReadBack(tResource* resource, std::uint32_t subresource, std::vector<std::uint8_t>* bytes,
                     std::uint32_t* rowPitch) override;

private:
    // One draw framebuffer per set of bound views (a target set's slice, say), made when the
    // views are first drawn into and kept, with the views, while the context binds them now
    // and then; the one unused longest makes room for a new one.
    struct tFramebuffer
    {
        GLuint mName = 0;
        tRef<tRenderTargetView> mColour[cSimultaneousRenderTargets];
        tRef<tDepthStencilView> mDepth;
        bool mComplete = false;
        std::uint64_t mLastUse = 0;
    };

    // The subresource of its texture a view attaches (its mip of its first slice).
    static std::uint32_t fViewSubresource(tView& view);
    // Clears through the scratch framebuffer: whole for no rectangles, else each rectangle.
    void fClearRects(const tRect* rects, std::uint32_t count, const std::function<void()>& clear);
    void fClearColour(tRenderTargetView* view, const float colour[4], const tRect* rects,
                      std::uint32_t count);
    void fClearDepthStencil(tDepthStencilView* view, std::uint32_t flags, float depth, std::uint8_t stencil,
                            const tRect* rects, std::uint32_t count);
    // GL entry: the context current, queued deletions done.
    void fBegin();
    // The draw framebuffer of the bound views, made when new.
    tFramebuffer& fFramebufferOfBoundViews();
    // Binds everything a draw needs; false when nothing can be drawn.
    bool fPrepareDraw();
    const char* fPixelShaderName() const noexcept;
    bool fBindTargets();
    void fAttach(GLuint framebuffer, GLenum attachment, tView* view);
    // One mip of one slice of a texture.
    void fAttachSubresource(GLuint framebuffer, GLenum attachment, tGlTexture& texture,
                            std::uint32_t subresource);
    void fApplyInputs();
    void fApplyStage(eShaderStage stage, tStageBindings& bindings);
    void fApplyRasterizer();
    void fApplyBlend();
    void fApplyDepthStencil();
    void fApplyViewports();

    tGlDevice* mGl;
    std::string mName = "immediate";
    tBoundState mState;
    GLuint mVertexArray = 0;
    GLuint mPipeline = 0;
    GLuint mScratchFramebuffer = 0;
    GLuint mScratchReadFramebuffer = 0;
    // The single-sample copy a multisampled back buffer is resolved into before it is shown.
    GLuint mResolveTexture = 0;
    GLint mResolveWidth = 0;
    GLint mResolveHeight = 0;
    static constexpr std::size_t cFramebufferCount = 16;
    std::vector<tFramebuffer> mFramebuffers;
    std::uint64_t mFramebufferUses = 0;
    // Framebuffers let go of by ClearState, deleted at the next GL entry.
    std::vector<GLuint> mRetiredFramebuffers;
    tRef<tInputLayout> mAppliedLayout;
    bool mReapplyLayout = false;
    bool mWarnedNoTargets = false;
};

class tGlDeferredContext final : public tDeviceContext
{
public:
    tGlDeferredContext(tGlDevice* device, std::string name);

    bool fIsDeferred() const noexcept override { return true; }
    const std::string& fName() const noexcept override { return mName; }
    const tBoundState& fBoundState() const noexcept override { return mState; }

    void IASetInputLayout(tInputLayout* layout) override;
    void IASetVertexBuffers(std::uint32_t slot, std::uint32_t count, tBuffer* const* buffers,
                            const std::uint32_t* strides, const std::uint32_t* offsets) override;
    void IASetIndexBuffer(tBuffer* buffer, std::uint32_t format, std::uint32_t offset) override;
    void IASetPrimitiveTopology(std::uint32_t topology) override;
    void VSSetShader(tShader* shader) override;
    void PSSetShader(tShader* shader) override;
    void CSSetShader(tShader* shader) override;
    void VSSetConstantBuffers(std::uint32_t slot, std::uint32_t count, tBuffer* const* buffers) override;
    void PSSetConstantBuffers(std::uint32_t slot, std::uint32_t count, tBuffer* const* buffers) override;
    void CSSetConstantBuffers(std::uint32_t slot, std::uint32_t count, tBuffer* const* buffers) override;
    void VSSetShaderResources(std::uint32_t slot, std::uint32_t count,
                              tShaderResourceView* const* views) override;
    void PSSetShaderResources(std::uint32_t slot, std::uint32_t count,
                              tShaderResourceView* const* views) override;
    void CSSetShaderResources(std::uint32_t slot, std::uint32_t count,
                              tShaderResourceView* const* views) override;
    void VSSetSamplers(std::uint32_t slot, std::uint32_t count, tSamplerState* const* states) override;
    void PSSetSamplers(std::uint32_t slot, std::uint32_t count, tSamplerState* const* states) override;
    void CSSetSamplers(std::uint32_t slot, std::uint32_t count, tSamplerState* const* states) override;
    void CSSetUnorderedAccessViews(std::uint32_t slot, std::uint32_t count,
                                   tUnorderedAccessView* const* views) override;
    void RSSetState(tRasterizerState* state) override;
    void RSSetViewports(std::uint32_t count, const tViewport* viewports) override;
    void RSSetScissorRects(std::uint32_t count, const tRect* rects) override;
    void OMSetBlendState(tBlendState* state, const float* factor, std::uint32_t sampleMask) override;
    void OMGetBlendState(tBlendState** state, float* factor, std::uint32_t* sampleMask) override;
    void OMSetDepthStencilState(tDepthStencilState* state, std::uint32_t stencilRef) override;
    void OMSetRenderTargets(std::uint32_t count, tRenderTargetView* const* views,
                            tDepthStencilView* depth) override;
    void ClearRenderTargetView(tRenderTargetView* view, const float colour[4]) override;
    void ClearDepthStencilView(tDepthStencilView* view, std::uint32_t flags, float depth,
                               std::uint8_t stencil) override;
    void ClearRenderTargetRects(tRenderTargetView* view, const float colour[4], const tRect* rects,
                                std::uint32_t count) override;
    void ClearDepthStencilRects(tDepthStencilView* view, std::uint32_t flags, float depth,
                                std::uint8_t stencil, const tRect* rects, std::uint32_t count) override;
    void Draw(std::uint32_t vertexCount, std::uint32_t startVertex) override;
    void DrawIndexed(std::uint32_t indexCount, std::uint32_t startIndex, std::int32_t baseVertex) override;
    void DrawIndexedInstanced(std::uint32_t indexCountPerInstance, std::uint32_t instanceCount,
                              std::uint32_t startIndex, std::int32_t baseVertex,
                              std::uint32_t startInstance) override;
    void Dispatch(std::uint32_t x, std::uint32_t y, std::uint32_t z) override;
    tResult Map(tResource* resource, std::uint32_t subresource, std::uint32_t mapType, std::uint32_t flags,
                tMappedSubresource* mapped) override;
    void Unmap(tResource* resource, std::uint32_t subresource) override;
    void UpdateSubresource(tResource* resource, std::uint32_t subresource, const tBox* box, const void* data,
                           std::uint32_t rowPitch, std::uint32_t depthPitch) override;
    void CopyResource(tResource* destination, tResource* source) override;
    void CopySubresourceRegion(tResource* destination, std::uint32_t destinationSubresource, std::uint32_t x,
                               std::uint32_t y, std::uint32_t z, tResource* source,
                               std::uint32_t sourceSubresource, const tBox* box) override;
    void ResolveSubresource(tResource* destination, std::uint32_t destinationSubresource, tResource* source,
                            std::uint32_t sourceSubresource, std::uint32_t format) override;
    void GenerateMips(tShaderResourceView* view) override;
    void ClearState() override;
    void Flush() override {}
    // Replayed on the immediate context with the commands.
    void SetMarker(const char* name) override;
    tResult FinishCommandList(std::int32_t restoreDeferredState, tCommandList** list) override;
    void ExecuteCommandList(tCommandList* list, std::int32_t restoreState) override;
    tResult ReadBack(tResource* resource, std::uint32_t subresource, std::vector<std::uint8_t>* bytes,
                     std::uint32_t* rowPitch) override;

private:
    void fPush(tGlCommand command) { mCommands.push_back(std::move(command)); }

    std::string mName;
    tBoundState mState;
    std::vector<tGlCommand> mCommands;
    // The storage a map of this context handed out, per mapped subresource: a discarding map
    // gets a new block, so commands recorded before it keep the bytes they were recorded with.
    struct tMappedBlock
    {
        const tResource* mResource;
        std::uint32_t mSubresource;
        std::shared_ptr<std::vector<std::uint8_t>> mBytes;
    };
    std::vector<tMappedBlock> mBlocks;
};
} // namespace Gl
} // namespace D3d11
} // namespace Platform
