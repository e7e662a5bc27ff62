#pragma once

// The narrow-phase object a broad-phase pair holds. This root class finds no contacts: pairs
// whose shapes may not collide (their filters fail, or their kinds have no agent of their own,
// such as two rays) keep one so that they are not asked again. The agents that find contacts
// derive from it (the physics agents folder); the world makes them through the kind-pair table.
//
// Agents are counted without locks and made, refreshed and released on the thread that steps
// the world; only `fCollide` may run on a worker, each agent on one worker at a time.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/core/Types.hpp"

namespace Ekr
{
class tPersistentContactManifold;

class tCollisionAgent : public tRefCounter
{
public:
    // Moving: either shape of the pair carries the moving flag, so the agent is refreshed every
    // step.
    explicit tCollisionAgent(bool moving) noexcept : mMoving(moving ? 1 : 0) {}

    // Finds this step's contacts; writes only the agent's own state. The step is not used.
    virtual void fCollide(f32 step);
    // Hands the contacts found to the pair's manifold. The step is not used.
    virtual void fAddContacts(f32 step);
    // Rebuilds what the agent made from its shapes' geometry.
    virtual void fRefreshShapes();
    // The manifold the agent hands its contacts to; null for an agent that finds none.
    virtual tPersistentContactManifold* fContactManifold() const noexcept { return nullptr; }

    bool fIsMoving() const noexcept { return mMoving != 0; }

private:
    s32 mMoving;
};
} // namespace Ekr
