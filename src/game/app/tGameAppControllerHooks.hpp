#pragma once

// What the players' game controllers ask of the application: which player is the primary one,
// where a player stands in the player list, the screen's size, where the controls changed
// notice goes, the data tree's default bindings and the user settings folder.

namespace Gav
{
class tGameApp;

// Makes the application the controllers' host; removing it puts back the recording hooks.
void fInstallControllerHooks(tGameApp& app);
void fRemoveControllerHooks(const tGameApp& app);
} // namespace Gav
