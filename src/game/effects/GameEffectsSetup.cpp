/*
 * Keeps the references to the fixed effects in one static array and connects the engine's effects
 * to the game's tables and surface names. Set-up binds the tables, preloads and then creates the
 * fixed effects; shutdown empties those references before it shuts the engine's effects down.
 */
#include "game/effects/GameEffectsSetup.hpp"

#include "game/flags/GameFlags.hpp"

#include "engine/base/core/tNeverDestroyed.hpp"
#include "engine/fx/tGameEffects.hpp"

#include <array>

namespace Gav
{
namespace
{
// Handed to the engine together with the two conversions below; it is a literal, not taken from
// the enumeration.
constexpr Ekr::u32 cSurfaceCount = 26;

const Ekr::tStringPtr& fSurfaceName(Ekr::u32 index) noexcept
{
    return SURFACE_TYPEEnumToValueString(index);
}
Ekr::s32 fSurfaceIndex(const Ekr::tStringPtr& name) noexcept
{
    return SURFACE_TYPEValueStringToEnum(name);
}
using tFixedEffects = std::array<Ekr::tGameEffectRef, static_cast<size_t>(tFixedGameEffect::cCount)>;

// Never destroyed: nothing may release load lists after the depot behind them is gone.
tFixedEffects& fFixedEffects()
{
    // The names stand in the order of tFixedGameEffect, whose values index the array:
    // cDebrisFireTrail is 2 and finds the third name.
    static Ekr::tNeverDestroyed<tFixedEffects> effects{tFixedEffects{
        Ekr::tGameEffectRef(Ekr::tStringPtr("SoldierExploded")),
        Ekr::tGameEffectRef(Ekr::tStringPtr("AirWreckageFireTrail")),
        Ekr::tGameEffectRef(Ekr::tStringPtr("DebrisFireTrail")),
        Ekr::tGameEffectRef(Ekr::tStringPtr("toybox_goal_reached")),
    }};
    return effects.fGet();
}
// Made at start-up.
const tFixedEffects& gFixedEffectsAtStartUp = fFixedEffects();
} // namespace

const Ekr::tGameEffectRef& fFixedGameEffect(tFixedGameEffect effect) noexcept
{
    // The index is not checked, so cCount must not be passed.
    return fFixedEffects()[static_cast<size_t>(effect)];
}

void fCreateFixedGameEffects()
{
    for (Ekr::tGameEffectRef& effect : fFixedEffects())
    {
        effect.fCreate();
    }
}

void fShutdownGameEffects()
{
    for (Ekr::tGameEffectRef& effect : fFixedEffects())
    {
        // Assigning a fresh reference of the same name drops the load list but leaves the effect
        // ready to be created again.
        effect = Ekr::tGameEffectRef(effect.fName());
    }
    Ekr::tGameEffects::fInstance().fShutdown();
}

void fSetupGameEffects(const Ekr::tResourcePtr& effects, const Ekr::tResourcePtr& effectsMap)
{
    Ekr::tGameEffects& instance = Ekr::tGameEffects::fInstance();
    // The tables have to be bound first, as both the preload and the fixed effects look to them.
    instance.fSetup(effects, effectsMap, {cSurfaceCount, &fSurfaceIndex, &fSurfaceName},
                    static_cast<Ekr::u32>(GAME_EVENT_GAME_EFFECT), cKeyFrameEventEffect);
    instance.fPreloadAll();
    fCreateFixedGameEffects();
}
} // namespace Gav
