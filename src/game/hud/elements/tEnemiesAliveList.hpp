#pragma once

// A count of the enemies left, for one key (a unit kind): counts for another key pass it by.

#include "game/hud/base/tHudElement.hpp"

namespace Gav::Gui
{
class tEnemiesAliveList : public tHudElement
{
public:
    static constexpr Ekr::u32 cHudScriptSlot = 10;
    static constexpr const char* cScriptName = "EnemiesAliveList";

    tEnemiesAliveList(const Ekr::tResourcePtr& script, Ekr::tUser* user, const Ekr::tStringPtr& key);
    static void fExportScriptInterface(Ekr::tScriptVm& vm);

    void fShow(bool show) { show ? fForward("FadeIn") : fForward("FadeOut"); }
    // "SetCount"(text, key, count) when the key is this list's.
    void fSetCount(const Ekr::tStringPtr& text, const Ekr::tStringPtr& key, Ekr::s32 count)
    {
        if (key == mKey)
        {
            fForward("SetCount", text, key, count);
        }
    }

private:
    Ekr::tStringPtr mKey;
};
using tEnemiesAliveListPtr = Ekr::tRefCounterPtr<tEnemiesAliveList>;
} // namespace Gav::Gui
