#include "engine/gfx/screen/tScreen.hpp"

#include "engine/gfx/allocators/tGeometryBufferVRamAllocator.hpp"
#include "engine/gfx/allocators/tIndexBufferVRamAllocator.hpp"

namespace Ekr::Gfx
{
tScreen::tScreen(tDevice* device, tSceneGraph* sceneGraph, const tScreenCreateOpts& options)
    : mDevice(device), mSceneGraph(sceneGraph), mOptions(options), mWidth(options.mWidth),
      mHeight(options.mHeight), mRootCanvas(new Gui::tCanvasFrame)
{
    // The root holds a second frame of its own from the start.
    mRootCanvas->fAddChild(new Gui::tCanvasFrame);
}

tScreen::~tScreen()
{
    fReleaseTargetSets();
}

void tScreen::fSetViewportCount(u32 count)
{
    if (mViewports.fCount() > count)
    {
        mViewports.fSetCount(count);
    }
    while (mViewports.fCount() < count)
    {
        mViewports.fPushBack(
            tRefCounterPtr<tViewport>(new tViewport(static_cast<s32>(mViewports.fCount()), this)));
    }
}

Math::tRect tScreen::fComputeUnsafeRect() const noexcept
{
    Math::tRect rect;
    rect.mBottom = static_cast<f32>(mHeight);
    rect.mRight = static_cast<f32>(mWidth);
    return rect;
}

Math::tRect tScreen::fComputeSafeRect() noexcept
{
    Math::tRect rect;
    rect.mTop = cSafeMarginY;
    rect.mLeft = cSafeMarginX;
    rect.mBottom = tViewport::cVirtualHeight - cSafeMarginY;
    rect.mRight = tViewport::cVirtualWidth - cSafeMarginX;
    return rect;
}

void tScreen::fRender(const std::function<void()>& canvasTick)
{
    if (mDevice)
    {
        mDevice->fBeginFrame();
        mDevice->fRunFrameCallbacks();
    }
    // The ranges written since the last frame reach the GPU before anything is drawn.
    fBeginFrameAllAllocators();
    fBeginFrameAllIndexAllocators();
    if (canvasTick)
    {
        canvasTick();
    }
    fEndFrameAllAllocators();
    fEndFrameAllIndexAllocators();
    ++mRenderedFrames;
}

void tScreen::fShutdown()
{
    mViewports.fSetCount(0);
    if (mRootCanvas)
    {
        mRootCanvas->fClearChildren();
    }
    fReleaseTargetSets();
    mSceneGraph = nullptr;
    mDevice.fRelease();
}
} // namespace Ekr::Gfx
