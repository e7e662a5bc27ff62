#pragma once

// The game's side of the engine's game effects: the effects and map tables it loaded, the
// surface names its variation tables use (the SURFACE_TYPE values), the logic event an effect
// hands its target (GAME_EVENT_GAME_EFFECT) and the key-frame event type that plays effects.

#include "engine/base/core/Types.hpp"
#include "engine/resource/depot/tResource.hpp"

namespace Gav
{
// The key-frame events of this type name the effect they play.
constexpr Ekr::u32 cKeyFrameEventEffect = 1;

// Binds the two tables (the map may be null) and preloads every effect with the perma switch on.
void fSetupGameEffects(const Ekr::tResourcePtr& effects, const Ekr::tResourcePtr& effectsMap);
} // namespace Gav
