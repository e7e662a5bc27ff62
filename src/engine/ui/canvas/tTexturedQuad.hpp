#pragma once

// The basic picture of the canvas tree (script class "TexturedQuad" of namespace "Gui"): a
// drawable canvas that draws one texture over its rectangle with a full-bright material, out of
// the default allocator set's full-bright vertices and its indices. The animated quad steps
// through a grid of frames in its texture (script class "AnimatedQuad"). Changes of the
// rectangle write the four vertices again; changes of the texture rectangle copy them into the
// same allocation. A failed allocation leaves the quad without a batch until the next rebuild.
// Textures come from the allocator set's depot by path: at once (the call waits for the load) or
// in the background, applied when the load ends; a later request replaces a pending one.

#include "engine/gfx/allocators/tDynamicGeometry.hpp"
#include "engine/ui/canvas/tRenderableCanvas.hpp"
#include "engine/gfx/drawing/MaterialKinds.hpp"

namespace Ekr::Gfx
{
class tDefaultAllocators;
} // namespace Ekr::Gfx

namespace Ekr::Gui
{
class tTexturedQuad : public tRenderableCanvas
{
public:
    // Position, packed colour and texture coordinate, as the full-bright format lays them.
    struct tVertex
    {
        f32 mX, mY, mZ;
        u32 mColor;
        f32 mU, mV;
    };
    static_assert(sizeof(tVertex) == 24);

    tTexturedQuad();
    explicit tTexturedQuad(Gfx::tDefaultAllocators& source);
    ~tTexturedQuad() override;

    // The local rectangle and the four vertices (texture coordinates 0 to 1).
    void fRebuild(const Math::tRect& rect);
    void fSetRect(const Math::tVec2f& position, const Math::tVec2f& size);
    void fSetRect(const Math::tVec2f& size);
    // A rectangle of the texture's size with that texel at the origin; centred on the origin.
    void fSetPivot(const Math::tVec2f& texel);
    void fCenterPivot();
    // The four texture coordinates from the position and size in texture space.
    void fSetTextureRect(const Math::tVec2f& position, const Math::tVec2f& size);
    // A texture that is no resource, with its size: its rectangle at the origin.
    void fSetTextureObject(const Gfx::tTextureReference& texture, const Math::tVec2f& size);
    // What a background load does once its texture is in: keep the rectangle (its texture
    // coordinates rebuilt), take the texture's size at the origin, or centred on the origin.
    enum : u32
    {
        cAsyncKeepRect = 0,
        cAsyncRectFromTexture = 1,
        cAsyncRectFromTextureCentred = 2,
    };

    // Waits until the texture has loaded (starting a load when it holds no data), drops any
    // pending background load, and shows it: the rectangle becomes its size at the origin.
    void fSetTextureResource(tResource* texture);
    // An empty path changes nothing and dumps the script call stack; else the texture of the
    // path (its compiled name) from the allocator set's depot is shown as above.
    void fSetTexturePath(const char* path);
    // Starts loading the texture of the path and shows it when the load ends with data (a failed
    // load leaves the quad as it was). An empty path, or a behaviour above 2, changes nothing.
    void fSetTextureAsync(const char* path, u32 behaviour);
    bool fHasPendingTexture() const noexcept { return static_cast<bool>(mPendingTexture); }
    // The loaded texture's size (0, 0 while it is not loaded); with a texture object, the size
    // given with it; else 0, 0.
    Math::tVec2f fTextureDimensions() const noexcept;

    const tVertex* fVertices() const noexcept { return mVertices; }
    const Gfx::tDynamicGeometry& fGeometry() const noexcept { return mGeometry; }
    Gfx::tFullBrightMaterial* fMaterial() const noexcept { return mMaterial.fGetRawPtr(); }

    // Derived from "RenderableCanvas".
    static void fExportScriptInterface(tScriptVm& vm);

protected:
    // The four vertices into the existing allocation (nothing without one).
    void fCopyIntoAllocation();

    tVertex mVertices[4] = {};

private:
    void fCopyVertices();
    tResourcePtr fQueryTexture(const char* path) const;
    void fApplyTexture(tResource& texture);
    void fDropPendingTexture() noexcept;
    static void fOnPendingLoaded(void* self, tResource& texture, u32 success);

    Gfx::tDefaultAllocators& mSource;
    tRefCounterPtr<Gfx::tFullBrightMaterial> mMaterial;
    Gfx::tDynamicGeometry mGeometry{0};
    // The texture resource the material shows (null with a texture object or none).
    tResourcePtr mTexture;
    Math::tVec2f mTextureSize{0.0f, 0.0f};
    tResourcePtr mPendingTexture;
    tResource::tObserver mPendingLoaded{this, &fOnPendingLoaded};
    u32 mPendingBehaviour = cAsyncKeepRect;
};

class tAnimatedQuad : public tTexturedQuad
{
public:
    using tTexturedQuad::tTexturedQuad;

    // Steps the frame at the frame rate and shows it; nothing while the rate, the frame size or
    // the count is 0. A frame wider than the texture has no whole frame per row: frame 0 shows.
    void fOnTick(f32 seconds) override;

    u32 fFramerate() const noexcept { return mFramerate; }
    void fSetFramerate(u32 rate) noexcept { mFramerate = rate; }
    u32 fFrameCount() const noexcept { return mFrameCount; }
    void fSetFrameCount(u32 count) noexcept { mFrameCount = static_cast<u16>(count); }
    const Math::tVec2f& fFrameSize() const noexcept { return mFrameSize; }
    void fSetFrameSize(const Math::tVec2f& size) noexcept { mFrameSize = size; }
    u32 fFrame() const noexcept { return mFrame; }
    f32 fAccumulator() const noexcept { return mAccumulator; }
    // Shows the frame's cell of the texture.
    void fShowFrame(u32 frame);

    // Derived from "TexturedQuad".
    static void fExportScriptInterface(tScriptVm& vm);

private:
    u32 mFramerate = 0;
    u16 mFrame = 0;
    u16 mFrameCount = 0;
    Math::tVec2f mFrameSize{0.0f, 0.0f};
    f32 mAccumulator = 0.0f;
};
} // namespace Ekr::Gui
