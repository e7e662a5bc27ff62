#pragma once

// A logic that holds every effect system of its entity's tree as one group (script class
// "PausedFx" of namespace "Effects"). When it spawns it gathers the systems of its owner and of
// all the owner's descendants, pausing each and marking it collected, so that a system that
// becomes removable stays in the scene while the group holds it; script pauses or resumes and
// resets the whole group; when the logic is deleted it resumes its systems, lets them finish
// and lets go of them. Systems added to the tree after the spawn are not part of the group.

#include "engine/fx/tFxSystemList.hpp"
#include "engine/scene/world/tLogic.hpp"

namespace Ekr::Effects
{
class tPausedFx : public tLogic
{
public:
    static const tLogicClassToken cClassToken;

    tLogic* fQueryDerived(const tLogicClassToken& token) override;
    void fOnSpawn() override;
    void fOnDelete() override;

    // True pauses every system of the group, false resumes them; they stay collected.
    void fPause(bool paused) { mSystems.fPauseAll(paused); }
    void fReset() { mSystems.fResetAll(); }

    const tFxSystemList& fSystems() const noexcept { return mSystems; }

private:
    tFxSystemList mSystems;
};
} // namespace Ekr::Effects
