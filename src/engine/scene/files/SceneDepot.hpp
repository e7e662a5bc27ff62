#pragma once

// The resource depot the scene reaches for scene files, their script files and the resources
// definitions reference. The application sets it at start-up and clears it at shutdown; tests
// set their own. Setting one also lets entities spawn scene files (`tEntity::fSpawnChild` and
// its kin), which the scene-file code carries out. Main thread only.

namespace Ekr
{
class tResourceDepot;

// Null while none is set: spawning from scene files then creates nothing.
tResourceDepot* fSceneDepot() noexcept;
void fSetSceneDepot(tResourceDepot* depot) noexcept;
} // namespace Ekr
