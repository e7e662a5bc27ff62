#include "engine/audio/tAudioSystem.hpp"

#include "engine/base/devvars/tDevVar.hpp"

namespace Ekr
{
namespace
{
tDevVarBool gAudioDisable("Debug_Audio_Disable", false);
} // namespace

bool tAudioSystem::fIsDisabled() noexcept
{
    return gAudioDisable;
}

tRefCounterPtr<tAudioSystem>& tAudioSystem::fInstance() noexcept
{
    // Never destroyed: nothing may release through it after it is gone.
    static auto* instance = new tRefCounterPtr<tAudioSystem>();
    return *instance;
}

tGameEffects& tGameEffects::fInstance()
{
    static auto* instance = new tGameEffects;
    return *instance;
}
} // namespace Ekr
