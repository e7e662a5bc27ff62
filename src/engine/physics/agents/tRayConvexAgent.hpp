#pragma once

// The agent of a ray shape and a convex shape: each step it casts the ray, carried by its
// body's world matrix, against the convex shape, and hands a hit to the (transient) manifold
// as a contact whose depth is the hit fraction. The ray meets the shape's surface, margin
// included: a box as the box contacts see it, with sharp edges (BoxContacts.hpp), other
// shapes by the convex ray cast counting the margin.

#include "engine/math/tRay.hpp"
#include "engine/physics/agents/BoxContacts.hpp"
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
    bool fHit() const noexcept { return mHit; }
    // The last hit: point, normal and fraction.
    const tNewContact& fHitContact() const noexcept { return mHitContact; }

private:
    tGjkRaycast mCast;
    bool mHit = false;
    tNewContact mHitContact;
    // The ray's start and displacement in its body's frame.
    Math::tRayf mLocalRay;
    tSupportMappingPtr mMappingB;
    // Set when shape B is a box.
    const tObbSupportMapping* mBox = nullptr;
};
} // namespace Ekr
