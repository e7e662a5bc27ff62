#pragma once

// The Flash UI layer: started on the device with the UI library's limits, told of every frame,
// and shut down with the application. Movies and their renderer come later; this form keeps
// the start, the frames and the limits.

#include "engine/base/core/Types.hpp"

namespace Ekr
{
class tDevice;
namespace Gfx
{
class tScreen;
}

// The UI library's limits: handle counts and memory budgets in bytes.
struct tFuiSettings
{
    u32 mRenderTargetHandles = 0;
    u32 mRenderTargetBytes = 0;
    u32 mTextureHandles = 0;
    u32 mTextureBytes = 0;
    u32 mVertexBufferHandles = 0;
    u32 mVertexBufferBytes = 0;
};

class tFuiSystem
{
public:
    static tFuiSystem& fInstance();

    void fStart(tDevice* device, const tFuiSettings& settings);
    void fBeginFrame() noexcept;
    void fShutdown() noexcept;

    bool fStarted() const noexcept { return mDevice != nullptr; }

    // The UI's turn in the screen's 2-D layer: while a movie renderer is installed the screen
    // hands itself to it instead of drawing its screen-space list; the end of the turn is told
    // either way. No movie renderer exists yet.
    using tDrawFunction = void (*)(void* user, Gfx::tScreen& screen);
    void fSetDraw(void* user, tDrawFunction draw) noexcept
    {
        mDrawUser = user;
        mDraw = draw;
    }
    bool fDrawsScreen() const noexcept { return mDraw != nullptr; }
    void fDraw(Gfx::tScreen& screen)
    {
        if (mDraw != nullptr)
        {
            mDraw(mDrawUser, screen);
        }
    }
    void fEndDraw() noexcept { ++mDrawsEnded; }
    u32 fDrawsEnded() const noexcept { return mDrawsEnded; }
    const tFuiSettings& fSettings() const noexcept { return mSettings; }
    u32 fFrameCount() const noexcept { return mFrames; }

private:
    tDevice* mDevice = nullptr;
    tFuiSettings mSettings;
    u32 mFrames = 0;
    void* mDrawUser = nullptr;
    tDrawFunction mDraw = nullptr;
    u32 mDrawsEnded = 0;
};
} // namespace Ekr
