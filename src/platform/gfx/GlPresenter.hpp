#pragma once

// Shows the OpenGL device's finished frames in its window from a thread of its own.
//
// Mesa's software swap (llvmpipe through GLX) flushes the swapping context and waits for all
// the work queued before it, then copies the picture to the display: done on the GL thread it
// would hold the next frame back until the rasteriser has finished the last one. Here the GL
// thread copies each presented frame (upright and scaled to the window) into a frame texture
// of the presenter's, fences the copy and goes on; the presenting thread waits for the fence,
// copies the texture into the window with the presenting context and swaps.
// - Every frame handed over is shown, in the order handed over: the GL thread waits for a frame
//   texture the window has finished with rather than drop or overwrite one.
// - A frame texture holds what the frame showed when it was presented, whatever the GL thread
//   draws into its back buffer afterwards.
// Only the OpenGL back end's own files include this.

#include <GL/glcorearb.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

namespace Platform
{
namespace D3d11
{
namespace Gl
{
class tGlContexts;

class tGlPresenter
{
public:
    // Starts the presenting thread; the GL thread's context is current on the calling thread.
    explicit tGlPresenter(tGlContexts& contexts);
    // Shows what was handed over, ends the thread and deletes the frame textures (on the GL
    // thread, its context current).
    ~tGlPresenter();
    tGlPresenter(const tGlPresenter&) = delete;
    tGlPresenter& operator=(const tGlPresenter&) = delete;

    // On the GL thread: the frame texture the next frame is copied into, of the size given
    // (GL_RGBA8, rows bottom up as the window's), waiting until the window has finished with it.
    GLuint fNextFrame(GLint width, GLint height);
    // On the GL thread, once the copy into fNextFrame's texture is queued: hands the frame over
    // to be shown as soon as the copy is done.
    void fShow(std::uint32_t syncInterval);
    // Waits until every frame handed over is shown.
    void fAwaitShown();

private:
    struct tFrame
    {
        GLuint mTexture = 0;
        GLint mWidth = 0;
        GLint mHeight = 0;
        // The copy's fence. The GL thread deletes it when it takes the frame again, long after
        // the presenting thread saw it pass: llvmpipe frees a fence whose last holder saw it
        // complete while its rasteriser thread may still hold the fence's lock, so the waiting
        // thread never holds the last reference.
        GLsync mCopied = nullptr;
        std::uint32_t mSyncInterval = 0;
        // Handed over and not yet shown.
        bool mQueued = false;
    };
    static constexpr std::size_t cFrames = 2;

    void fRun();
    void fShowFrame(const tFrame& frame, GLuint readFramebuffer);

    tGlContexts& mContexts;
    std::mutex mLock;
    std::condition_variable mChanged;
    tFrame mFrames[cFrames];
    // The frames handed over, oldest first (indices into mFrames).
    std::deque<std::size_t> mQueue;
    // The frame fNextFrame gave out last.
    std::size_t mNext = 0;
    bool mStopping = false;
    std::thread mThread;
};
} // namespace Gl
} // namespace D3d11
} // namespace Platform
