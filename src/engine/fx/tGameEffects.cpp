#include "engine/fx/tGameEffects.hpp"

namespace Ekr
{
tGameEffects& tGameEffects::fInstance()
{
    // Never destroyed: the engine may tick it until the process ends.
    static auto* instance = new tGameEffects;
    return *instance;
}
} // namespace Ekr
