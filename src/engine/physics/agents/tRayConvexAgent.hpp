#pragma once

// The agent of a ray shape and a convex shape: each step it casts the ray, carried by its
// body's world matrix, against the convex shape, and hands a hit to the (transient) manifold
// as a contact whose depth is the hit fraction.

#include "engine/math/tRay.hpp"
#include "engine/physics/agents/tManifoldAgent.hpp"
#include "engine/physics/queries/tGjkRaycast.hpp"

namespace Ekr
{
class tRayConvexAgent : public tManifoldAgent
{
public:
    // Shape A is the ray.
    tRayConvexAgent(tCollisionShape* ray, tCollisionShape* shapeB, tSupportMapping* mappingB);

    void fCollide(f32 step) override;
    void fAddContacts(f32 step) override;
    void fRefreshShapes() override;

    const tGjkRaycast& fCast() const noexcept { return mCast; }

private:
    tGjkRaycast mCast;
    // The ray's start and displacement in its body's frame.
    Math::tRayf mLocalRay;
    tSupportMappingPtr mMappingB;
};
} // namespace Ekr
