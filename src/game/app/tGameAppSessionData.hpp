#pragma once

// What the game application keeps for the length of a session.

#include "game/app/tSaveUI.hpp"

namespace Gav
{
struct tGameAppSessionData
{
    // The save queue and its indicator while saves are pending; null otherwise.
    Gui::tSaveUIPtr mSaveUI;
};
} // namespace Gav
