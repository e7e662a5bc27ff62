/*
 * Creates pairs of OpenGL 4.5 core contexts that share objects, either through EGL with no
 * drawable or through SDL2 on a real window. Each factory builds the main context first, then the
 * second one sharing with it, makes the main one current again and hands both to an object that
 * destroys them. On failure it fills the error text, undoes what it had made and returns null. The
 * surfaceless display is shared by the whole process and outlives the context objects.
 */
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
    // A function-local static is initialised once even when several threads arrive together. A
    // failure is kept as well: once EGL_NO_DISPLAY is stored, later calls return it without trying
    // again.
    static const EGLDisplay display = []
    {
        // This is an extension entry point, so it is looked up at run time and may be absent.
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
    // A null list skips the loop and gives false, so a failed string query can be passed in
    // directly.
    for (const char* at = list; at != nullptr && *at != '\0';)
    {
        const char* end = std::strchr(at, ' ');
        const std::size_t size = end != nullptr ? static_cast<std::size_t>(end - at) : std::strlen(at);
        // Lengths are compared first so that only whole names match: looking for "ab" in "abc ab"
        // passes over "abc" (3 against 2) and matches the second entry.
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
    // Key and value pairs, ended by EGL_NONE.
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                 4,
                                 EGL_CONTEXT_MINOR_VERSION,
                                 5,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                 EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                 EGL_NONE};
    // No framebuffer config is named, which suits contexts that are only made current without
    // surfaces. Passing EGL_NO_CONTEXT as shareWith makes a context that shares with nobody.
    return eglCreateContext(display, EGL_NO_CONFIG_KHR, shareWith, attributes);
}

// Owns both contexts but not the display, which the destructor leaves initialised for others.
class tSurfacelessContexts final : public tGlContexts
{
public:
    tSurfacelessContexts(EGLDisplay display, EGLContext context, EGLContext shared) noexcept
        : mDisplay(display), mContext(context), mShared(shared)
    {
    }
    ~tSurfacelessContexts() override
    {
        // EGL puts off destroying a context while it is current on a thread, so this thread lets
        // go first and the calls below can take effect at once.
        eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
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

private:
    EGLDisplay mDisplay;
    EGLContext mContext;
    EGLContext mShared;
};

#ifdef GAV_WITH_SDL2
// Owns the two contexts and the hidden helper window. The real window belongs to the window layer
// and is not destroyed here.
class tWindowContexts final : public tGlContexts
{
public:
    tWindowContexts(tWindow window, SDL_Window* real, SDL_Window* helper, SDL_GLContext context,
                    SDL_GLContext shared) noexcept
        : mWindow(window), mReal(real), mHelper(helper), mContext(context), mShared(shared)
    {
    }
    ~tWindowContexts() override
    {
        // Contexts are let go, then deleted, and the helper window goes last because mShared was
        // made for it.
        SDL_GL_MakeCurrent(nullptr, nullptr);
        SDL_GL_DeleteContext(mShared);
        SDL_GL_DeleteContext(mContext);
        SDL_DestroyWindow(mHelper);
    }
    void fMakeCurrent() noexcept override { SDL_GL_MakeCurrent(mReal, mContext); }
    bool fIsCurrent() const noexcept override { return SDL_GL_GetCurrentContext() == mContext; }
    void fMakeSharedCurrent() noexcept override { SDL_GL_MakeCurrent(mHelper, mShared); }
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
    void fSwap(std::uint32_t syncInterval) noexcept override
    {
        // Any interval other than 0 becomes 1, so a request for 2 still waits for a single blank.
        const int interval = syncInterval != 0 ? 1 : 0;
        // The swap interval belongs to the current context, so the main context must be current
        // here. The value is remembered even when the driver refuses it, so a refusal is not
        // retried at each present.
        if (interval != mInterval)
        {
            // A driver without swap control (Xvfb's) keeps its own; the frames still show.
            SDL_GL_SetSwapInterval(interval);
            mInterval = interval;
        }
        SDL_GL_SwapWindow(mReal);
    }
    std::uint32_t fExposures() const noexcept override { return Platform::fExposures(mWindow); }

private:
    tWindow mWindow;
    SDL_Window* mReal;
    SDL_Window* mHelper;
    SDL_GLContext mContext;
    SDL_GLContext mShared;
    // Matches neither 0 nor 1, so the first present sets the interval in either case.
    int mInterval = -1;
};

// SDL keeps these attributes globally and applies them to contexts created later, so they must be
// set before SDL_GL_CreateContext.
void fAskForCoreContext(bool shareWithCurrent) noexcept
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, shareWithCurrent ? 1 : 0);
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
    // The checks run in order: the display and both entry points are tested before the query is
    // called through them, and a device of 0 counts as no answer.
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
    // eglCreateContext makes a context for the API bound on the calling thread, and EGL's default
    // is OpenGL ES, so desktop OpenGL has to be bound first.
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
        // The EGL error is read before the cleanup, because eglGetError reports on the latest EGL
        // call and the calls below would replace it.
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
    // Sharing is turned off explicitly, so a context that happens to be current does not get tied
    // to this one.
    fAskForCoreContext(false);
    SDL_GLContext context = SDL_GL_CreateContext(real);
    if (context == nullptr)
    {
        error = std::string("no OpenGL 4.5 core context on the window (") + SDL_GetError() + ")";
        return nullptr;
    }
    SDL_Window* helper = SDL_CreateWindow("gl helper", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1, 1,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
    SDL_GLContext shared = nullptr;
    if (helper != nullptr)
    {
        // Sharing goes by the current context, which is the one just created on the real window,
        // since SDL makes a new context current.
        fAskForCoreContext(true);
        shared = SDL_GL_CreateContext(helper);
        // Puts the global sharing attribute back so that later contexts do not share by accident.
        fAskForCoreContext(false);
    }
    // Creating the second context left it current on the helper, so the main one is made current
    // again before returning.
    if (shared == nullptr || SDL_GL_MakeCurrent(real, context) != 0)
    {
        // SDL's error text is copied before the cleanup calls can change it.
        error = std::string("no second OpenGL context sharing the window's (") + SDL_GetError() + ")";
        SDL_GL_MakeCurrent(nullptr, nullptr);
        if (shared != nullptr)
        {
            SDL_GL_DeleteContext(shared);
        }
        if (helper != nullptr)
        {
            SDL_DestroyWindow(helper);
        }
        SDL_GL_DeleteContext(context);
        return nullptr;
    }
    return std::make_unique<tWindowContexts>(window, real, helper, context, shared);
#else
    (void)window;
    error = "the program was built without SDL2";
    return nullptr;
#endif
}
} // namespace Gl
} // namespace D3d11
} // namespace Platform
