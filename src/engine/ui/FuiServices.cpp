#include "engine/ui/FuiServices.hpp"

#include "engine/base/devvars/tDevVar.hpp"

namespace Ekr
{
namespace
{
tDevVarBool gShowPerfmon("Fui_ShowPerfmon", false);
tDevVarBool gIgnoreInputForPerfmon("Fui_IgnoreInputForPerfmon", false);
tDevVarBool gGroupRendering("Fui_GroupRendering", false);
tDevVarBool gInternetDoForce("Internet_Available_DoForce", false);
tDevVarBool gInternetForcedValue("Internet_Available_ForeValue", true);
} // namespace

bool fPerfmonHoldsInput() noexcept
{
    return gShowPerfmon && gIgnoreInputForPerfmon;
}

bool fFuiGroupRendering() noexcept
{
    return gGroupRendering;
}

bool fIsInternetAvailable() noexcept
{
    return gInternetDoForce ? static_cast<bool>(gInternetForcedValue) : true;
}
} // namespace Ekr
