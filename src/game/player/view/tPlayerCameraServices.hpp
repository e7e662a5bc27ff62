#pragma once

// The cameras' services as the player gives them: its controller's camera set, its audio
// source and flags, the current level's camera boxes, the ground the level tagged for cameras,
// and the scene graph's run-list workers for the ground-ray job. The player's camera pushes
// install it unless another is installed.

#include "game/camera/tCameraServices.hpp"

namespace Gav
{
class tPlayerCameraServices final : public tCameraServices
{
public:
    static tPlayerCameraServices& fInstance() noexcept;

    bool fScenePaused() override;
    bool fReadInput(tPlayer* player, tRTSCameraInput& input) override;
    void fPostSound(tPlayer* player, Ekr::u32 event) override;
    void fSetAudioParam(tPlayer* player, Ekr::u32 id, Ekr::f32 value) override;
    Ekr::f32 fRTSFieldOfView(tPlayer* player) override;
    Ekr::tUser* fLocalUser(tPlayer* player) override;
    bool fLeavePressed(tPlayer* player) override;
    // The aim stick of the controller's first input set; still for a player of another machine.
    Ekr::Math::tVec2f fAimStick(tPlayer* player) override;
    // The controller's aim stick of binding row 2, which carries the player's turret inversion;
    // still for a player of another machine.
    Ekr::Math::tVec2f fTurretAimStick(tPlayer* player) override;
    // Game action 36 held on binding row 2 of the controller.
    bool fAimHeld(tPlayer* player) override;
    // The player's switching-by-quick-switch state.
    bool fQuickSwitching(tPlayer* player) override;
    void fClearQuickSwitching(tPlayer* player) override;
    bool fLockedInUnit(tPlayer* player) override;
    void fSetRtsCursorMode(tPlayer* player, bool on) override;
    bool fMutesCameraSounds(tPlayer* player) override;
    bool fQuickSwitchDisabled(tPlayer* player) override;
    bool fControlsUnit(tPlayer* player) override;
    Ekr::tEntity* fCameraBox(tPlayer* player, bool bombDropper) override;
    void fOverviewChanged(tPlayer* player, bool on) override;
    void fSetLevelViewer(tPlayer* player, bool on) override;
    // The HUD's "BombDropOverlay" of the script for the player's user, shown with the player.
    tCameraOverlayPtr fMakeDropOverlay(tPlayer* player, const Ekr::tFilePathPtr& script) override;
    void fShowInGameHud(tPlayer* player, bool shown) override;
    // Only reads the scene graph's spatial sets, so the workers may call it at once.
    bool fGroundHeight(const Ekr::Math::tVec3f& point, bool eye, Ekr::f32& height) override;
    void fRunParallel(void* data, Ekr::u32 (*fn)(void*, Ekr::u32), Ekr::u32 count) override;
};
} // namespace Gav
