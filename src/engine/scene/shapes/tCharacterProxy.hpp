#pragma once

// A walking character put into a physics world as a dynamic body: a sphere (or a given shape)
// and, optionally, a ground ray from half the height down to a reach below the feet. The proxy
// is a constraint on that body against the world: the world solves it after the contact solver
// and before integration, and its solve turns the displacement the owner wants for the step
// into the body's velocity. The move is projected and clamped against the planes of the walls
// the body touches; ground contacts decide whether the character stands (it then follows the
// ground plane) or, after two solves in a row without ground, falls (gravity and the contacts
// carry it, with a least sideways slide so that it never hangs on an edge). The body never
// turns through contacts: only the facing and teleports turn it.
//
// Up is +y and the body's origin is the character's feet. Everything runs on the thread that
// steps the world; the owner sets the displacement between steps and holds its own reference.

#include "engine/base/containers/tRingBuffer.hpp"
#include "engine/physics/bodies/tConstraint.hpp"
#include "engine/scene/shapes/tCharacterObstacle.hpp"

namespace Ekr
{
class tCollisionShape;
class tPersistentContactManifold;
class tRayShape;
class tThreadSafeRefCounter;
struct tContactPoint;

class tCharacterProxy : public tConstraint
{
public:
    static const tPhysicsObjectClassToken cClassToken;

    // A wall plane of one solve: a move X satisfies it when mNormal · X + mOffset >= 0.
    struct tCharacterHitPlane
    {
        Math::tVec3f mNormal;
        f32 mOffset;
    };

    // A new body with the shape, or a sphere of half the width resting on the feet (floating its
    // radius above them with a ray), and the ground ray when asked; the proxy on it, outside any
    // world and not yet counted. Null, with nothing made, when an allocation fails.
    static tCharacterProxy* fCreate(f32 height, f32 width, f32 reach, tCollisionShape* shape, bool withRay);

    // The body's contacts can no longer turn it.
    explicit tCharacterProxy(tRigidBody* body);
    ~tCharacterProxy() override;

    tPhysicsObject* fQueryClass(const tPhysicsObjectClassToken& token) override;
    // The body leaves and joins with the proxy; leaving ends a suspension.
    void fSetWorld(tPhysicsSpace* world) override;
    // The weight is not used.
    void fSolve(f32 step, f32 weight) override;

    // Out of its world, then the ray, the ground shape and the body go. (Not `fRelease`, which
    // drops a count.)
    void fReleaseParts();
    // Suspended, the proxy leaves its world and remembers it; resumed, it returns there and
    // falls at the next solve without ground.
    void fSetSuspended(bool suspended);
    bool fIsSuspended() const noexcept { return mSuspended != 0; }

    // The move wanted for the next step; a sideways move wakes the island.
    void fSetDisplacement(const Math::tVec3f& displacement) noexcept;
    // The next solve without ground falls at once.
    void fAddVelocity(const Math::tVec3f& velocity) noexcept;
    // The body's forward axis becomes the direction (as given), its position stays.
    void fSetFacing(const Math::tVec3f& direction);
    void fTeleport(const Math::tMat3f& transform);
    const Math::tMat3f& fTransform() const noexcept;
    // What made the ground shape of the last solve, or null.
    tThreadSafeRefCounter* fGroundObject() const noexcept;

    // Keeps the newest obstacles that fit.
    void fSetObstacleCapacity(u32 capacity);
    void fClearObstacles();

    tRigidBody* fBody() const noexcept { return mBody.fGetRawPtr(); }
    tRayShape* fRay() const noexcept { return mRay.fGetRawPtr(); }
    const Math::tVec3f& fDisplacement() const noexcept { return mDisplacement; }
    bool fFalling() const noexcept { return mFalling != 0; }
    bool fWasFalling() const noexcept { return mWasFalling != 0; }
    bool fBlocked() const noexcept { return mBlocked != 0; }
    u32 fAirSteps() const noexcept { return mAirSteps; }
    const Math::tVec3f& fGroundNormal() const noexcept { return mGroundNormal; }
    f32 fGroundOffset() const noexcept { return mGroundOffset; }
    tCollisionShape* fGroundShape() const noexcept { return mGroundShape.fGetRawPtr(); }
    const tRingBuffer<tCharacterObstacle>& fObstacles() const noexcept { return mObstacles; }

private:
    // Rewrites the displacement against the walls and picks the ground.
    void fProjectAndClamp();
    void fAddGroundContact(const tPersistentContactManifold& manifold, const tContactPoint& point,
                           const Math::tVec3f& normal, f32 up, bool bodyIsB);
    // Whether the move passes the contact's plane.
    bool fAddWallContact(const tContactPoint& point, const Math::tVec3f& normal,
                         tGrowableArray<tCharacterHitPlane>& planes);
    void fResolvePlanes(const tGrowableArray<tCharacterHitPlane>& planes);
    bool fProjectPass(const tGrowableArray<tCharacterHitPlane>& planes);
    bool fClampPass(const tGrowableArray<tCharacterHitPlane>& planes);
    void fDrawHitPlane(const tCharacterHitPlane& plane, f32 distance, const Math::tVec4f& colour) const;
    void fRecordObstacle(bool bodyIsB, const tPersistentContactManifold& manifold);

    tRefCounterPtr<tRigidBody> mBody;
    Math::tVec3f mDisplacement{0.f};
    tRefCounterPtr<tRayShape> mRay;
    s32 mFalling = 0;
    s32 mWasFalling = 0;
    u32 mAirSteps = 0;
    s32 mBlocked = 0;
    tRingBuffer<tCharacterObstacle> mObstacles;
    s32 mSuspended = 0;
    // Not counted: the world the proxy returns to when its suspension ends.
    tPhysicsSpace* mSuspendedWorld = nullptr;
    Math::tVec3f mGroundNormal{0.f, 1.f, 0.f};
    f32 mGroundOffset = 0.f;
    tRefCounterPtr<tCollisionShape> mGroundShape;
};
} // namespace Ekr
