/*
 * Narrows whatever list the virtual fPlayers() returns to one team, in the same order.
 */
#include "game/turret/tTurretServices.hpp"

#include "game/player/tPlayer.hpp"

#include <algorithm>

namespace Gav
{
std::vector<tPlayer*> tTurretServices::fTeamSeats(Ekr::s32 team)
{
    std::vector<tPlayer*> seats = fPlayers();
    // The null test must precede the fTeam() call.
    std::erase_if(seats,
                  [team](const tPlayer* player) { return player == nullptr || player->fTeam() != team; });
    return seats;
}
} // namespace Gav
