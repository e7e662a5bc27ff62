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
class tRTSCameraCursorServices;

// The services over the scene (null: the application's scene graph); one object, whose scene
// each call sets.
tRTSCameraCursorServices& fRtsCursorServices(Ekr::tSceneGraph* scene = nullptr) noexcept;
// The application's: the services over its scene graph unless others are installed.
void fInstallRtsCursorServices() noexcept;
} // namespace Gav
