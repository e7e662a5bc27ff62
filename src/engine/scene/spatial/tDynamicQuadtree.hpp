#pragma once

// A loose quadtree over x and z in which a spatial set files its objects by world box. A node
// splits into four quadrants on x and z; the quadrants are loose in y (twice the parent's half
// height either side of its centre). An object lies in the deepest node whose box holds its box;
// one outside the root box is kept at the root. Used on the main thread only.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/math/tAabb.hpp"

namespace Ekr
{
class tDebugDraw;
struct tSpatialObject;

struct tDynamicQuadtreeNode
{
    Math::tAabbf mBox;
    tDynamicQuadtreeNode* mParent = nullptr;
    s32 mIndexInParent = -1;
    tDynamicQuadtreeNode* mChildren[4] = {nullptr, nullptr, nullptr, nullptr};
    tGrowableArray<tSpatialObject*> mObjects;

    tDynamicQuadtreeNode() noexcept { mBox.fInvalidate(); }
};

class tDynamicQuadtree : public tRefCounter
{
public:
    tDynamicQuadtree() noexcept = default;
    ~tDynamicQuadtree();
    tDynamicQuadtree(const tDynamicQuadtree&) = delete;
    tDynamicQuadtree& operator=(const tDynamicQuadtree&) = delete;

    // Empties the tree; the depth is capped by `SceneGraph_Quadtree_MaxDepth`.
    void fSetBounds(const Math::tAabbf& box, s32 maxDepth);
    void fInsert(tSpatialObject& object);
    void fRemove(tSpatialObject& object);
    // Re-files a moved object, starting from the node that held it.
    void fUpdate(tSpatialObject& object);
    // Deletes every node below the root that has neither children nor objects.
    void fPrune();
    void fClear();
    // Draws, for every node at `depth` (every node for a negative depth) that holds objects,
    // the node's box (unless objects only) and its objects' boxes in a colour of its own at a
    // quarter opacity; at a chosen depth the node's children also get their boxes at half that
    // colour (unless objects only).
    void fDebugDraw(s32 depth, bool objectsOnly, tDebugDraw& geometry) const;

    s32 fMaxDepth() const noexcept { return mMaxDepth; }
    const Math::tAabbf& fBounds() const noexcept { return mRoot.mBox; }
    const tDynamicQuadtreeNode& fRoot() const noexcept { return mRoot; }

    // The box of a node's quadrant 0 to 3.
    static Math::tAabbf fQuadrantBox(const Math::tAabbf& box, s32 quadrant) noexcept;

private:
    bool fInsertAt(tDynamicQuadtreeNode& node, tSpatialObject& object, s32 depth,
                   const tDynamicQuadtreeNode* skip);
    static void fFile(tDynamicQuadtreeNode& node, tSpatialObject& object);
    static void fDeleteChildren(tDynamicQuadtreeNode& node);
    static bool fPruneChildren(tDynamicQuadtreeNode& node);

    s32 mMaxDepth = 0;
    tDynamicQuadtreeNode mRoot;
};
} // namespace Ekr
