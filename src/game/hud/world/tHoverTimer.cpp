/*
 * Shows a countdown or a distance-scaled icon on script canvases made for the local users of one
 * team. The constructor makes the canvases and tells them the mode; after that the main state is
 * the time left, which fTick lowers and fFinished checks before it lets the fade begin. The fade
 * is an exchange with the scripts: one call starts it and later calls ask whether it has ended.
 */
#include "game/hud/world/tHoverTimer.hpp"

#include "game/hud/base/HudScriptClass.hpp"
#include "game/hud/base/tHudServices.hpp"

#include "engine/base/localisation/tLocMgr.hpp"
#include "engine/base/text/StringUtil.hpp"
#include "engine/scene/render/tViewport.hpp"

#include <algorithm>
#include <cmath>

namespace Gav::Gui
{
tHoverTimer::tHoverTimer(const Ekr::tStringPtr& textKey, Ekr::f32 duration, Ekr::s32 iconMode, Ekr::s32 team)
    : Ekr::Gui::tWorldSpaceControl(Ekr::tStringPtr("CanvasCreateControl")), mRemaining(duration),
      mDuration(duration), mLabel(Ekr::tLocMgr::fInstance().fLocString(textKey)), mIconMode(iconMode),
      mTeam(team), mTextKey(textKey)
{
    const tHudServices& hud = tHudServices::fGet();
    Ekr::Gui::tCanvasFrame* const layer = hud.fHudLayer(tHudServices::cInGameLayer);
    if (layer == nullptr)
    {
        // Leaves mEntries empty, which fFadeOutAndPoll takes as already faded, so the owner can
        // still drop the timer once its time is out.
        return;
    }
    fCreateControls(hud.fHudScript(cHudScriptSlot), hud.fLocalUsersOfTeam(team), *layer);
    for (const tEntry& entry : mEntries)
    {
        entry.mControl->fCallMethod("Setup", mIconMode);
        if (Ekr::Gui::tCanvas* const canvas = entry.mControl->fCanvas().fNative();
            canvas != nullptr && entry.mUser)
        {
            canvas->fSetScissorRect(entry.mUser->fComputeScissorRect());
            if (entry.mUser->fIsViewportVirtual())
            {
                canvas->fSetInvisible(true);
            }
        }
    }
}

void tHoverTimer::fTick(Ekr::f32 seconds)
{
    if (mRemaining > 0.0f)
    {
        // Stops at exactly 0: 0.25 left less a tick of 0.5 gives 0, not -0.25.
        mRemaining = std::max(mRemaining - seconds, 0.0f);
        if (mIconMode == 0)
        {
            // Works on a copy, because the seconds are joined onto it; joining onto mLabel would
            // add another number with each tick.
            Ekr::tLocalizedString text = mLabel;
            text.fJoinWithCString((Ekr::StringUtil::fFloatToString(mRemaining, 0) + "s").c_str());
            for (const tEntry& entry : mEntries)
            {
                entry.mControl->fCallMethod("SetText", text);
                if (Ekr::Gui::tCanvas* const canvas = entry.mControl->fCanvas().fNative();
                    canvas != nullptr && entry.mUser)
                {
                    canvas->fSetScissorRect(entry.mUser->fComputeScissorRect());
                }
            }
            return;
        }
    }
    else if (mIconMode == 0)
    {
        // Out of time in text mode nothing more is sent, so the text from the tick that reached 0
        // stays up. Icon mode goes on below and keeps scaling after its time is out.
        return;
    }
    const Ekr::Math::tVec3f position = fGetPosition();
    for (const tEntry& entry : mEntries)
    {
        if (!entry.mUser || entry.mUser->fViewport() == nullptr)
        {
            // Without a viewport there is no camera to measure from, so no new scale is sent.
            continue;
        }
        const Ekr::Math::tVec3f eye = entry.mUser->fViewport()->fRenderCamera().fEye();
        const Ekr::Math::tVec3f d(position.x - eye.x, position.y - eye.y, position.z - eye.z);
        const Ekr::f32 distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // Rises from 0 at 10 units to 1 at 250. At 130 units it is 120 / 240 = 0.5, and the scale
        // sent is 1 - 0.375 = 0.625.
        const Ekr::f32 s = std::clamp((distance - 10.0f) / 240.0f, 0.0f, 1.0f);
        entry.mControl->fCallMethod("ScaleIcon", 1.0f - 0.75f * s);
    }
}

bool tHoverTimer::fFadeOutAndPoll()
{
    if (mEntries.empty())
    {
        return true;
    }
    if (mFading == 0)
    {
        // Never set back, so "FadeOut" is sent only once in a timer's life.
        mFading = 1;
        fCallOnEach("FadeOut");
        return false;
    }
    for (const tEntry& entry : mEntries)
    {
        if (entry.mControl->fCallMethodTruth("FadedOut"))
        {
            // The first canvas to report the end settles it for all of them; they were told to
            // fade in the same call.
            return true;
        }
    }
    return false;
}

Ekr::tScriptObject tHoverTimer::fMakeElementInstance(HSQUIRRELVM vm)
{
    return Ekr::fMakeScriptInstance<tHoverTimer>(vm, this);
}

void tHoverTimer::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    vm.fNamespace("Gui").fBind("HoverTimer",
                               Ekr::tScriptDerivedClass<tHoverTimer, Ekr::Gui::tWorldSpaceControl,
                                                        Ekr::tScriptNoConstructor<tHoverTimer>>(vm.fVm())
                                   .fProp("IconMode", &tHoverTimer::fIconMode));
}
} // namespace Gav::Gui
