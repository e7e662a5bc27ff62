#pragma once

// What an owner reports about one thing its body touches: where, along which normal (from the
// obstacle toward the body), how fast the other thing moves there, how deep they overlap, which
// object it is, a counted reference that keeps that object's logic alive while the contact is
// held, and the other object's own small rigid body when it has one.

#include "engine/math/tVector.hpp"
#include "engine/scene/world/tLogic.hpp"

#include <cstdint>

namespace Ekr::Physics
{
class tSimpleRigidBody;

struct tContact
{
    Math::tVec3f mPoint{0.f, 0.f, 0.f};
    Math::tVec3f mNormal{0.f, 1.f, 0.f};
    Math::tVec3f mVelocity{0.f, 0.f, 0.f};
    f32 mDepth = 0.f;
    // Names the other object; contacts of one object compare equal by it.
    uintptr_t mId = 0;
    tRefCounterPtr<tLogic> mOwner;
    tSimpleRigidBody* mBody = nullptr;
};
} // namespace Ekr::Physics
