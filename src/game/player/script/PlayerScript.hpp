#pragma once

// The members of the script class "Player" that the player's own parts serve: team, money,
// tickets, statistics and cameras. The application binds the class and adds these.

#include "game/player/tPlayer.hpp"

#include "engine/script/tScriptClass.hpp"

namespace Gav::PlayerScript
{
using tPlayerClass = Ekr::tScriptClass<tPlayer, Ekr::tScriptNoConstructor<tPlayer>>;

void fAddMembers(tPlayerClass& player);
} // namespace Gav::PlayerScript
