#pragma once

// What a spawn hands down the entity tree: render flags, create flags (bit 0 never passes to
// children) and the shared visibility set the entities belong to (null: none given yet). A
// spawn started from script or code starts from the default value. Entity kinds read it when
// they apply their creation flags.

#include "engine/base/core/Types.hpp"
#include "engine/scene/render/tVisibilitySetRef.hpp"

namespace Ekr
{
struct tSpawnContext
{
    u16 mRenderFlags = 0;
    u16 mCreateFlags = 0;
    Gfx::tVisibilitySetRefPtr mVisibilitySet;
};
} // namespace Ekr
