#include "engine/physics/agents/BoxContacts.hpp"

#include "engine/math/tQuaternion.hpp"
#include "engine/physics/support/tObbSupportMapping.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace Ekr
{
namespace
{
using Math::tMat3f;
using Math::tVec3f;

// A box of the half size (no margin), turned by the angle about the axis and placed.
tRefCounterPtr<tObbSupportMapping> fBox(const tVec3f& half, const tVec3f& axis, f32 angle,
                                        const tVec3f& position)
{
    tRefCounterPtr<tObbSupportMapping> box = tObbSupportMapping::fCreate(
        Math::tObbf(tVec3f(0.f), tVec3f::cXAxis, tVec3f::cYAxis, tVec3f::cZAxis, half), 0.f);
    box->fSetTransform(tMat3f(Math::tQuatf(Math::tAxisAnglef(axis, angle)), position));
    return box;
}

// Two unit boxes, the lower turned 45 degrees about z (its top an edge along z, 0.5 times the
// square root of two up) and the upper about x (its bottom an edge along x), 1 cm into each
// other: one contact where the edges cross, along the up axis.
TEST(BoxContacts, CrossedEdgesMeetAtOnePoint)
{
    const f32 reach = 0.5f * std::sqrt(2.f);
    const auto lower = fBox(tVec3f(0.5f), tVec3f::cZAxis, Math::cPi / 4.f, tVec3f(0.f));
    const auto upper =
        fBox(tVec3f(0.5f), tVec3f::cXAxis, Math::cPi / 4.f, tVec3f(0.f, 2.f * reach - 0.01f, 0.f));
    tNewContact contacts[BoxContacts::cMaxContacts];
    ASSERT_EQ(BoxContacts::fFind(*lower, *upper, contacts), 1u);
    EXPECT_NEAR(contacts[0].mDepth, 0.01f, 1e-5f);
    EXPECT_TRUE(contacts[0].mNormal.fEqual(tVec3f(0.f, -1.f, 0.f), 1e-5f));
    EXPECT_TRUE(contacts[0].mPoint.fEqual(tVec3f(0.f, reach - 0.01f, 0.f), 1e-5f));
}

// The same crossed edges whichever of its own axes each box's edge runs along: each box's
// frame first turned by 0, 1 or 2 thirds of a turn about its diagonal, which takes its x axis to
// y, y to z and z to x and leaves a cube as it was; and the two together turned about an
// oblique axis, so that no edge lies along a world axis. Nine ways, one contact, turned alike.
TEST(BoxContacts, CrossedEdgesMeetAlongAnyAxesOfTheBoxes)
{
    const f32 reach = 0.5f * std::sqrt(2.f);
    const tMat3f scene(Math::tQuatf(Math::tAxisAnglef(tVec3f(1.f, 2.f, 3.f).fNormalizeSafe(), 0.5f)),
                       tVec3f(0.f));
    const tVec3f diagonal = tVec3f(1.f, 1.f, 1.f).fNormalizeSafe();
    const auto placed = [&](const tVec3f& axis, const tVec3f& position, u32 thirds)
    {
        const tMat3f cycle(Math::tQuatf(Math::tAxisAnglef(diagonal, 2.f * Math::cPi / 3.f * thirds)),
                           tVec3f(0.f));
        tRefCounterPtr<tObbSupportMapping> box = fBox(tVec3f(0.5f), axis, 0.f, tVec3f(0.f));
        box->fSetTransform(scene * tMat3f(Math::tQuatf(Math::tAxisAnglef(axis, Math::cPi / 4.f)), position) *
                           cycle);
        return box;
    };
    const tVec3f normal = scene.fXformVector(tVec3f(0.f, -1.f, 0.f));
    const tVec3f point = scene.fXformPoint(tVec3f(0.f, reach - 0.01f, 0.f));
    for (u32 lowerThirds = 0; lowerThirds < 3; ++lowerThirds)
    {
        for (u32 upperThirds = 0; upperThirds < 3; ++upperThirds)
        {
            const auto lower = placed(tVec3f::cZAxis, tVec3f(0.f), lowerThirds);
            const auto upper = placed(tVec3f::cXAxis, tVec3f(0.f, 2.f * reach - 0.01f, 0.f), upperThirds);
            tNewContact contacts[BoxContacts::cMaxContacts];
            ASSERT_EQ(BoxContacts::fFind(*lower, *upper, contacts), 1u) << lowerThirds << " " << upperThirds;
            EXPECT_NEAR(contacts[0].mDepth, 0.01f, 1e-5f) << lowerThirds << " " << upperThirds;
            EXPECT_TRUE(contacts[0].mNormal.fEqual(normal, 1e-5f)) << lowerThirds << " " << upperThirds;
            EXPECT_TRUE(contacts[0].mPoint.fEqual(point, 1e-5f)) << lowerThirds << " " << upperThirds;
        }
    }
}

// Face on face: the points lie where the faces overlap, on B's surface, each as deep as the
// boxes overlap; a face tilted on another touches along its lowest edge only; boxes apart by
// more than the reach keep one point, the nearest, at their distance.
TEST(BoxContacts, FacesMeetWhereTheyOverlap)
{
    tNewContact contacts[BoxContacts::cMaxContacts];
    {
        // A 4 m slab with its top at y = 0.5, a unit box over its edge (x from 1.3 to 2.3), 1 cm
        // in: the four corners of x from 1.3 to 2 and z from -0.5 to 0.5, on the box's bottom.
        const auto slab = fBox(tVec3f(2.f, 0.5f, 2.f), tVec3f::cYAxis, 0.f, tVec3f(0.f));
        const auto box = fBox(tVec3f(0.5f), tVec3f::cYAxis, 0.f, tVec3f(1.8f, 0.99f, 0.f));
        ASSERT_EQ(BoxContacts::fFind(*slab, *box, contacts), 4u);
        for (const tNewContact& contact : contacts)
        {
            EXPECT_NEAR(contact.mDepth, 0.01f, 1e-5f);
            EXPECT_TRUE(contact.mNormal.fEqual(tVec3f(0.f, -1.f, 0.f), 1e-5f));
            EXPECT_NEAR(contact.mPoint.y, 0.49f, 1e-5f);
            EXPECT_TRUE(std::fabs(contact.mPoint.x - 1.3f) < 1e-5f ||
                        std::fabs(contact.mPoint.x - 2.f) < 1e-5f)
                << contact.mPoint.x;
            EXPECT_NEAR(std::fabs(contact.mPoint.z), 0.5f, 1e-5f);
        }
    }
    {
        // A unit box turned 30 degrees about z, its lowest edge 0.5 (cos 30 + sin 30) below its
        // centre and 5 mm into the ground (top at y = 0): the edge's two ends.
        const auto ground = fBox(tVec3f(5.f, 0.5f, 5.f), tVec3f::cYAxis, 0.f, tVec3f(0.f, -0.5f, 0.f));
        const f32 low = 0.5f * (std::cos(Math::cPi / 6.f) + std::sin(Math::cPi / 6.f));
        const auto box = fBox(tVec3f(0.5f), tVec3f::cZAxis, Math::cPi / 6.f, tVec3f(0.f, low - 0.005f, 0.f));
        ASSERT_EQ(BoxContacts::fFind(*ground, *box, contacts), 2u);
        for (u32 i = 0; i < 2; ++i)
        {
            EXPECT_NEAR(contacts[i].mDepth, 0.005f, 1e-5f);
            EXPECT_TRUE(contacts[i].mNormal.fEqual(tVec3f(0.f, -1.f, 0.f), 1e-5f));
            EXPECT_NEAR(contacts[i].mPoint.y, -0.005f, 1e-5f);
            EXPECT_NEAR(std::fabs(contacts[i].mPoint.z), 0.5f, 1e-5f);
        }
        EXPECT_NEAR(contacts[0].mPoint.z, -contacts[1].mPoint.z, 1e-5f);
    }
    {
        const auto lower = fBox(tVec3f(0.5f), tVec3f::cYAxis, 0.f, tVec3f(0.f));
        const auto upper = fBox(tVec3f(0.5f), tVec3f::cYAxis, 0.f, tVec3f(0.f, 1.2f, 0.f));
        ASSERT_EQ(BoxContacts::fFind(*lower, *upper, contacts), 1u);
        EXPECT_NEAR(contacts[0].mDepth, -0.2f, 1e-5f);
        EXPECT_TRUE(contacts[0].mNormal.fEqual(tVec3f(0.f, -1.f, 0.f), 1e-5f));
    }
}
} // namespace
} // namespace Ekr
