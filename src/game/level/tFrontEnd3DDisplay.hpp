#pragma once

// The front end's 3D display of one local player slot: which player it shows and the level
// entity it hangs below. The front end's menus fill it; the level keeps one per slot.

#include "engine/base/core/Types.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"

namespace Gav
{
struct tFrontEnd3DDisplay
{
    // Binds the record to the level entity and the player of that slot.
    void fRefreshPlayerDisplay(Ekr::tEntity* owner, Ekr::s32 playerIndex) noexcept
    {
        mOwner.fReset(owner);
        mPlayerIndex = playerIndex;
        ++mRefreshes;
    }
    // The per-frame update while the front end runs.
    void fUpdate(Ekr::f32 frameTime) noexcept { mTime += frameTime; }

    Ekr::tEntityWeakPtr mOwner;
    Ekr::s32 mPlayerIndex = -1;
    Ekr::u32 mRefreshes = 0;
    Ekr::f32 mTime = 0.0f;
};
} // namespace Gav
