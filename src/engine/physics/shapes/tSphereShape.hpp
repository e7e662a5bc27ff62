#pragma once

// A sphere shape: a centre whose margin is the radius.

#include "engine/physics/shapes/tCollisionShape.hpp"

namespace Ekr
{
class tSphereShape : public tCollisionShape
{
public:
    tSphereShape(const Math::tVec3f& center, f32 radius) noexcept;

    void fTransform(const Math::tMat3f& matrix) noexcept override;
    // The centre plus and minus (radius + extra radius).
    Math::tAabbf fLocalBox() const noexcept override;
    // The owner's matrix applied to the centre, plus and minus (radius + extra radius).
    Math::tAabbf fWorldBox() const noexcept override;
    void fDebugDraw() const override;

    const Math::tVec3f& fCenter() const noexcept { return mCenter; }
    void fSetCenter(const Math::tVec3f& center) noexcept { mCenter = center; }

private:
    Math::tVec3f mCenter;
};
} // namespace Ekr
