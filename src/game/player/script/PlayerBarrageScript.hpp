#pragma once

// The members of the script class "Player" that reach the player's barrage controller: barrages
// added by script, the current one, instant barrages, their skip and forced use, the unique
// picks and the HUD's indicator.

#include "game/player/script/PlayerScript.hpp"

namespace Gav::PlayerBarrageScript
{
void fAddMembers(PlayerScript::tPlayerClass& player);
} // namespace Gav::PlayerBarrageScript
