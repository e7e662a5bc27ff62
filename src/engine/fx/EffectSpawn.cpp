#include "engine/fx/EffectSpawn.hpp"

#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/lip/tLoadInPlaceResourceType.hpp"
#include "engine/scene/files/tEntityDef.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSpawnContext.hpp"

namespace Ekr::Effects
{
tResource* fRequestSubResource(const tSpawnRequest& request,
                               const lip::tLoadInPlaceResourcePtr* entry) noexcept
{
    if (entry == nullptr || request.mResource == nullptr)
    {
        return nullptr;
    }
    const auto* file = static_cast<const lip::tLoadInPlaceFileBase*>(
        request.mResource->fFileObject(request.mResource->fId().mClassId));
    return file != nullptr ? fSubResource(*file, *entry) : nullptr;
}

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
