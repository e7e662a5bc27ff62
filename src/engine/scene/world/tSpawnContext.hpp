#pragma once

// What a spawn hands down the entity tree: render flags, create flags (bit 0 never passes to
// children) and the visibility sets the entities belong to. A spawn started from script or code
// starts from the default value: no flags, an empty collection. Entity kinds read it when they
// apply their creation flags. A native value: the stored flags of a definition are combined into
// one of these, never copied onto the stack.

#include "engine/base/core/Types.hpp"
#include "engine/scene/render/tVisibilitySetCollection.hpp"

namespace Ekr
{
struct tSpawnContext
{
    u16 mRenderFlags = 0;
    u16 mCreateFlags = 0;
    Gfx::tVisibilitySetCollection mVisibilitySet;
};
} // namespace Ekr
