/*
 * Draws a particle's starting direction and position for six shapes, all from the owner's random
 * table. fCreate picks the class by kind; the owner then sets scale, position and rotation and
 * calls fEmit for each particle. The number of draws varies with the shape, and for some with
 * inVolume, so changing it shifts the numbers taken later from the same table.
 */
#include "engine/fx/tEmitterShape.hpp"

#include "engine/math/Math.hpp"

#include <cmath>

namespace Ekr::Effects
{
namespace
{
using Math::tVec3f;

constexpr f32 cTwoPi = 2.0f * Math::cPi;

class tPointShape final : public tEmitterShape
{
public:
    using tEmitterShape::tEmitterShape;
    u32 fKind() const noexcept override { return cPoint; }
    void fEmit(tVec3f& direction, tVec3f& position, bool) override
    {
        tVec3f d = fSignedVector();
        d.fNormalizeSafe();
        // Scaling comes after normalising and is kept: with a scale of (2, 1, 1) a direction along
        // x has length 2.
        direction = mRotation.fRotate(mScale.fComponentProduct(d));
        position = mPosition;
    }
};

class tSphereShape final : public tEmitterShape
{
public:
    using tEmitterShape::tEmitterShape;
    u32 fKind() const noexcept override { return cSphere; }
    void fEmit(tVec3f& direction, tVec3f& position, bool inVolume) override
    {
        const f32 theta = fUnit() * Math::cPi;
        const f32 phi = fUnit() * cTwoPi;
        // A surface point takes no third draw, so a sphere uses two numbers or three.
        const f32 r = inVolume ? fUnit() : 1.0f;
        const tVec3f d(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta));
        direction = mRotation.fRotate(d);
        position = mPosition + mRotation.fRotate(mScale.fComponentProduct(d * r));
    }
};

class tBoxShape final : public tEmitterShape
{
public:
    using tEmitterShape::tEmitterShape;
    u32 fKind() const noexcept override { return cBox; }
    void fEmit(tVec3f& direction, tVec3f& position, bool inVolume) override
    {
        const tVec3f v = fSignedVector();
        const tVec3f w = fOntoBoxSurface(v);
        // The direction is the surface point itself, not normalised, so its length grows from 1 at
        // a face centre to the square root of 3 at a corner.
        direction = mRotation.fRotate(w);
        position = mPosition + mRotation.fRotate(mScale.fComponentProduct(inVolume ? v : w));
    }
};

class tConeShape final : public tEmitterShape
{
public:
    using tEmitterShape::tEmitterShape;
    u32 fKind() const noexcept override { return cCone; }
    void fEmit(tVec3f& direction, tVec3f& position, bool inVolume) override
    {
        tVec3f n = fSignedVector();
        n.fNormalizeSafe();
        // |n.z|, |n.x| <= 1 against 1 along y: at most 45 degrees from +y.
        tVec3f d(n.z, 1.0f, n.x);
        d.fNormalizeSafe();
        direction = mRotation.fRotate(mScale.fComponentProduct(d));
        position = mPosition;
        // The direction already carries scale and rotation, so a scale of 3 along y lets a
        // particle start nearly 3 away along the axis.
        if (inVolume)
        {
            position += direction * fUnit();
        }
    }
};

class tRingShape final : public tEmitterShape
{
public:
    using tEmitterShape::tEmitterShape;
    u32 fKind() const noexcept override { return cRing; }
    void fEmit(tVec3f& direction, tVec3f& position, bool) override
    {
        tVec3f n = fSignedVector();
        n.fNormalizeSafe();
        tVec3f d(n.z, 0.0f, n.x);
        d.fNormalizeSafe();
        direction = mRotation.fRotate(d);
        // The scale is applied to the rotated direction, so it works along the emitter's axes; the
        // sphere and box scale first and then turn.
        position = mPosition + mScale.fComponentProduct(direction);
    }
};

class tCylinderShape final : public tEmitterShape
{
public:
    using tEmitterShape::tEmitterShape;
    u32 fKind() const noexcept override { return cCylinder; }
    void fEmit(tVec3f& direction, tVec3f& position, bool inVolume) override
    {
        const f32 y = fSigned();
        const f32 phi = fUnit() * cTwoPi;
        const f32 r = inVolume ? fUnit() : 1.0f;
        const tVec3f d(std::cos(phi) * r, y, std::sin(phi) * r);
        direction = mRotation.fRotate(d);
        position = mPosition + mScale.fComponentProduct(direction);
    }
};
} // namespace

Math::tVec3f tEmitterShape::fOntoBoxSurface(const Math::tVec3f& v) noexcept
{
    tVec3f w = v;
    u32 largest = 0;
    for (u32 i = 1; i < 3; ++i)
    {
        if (std::fabs(v[i]) > std::fabs(v[largest]))
        {
            largest = i;
        }
    }
    // Zero is reached only when the whole vector is zero, since the largest component is then zero
    // too.
    w[largest] = v[largest] > 0.0f ? 1.0f : (v[largest] < 0.0f ? -1.0f : 0.0f);
    return w;
}

Math::tVec3f tEmitterShape::fSignedVector() noexcept
{
    // Separate statements fix the order of the draws; C++ leaves the order of evaluating function
    // arguments open.
    const f32 x = fSigned();
    const f32 y = fSigned();
    const f32 z = fSigned();
    return Math::tVec3f(x, y, z);
}

tEmitterShape* tEmitterShape::fCreate(u32 kind, tRandomTable& random)
{
    // The caller owns the result, which keeps only a pointer to the table, so the table has to
    // outlive it.
    switch (kind)
    {
        case cPoint:
            return new tPointShape(random);
        case cSphere:
            return new tSphereShape(random);
        case cBox:
            return new tBoxShape(random);
        case cCone:
            return new tConeShape(random);
        case cRing:
            return new tRingShape(random);
        case cCylinder:
            return new tCylinderShape(random);
        default:
            return nullptr;
    }
}
} // namespace Ekr::Effects
