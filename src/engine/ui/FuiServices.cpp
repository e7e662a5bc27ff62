#include "engine/ui/FuiServices.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/text/tEnumNames.hpp"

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

bool fFuiIgnoreInput() noexcept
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

const tEnumNames& fFuiErrorLevels() noexcept
{
    static const char* const cLevels[] = {"None", "Log", "Warning", "Assert"};
    static const tEnumNames levels("", cLevels, 4);
    return levels;
}
} // namespace Ekr
