/*
 * Keeps one back buffer texture for each swap chain, hands it to the device on a present and
 * remakes it on a resize. tFactory::CreateSwapChain constructs a chain and then calls fMakeBuffer;
 * ResizeBuffers calls it again once nobody else holds the old texture. Size and full screen
 * changes go on to the window named in the chain's description. Results set in fMachine() can make
 * creation, resizing and the full screen switch fail before chain or window change, and its mode
 * list answers FindClosestMatchingMode.
 */
#include "platform/gfx/D3d11.hpp"

#include "platform/window/Window.hpp"

#include <cstdlib>
#include <limits>
#include <string>

namespace Platform
{
namespace D3d11
{
// The chain holds a reference to its device until the destructor. Full screen is only noted here;
// CreateSwapChain switches the window itself once the buffer exists.
tSwapChain::tSwapChain(tDevice* device, const tSwapChainDesc& desc) : mDevice(device), mDesc(desc)
{
    if (mDevice != nullptr)
    {
        mDevice->AddRef();
    }
    mFullScreen = !desc.mWindowed;
}

// The buffer is let go before the device that made it. It is still null if fMakeBuffer failed
// during creation.
tSwapChain::~tSwapChain()
{
    if (mBuffer != nullptr)
    {
        mBuffer->Release();
    }
    if (mDevice != nullptr)
    {
        mDevice->Release();
    }
}

// Works from mDesc, so size and format must be set there first. The old buffer is released only
// when the new one exists; on failure mBuffer stays as it was, which ResizeBuffers needs when it
// puts the old description back.
tResult tSwapChain::fMakeBuffer()
{
    tTexture2DDesc texture;
    texture.mWidth = mDesc.mBufferDesc.mWidth;
    texture.mHeight = mDesc.mBufferDesc.mHeight;
    texture.mFormat = mDesc.mBufferDesc.mFormat;
    texture.mSampleDesc = mDesc.mSampleDesc;
    texture.mBindFlags = cBindRenderTarget | cBindShaderResource;
    tTexture2D* made = nullptr;
    const tResult result = mDevice != nullptr ? mDevice->CreateTexture2D(texture, nullptr, &made) : cFail;
    if (result != cOk || made == nullptr)
    {
        // Success without a texture counts as failure too, so mBuffer is never replaced by null.
        return result != cOk ? result : cFail;
    }
    if (mBuffer != nullptr)
    {
        mBuffer->Release();
    }
    mBuffer = made;
    mBuffer->SetDebugName("back buffer");
    return cOk;
}

tResult tSwapChain::Present(std::uint32_t syncInterval, std::uint32_t flags)
{
    if (fRecordingCalls())
    {
        fRecordCall("Present " + std::to_string(syncInterval) + " " + std::to_string(flags));
    }
    // Counts attempts: the number goes up even if the device's fPresent then fails.
    ++mPresents;
    return mDevice != nullptr ? mDevice->fPresent(mBuffer, mDesc.mOutputWindow, syncInterval) : cOk;
}

// Only index 0 has a buffer. The caller gets a reference of its own and must release it, or a
// later ResizeBuffers fails.
tResult tSwapChain::GetBuffer(std::uint32_t index, tTexture2D** buffer)
{
    *buffer = index == 0 ? mBuffer : nullptr;
    if (*buffer == nullptr)
    {
        return cFail;
    }
    (*buffer)->AddRef();
    return cOk;
}

tResult tSwapChain::ResizeBuffers(std::uint32_t count, std::uint32_t width, std::uint32_t height,
                                  std::uint32_t format, std::uint32_t flags)
{
    if (fRecordingCalls())
    {
        fRecordCall("ResizeBuffers " + std::to_string(count) + " " + std::to_string(width) + " " +
                    std::to_string(height));
    }
    if (fMachine().mResizeBuffersResult != cOk)
    {
        return fMachine().mResizeBuffersResult;
    }
    if (mBuffer != nullptr)
    {
        // Buffers still referenced elsewhere (a view, a caller) keep the chain as it is; what the
        // back end keeps for itself does not count.
        if (mDevice != nullptr)
        {
            mDevice->fForgetCachedUses(mBuffer);
        }
        // Release returns the count that is left, so this pair reads it without changing it. With
        // the chain as sole holder it goes 1, 2, 1 and the resize continues; with one more holder
        // it goes 2, 3, 2 and the call fails.
        mBuffer->AddRef();
        if (mBuffer->Release() > 1)
        {
            return cFail;
        }
    }
    // fMakeBuffer reads mDesc, so the new values go in first and this copy undoes them on failure.
    // A count, format or flags of zero keeps the old value; width and height are taken as given.
    const tSwapChainDesc old = mDesc;
    mDesc.mBufferCount = count != 0 ? count : mDesc.mBufferCount;
    mDesc.mBufferDesc.mWidth = width;
    mDesc.mBufferDesc.mHeight = height;
    mDesc.mBufferDesc.mFormat = format != 0 ? format : mDesc.mBufferDesc.mFormat;
    mDesc.mFlags = flags != 0 ? flags : mDesc.mFlags;
    const tResult result = fMakeBuffer();
    if (result != cOk)
    {
        mDesc = old;
    }
    return result;
}

tResult tSwapChain::ResizeTarget(const tModeDesc& mode)
{
    if (fRecordingCalls())
    {
        fRecordCall("ResizeTarget " + std::to_string(mode.mWidth) + " " + std::to_string(mode.mHeight));
    }
    // The wanted mode is kept even when the window is not touched below.
    mTarget = mode;
    // A real window takes the size at once (and reports it as a size message); while it is full
    // screen it keeps the display's.
    const auto window = static_cast<tWindow>(mDesc.mOutputWindow);
    if (!mFullScreen && mode.mWidth != 0 && mode.mHeight != 0 && fRealWindowHandle(window) != nullptr)
    {
        fSetClientSize(window, static_cast<std::int32_t>(mode.mWidth),
                       static_cast<std::int32_t>(mode.mHeight));
    }
    return cOk;
}

tResult tSwapChain::SetFullscreenState(bool fullScreen, tOutput* output)
{
    if (fRecordingCalls())
    {
        fRecordCall(std::string(fullScreen ? "SetFullscreenState 1 " : "SetFullscreenState 0 ") +
                    fSetOrNull(output));
    }
    // A failure set in the machine returns before the flag, the description and the window change,
    // so the three stay in step.
    if (fMachine().mFullscreenResult != cOk)
    {
        return fMachine().mFullscreenResult;
    }
    mFullScreen = fullScreen;
    mDesc.mWindowed = !fullScreen;
    fSetWindowFullScreen(static_cast<tWindow>(mDesc.mOutputWindow), fullScreen);
    return cOk;
}

tResult tSwapChain::GetFullscreenState(bool* fullScreen, tOutput** output)
{
    if (fullScreen != nullptr)
    {
        *fullScreen = mFullScreen;
    }
    // The chain keeps no output, so the answer is null even in full screen.
    if (output != nullptr)
    {
        *output = nullptr;
    }
    return cOk;
}

tResult tSwapChain::GetDesc(tSwapChainDesc* desc) const
{
    *desc = mDesc;
    return cOk;
}

tResult tFactory::CreateSwapChain(tDevice* device, const tSwapChainDesc& desc, tSwapChain** swapChain)
{
    if (fRecordingCalls())
    {
        fRecordCall("CreateSwapChain " + std::to_string(desc.mBufferDesc.mWidth) + " " +
                    std::to_string(desc.mBufferDesc.mHeight) + (desc.mWindowed ? " windowed" : " full"));
    }
    *swapChain = nullptr;
    if (fMachine().mSwapChainResult != cOk)
    {
        return fMachine().mSwapChainResult;
    }
    // The out pointer is already null here, so a caller sees no chain on any of the failing paths.
    if (device == nullptr || desc.mBufferCount == 0)
    {
        return cInvalidArg;
    }
    auto* made = new tSwapChain(device, desc);
    const tResult result = made->fMakeBuffer();
    if (result != cOk)
    {
        made->Release();
        return result;
    }
    // Done last, so that a chain that could not get its buffer leaves the window alone.
    if (!desc.mWindowed)
    {
        fSetWindowFullScreen(static_cast<tWindow>(desc.mOutputWindow), true);
    }
    *swapChain = made;
    return cOk;
}

tResult tFactory::MakeWindowAssociation(void* window, std::uint32_t flags)
{
    if (fRecordingCalls())
    {
        fRecordCall(std::string("MakeWindowAssociation ") + fSetOrNull(window) + " " + std::to_string(flags));
    }
    return cOk;
}

// Picks the mode of the same format that is nearest in size, and among equally near ones the
// nearest in refresh rate. Without a mode of that format it fails and leaves the caller's mode
// untouched.
tResult tOutput::FindClosestMatchingMode(const tModeDesc& wanted, tModeDesc* closest, tDevice* device)
{
    (void)device;
    if (fRecordingCalls())
    {
        fRecordCall("FindClosestMatchingMode " + std::to_string(wanted.mWidth) + " " +
                    std::to_string(wanted.mHeight));
    }
    const tModeDesc* best = nullptr;
    std::uint64_t bestSize = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t bestRate = std::numeric_limits<std::uint64_t>::max();
    // Whole hertz by integer division: 60000/1001 gives 59, one away from 60/1. A zero denominator
    // counts as rate 0 and avoids dividing by it.
    const auto rate = [](const tModeDesc& mode)
    { return mode.mRefreshDenominator == 0 ? 0u : mode.mRefreshNumerator / mode.mRefreshDenominator; };
    for (const tModeDesc& mode : fMachine().mModes)
    {
        if (mode.mFormat != wanted.mFormat)
        {
            continue;
        }
        // Widened to signed 64 bits before subtracting, since unsigned widths would wrap. Wanted
        // 1280 x 720 against 1366 x 768 gives 86 + 48 = 134.
        const std::uint64_t size =
            static_cast<std::uint64_t>(std::llabs(static_cast<long long>(mode.mWidth) - wanted.mWidth)) +
            static_cast<std::uint64_t>(std::llabs(static_cast<long long>(mode.mHeight) - wanted.mHeight));
        const std::uint64_t refresh =
            static_cast<std::uint64_t>(std::llabs(static_cast<long long>(rate(mode)) - rate(wanted)));
        // Rate matters only when sizes tie, and on a full tie the earlier mode in the list stays.
        if (size < bestSize || (size == bestSize && refresh < bestRate))
        {
            best = &mode;
            bestSize = size;
            bestRate = refresh;
        }
    }
    if (best == nullptr)
    {
        return cFail;
    }
    *closest = *best;
    return cOk;
}
} // namespace D3d11
} // namespace Platform
