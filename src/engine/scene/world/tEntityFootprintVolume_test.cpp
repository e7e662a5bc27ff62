#include "engine/scene/world/tEntityFootprintVolume.hpp"

#include "engine/scene/world/tEntity.hpp"

#include <gtest/gtest.h>

namespace Ekr
{
namespace
{
using Math::tVec3f;

struct tClampCase
{
    const char* mName;
    tVec3f mPoint;
    tVec3f mExpected;
};

void fExpectClamps(const Math::tMat3f& objectToWorld, const tClampCase* cases, size_t count)
{
    tRefCounterPtr<tEntity> entity(new tEntity());
    entity->fMoveToXForm(objectToWorld);
    const tEntityFootprintVolume volume{entity.fGetRawPtr()};
    for (size_t i = 0; i < count; ++i)
    {
        SCOPED_TRACE(cases[i].mName);
        const tVec3f got = volume.fClampPoint(cases[i].mPoint);
        EXPECT_NEAR(got.x, cases[i].mExpected.x, 1e-5f);
        EXPECT_NEAR(got.y, cases[i].mExpected.y, 1e-5f);
        EXPECT_NEAR(got.z, cases[i].mExpected.z, 1e-5f);
    }
}
} // namespace

TEST(EntityFootprintVolume, ClampsIntoTheScaledCircle)
{
    // At (10, 3, 0), scale 2 in x and z: the footprint is the circle of radius 2 about (10, 0).
    const Math::tMat3f m(tVec3f(2, 0, 0), tVec3f(0, 1, 0), tVec3f(0, 0, 2), tVec3f(10, 3, 0));
    const tClampCase cases[] = {
        {"over the footprint keeps its height", {11, 50, 0}, {11, 50, 0}},
        {"straight above the entity", {10, -20, 0}, {10, -20, 0}},
        {"outside comes to the edge at the entity's height", {20, 50, 0}, {12, 3, 0}},
        {"exactly on the edge counts as outside", {12, 7, 0}, {12, 3, 0}},
        {"from the far side along z", {10, 0, -6}, {10, 3, -2}},
    };
    fExpectClamps(m, cases, std::size(cases));
}

TEST(EntityFootprintVolume, FollowsTheEntitysTurn)
{
    // Turned a quarter about y: local x (scaled 2) points along world -z, local z along world x.
    // The ellipse then reaches 1 along world x and 2 along world z.
    const Math::tMat3f m(tVec3f(0, 0, -2), tVec3f(0, 1, 0), tVec3f(1, 0, 0), tVec3f(0, 0, 0));
    const tClampCase cases[] = {
        {"inside the long axis", {0, 9, 1.5f}, {0, 9, 1.5f}},
        {"short axis", {5, 4, 0}, {1, 0, 0}},
        {"long axis", {0, 4, 5}, {0, 0, 2}},
    };
    fExpectClamps(m, cases, std::size(cases));
}

TEST(EntityFootprintVolume, SingularMatrixLeavesPointsAlone)
{
    const Math::tMat3f m(tVec3f(1, 0, 0), tVec3f(0, 0, 0), tVec3f(0, 0, 1), tVec3f(4, 5, 6));
    const tClampCase cases[] = {
        {"far away", {100, 2, -300}, {100, 2, -300}},
        {"at the position", {4, 5, 6}, {4, 5, 6}},
    };
    fExpectClamps(m, cases, std::size(cases));
}
} // namespace Ekr
