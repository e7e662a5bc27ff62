#pragma once

// The notice that an achievement can be bought, for a player; the script reads its player and
// index and is told to show it.

#include "game/hud/base/tHudElement.hpp"

namespace Gav::Gui
{
class tAchievementBuyNotification : public tHudElement
{
public:
    static constexpr const char* cScriptName = "AchievementBuyNotification";

    // The player as its script instance (the element keeps it), and the achievement's index.
    tAchievementBuyNotification(const Ekr::tResourcePtr& script, const Ekr::tScriptObject& player,
                                Ekr::s32 index);
    static void fExportScriptInterface(Ekr::tScriptVm& vm);

    void fShow(Ekr::s32 value) { fForward("Show", value); }
    const Ekr::tScriptObject& fPlayer() const noexcept { return mPlayer; }
    Ekr::s32 mIndex = 0;

private:
    Ekr::tScriptObject mPlayer;
};
using tAchievementBuyNotificationPtr = Ekr::tRefCounterPtr<tAchievementBuyNotification>;
} // namespace Gav::Gui
