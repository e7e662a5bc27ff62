/*
 * Holds the one installed set of UI hooks, replaced whole and handed out by reference.
 */
#include "engine/gfx/screen/tScreenUiHooks.hpp"

namespace Ekr::Gfx
{
namespace
{
tScreenUiHooks gHooks;
}

void fSetScreenUiHooks(const tScreenUiHooks& hooks) noexcept
{
    gHooks = hooks;
}

const tScreenUiHooks& fScreenUiHooks() noexcept
{
    return gHooks;
}
} // namespace Ekr::Gfx
