#include "engine/gfx/visibility/tVisibilityList.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace Ekr
{
namespace
{
using Gfx::tVisibilityList;

Math::tSphere<f32> fSphere(f32 x, f32 y, f32 z, f32 r)
{
    return Math::tSphere<f32>(Math::tVec3f(x, y, z), r);
}

// The box -10..10 on x and y, depth 0..100 along +z (plane 4 is the near plane z = 0).
void fBoxPlanes(Math::tPlanef (&planes)[6])
{
    planes[0] = Math::tPlanef(-1, 0, 0, -10);
    planes[1] = Math::tPlanef(1, 0, 0, -10);
    planes[2] = Math::tPlanef(0, -1, 0, -10);
    planes[3] = Math::tPlanef(0, 1, 0, -10);
    planes[4] = Math::tPlanef(0, 0, -1, 0);
    planes[5] = Math::tPlanef(0, 0, 1, -100);
}

TEST(VisibilityList, RemovalMovesTheLastEntryIntoTheGap)
{
    tVisibilityList list;
    int objects[3] = {};
    for (u32 i = 0; i < 3; ++i)
    {
        list.fAdd(fSphere(static_cast<f32>(i), 0, 0, 1), 10 + i, &objects[i], i);
    }
    list.fRemove(10);
    ASSERT_EQ(list.fCount(), 2u);
    EXPECT_EQ(list.fIndexOf(12), 0);
    EXPECT_EQ(list.fObject(0), &objects[2]);
    EXPECT_EQ(list.fFlags(0), 2u);
    EXPECT_EQ(list.fSphere(0).mCenter.x, 2.0f);
    EXPECT_EQ(list.fIndexOf(10), -1);
    // Removing the last entry leaves the others where they are.
    list.fRemove(11);
    EXPECT_EQ(list.fIndexOf(12), 0);
    list.fRemove(99);
    EXPECT_EQ(list.fCount(), 1u);
    list.fUpdate(12, fSphere(5, 5, 5, 3));
    list.fSetFlagByte(12, tVisibilityList::cFlagCastsShadows);
    EXPECT_EQ(list.fSphere(0).mRadius, 3.0f);
    EXPECT_EQ(list.fFlags(0), tVisibilityList::cFlagCastsShadows);
    list.fClear();
    EXPECT_EQ(list.fCount(), 0u);
    EXPECT_EQ(list.fIndexOf(12), -1);
}

TEST(VisibilityList, CullingTouchingSpheresAndCollectingInOrder)
{
    Math::tPlanef planes[6];
    fBoxPlanes(planes);
    tVisibilityList list;
    int objects[4] = {};
    list.fAdd(fSphere(0, 0, 50, 1), 1, &objects[0], 0);
    list.fAdd(fSphere(12, 0, 50, 2), 2, &objects[1], 0); // touches x = 10 from outside
    list.fAdd(fSphere(13, 0, 50, 2), 3, &objects[2], 0); // beyond it
    list.fAdd(fSphere(0, 0, -1, 1), 4, &objects[3], 1);  // touches the near plane
    std::vector<void*> seen;
    list.fCullAndCollect(planes,
                         [&](void* object, u8 result, u8)
                         {
                             EXPECT_EQ(result, 1u);
                             seen.push_back(object);
                         });
    EXPECT_EQ(seen, (std::vector<void*>{&objects[0], &objects[1], &objects[3]}));
    EXPECT_EQ(list.fResult(2), 0u);
}

TEST(VisibilityList, CascadeBitsOfTheNearAndFarSides)
{
    const f32 lengths[4] = {50, 150, 200, 450};
    struct tCase
    {
        f32 mT;
        f32 mRadius;
        u8 mBits;
    };
    // Worked by hand: the near side's cascade, then every cascade the far side (t + 2r) enters.
    const tCase cases[] = {
        {40, 10, 0x6},   // 40 in cascade 0, 60 reaches cascade 1
        {40, 1, 0x2},    // wholly in cascade 0
        {60, 1, 0x4},    // wholly in cascade 1
        {10, 200, 0x1E}, // 10 to 410: cascades 0, 1, 2 and into 3 at 400
        {900, 5, 0x0},   // beyond the last cascade
        {-30, 5, 0x2},   // in front of the first cascade's start: counted in cascade 0
    };
    for (const tCase& c : cases)
    {
        EXPECT_EQ(tVisibilityList::fCascadeBits(c.mT, c.mRadius, lengths), c.mBits)
            << c.mT << " " << c.mRadius;
    }

    // Through a cull: the near plane is z = 0 with an outward normal, so a sphere at depth 50 of
    // radius 10 has s = -50 and, with a near value of 0, t = 0 - (-50 - 10) - 20 = 40: visible,
    // cascades 0 and 1.
    Math::tPlanef planes[6];
    fBoxPlanes(planes);
    tVisibilityList list;
    int object = 0;
    list.fAdd(fSphere(0, 0, 50, 10), 1, &object, 0);
    list.fAdd(fSphere(0, 0, 500, 10), 2, &object, 0);
    list.fCullWithCascades(planes, 0.0f, lengths);
    EXPECT_EQ(list.fResult(0), 0x7u);
    EXPECT_EQ(list.fResult(1), 0u) << "invisible entries get no cascade bits";
}
} // namespace
} // namespace Ekr
