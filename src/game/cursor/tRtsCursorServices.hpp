#pragma once

// The strategy cameras' cursors as the game makes them: a cursor logic on an entity of its own
// below the scene's root, handed to the player when the camera asks. The application installs
// them; a test may install them over a scene of its own.

namespace Ekr
{
class tSceneGraph;
}

namespace Gav
{
// Installs the services over the scene (null: the application's scene graph) unless others are
// installed.
void fInstallRtsCursorServices(Ekr::tSceneGraph* scene = nullptr) noexcept;
} // namespace Gav
