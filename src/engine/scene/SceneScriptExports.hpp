#pragma once

// Fills the script VM's registration rows of the scene classes (logics, logic events,
// entities, AI data with the goal-driven logic, goals), so that every VM the engine opens
// binds them in the engine's order. Called once at start-up, before the VM registers.

namespace Ekr
{
void fRegisterSceneScriptExporters() noexcept;
} // namespace Ekr
