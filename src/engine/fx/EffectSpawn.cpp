#include "engine/fx/EffectSpawn.hpp"

#include "engine/scene/files/tEntityDef.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSpawnContext.hpp"

namespace Ekr::Effects
{
void fAttachSpawned(const lip::tEntityDef& def, const tSpawnRequest& request, tEntity& entity)
{
    const tRefCounterPtr<tEntity> keep(&entity);
    if (request.mParent == nullptr)
    {
        return;
    }
    entity.fSetParentRelativeXForm(def.mObjectToLocal);
    const tSpawnContext none;
    def.mProperties.fApplyAndAttach(
        entity, *request.mParent,
        fCombine(request.mContext != nullptr ? *request.mContext : none, def.mProperties.mCreationFlags));
}
} // namespace Ekr::Effects
