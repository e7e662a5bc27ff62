#pragma once

// How the screen's passes draw: a pass context for a camera over a rectangle of a target, a set
// bound at a rectangle, clears of what the calling thread has bound, the pixel viewport, markers
// on the calling thread's context, and the default textures. Every part of the screen draws
// through it, on the main thread or in a job on its deferred context.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/math/tRect.hpp"
#include "engine/math/tVector.hpp"
#include "engine/scene/render/tTextureReference.hpp"

namespace Platform::D3d11
{
struct tRect;
} // namespace Platform::D3d11

namespace Ekr::Gfx
{
class tCamera;
class tPlatformTexture;
class tRenderToTexture;
class tScreen;
class tViewport;
struct tCameraMatrices;
struct tPassContext;

class tScreenDrawing
{
public:
    // The pass numbers the screen draws with.
    static constexpr u32 cPassWorld = 0;
    static constexpr u32 cPassShadow = 1;
    static constexpr u32 cPassDepth = 2;
    static constexpr u32 cPassDepthVariants = 3;
    // The G-buffer passes: after a depth prepass, without one; the blending G-buffer list's two
    // surfaces; and the pass over the lit result.
    static constexpr u32 cPassGBufferAfterPrepass = 4;
    static constexpr u32 cPassGBuffer = 5;
    static constexpr u32 cPassGBufferDiffuse = 6;
    static constexpr u32 cPassGBufferNormal = 7;
    static constexpr u32 cPassOverLighting = 9;

    // The default textures: white, black, a 32 x 32 magenta and a CPU-writable white.
    enum : u32
    {
        cWhiteTexture,
        cBlackTexture,
        cMagentaTexture,
        cWritableWhiteTexture,
        cDefaultTextureCount,
    };

    explicit tScreenDrawing(tScreen& screen) noexcept;
    ~tScreenDrawing();
    tScreenDrawing(const tScreenDrawing&) = delete;
    tScreenDrawing& operator=(const tScreenDrawing&) = delete;

    void fCreateDefaultTextures();
    void fReleaseDefaultTextures();
    const tTextureReference& fDefaultTexture(u32 which) const noexcept { return mDefaultTextures[which]; }

    // The whole of a target in its normalised coordinates.
    static Math::tRect fFullRect() noexcept;
    // What the glue reads of a camera.
    static tCameraMatrices fCameraMatrices(const tCamera& camera) noexcept;
    // A pass context for a viewport (or the whole target without one) drawn into a set.
    void fFillPass(tPassContext& pass, tCameraMatrices& matrices, const tCamera& camera, u32 passKind,
                   const tRenderToTexture* target, const Math::tRect& rect) const;
    // The viewport's rectangle set on the bound target, and a pass of its render camera over it.
    void fViewportPass(tRenderToTexture& target, const tViewport& viewport, u32 passKind, tPassContext& pass,
                       tCameraMatrices& matrices);
    // Binds the set (nothing without one) and sets its viewport to the rectangle.
    void fBindWithRect(tRenderToTexture* target, const Math::tRect& rect, bool readOnlyDepth);
    // Clears what is bound on the calling thread's context: every colour view with the colour
    // (when this thread has a set bound), depth to 1 and stencil to the value.
    void fClear(bool clearColour, bool clearDepth, const Math::tVec4f& colour, u8 stencil);
    // The same clear over a rectangle alone (fractions of the target's size, widened to whole
    // pixels), done by the device; an empty rectangle clears nothing.
    void fClearRect(bool clearColour, bool clearDepth, const Math::tVec4f& colour, u8 stencil,
                    const tRenderToTexture& target, const Math::tRect& rect);
    // The same clear, colour to black and stencil to 0.
    void fClearBound(bool colour, bool depth);
    void fSetPixelViewport(u32 x, u32 y, u32 width, u32 height);
    void fMarker(const char* name) const;

private:
    // Whole views without a rectangle, else the rectangle's pixels.
    void fClearViews(bool clearColour, bool clearDepth, const Math::tVec4f& colour, u8 stencil,
                     const Platform::D3d11::tRect* rect);

    tScreen& mScreen;
    tRefCounterPtr<tPlatformTexture> mDefaultTextureObjects[cDefaultTextureCount];
    tTextureReference mDefaultTextures[cDefaultTextureCount];
};
} // namespace Ekr::Gfx
