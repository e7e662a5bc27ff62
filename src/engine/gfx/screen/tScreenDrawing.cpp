/*
 * Prepares and clears what the screen's passes draw into. A caller binds a set with fBindWithRect,
 * clears it, and fills a pass context with the camera, the target's size and the rectangle for the
 * draws that follow. The clears take their views from the context's bound state, so the set must
 * be bound first and on the same thread. Clears and markers go to the calling thread's context,
 * while the pixel viewport is set on the immediate one.
 */
#include "engine/gfx/screen/tScreenDrawing.hpp"

#include "engine/base/core/NumberConversion.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/gfx/screen/tScreen.hpp"
#include "engine/gfx/targets/tRenderToTexture.hpp"
#include "engine/gfx/textures/tPlatformTexture.hpp"
#include "engine/scene/render/tCamera.hpp"
#include "engine/scene/render/tMaterial.hpp"
#include "engine/scene/render/tPassContext.hpp"
#include "engine/scene/render/tRenderState.hpp"
#include "engine/scene/render/tViewport.hpp"
#include "platform/gfx/BoundState.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Ekr::Gfx
{
namespace
{
// At 0, the starting value, fFillPass leaves the fill override alone.
tDevVarU32 gFillMode("Renderer_FillMode", 0, 0, 2);

const Math::tVec4f cClearBlack(0.0f, 0.0f, 0.0f, 0.0f);
} // namespace

// The screen and the materials each define this pass number; the build stops if the two drift
// apart.
static_assert(tScreenDrawing::cPassOverLighting == tMaterial::cPassOverDeferredLighting);

tScreenDrawing::tScreenDrawing(tScreen& screen) noexcept : mScreen(screen) {}

tScreenDrawing::~tScreenDrawing() = default;

void tScreenDrawing::fCreateDefaultTextures()
{
    tDevice* const device = mScreen.fDevice();
    if (device == nullptr || !device->fUsable())
    {
        return;
    }
    // Colours and sizes are parallel arrays indexed by the texture enum, so a new or moved
    // enumerator needs the same change in both.
    const Math::tVec4f colours[cDefaultTextureCount] = {
        Math::tVec4f(1.0f, 1.0f, 1.0f, 1.0f), Math::tVec4f(0.0f, 0.0f, 0.0f, 1.0f),
        Math::tVec4f(1.0f, 0.0f, 1.0f, 1.0f), Math::tVec4f(1.0f, 1.0f, 1.0f, 1.0f)};
    const u32 sizes[cDefaultTextureCount] = {1, 1, 32, 1};
    for (u32 i = 0; i < cDefaultTextureCount; ++i)
    {
        mDefaultTextureObjects[i] = fCreateSolidColorTexture(*device, sizes[i], sizes[i], colours[i], 0);
        // A texture that could not be made leaves its reference without a handle, and the loop
        // goes on with the others.
        if (mDefaultTextureObjects[i])
        {
            mDefaultTextures[i].fSetPlatformHandle(mDefaultTextureObjects[i]->fHandle());
        }
    }
}

void tScreenDrawing::fReleaseDefaultTextures()
{
    for (tPlatformTexturePtr& texture : mDefaultTextureObjects)
    {
        texture.fRelease();
    }
    // The references are reset as well, so none keeps the handle of a texture released above.
    for (tTextureReference& texture : mDefaultTextures)
    {
        texture = tTextureReference();
    }
}

Math::tRect tScreenDrawing::fFullRect() noexcept
{
    // Only bottom and right are written; left and top keep the values tRect starts with.
    Math::tRect rect;
    rect.mBottom = 1.0f;
    rect.mRight = 1.0f;
    return rect;
}

tCameraMatrices tScreenDrawing::fCameraMatrices(const tCamera& camera) noexcept
{
    tCameraMatrices matrices;
    matrices.mNear = camera.fLens().mNear;
    matrices.mFar = camera.fLens().mFar;
    matrices.mEye = camera.fEye();
    matrices.mViewToWorld = camera.fCameraToWorld();
    matrices.mWorldToView = camera.fWorldToCamera();
    matrices.mViewToProjection = camera.fProjection();
    matrices.mWorldToProjection = camera.fWorldToProjection();
    return matrices;
}

// Writes the camera's values into the caller's matrices and stores their address in the pass, so
// the matrices must outlive each draw made with it. The pass is not reset first: a field not
// written here keeps what the caller had.
void tScreenDrawing::fFillPass(tPassContext& pass, tCameraMatrices& matrices, const tCamera& camera,
                               u32 passKind, const tRenderToTexture* target, const Math::tRect& rect) const
{
    matrices = fCameraMatrices(camera);
    pass.mCamera = &matrices;
    pass.mPassKind = passKind;
    // Debug fill modes: 1 wireframe, 2 wireframe over the solid pass.
    if (gFillMode.mValue == 1)
    {
        pass.mFillOverride = tRenderState::cFillWireframe;
    }
    else if (gFillMode.mValue == 2)
    {
        pass.mFillOverride = tRenderState::cFillWireframeOverlay;
    }
    // A missing target or a zero size counts as 1, which keeps the reciprocals below finite. A
    // 1920 x 1080 target gives (1920, 1080, 1/1920, 1/1080).
    const f32 width = target != nullptr && target->fWidth() != 0 ? static_cast<f32>(target->fWidth()) : 1.0f;
    const f32 height =
        target != nullptr && target->fHeight() != 0 ? static_cast<f32>(target->fHeight()) : 1.0f;
    pass.mRenderTargetDims = Math::tVec4f(width, height, 1.0f / width, 1.0f / height);
    // The order is top, left, bottom, right, unlike the left, top, right, bottom of fSetViewport.
    // The right half of a target gives (0, 0.5, 1, 1).
    pass.mViewportTLBR = Math::tVec4f(rect.mTop, rect.mLeft, rect.mBottom, rect.mRight);
    pass.fSetRimLightFromSettings();
    pass.mDefaultTexture = mDefaultTextures[cWhiteTexture];
}

void tScreenDrawing::fViewportPass(tRenderToTexture& target, const tViewport& viewport, u32 passKind,
                                   tPassContext& pass, tCameraMatrices& matrices)
{
    const Math::tRect& rect = viewport.fRect();
    target.fSetViewport(mScreen, rect.mLeft, rect.mTop, rect.mRight, rect.mBottom);
    fFillPass(pass, matrices, viewport.fRenderCamera(), passKind, &target, rect);
}

void tScreenDrawing::fBindWithRect(tRenderToTexture* target, const Math::tRect& rect, bool readOnlyDepth)
{
    if (target == nullptr)
    {
        return;
    }
    target->fApply(mScreen, 0, readOnlyDepth);
    target->fSetViewport(mScreen, rect.mLeft, rect.mTop, rect.mRight, rect.mBottom);
}

// The black used here has alpha 0, unlike the black default texture, whose alpha is 1.
void tScreenDrawing::fClearBound(bool colour, bool depth)
{
    fClear(colour, depth, cClearBlack, 0);
}

void tScreenDrawing::fClear(bool clearColour, bool clearDepth, const Math::tVec4f& colour, u8 stencil)
{
    fClearViews(clearColour, clearDepth, colour, stencil, nullptr);
}

// Turns the fractions into pixels of the given target, but what gets cleared is whatever is bound.
// The target passed must therefore be the bound one, or the rectangle is scaled to the wrong size.
void tScreenDrawing::fClearRect(bool clearColour, bool clearDepth, const Math::tVec4f& colour, u8 stencil,
                                const tRenderToTexture& target, const Math::tRect& rect)
{
    const auto width = static_cast<f32>(target.fWidth());
    const auto height = static_cast<f32>(target.fHeight());
    // Fractions are clamped to 0 to 1, then left and top round down while right and bottom round
    // up. On a width of 1001, the span 0.5 to 1 starts at 500.5 and becomes pixels 500 to 1001.
    // The span 0 to 0.5 ends at 501, so both halves include column 500.
    const auto pixel = [](f32 value, f32 size, bool up)
    {
        const f32 scaled = std::clamp(value, 0.0f, 1.0f) * size;
        return fTruncateSaturated<s32>(up ? std::ceil(scaled) : std::floor(scaled));
    };
    Platform::D3d11::tRect pixels;
    pixels.mLeft = pixel(rect.mLeft, width, false);
    pixels.mTop = pixel(rect.mTop, height, false);
    pixels.mRight = pixel(rect.mRight, width, true);
    pixels.mBottom = pixel(rect.mBottom, height, true);
    // Skips empty and reversed rectangles, and those wholly outside the target: 1.2 to 1.5 clamps
    // to 1 to 1 and leaves no width.
    if (pixels.mRight > pixels.mLeft && pixels.mBottom > pixels.mTop)
    {
        fClearViews(clearColour, clearDepth, colour, stencil, &pixels);
    }
}

void tScreenDrawing::fClearViews(bool clearColour, bool clearDepth, const Math::tVec4f& colour, u8 stencil,
                                 const Platform::D3d11::tRect* rect)
{
    tDevice* const device = mScreen.fDevice();
    // A job gets the context it records on, so it clears the views it bound itself and not those
    // of the main thread.
    Platform::D3d11::tDeviceContext* const context =
        device != nullptr ? device->fContextForThread() : nullptr;
    if (context == nullptr)
    {
        return;
    }
    // Copies: clearing must not depend on the bound state it reads.
    const Platform::D3d11::tBoundState& bound = context->fBoundState();
    std::vector<Platform::D3d11::tRef<Platform::D3d11::tRenderTargetView>> views(
        std::begin(bound.mRenderTargets), std::end(bound.mRenderTargets));
    const Platform::D3d11::tRef<Platform::D3d11::tDepthStencilView> depth = bound.mDepthTarget;
    // Colour needs a current set on the screen as well as bound views. Depth below needs only a
    // bound depth view.
    if (clearColour && mScreen.fCurrentRenderTargetSet() != nullptr)
    {
        const float rgba[4] = {colour.x, colour.y, colour.z, colour.w};
        for (const auto& view : views)
        {
            // Unused target slots hold null views and are skipped.
            if (view && rect != nullptr)
            {
                context->ClearRenderTargetRects(view.fGet(), rgba, rect, 1);
            }
            else if (view)
            {
                context->ClearRenderTargetView(view.fGet(), rgba);
            }
        }
    }
    if (clearDepth && depth)
    {
        // Depth and stencil are cleared together, so a depth clear also overwrites the stencil
        // with the given value. Depth goes to 1, the far end of the 0 to 1 range that
        // fSetPixelViewport sets.
        const std::uint32_t flags = Platform::D3d11::cClearDepth | Platform::D3d11::cClearStencil;
        if (rect != nullptr)
        {
            context->ClearDepthStencilRects(depth.fGet(), flags, 1.0f, stencil, rect, 1);
        }
        else
        {
            context->ClearDepthStencilView(depth.fGet(), flags, 1.0f, stencil);
        }
    }
}

// Takes whole pixels, not the fractions used by the rectangles above. It acts on the immediate
// context whichever thread calls it, so a job's own context keeps its viewport.
void tScreenDrawing::fSetPixelViewport(u32 x, u32 y, u32 width, u32 height)
{
    tDevice* const device = mScreen.fDevice();
    if (device != nullptr && device->fImmediateContext() != nullptr)
    {
        const Platform::D3d11::tViewport viewport{static_cast<f32>(x),
                                                  static_cast<f32>(y),
                                                  static_cast<f32>(width),
                                                  static_cast<f32>(height),
                                                  0.0f,
                                                  1.0f};
        device->fImmediateContext()->RSSetViewports(1, &viewport);
    }
}

void tScreenDrawing::fMarker(const char* name) const
{
    tDevice* const device = mScreen.fDevice();
    Platform::D3d11::tDeviceContext* const context =
        device != nullptr ? device->fContextForThread() : nullptr;
    // Without a device or a context for this thread the marker is dropped, so callers need no
    // check of their own.
    if (context != nullptr)
    {
        context->SetMarker(name);
    }
}
} // namespace Ekr::Gfx
