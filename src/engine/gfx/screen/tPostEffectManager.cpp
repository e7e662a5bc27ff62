#include "engine/gfx/screen/tPostEffectManager.hpp"

namespace Ekr::Gfx
{
const char* tPostEffectManager::fStageName(u32 stage) noexcept
{
    switch (stage)
    {
        case cPreLightingStage:
            return "cPreLightingSequence";
        case cPreAlphaStage:
            return "cPreAlphaSequence";
        case cPostAlphaStage:
            return "cPostAlphaSequence";
        default:
            return "Unknown";
    }
}
} // namespace Ekr::Gfx
