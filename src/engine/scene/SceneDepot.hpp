#pragma once

// The resource depot the scene reaches for scene files, their script files and the resources
// definitions reference. The application sets it at start-up and clears it at shutdown; tests
// set their own. Main thread only.

namespace Ekr
{
class tResourceDepot;

// Null while none is set: spawning from scene files then creates nothing.
tResourceDepot* fSceneDepot() noexcept;
void fSetSceneDepot(tResourceDepot* depot) noexcept;
} // namespace Ekr
