/*
 * Lets script drive a player's barrages by adding free functions to the script class Player, each
 * taking the player it is called on as its first argument. They keep no state of their own: each
 * call fetches the player's barrage controller again, so the player must have one. Barrages travel
 * as tBarrageRef, which can hold a script object, a native barrage or both.
 */
#include "game/player/script/PlayerBarrageScript.hpp"

#include "game/player/match/tBarrage.hpp"
#include "game/player/tBarrageController.hpp"

#include "engine/script/ScriptStack.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Gav::PlayerBarrageScript
{
namespace
{
using Ekr::tScriptObject;
using Ekr::tStringPtr;

// A barrage of script's: it sounds in the player's country's voice.
void fAddBarrage(tPlayer* player, const tScriptObject& barrage)
{
    const tBarrageRef reference(barrage);
    // A reference without a native barrage is still added below, only without a faction. The
    // faction is set first, so the controller receives the barrage with its voice already chosen.
    if (tBarrage* native = reference.fNative())
    {
        native->mFaction = player->fCountry();
    }
    player->fBarrageControllerPtr()->fAddBarrage(reference);
}
// The current barrage as script sees it: its own instance, or one made for a table barrage;
// null without one.
tScriptObject fCurrentBarrageScript(tPlayer* player)
{
    const tBarrageRef& current = player->fBarrageControllerPtr()->fCurrent();
    if (!current.fScriptObject().fIsNull())
    {
        return current.fScriptObject();
    }
    tBarrage* native = current.fNative();
    return native != nullptr ? Ekr::fMakeCountedScriptInstance(Ekr::tScriptVm::fInstance().fVm(), native)
                             : tScriptObject();
}
void fGiveInstantBarrage(tPlayer* player, const tStringPtr& name, bool skip)
{
    player->fBarrageControllerPtr()->fGiveInstantBarrage(name, skip);
}
void fRestrictBarrage(tPlayer* player, const tStringPtr& name)
{
    // An empty name goes on as an empty std::string, without asking the tStringPtr for its
    // characters.
    player->fBarrageControllerPtr()->fRestrictBarrage(std::string(name.fEmpty() ? "" : name.fCStr()));
}
void fSetBarrageSkip(tPlayer* player, bool skip)
{
    // The skip belongs to the barrage that is current now; without a current native barrage the
    // call does nothing and nothing is remembered for the next one.
    if (tBarrage* native = player->fBarrageControllerPtr()->fCurrent().fNative())
    {
        native->fSetSkip(*player, skip);
    }
}
void fForceUseBarrage(tPlayer* player)
{
    if (tBarrage* native = player->fBarrageControllerPtr()->fCurrent().fNative())
    {
        native->fForceUse(*player);
    }
}
void fSetUniqueBarrages(tPlayer* player, bool unique)
{
    tBarrageController& barrages = *player->fBarrageControllerPtr();
    // True starts the unique picks over, false clears them.
    unique ? barrages.fResetUniquePicks() : barrages.fClearUniquePicks();
}
void fShowBarrageIndicator(tPlayer* player, bool show)
{
    player->fBarrageControllerPtr()->fShowIndicator(show);
}
} // namespace

void fAddMembers(PlayerScript::tPlayerClass& player)
{
    player.fFunc("AddBarrage", &fAddBarrage)
        .fFunc("CurrentBarrage", &fCurrentBarrageScript)
        .fFunc("GiveInstantBarrage", &fGiveInstantBarrage)
        .fFunc("RestrictBarrage", &fRestrictBarrage)
        .fFunc("SetBarrageSkip", &fSetBarrageSkip)
        .fFunc("ForceUseBarrage", &fForceUseBarrage)
        .fFunc("SetUniqueBarrages", &fSetUniqueBarrages)
        .fFunc("ShowBarrageIndicator", &fShowBarrageIndicator);
}
} // namespace Gav::PlayerBarrageScript
