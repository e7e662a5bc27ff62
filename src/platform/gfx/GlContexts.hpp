#pragma once

// Where the OpenGL device's two contexts come from, what they are made current on, and what a
// present shows. The GL thread's context does the drawing; the second one shares its objects and
// is borrowed, under the device's lock, by other threads whose create calls need GL at once.
// - Surfaceless: EGL on Mesa's surfaceless platform; neither context has a drawable and a present
//   shows nothing (the program without a display, and the tests).
// - On a window: SDL2's GL contexts on a real window of the window layer. The GL thread's context
//   is current on the window, whose buffers a present swaps; the borrowed one is current on a
//   hidden 1 x 1 window of its own, because EGL (SDL's Wayland and off-screen drivers) refuses
//   one surface bound to two threads' contexts.
// Only the OpenGL back end's own files include this.

#include "platform/window/Window.hpp"

#include <cstdint>
#include <memory>
#include <string>

namespace Platform
{
namespace D3d11
{
namespace Gl
{
class tGlContexts
{
public:
    virtual ~tGlContexts() = default;

    // The GL thread's context, current on its drawable on the calling thread.
    virtual void fMakeCurrent() noexcept = 0;
    virtual bool fIsCurrent() const noexcept = 0;
    // The borrowed context current on the calling thread, and let go again.
    virtual void fMakeSharedCurrent() noexcept = 0;
    virtual void fReleaseShared() noexcept = 0;
    // Nothing current on the calling thread.
    virtual void fReleaseCurrent() noexcept = 0;

    // The window presented into; null without one.
    virtual tWindow fWindow() const noexcept { return nullptr; }
    // The size in pixels of the window's default framebuffer (0 x 0 without one).
    virtual void fDrawableSize(std::int32_t& width, std::int32_t& height) const noexcept
    {
        width = 0;
        height = 0;
    }
    // Shows the default framebuffer, waiting for a vertical blank when `syncInterval` is not 0
    // (where the driver can).
    virtual void fSwap(std::uint32_t syncInterval) noexcept { (void)syncInterval; }
    // The window's exposures so far (see Platform::fExposures): a change means it lost what it
    // showed.
    virtual std::uint32_t fExposures() const noexcept { return 0; }
};

// Whether the surfaceless display draws on a software device (Mesa's EGL_MESA_device_software);
// false where EGL cannot say.
bool fDisplayIsSoftware() noexcept;
// Both contexts without a drawable, or null with the reason in `error`. The first context is
// current on the calling thread when they are made.
std::unique_ptr<tGlContexts> fMakeSurfacelessContexts(std::string& error);
// Both contexts on the real window (a window of the window layer that has an SDL window), or
// null with the reason in `error`. The first context is current on the calling thread.
std::unique_ptr<tGlContexts> fMakeWindowContexts(tWindow window, std::string& error);
} // namespace Gl
} // namespace D3d11
} // namespace Platform
