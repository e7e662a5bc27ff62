// Effect and particle dev variables that nothing reads yet: the game-effect log and the
// particle systems' performance reports. They are in the debug menu and take option-file
// values like any other.

#include "engine/base/devvars/tDevVar.hpp"

#include <limits>

namespace Ekr::EffectDevVars
{
namespace
{
constexpr f32 cLargest = std::numeric_limits<f32>::max();

tDevVarBool gGameEffectsLog("Gameplay_GameEffects_Log", false);
tDevVarBool gPerfLogIfSlow("Particles_Perf_LogIfSlow", false);
tDevVarBool gPerfWarnIfGhost("Particles_Perf_WarnIfGhost", false);
tDevVarFloat gPerfLogIfSlowMsThresh("Particles_Perf_LogIfSlowMsThresh", 3.0f, 0.0f, cLargest, 3);
} // namespace
} // namespace Ekr::EffectDevVars
