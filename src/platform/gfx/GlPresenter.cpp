#include "platform/gfx/GlPresenter.hpp"

#include "platform/gfx/D3d11.hpp"
#include "platform/gfx/GlContexts.hpp"
#include "platform/gfx/GlFunctions.hpp"

#include <pthread.h>

namespace Platform
{
namespace D3d11
{
namespace Gl
{
namespace
{
constexpr GLuint64 cFenceWaitNanoseconds = 60'000'000'000ull;

void fDeleteFrame(GLuint& texture, GLsync& copied) noexcept
{
    if (copied != nullptr)
    {
        glDeleteSync(copied);
        copied = nullptr;
    }
    if (texture != 0)
    {
        glDeleteTextures(1, &texture);
        texture = 0;
    }
}
} // namespace

tGlPresenter::tGlPresenter(tGlContexts& contexts) : mContexts(contexts)
{
    mThread = std::thread([this] { fRun(); });
}

tGlPresenter::~tGlPresenter()
{
    {
        std::lock_guard<std::mutex> lock(mLock);
        mStopping = true;
    }
    mChanged.notify_all();
    mThread.join();
    for (tFrame& frame : mFrames)
    {
        fDeleteFrame(frame.mTexture, frame.mCopied);
    }
}

GLuint tGlPresenter::fNextFrame(GLint width, GLint height)
{
    tFrame& frame = mFrames[mNext];
    {
        std::unique_lock<std::mutex> lock(mLock);
        mChanged.wait(lock, [&] { return !frame.mQueued; });
    }
    if (frame.mCopied != nullptr)
    {
        glDeleteSync(frame.mCopied);
        frame.mCopied = nullptr;
    }
    if (frame.mTexture == 0 || frame.mWidth != width || frame.mHeight != height)
    {
        fDeleteFrame(frame.mTexture, frame.mCopied);
        glCreateTextures(GL_TEXTURE_2D, 1, &frame.mTexture);
        glTextureStorage2D(frame.mTexture, 1, GL_RGBA8, width, height);
        frame.mWidth = width;
        frame.mHeight = height;
    }
    return frame.mTexture;
}

void tGlPresenter::fShow(std::uint32_t syncInterval)
{
    // The fence reaches the rasteriser with the copy before it only once this context is
    // flushed: the presenting thread's wait flushes its own context, not this one.
    GLsync copied = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    if (copied == nullptr)
    {
        glFinish();
    }
    else
    {
        glFlush();
    }
    {
        std::lock_guard<std::mutex> lock(mLock);
        tFrame& frame = mFrames[mNext];
        frame.mCopied = copied;
        frame.mSyncInterval = syncInterval;
        frame.mQueued = true;
        mQueue.push_back(mNext);
    }
    mNext = (mNext + 1) % cFrames;
    mChanged.notify_all();
}

void tGlPresenter::fAwaitShown()
{
    std::unique_lock<std::mutex> lock(mLock);
    mChanged.wait(lock, [&] { return mQueue.empty(); });
}

void tGlPresenter::fRun()
{
    pthread_setname_np(pthread_self(), "GlPresenter");
    const bool current = mContexts.fMakePresentingCurrent();
    if (!current)
    {
        fLogLine("the window's presenting OpenGL context cannot be made current: no frame is shown");
    }
    GLuint readFramebuffer = 0;
    if (current)
    {
        glCreateFramebuffers(1, &readFramebuffer);
    }
    std::unique_lock<std::mutex> lock(mLock);
    for (;;)
    {
        mChanged.wait(lock, [&] { return mStopping || !mQueue.empty(); });
        if (mQueue.empty())
        {
            break;
        }
        tFrame& frame = mFrames[mQueue.front()];
        tFrame shown = frame;
        lock.unlock();
        if (current)
        {
            fShowFrame(shown, readFramebuffer);
        }
        lock.lock();
        frame.mQueued = false;
        mQueue.pop_front();
        mChanged.notify_all();
    }
    lock.unlock();
    if (current)
    {
        glDeleteFramebuffers(1, &readFramebuffer);
        mContexts.fReleaseCurrent();
    }
}

void tGlPresenter::fShowFrame(const tFrame& frame, GLuint readFramebuffer)
{
    if (frame.mCopied != nullptr)
    {
        glClientWaitSync(frame.mCopied, 0, cFenceWaitNanoseconds);
    }
    glNamedFramebufferTexture(readFramebuffer, GL_COLOR_ATTACHMENT0, frame.mTexture, 0);
    glNamedFramebufferReadBuffer(readFramebuffer, GL_COLOR_ATTACHMENT0);
    glBlitNamedFramebuffer(readFramebuffer, mContexts.fWindowFramebuffer(), 0, 0, frame.mWidth, frame.mHeight,
                           0, 0, frame.mWidth, frame.mHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // The texture may be made anew at another size once the window has it.
    glNamedFramebufferTexture(readFramebuffer, GL_COLOR_ATTACHMENT0, 0, 0);
    mContexts.fSwap(frame.mSyncInterval);
    // The GL thread writes the next frame into the texture once it is given back: the blit
    // out of it is done by then (Mesa's software swap has waited for it already, so this costs
    // nothing there).
    glFinish();
}
} // namespace Gl
} // namespace D3d11
} // namespace Platform
