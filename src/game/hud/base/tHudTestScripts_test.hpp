#pragma once

// A fixture for the HUD's elements over real canvas scripts: a script file, compiled from text
// and loaded from a temporary data folder, whose creation functions return a frame that writes
// every method called on it, with its arguments, into the root table's "calls" list (floats
// with two decimals). The fixture answers the HUD's questions: entry 15 and the others are that
// script, and every HUD layer is one frame of its own.

#include "ContentDepot.hpp"
#include "game/hud/base/tHudServices.hpp"

#include "engine/base/debug/tLogCapture.hpp"
#include "engine/script/tScriptVm.hpp"
#include "engine/ui/canvas/tCanvas.hpp"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Gav::Gui::Testing
{
class tHudTestScripts : public Ekr::Testing::tContentDepot, public tHudServices
{
public:
    tHudTestScripts();
    ~tHudTestScripts() override;

    Ekr::tResourcePtr fHudScript(Ekr::u32 entry) const override
    {
        return entry == mEmptyEntry ? Ekr::tResourcePtr() : mScript;
    }
    Ekr::Gui::tCanvasFrame* fHudLayer(const char* name) const override;
    tUserList fLocalUsersOfTeam(Ekr::s32 team) const override;
    // Every user made, in order.
    tUserList fViewingUsers() const override;
    bool fIsSinglePlayer() const override { return mSinglePlayer; }

    // The calls the canvases heard since the last look, one text each: "Show(1)".
    std::vector<std::string> fTakeCalls();
    // A local user on the team, with a viewport of its own whose camera looks from the origin
    // down +z (a 90-degree view, near 1, far 1000) at a 1280 x 720 screen.
    Ekr::tRefCounterPtr<Ekr::tUser> fMakeUser(Ekr::s32 team);
    // Compiles more script text into a second file; its resource.
    Ekr::tResourcePtr fLoadScript(const char* path, std::string_view text);

    Ekr::tLogCapture mLog;
    Ekr::tResourcePtr mScript;
    Ekr::u32 mEmptyEntry = 0xFFFFFFFFu;
    bool mSinglePlayer = true;
    mutable std::map<std::string, Ekr::tRefCounterPtr<Ekr::Gui::tCanvasFrame>> mLayers;
    struct tTeamUser
    {
        Ekr::s32 mTeam;
        Ekr::tRefCounterPtr<Ekr::tUser> mUser;
    };
    std::vector<tTeamUser> mUsers;
};
} // namespace Gav::Gui::Testing
