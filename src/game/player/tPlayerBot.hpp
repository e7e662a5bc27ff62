#pragma once

// Plays the building side of the game for a player that nobody signed in to: the player makes
// one at level start when it wants a bot and has no user, ticks it every frame and lets it go
// at level end. This form keeps its player and counts its frames; choosing and placing turrets
// and the hero bot come with the build sites.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"

#include <ostream>

namespace Gav
{
class tPlayer;

class tPlayerBot : public Ekr::tRefCounter
{
public:
    // The player holds the bot, so the bot does not hold the player.
    explicit tPlayerBot(tPlayer& player) noexcept : mPlayer(player) {}

    tPlayer& fPlayer() const noexcept { return mPlayer; }
    void fTick(Ekr::f32) noexcept { ++mTicks; }
    // The bot's part of the player's debug print: nothing.
    void fDebugText(std::ostream&) const {}
    Ekr::u32 fTicks() const noexcept { return mTicks; }

private:
    tPlayer& mPlayer;
    Ekr::u32 mTicks = 0;
};
using tPlayerBotPtr = Ekr::tRefCounterPtr<tPlayerBot>;
} // namespace Gav
