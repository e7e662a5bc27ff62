/*
 * Holds one process-wide copy of the maker table, unsynchronised, so it must be set before
 * anything reads it.
 */
#include "engine/scene/render/tSceneGraphSystems.hpp"

namespace Ekr
{
namespace
{
tSceneGraphSystemMakers gMakers;
} // namespace

void fSetSceneGraphSystemMakers(const tSceneGraphSystemMakers& makers) noexcept
{
    gMakers = makers;
}

const tSceneGraphSystemMakers& fSceneGraphSystemMakers() noexcept
{
    return gMakers;
}
} // namespace Ekr
