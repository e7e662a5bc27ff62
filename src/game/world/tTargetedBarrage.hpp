#pragma once

// Aimed barrages (script classes "TargetedArtilleryBarrage" and "TargetedWaveLaunchBarrage"):
// when one begins, the player leaves the unit it controls and an overview camera takes over;
// the player points at a spot and confirms with the camera profile's select action, which sets
// the target there, launches the strike or wave and tells the other machines (action 9 on the
// player's action node). Running out of aiming time, or a reset, ends the aiming without a
// target and returns the player to the unit it left when that unit still lives. A remote
// player's barrage never aims here: it waits for the target its owner's machine sends.
// Main thread only.

#include "game/world/tArtilleryBarrage.hpp"
#include "game/world/tWaveLaunchBarrage.hpp"

#include "engine/base/core/tRefCounter.hpp"

namespace Ekr
{
class tEntity;
class tScriptVm;
} // namespace Ekr

namespace Gav
{
class tRTSCamera;
class tUnitLogic;

template <typename tParent>
class tTargetedBarrageOf : public tParent
{
public:
    // Out of line, where the camera's type is complete.
    tTargetedBarrageOf();
    // A copy takes the tuning, not the aiming in progress.
    tTargetedBarrageOf(const tTargetedBarrageOf& other);
    ~tTargetedBarrageOf() override;

    void fBegin(tPlayer* player) override;
    void fReset(tPlayer* player) override;
    Ekr::f32 fUpdate(tPlayer* player, Ekr::f32 dt) override;
    bool fIsUsable() override;
    void fSetTarget(const Ekr::Math::tMat3f& target) override;
    void fReadEffectRow(const Ekr::lip::tDataTable& effects, Ekr::s32 row) override;

    // Starts the aiming (on, neither aiming nor targeted yet) or stops it (while aiming, either
    // way); otherwise nothing.
    virtual void fSetTargeting(bool on);

    bool fIsTargeting() const noexcept { return mTargeting != 0; }
    bool fHasTarget() const noexcept { return mTargetSet != 0; }
    tRTSCamera* fCamera() const noexcept { return mCamera; }

    Ekr::f32 mTargetingDuration = 30.0f;
    Ekr::u8 mTargetSet = 0;
    Ekr::u8 mTargeting = 0;
    Ekr::f32 mTargetingElapsed = 0.0f;
    tPlayer* mPlayer = nullptr;

protected:
    // The camera has taken over from the view before it, and the player confirmed this frame.
    virtual bool fCameraTookOver() const;
    virtual bool fConfirmed(tPlayer& player) const;
    // Looking along the camera's view, with up (0, 1, 0), at its target point.
    Ekr::Math::tMat3f fAimTransform() const;

private:
    void fStartTargeting();
    void fStopTargeting();

    tRTSCamera* mCamera = nullptr;
    Ekr::tRefCounterPtr<tRTSCamera> mCameraRef;
    Ekr::tRefCounterPtr<Ekr::tEntity> mUnitEntity;
    Ekr::tLogic* mUnitLogic = nullptr;
};

class tTargetedArtilleryBarrage final : public tTargetedBarrageOf<tArtilleryBarrage>
{
public:
    using tTargetedBarrageOf::tTargetedBarrageOf;
};

// The aimed wave is the wave barrage whose units the player may drive, as the table's untargeted
// wave kind is.
class tTargetedWaveLaunchBarrage final : public tTargetedBarrageOf<tUsableWaveLaunchBarrage>
{
public:
    using tTargetedBarrageOf::tTargetedBarrageOf;
};

// "TargetedArtilleryBarrage" (base "ArtilleryBarrage") and "TargetedWaveLaunchBarrage" (base
// "UsableWaveLaunchBarrage"), each with "SetTargeting" and its aiming state.
void fExportTargetedBarrages(Ekr::tScriptVm& vm);
} // namespace Gav
