#include "engine/ui/canvas/CanvasDevVars.hpp"

namespace Ekr::CanvasDevVars
{
tDevVarBool gWorldToScreenSpaceTextShow("TrailerControls_RenderableCanvas_World2ScreenSpaceText_Show", true);

namespace
{
// The canvas's report of depths outside its range; nothing reads it yet. It is in the debug
// menu and takes option-file values like any other.
tDevVarBool gShowZRangeErrorSpam("Debug_Canvas_ShowZRangeErrorSpam", false);
} // namespace
} // namespace Ekr::CanvasDevVars
