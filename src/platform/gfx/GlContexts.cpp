#include "platform/gfx/GlContexts.hpp"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>

#ifdef GAV_WITH_SDL2
#include <SDL.h>
#endif

namespace Platform
{
namespace D3d11
{
namespace Gl
{
namespace
{
// The display of the process: made once, never terminated (other devices may still use it).
EGLDisplay fSurfacelessDisplay() noexcept
{
    static const EGLDisplay display = []
    {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay == nullptr)
        {
            return EGL_NO_DISPLAY;
        }
        EGLDisplay made = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0;
        EGLint minor = 0;
        if (made == EGL_NO_DISPLAY || eglInitialize(made, &major, &minor) != EGL_TRUE)
        {
            return EGL_NO_DISPLAY;
        }
        return made;
    }();
    return display;
}

// Whether a space-separated list of names holds the name.
bool fListHolds(const char* list, const char* name) noexcept
{
    const std::size_t length = std::strlen(name);
    for (const char* at = list; at != nullptr && *at != '\0';)
    {
        const char* end = std::strchr(at, ' ');
        const std::size_t size = end != nullptr ? static_cast<std::size_t>(end - at) : std::strlen(at);
        if (size == length && std::strncmp(at, name, length) == 0)
        {
            return true;
        }
        at = end != nullptr ? end + 1 : nullptr;
    }
    return false;
}

EGLContext fMakeEglContext(EGLDisplay display, EGLContext shareWith) noexcept
{
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                 4,
                                 EGL_CONTEXT_MINOR_VERSION,
                                 5,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                 EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                 EGL_NONE};
    return eglCreateContext(display, EGL_NO_CONFIG_KHR, shareWith, attributes);
}

class tSurfacelessContexts final : public tGlContexts
{
public:
    tSurfacelessContexts(EGLDisplay display, EGLContext context, EGLContext shared) noexcept
        : mDisplay(display), mContext(context), mShared(shared)
    {
    }
    ~tSurfacelessContexts() override
    {
        eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (mPresenting != EGL_NO_CONTEXT)
        {
            eglDestroyContext(mDisplay, mPresenting);
        }
        eglDestroyContext(mDisplay, mShared);
        eglDestroyContext(mDisplay, mContext);
    }
    void fMakeCurrent() noexcept override
    {
        eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, mContext);
    }
    bool fIsCurrent() const noexcept override { return eglGetCurrentContext() == mContext; }
    void fMakeSharedCurrent() noexcept override
    {
        eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, mShared);
    }
    void fReleaseShared() noexcept override { fReleaseCurrent(); }
    void fReleaseCurrent() noexcept override
    {
        eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    bool fMakePresentingCurrent() noexcept override
    {
        // The API a context is made for is the calling thread's.
        if (mPresenting == EGL_NO_CONTEXT && eglBindAPI(EGL_OPENGL_API) == EGL_TRUE)
        {
            mPresenting = fMakeEglContext(mDisplay, mContext);
        }
        return mPresenting != EGL_NO_CONTEXT &&
               eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, mPresenting) == EGL_TRUE;
    }

private:
    EGLDisplay mDisplay;
    EGLContext mContext;
    EGLContext mShared;
    EGLContext mPresenting = EGL_NO_CONTEXT;
};

#ifdef GAV_WITH_SDL2
// A hidden 1 x 1 window for a context that draws nothing on a window of its own.
SDL_Window* fMakeHiddenWindow() noexcept
{
    return SDL_CreateWindow("gl helper", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1, 1,
                            SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
}

class tWindowContexts final : public tGlContexts
{
public:
    tWindowContexts(tWindow window, SDL_Window* real) noexcept : mWindow(window), mReal(real) {}
    ~tWindowContexts() override
    {
        SDL_GL_MakeCurrent(nullptr, nullptr);
        for (SDL_GLContext context : {mPresenting, mShared, mContext})
        {
            if (context != nullptr)
            {
                SDL_GL_DeleteContext(context);
            }
        }
        for (SDL_Window* hidden : {mSharedWindow, mContextWindow})
        {
            if (hidden != nullptr)
            {
                SDL_DestroyWindow(hidden);
            }
        }
    }
    void fMakeCurrent() noexcept override { SDL_GL_MakeCurrent(mContextWindow, mContext); }
    bool fIsCurrent() const noexcept override { return SDL_GL_GetCurrentContext() == mContext; }
    void fMakeSharedCurrent() noexcept override { SDL_GL_MakeCurrent(mSharedWindow, mShared); }
    void fReleaseShared() noexcept override { fReleaseCurrent(); }
    void fReleaseCurrent() noexcept override { SDL_GL_MakeCurrent(nullptr, nullptr); }
    tWindow fWindow() const noexcept override { return mWindow; }
    void fDrawableSize(std::int32_t& width, std::int32_t& height) const noexcept override
    {
        int w = 0;
        int h = 0;
        SDL_GL_GetDrawableSize(mReal, &w, &h);
        width = w;
        height = h;
    }
    bool fMakePresentingCurrent() noexcept override { return SDL_GL_MakeCurrent(mReal, mPresenting) == 0; }
    void fSwap(std::uint32_t syncInterval) noexcept override
    {
        const int interval = syncInterval != 0 ? 1 : 0;
        if (interval != mInterval)
        {
            // A driver without swap control (Xvfb's) keeps its own; the frames still show.
            SDL_GL_SetSwapInterval(interval);
            mInterval = interval;
        }
        SDL_GL_SwapWindow(mReal);
    }
    std::uint32_t fExposures() const noexcept override { return Platform::fExposures(mWindow); }

    // Makes the three contexts, the GL thread's current at the end; false with the reason in
    // `error` (what was made is let go by the destructor).
    bool fMake(std::string& error) noexcept;

private:
    tWindow mWindow;
    SDL_Window* mReal;
    SDL_Window* mContextWindow = nullptr;
    SDL_Window* mSharedWindow = nullptr;
    SDL_GLContext mContext = nullptr;
    SDL_GLContext mShared = nullptr;
    SDL_GLContext mPresenting = nullptr;
    // Only the presenting thread reads and sets it.
    int mInterval = -1;
};

void fAskForCoreContext(bool shareWithCurrent) noexcept
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, shareWithCurrent ? 1 : 0);
}

bool tWindowContexts::fMake(std::string& error) noexcept
{
    mContextWindow = fMakeHiddenWindow();
    fAskForCoreContext(false);
    mContext = mContextWindow != nullptr ? SDL_GL_CreateContext(mContextWindow) : nullptr;
    if (mContext == nullptr)
    {
        error = std::string("no OpenGL 4.5 core context on the window (") + SDL_GetError() + ")";
        return false;
    }
    // Each context made is current once made: the GL thread's is made current again before the
    // next, which shares its objects.
    mSharedWindow = fMakeHiddenWindow();
    fAskForCoreContext(true);
    mShared = mSharedWindow != nullptr ? SDL_GL_CreateContext(mSharedWindow) : nullptr;
    if (mShared != nullptr && SDL_GL_MakeCurrent(mContextWindow, mContext) == 0)
    {
        mPresenting = SDL_GL_CreateContext(mReal);
    }
    fAskForCoreContext(false);
    if (mShared == nullptr || mPresenting == nullptr || SDL_GL_MakeCurrent(mContextWindow, mContext) != 0)
    {
        error = std::string("no further OpenGL contexts sharing the first one's (") + SDL_GetError() + ")";
        return false;
    }
    return true;
}
#endif
} // namespace

bool fDisplayIsSoftware() noexcept
{
    const EGLDisplay display = fSurfacelessDisplay();
    auto queryDisplay =
        reinterpret_cast<PFNEGLQUERYDISPLAYATTRIBEXTPROC>(eglGetProcAddress("eglQueryDisplayAttribEXT"));
    auto queryDevice =
        reinterpret_cast<PFNEGLQUERYDEVICESTRINGEXTPROC>(eglGetProcAddress("eglQueryDeviceStringEXT"));
    EGLAttrib device = 0;
    if (display == EGL_NO_DISPLAY || queryDisplay == nullptr || queryDevice == nullptr ||
        queryDisplay(display, EGL_DEVICE_EXT, &device) != EGL_TRUE || device == 0)
    {
        return false;
    }
    return fListHolds(queryDevice(reinterpret_cast<EGLDeviceEXT>(device), EGL_EXTENSIONS),
                      "EGL_MESA_device_software");
}

std::unique_ptr<tGlContexts> fMakeSurfacelessContexts(std::string& error)
{
    const EGLDisplay display = fSurfacelessDisplay();
    if (display == EGL_NO_DISPLAY || eglBindAPI(EGL_OPENGL_API) != EGL_TRUE)
    {
        error = "no EGL display without a window system";
        return nullptr;
    }
    const EGLContext context = fMakeEglContext(display, EGL_NO_CONTEXT);
    const EGLContext shared = context != EGL_NO_CONTEXT ? fMakeEglContext(display, context) : EGL_NO_CONTEXT;
    if (context == EGL_NO_CONTEXT || shared == EGL_NO_CONTEXT ||
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) != EGL_TRUE)
    {
        error = "no OpenGL 4.5 core context (EGL error " + std::to_string(eglGetError()) + ")";
        if (shared != EGL_NO_CONTEXT)
        {
            eglDestroyContext(display, shared);
        }
        if (context != EGL_NO_CONTEXT)
        {
            eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(display, context);
        }
        return nullptr;
    }
    return std::make_unique<tSurfacelessContexts>(display, context, shared);
}

std::unique_ptr<tGlContexts> fMakeWindowContexts(tWindow window, std::string& error)
{
#ifdef GAV_WITH_SDL2
    auto* const real = static_cast<SDL_Window*>(fRealWindowHandle(window));
    if (real == nullptr)
    {
        error = "the window has no real window to draw on";
        return nullptr;
    }
    auto contexts = std::make_unique<tWindowContexts>(window, real);
    if (!contexts->fMake(error))
    {
        return nullptr;
    }
    return contexts;
#else
    (void)window;
    error = "the program was built without SDL2";
    return nullptr;
#endif
}
} // namespace Gl
} // namespace D3d11
} // namespace Platform
