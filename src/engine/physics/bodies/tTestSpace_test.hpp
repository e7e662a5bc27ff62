#pragma once

// What the physics tests share: a bare world of objects (no step of its own), placed matrices,
// contacts and box shapes.

#include "engine/physics/bodies/tPhysicsSpace.hpp"
#include "engine/physics/queries/tNewContact.hpp"
#include "engine/physics/shapes/tBoxShape.hpp"

#include <string>

namespace Ekr::PhysicsTest
{
class tTestSpace final : public tPhysicsSpace
{
public:
    void fUpdate(f32) override {}
    void fAppendStats(std::string&) const override {}
};

// The world step.
inline constexpr f32 cStep = 1.f / 30.f;

inline Math::tMat3f fPlacedAt(const Math::tVec3f& position)
{
    Math::tMat3f matrix = Math::tMat3f::cIdentity;
    matrix.fSetTranslation(position);
    return matrix;
}

inline tNewContact fNewContact(const Math::tVec3f& point, const Math::tVec3f& normal, f32 depth)
{
    tNewContact contact;
    contact.mPoint = point;
    contact.mNormal = normal;
    contact.mDepth = depth;
    return contact;
}

// A box shape with world axes about the origin.
inline tBoxShape* fNewBox(const Math::tVec3f& half)
{
    return new tBoxShape(Math::tObbf(Math::tVec3f(0.f), Math::tVec3f::cXAxis, Math::tVec3f::cYAxis,
                                     Math::tVec3f::cZAxis, half));
}
} // namespace Ekr::PhysicsTest
