#pragma once

// Playing named effects on entities, in its least form: the names the effects system knows are
// registered, and each effect started is recorded (entity, name, placement) for whoever drives
// the effects to pick up. A name that names no effect plays nothing. Main thread.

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

// Makes the name one the effects system plays; the empty name never is.
void fRegisterEffect(const tStringPtr& name);
void fClearRegisteredEffects();
bool fIsEffect(const tStringPtr& name);

// Starts the named effect attached to the entity; false (nothing played) for a name that names
// no effect.
bool fPlayEffect(tEntity& entity, const tStringPtr& name, const tEffectParams& params = tEffectParams());

// The effects started since the list was last cleared, in order.
const tGrowableArray<tEffectPlay>& fPlays();
void fClearPlays();
} // namespace Ekr::Effects
