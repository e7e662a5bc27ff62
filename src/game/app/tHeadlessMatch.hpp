#pragma once

// What a run of the game that nobody watches reports of its match: a hash of the simulation's
// state once a second of the level's game time (when asked for), and at the match's end one
// result line on standard output, after which the game ends (with the development switch
// Debug_Headless_FramesAfterTheEnd, that many frames later, so that saved frames show the
// results screen).

#include "engine/base/core/Types.hpp"

#include <cstdint>
#include <string>

namespace Ekr
{
class tEntity;
}

namespace Gav
{
class tGameApp;
class tLevelLogic;
class tPlayer;

class tHeadlessMatch
{
public:
    explicit tHeadlessMatch(bool stateHashes) noexcept : mStateHashes(stateHashes) {}

    // Once a frame: the hash lines of the seconds the level's time has passed, then, once the
    // level's match has ended, the result line and the game's end.
    void fOnFrame(tGameApp& app);
    // While held, the match's end prints its result line but does not end the game yet.
    void fHoldExit(bool held) noexcept { mExitHeld = held; }

    // FNV-1a (64 bits) over the level's units in their registration order (position, hit
    // points, destroyed), the projectiles below the scene graph's root in tree order
    // (position), each player's money and the goal boxes' hit points.
    static std::uint64_t fStateHash(const tGameApp& app, const tLevelLogic& level);
    // "won" or "lost", then the score, the medal, the level's game time, the kills and the
    // hit points of the playing team's goal box, of the player the match is played for: the
    // bot's seat when there is one, else the first player.
    static std::string fResultLine(const tGameApp& app, tLevelLogic& level);
    // The seat the result is of; null without players.
    static tPlayer* fResultPlayer(const tGameApp& app) noexcept;

private:
    bool mStateHashes;
    bool mEnded = false;
    bool mExitHeld = false;
    bool mExited = false;
    // Frames run since the match's end.
    Ekr::s64 mFramesAfterTheEnd = 0;
    // The last whole second of level time hashed; -1 before the first.
    Ekr::s64 mLastSecond = -1;
    const tLevelLogic* mLevel = nullptr;
};
} // namespace Gav
