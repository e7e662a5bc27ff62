#pragma once

// A local player's view of the level's minimap and compass. The player makes one when it
// spawns into a level while the debug switch Debug_Minimap_Enable is on, and drops it at the
// level's end. The map it would show (the shared list of tracked entities the application
// holds) does not exist yet, so a view is attached to none and its tick does nothing.
// Main thread only.

#include "engine/base/core/tRefCounter.hpp"

namespace Gav
{
class tPlayer;
}

namespace Gav::Gui
{
class tMinimapView : public Ekr::tRefCounter
{
public:
    explicit tMinimapView(tPlayer& owner) noexcept : mOwner(owner) {}

    // The debug switch Debug_Minimap_Enable (off by default): whether players show the map.
    static bool fEnabled() noexcept;

    tPlayer& fOwner() const noexcept { return mOwner; }
    // The player's frame: a view attached to no map has nothing to update.
    void fTick() noexcept {}

private:
    tPlayer& mOwner;
};
using tMinimapViewPtr = Ekr::tRefCounterPtr<tMinimapView>;
} // namespace Gav::Gui
