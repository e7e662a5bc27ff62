#pragma once

// A plain entity made from a definition: it keeps the definition's properties, which outlive it
// (they lie in the scene file whose resource the spawn holds), and when a skeleton is bound
// below it the properties first hang it on the bone they name. A terrain's root is one.

#include "engine/math/tMatrix3.hpp"
#include "engine/scene/world/tEntity.hpp"

namespace Ekr
{
namespace lip
{
struct tEntityDefProperties;
} // namespace lip

class tDefinitionEntity : public tEntity
{
public:
    static const tLogicClassToken cClassToken;

    // Placed at `objectToWorld`.
    tDefinitionEntity(const lip::tEntityDefProperties& properties, const Math::tMat3f& objectToWorld);

    tLogic* fQueryDerived(const tLogicClassToken& token) override;
    // The properties' bone attachment, then the skeleton goes on to the children.
    tAnimatable* fBindToSkeleton(tSceneSkeleton* skeleton) override;

    const lip::tEntityDefProperties& fProperties() const noexcept { return mProperties; }

private:
    const lip::tEntityDefProperties& mProperties;
};
} // namespace Ekr
