#pragma once

// The application as its players see it: the game mode of the current level, the other local
// players and the primary player.

namespace Gav
{
class tGameApp;

// Makes the application the players' host, in place of any other.
void fInstallPlayerHost(tGameApp& app);
// Removes the application's host; another application's stays.
void fRemovePlayerHost(const tGameApp& app);
} // namespace Gav
