/*
 * Puts a group into its scene graph's list on spawn and takes it out on delete, each time before
 * the base entity's own step; without a scene graph only the base step runs.
 */
#include "engine/scene/world/tRenderableGroup.hpp"

#include "engine/scene/world/tSceneGraph.hpp"

namespace Ekr
{
const tLogicClassToken tRenderableGroup::cClassToken{"tRenderableGroup"};

tLogic* tRenderableGroup::fQueryDerived(const tLogicClassToken& token)
{
    return &token == &cClassToken ? this : tEntity::fQueryDerived(token);
}

void tRenderableGroup::fOnSpawn()
{
    if (tSceneGraph* sceneGraph = fSceneGraph())
    {
        sceneGraph->fAddRenderableGroup(this);
    }
    tEntity::fOnSpawn();
}

void tRenderableGroup::fOnDelete()
{
    if (tSceneGraph* sceneGraph = fSceneGraph())
    {
        sceneGraph->fRemoveRenderableGroup(this);
    }
    tEntity::fOnDelete();
}
} // namespace Ekr
