/*
 * Binds free functions as methods of the script class "Player": the object a script calls on
 * arrives as the first argument.
 */
#include "game/player/script/PlayerProfileScript.hpp"

namespace Gav::PlayerProfileScript
{
namespace
{
// Hands out the player's own profile, so a script's changes to it reach the player.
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
    // While "Intro" is unset, a fallback of -7 returns -7; after SetGameVar("Intro", 3) it returns
    // 3.
    return player->fGetUserProfile()->fGameVar(name, fallback);
}
void fSetGameVar(tPlayer* player, const Ekr::tStringPtr& name, Ekr::s32 value)
{
    player->fSetGameVar(name, value);
}
} // namespace

void fAddMembers(PlayerScript::tPlayerClass& player)
{
    // Scripts call by these quoted names, so renaming one breaks them.
    player.fFunc("GetUserProfile", &fGetUserProfile)
        .fFunc("ResetProfile", &fResetProfile)
        .fFunc("SaveProfile", &fSaveProfile)
        .fFunc("ApplyProfileSettings", &fApplyProfileSettings)
        .fFunc("GetGameVar", &fGetGameVar)
        .fFunc("SetGameVar", &fSetGameVar);
}
} // namespace Gav::PlayerProfileScript
