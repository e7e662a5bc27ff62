#pragma once

// The game's side of the engine's game effects: the effects and map tables it loaded, the
// surface names its variation tables use (the SURFACE_TYPE values), the logic event an effect
// hands its target (GAME_EVENT_GAME_EFFECT) and the key-frame event type that plays effects.

#include "engine/base/core/Types.hpp"
#include "engine/fx/tGameEffectRef.hpp"
#include "engine/resource/depot/tResource.hpp"

namespace Gav
{
// The key-frame events of this type name the effect they play.
constexpr Ekr::u32 cKeyFrameEventEffect = 1;

// Binds the two tables (the map may be null), preloads every effect with the perma switch on
// and creates the fixed effects.
void fSetupGameEffects(const Ekr::tResourcePtr& effects, const Ekr::tResourcePtr& effectsMap);

// The effects the game plays by fixed names (wrecks and debris on fire, a soldier blown apart,
// a unit reaching the toy box): handles made at start-up without loading anything; the set-up
// above creates them, so that their files load once the effects table is there and stay loaded.
enum class tFixedGameEffect : Ekr::u32
{
    cSoldierExploded,
    cAirWreckageFireTrail,
    cDebrisFireTrail,
    cToyboxGoalReached,
    cCount
};
const Ekr::tGameEffectRef& fFixedGameEffect(tFixedGameEffect effect) noexcept;
void fCreateFixedGameEffects();
// Leaves the game effects (players, tables) and lets the fixed effects' files go, keeping
// their names; before the application's depot goes.
void fShutdownGameEffects();
} // namespace Gav
