#pragma once

// Coloured 2-D line segments in one solid-colour batch (script class "LineList" of namespace
// "Gui"): every two vertices make a segment. Script sets one line or a circle of twenty
// segments; each replaces what the list held. The vertices and indices come from the default
// allocator set's solid-colour vertices and indices; a failed allocation leaves the list without
// a batch until the next replacement. The frame outline is a line list along its parent frame's
// world rectangle, for debugging the layout of the canvas tree.

#include "engine/gfx/allocators/tDynamicGeometry.hpp"
#include "engine/ui/canvas/tColoredQuad.hpp"

namespace Ekr::Gui
{
class tLineList : public tRenderableCanvas
{
public:
    using tVertex = tColoredQuad::tVertex;
    static constexpr u32 cCircleSegments = 20;

    tLineList();
    explicit tLineList(Gfx::tDefaultAllocators& source);
    ~tLineList() override;

    // Takes the vertices in exchange for the list's old ones, which the caller's array receives.
    void fSetLines(tGrowableArray<tVertex>& vertices);
    void fLine(const Math::tVec3f& start, const Math::tVec3f& end, const Math::tVec4f& rgba);
    void fCircle(const Math::tVec3f& centre, f32 radius, const Math::tVec4f& rgba);
    const tGrowableArray<tVertex>& fVertices() const noexcept { return mVertices; }
    const Gfx::tDynamicGeometry& fGeometry() const noexcept { return mGeometry; }

    // Derived from "RenderableCanvas".
    static void fExportScriptInterface(tScriptVm& vm);

private:
    void fRebuild();

    Gfx::tDefaultAllocators& mSource;
    Gfx::tDynamicGeometry mGeometry{0};
    tGrowableArray<tVertex> mVertices;
};

// The outline of the frame it is a child of: four white segments along the frame's world
// rectangle at depth 1, rebuilt whenever its world state changes. With
// Debug_UI_CanvasFrameOutlinesTestHierDepth set, only frames at the depth
// Debug_UI_CanvasFrameOutlinesHierDepth (the root counting 1) show theirs.
class tCanvasFrameOutline : public tLineList
{
public:
    using tLineList::tLineList;

    void fOnTransformChanged() override;
    void fOnColorChanged() override;
    void fOnParentTransformChanged() override;
    void fOnParentColorChanged() override;
    void fRebuildOutline();
};
} // namespace Ekr::Gui
