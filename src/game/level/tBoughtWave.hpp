#pragma once

// An offensive wave a player bought in a round of versus play, as the level takes it: on the
// buyer's machine after the payment, and on the others when the buyer's machine says so.

#include "engine/base/core/Types.hpp"

namespace Gav
{
class tLevelLogic;
class tLevelServices;
class tPlayer;
class tWaveDesc;

// The buyer's list index when the player has a wave-list entry of the wave's list and the wave
// has a unit, with that entry's three per-round increments; -1 otherwise.
Ekr::s32 fBoughtWaveBuyer(tLevelServices& host, const tWaveDesc& wave, const tPlayer* player,
                          Ekr::f32 (&increments)[3]);
// The wave's units scaled for the level's round by the increments, and the wave given to the
// versus wave manager in the buyer's slot of its team. With show, every local player of the
// buyer's team other than the buyer gets the wave's icon among the team's units, or the buyer
// itself when it has no team mate.
void fGiveBoughtWave(tLevelLogic& level, tWaveDesc& wave, Ekr::u32 buyer, const Ekr::f32 (&increments)[3],
                     bool show);
} // namespace Gav
