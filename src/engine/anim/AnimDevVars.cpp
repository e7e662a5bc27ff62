// Animation dev variables that nothing reads yet: the isolated bone proxies and the switch
// that silences the missing-animation assert. They are in the debug menu and take option-file
// values like any other.

#include "engine/base/devvars/tDevVar.hpp"

namespace Ekr::AnimDevVars
{
namespace
{
tDevVarBool gDisableMissingAnimAssert("Hack_DisableMissingAnimAssert", false);
tDevVarBool gBoneProxyIsolated("Perf_BoneProxyIsolated", false);
} // namespace
} // namespace Ekr::AnimDevVars
