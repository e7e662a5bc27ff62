#pragma once

// What every effect definition does with the entity it makes: the definition's placement as
// its parent-relative matrix, the definition's properties, and attached under the spawning parent.

namespace Ekr
{
class tEntity;
struct tSpawnRequest;
namespace lip
{
struct tEntityDef;
}

namespace Effects
{
void fAttachSpawned(const lip::tEntityDef& def, const tSpawnRequest& request, tEntity& entity);
} // namespace Effects
} // namespace Ekr
