/*
 * Owns the D3D11 device, its immediate and deferred contexts, and the bookkeeping kept per thread
 * and per frame. Almost every binding call asks fContextForThread where to go: the main thread
 * gets the immediate context, a worker the deferred one given to it by fBindWorkerThread. A worker
 * records, closes its list with fFinishWorkerCommandList, and the main thread plays it with
 * fExecuteCommandList. fBeginFrame flips a parity that selects the ring buffers and callback list
 * in use. Shader passes must be bound before samplers and textures, whose stage depends on the
 * bound pass.
 */
#include "engine/gfx/device/tDevice.hpp"

#include "engine/base/core/NumberConversion.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/gfx/device/tShaderPass.hpp"
#include "engine/gfx/formats/VertexFormats.hpp"

#include "engine/base/debug/FatalError.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/threads/tThread.hpp"

#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace Ekr
{
namespace D3d = Platform::D3d11;

namespace
{
// Read while a device is being created, so a change affects devices made afterwards. The skinning
// switch below is read at each query instead.
tDevVarBool gDebugRuntimes("Renderer_Device_DebugRuntimes_Enable", false);
tDevVarBool gSoftwareSkinning("Renderer_Settings_SoftwareSkinning", false);

// The layer's own lines go to the engine's log; its notices whatever the log's groups.
void fLogLayerLine(const char* line)
{
    // The line is passed as an argument, not as the format, so a percent sign in it is printed as
    // it stands.
    fLogPrint(LOG_GROUP_GRAPHICS, "%s", line);
}

void fLogLayerNotice(const char* line)
{
    fLogRaw(LOG_GROUP_GRAPHICS, "%s", line);
}

// Levels asked for, best first.
constexpr u32 cRequestedLevels[] = {D3d::cLevel11_0, D3d::cLevel10_0};

// Clearing the pointer after the release makes a second call on the same member do nothing, which
// lets teardown run over objects that were not created.
template <typename T>
void fReleaseObject(T*& object) noexcept
{
    if (object != nullptr)
    {
        object->Release();
        object = nullptr;
    }
}

// Halves go up, also below zero: 2.5 becomes floor(3.0) = 3 and -2.5 becomes floor(-2.0) = -2. A
// plain cast would shift negative values the other way.
s32 fRoundToInt(f32 value) noexcept
{
    return fTruncateSaturated<s32>(std::floor(value + 0.5f));
}
} // namespace

// Hands out the holder by reference, so callers can both read and replace the shared device; it
// starts empty.
tRefCounterPtr<tDevice>& tDevice::fInstance() noexcept
{
    // Never destroyed: nothing may release through it after it is gone.
    static auto* instance = new tRefCounterPtr<tDevice>();
    return *instance;
}

// Set after the delegated constructor has finished, so it tells how the device was asked for, not
// whether creation succeeded.
tDevice::tDevice() : tDevice(false)
{
    mCreatedWithDefaults = 1;
}

tDevice::tDevice(bool referenceDriver)
{
    // Has to precede creation: it installs the log hooks, and lines printed while the device is
    // being made would otherwise miss the engine's log.
    fStartRenderContexts();
    fCreate(referenceDriver ? D3d::cDriverReference : D3d::cDriverHardware);
}

// Shares a device made elsewhere. The added reference balances the release in the destructor, so
// the caller keeps its own. With null the object exists but has no device or contexts. The default
// rasterizer state is not bound here, unlike in fCreate.
tDevice::tDevice(D3d::tDevice* external)
{
    fStartRenderContexts();
    mWrapsExternal = 1;
    if (external == nullptr)
    {
        return;
    }
    external->AddRef();
    mDevice = external;
    mDevice->GetImmediateContext(&mContext);
    fStartThreadContexts();
    fFindDxgi();
    mUsable = fCheckMinimumSpec() ? 1 : 0;
}

tDevice::~tDevice()
{
    // The list does not own its entries, and they may live on after the device. Clearing their
    // back pointer keeps them from reaching into a destroyed object.
    for (tDeviceResource* resource : mResources)
    {
        resource->mDevice = nullptr;
    }
    mResources.fSetCount(0);
    // Runs while the D3D11 device is still held, since the rings own buffers made from it.
    fDestroyRingBuffers();
    mSysIndices.fDeallocate();
    mSysGeometry.fDeallocate();
    mFrameCallbacks[0].fDeleteArray();
    mFrameCallbacks[1].fDeleteArray();
    // What the contexts hold bound keeps the layer's device alive.
    if (mContext != nullptr)
    {
        mContext->ClearState();
    }
    for (D3d::tDeviceContext* deferred : mDeferred)
    {
        if (deferred != nullptr)
        {
            deferred->ClearState();
        }
    }
    fReleaseObject(mDefaultRasterizer);
    fReleaseObject(mContext);
    for (D3d::tDeviceContext*& deferred : mDeferred)
    {
        fReleaseObject(deferred);
    }
    fReleaseObject(mDevice);
    fReleaseObject(mOutput);
    fReleaseObject(mAdapter);
    fReleaseObject(mFactory);
    // Negative means no slot was taken, as when the wrapped device was null.
    if (mContextSlot >= 0)
    {
        fTlsFree(static_cast<u32>(mContextSlot));
    }
    // The thread-local slot of the render contexts is kept: another thread may still read it.
}

void tDevice::fStartRenderContexts()
{
    for (u32 i = 0; i < cThreadContextCount; ++i)
    {
        // A fresh value wipes the whole entry, mIndex included, which is why the indices are
        // written in a later loop.
        mContexts[i] = tRenderContext();
    }
    // The slot must exist before fSetThreadContext stores into it.
    mTlsSlot = fTlsAlloc();
    // The constructing thread is the main thread.
    fSetThreadContext(0);
    for (u32 i = 0; i < cThreadContextCount; ++i)
    {
        mContexts[i].mIndex = static_cast<s32>(i);
    }
    // A function-local static runs its initializer once per process, so further devices do not
    // install the hooks again.
    static const bool routed = []
    {
        D3d::fSetLogHook(&fLogLayerLine);
        D3d::fSetNoticeHook(&fLogLayerNotice);
        return true;
    }();
    (void)routed;
}

void tDevice::fCreate(u32 driverType)
{
    const u32 flags = gDebugRuntimes ? D3d::cCreateDebug : 0u;
    u32 level = 0;
    // The null adapter means the default one. The 2 is the length of cRequestedLevels and has to
    // change with it.
    D3d::tResult result = D3d::D3D11CreateDevice(nullptr, driverType, nullptr, flags, cRequestedLevels, 2,
                                                 D3d::cSdkVersion, &mDevice, &level, &mContext);
    if (result != D3d::cOk)
    {
        // The debug layer may be missing: once more without it.
        result = D3d::D3D11CreateDevice(nullptr, driverType, nullptr, flags & ~D3d::cCreateDebug,
                                        cRequestedLevels, 2, D3d::cSdkVersion, &mDevice, &level, &mContext);
    }
    // Both pointers are tested besides the result, because the steps below use them without
    // further checks.
    if (result != D3d::cOk || mDevice == nullptr || mContext == nullptr)
    {
        fFatalError(fCreationFailureText(result, mDevice, mContext).c_str());
        // Whatever the handler chose, there is no device to go on with.
        return;
    }
    fStartThreadContexts();
    fFindDxgi();
    if (!fCheckMinimumSpec())
    {
        return;
    }
    fApplyDefaultRasterizerState();
    // Set last, so a device that failed creation or the minimum level does not get marked usable
    // on this path.
    mUsable = 1;
}

void tDevice::fStartThreadContexts()
{
    // This slot holds each worker's deferred context and is separate from mTlsSlot, which holds
    // the engine's own tRenderContext for the thread.
    mContextSlot = static_cast<s32>(fTlsAlloc());
    if (mDevice == nullptr)
    {
        return;
    }
    // One deferred context per worker index; fBindWorkerThread later picks from this array by the
    // same index.
    for (D3d::tDeviceContext*& deferred : mDeferred)
    {
        mDevice->CreateDeferredContext(0, &deferred);
    }
}

void tDevice::fFindDxgi()
{
    // Any missing link ends the search quietly; the display modes then fall back.
    D3d::tDxgiDevice* dxgiDevice = nullptr;
    if (mDevice->QueryDxgiDevice(&dxgiDevice) != D3d::cOk || dxgiDevice == nullptr)
    {
        return;
    }
    // Walks upward from device to adapter to factory. Each GetParent returns a reference, which
    // the members keep until the destructor releases them.
    dxgiDevice->GetParent(&mAdapter);
    dxgiDevice->Release();
    if (mAdapter == nullptr)
    {
        return;
    }
    mAdapter->GetParent(&mFactory);
    if (mFactory != nullptr)
    {
        // Output 0 is the one whose modes fGetDisplayModes lists; with no output that function
        // returns its single fallback mode.
        mAdapter->EnumOutputs(0, &mOutput);
    }
}

bool tDevice::fCheckMinimumSpec()
{
    const u32 level = mDevice->GetFeatureLevel();
    // Feature levels carry the major version in their top digit: 9.3 is 0x9300, 10.0 is 0xA000 and
    // 11.0 is 0xB000. Everything up to 0x9FFF is therefore below 10.0.
    if (level <= 0x9FFF)
    {
        fFatalError(fMinimumSpecText(level).c_str());
        return false;
    }
    mCapabilityCount = 16;
    mHardwareSkinning = 1;
    // By the same coding, 0xAFFF lets 11.0 through and keeps both 10.0 and 10.1 (0xA100) out.
    mComputeShaders = level > 0xAFFF ? 1 : 0;
    return true;
}

std::string tDevice::fCreationFailureText(D3d::tResult result, const void* device, const void* context)
{
    // The three lines take 100 characters with full 16-digit pointers, so they fit with the
    // terminator; a longer format would be cut off by snprintf, not overrun.
    char codes[160];
    std::snprintf(
        codes, sizeof(codes),
        "D3D11CreateDevice returned 0x%08X\ndevice=0x%016" PRIXPTR "\nimmediateContext=0x%016" PRIXPTR "\n",
        static_cast<u32>(result), reinterpret_cast<uintptr_t>(device), reinterpret_cast<uintptr_t>(context));
    return std::string("Gavrolt: Dellquist requires Direct3D 10 or above, but couldn't use it.\n"
                       "If your graphics card supports Direct3D 10 or above, you may need to install or "
                       "update your drivers.\n") +
           codes;
}

std::string tDevice::fMinimumSpecText(u32 level)
{
    // Each text closes the bracket opened in the sentence below: level 9.3 reads "(your version is
    // 9.3)." followed by a line break.
    const char* version = "unknown).\n";
    switch (level)
    {
        case D3d::cLevel9_1:
            version = "9.1).\n";
            break;
        case D3d::cLevel9_2:
            version = "9.2).\n";
            break;
        case D3d::cLevel9_3:
            version = "9.3).\n";
            break;
        default:
            break;
    }
    return std::string("Your graphics card or drivers don't meet the minimum requirement of Direct3D feature "
                       "level 10.0 (your version is ") +
           version +
           "Your graphics card does not meet the minimum specs. The application will now abort, sorry.\n";
}

bool tDevice::fUseSoftwareSkinning() const noexcept
{
    // Either reason is enough, so the switch can force the software path on capable hardware but
    // cannot turn it off where hardware skinning is missing.
    return mHardwareSkinning == 0 || gSoftwareSkinning;
}

// Render contexts -----------------------------------------------------------------------------

bool tDevice::fSetThreadContext(u32 index) noexcept
{
    // The range is tested before the address is formed. The thread stores a pointer into
    // mContexts, so it must not use it once this device is gone. Entry 0 belongs to the main
    // thread and entry n + 1 to worker n.
    return index < cThreadContextCount && fTlsSetValue(mTlsSlot, &mContexts[index]);
}

// Null for a thread that was not given a context; the accessors below each turn that into a
// default instead of failing.
tRenderContext* tDevice::fThreadContext() const noexcept
{
    return static_cast<tRenderContext*>(fTlsGetValue(mTlsSlot));
}

s32 tDevice::fThreadContextIndex() const noexcept
{
    const tRenderContext* const context = fThreadContext();
    return context != nullptr ? context->mIndex : -1;
}

const Gfx::tShaderPass* tDevice::fBoundPass() const noexcept
{
    const tRenderContext* const context = fThreadContext();
    return context != nullptr ? context->mBoundPass : nullptr;
}

void tDevice::fSetBoundPass(const Gfx::tShaderPass* pass) noexcept
{
    if (tRenderContext* const context = fThreadContext())
    {
        context->mBoundPass = pass;
    }
}

u32 tDevice::fStateInvalid() const noexcept
{
    const tRenderContext* const context = fThreadContext();
    // Without a context the answer is "invalid", the cautious one: a caller will set its state
    // again, not rely on remembered bindings.
    return context != nullptr ? context->mStateInvalid : 1;
}

void tDevice::fSetStateInvalid(u32 value) noexcept
{
    if (tRenderContext* const context = fThreadContext())
    {
        context->mStateInvalid = value;
    }
}

u32 tDevice::fInstancing() const noexcept
{
    const tRenderContext* const context = fThreadContext();
    return context != nullptr ? context->mInstancing : 0;
}

void tDevice::fSetInstancing(u32 value) noexcept
{
    if (tRenderContext* const context = fThreadContext())
    {
        context->mInstancing = value;
    }
}

Gfx::tGeometryBufferVRam* tDevice::fCurrentRingBuffer() const noexcept
{
    const tRenderContext* const context = fThreadContext();
    // Each context has one ring per parity, so the vertices written in this frame do not overwrite
    // those of the frame before.
    return context != nullptr ? context->mRingBuffers[mFrameParity] : nullptr;
}

s32 tDevice::fAllocateRingVertices(u32 count) noexcept
{
    tRenderContext* const context = fThreadContext();
    const Gfx::tGeometryBufferVRam* const ring = fCurrentRingBuffer();
    // The sum is made in 64 bits, since a large count could wrap around in 32 and appear to fit.
    // With offset 100, count 50 and room for 120, 150 exceeds 120: the result is -1 and the offset
    // stays at 100.
    if (context == nullptr || ring == nullptr || u64(context->mRingOffset) + count > ring->fNumVerts())
    {
        return -1;
    }
    const u32 first = context->mRingOffset;
    // No lock is needed because the offset belongs to the calling thread's own context. It goes
    // back to zero in fBeginFrame.
    context->mRingOffset += count;
    return static_cast<s32>(first);
}

D3d::tDeviceContext* tDevice::fContextForThread() const noexcept
{
    // The main thread is recognised by its id, not by the slot, so it gets the immediate context
    // without any binding step. A worker that has not been bound gets null, which callers must
    // expect.
    if (fCurrentThreadId() == fMainThreadId())
    {
        return mContext;
    }
    if (mContextSlot < 0)
    {
        return nullptr;
    }
    return static_cast<D3d::tDeviceContext*>(fTlsGetValue(static_cast<u32>(mContextSlot)));
}

void tDevice::fBindWorkerThread(u32 index) noexcept
{
    // The main thread is refused, because rebinding would take it away from render context 0.
    if (fCurrentThreadId() == fMainThreadId() || index >= cDeferredContextCount || mContextSlot < 0)
    {
        return;
    }
    // Worker 0 gets render context 1 and deferred context 0; the shift by one leaves entry 0 to
    // the main thread.
    fSetThreadContext(index + 1);
    fTlsSetValue(static_cast<u32>(mContextSlot), mDeferred[index]);
}

D3d::tCommandList* tDevice::fFinishWorkerCommandList()
{
    D3d::tDeviceContext* const context = fContextForThread();
    // An immediate context cannot be closed into a list, so a call from the main thread returns
    // null.
    if (context == nullptr || !context->fIsDeferred())
    {
        return nullptr;
    }
    D3d::tCommandList* list = nullptr;
    context->FinishCommandList(0, &list);
    // Finishing without restoring puts the deferred context back to default state, so the next
    // apply on this worker has to rebuild everything.
    fSetStateInvalid(1);
    fSetBoundPass(nullptr);
    return list;
}

void tDevice::fExecuteCommandList(D3d::tCommandList* list)
{
    if (mContext != nullptr && list != nullptr)
    {
        mContext->ExecuteCommandList(list, 0);
        // The list leaves the immediate context in its default state: what the main thread
        // remembers of its bindings no longer holds.
        if (tRenderContext* const context = fThreadContext())
        {
            context->mStateInvalid = 1;
            context->mBoundPass = nullptr;
            context->mStreamBound[0] = 0;
            context->mStreamBound[1] = 0;
        }
    }
    // Takes over the caller's reference and releases it even when nothing was executed. The
    // caller's own pointer is not cleared and must not be used again.
    fReleaseObject(list);
}

// Frames -----------------------------------------------------------------------------------------

void tDevice::fBeginFrame()
{
    // Alternates between two values: from 0, (0 - 1) & 1 is 1; from 1, it is 0.
    mFrameParity = (mFrameParity - 1) & 1;
    fCreateRingBuffers();
    for (tRenderContext& context : mContexts)
    {
        // Starts the rings of the new parity from the front. This touches every thread's offset,
        // so no worker may be allocating ring vertices while a frame begins.
        context.mRingOffset = 0;
    }
    ++mFrameNumber;
}

void tDevice::fCreateRingBuffers()
{
    // Makes the rings on the first frame; later frames return here at once.
    if (mRingBuffersCreated != 0)
    {
        return;
    }
    for (tRenderContext& context : mContexts)
    {
        for (Gfx::tGeometryBufferVRam*& ring : context.mRingBuffers)
        {
            ring = new Gfx::tGeometryBufferVRam();
            ring->fAllocate(*this, Gfx::VertexFormats::fInstanceMatrix(), cRingVertexCount,
                            Gfx::tVRamBuffer::cLockable | Gfx::tVRamBuffer::cPerFrameRing);
        }
    }
    mRingBuffersCreated = 1;
}

void tDevice::fDestroyRingBuffers()
{
    if (mRingBuffersCreated == 0)
    {
        return;
    }
    for (tRenderContext& context : mContexts)
    {
        for (Gfx::tGeometryBufferVRam*& ring : context.mRingBuffers)
        {
            delete ring;
            ring = nullptr;
        }
    }
    // Clearing the flag allows the next frame to create the rings anew.
    mRingBuffersCreated = 0;
}

void tDevice::fQueueFrameCallback(void (*callback)(void*), void* userData)
{
    if (callback != nullptr)
    {
        // Goes into the list of the current parity and runs when fRunFrameCallbacks is next called
        // under that same parity.
        mFrameCallbacks[mFrameParity].fPushBack(tFrameCallback{callback, userData});
    }
}

void tDevice::fRunFrameCallbacks()
{
    tGrowableArray<tFrameCallback>& callbacks = mFrameCallbacks[mFrameParity];
    // A callback may queue another: that one waits for the next turn of this parity.
    const u32 count = callbacks.fCount();
    for (u32 i = 0; i < count; ++i)
    {
        // Copied out first, because the callback may queue another one and the growing array could
        // move its elements.
        const tFrameCallback callback = callbacks[i];
        callback.mCallback(callback.mUserData);
    }
    // Removes just the entries that ran. If three ran and the second queued one more, that fourth
    // entry moves to the front and stays.
    callbacks.fEraseOrdered(0, count);
}

// System resources and device resources -----------------------------------------------------------

bool tDevice::fCreateSystemResources()
{
    const f32 positions[4][3] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
    mSysGeometry.fAllocate(*this, Gfx::VertexFormats::fPosition(), 4, 0);
    mSysGeometry.fCopyVertices(positions, 4, 0);
    // Two triangles share the diagonal from corner 0 to corner 2 of the unit square: (0,0), (1,1),
    // (0,1) and (0,0), (1,0), (1,1). Both turn the same way, so culling treats them alike.
    const u16 indices[6] = {0, 2, 1, 0, 3, 2};
    mSysIndices.fAllocate(*this, Gfx::tIndexFormat::fMake(Gfx::cIndexStorage16, Gfx::cPrimitiveTriangleList),
                          6, 2, 0, 0);
    return mSysIndices.fCopyIndices(indices, 6, 0);
}

void tDevice::fAttachResource(tDeviceResource& resource)
{
    // A resource is listed once however often it is attached, so a single detach removes it
    // completely.
    if (mResources.fFind(&resource) == nullptr)
    {
        mResources.fPushBack(&resource);
    }
}

void tDevice::fDetachResource(tDeviceResource& resource)
{
    if (tDeviceResource** found = mResources.fFind(&resource))
    {
        mResources.fErase(static_cast<u32>(found - mResources.fBegin()));
    }
}

void tDevice::fReleaseResourceObjects()
{
    // The entries stay listed after giving up their device objects, which is how
    // fRestoreResourceObjects finds them again. A resource must not attach or detach from inside
    // either call, as the list is being walked.
    for (tDeviceResource* resource : mResources)
    {
        resource->fReleaseDeviceObjects();
    }
}

void tDevice::fRestoreResourceObjects()
{
    for (tDeviceResource* resource : mResources)
    {
        resource->fRestoreDeviceObjects(*this);
    }
}

// Shaders and bindings -----------------------------------------------------------------------------

s32 tDevice::fApplyShaderPass(const Gfx::tShaderPass* pass, const Gfx::tVertexFormatVRam& format)
{
    // Recorded even if the pass failed to build or there is no device context, so fBoundPass
    // reports what was asked for.
    fSetBoundPass(pass);
    D3d::tDeviceContext* const context = fContextForThread();
    if (context == nullptr)
    {
        return 0;
    }
    // Three cases share this path: no pass, a failed pass and a compute pass. All of them clear
    // the graphics stages; a compute pass that built also gets its shader bound.
    if (pass == nullptr || pass->fBuildError() != 0 || pass->fComputeShader() != nullptr)
    {
        context->IASetInputLayout(nullptr);
        context->VSSetShader(nullptr);
        context->PSSetShader(nullptr);
        context->CSSetShader(pass != nullptr && pass->fBuildError() == 0 ? pass->fComputeShader() : nullptr);
        return pass != nullptr ? pass->fBuildError() : 0;
    }
    // The layout depends on both the pass's mapping and the vertex format, so the same pass can
    // need different layouts. Without a mapping, null is bound.
    Gfx::tShaderInputLayout* const layout =
        pass->fMapping() != nullptr ? pass->fMapping()->fInputLayout(*this, format) : nullptr;
    context->IASetInputLayout(layout != nullptr ? layout->fLayout() : nullptr);
    context->VSSetShader(pass->fVertexShader());
    context->PSSetShader(pass->fPixelShader());
    // Removes a compute shader left over from an earlier pass.
    context->CSSetShader(nullptr);
    return 0;
}

void tDevice::fSetScissorRect(const Math::tRect* rect)
{
    D3d::tDeviceContext* const context = fContextForThread();
    if (context == nullptr)
    {
        return;
    }
    if (rect == nullptr)
    {
        // A count of zero clears the rectangles; whether scissoring applies at all is decided by
        // the rasterizer state.
        context->RSSetScissorRects(0, nullptr);
        return;
    }
    // Each edge is rounded by itself rather than position and size, so two rectangles that share
    // an edge meet without a gap or overlap.
    const D3d::tRect scissor{fRoundToInt(rect->mLeft), fRoundToInt(rect->mTop), fRoundToInt(rect->mRight),
                             fRoundToInt(rect->mBottom)};
    context->RSSetScissorRects(1, &scissor);
}

void tDevice::fDispatch(u32 x, u32 y, u32 z)
{
    if (D3d::tDeviceContext* const context = fContextForThread())
    {
        context->Dispatch(x, y, z);
    }
}

bool tDevice::fSupportsRenderTarget(u32 format)
{
    u32 support = 0;
    // A missing device or a failed query counts as "not supported".
    return mDevice != nullptr && mDevice->CheckFormatSupport(format, &support) == D3d::cOk &&
           (support & D3d::cFormatSupportRenderTarget) != 0;
}

bool tDevice::fOwnsResource(const D3d::tDeviceChild& child) const noexcept
{
    return child.GetDevice() == mDevice;
}

namespace
{
// Decides the stage for samplers and textures. A compute pass counts by its shader alone, whether
// or not the pass built without error.
bool fComputeBound(const Gfx::tShaderPass* pass) noexcept
{
    return pass != nullptr && pass->fComputeShader() != nullptr;
}
} // namespace

void tDevice::fBindSampler(u32 slot, D3d::tSamplerState* state)
{
    D3d::tDeviceContext* const context = fContextForThread();
    if (context == nullptr)
    {
        return;
    }
    // The stage follows the pass bound at this moment, so fApplyShaderPass has to come first; a
    // sampler bound before switching to a compute pass stays on the graphics stages.
    if (fComputeBound(fBoundPass()))
    {
        context->CSSetSamplers(slot, 1, &state);
        return;
    }
    // Both graphics stages get the same slot, so vertex shaders can sample with it too.
    context->PSSetSamplers(slot, 1, &state);
    context->VSSetSamplers(slot, 1, &state);
}

void tDevice::fSetSampler(u32 slot, const D3d::tSamplerDesc* desc)
{
    D3d::tSamplerState* state = nullptr;
    if (desc != nullptr && mDevice != nullptr)
    {
        mDevice->CreateSamplerState(*desc, &state);
    }
    // A null description, or a creation that yields nothing, binds null and so empties the slot.
    fBindSampler(slot, state);
    fReleaseObject(state);
}

void tDevice::fSetTexture(u32 slot, D3d::tShaderResourceView* view)
{
    D3d::tDeviceContext* const context = fContextForThread();
    if (context == nullptr)
    {
        return;
    }
    if (fComputeBound(fBoundPass()))
    {
        // Follows the same rule as fBindSampler. Passing the address of a null view clears the
        // slot.
        context->CSSetShaderResources(slot, 1, &view);
        return;
    }
    context->PSSetShaderResources(slot, 1, &view);
    context->VSSetShaderResources(slot, 1, &view);
}

void tDevice::fClearShaderResources()
{
    D3d::tDeviceContext* const context = fContextForThread();
    if (context == nullptr)
    {
        return;
    }
    // Sixteen nulls empty slots 0 to 15 of the pixel and vertex stages. Compute slots are left as
    // they are.
    D3d::tShaderResourceView* const none[16] = {};
    context->PSSetShaderResources(0, 16, none);
    context->VSSetShaderResources(0, 16, none);
}

void tDevice::fSetVertexStream(const Gfx::tGeometryBufferVRam* buffer, u32 stream, u32 firstVertex)
{
    D3d::tDeviceContext* const context = fContextForThread();
    tRenderContext* const thread = fThreadContext();
    if (context == nullptr || thread == nullptr || stream >= cVertexStreamCount)
    {
        return;
    }
    if (buffer != nullptr)
    {
        D3d::tBuffer* const device =
            buffer->fPlatformHandle() != nullptr ? buffer->fPlatformHandle()->mBuffer : nullptr;
        const u32 stride = buffer->fStride();
        // The offset is in bytes: a stride of 12 and first vertex 100 start reading at 1200.
        const u32 offset = stride * firstVertex;
        context->IASetVertexBuffers(stream, 1, &device, &stride, &offset);
        thread->mStreamBound[stream] = 1;
        return;
    }
    // An unbind is skipped if this thread has nothing on the stream. fExecuteCommandList zeroes
    // these flags because the list clears the real bindings as well.
    if (thread->mStreamBound[stream] == 0)
    {
        return;
    }
    D3d::tBuffer* const none = nullptr;
    const u32 zero = 0;
    context->IASetVertexBuffers(stream, 1, &none, &zero, &zero);
    thread->mStreamBound[stream] = 0;
}

void tDevice::fSetIndexBuffer(const Gfx::tIndexBufferVRam& buffer)
{
    D3d::tDeviceContext* const context = fContextForThread();
    if (context == nullptr)
    {
        return;
    }
    D3d::tBuffer* const device =
        buffer.fPlatformHandle() != nullptr ? buffer.fPlatformHandle()->mBuffer : nullptr;
    context->IASetIndexBuffer(device, buffer.fDeviceFormat(), 0);
}

void tDevice::fApplyDefaultRasterizerState()
{
    // Created on first use and then kept; later calls just bind it again. Unlike fRasterizerDesc
    // it keeps depth clipping on and culls nothing.
    if (mDefaultRasterizer == nullptr && mDevice != nullptr)
    {
        D3d::tRasterizerDesc desc;
        desc.mFillMode = D3d::cFillSolid;
        desc.mCullMode = D3d::cCullNone;
        desc.mFrontCounterClockwise = 0;
        desc.mDepthBias = 0;
        desc.mDepthBiasClamp = 0.0f;
        desc.mSlopeScaledDepthBias = 0.0f;
        desc.mDepthClipEnable = 1;
        desc.mScissorEnable = 0;
        desc.mMultisampleEnable = 1;
        desc.mAntialiasedLineEnable = 0;
        mDevice->CreateRasterizerState(desc, &mDefaultRasterizer);
    }
    if (D3d::tDeviceContext* const context = fContextForThread())
    {
        context->RSSetState(mDefaultRasterizer);
    }
}

void tDevice::fGetDisplayModes(tGrowableArray<tDisplayMode>& modes)
{
    u32 count = 0;
    // Without an output the list cannot be read: the fallback mode stands in.
    if (mOutput == nullptr ||
        mOutput->GetDisplayModeList(D3d::cFormatR8G8B8A8Unorm, 0, &count, nullptr) != D3d::cOk)
    {
        // Modes are appended, so whatever the caller's array held before remains in front.
        modes.fPushBack(tDisplayMode{1280, 720, 0});
        return;
    }
    // The query with a null list asked for the number of modes; this one supplies room for that
    // many.
    std::vector<D3d::tModeDesc> list(count);
    if (count != 0 &&
        mOutput->GetDisplayModeList(D3d::cFormatR8G8B8A8Unorm, 0, &count, list.data()) != D3d::cOk)
    {
        return;
    }
    // The second query may report fewer entries than the first, and the surplus must not be read
    // as modes.
    list.resize(count);
    for (std::size_t i = 0; i < list.size(); ++i)
    {
        const D3d::tModeDesc& mode = list[i];
        if (mode.mScaling == D3d::cScalingCentered)
        {
            continue;
        }
        // An unspecified mode directly followed by a centred twin is dropped along with it. For
        // 800x600 at 60/1 listed as unspecified and then centred, neither is added; if the next
        // entry differs in size, refresh rate or scanline order, the first is kept. The length
        // test protects the look ahead at the last entry.
        if (mode.mScaling == D3d::cScalingUnspecified && i + 1 < list.size())
        {
            const D3d::tModeDesc& next = list[i + 1];
            if (next.mScaling == D3d::cScalingCentered && next.mWidth == mode.mWidth &&
                next.mHeight == mode.mHeight && next.mRefreshNumerator == mode.mRefreshNumerator &&
                next.mRefreshDenominator == mode.mRefreshDenominator &&
                next.mScanlineOrdering == mode.mScanlineOrdering)
            {
                // Steps over the twin, and the loop's own increment then moves past it.
                ++i;
                continue;
            }
        }
        // The refresh rate is not carried over, so one size listed at several rates appears
        // several times.
        modes.fPushBack(tDisplayMode{mode.mWidth, mode.mHeight, 0});
    }
}
} // namespace Ekr
