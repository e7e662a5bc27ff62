#include "engine/scene/spatial/tDynamicQuadtree.hpp"

#include "engine/scene/render/tDebugDraw.hpp"
#include "engine/scene/spatial/tSpatialObject.hpp"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace Ekr
{
namespace
{
Math::tAabbf fQuadBox(f32 x0, f32 y0, f32 z0, f32 x1, f32 y1, f32 z1)
{
    return Math::tAabbf(Math::tVec3f(x0, y0, z0), Math::tVec3f(x1, y1, z1));
}

s32 fDepth(const tDynamicQuadtreeNode* node)
{
    s32 depth = 0;
    for (; node->mParent != nullptr; node = node->mParent)
    {
        ++depth;
    }
    return depth;
}

bool fHasChildren(const tDynamicQuadtreeNode& node)
{
    return node.mChildren[0] || node.mChildren[1] || node.mChildren[2] || node.mChildren[3];
}

const Math::tAabbf cRoot = fQuadBox(-64, -64, -64, 64, 64, 64);
} // namespace

TEST(DynamicQuadtree, QuadrantsSplitXAndZAndAreLooseInY)
{
    // Centre 0, half extents 64: y spans -128 up to the node's top for quadrant 0, else to 128.
    const Math::tAabbf q0 = tDynamicQuadtree::fQuadrantBox(cRoot, 0);
    const Math::tAabbf q3 = tDynamicQuadtree::fQuadrantBox(cRoot, 3);
    EXPECT_EQ(q0.mMin, Math::tVec3f(0, -128, 0));
    EXPECT_EQ(q0.mMax, Math::tVec3f(64, 64, 64));
    EXPECT_EQ(q3.mMin, Math::tVec3f(-64, -128, -64));
    EXPECT_EQ(q3.mMax, Math::tVec3f(0, 128, 0));
    EXPECT_EQ(tDynamicQuadtree::fQuadrantBox(cRoot, 1).mMin.x, -64.0f);
    EXPECT_EQ(tDynamicQuadtree::fQuadrantBox(cRoot, 2).mMax.z, 0.0f);
}

TEST(DynamicQuadtree, ObjectsGoAsDeepAsTheyFitAndTheDepthAllows)
{
    // The objects outlive the tree, whose destructor makes those still filed forget their place.
    tSpatialObject small, straddling, huge;
    tDynamicQuadtree tree;
    // The depth asked for is capped by the default maximum of 6.
    tree.fSetBounds(cRoot, 10);
    EXPECT_EQ(tree.fMaxDepth(), 6);

    small.mWorldBox = fQuadBox(10, 0, 10, 10.01f, 0.01f, 10.01f);
    straddling.mWorldBox = fQuadBox(-1, 0, 5, 1, 1, 6);
    huge.mWorldBox = fQuadBox(-100, -1, -1, 100, 1, 1);

    tree.fInsert(straddling);
    // The children tried for the straddling object are gone again.
    EXPECT_EQ(straddling.mNode, &tree.fRoot());
    EXPECT_FALSE(fHasChildren(tree.fRoot()));

    tree.fInsert(huge);
    EXPECT_EQ(huge.mNode, &tree.fRoot());
    EXPECT_EQ(huge.mIndex, 1);

    tree.fInsert(small);
    ASSERT_NE(small.mNode, nullptr);
    EXPECT_EQ(fDepth(small.mNode), 6);
    // (10, 10) lies in quadrant 0 of the root, then on the low x and z side of (32, 32).
    const tDynamicQuadtreeNode* first = small.mNode;
    while (first->mParent != &tree.fRoot())
    {
        first = first->mParent;
    }
    EXPECT_EQ(first->mIndexInParent, 0);
    EXPECT_EQ(first->mChildren[3] != nullptr, true);
    EXPECT_TRUE(small.mNode->mBox.fContains(small.mWorldBox));
}

TEST(DynamicQuadtree, RemoveFillsTheHoleAndUpdateRefilesAndPruneDropsEmptyNodes)
{
    tSpatialObject a, b, c;
    tDynamicQuadtree tree;
    tree.fSetBounds(cRoot, 6);
    a.mWorldBox = b.mWorldBox = c.mWorldBox = fQuadBox(-1, 0, -1, 1, 1, 1);
    tree.fInsert(a);
    tree.fInsert(b);
    tree.fInsert(c);
    tree.fRemove(a);
    EXPECT_EQ(a.mNode, nullptr);
    EXPECT_EQ(a.mIndex, -1);
    EXPECT_EQ(tree.fRoot().mObjects[0], &c);
    EXPECT_EQ(c.mIndex, 0);

    // Moved into a quadrant: it goes down; moved back across the centre: up to the root.
    b.mWorldBox = fQuadBox(20, 0, 20, 21, 1, 21);
    tree.fUpdate(b);
    EXPECT_GT(fDepth(b.mNode), 0);
    EXPECT_EQ(c.mIndex, 0);
    b.mWorldBox = fQuadBox(-21, 0, 20, 21, 1, 21);
    tree.fUpdate(b);
    EXPECT_EQ(b.mNode, &tree.fRoot());
    EXPECT_TRUE(fHasChildren(tree.fRoot()));
    tree.fPrune();
    EXPECT_FALSE(fHasChildren(tree.fRoot()));

    // Clearing forgets every object's place.
    tree.fClear();
    EXPECT_EQ(b.mNode, nullptr);
    EXPECT_EQ(c.mIndex, -1);
}

namespace
{
class tRecordedAabbs final : public tDebugDraw
{
public:
    void fAddBox(const Math::tAabbf& box, const Math::tVec4f& colour) override
    {
        mBoxes.push_back({box, colour});
    }
    std::vector<std::pair<Math::tAabbf, Math::tVec4f>> mBoxes;
};
} // namespace

TEST(DynamicQuadtree, DebugDrawingShowsTheNodesOfADepthWithTheirObjects)
{
    tSpatialObject atRoot, inQuadrant;
    tDynamicQuadtree tree;
    tree.fSetBounds(cRoot, 6);
    // Across the root's centre: stays in the root. Across quadrant 0's centre (32, 32): depth 1.
    atRoot.mWorldBox = fQuadBox(-1, 0, -1, 1, 1, 1);
    inQuadrant.mWorldBox = fQuadBox(31, 0, 31, 33, 1, 33);
    tree.fInsert(atRoot);
    tree.fInsert(inQuadrant);
    ASSERT_EQ(atRoot.mNode, &tree.fRoot());
    ASSERT_EQ(inQuadrant.mNode, tree.fRoot().mChildren[0]);
    const Math::tAabbf quadrant0 = tDynamicQuadtree::fQuadrantBox(cRoot, 0);

    // What is drawn, in order; a colour tag names the node whose colour a box takes (half: at
    // half that colour).
    enum tTag
    {
        cRootColour,
        cQuadrantColour,
        cHalfRootColour
    };
    const struct
    {
        s32 mDepth;
        bool mObjectsOnly;
        std::vector<std::pair<Math::tAabbf, tTag>> mBoxes;
    } cases[] = {
        {-1, true, {{atRoot.mWorldBox, cRootColour}, {inQuadrant.mWorldBox, cQuadrantColour}}},
        {-1,
         false,
         {{cRoot, cRootColour},
          {atRoot.mWorldBox, cRootColour},
          {quadrant0, cQuadrantColour},
          {inQuadrant.mWorldBox, cQuadrantColour}}},
        {0, false, {{cRoot, cRootColour}, {atRoot.mWorldBox, cRootColour}, {quadrant0, cHalfRootColour}}},
        {0, true, {{atRoot.mWorldBox, cRootColour}}},
        {1, false, {{quadrant0, cQuadrantColour}, {inQuadrant.mWorldBox, cQuadrantColour}}},
        {2, false, {}},
    };
    for (const auto& c : cases)
    {
        tRecordedAabbs drawn;
        tree.fDebugDraw(c.mDepth, c.mObjectsOnly, drawn);
        ASSERT_EQ(drawn.mBoxes.size(), c.mBoxes.size()) << c.mDepth << " " << c.mObjectsOnly;
        // The first box of each node fixes its colour: a quarter opaque, the rest of it a draw.
        Math::tVec4f colours[2] = {};
        for (size_t i = 0; i < c.mBoxes.size(); ++i)
        {
            const auto& [box, colour] = drawn.mBoxes[i];
            EXPECT_EQ(box.mMin, c.mBoxes[i].first.mMin) << c.mDepth << " " << i;
            EXPECT_EQ(box.mMax, c.mBoxes[i].first.mMax) << c.mDepth << " " << i;
            const tTag tag = c.mBoxes[i].second;
            const u32 node = tag == cQuadrantColour ? 1 : 0;
            if (tag == cHalfRootColour)
            {
                EXPECT_EQ(colour, colours[0] * 0.5f) << c.mDepth;
                continue;
            }
            if (colours[node].w == 0.0f)
            {
                colours[node] = colour;
                EXPECT_EQ(colour.w, 0.25f);
                EXPECT_GE(colour.x, 0.0f);
                EXPECT_LT(colour.x, 1.0f);
            }
            EXPECT_EQ(colour, colours[node]) << c.mDepth << " " << i;
        }
    }
}
} // namespace Ekr
