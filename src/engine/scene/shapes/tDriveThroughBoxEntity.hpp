#pragma once

// A box shape that gives way to a vehicle driven through it (a fence, a hedge, a stack of
// crates): the first velocity it is handed marks it hit and its parts, the entities below it,
// disturbed; later ones change nothing.

#include "engine/scene/shapes/tBoxEntity.hpp"

#include <vector>

namespace Ekr
{
class tDriveThroughBoxEntity : public tBoxEntity
{
public:
    static const tLogicClassToken cClassToken;

    using tBoxEntity::tBoxEntity;
    tLogic* fQueryDerived(const tLogicClassToken& token) override;

    // Handed the velocity of what drives through it: true when that hit it first.
    bool fDriveThrough(const Math::tVec3f& velocity);
    bool fHit() const noexcept { return mHit; }
    const Math::tVec3f& fHitVelocity() const noexcept { return mHitVelocity; }
    // The parts the hit disturbed, in the order of the entity's children.
    const std::vector<tEntity*>& fDisturbedParts() const noexcept { return mDisturbed; }

private:
    bool mHit = false;
    Math::tVec3f mHitVelocity{0.0f, 0.0f, 0.0f};
    // Compared and read only while the shape lives; its children go with it.
    std::vector<tEntity*> mDisturbed;
};
} // namespace Ekr
