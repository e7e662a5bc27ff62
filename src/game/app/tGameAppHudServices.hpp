#pragma once

// The application as the HUD's world-space elements see it: its UI script table, its HUD
// layers, the users of its local players on a team and the game mode of the current level.

namespace Gav
{
class tGameApp;

// Makes the application the HUD's services, in place of any other.
void fInstallHudServices(tGameApp& app);
// Removes the application's services; another application's stay.
void fRemoveHudServices(const tGameApp& app);
} // namespace Gav
