/*
 * Keeps a reference to a definition's property block, because the bone named there is looked up
 * when a skeleton is bound and not when the entity is made.
 */
#include "engine/scene/files/tDefinitionEntity.hpp"

#include "engine/scene/files/tEntityDefProperties.hpp"

namespace Ekr
{
const tLogicClassToken tDefinitionEntity::cClassToken{"tDefinitionEntity"};

tDefinitionEntity::tDefinitionEntity(const lip::tEntityDefProperties& properties,
                                     const Math::tMat3f& objectToWorld)
    : mProperties(properties)
{
    fMoveToXForm(objectToWorld);
}

tLogic* tDefinitionEntity::fQueryDerived(const tLogicClassToken& token)
{
    return &token == &cClassToken ? this : tEntity::fQueryDerived(token);
}

tAnimatable* tDefinitionEntity::fBindToSkeleton(tSceneSkeleton* skeleton)
{
    // The entity goes to its bone before the base class passes the skeleton on.
    mProperties.fAttachToBone(*this, skeleton);
    return tEntity::fBindToSkeleton(skeleton);
}
} // namespace Ekr
