#pragma once

// What an owner reports about one thing its body touches: where, along which normal, how deep
// they overlap, a pointer-sized value naming the other party (-1 for none; vehicles store the
// touched entity there), a counted reference that keeps the touched shape entity's logic alive
// while the contact is held, and the other party's own small rigid body when it has one (not
// counted).
//
// The normal points from the obstacle toward the body that receives the contact: a negative
// component of that body's velocity (relative to the other party) along it is approach.
//
// The velocity vector is zero from every constructor; owners that know the other party's motion
// may fill it.

#include "engine/math/tVector.hpp"
#include "engine/scene/world/tLogic.hpp"

#include <cstdint>

namespace Ekr::Physics
{
class tSimpleRigidBody;

struct tContact
{
    // The value of mId that names nothing.
    static constexpr uintptr_t cNoId = ~uintptr_t(0);

    tContact() noexcept = default;
    tContact(const Math::tVec3f& point, uintptr_t id, const Math::tVec3f& normal, f32 depth,
             tLogic* shape) noexcept
        : mPoint(point), mNormal(normal), mDepth(depth), mId(id), mOwner(shape)
    {
    }

    Math::tVec3f mPoint{0.f, 0.f, 0.f};
    Math::tVec3f mNormal{1.f, 0.f, 0.f};
    Math::tVec3f mVelocity{0.f, 0.f, 0.f};
    f32 mDepth = 0.f;
    // Names the other party; contacts of one party compare equal by it.
    uintptr_t mId = cNoId;
    tRefCounterPtr<tLogic> mOwner;
    tSimpleRigidBody* mBody = nullptr;
};

using tContactList = tGrowableArray<tContact>;
} // namespace Ekr::Physics
