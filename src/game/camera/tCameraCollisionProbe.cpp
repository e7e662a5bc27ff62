/*
 * Keeps a static body with a single capsule shape in a physics world and collects the contacts
 * that the world reports for it. fSetSegment places the capsule, the world's next step calls
 * fOnContacts for its manifolds, and the readers then hand out what was stored. The list is tied
 * to the world's step serial: it counts only while that serial matches the world's, so a step
 * without contacts needs no clearing. The normal order is therefore fSetWorld, fSetSegment, a
 * world step, then reading.
 */
#include "game/camera/tCameraCollisionProbe.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/physics/bodies/tPersistentContactManifold.hpp"
#include "engine/physics/bodies/tPhysicsSpace.hpp"
#include "engine/physics/bodies/tRigidBody.hpp"
#include "engine/scene/render/tDebugDraw.hpp"

#include <cmath>

namespace Gav
{
using namespace Ekr;

namespace
{
// Read by fDebugDraw alone; it has no effect on which contacts are gathered.
tDevVarBool gRenderNegativeDepthContacts("Gameplay_Camera_Collider_RenderNegativeDepthContacts", false);
} // namespace

tCameraCollisionProbe::tCameraCollisionProbe() : mObject(new tStaticBody())
{
    // Starts with a zero radius capsule so that mShape is never null: fSetSegment and the
    // accessors use it unchecked.
    fMakeShape(Math::tCapsulef(Math::tVec3f(0.0f), Math::tVec3f(0.0f, 0.0f, 1.0f), 0.0f, 0.0f));
    mObject->fSetContactListener(&fOnContacts, this);
}

tCameraCollisionProbe::~tCameraCollisionProbe()
{
    // The listener holds a raw pointer to this probe, so it is taken off first; the body is
    // reference counted and could outlive the probe.
    mObject->fSetContactListener(nullptr, nullptr);
    fSetWorld(nullptr);
    mObject->fRemoveAllShapes();
}

void tCameraCollisionProbe::fMakeShape(const Math::tCapsulef& capsule)
{
    if (mShape)
    {
        mObject->fRemoveShape(mShape.fGetRawPtr());
    }
    // A capsule's margin is the radius it is made with, so a new radius takes a new shape.
    mShape = tRefCounterPtr<tCapsuleShape>(new tCapsuleShape(capsule));
    mShape->fSetFlags(tCollisionShape::cShapeFlagNoResponse | tCollisionShape::cShapeFlagMoving);
    mObject->fAddShape(mShape.fGetRawPtr());
    // Set again for each new shape, or a change of radius would lose the group and mask.
    mObject->fSetCollisionFilter(cFilterGroup, cFilterMask);
}

void tCameraCollisionProbe::fSetWorld(tPhysicsSpace* world)
{
    tPhysicsSpace* const current = mObject->fWorld();
    if (current == world)
    {
        return;
    }
    if (current != nullptr)
    {
        current->fRemove(mObject.fGetRawPtr());
    }
    if (world != nullptr)
    {
        world->fAdd(mObject.fGetRawPtr());
    }
}

void tCameraCollisionProbe::fSetSegment(const Math::tVec3f& p, const Math::tVec3f& q, f32 radius)
{
    mP = p;
    mQ = q;
    mRadius = radius;
    const Math::tVec3f d = p - q;
    const f32 length = d.fLength();
    // When P and Q coincide there is no direction and the division would be by zero, so the axis
    // falls back to +Z.
    const Math::tVec3f axis =
        std::fabs(length) <= 1.0e-6f ? Math::tVec3f(0.0f, 0.0f, 1.0f) : d * (1.0f / length);
    // With length 4 and radius 0.5 the share gives 3.6, so the radius wins and nearEnd is 0.5. The
    // capsule's core then runs from 0.5 to 4 from Q: half length 1.75, centre 2.25 from Q.
    f32 nearEnd = cNearShare * length;
    if (radius < nearEnd)
    {
        nearEnd = radius;
    }
    const Math::tCapsulef capsule((p + (q + axis * nearEnd)) * 0.5f, axis, (length - nearEnd) * 0.5f, radius);
    // An exact comparison is enough, because an unchanged radius comes back as the same value.
    // Only a different one pays for a new shape.
    if (radius != mShape->fMargin())
    {
        fMakeShape(capsule);
    }
    else
    {
        mShape->fSetCapsule(capsule);
        // The capsule was changed in place, so the bounds kept for the old one must be worked out
        // again before the broad phase is refreshed.
        mShape->fRefreshBounds();
    }
    // The body stays put while its shape moves: marked moved, its broad-phase entry follows.
    mObject->fSetTransformOnly(Math::tMat3f::cIdentity);
    mObject->fRefreshBroadPhase(Math::tVec3f(0.0f));
}

bool tCameraCollisionProbe::fCountsKind(u8 kind) noexcept
{
    return kind == tCollisionShape::cShapeMesh || kind == tCollisionShape::cShapeConvexHull ||
           kind == tCollisionShape::cShapeHeightField || kind == tCollisionShape::cShapeCylinder ||
           kind == tCollisionShape::cShapeBox;
}

void tCameraCollisionProbe::fOnContacts(void* self, const tPersistentContactManifold& manifold)
{
    tCameraCollisionProbe& probe = *static_cast<tCameraCollisionProbe*>(self);
    const tPhysicsSpace* const world = probe.mObject->fWorld();
    if (world == nullptr)
    {
        return;
    }
    // The first manifold of a new step drops the previous step's contacts; later manifolds of the
    // same step add to the list.
    if (probe.mContactStep != world->fStepSerial())
    {
        probe.mContactStep = world->fStepSerial();
        probe.mContacts.fSetCount(0);
    }
    const tCollisionShape* const shape = probe.mShape.fGetRawPtr();
    // The probe can be on either side of the pair, so its side is found here and used to sort the
    // points below.
    const bool probeIsA = manifold.fShapeA() == shape;
    const bool probeIsB = manifold.fShapeB() == shape;
    if (!probeIsA && !probeIsB)
    {
        return;
    }
    const tCollisionShape* const other = probeIsA ? manifold.fShapeB() : manifold.fShapeA();
    // Without another shape the probe's own kind stands in. That is a capsule, which is not
    // counted, so the manifold is dropped below.
    const u8 otherKind = other != nullptr ? other->fKind() : shape->fKind();
    if (!fCountsKind(shape->fKind()) && !fCountsKind(otherKind))
    {
        return;
    }
    for (u32 k = 0; k < manifold.fCount(); ++k)
    {
        const tContactPoint& point = manifold.fPoint(k);
        // Without a body A there is no transform to apply, and the stored point is used as it is.
        const Math::tVec3f pointA =
            manifold.fBodyA() != nullptr ? point.fWorldPointA(*manifold.fBodyA()) : point.mLocalA;
        const Math::tVec3f pointB = point.fWorldPointB(manifold.fBodyB());
        tContact contact;
        contact.mProbePoint = probeIsA ? pointA : pointB;
        contact.mOtherPoint = probeIsA ? pointB : pointA;
        contact.mNormal = point.mNormal;
        contact.mDepth = point.mDepth;
        contact.mOtherKind = otherKind;
        probe.mContacts.fPushBack(contact);
    }
}

bool tCameraCollisionProbe::fContactsCurrent() const noexcept
{
    // Contacts stored at step 7 stop counting once the world reaches step 8, even if step 8
    // reported none. Outside a world nothing is current.
    const tPhysicsSpace* const world = mObject->fWorld();
    return world != nullptr && mContactStep == world->fStepSerial();
}

u32 tCameraCollisionProbe::fContactCount() const noexcept
{
    return fContactsCurrent() ? mContacts.fCount() : 0u;
}

void tCameraCollisionProbe::fForEachContact(tContactCallback callback, void* context) const
{
    if (callback == nullptr || !fContactsCurrent())
    {
        return;
    }
    for (const tContact& contact : mContacts)
    {
        callback(context, contact);
    }
}

void tCameraCollisionProbe::fDebugDraw(const Math::tVec4f& colour, u32 scenePauseMask) const
{
    tDebugDraw* const geometry = tDebugDraw::fInstance();
    if (scenePauseMask != 0 || geometry == nullptr)
    {
        return;
    }
    geometry->fAddCapsule(mShape->fCapsule(), colour);
    fForEachContact(
        [](void*, const tContact& contact)
        {
            // The lambda captures nothing, as it must to convert to the plain function pointer;
            // the switch is reachable because it has namespace scope.
            if (contact.mDepth > 0.0f || static_cast<bool>(gRenderNegativeDepthContacts))
            {
                tNewContact drawn;
                drawn.mPoint = contact.mOtherPoint;
                drawn.mNormal = contact.mNormal;
                drawn.mDepth = contact.mDepth;
                tPersistentContactManifold::fDrawContact(drawn, Math::tVec4f(1.0f, 1.0f, 0.0f, 1.0f));
            }
        },
        nullptr);
}
} // namespace Gav
