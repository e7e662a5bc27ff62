#include "game/player/PlayerProfileScript.hpp"

namespace Gav::PlayerProfileScript
{
namespace
{
tUserProfile* fGetUserProfile(tPlayer* player)
{
    return player->fGetUserProfile();
}
void fResetProfile(tPlayer* player)
{
    player->fResetProfile();
}
bool fSaveProfile(tPlayer* player)
{
    return player->fSaveProfile();
}
void fApplyProfileSettings(tPlayer* player)
{
    player->fApplyProfileSettings();
}
// The stored value, or the default for a variable never set.
Ekr::s32 fGetGameVar(tPlayer* player, const Ekr::tStringPtr& name, Ekr::s32 fallback)
{
    const tTextMap<Ekr::s32>& vars = player->fGetUserProfile()->mGameVars;
    const auto found = vars.find(name);
    return found != vars.end() ? found->second : fallback;
}
void fSetGameVar(tPlayer* player, const Ekr::tStringPtr& name, Ekr::s32 value)
{
    player->fGetUserProfile()->fSetGameVar(name, value);
    player->fSaveProfile();
}
} // namespace

void fAddMembers(PlayerScript::tPlayerClass& player)
{
    player.fFunc("GetUserProfile", &fGetUserProfile)
        .fFunc("ResetProfile", &fResetProfile)
        .fFunc("SaveProfile", &fSaveProfile)
        .fFunc("ApplyProfileSettings", &fApplyProfileSettings)
        .fFunc("GetGameVar", &fGetGameVar)
        .fFunc("SetGameVar", &fSetGameVar);
}
} // namespace Gav::PlayerProfileScript
