#include "engine/math/tRayBoxTest.hpp"

#include "engine/math/tRandom.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace Ekr::Math
{
namespace
{
// The prepared test gives the box's own ray test's answer, on segments that hit, miss, start or
// end inside, graze a face, lie in a face's plane or have zero extents along some axes (whose
// reciprocals are infinite and whose slab products may be NaN).
TEST(RayBoxTest, AnswersAsTheBoxsOwnRayTest)
{
    const tAabbf box(tVec3f(-1.f, 0.f, 2.f), tVec3f(1.f, 3.f, 2.5f));
    const tRayf cases[] = {
        tRayf(tVec3f(-5.f, 1.f, 2.2f), tVec3f(5.f, 1.f, 2.2f)),   // through
        tRayf(tVec3f(0.f, 1.f, 2.2f), tVec3f(5.f, 1.f, 2.2f)),    // starts inside
        tRayf(tVec3f(-5.f, 1.f, 2.2f), tVec3f(0.f, 1.f, 2.2f)),   // ends inside
        tRayf(tVec3f(-5.f, 1.f, 2.2f), tVec3f(-2.f, 1.f, 2.2f)),  // stops short
        tRayf(tVec3f(-5.f, 3.f, 2.2f), tVec3f(5.f, 3.f, 2.2f)),   // along the top face
        tRayf(tVec3f(-5.f, 3.5f, 2.2f), tVec3f(5.f, 3.5f, 2.2f)), // parallel, above
        tRayf(tVec3f(1.f, -1.f, 2.f), tVec3f(1.f, 5.f, 2.f)),     // along an edge
        tRayf(tVec3f(0.5f, 1.f, 2.1f), tVec3f(0.5f, 1.f, 2.1f)),  // a point inside
        tRayf(tVec3f(5.f, 5.f, 5.f), tVec3f(5.f, 5.f, 5.f)),      // a point outside
        tRayf(tVec3f(-1.f, 0.f, 2.f), tVec3f(-3.f, -2.f, 0.f)),   // leaves from a corner
        tRayf(tVec3f(-3.f, -2.f, -1.f), tVec3f(3.f, 4.f, 5.5f)),  // across the diagonal
    };
    for (const tRayf& ray : cases)
    {
        EXPECT_EQ(tRayBoxTestf(ray).fTest(box), box.fTestRay(ray))
            << ray.mOrigin.x << " " << ray.mOrigin.y << " " << ray.mOrigin.z << " -> " << ray.fEnd().x << " "
            << ray.fEnd().y << " " << ray.fEnd().z;
    }

    tRandom random(91);
    u32 hits = 0;
    for (u32 n = 0; n < 20000; ++n)
    {
        const auto value = [&]()
        {
            // Whole and half units now and then, so that segments meet faces and edges exactly.
            const f32 v = random.fFloat(-4.f, 6.f);
            return random.fInt(0, 3) == 0 ? static_cast<f32>(static_cast<s32>(v * 2.f)) * 0.5f : v;
        };
        tRayf ray(tVec3f(value(), value(), value()), tVec3f(value(), value(), value()));
        for (int axis = 0; axis < 3; ++axis)
        {
            if (random.fInt(0, 5) == 0)
            {
                ray.mExtent[axis] = random.fInt(0, 1) == 0 ? 0.f : -0.f;
            }
        }
        const bool expected = box.fTestRay(ray);
        hits += expected ? 1 : 0;
        ASSERT_EQ(tRayBoxTestf(ray).fTest(box), expected) << n;
    }
    // Both answers were met often.
    EXPECT_GT(hits, 500u);
    EXPECT_LT(hits, 19500u);
}
} // namespace
} // namespace Ekr::Math
