#pragma once

// Fills the script VM's registration rows of the scene classes (logics, logic events,
// entities, the scene graph, scene-reference entities, proximities, AI data with the goal-driven logic,
// goals), so that every VM the engine opens binds them in the engine's order. Called once at start-up, before
// the VM registers.

namespace Ekr
{
class tScriptVm;

void fRegisterSceneScriptExporters() noexcept;
} // namespace Ekr
