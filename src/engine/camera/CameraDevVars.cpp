// The lens angle that may replace every camera's own; the cameras do not read it yet. It is in
// the debug menu and takes option-file values like any other.

#include "engine/base/devvars/tDevVar.hpp"

namespace Ekr::CameraDevVars
{
namespace
{
tDevVarBool gLensUseFov("Cameras_Lens_UseFov", false);
tDevVarFloat gLensFov("Cameras_Lens_Fov", 0.7853982f, 0.001f, 3.1405928f, 3);
} // namespace
} // namespace Ekr::CameraDevVars
