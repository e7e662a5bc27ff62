// Resource dev variables that nothing reads yet: the hitch report of a blocking load, the
// load-time log, the default localisation region and the forced re-download of cloud files.
// They are in the debug menu and take option-file values like any other.

#include "engine/base/devvars/tDevVar.hpp"

#include <limits>

namespace Ekr::ResourceDevVars
{
namespace
{
constexpr f32 cLargest = std::numeric_limits<f32>::max();

tDevVarU32 gDefaultRegion("Localization_DefaultRegion", 0, 0, 4294967295u, 0);
tDevVarBool gResourcesBlockUntilLoadedHitchWarning("Debug_Resources_BlockUntilLoaded_HitchWarning", true);
tDevVarU32 gResourcesBlockUntilLoadedHitchThreshholdMS("Debug_Resources_BlockUntilLoaded_HitchThreshholdMS",
                                                       100, 0, 4294967295u, 0);
tDevVarBool gResourcesBlockUntilLoadedHitchBreakpoint("Debug_Resources_BlockUntilLoaded_HitchBreakpoint",
                                                      false);
tDevVarBool gTimeLog("Resources_Time_Log", false);
tDevVarFloat gTimeThreshMs("Resources_Time_ThreshMs", 1.0f, 0.0f, cLargest, 3);
tDevVarU32 gFileDownloaderForceRedownload("Network_FileDownloader_ForceRedownload", 0, 0, 4294967295u, 0);
} // namespace
} // namespace Ekr::ResourceDevVars
