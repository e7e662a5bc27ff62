#include "game/effects/GameEffectsSetup.hpp"

#include "game/flags/GameFlags.hpp"

#include "engine/fx/tGameEffects.hpp"

namespace Gav
{
namespace
{
constexpr Ekr::u32 cSurfaceCount = 26;

const Ekr::tStringPtr& fSurfaceName(Ekr::u32 index) noexcept
{
    return SURFACE_TYPEEnumToValueString(index);
}
Ekr::s32 fSurfaceIndex(const Ekr::tStringPtr& name) noexcept
{
    return SURFACE_TYPEValueStringToEnum(name);
}
} // namespace

void fSetupGameEffects(const Ekr::tResourcePtr& effects, const Ekr::tResourcePtr& effectsMap)
{
    Ekr::tGameEffects& instance = Ekr::tGameEffects::fInstance();
    instance.fSetup(effects, effectsMap, {cSurfaceCount, &fSurfaceIndex, &fSurfaceName},
                    static_cast<Ekr::u32>(GAME_EVENT_GAME_EFFECT), cKeyFrameEventEffect);
    instance.fPreloadAll();
}
} // namespace Gav
