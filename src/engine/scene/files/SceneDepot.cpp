/*
 * Keeps the scene's depot in one global pointer it doesn't own. Setting it, even to null, also
 * installs scene-file spawning.
 */
#include "engine/scene/files/SceneDepot.hpp"

#include "engine/resource/depot/tResource.hpp"
#include "engine/scene/files/tSceneRefEntity.hpp"

namespace Ekr
{
namespace
{
tResourceDepot* gSceneDepot = nullptr;
} // namespace

tResourceDepot* fSceneDepot() noexcept
{
    return gSceneDepot;
}

void fSetSceneDepot(tResourceDepot* depot) noexcept
{
    gSceneDepot = depot;
    tSceneRefEntity::fInstallSceneFileSpawning();
}
} // namespace Ekr
