#pragma once

// Where a particle system or mesh system places a newborn particle: a shape of one of six
// kinds (0 point, 1 sphere, 2 box, 3 cone, 4 ring, 5 cylinder) with a scale, a centre and a
// rotation in emitter space, drawing every random number from its owner's random table. The
// owner sets the placement each step from its graphs.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/math/tQuaternion.hpp"
#include "engine/math/tRandomTable.hpp"
#include "engine/math/tVector.hpp"

namespace Ekr::Effects
{
class tEmitterShape : public tThreadSafeRefCounter
{
public:
    enum : u32
    {
        cPoint = 0,
        cSphere = 1,
        cBox = 2,
        cCone = 3,
        cRing = 4,
        cCylinder = 5,
        cKindCount = 6
    };

    explicit tEmitterShape(tRandomTable& random) noexcept : mRandom(&random) {}
    virtual ~tEmitterShape() = default;

    // The shape of a kind drawing from the table; null for a kind past 5.
    static tEmitterShape* fCreate(u32 kind, tRandomTable& random);

    // The direction and position of one particle in emitter space; `inVolume` fills the shape
    // rather than its surface, for the kinds that have a volume.
    virtual void fEmit(Math::tVec3f& direction, Math::tVec3f& position, bool inVolume) = 0;
    virtual u32 fKind() const noexcept = 0;

    // A point of the box [-1, 1]^3 moved onto its surface: the component of largest magnitude
    // (the first of equals, in x, y, z order) becomes its sign.
    static Math::tVec3f fOntoBoxSurface(const Math::tVec3f& v) noexcept;

    Math::tVec3f mScale{1.0f, 1.0f, 1.0f};
    Math::tVec3f mPosition{0.0f, 0.0f, 0.0f};
    Math::tQuatf mRotation{0.0f, 0.0f, 0.0f, 1.0f};

protected:
    // One draw in [0, 1) and one in [-1, 1).
    f32 fUnit() noexcept { return static_cast<f32>(mRandom->fNext()) / 4294967296.0f; }
    f32 fSigned() noexcept { return 2.0f * fUnit() - 1.0f; }
    // Three signed draws in x, y, z order.
    Math::tVec3f fSignedVector() noexcept;

    tRandomTable* mRandom;
};
} // namespace Ekr::Effects
