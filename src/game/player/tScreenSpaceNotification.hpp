#pragma once

// The screen-space notification of a player: texts a player's scripts spawn in the world also
// show on the player's screen while the notification is visible. Hiding it clears what it shows.

#include "game/player/tHudElement.hpp"

#include "engine/math/tVector.hpp"

#include <string>

namespace Ekr
{
class tScriptVm;
}

namespace Gav::Gui
{
class tScreenSpaceNotification : public tHudElement
{
public:
    // Entry 26 of the application's HUD script table.
    static constexpr Ekr::u32 cHudScriptSlot = 26;
    static constexpr const char* cScriptName = "ScreenSpaceNotification";

    tScreenSpaceNotification(const Ekr::tResourcePtr& script, Ekr::tUser* user);
    // The script class in "Gui": script cannot make one, it is handed the element.
    static void fExportScriptInterface(Ekr::tScriptVm& vm);

    // Visible: the canvas shows; hidden: it does not and "Clear"() empties it.
    void fSetVisible(bool visible);
    bool fVisible() const noexcept { return mVisible != 0; }
    // "SpawnText"(text, colour) while visible; nothing while hidden.
    void fSpawnText(const std::string& text, const Ekr::Math::tVec4f& colour);

private:
    Ekr::u32 mVisible = 1;
};
using tScreenSpaceNotificationPtr = Ekr::tRefCounterPtr<tScreenSpaceNotification>;
} // namespace Gav::Gui
