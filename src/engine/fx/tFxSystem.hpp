#pragma once

// The effect-system entity: one playing effect, the parent of the particle systems, mesh
// systems, attractors and lights its file spawns and of any effect systems placed below it.
// Script class "FxSystem" of namespace "Effects".
//
// Here it keeps the flags that groups and scripts change (alive, removable, loop, paused, the
// collected marker of a group holding it, finishing) and hands pause, reset and finish-up down
// to the effect systems below it. At its update on the main thread a removable system that no
// group holds deletes its entity.

#include "engine/scene/world/tEntity.hpp"

namespace Ekr
{
class tScriptVm;
}

namespace Ekr::Effects
{
class tFxSystem : public tEntity
{
public:
    static const tLogicClassToken cClassToken;

    tLogic* fQueryDerived(const tLogicClassToken& token) override;
    void fOnSpawn() override;
    void fMoveST(f32 step) override { fUpdate(step); }

    // Stores the flag and passes it on.
    void fPause(bool paused);
    // Alive again, from the start, with what it spawned.
    void fReset();
    // Stops looping and winds down with what it spawned: no longer alive, finishing.
    void fFinishUp();
    // The update: a removable system whose collected marker is clear deletes its entity.
    void fUpdate(f32 step);

    bool fAlive() const noexcept { return mAlive; }
    bool fRemoveable() const noexcept { return mRemoveable; }
    void fSetRemoveable(bool removeable) noexcept { mRemoveable = removeable; }
    bool fLoop() const noexcept { return mLoop; }
    void fSetLoop(bool loop) noexcept { mLoop = loop; }
    bool fPaused() const noexcept { return mPaused; }
    bool fFinishing() const noexcept { return mFinishing; }
    bool fCollected() const noexcept { return mCollected; }
    void fSetCollected(bool collected) noexcept { mCollected = collected; }
    // Seconds played since the start or the last reset.
    f32 fTime() const noexcept { return mTime; }

    // "FxSystem" and "PausedFx" in namespace "Effects".
    static void fExportScriptInterface(tScriptVm& vm);
    static void fRegisterScriptExporter() noexcept;

private:
    // Each effect system directly below, each with what is below it.
    template <typename tVisit>
    void fForEachChildSystem(tVisit&& visit);

    f32 mTime = 0.0f;
    bool mAlive = true;
    bool mRemoveable = false;
    bool mLoop = false;
    bool mPaused = false;
    bool mCollected = false;
    bool mFinishing = false;
};
} // namespace Ekr::Effects
