#pragma once

// Playing named effects on entities. The application installs the player that spawns them (the
// game's named effects); without one, the names registered here are the effects there are, and
// each effect started is recorded (entity, name, placement) for whoever drives the effects to
// pick up. A name that names no effect plays nothing. Main thread.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"

namespace Ekr::Effects
{
struct tEffectParams
{
    // The world placement to start at; the entity's own without one.
    bool mHasTransform = false;
    Math::tMat3f mTransform = Math::tMat3f::cIdentity;
};

struct tEffectPlay
{
    tEntityWeakPtr mEntity;
    tStringPtr mName;
    tEffectParams mParams;
};

// Starts the named effect on the entity; false when the name names no effect it knows.
using tPlayer = bool (*)(tEntity& entity, const tStringPtr& name, const tEffectParams& params);
// Null goes back to the registered names.
void fSetPlayer(tPlayer player) noexcept;

// Makes the name one the effects system plays while no player is installed; the empty name
// never is.
void fRegisterEffect(const tStringPtr& name);
void fClearRegisteredEffects();
bool fIsEffect(const tStringPtr& name);

// Starts the named effect attached to the entity; false (nothing played) for a name that names
// no effect.
bool fPlayEffect(tEntity& entity, const tStringPtr& name, const tEffectParams& params = tEffectParams());

// The effects started without a player since the list was last cleared, in order.
const tGrowableArray<tEffectPlay>& fPlays();
void fClearPlays();
} // namespace Ekr::Effects
