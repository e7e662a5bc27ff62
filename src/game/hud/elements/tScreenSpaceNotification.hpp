#pragma once

// The screen-space notification of a player: texts a player's scripts spawn in the world also
// show on the player's screen while the notification is visible; texts spawned while it is
// hidden are dropped, and hiding it clears what it shows. The player makes it as the level
// spawns; the shell camera hides it while it runs.

#include "game/hud/base/tHudElement.hpp"

#include "engine/math/tVector.hpp"

#include <cstddef>
#include <string>
#include <vector>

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

    // What the line shows: the latest texts spawned since it was last hidden.
    struct tText
    {
        std::string mText;
        Ekr::Math::tVec4f mColour{1.0f, 1.0f, 1.0f, 1.0f};
    };
    static constexpr std::size_t cKeptTexts = 16;
    const std::vector<tText>& fTexts() const noexcept { return mTexts; }

private:
    Ekr::u32 mVisible = 1;
    std::vector<tText> mTexts;
};
using tScreenSpaceNotificationPtr = Ekr::tRefCounterPtr<tScreenSpaceNotification>;
} // namespace Gav::Gui
