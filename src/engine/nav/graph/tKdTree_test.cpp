/*
 * Checks the box tree against a plain scan of all boxes and on small layouts whose splits can be
 * worked out by hand. The boxes come from fRandomBoxes, from short literal lists, or from
 * fTwoClusters, whose indices and bounds the expected values rely on. As a query may report a box
 * more than once, results are compared as sets or by counting copies. The last tests cover the
 * debug drawing, through a recording sink, and the sizes of the stored records.
 */
#include "engine/nav/graph/tKdTree.hpp"

#include "engine/scene/render/tDebugDraw.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

namespace Ekr
{
namespace
{
Math::tAabbf fBox(f32 x0, f32 y0, f32 z0, f32 x1, f32 y1, f32 z1);

// Two clusters of twenty boxes, 100 apart along x.
std::vector<Math::tAabbf> fTwoClusters()
{
    // Left and right boxes alternate, so box i of the left cluster has index 2i and its twin 2i +
    // 1; a box added afterwards gets index 40.
    std::vector<Math::tAabbf> boxes;
    for (int i = 0; i < 20; ++i)
    {
        const f32 x = static_cast<f32>(i % 5);
        const f32 z = static_cast<f32>(i / 5);
        boxes.push_back(fBox(x, 0.f, z, x + 0.5f, 1.f, z + 0.5f));
        boxes.push_back(fBox(x + 100.f, 0.f, z, x + 100.5f, 1.f, z + 0.5f));
    }
    return boxes;
}

Math::tAabbf fBox(f32 x0, f32 y0, f32 z0, f32 x1, f32 y1, f32 z1)
{
    return Math::tAabbf(Math::tVec3f(x0, y0, z0), Math::tVec3f(x1, y1, z1));
}

// The reference answer, written apart from the tree's own test but with the same rule that
// touching faces count.
bool fOverlap(const Math::tAabbf& a, const Math::tAabbf& b)
{
    return a.mMin.x <= b.mMax.x && b.mMin.x <= a.mMax.x && a.mMin.y <= b.mMax.y && b.mMin.y <= a.mMax.y &&
           a.mMin.z <= b.mMax.z && b.mMin.z <= a.mMax.z;
}

std::vector<Math::tAabbf> fRandomBoxes(std::mt19937& random, u32 count, f32 world, f32 size)
{
    std::uniform_real_distribution<f32> where(0.f, world);
    std::uniform_real_distribution<f32> extent(0.f, size);
    std::vector<Math::tAabbf> boxes;
    for (u32 i = 0; i < count; ++i)
    {
        // Heights are squeezed to a tenth, which gives a flat world: with 100 across, boxes start
        // at heights from 0 to 10.
        const Math::tVec3f min(where(random), where(random) * 0.1f, where(random));
        boxes.push_back(
            Math::tAabbf(min, min + Math::tVec3f(extent(random), extent(random), extent(random))));
    }
    return boxes;
}

// Counts the boxes per depth below the root, and whether any split is on y.
void fWalk(const tKdNode& node, u32 depth, bool& splitOnY, u32& maxDepth)
{
    maxDepth = std::max(maxDepth, depth);
    if (node.mChildren[0] == nullptr && node.mChildren[1] == nullptr)
    {
        return;
    }
    // Looks at the root's axis alone, since deeper nodes may split on y.
    splitOnY = splitOnY || (depth == 0 && node.mAxis == 1);
    for (const auto& child : node.mChildren)
    {
        if (child != nullptr)
        {
            fWalk(*child, depth + 1, splitOnY, maxDepth);
        }
    }
}
} // namespace

TEST(KdTree, AnswersEqualABruteForceScan)
{
    std::mt19937 random(109);
    const std::vector<Math::tAabbf> boxes = fRandomBoxes(random, 2000, 100.f, 4.f);
    tKdTree tree;
    tree.fBuild(boxes.data(), static_cast<u32>(boxes.size()));
    bool splitOnY = false;
    u32 depth = 0;
    fWalk(tree.fRoot(), 0, splitOnY, depth);
    EXPECT_FALSE(splitOnY);
    EXPECT_GT(depth, 3u);

    const std::vector<Math::tAabbf> queries = fRandomBoxes(random, 300, 100.f, 20.f);
    u32 repeats = 0;
    for (const Math::tAabbf& query : queries)
    {
        tGrowableArray<u32> found;
        found.fPushBack(0xFFFFFFFFu); // the query appends
        tree.fQuery(found, query);
        ASSERT_EQ(found[0], 0xFFFFFFFFu);
        std::set<u32> unique(found.fBegin() + 1, found.fEnd());
        // Takes off the marker and the distinct indices: a result of marker, 5, 9, 5 gives 4 - 1 -
        // 2 = 1 repeat.
        repeats += found.fCount() - 1 - static_cast<u32>(unique.size());
        std::set<u32> expected;
        for (u32 i = 0; i < boxes.size(); ++i)
        {
            if (fOverlap(boxes[i], query))
            {
                expected.insert(i);
            }
        }
        EXPECT_EQ(unique, expected);
    }
    // Boxes straddling a split plane are stored on both sides and come back twice.
    EXPECT_GT(repeats, 0u);
}

TEST(KdTree, StraddlersComeBackTwiceAndTouchingFacesCount)
{
    // Two clusters far apart along x and one long box across both: the root splits on x between
    // the clusters and keeps the long box on both sides.
    std::vector<Math::tAabbf> boxes = fTwoClusters();
    // Gets index 40. It runs between the rows that end at z = 1.5 and start at z = 2 and spans the
    // empty stretch from x = 4.5 to 100, so a split between the clusters must cut it.
    boxes.push_back(fBox(0.f, 0.f, 1.7f, 104.5f, 1.f, 1.8f));
    tKdTree tree;
    tree.fBuild(boxes.data(), static_cast<u32>(boxes.size()));
    ASSERT_TRUE(tree.fRoot().mChildren[0] != nullptr && tree.fRoot().mChildren[1] != nullptr);
    EXPECT_EQ(tree.fRoot().mAxis, 0u);
    // The split lies on a side with its margin, never on a raw face.
    bool onSide = false;
    for (const Math::tAabbf& box : boxes)
    {
        // Exact float equality holds because the build derives its candidates from the same faces
        // and margin by the same single operation.
        onSide = onSide || tree.fRoot().mSplitPosition == box.mMin.x - 0.001f ||
                 tree.fRoot().mSplitPosition == box.mMax.x + 0.001f;
    }
    EXPECT_TRUE(onSide);
    tGrowableArray<u32> found;
    tree.fQuery(found, tree.fBounds());
    const auto copies = std::count(found.fBegin(), found.fEnd(), 40u);
    EXPECT_GE(copies, 2);
    // Only the long box may repeat; each of the 40 short ones must come back once.
    EXPECT_EQ(found.fCount(), 40u + static_cast<u32>(copies));

    // A query whose face touches the first box's face finds it.
    found = tGrowableArray<u32>();
    // The query's lowest corner is the first box's highest, (0.5, 1, 0.5), so the two share a
    // single point.
    tree.fQuery(found, fBox(0.5f, 1.f, 0.5f, 0.7f, 2.f, 0.7f));
    EXPECT_NE(std::find(found.fBegin(), found.fEnd(), 0u), found.fEnd());
}

TEST(KdTree, SmallAndDegenerateInputsStayLeaves)
{
    struct tCase
    {
        std::vector<Math::tAabbf> mBoxes;
        u32 mFound;
    };
    const tCase cases[] = {
        {{}, 0},
        {{fBox(1.f, 1.f, 1.f, 2.f, 2.f, 2.f)}, 1},
        // Stacked only vertically: the root may not split on y, so it stays one leaf.
        {{fBox(0.f, 0.f, 0.f, 1.f, 1.f, 1.f), fBox(0.f, 5.f, 0.f, 1.f, 6.f, 1.f),
          fBox(0.f, 10.f, 0.f, 1.f, 11.f, 1.f), fBox(0.f, 15.f, 0.f, 1.f, 16.f, 1.f)},
         4},
        // Points: zero-area boxes are stored and found.
        {{fBox(3.f, 3.f, 3.f, 3.f, 3.f, 3.f), fBox(3.f, 3.f, 3.f, 3.f, 3.f, 3.f)}, 2},
    };
    for (const tCase& c : cases)
    {
        tKdTree tree;
        // With four boxes at most, the fixed split cost of 10 is already more than a leaf's, so no
        // root splits. The empty list may pass a null pointer, which is not read when the count is
        // 0.
        tree.fBuild(c.mBoxes.data(), static_cast<u32>(c.mBoxes.size()));
        EXPECT_EQ(tree.fRoot().mChildren[0], nullptr);
        EXPECT_EQ(tree.fRoot().mChildren[1], nullptr);
        tGrowableArray<u32> found;
        tree.fQuery(found, fBox(-100.f, -100.f, -100.f, 100.f, 100.f, 100.f));
        EXPECT_EQ(found.fCount(), c.mFound);
    }
}

TEST(KdTree, DrawsTheNodeBoxesOfALevelUnderTheTransform)
{
    class tRecorder final : public tDebugDraw
    {
    public:
        void fAddShapeRenderable(const Math::tObbf& box, const Math::tVec4f& colour) override
        {
            mBoxes.push_back(box);
            mColours.push_back(colour);
        }
        std::vector<Math::tObbf> mBoxes;
        std::vector<Math::tVec4f> mColours;
    };
    const std::vector<Math::tAabbf> boxes = fTwoClusters();
    tKdTree tree;
    tree.fBuild(boxes.data(), static_cast<u32>(boxes.size()));
    Math::tMat3f transform(Math::tVec3f(2.f, 2.f, 2.f));
    transform.fSetTranslation(Math::tVec3f(0.f, 10.f, 0.f));
    tRecorder root;
    // Level -1 draws the node the walk starts from, here the root.
    tree.fDebugRender(transform, root, -1);
    ASSERT_EQ(root.mBoxes.size(), 1u);
    // The bounds (0..104.5, 0..1, 0..3.5) doubled and raised by 10.
    EXPECT_FLOAT_EQ(root.mBoxes[0].mCenter.x, 104.5f);
    EXPECT_FLOAT_EQ(root.mBoxes[0].mCenter.y, 11.f);
    EXPECT_FLOAT_EQ(root.mBoxes[0].mExtents.x, 104.5f);
    // The scale of 2 goes into the half sizes, while the axes come out at unit length.
    EXPECT_FLOAT_EQ(root.mBoxes[0].mAxes[0].x, 1.f);
    tRecorder children;
    // Level 0 draws the root's two children, the upper one first in red, then the lower one in
    // green; the colour checks rely on that order.
    tree.fDebugRender(transform, children, 0);
    ASSERT_EQ(children.mBoxes.size(), 2u);
    EXPECT_EQ(children.mColours[0].x, 1.f);
    EXPECT_EQ(children.mColours[1].y, 1.f);
}
} // namespace Ekr

#include "engine/rtti/tClassDescriptor.hpp"

namespace Ekr
{
TEST(KdTree, StoredFormIsDescribed)
{
    const Rtti::tClassDescriptor& tree = Rtti::fDescriptorOf<lip::tKdTree>();
    const Rtti::tClassDescriptor& node = Rtti::fDescriptorOf<lip::tKdNode>();
    // The bounds take 24 bytes and the embedded root 32: 8 for the two children, 4 each for axis
    // and split position, and 8 for each of the two arrays.
    EXPECT_EQ(tree.mSize, 56u);
    EXPECT_EQ(node.mSize, 32u);
}
} // namespace Ekr
