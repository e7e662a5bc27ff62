#pragma once

// What the end-of-match menu asks of the game: the record of the level being played, its local
// players and the moves away from the level. The application provides them; without it there
// is no level being played, so the menu's actions do nothing.

#include "game/services/tService.hpp"

#include <functional>

namespace Gav
{
class tPlayer;
class tLevelLoadInfo;

class tEndGameServices : public tService<tEndGameServices>
{
public:
    virtual ~tEndGameServices() = default;

    // The record of the level being played; null without a game to play one.
    virtual const tLevelLoadInfo* fCurrentLevel() const { return nullptr; }
    // Each local player, in the order of the players.
    virtual void fForEachLocalPlayer(const std::function<void(tPlayer&)>& /*visit*/) {}
    // The running level's logic hears that the player leaves.
    virtual void fRequestLevelExit() {}
    // The network manager leaves the match's session for the front end; false when it has none
    // to leave.
    virtual bool fLeaveSessionToFrontEnd() { return false; }
    virtual void fLoadFrontEnd() {}
    virtual void fReloadCurrentLevel() {}
    // The campaign level the current one unlocks.
    virtual void fLoadNextCampaignLevel() {}
    // Whether the current level's table has a level after it for the match's players, and
    // that level started.
    virtual bool fHasNextLevel() const { return false; }
    virtual void fPlayNextLevel() {}
};
} // namespace Gav
