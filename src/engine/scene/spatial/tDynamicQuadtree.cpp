/*
 * Files objects by world box into a tree of pooled nodes below a root that is a member of the tree
 * itself. Insertion and update both go through fInsertAt, which walks down, creates quadrants on
 * trial and frees those that take nothing; fRemove leaves emptied nodes standing until fPrune or
 * fClear. A filed object carries its node and its index there, so a node's list and those two
 * fields must change together. fSetBounds comes before the first insert: until then the depth
 * limit is 0 and every object stays at the root.
 */
#include "engine/scene/spatial/tDynamicQuadtree.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/memory/tObjectPool.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/scene/render/tDebugDraw.hpp"
#include "engine/scene/spatial/tSpatialObject.hpp"

#include <algorithm>
#include <new>

namespace Ekr
{
namespace
{
tDevVarU32 gQuadtreeMaxDepth("SceneGraph_Quadtree_MaxDepth", 6, 0, 1024);
// Read on every insert and compared with the count before the new object is filed. At 0 a node
// passes down whatever fits a quadrant; at 4 its first four objects stay, and a fifth does not
// push them down.
tDevVarU32 gObjectCountBeforeSplit("SceneGraph_Quadtree_ObjectCountBeforeSplit", 0, 0, 1024);

// Nodes below the root; the pool lives for the whole process.
tObjectPool& fNodePool()
{
    // Never deleted, so a tree destroyed during static destruction can still return its nodes.
    static tObjectPool* pool =
        new tObjectPool(sizeof(tDynamicQuadtreeNode), 256, 1, "tDynamicQuadtree", nullptr);
    return *pool;
}

tDynamicQuadtreeNode* fNewNode()
{
    void* slot = fNodePool().fAlloc();
    return slot != nullptr ? new (slot) tDynamicQuadtreeNode() : nullptr;
}

// For pool nodes only: mRoot is a member and must not come here. Children and the objects' back
// pointers are the caller's to deal with first.
void fFreeNode(tDynamicQuadtreeNode* node)
{
    node->~tDynamicQuadtreeNode();
    fNodePool().fFree(node);
}

// Touching faces count as inside, so a box from x 0 to 1 fits a quadrant that starts at x 0.
bool fContains(const Math::tAabbf& outer, const Math::tAabbf& inner) noexcept
{
    return inner.mMin.x >= outer.mMin.x && inner.mMin.y >= outer.mMin.y && inner.mMin.z >= outer.mMin.z &&
           inner.mMax.x <= outer.mMax.x && inner.mMax.y <= outer.mMax.y && inner.mMax.z <= outer.mMax.z;
}

s32 fDepthOf(const tDynamicQuadtreeNode* node) noexcept
{
    s32 depth = 0;
    for (; node->mParent != nullptr; node = node->mParent)
    {
        ++depth;
    }
    return depth;
}
} // namespace

tDynamicQuadtree::~tDynamicQuadtree()
{
    fClear();
}

Math::tAabbf tDynamicQuadtree::fQuadrantBox(const Math::tAabbf& box, s32 quadrant) noexcept
{
    const Math::tVec3f c = box.fComputeCenter();
    const f32 halfY = (box.mMax.y - box.mMin.y) * 0.5f;
    Math::tAabbf q;
    // Bit 0 picks the low x half, bit 1 the low z half. For a node from -64 to 64, quadrant 1 gets
    // x -64 to 0 and z 0 to 64.
    q.mMin.x = (quadrant & 1) ? box.mMin.x : c.x;
    q.mMax.x = (quadrant & 1) ? c.x : box.mMax.x;
    q.mMin.z = (quadrant & 2) ? box.mMin.z : c.z;
    q.mMax.z = (quadrant & 2) ? c.z : box.mMax.z;
    q.mMin.y = c.y - 2.0f * halfY;
    // Quadrant 0 keeps the node's top; the others reach twice the half height above the centre.
    q.mMax.y = quadrant == 0 ? box.mMax.y : c.y + 2.0f * halfY;
    return q;
}

void tDynamicQuadtree::fSetBounds(const Math::tAabbf& box, s32 maxDepth)
{
    // Clearing comes first because it invalidates the root box. Objects filed before are not
    // carried over, and a later change of the cap waits for the next call.
    fClear();
    mMaxDepth = std::min(maxDepth, static_cast<s32>(gQuadtreeMaxDepth.mValue));
    mRoot.mBox = box;
}

void tDynamicQuadtree::fFile(tDynamicQuadtreeNode& node, tSpatialObject& object)
{
    object.mNode = &node;
    object.mIndex = static_cast<s32>(node.mObjects.fCount());
    node.mObjects.fPushBack(&object);
}

// Once a box fits a node, the object is filed there or below and the result is true; false leaves
// the subtree as it was. The object must not be filed yet, as fFile overwrites its place.
bool tDynamicQuadtree::fInsertAt(tDynamicQuadtreeNode& node, tSpatialObject& object, s32 depth,
                                 const tDynamicQuadtreeNode* skip)
{
    if (&node == skip)
    {
        return false;
    }
    const Math::tAabbf& box = object.mWorldBox;
    // A cheap reject: a box with a longer diagonal than the node's cannot fit. The root is exempt
    // because it takes everything.
    if (depth > 0 && box.fComputeDiagonal().fLengthSquared() > node.mBox.fComputeDiagonal().fLengthSquared())
    {
        return false;
    }
    if (!fContains(node.mBox, box))
    {
        if (depth == 0)
        {
            fFile(node, object);
            return true;
        }
        return false;
    }
    if (depth < mMaxDepth && node.mObjects.fCount() >= gObjectCountBeforeSplit.mValue)
    {
        for (s32 q = 0; q < 4; ++q)
        {
            const bool created = node.mChildren[q] == nullptr;
            if (created)
            {
                tDynamicQuadtreeNode* child = fNewNode();
                if (child == nullptr)
                {
                    // Without a slot for the child, the object falls through to this node, which
                    // is coarser but still holds its box.
                    break;
                }
                child->mBox = fQuadrantBox(node.mBox, q);
                child->mParent = &node;
                child->mIndexInParent = q;
                node.mChildren[q] = child;
            }
            if (fInsertAt(*node.mChildren[q], object, depth + 1, skip))
            {
                return true;
            }
            // Only a child made in this pass is freed: having refused the object, it is empty. An
            // older one may hold other objects or be the node to skip.
            if (created)
            {
                fFreeNode(node.mChildren[q]);
                node.mChildren[q] = nullptr;
            }
        }
    }
    fFile(node, object);
    return true;
}

void tDynamicQuadtree::fInsert(tSpatialObject& object)
{
    fInsertAt(mRoot, object, 0, nullptr);
}

void tDynamicQuadtree::fRemove(tSpatialObject& object)
{
    tDynamicQuadtreeNode* node = object.mNode;
    if (node == nullptr || object.mIndex < 0)
    {
        return;
    }
    const u32 index = static_cast<u32>(object.mIndex);
    // The last object fills the hole, so order is not kept: removing a from a, b, c leaves c, b.
    // The removed object's fields are reset last, since it may be that last object and have just
    // had its index written.
    tSpatialObject* last = node->mObjects.fBack();
    node->mObjects[index] = last;
    last->mIndex = static_cast<s32>(index);
    node->mObjects.fSetCount(node->mObjects.fCount() - 1);
    object.mNode = nullptr;
    object.mIndex = -1;
}

void tDynamicQuadtree::fUpdate(tSpatialObject& object)
{
    tDynamicQuadtreeNode* node = object.mNode;
    if (node == nullptr)
    {
        fInsert(object);
        return;
    }
    // The old node was read beforehand because fRemove clears mNode. A small move ends in that
    // node or below it.
    fRemove(object);
    if (!fInsertAt(*node, object, fDepthOf(node), nullptr))
    {
        // The old node has just refused the box, so the walk from the root skips it. It is never
        // the root, which accepts every object at depth 0.
        fInsertAt(mRoot, object, 0, node);
    }
}

bool tDynamicQuadtree::fPruneChildren(tDynamicQuadtreeNode& node)
{
    bool hasChildren = false;
    for (tDynamicQuadtreeNode*& child : node.mChildren)
    {
        if (child == nullptr)
        {
            continue;
        }
        // The recursion stands first so that it also runs below a child that holds objects; chains
        // of empty nodes go from the bottom up.
        if (fPruneChildren(*child) || child->mObjects.fCount() != 0)
        {
            hasChildren = true;
        }
        else
        {
            fFreeNode(child);
            child = nullptr;
        }
    }
    return hasChildren;
}

void tDynamicQuadtree::fPrune()
{
    fPruneChildren(mRoot);
}

void tDynamicQuadtree::fDeleteChildren(tDynamicQuadtreeNode& node)
{
    for (tDynamicQuadtreeNode*& child : node.mChildren)
    {
        if (child != nullptr)
        {
            for (tSpatialObject* object : child->mObjects)
            {
                object->mNode = nullptr;
                object->mIndex = -1;
                object->mSetIndex = -1;
            }
            // Deeper nodes go first, as they can only be reached through this child.
            fDeleteChildren(*child);
            fFreeNode(child);
            child = nullptr;
        }
    }
}

void tDynamicQuadtree::fClear()
{
    // Objects still filed forget their place so that nothing points into freed nodes.
    for (tSpatialObject* object : mRoot.mObjects)
    {
        object->mNode = nullptr;
        object->mIndex = -1;
        object->mSetIndex = -1;
    }
    mRoot.mObjects.fSetCount(0);
    fDeleteChildren(mRoot);
    mRoot.mBox.fInvalidate();
}

namespace
{
void fDebugDrawNode(const tDynamicQuadtreeNode& node, s32 nodeDepth, s32 depth, bool objectsOnly,
                    tDebugDraw& geometry)
{
    if ((depth < 0 || nodeDepth == depth) && node.mObjects.fCount() != 0)
    {
        // The subjective generator: debug colours must not step the shared simulation's draws.
        tRandom& random = tRandom::fSubjectiveRand();
        // Separate statements fix the order of the draws, which constructor arguments would leave
        // open.
        const f32 r = random.fFloatZeroToOne();
        const f32 g = random.fFloatZeroToOne();
        const f32 b = random.fFloatZeroToOne();
        const Math::tVec4f colour(r, g, b, 0.25f);
        if (!objectsOnly)
        {
            geometry.fAddBox(node.mBox, colour);
        }
        for (const tSpatialObject* object : node.mObjects)
        {
            geometry.fAddBox(object->mWorldBox, colour);
        }
        if (depth >= 0 && !objectsOnly)
        {
            const Math::tVec4f half = colour * 0.5f;
            for (const tDynamicQuadtreeNode* child : node.mChildren)
            {
                if (child != nullptr)
                {
                    geometry.fAddBox(child->mBox, half);
                }
            }
        }
    }
    // Nodes without objects are still walked through, but below the chosen depth nothing can
    // match.
    if (depth >= 0 && nodeDepth >= depth)
    {
        return;
    }
    for (const tDynamicQuadtreeNode* child : node.mChildren)
    {
        if (child != nullptr)
        {
            fDebugDrawNode(*child, nodeDepth + 1, depth, objectsOnly, geometry);
        }
    }
}
} // namespace

void tDynamicQuadtree::fDebugDraw(s32 depth, bool objectsOnly, tDebugDraw& geometry) const
{
    fDebugDrawNode(mRoot, 0, depth, objectsOnly, geometry);
}
} // namespace Ekr
