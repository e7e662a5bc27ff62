/*
 * Steers a rigid body as a constraint of the physics space, turning the displacement set before a
 * step into a velocity. In each solve fProjectAndClamp sorts the body's contacts into ground and
 * walls: walls shorten or bend mDisplacement in place, and ground contacts fill the offset, normal
 * and shape. The rest of fSolve then either lets the body fall or moves it along the ground plane.
 * A ray shape, when there is one, takes over ground detection from the main shape.
 */
#include "engine/scene/shapes/tCharacterProxy.hpp"

#include "engine/math/tRay.hpp"
#include "engine/physics/bodies/tPersistentContactManifold.hpp"
#include "engine/physics/bodies/tPhysicsSpace.hpp"
#include "engine/physics/bodies/tRigidBody.hpp"
#include "engine/physics/shapes/tRayShape.hpp"
#include "engine/physics/shapes/tSphereShape.hpp"
#include "engine/scene/render/tDebugDraw.hpp"
#include "engine/scene/shapes/CharacterDevVars.hpp"

#include <algorithm>
#include <cmath>
#include <new>

namespace Ekr
{
namespace
{
using Math::tVec3f;

const tVec3f cUp(0.f, 1.f, 0.f);
// The ground value before any ground contact of a solve.
constexpr f32 cNoGround = -1e10f;

// The offset is the free distance to the plane. A plane is violated when the move ends behind it,
// heads into it, and the plane is not already deeper than the threshold. Normal (1,0,0), offset
// 0.1 and a move of -0.3 along x give e = -0.2, a violation if the threshold is below 0.1.
bool fPlaneViolated(const tVec3f& normal, f32 offset, const tVec3f& move) noexcept
{
    const f32 e = normal.fDot(move) + offset;
    return e < 0.f && e < offset && offset > CharacterDevVars::gProjectAndClampTooDeepThreshold.fValue();
}
} // namespace

const tPhysicsObjectClassToken tCharacterProxy::cClassToken{"tCharacterProxy"};

// The parts sit in counted pointers until the proxy exists, so a failed allocation returns null
// and drops the references taken here.
tCharacterProxy* tCharacterProxy::fCreate(f32 height, f32 width, f32 reach, tCollisionShape* shape,
                                          bool withRay)
{
    tRefCounterPtr<tRigidBody> body(new (std::nothrow) tRigidBody());
    tRefCounterPtr<tCollisionShape> main(shape);
    if (!main)
    {
        const f32 radius = width * 0.5f;
        // Without a ray the sphere rests on the body's origin. With one it is raised by a radius,
        // leaving the ray to find the ground: width 0.8 puts the centre at 0.8 and the bottom at
        // 0.4.
        main = new (std::nothrow) tSphereShape(tVec3f(0.f, withRay ? 2.f * radius : radius, 0.f), radius);
    }
    tRefCounterPtr<tRayShape> ray;
    if (withRay)
    {
        const tVec3f start(0.f, height * 0.5f, 0.f);
        // The end lies at minus reach: height 2 and reach 0.3 give a start at y 1 and an end at 1
        // - 1 - 0.3 = -0.3.
        ray = new (std::nothrow)
            tRayShape(Math::tRayf(start, start + tVec3f(0.f, -height * 0.5f - reach, 0.f)), 1.f);
    }
    if (!body || !main || (withRay && !ray))
    {
        return nullptr;
    }
    tCharacterProxy* proxy = new (std::nothrow) tCharacterProxy(body.fGetRawPtr());
    if (proxy == nullptr)
    {
        return nullptr;
    }
    body->fAddShape(main.fGetRawPtr());
    if (ray)
    {
        body->fAddShape(ray.fGetRawPtr());
        proxy->mRay = ray;
    }
    return proxy;
}

tCharacterProxy::tCharacterProxy(tRigidBody* body) : mBody(body)
{
    mBodyA = body;
    // With no inverse inertia, contacts cannot turn the body; its facing comes from fSetFacing.
    body->fSetInverseInertiaLocal(tVec3f(0.f));
}

tCharacterProxy::~tCharacterProxy()
{
    mGroundShape = nullptr;
    fClearObstacles();
    mRay = nullptr;
    mBody = nullptr;
}

tPhysicsObject* tCharacterProxy::fQueryClass(const tPhysicsObjectClassToken& token)
{
    return &token == &cClassToken ? this : tConstraint::fQueryClass(token);
}

// Entering a world adds the body before the constraint and leaving detaches the constraint first,
// so that it does not stay in a world its body has left.
void tCharacterProxy::fSetWorld(tPhysicsSpace* world)
{
    if (mWorld != nullptr)
    {
        tConstraint::fSetWorld(nullptr);
        if (mBody && mBody->fWorld() != nullptr)
        {
            mBody->fWorld()->fRemove(mBody.fGetRawPtr());
        }
        mSuspended = 0;
        mSuspendedWorld = nullptr;
    }
    if (world != nullptr && mBody)
    {
        world->fAdd(mBody.fGetRawPtr());
        tConstraint::fSetWorld(world);
    }
}

void tCharacterProxy::fReleaseParts()
{
    if (mWorld != nullptr)
    {
        // The world is left while mBody is still set, because fSetWorld needs it to take the body
        // out. Afterwards calls that use the body, such as fTransform or fTeleport, are no longer
        // allowed.
        mWorld->fRemove(this);
    }
    mRay = nullptr;
    mGroundShape = nullptr;
    mBody = nullptr;
}

void tCharacterProxy::fSetSuspended(bool suspended)
{
    if (suspended == (mSuspended != 0))
    {
        return;
    }
    if (suspended)
    {
        if (tPhysicsSpace* world = mWorld)
        {
            world->fRemove(this);
            // Stored after the removal: fSetWorld clears this pointer when it leaves a world, so
            // storing it earlier could lose the world to return to.
            mSuspendedWorld = world;
        }
    }
    else if (tPhysicsSpace* world = mSuspendedWorld)
    {
        world->fAdd(this);
        mSuspendedWorld = nullptr;
        mAirSteps = 2;
    }
    mSuspended = suspended ? 1 : 0;
}

void tCharacterProxy::fSetDisplacement(const tVec3f& displacement) noexcept
{
    mDisplacement = displacement;
    // Only a horizontal move longer than 1e-5 wakes the body; a purely vertical one does not.
    if (displacement.x * displacement.x + displacement.z * displacement.z > 1e-10f)
    {
        fWake();
    }
}

void tCharacterProxy::fAddVelocity(const tVec3f& velocity) noexcept
{
    mBody->fLinearVelocityRef() += velocity;
    // Uses up the grace step in fSolve: without ground contact the next solve counts as falling
    // and keeps this velocity instead of replacing it with the ground move.
    mAirSteps = 2;
}

void tCharacterProxy::fSetFacing(const tVec3f& direction)
{
    Math::tMat3f facing = mBody->fTransform();
    facing.fSetOrientation(direction, cUp);
    facing.fSetTranslation(mBody->fTransform().fTranslation());
    mBody->fSetTransform(facing);
}

void tCharacterProxy::fTeleport(const Math::tMat3f& transform)
{
    mBody->fTeleport(transform);
}

const Math::tMat3f& tCharacterProxy::fTransform() const noexcept
{
    return mBody->fTransform();
}

tThreadSafeRefCounter* tCharacterProxy::fGroundObject() const noexcept
{
    return mGroundShape ? mGroundShape->fUserObject() : nullptr;
}

void tCharacterProxy::fSetObstacleCapacity(u32 capacity)
{
    mObstacles.fSetCapacity(capacity);
}

void tCharacterProxy::fClearObstacles()
{
    // Capacity 0 also stops recording, since fProjectAndClamp checks it, until
    // fSetObstacleCapacity is called again.
    mObstacles.fSetCapacity(0);
}

void tCharacterProxy::fSolve(f32 step, f32)
{
    mWasFalling = mFalling;
    // Assumed until fAddGroundContact clears it during fProjectAndClamp. mGroundNormal is not
    // reset, so a step without contact can still follow the last plane.
    mFalling = 1;
    mGroundOffset = cNoGround;
    mGroundShape = nullptr;

    const tVec3f wanted = mDisplacement;
    fProjectAndClamp();
    const tVec3f change = mDisplacement - wanted;
    // Blocked means that walls took away more than about 0.89 of the move's length. A wanted 1 cut
    // to 0.1 gives 0.81 > 0.8, blocked; cut to 0.2 it gives 0.64, not blocked.
    mBlocked = change.fLengthSquared() >
                       0.8f * wanted.x * wanted.x + 0.8f * wanted.y * wanted.y + 0.8f * wanted.z * wanted.z
                   ? 1
                   : 0;
    // One step without ground is forgiven: the count goes to 1 and the body still counts as
    // grounded, and at 2 it falls.
    mAirSteps = mFalling != 0 ? mAirSteps + 1 : 0;
    mFalling = mAirSteps >= 2 ? 1 : 0;

    tRigidBody& body = *mBody;
    if (mFalling != 0)
    {
        const tVec3f velocity = body.fLinearVelocity();
        const tVec3f sideways(velocity.x, 0.f, velocity.z);
        const f32 slide = CharacterDevVars::gMinFallingSlide.fValue();
        // Raises a slow horizontal speed to the minimum, along the current drift or, when there is
        // none, the body's z axis. The vertical speed stays as it is.
        if (sideways.fLengthSquared() < slide * slide)
        {
            const f32 length = sideways.fLength();
            const tVec3f direction =
                Math::fIsNearZero(length) ? body.fTransform().fZAxis() : sideways / length;
            body.fSetLinearVelocity(velocity - sideways + direction * slide);
        }
        body.fSetFriction(CharacterDevVars::gFallingSlidingFriction.fValue());
        return;
    }

    const tVec3f& move = mDisplacement;
    const bool moving = move.x * move.x + move.z * move.z > 1e-10f;
    const tVec3f position = body.fTransform().fTranslation();
    const tVec3f& normal = mGroundNormal;
    tVec3f onGround = move;
    // A ground normal with no upward part gives no plane to follow: the move stays as it is.
    const f32 normalUp = normal.fDot(cUp);
    if (normalUp > 1e-6f)
    {
        // The lift puts the move onto the ground plane, and the scaling below keeps its length, so
        // slopes do not speed the body up. Normal (-0.6, 0.8, 0) and move (1, 0, 0) give a lift of
        // 0.75, then (1, 0.75, 0) of length 1.25, scaled to (0.8, 0.6, 0).
        const f32 lift = normal.fDot(position - (position + move)) / normalUp;
        onGround = move + cUp * lift;
        const f32 length = move.fLength();
        if (onGround.fLengthSquared() > move.fLengthSquared())
        {
            const f32 longer = onGround.fLength();
            onGround = Math::fIsNearZero(longer) ? onGround * length : onGround / longer * length;
        }
    }
    if (CharacterDevVars::gDrawProjectedAnim)
    {
        if (tDebugDraw* geometry = tDebugDraw::fInstance())
        {
            geometry->fAddLine(position, position + normal * 2.f, Math::tVec4f(1.f, 1.f, 0.f, 1.f));
            geometry->fAddLine(position, position + onGround * 2.f, Math::tVec4f(1.f, 0.f, 0.f, 1.f));
        }
    }
    tVec3f velocity = onGround / step;
    if (mRay)
    {
        // On the forgiven step there is no offset, and cNoGround divided by the step would hurl
        // the body downwards. Otherwise an offset of 0.05 over a step of 0.02 adds an upward push
        // of 2.5.
        if (mGroundOffset != cNoGround)
        {
            body.fSetPushVelocity(body.fPushVelocity() + cUp * (mGroundOffset / step));
        }
    }
    else
    {
        const f32 vertical = body.fLinearVelocity().y;
        // The vertical speed is only ever lowered, by 60% of the way to the target: from 0, a
        // target of -1 gives -0.6, while a target of 1 leaves 0.
        velocity.y = std::min(vertical, vertical + (velocity.y - vertical) * 0.6f);
    }
    body.fSetLinearVelocity(velocity);
    // A moving body gets no friction, which would brake the velocity just set; a standing one gets
    // full friction to hold its place.
    body.fSetFriction(moving ? 0.f : 1.f);
}

void tCharacterProxy::fProjectAndClamp()
{
    tGrowableArray<tPersistentContactManifold*> manifolds;
    mBody->fCollectManifolds(manifolds);
    tGrowableArray<tCharacterHitPlane> planes;
    bool anyHit = false;
    const f32 slopeCos = CharacterDevVars::fSlopeCosine();
    const tCollisionShape* ray = mRay.fGetRawPtr();
    for (const tPersistentContactManifold* manifold : manifolds)
    {
        // No-response pairs count only when they are the ground ray's own.
        if (manifold->fTransient() &&
            (ray == nullptr || (manifold->fShapeA() != ray && manifold->fShapeB() != ray)))
        {
            continue;
        }
        const bool bodyIsB = manifold->fBodyB() == mBody.fGetRawPtr();
        // Flips the normal when the proxy's body is B, so that it points towards the proxy in both
        // cases and an upward one means support from below.
        const f32 side = bodyIsB ? -1.f : 1.f;
        bool hitHere = false;
        for (u32 i = 0; i < manifold->fCount(); ++i)
        {
            const tContactPoint& point = manifold->fPoint(i);
            const tVec3f normal = point.mNormal * side;
            const f32 up = normal.fDot(cUp);
            // With a ray, floor contacts of the main shape are neither ground nor wall. Without
            // one the slope decides: for a limit cosine of 0.5, an up of 0.7 is ground and 0.3 a
            // wall.
            const bool ground = ray != nullptr ? manifold->fTransient() : up > slopeCos;
            if (ground)
            {
                fAddGroundContact(*manifold, point, normal, up, bodyIsB);
            }
            else if (up < slopeCos && fAddWallContact(point, normal, planes))
            {
                hitHere = true;
                anyHit = true;
            }
        }
        if (hitHere && mObstacles.fCapacity() > 0)
        {
            fRecordObstacle(bodyIsB, *manifold);
        }
    }
    // All gathered planes are passed on, also those the move does not reach yet, because sliding
    // off one wall may lead into another.
    if (CharacterDevVars::gProjectAndClampResolve && anyHit)
    {
        fResolvePlanes(planes);
    }
}

void tCharacterProxy::fAddGroundContact(const tPersistentContactManifold& manifold,
                                        const tContactPoint& point, const tVec3f& normal, f32 up,
                                        bool bodyIsB)
{
    // Written as a negation so that a NaN is rejected along with downward normals.
    if (!(up >= 0.f))
    {
        return;
    }
    mFalling = 0;
    f32 ground = 0.f;
    if (mRay)
    {
        const tVec3f other =
            bodyIsB ? point.fWorldPointA(*manifold.fBodyA()) : point.fWorldPointB(manifold.fBodyB());
        ground = other.y - mBody->fTransform().fTranslation().y;
    }
    else if (point.mDepth > -0.001f)
    {
        ground = point.mDepth;
    }
    // The highest ground wins and sets offset, normal and shape together. The first contact always
    // passes, as cNoGround lies far below it.
    if (ground > mGroundOffset)
    {
        mGroundOffset = ground;
        mGroundNormal = normal;
        mGroundShape = bodyIsB ? manifold.fShapeA() : manifold.fShapeB();
    }
}

// Walls are treated as upright by dropping the normal's vertical part. A negative depth is the gap
// still free: normal (1,0,0), depth -0.1 and a move of -0.3 give ahead = -0.2, and taking that off
// leaves -0.1, right up to the wall.
bool tCharacterProxy::fAddWallContact(const tContactPoint& point, const tVec3f& normal,
                                      tGrowableArray<tCharacterHitPlane>& planes)
{
    tVec3f across(normal.x, 0.f, normal.z);
    const f32 length = across.fLength();
    across = Math::fIsNearZero(length) ? cUp : across / length;
    const f32 gap = std::min(point.mDepth, 0.f);
    const f32 ahead = across.fDot(mDisplacement) - gap;
    const bool resolve = CharacterDevVars::gProjectAndClampResolve;
    if (resolve)
    {
        // The offset works out to the free gap, 0.1 in that example, or 0 when the shapes already
        // overlap. The move itself is left for fResolvePlanes to change.
        planes.fPushBack(tCharacterHitPlane{across, -across.fDot(mDisplacement - across * ahead)});
    }
    if (ahead >= 0.f)
    {
        return false;
    }
    if (!resolve)
    {
        mDisplacement -= across * ahead;
    }
    return true;
}

// Projection repeats until a pass changes nothing. If the last allowed pass still moved something,
// as in a tight corner where walls push the move back and forth, the clamp passes decide.
void tCharacterProxy::fResolvePlanes(const tGrowableArray<tCharacterHitPlane>& planes)
{
    bool moved = true;
    const u32 projectPasses = CharacterDevVars::gProjectAndClampProjectPasses.fValue();
    for (u32 i = 0; i < projectPasses && moved; ++i)
    {
        moved = fProjectPass(planes);
    }
    if (!moved)
    {
        return;
    }
    const u32 clampPasses = CharacterDevVars::gProjectAndClampClampPasses.fValue();
    for (u32 j = 0; j < clampPasses; ++j)
    {
        if (!fClampPass(planes))
        {
            return;
        }
    }
}

bool tCharacterProxy::fProjectPass(const tGrowableArray<tCharacterHitPlane>& planes)
{
    bool moved = false;
    for (const tCharacterHitPlane& plane : planes)
    {
        // The push value keeps a margin to the wall: offset 0.1 less 0.02 is 0.08, so a move of
        // -0.3 ends at -0.08. Later planes in the pass see the changed move.
        const tCharacterHitPlane shifted{
            plane.mNormal, plane.mOffset - CharacterDevVars::gProjectAndClampProjectPushValue.fValue()};
        if (fPlaneViolated(shifted.mNormal, shifted.mOffset, mDisplacement))
        {
            fDrawHitPlane(shifted, CharacterDevVars::gProjectAndClampRenderHitPlanesProjectDist.fValue(),
                          Math::tVec4f(0.f, 0.f, 1.f, 0.5f));
            mDisplacement -= shifted.mNormal * (shifted.mNormal.fDot(mDisplacement) + shifted.mOffset);
            moved = true;
        }
    }
    return moved;
}

bool tCharacterProxy::fClampPass(const tGrowableArray<tCharacterHitPlane>& planes)
{
    bool clamped = false;
    for (const tCharacterHitPlane& plane : planes)
    {
        const tCharacterHitPlane shifted{
            plane.mNormal, plane.mOffset - CharacterDevVars::gProjectAndClampClampPushValue.fValue()};
        if (fPlaneViolated(shifted.mNormal, shifted.mOffset, mDisplacement))
        {
            fDrawHitPlane(shifted, CharacterDevVars::gProjectAndClampRenderHitPlanesClampDist.fValue(),
                          Math::tVec4f(1.f, 1.f, 0.f, 0.5f));
            // A zero move violates no plane, since e then equals the offset, so the next pass ends
            // the loop.
            mDisplacement = tVec3f(0.f);
            clamped = true;
        }
    }
    return clamped;
}

void tCharacterProxy::fDrawHitPlane(const tCharacterHitPlane& plane, f32 distance,
                                    const Math::tVec4f& colour) const
{
    if (!CharacterDevVars::gProjectAndClampRenderHitPlanes)
    {
        return;
    }
    if (tDebugDraw* geometry = tDebugDraw::fInstance())
    {
        geometry->fAddPlane(plane.mNormal, mBody->fTransform().fTranslation() - plane.mNormal * distance,
                            10.f, colour);
    }
}

// A body is recorded so that it can be followed as it moves; a shape without one is recorded as a
// fixed world box.
void tCharacterProxy::fRecordObstacle(bool bodyIsB, const tPersistentContactManifold& manifold)
{
    if (tRigidBody* other = bodyIsB ? manifold.fBodyA() : manifold.fBodyB())
    {
        mObstacles.fPushBack(tCharacterObstacle(other));
    }
    else if (const tCollisionShape* shape = bodyIsB ? manifold.fShapeA() : manifold.fShapeB())
    {
        mObstacles.fPushBack(tCharacterObstacle(shape->fWorldBox()));
    }
}
} // namespace Ekr
