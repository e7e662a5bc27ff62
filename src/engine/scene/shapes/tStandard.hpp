#pragma once

// The standard physics object: a flags word, a game-tag mask for the queries of derived objects,
// a linear velocity and a world transform. Walking characters and the game's hover and flight
// bodies derive from it; script sets, clears and tests its flag bits.

#include "engine/math/tMatrix3.hpp"
#include "engine/scene/shapes/tPhysical.hpp"

namespace Ekr::Physics
{
class tStandard : public tPhysical
{
public:
    static const tPhysicalClassToken cClassToken;

    // Flag bits; every bit is free for derived objects, these are the ones defined.
    static constexpr u32 STANDARD_PHYSICS_TRANSFORM_SET = 1;
    static constexpr u32 STANDARD_PHYSICS_STARTED_FALLING = 2;
    static constexpr u32 STANDARD_PHYSICS_FALLING = 4;
    static constexpr u32 STANDARD_PHYSICS_LANDED = 8;
    static constexpr u32 STANDARD_PHYSICS_PENDING_VELOCITY = 16;
    static constexpr u32 STANDARD_PHYSICS_DISABLE = 32;

    tPhysical* fQueryDerived(const tPhysicalClassToken& token) noexcept override
    {
        return &token == &cClassToken ? this : tPhysical::fQueryDerived(token);
    }
    // The velocity of the object at the world point: the linear velocity for this object.
    virtual Math::tVec3f fVelocityAt(const Math::tVec3f& point) const noexcept;

    // Copies the transform and marks it set for the next update.
    void fSetTransform(const Math::tMat3f& transform) noexcept
    {
        mTransform = transform;
        mFlags |= STANDARD_PHYSICS_TRANSFORM_SET;
    }

    void fSetFlag(u32 mask) noexcept { mFlags |= mask; }
    void fClearFlag(u32 mask) noexcept { mFlags &= ~mask; }
    bool fTestFlag(u32 mask) const noexcept { return (mFlags & mask) != 0; }

    u32 mReserved = 0;
    u32 mFlags = 0;
    u32 mQueryTags = 0;
    Math::tVec3f mVelocity{0.f, 0.f, 0.f};
    Math::tMat3f mTransform = Math::tMat3f::cIdentity;
};
} // namespace Ekr::Physics
