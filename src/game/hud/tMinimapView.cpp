#include "game/hud/tMinimapView.hpp"

#include "engine/base/devvars/tDevVar.hpp"

namespace Gav::Gui
{
namespace
{
Ekr::tDevVarBool gMinimapEnabled("Debug_Minimap_Enable", false);
} // namespace

bool tMinimapView::fEnabled() noexcept
{
    return gMinimapEnabled;
}
} // namespace Gav::Gui
