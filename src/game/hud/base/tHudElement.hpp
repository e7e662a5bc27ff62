#pragma once

// The base of the HUD elements a player owns: a script-built canvas (its script file is one
// entry of the application's HUD script table) for the player's user, whose native operations
// each call one script method of the canvas by name. An element without a canvas (no script,
// no creation function, none returned) keeps working and its calls reach nothing. Each element
// keeps the calls it made, in order (the latest ones only), with their arguments as text, for
// the HUD and its tests. Main thread only.

#include "game/hud/base/HudCallText.hpp"
#include "game/level/services/tLevelOutlets.hpp"

#include "engine/base/core/Types.hpp"
#include "engine/ui/canvas/tScriptObjectPtr.hpp"
#include "engine/user/tUser.hpp"

#include <string>
#include <vector>

namespace Gav::Gui
{
class tHudElement : public Ekr::tScriptObjectPtr
{
public:
    tHudElement(const Ekr::tResourcePtr& script, Ekr::tUser* user)
        : Ekr::tScriptObjectPtr(script), mUser(user)
    {
    }

    Ekr::tUser* fUser() const noexcept { return mUser.fGetRawPtr(); }
    // The calls as "Name(a,b)".
    const std::vector<std::string>& fCalls() const noexcept { return mCalls; }
    // The canvas's hidden flag; false without a canvas.
    void fSetCanvasHidden(bool hidden)
    {
        if (Ekr::Gui::tCanvas* const canvas = mCanvas.fNative())
        {
            canvas->fSetInvisible(hidden);
        }
    }

    // Moves the canvas, and its script's layout with it, to a point of the HUD's 1280 x 720 units
    // (its depth kept); nothing without a canvas.
    void fSetCanvasPosition(Ekr::f32 x, Ekr::f32 y)
    {
        if (Ekr::Gui::tCanvas* const canvas = mCanvas.fNative())
        {
            canvas->fSetPosition(Ekr::Math::tVec3f(x, y, canvas->fPosition().z));
        }
    }

    // For a script laid out about the centre of the HUD's 1280 x 720 units (a prompt, a notice):
    // moves the canvas so that centre falls on the view's centre (in split screen, its half's);
    // nothing for a view without area (a user without a viewport).
    void fCentreCanvasInView(const Ekr::Math::tRect& view)
    {
        if (view.mRight > view.mLeft && view.mBottom > view.mTop)
        {
            fSetCanvasPosition(0.5f * (view.mLeft + view.mRight) - 640.0f,
                               0.5f * (view.mTop + view.mBottom) - 360.0f);
        }
    }

protected:
    // Calls the canvas's method, when it has one, and keeps the call either way.
    template <typename... tArgs>
    void fForward(const char* name, const tArgs&... args)
    {
        fKeepCall(name, args...);
        fCallMethod(name, args...);
    }
    // The same for a method whose answer is read as an integer (0 without one).
    template <typename... tArgs>
    Ekr::s32 fForwardInt(const char* name, const tArgs&... args)
    {
        fKeepCall(name, args...);
        return fCallMethodInt(name, args...);
    }
    template <typename... tArgs>
    void fKeepCall(const char* name, const tArgs&... args)
    {
        std::string call = name;
        call += '(';
        bool first = true;
        ((call += (first ? "" : ","), call += fHudArgumentText(args), first = false), ...);
        call += ')';
        fRecordCall(mCalls, std::move(call));
    }

private:
    Ekr::tRefCounterPtr<Ekr::tUser> mUser;
    std::vector<std::string> mCalls;
};
} // namespace Gav::Gui
