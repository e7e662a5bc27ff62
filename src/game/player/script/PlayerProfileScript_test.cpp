#include "game/player/script/PlayerProfileScript.hpp"

#include "game/profile/UserProfileScript.hpp"

#include "engine/base/debug/tLogCapture.hpp"
#include "engine/script/tScriptFunction.hpp"
#include "engine/script/tScriptVm.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
// Scripts read and change the profile's game variables and settings through the player; the
// working settings change at once, the committed ones wait for the settings screen.
TEST(PlayerProfileScript, GameVariablesAndSettingsFromScript)
{
    Ekr::tLogCapture log;
    Ekr::tScriptVm& vm = Ekr::tScriptVm::fInstance();
    vm.fReset();
    {
        PlayerScript::tPlayerClass player(vm.fVm());
        PlayerProfileScript::fAddMembers(player);
        vm.fRootTable().fBind("Player", player);
        UserProfileScript::fExportScriptInterface(vm);
        ASSERT_TRUE(vm.fCompileAndRun(R"(
function Run(p)
{
    if (p.GetGameVar("Intro", -7) != -7) return -1;
    p.SetGameVar("Intro", 3);
    local profile = p.GetUserProfile();
    if (profile.GetSetting(SETTINGS_DISABLE_CONTROLLER_VIBE)) return -2;
    profile.SetSetting(SETTINGS_DISABLE_CONTROLLER_VIBE, true);
    if (!profile.GetSetting(12) || profile.GetSetting(16) || profile.GetSetting(-1)) return -3;
    profile.MusicVolume = 0.5;
    profile.ListeningMode = 258;
    return p.GetGameVar("Intro", 0) * 1000 + profile.MusicVolume * 100 + profile.ListeningMode
        + USERPROFILE_CONTROLPROFILE_COUNT * 100000;
}
)",
                                      "profile.nut"));
        const tPlayerPtr subject(new tPlayer);
        // Each write of a setting is applied at once: the bit, the volume and the mode.
        Ekr::u32 applied = 0;
        subject->fProfile().fSetSettingsApplier([&applied] { ++applied; });
        Ekr::f32 result = 0.0f;
        ASSERT_TRUE(Ekr::tScriptFunction(vm.fRootTable(), "Run").fEvaluate(result, subject.fGetRawPtr()));
        // Intro 3, music 50, listening mode 258 kept in eight bits (2), seven control profiles.
        EXPECT_EQ(result, 700000.0f + 3000.0f + 50.0f + 2.0f);
        EXPECT_EQ(applied, 3u);
        tUserProfile& profile = *subject->fGetUserProfile();
        EXPECT_EQ(profile.fGameVar(Ekr::tStringPtr("Intro")), 3);
        EXPECT_EQ(profile.fSettings().mMusicVolume, 50);
        EXPECT_EQ(profile.fCommittedSettings().mMusicVolume, 100);
        EXPECT_TRUE(profile.fGetSetting(tUserProfile::SETTINGS_DISABLE_CONTROLLER_VIBE));
    }
    vm.fReset();
}
} // namespace
} // namespace Gav
