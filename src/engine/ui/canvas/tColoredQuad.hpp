#pragma once

// A rectangle with one colour per corner and no texture (script class "ColoredQuad" of namespace
// "Gui"): four coloured vertices and the quad's six indices, drawn with the solid-colour material
// of the default allocator set, out of whose solid-colour vertices and indices its ranges come.
// A new quad has an empty rectangle and draws nothing until it gets one; its corners start
// opaque white. A failed allocation leaves it without a batch until the next change.

#include "engine/gfx/allocators/tDynamicGeometry.hpp"
#include "engine/ui/canvas/tRenderableCanvas.hpp"

namespace Ekr::Gfx
{
class tDefaultAllocators;
} // namespace Ekr::Gfx

namespace Ekr::Gui
{
class tColoredQuad : public tRenderableCanvas
{
public:
    // Position and packed colour (red in the lowest byte), as the solid-colour format lays them.
    struct tVertex
    {
        f32 mX, mY, mZ;
        u32 mColor;
    };
    static_assert(sizeof(tVertex) == 16);

    // The quad's indices: top-left, bottom-left, top-right, then top-right, bottom-left,
    // bottom-right.
    static constexpr u16 cIndices[6] = {0, 2, 1, 1, 2, 3};

    // On the process-wide default allocator set, or on the one given.
    tColoredQuad();
    explicit tColoredQuad(Gfx::tDefaultAllocators& source);
    ~tColoredQuad() override;

    // The rectangle from the position to position + size; from (0, 0) to the size.
    void fSetRect(const Math::tVec2f& position, const Math::tVec2f& size);
    void fSetRect(const Math::tVec2f& size);
    void fSetLocalRectAndRebuild(const Math::tRect& rect);
    // Corner colours, top-left, top-right, bottom-left, bottom-right.
    void fSetVertColors(const Math::tVec4f& topLeft, const Math::tVec4f& topRight, const Math::tVec4f& bottomLeft,
                        const Math::tVec4f& bottomRight);
    // Takes fresh ranges after a device reset and builds the same rectangle and colours again.
    void fOnDeviceReset();

    const u32* fCornerColors() const noexcept { return mCorners; }
    const Gfx::tDynamicGeometry& fGeometry() const noexcept { return mGeometry; }
    // The four vertices of the current rectangle and colours.
    void fBuildVertices(tVertex (&vertices)[4]) const noexcept;

    // Derived from "RenderableCanvas".
    static void fExportScriptInterface(tScriptVm& vm);

private:
    void fSetUpGeometry();
    void fRebuild();

    Gfx::tDefaultAllocators& mSource;
    tRefCounterPtr<Gfx::tMaterial> mMaterial;
    Gfx::tDynamicGeometry mGeometry{0};
    u32 mCorners[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
};
} // namespace Ekr::Gui
