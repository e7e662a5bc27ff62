#pragma once

// The focus prompt of a player: the script sets itself up for the user, then shows the prompt's
// text and hides it as the player's focus changes.

#include "game/hud/base/tHudElement.hpp"

namespace Ekr
{
class tScriptVm;
}

namespace Gav::Gui
{
class tFocalPrompt : public tHudElement
{
public:
    // Entry 27 of the application's HUD script table.
    static constexpr Ekr::u32 cHudScriptSlot = 27;
    static constexpr const char* cScriptName = "FocalPrompt";

    tFocalPrompt(const Ekr::tResourcePtr& script, Ekr::tUser* user);
    // The script class in "Gui": script cannot make one, it is handed the element.
    static void fExportScriptInterface(Ekr::tScriptVm& vm);
    // "Show"(text).
    void fShow(const Ekr::tStringPtr& text) { fForward("Show", text); }
    // "Hide"(value).
    void fHide(Ekr::s32 value) { fForward("Hide", value); }
};
using tFocalPromptPtr = Ekr::tRefCounterPtr<tFocalPrompt>;
} // namespace Gav::Gui
