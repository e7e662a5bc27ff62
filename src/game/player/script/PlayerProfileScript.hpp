#pragma once

// The members of the script class "Player" that reach the player's user profile: the profile
// itself, its reset, save and settings, and the profile's named game variables.

#include "game/player/script/PlayerScript.hpp"

namespace Gav::PlayerProfileScript
{
void fAddMembers(PlayerScript::tPlayerClass& player);
} // namespace Gav::PlayerProfileScript
