#pragma once

// The members of the script class "Player" that the player's own parts serve: team, money,
// tickets, statistics and cameras. The application binds the class and adds these.

#include "game/player/tPlayer.hpp"

#include "engine/script/tScriptClass.hpp"

namespace Ekr
{
class tScriptVm;
}

namespace Gav::PlayerScript
{
using tPlayerClass = Ekr::tScriptClass<tPlayer, Ekr::tScriptNoConstructor<tPlayer>>;

void fAddMembers(tPlayerClass& player);
// The script class "EarnedItemData" of what a player earned in a level: "Type", "Value" and
// "Deferred"; script makes its own and receives copies.
void fExportEarnedItemData(Ekr::tScriptVm& vm);
} // namespace Gav::PlayerScript
