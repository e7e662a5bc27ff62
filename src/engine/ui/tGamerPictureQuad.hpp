#pragma once

// A canvas frame that shows a player's gamer picture (script class "GamerPictureQuad" of
// namespace "Gui"): native code requests the picture of a player, and once the picture loader
// has it the frame shows it as a textured quad under itself, 32 x 32 for a small picture and
// 64 x 64 otherwise. On this platform no picture arrives, so the frame stays empty. Script can
// only take the picture away: its "SetTexture" accepts its arguments and does nothing. Main
// thread.

#include "engine/ui/canvas/tCanvas.hpp"
#include "engine/ui/tGamerPicture.hpp"

namespace Ekr
{
class tScriptVm;
} // namespace Ekr

namespace Ekr::Gui
{
class tGamerPictureQuad : public tCanvasFrame
{
public:
    enum ePictureState : s32
    {
        cPictureNone = 0,
        cPictureRequested = 1,
        cPictureShown = 2,
    };

    // Removes the shown picture and asks for the player's.
    void fRequestPicture(u32 localUser, u64 playerId, bool small);
    // Removes the picture and forgets the request.
    void fUnsetTexture();
    s32 fPictureState() const noexcept { return mState; }

    // While requested, shows the picture once it is ready; then the frame's own tick.
    void fOnTick(f32 seconds) override;

    // Derived from "CanvasFrame".
    static void fExportScriptInterface(tScriptVm& vm);

private:
    s32 mState = cPictureNone;
    tGamerPictureRequest mRequest;
};
} // namespace Ekr::Gui
