/*
 * Checks the emitter shapes by emitting from random tables started at known cursors. The box case
 * predicts its exact draws with fSignedAt; the other emitting cases make many particles and test
 * properties that must hold for whatever was drawn, such as length, angle or radius. Shapes made
 * in one test share a table, so the order of fEmit calls decides which numbers each one gets.
 */
#include "engine/fx/tEmitterShape.hpp"

#include "engine/math/Math.hpp"

#include "engine/fx/tLoadedFx_test.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace Ekr::Effects
{
namespace
{
using lip::fExpectNear;
using Math::tVec3f;

// The signed draws 2u - 1 the table gives from a cursor, by hand.
f32 fSignedAt(u32 cursor)
{
    // Reads the table without moving a cursor. The index is used as it is, without wrapping, so it
    // must lie inside the table.
    return 2.0f * (static_cast<f32>(tRandomTable::fTable()[cursor]) / 4294967296.0f) - 1.0f;
}

TEST(EmitterShape, KindsPastFiveMakeNoShape)
{
    tRandomTable random;
    for (u32 kind = 0; kind < 6; ++kind)
    {
        const std::unique_ptr<tEmitterShape> shape(tEmitterShape::fCreate(kind, random));
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(shape->fKind(), kind);
    }
    EXPECT_EQ(tEmitterShape::fCreate(6, random), nullptr);
    EXPECT_EQ(tEmitterShape::fCreate(255, random), nullptr);
}

TEST(EmitterShape, TheBoxSurfaceTakesTheLargestComponentToItsSide)
{
    // -0.9 has the largest magnitude, so y alone moves, to -1.
    EXPECT_EQ(tEmitterShape::fOntoBoxSurface(tVec3f(0.2f, -0.9f, 0.5f)), tVec3f(0.2f, -1.0f, 0.5f));
    EXPECT_EQ(tEmitterShape::fOntoBoxSurface(tVec3f(0.5f, -0.5f, 0.1f)), tVec3f(1.0f, -0.5f, 0.1f))
        << "the first of equal magnitudes";
    EXPECT_EQ(tEmitterShape::fOntoBoxSurface(tVec3f(0.0f, 0.0f, 0.0f)), tVec3f(0.0f, 0.0f, 0.0f));

    // A box of scale 2 places on its surface at twice that point: (0.2, -0.9, 0.5) gives
    // (0.4, -2, 1). From the table, the same rule on its own three draws.
    tRandomTable random(500);
    const std::unique_ptr<tEmitterShape> box(tEmitterShape::fCreate(tEmitterShape::cBox, random));
    box->mScale = tVec3f(2.0f, 2.0f, 2.0f);
    tVec3f direction;
    tVec3f position;
    box->fEmit(direction, position, false);
    // The table starts at cursor 500 and the shape takes x, y and z in turn, so its draws are
    // entries 500 to 502 and the cursor ends at 503. Reads through fSignedAt do not count.
    const tVec3f w = tEmitterShape::fOntoBoxSurface(tVec3f(fSignedAt(500), fSignedAt(501), fSignedAt(502)));
    fExpectNear(direction, w, "direction");
    fExpectNear(position, w * 2.0f, "position");
    EXPECT_EQ(random.fCursor(), 503u);
}

TEST(EmitterShape, PointAndConeKeepTheirPlaceAndCone)
{
    tRandomTable random(9);
    const std::unique_ptr<tEmitterShape> point(tEmitterShape::fCreate(tEmitterShape::cPoint, random));
    point->mPosition = tVec3f(1.0f, 2.0f, 3.0f);
    point->mScale = tVec3f(2.0f, 1.0f, 1.0f);
    const std::unique_ptr<tEmitterShape> cone(tEmitterShape::fCreate(tEmitterShape::cCone, random));
    for (u32 i = 0; i < 500; ++i)
    {
        tVec3f direction;
        tVec3f position;
        point->fEmit(direction, position, true);
        EXPECT_EQ(position, tVec3f(1.0f, 2.0f, 3.0f));
        // The scale stretches the unit direction and is not undone.
        EXPECT_NEAR(tVec3f(direction.x * 0.5f, direction.y, direction.z).fLength(), 1.0f, 1e-5f);
        cone->fEmit(direction, position, false);
        EXPECT_EQ(position, tVec3f(0.0f, 0.0f, 0.0f));
        // Before normalising, y is 1 and x² + z² is at most 1, so y ends at 1 / sqrt(2) or more,
        // about 0.7071; the 1e-6 covers rounding.
        EXPECT_GE(direction.y, std::cos(Math::cPi / 4.0f) - 1e-6f) << "within 45 degrees of +y";
    }
}

TEST(EmitterShape, RingsLieInTheirPlaneAndScaleAfterTurning)
{
    tRandomTable random(40);
    const std::unique_ptr<tEmitterShape> ring(tEmitterShape::fCreate(tEmitterShape::cRing, random));
    // A quarter turn about z takes the ring's xz plane to the yz plane; the scale then
    // stretches the emitter's own y axis.
    const f32 h = std::sqrt(0.5f);
    // The components are the sine and cosine of half the angle, with w last. The ring point (1, 0,
    // 0) becomes direction (0, 1, 0) and then position (0, 3, 0); scaling before turning would
    // leave it at (0, 1, 0).
    ring->mRotation = Math::tQuatf(0.0f, 0.0f, h, h);
    ring->mScale = tVec3f(1.0f, 3.0f, 1.0f);
    for (u32 i = 0; i < 100; ++i)
    {
        tVec3f direction;
        tVec3f position;
        ring->fEmit(direction, position, false);
        EXPECT_NEAR(direction.x, 0.0f, 1e-5f);
        EXPECT_NEAR(direction.fLength(), 1.0f, 1e-5f);
        fExpectNear(position, tVec3f(direction.x, 3.0f * direction.y, direction.z), "ellipse");
    }
}

TEST(EmitterShape, SpheresAndCylindersFillTheirVolumeOnlyWhenAsked)
{
    tRandomTable random(1234);
    const std::unique_ptr<tEmitterShape> sphere(tEmitterShape::fCreate(tEmitterShape::cSphere, random));
    const std::unique_ptr<tEmitterShape> cylinder(tEmitterShape::fCreate(tEmitterShape::cCylinder, random));
    // Scale, position and rotation stay at their defaults, so both shapes are unit-sized and
    // centred on the origin, and the limits below are 1.
    for (const bool volume : {false, true})
    {
        for (u32 i = 0; i < 200; ++i)
        {
            tVec3f direction;
            tVec3f position;
            sphere->fEmit(direction, position, volume);
            EXPECT_NEAR(direction.fLength(), 1.0f, 1e-5f);
            if (volume)
            {
                EXPECT_LE(position.fLength(), 1.0f + 1e-5f);
            }
            else
            {
                fExpectNear(position, direction, "on the sphere");
            }
            cylinder->fEmit(direction, position, volume);
            const f32 radius = std::sqrt(position.x * position.x + position.z * position.z);
            // The cylinder's height is drawn over its full range in both modes; only the radius
            // depends on volume.
            EXPECT_LE(std::fabs(position.y), 1.0f);
            if (volume)
            {
                EXPECT_LE(radius, 1.0f + 1e-5f);
            }
            else
            {
                EXPECT_NEAR(radius, 1.0f, 1e-5f);
            }
        }
    }
}
} // namespace
} // namespace Ekr::Effects
