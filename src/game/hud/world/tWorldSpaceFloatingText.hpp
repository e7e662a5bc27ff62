#pragma once

// A short text that pops up at a point of the world (points earned, rewards) and either rises
// and fades or flies towards the camera of its first user. It pops in over the first third of a
// second, fades in at rate 4 once its text is set, shrinks after 80 % of its lifetime, fades out
// at rate 2 after it and then deletes itself; with a lifetime of 0 or less it never fades out or
// deletes by itself. The dev variable TrailerControls_RenderableCanvas_World2ScreenSpaceText_
// Floating_Show decides alone, every frame, whether its texts show. Main thread only.

#include "game/hud/world/tWorldToScreenSpaceText.hpp"

namespace Gav
{
class tWorldSpaceFloatingText : public Ekr::tWorldToScreenSpaceText
{
public:
    // One text for the user, or one per user of the list, in the font of that index and the
    // HUD layer "hover" + the user's viewport index; the flight aims at the first user's camera.
    tWorldSpaceFloatingText(Ekr::tUser* user, Ekr::s32 fontIndex, Ekr::f32 drift);
    tWorldSpaceFloatingText(const tUserList& users, Ekr::s32 fontIndex, Ekr::f32 drift);

    void fPreRenderST(Ekr::f32 dt) override { fUpdate(dt); }
    // Pause leaves the pre-render run list, its end joins it again.
    void fOnPause(Ekr::u32 pauseMask) override;
    void fUpdate(Ekr::f32 dt);

    void fSetColor(Ekr::f32 r, Ekr::f32 g, Ekr::f32 b, Ekr::f32 a);
    void fSetText(const char* text);
    void fSetLocText(const Ekr::tLocalizedString& text);
    // The flight starts one second later.
    void fFlyToHud() noexcept { mFlyTime = -1.0f; }
    void fFadeIn() noexcept { mAlphaRate = 4.0f; }
    void fFadeOut() noexcept { mAlphaRate = -2.0f; }

    Ekr::f32 mRiseSpeed;
    Ekr::f32 mLifetime = 3.0f;
    Ekr::f32 mAge = 0.0f;
    Ekr::f32 mAlphaRate = 0.0f;
    Ekr::f32 mScale = 1.0f;
    Ekr::s32 mFadeAtEnd = 1;
    Ekr::f32 mFlyTime = -1e10f;
    Ekr::f32 mSize = 0.0f;
    Ekr::f32 mDrift;
    // Drawn over other texts by this much (a statistic's bonus text by its priority).
    Ekr::f32 mDepthBias = 0.0f;

    // Script class "WorldSpaceFloatingText" of the root table, derived from
    // "WorldToScreenSpaceText".
    static void fExportScriptInterface(Ekr::tScriptVm& vm);

protected:
    // A text with a larger bias is drawn over one with a smaller.
    Ekr::f32 fTextDepth() const override { return -mDepthBias; }

private:
    void fAddTextFor(Ekr::tUser* user, Ekr::s32 fontIndex);

    Ekr::tRefCounterPtr<Ekr::tUser> mUser;
};
using tWorldSpaceFloatingTextPtr = Ekr::tRefCounterPtr<tWorldSpaceFloatingText>;
} // namespace Gav
