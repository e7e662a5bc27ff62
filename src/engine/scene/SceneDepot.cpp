/*
 * Holds the scene's resource depot as a plain pointer that it never deletes.
 */
#include "engine/scene/SceneDepot.hpp"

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
}
} // namespace Ekr
