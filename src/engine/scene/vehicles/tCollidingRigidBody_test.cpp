/*
 * Checks the rigid bodies and their contacts against values small enough to work out by hand. The
 * first tests cover inertia, integration and damping of the simple body, the next ones the impulse
 * and correction a contact gives, and the last ones how contacts hold their owner. Those last ones
 * compare exact reference counts, so one more live copy of a contact in a test changes the numbers
 * it must expect.
 */
#include "engine/scene/vehicles/tCollidingRigidBody.hpp"

#include "engine/math/tQuaternion.hpp"

#include "engine/scene/vehicles/VehicleTestSupport_test.hpp"

#include <gtest/gtest.h>

namespace Ekr::Physics
{
namespace
{
using Math::tMat3f;
using Math::tVec3f;
using VehicleTest::fAt;
using VehicleTest::fExpectNear;

// Leaves mOwner and mBody unset, so the contact counts as one with a plain obstacle until a test
// fills them in.
tContact fContact(const tVec3f& point, const tVec3f& normal, f32 depth, uintptr_t id = 1)
{
    tContact contact;
    contact.mPoint = point;
    contact.mNormal = normal;
    contact.mDepth = depth;
    contact.mId = id;
    return contact;
}
} // namespace

TEST(SimpleRigidBody, BoxInertiaFallAndTheClassQuery)
{
    tSimpleRigidBody body;
    // k = 1 / 12 x 12; (2 x 2)^2 + (2 x 3)^2 = 52, 2^2 + 6^2 = 40, 2^2 + 4^2 = 20.
    body.fSetBoxInertia(1.f, 2.f, 3.f, 12.f, 1.f);
    fExpectNear(body.mInertia, tVec3f(52.f, 40.f, 20.f));
    // The body is not rotated yet, so the world inverse is the plain inverse and takes the inertia
    // back to ones.
    fExpectNear(body.mInvInertiaWorld.fXformVector(tVec3f(52.f, 40.f, 20.f)), tVec3f(1.f, 1.f, 1.f));
    // Gravity -11.8 over 0.1 s, the position moved with the new velocity.
    body.fIntegrate(0.1f);
    fExpectNear(body.mVelocity, tVec3f(0.f, -1.18f, 0.f));
    fExpectNear(body.fPosition(), tVec3f(0.f, -0.118f, 0.f));
    // A force of 24 along x for 0.5 s on mass 12.
    body.fAddForceAt(tVec3f(24.f, 0.f, 0.f), body.fPosition());
    body.fIntegrate(0.5f);
    // 24 / 12 x 0.5 = 1; the force acts at the body's position and so has no lever arm.
    EXPECT_NEAR(body.mVelocity.x, 1.f, 1e-5f);
    // The force lasts for one step: fIntegrate clears it, and a later step needs it added again.
    EXPECT_EQ(body.mForce, tVec3f(0.f, 0.f, 0.f));

    tPhysical* physical = &body;
    EXPECT_EQ(fPhysicalCast<tSimpleRigidBody>(physical), &body);
    EXPECT_NE(fPhysicalCast<tStandard>(physical), nullptr);
    // The query walks from the object's real class up to its bases, so a derived class it does not
    // have gives null.
    EXPECT_EQ(fPhysicalCast<tCollidingRigidBody>(physical), nullptr);
}

TEST(SimpleRigidBody, AngularScaleWithoutYRemovesYawInBodyAxes)
{
    tSimpleRigidBody body;
    body.mGravity = 0.f;
    // Tilted by 0.7 about X so that the body's Y axis differs from the world's; a scale applied in
    // world axes would fail the check below.
    body.fSetTransform(
        tMat3f(Math::tQuatf().fFromAxisAngle(tVec3f(1.f, 0.f, 0.f), 0.7f), tVec3f(1.f, 2.f, 3.f)));
    body.fSetAngularScale(tVec3f(0.5f, 0.f, 0.5f));
    body.mAngularVelocity = tVec3f(0.3f, 2.f, -0.4f);
    for (int i = 0; i < 3; ++i)
    {
        body.fIntegrate(1.f / 30.f);
        EXPECT_NEAR(body.mTransform.fInverseXformVector(body.mAngularVelocity).y, 0.f, 1e-6f);
    }
    // The spin about the other body axes is kept, scaled each step.
    EXPECT_GT(body.mAngularVelocity.fLength(), 0.f);
}

TEST(CollidingRigidBody, ResolvesClosingContactsOnceAndOnlyCorrectsSeparatingOnes)
{
    // Mass 2 falling at 2 onto a contact at its centre: restitution 0.5 gives the speed change
    // 1.5 x 2 = 3, and the correction 0.2 x depth moves it out along the normal.
    for (u32 onAdd = 0; onAdd < 2; ++onAdd)
    {
        tCollidingRigidBody body;
        body.fSetBoxInertia(1.f, 1.f, 1.f, 2.f, 1.f);
        body.mResolveOnAdd = onAdd;
        body.mVelocity = tVec3f(0.f, -2.f, 0.f);
        // With onAdd 0 the contact is resolved in fApplyContacts, with 1 right here. Both must end
        // the same; resolving it twice would give a velocity of 4 and a height of 0.2.
        body.fAddContact(fContact(body.fPosition(), tVec3f(0.f, 1.f, 0.f), 0.5f));
        body.fApplyContacts();
        fExpectNear(body.mVelocity, tVec3f(0.f, 1.f, 0.f));
        fExpectNear(body.fPosition(), tVec3f(0.f, 0.1f, 0.f));
        fExpectNear(body.mAngularVelocity, tVec3f(0.f, 0.f, 0.f));
    }
    // Moving apart already: only the correction.
    tCollidingRigidBody body;
    body.mVelocity = tVec3f(0.f, 1.f, 0.f);
    // Off centre on purpose: an impulse given by mistake would show up as spin as well as speed.
    body.fAddContact(fContact(tVec3f(0.5f, -1.f, 0.f), tVec3f(0.f, 1.f, 0.f), 0.5f));
    body.fApplyContacts();
    EXPECT_EQ(body.mVelocity, tVec3f(0.f, 1.f, 0.f));
    EXPECT_EQ(body.mAngularVelocity, tVec3f(0.f, 0.f, 0.f));
    fExpectNear(body.fPosition(), tVec3f(0.f, 0.1f, 0.f));
}

TEST(CollidingRigidBody, BodyContactsShareTheImpulseAndTheCorrection)
{
    // Two bodies of mass 1 meeting at 2 at their centres: the pair's inverse mass is 2, so the
    // speed change is 1.5 x 2 / 2; the other body keeps its motion; half the correction.
    tSimpleRigidBody other;
    other.mVelocity = tVec3f(0.f, 1.f, 0.f);
    tCollidingRigidBody body;
    body.mVelocity = tVec3f(0.f, -1.f, 0.f);
    // Half of 0.2 x depth 1 gives the expected height of 0.1.
    tContact contact = fContact(body.fPosition(), tVec3f(0.f, 1.f, 0.f), 1.f);
    contact.mBody = &other;
    body.fAddContact(contact);
    body.fApplyContacts();
    fExpectNear(body.mVelocity, tVec3f(0.f, 0.5f, 0.f));
    fExpectNear(body.fPosition(), tVec3f(0.f, 0.1f, 0.f));
    EXPECT_EQ(other.mVelocity, tVec3f(0.f, 1.f, 0.f));
}

TEST(CollidingRigidBody, ClearingKeepsThePreviousListAndReleasesTheOwners)
{
    tRefCounterPtr<tLogic> owner(new tLogic());
    tCollidingRigidBody body;
    tContact contact = fContact(tVec3f(0.f, 0.f, 0.f), tVec3f(0.f, 1.f, 0.f), 0.f, 7);
    contact.mOwner = owner.fGetRawPtr();
    body.fAddContact(contact);
    // Drops the local reference, which leaves two: the owner pointer and the copy in the list.
    contact.mOwner.fRelease();
    EXPECT_EQ(owner->fRefCount(), 2);
    body.mTouching = 1;
    body.fClearContacts();
    EXPECT_EQ(body.fContacts().fCount(), 0u);
    ASSERT_EQ(body.fPreviousContacts().fCount(), 1u);
    EXPECT_EQ(body.fPreviousContacts()[0].mId, 7u);
    EXPECT_EQ(body.mTouching, 0u);
    // The list is empty by now, so copying it over the previous one lets go of the last held
    // contact.
    body.fClearContacts();
    EXPECT_EQ(body.fPreviousContacts().fCount(), 0u);
    EXPECT_EQ(owner->fRefCount(), 1);
}
} // namespace Ekr::Physics

namespace Ekr::Physics
{
namespace
{
TEST(Contact, CopiesCountTheShapeAndEmptyingAListReleasesIt)
{
    const tRefCounterPtr<tLogic> shape(new tLogic());
    const tRefCounterPtr<tLogic> other(new tLogic());
    // Counts are compared with this base, so the checks on the shape don't depend on where a new
    // object's count starts.
    const s32 base = shape->fRefCount();

    const tContact none;
    EXPECT_EQ(none.mId, tContact::cNoId);
    EXPECT_EQ(none.mNormal, tVec3f(1.f, 0.f, 0.f));
    EXPECT_EQ(none.mOwner.fGetRawPtr(), nullptr);
    const tContact noneCopy = none;
    EXPECT_EQ(noneCopy.mOwner.fGetRawPtr(), nullptr);

    // A pointer-sized value survives whole.
    const uintptr_t wide = uintptr_t(0x123456789abcdef0ull);
    tContact touch(tVec3f(1.f, 2.f, 3.f), wide, tVec3f(0.f, 1.f, 0.f), 0.25f, shape.fGetRawPtr());
    EXPECT_EQ(touch.mId, wide);
    EXPECT_EQ(touch.mVelocity, tVec3f(0.f, 0.f, 0.f));
    EXPECT_EQ(touch.mBody, nullptr);
    EXPECT_EQ(shape->fRefCount(), base + 1);
    {
        tContact copy = touch;
        EXPECT_EQ(shape->fRefCount(), base + 2);
        copy = touch;
        EXPECT_EQ(shape->fRefCount(), base + 2) << "the same shape keeps its count";
        // Assigning another shape releases the old one and counts the new one; the temporary and
        // the copy are both gone by the end of the scope, so `other` is back at 1.
        copy = tContact(tVec3f(0.f, 0.f, 0.f), 1, tVec3f(1.f, 0.f, 0.f), 0.f, other.fGetRawPtr());
        EXPECT_EQ(shape->fRefCount(), base + 1);
    }
    EXPECT_EQ(other->fRefCount(), 1);

    tContactList list;
    list.fPushBack(touch);
    list.fPushBack(none);
    list.fPushBack(touch);
    tContactList previous = list;
    // One for touch, two in the list and two in its copy; the contact without an owner adds
    // nothing.
    EXPECT_EQ(shape->fRefCount(), base + 5);
    list.fSetCount(0);
    // Setting the count to 0 must destroy the elements, not just hide them, or the shape would
    // stay referenced.
    EXPECT_EQ(shape->fRefCount(), base + 3);
    previous.fSetCount(0);
    EXPECT_EQ(shape->fRefCount(), base + 1);
}
} // namespace
} // namespace Ekr::Physics
