#include "engine/audio/tAudioSystem.hpp"

namespace Ekr
{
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
