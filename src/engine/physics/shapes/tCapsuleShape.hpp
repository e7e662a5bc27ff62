#pragma once

// A capsule shape: a core segment whose margin is the capsule's radius.

#include "engine/math/tCapsule.hpp"
#include "engine/physics/shapes/tCollisionShape.hpp"

namespace Ekr
{
class tCapsuleShape : public tCollisionShape
{
public:
    explicit tCapsuleShape(const Math::tCapsulef& capsule) noexcept;

    // The centre as a point, the axis as a direction.
    void fTransform(const Math::tMat3f& matrix) noexcept override;
    // The two end centres plus and minus the radius; no further margin.
    Math::tAabbf fLocalBox() const noexcept override;
    Math::tAabbf fWorldBox() const noexcept override { return fLocalBoxInWorld(); }
    // The capsule in world space as its two end spheres and four side lines.
    void fDebugDraw() const override;

    const Math::tCapsulef& fCapsule() const noexcept { return mCapsule; }
    // Replaces the capsule in place; the margin stays the radius it was made with.
    void fSetCapsule(const Math::tCapsulef& capsule) noexcept { mCapsule = capsule; }

private:
    Math::tCapsulef mCapsule;
};
} // namespace Ekr
