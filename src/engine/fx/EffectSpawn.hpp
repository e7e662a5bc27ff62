#pragma once

// What every effect definition does with the entity it makes: the definition's placement as
// its parent-relative matrix, the definition's properties, and attached under the spawning parent.

namespace Ekr
{
class tEntity;
class tResource;
struct tSpawnRequest;
namespace lip
{
struct tEntityDef;
struct tLoadInPlaceResourcePtr;
} // namespace lip

namespace Effects
{
void fAttachSpawned(const lip::tEntityDef& def, const tSpawnRequest& request, tEntity& entity);
// The resource an entry of the file the request's resource holds stands for; null for a null
// entry, no resource or one not loaded.
tResource* fRequestSubResource(const tSpawnRequest& request,
                               const lip::tLoadInPlaceResourcePtr* entry) noexcept;
} // namespace Effects
} // namespace Ekr
