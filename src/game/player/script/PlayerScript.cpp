/*
 * Connects the script class "Player" to the C++ player through small free routines, most of which
 * pass straight on to a tPlayer method and convert only what script cannot hold directly.
 * fAddMembers hangs them on the class under their script names, and the binder's thunk turns away
 * a call whose "this" is no instance before a routine runs, which is why the routines use the
 * player untested. Engine objects go back as script objects, list and menu data as fresh tables,
 * and records as copies that script owns. fExportEarnedItemData separately registers the
 * earned-item record and its constants.
 */
#include "game/player/script/PlayerScript.hpp"

#include "game/level/tPlayerActionNode.hpp"
#include "game/player/tPlayerHost.hpp"

#include "engine/audio/tAudioSource.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/localisation/tLocMgr.hpp"
#include "engine/scene/files/tCameraEntity.hpp"
#include "engine/scene/world/EntityScriptExports.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/script/tScriptTable.hpp"
#include "engine/script/tScriptVm.hpp"

#include <algorithm>

namespace Gav::PlayerScript
{
namespace
{
// The entity's pose, or null for no entity.
const Ekr::Math::tMat3f* fPose(const Ekr::tEntity* entity)
{
    // The address is that of the matrix the entity hands out, not of a copy made here, so it must
    // not be kept beyond the entity's life.
    return entity != nullptr ? &entity->fGetMatrix() : nullptr;
}

// The answer depends on the team argument alone: team 0 gives 1, whichever player is asked.
Ekr::s32 fEnemyTeam(tPlayer*, Ekr::s32 team)
{
    return tPlayer::fEnemyTeam(team);
}
Ekr::s32 fMoney(tPlayer* player)
{
    return player->fMoney();
}
void fAddInGameMoney(tPlayer* player, Ekr::s32 amount)
{
    player->fAddInGameMoney(amount);
}
// False means nothing was bought: with 30 in hand and no force, a cost of 50 is refused, while a
// cost of 10 succeeds and leaves 20.
bool fAttemptPurchase(tPlayer* player, Ekr::s32 cost, bool force)
{
    return player->fAttemptPurchase(cost, force);
}
Ekr::s32 fTickets(tPlayer* player)
{
    return player->fTickets();
}
void fSubtractTickets(tPlayer* player, Ekr::s32 count)
{
    player->fSubtractTickets(count);
}
tGameSessionStats* fStats(tPlayer* player)
{
    // Script gets the player's own statistics rather than a snapshot, so an IncStat made through
    // the result shows in the next call of Stats.
    return &player->fStats();
}
void fClearCameraStack(tPlayer* player)
{
    player->fClearCameraStack();
}
void fPushFreeCamera(tPlayer* player, Ekr::tEntity* entity)
{
    // A null entity is allowed and reaches the player as a null pose; the RTS and front-end
    // cameras work the same way.
    player->fPushFreeCamera(fPose(entity));
}
void fPushRTSCamera(tPlayer* player, Ekr::tEntity* entity)
{
    player->fPushRTSCamera(fPose(entity));
}
// The option's meaning is open; it changes nothing.
void fPushCameraEntityController(tPlayer* player, Ekr::tEntity* camera, Ekr::s32)
{
    // Script hands over a plain entity, so it is cast to the camera type here; a null entity skips
    // the cast and arrives as a null camera.
    player->fPushCameraEntityController(camera != nullptr ? Ekr::fLogicCast<Ekr::tCameraEntity>(camera)
                                                          : nullptr);
}
void fPushTiltShiftCamera(tPlayer* player)
{
    player->fPushTiltShiftCamera();
}
void fPopTiltShiftCamera(tPlayer* player)
{
    player->fPopTiltShiftCamera();
}
void fDisableTiltShift(tPlayer* player, bool disable)
{
    player->fSetDisableTiltShift(disable);
}
void fBeginCameraPath(tPlayer* player, const Ekr::tStringPtr& name, bool skippable)
{
    player->fBeginCameraPath(name, skippable);
}
void fUnstickPathCameraFromNode(tPlayer* player)
{
    player->fUnstickPathCameraFromNode();
}
void fUnstickFocus(tPlayer* player)
{
    player->fUnstickFocus();
}
void fGiveOverCharge(tPlayer* player)
{
    player->fGiveOverCharge();
}
void fCancelOverCharge(tPlayer* player)
{
    player->fCancelOverCharge();
}
void fGiveBarrage(tPlayer* player, bool fillMeter)
{
    player->fGiveBarrage(fillMeter);
}
void fLockInCurrentUnit(tPlayer* player)
{
    // Locking in also takes the d-pad switch away, so a script that wants both must call
    // AllowDPadSwitch after this, not before.
    player->fLockInCurrentUnit();
}
void fUnlockFromUnit(tPlayer* player, bool popCameras)
{
    player->fUnlockFromUnit(popCameras);
}
// What the use button does by a build site the player was offered.
bool fUseNearbyBuildSite(tPlayer& player)
{
    return player.fUseNearbyBuildSite();
}
bool fHasNearbyBuildSite(tPlayer& player)
{
    return player.fHasNearbyBuildSite();
}
Ekr::s32 fLastKillValue(tPlayer& player)
{
    return player.fLastKillValue();
}
void fSetLastKillValue(tPlayer& player, Ekr::s32 value)
{
    player.fSetLastKillValue(value);
}
// The hero's entity; null without a hero.
Ekr::tScriptObject fHero(tPlayer& player)
{
    return Ekr::fEntityScriptObject(player.fHeroUnit());
}
// The hero of a player whose seat this machine plays, at the level's spawn point of the seat: in
// a game of this machine alone every player's (a second local player's at the spawn point of
// player id 1), over the network a player's whose seat is here (the other machines spawn their
// copies at theirs once it tells them). Null for a player without a seat here, one whose hero
// stands, or a seat the level has no spawn point for.
Ekr::tScriptObject fSpawnSeatHero(tPlayer& player)
{
    // A standing hero ends the call first, so calling twice cannot make a second hero. The result
    // is null even then; a script that wants the standing hero asks Hero for it.
    if (player.fHeroUnit() != nullptr)
    {
        return Ekr::fEntityScriptObject(nullptr);
    }
    const tPlayerActionNode* const node = player.fActionNode();
    // The action node counts only in a networked game, where a missing node means the seat is
    // elsewhere, just as a non-local one does. In a game of this machine alone a player without a
    // node still gets a hero.
    if (fPlayerHost().fGameMode().fIsNetworked() && (node == nullptr || !node->fIsLocal()))
    {
        return Ekr::fEntityScriptObject(nullptr);
    }
    // A missing spawn point ends up as null here: in a level with points for ids 0 and 1, player
    // id 2 gets no hero.
    return Ekr::fEntityScriptObject(player.fSpawnHeroUnit());
}
Ekr::tScriptObject fSpawnSelectableUnit(tPlayer& player, const Ekr::tFilePathPtr& path)
{
    return Ekr::fEntityScriptObject(player.fSpawnSelectableUnit(path));
}
Ekr::s32 fLevelResourceTableIndex(tPlayer& player)
{
    return player.fLevelResourceTableIndex();
}
Ekr::s32 fHeroCampaignTableIndex(tPlayer& player)
{
    return player.fHeroCampaignTableIndex();
}
bool fIsHeroUnlocked(tPlayer& player, const Ekr::tStringPtr& key)
{
    return player.fIsHeroUnlocked(key);
}
Ekr::tScriptObject fBuildTurret(tPlayer& player, Ekr::tEntity* site, const Ekr::tStringPtr& turret)
{
    return Ekr::fLogicScriptObject(player.fBuildTurret(site, turret));
}
// A table of the turret's place in the menu: "iconPath", "typeIconPath", "unitCost", "isLocked",
// "tableIndex", "groupIndex", "unitId", "country" and "size".
Ekr::tScriptObject fBuildSiteRadialInfo(tPlayer& player, Ekr::s32 group)
{
    // The record is held in a local for the whole routine because the character pointers taken
    // from its strings below must stay valid while the table is filled.
    const tPlayer::tBuildSiteRadialInfo info = player.fBuildSiteRadialInfo(group);
    HSQUIRRELVM vm = Ekr::tScriptVm::fInstance().fVm();
    Ekr::tScriptTable table(vm);
    // Script can rely on the text fields being strings: a null pointer is stored as "" rather than
    // as null.
    const auto fText = [&table](const char* name, const char* text)
    { table.fSetString(name, text != nullptr ? text : ""); };
    // Emptiness is tested before the characters are asked for, so an empty path takes the literal
    // "" and fCStr is called only on a string with content.
    fText("iconPath", info.mIconPath.fEmpty() ? "" : info.mIconPath.fCStr());
    fText("typeIconPath", info.mTypeIconPath.fEmpty() ? "" : info.mTypeIconPath.fCStr());
    fText("unitId", info.mUnitId.fEmpty() ? "" : info.mUnitId.fCStr());
    fText("country", info.mCountry.fEmpty() ? "" : info.mCountry.fCStr());
    // The numbers are stored as they come, including the "no row" answer: asking for group 5
    // without a hero sheet gives groupIndex 5 and tableIndex -1, with isLocked true.
    table.fSetInt("unitCost", info.mUnitCost)
        .fSetInt("tableIndex", info.mTableIndex)
        .fSetInt("groupIndex", info.mGroupIndex)
        .fSetInt("size", info.mSize);
    // The flag goes in as a real script bool, by way of the VM stack, so that a script may compare
    // it with true; stored as an integer it would not equal true.
    sq_pushbool(vm, info.mLocked ? SQTrue : SQFalse);
    // Index -1 is the top of the stack, the bool just pushed. The object has to take hold of it
    // before the pop, and the pop leaves the stack as deep as it was found.
    const Ekr::tScriptObject locked(vm, SQInteger{-1});
    sq_pop(vm, 1);
    table.fBind("isLocked", locked);
    return table;
}
tPlayer::tEarnedItem fAddEarnedItem(tPlayer& player, const tPlayer::tEarnedItem& item)
{
    // Adding an equal item again does not lengthen the list; both calls return an equal record, so
    // script may use the result without knowing whether the item was new.
    return player.fAddEarnedItem(item);
}
// Keys "0", "1", ... in the list's order.
Ekr::tScriptObject fEarnedItems(tPlayer& player)
{
    HSQUIRRELVM vm = Ekr::tScriptVm::fInstance().fVm();
    // The keys are strings, so script reads items["0"] and not items[0], and len() gives the
    // count. Squirrel tables promise no order when iterated; a script that needs the list's order
    // must count through the keys. An empty list gives an empty table.
    Ekr::tScriptTable table(vm);
    const std::vector<tPlayer::tEarnedItem>& items = player.fEarnedItems();
    for (std::size_t i = 0; i < items.size(); ++i)
    {
        // Script receives a copy of each record, so writing to one leaves the player's list as it
        // was.
        Ekr::fPushScriptCopy(vm, items[i]);
        // The wrapper holds its own reference to the copy, which keeps the instance alive once the
        // stack slot is popped and until the table has it.
        const Ekr::tScriptObject item(vm, SQInteger{-1});
        sq_pop(vm, 1);
        table.fBind(std::to_string(i).c_str(), item);
    }
    return table;
}
Ekr::tScriptObject fSelectedUnitChangedCallback(tPlayer& player)
{
    return player.fSelectedUnitChangedCallback();
}
void fSetSelectedUnitChangedCallback(tPlayer& player, const Ekr::tScriptObject& callback)
{
    player.fSetSelectedUnitChangedCallback(callback);
}
void fAllowDPadSwitch(tPlayer* player)
{
    player->fAllowDPadSwitch();
}
// The HUD shows money, tickets and the mini-map by itself.
void fShowNothing(tPlayer*, bool) {}
Ekr::Math::tRect fComputeViewportRect(tPlayer* player)
{
    return player->fComputeViewportRect();
}
Ekr::Math::tRect fComputeViewportSafeRect(tPlayer* player)
{
    return player->fComputeViewportSafeRect();
}
void fPushFrontEndCamera(tPlayer* player, Ekr::tEntity* entity)
{
    player->fPushFrontEndCamera(fPose(entity));
}
std::string fHudLayerName(tPlayer* player)
{
    return player->fHudLayerName();
}
bool fQuickSwitchDisabled(tPlayer* player)
{
    return player->fQuickSwitchDisabled();
}
bool fIsNotAllowedToSaveStats(tPlayer* player)
{
    return player->fIsNotAllowedToSaveStats();
}
bool fNeedsToChooseSaveDevice(tPlayer* player)
{
    return player->fNeedsToChooseSaveDevice();
}
bool fDidChooseSaveDeviceId(tPlayer* player)
{
    return player->fDidChooseSaveDeviceId();
}
void fSetActionMeterPoints(tPlayer* player, Ekr::f32 points)
{
    // Script numbers may be anything: negative and not-a-number points are none.
    const Ekr::f32 whole = points > 0.0f ? std::min(points, 4294967040.0f) : 0.0f;
    // The cast drops the fraction, so 12.5 sets 12 points. The limits above are needed because
    // converting a float outside the range of the unsigned type is undefined in C++; 4294967040 is
    // the largest float below 2 to the power 32. A not-a-number value fails the comparison with
    // zero and so becomes 0.
    player->fActionMeter().fSetPoints(static_cast<Ekr::u32>(whole));
}
Ekr::s32 fActionCount(tPlayer* player)
{
    return static_cast<Ekr::s32>(player->fActionCount());
}
// The caller keeps the index below the count: past the bar the record holds nothing.
tPlayerAction* fGetAction(tPlayer* player, Ekr::s32 index)
{
    // The sign is tested before the cast, since -1 would turn into 4294967295. With two actions on
    // the bar, 0 and 1 give a record and both 2 and -1 give null. The pointer aims into the
    // player's bar, so callers here read or copy it at once.
    return index >= 0 && static_cast<Ekr::u32>(index) < player->fActionCount()
               ? &player->fGetAction(static_cast<Ekr::u32>(index))
               : nullptr;
}
// Script gets a copy of the bar's record, owned by its instance (its use still reaches the
// player's listeners); null past the bar.
Ekr::tScriptObject fScriptGetAction(tPlayer* player, Ekr::s32 index)
{
    HSQUIRRELVM vm = Ekr::tScriptVm::fInstance().fVm();
    const tPlayerAction* const action = fGetAction(player, index);
    if (action == nullptr)
    {
        // An empty script object reads as null in script, which is how a loop over the bar can
        // notice its end.
        return {};
    }
    // The copy keeps script from editing the bar: setting GameDollarCost to 99 on it leaves the
    // bar's record at its old cost, as a second GetAction shows.
    Ekr::fPushScriptCopy(vm, *action);
    const Ekr::tScriptObject copy(vm, SQInteger{-1});
    sq_pop(vm, 1);
    return copy;
}
bool fActionLocked(tPlayer* player, Ekr::s32 index)
{
    // A negative index counts as locked without asking the player, and the test must come first
    // because the cast would make it a huge index. An index past the bar is left to the player to
    // answer.
    return index < 0 || player->fActionLocked(static_cast<Ekr::u32>(index));
}
std::string fActionName(tPlayer* player, Ekr::s32 index)
{
    // The record holds a localisation id, not the shown text, so the name is looked up at each
    // call. An index off the bar gives an empty string instead of null.
    const tPlayerAction* const action = fGetAction(player, index);
    return action != nullptr ? std::string(Ekr::tLocMgr::fInstance().fLocString(action->mName).fToCString())
                             : std::string();
}
void fSetActionMenuIsLockedOpen(tPlayer* player, Ekr::s32 locked)
{
    // The script side passes a number, not a bool: 0 unlocks the menu and any other value,
    // negative ones included, locks it open.
    player->fActionMenu().fSetLockedOpen(locked != 0);
}
// No unit is locked against a player; the level's high score stands at 100.
bool fUnitLocked(tPlayer*, Ekr::tEntity*)
{
    return false;
}
Ekr::s32 fCurrentLevelHighScore(tPlayer*)
{
    return 100;
}
void fSetFullScreenOverlayActive(tPlayer* player, bool active)
{
    // An active overlay means the damage effect is off, so the flag is passed on without being
    // inverted; a script must send false afterwards to bring the effect back.
    player->fSetDamageEffectDisabled(active);
}
void fIncrementLocationalStat(tPlayer* player, const Ekr::tStringPtr& id, Ekr::f32 value,
                              Ekr::tEntity* entity)
{
    player->fIncrementLocationalStat(id, value, entity);
}
void fIncrementStarShatter(tPlayer* player, Ekr::f32 value, Ekr::tEntity* entity)
{
    player->fIncrementStarShatter(value, entity);
}
// A script's floating text shows for a local player in a level only (the player raises it above
// its position).
void fSpawnText(tPlayer* player, const std::string& text, const Ekr::Math::tVec3f& position,
                const Ekr::Math::tVec4f& colour, Ekr::f32 scale, Ekr::f32 lifetime, bool flyOff)
{
    // This test stands before both outputs, so a refused text reaches neither the world nor the
    // screen notification.
    if (!player->fIsLocalUser() || fPlayerHost().fIsFrontEnd())
    {
        return;
    }
    // The floating text has no use for alpha: only red, green and blue are taken from the colour,
    // while the notification further down gets all four components.
    tFloatingText floating;
    floating.mText = text;
    floating.mPosition = position;
    floating.mColour = Ekr::Math::tVec3f(colour.x, colour.y, colour.z);
    floating.mScale = scale;
    floating.mDuration = lifetime;
    floating.mFlyOff = flyOff;
    player->fSpawnText(floating);
    // The notification is optional. Without one the world text has already been raised and only
    // the screen copy is left out.
    if (Gui::tScreenSpaceNotification* const notification = player->fScreenNotificationPtr())
    {
        notification->fSpawnText(text, colour);
    }
}
void fSpawnLocText(tPlayer* player, const Ekr::tStringPtr& id, const Ekr::Math::tVec3f& position,
                   const Ekr::Math::tVec4f& colour, Ekr::f32 scale)
{
    // Going through fSpawnText gives localised text the same local-player and front-end
    // conditions. The two values script cannot choose are fixed here: it lasts one second and does
    // not fly off.
    fSpawnText(player, Ekr::tLocMgr::fInstance().fLocString(id).fToCString(), position, colour, scale, 1.0f,
               false);
}
// "ShowOverchargeMeter", "ShowMessage" (an ON_SCREEN_MESSAGE value on the in-game menu, when
// the player has one) and "IsValid" (a script only ever holds a live player).
void fShowOverchargeMeter(tPlayer* player, bool show)
{
    player->fShowOverchargeMeter(show);
}
void fShowMessage(tPlayer* player, Ekr::s32 message)
{
    // A negative value is dropped before the cast, which would otherwise turn -1 into message
    // 4294967295. A player without a menu makes the call do nothing, so scripts need not check
    // first.
    if (tInGameMenu* const menu = player->fInGameMenu(); menu != nullptr && message >= 0)
    {
        menu->fShowOnScreenMessage(static_cast<Ekr::u32>(message));
    }
}
tInGameMenu* fInGameMenu(tPlayer* player)
{
    // Script sees null while the player has no menu, so a chained call such as
    // p.InGameMenu.ShowHUD() needs a player that has one.
    return player->fInGameMenu();
}
bool fIsValid(tPlayer* player)
{
    return player != nullptr;
}
bool fDebugEnableMinimap(tPlayer*)
{
    // The switch belongs to the mini-map view as a whole, so the answer is the same for all
    // players.
    return Gui::tMinimapView::fEnabled();
}
void fCloseRadialMenus(tPlayer* player)
{
    player->fCloseRadialMenus();
}
// The current hero's country; "GERMAN_EMPIRE" without a hero.
Ekr::tStringPtr fCountry(tPlayer* player)
{
    return player->fCountry();
}
tGameController* fGameController(tPlayer* player)
{
    return &player->fGameController();
}
Ekr::tAudioSource* fAudioSource(tPlayer* player)
{
    return player->fAudioSource();
}
void fAudioEvent(tPlayer* player, const Ekr::tStringPtr& event)
{
    // A player may have no audio source; the event is then dropped without an error.
    if (Ekr::tAudioSource* const source = player->fAudioSource())
    {
        source->fPostEventByName(event);
    }
}
bool fBeatLevelTheFirstTime(tPlayer* player)
{
    return player->fFirstCompletion();
}
void fChooseSaveDeviceId(tPlayer* player, Ekr::s32 argument)
{
    // The outcome comes later. For a player without a user, choosing sets DoesntWantRewind to 0,
    // and after the next fTickSaveDevice the callback has heard false and the variable is 1.
    player->fChooseSaveDeviceId(argument);
}
// A single developer switch shared by all players, off unless changed. Script reads its current
// value at each call, so a change shows at once.
Ekr::tDevVarBool gPelmoMode("PelmoMode", false);
bool fPelmoMode(tPlayer*)
{
    return gPelmoMode;
}
// The score screen and the display cases show themselves; no display case takes script data.
void fShowScoreUI(tPlayer*) {}
Ekr::tScriptObject fGetDataForDisplayCase(tPlayer*, Ekr::s32)
{
    return Ekr::tScriptObject();
}
// The rings belong to the open radial menu's canvas; nothing without a menu.
void fShowUpgradeRangeRings(tPlayer* player, bool show)
{
    // The menu may close at any time, so it is fetched for each call and not kept. The routine is
    // called on the canvas by name, and that string must match the canvas's own.
    if (Gui::tRadialMenu* const menu = player->fRadialMenu())
    {
        menu->fCall("ShowUpgradeRangeRings", show);
    }
}
// No indicator arrow is made yet: the call is taken and changes nothing.
void fSpawnIndicatorArrow(tPlayer*, Ekr::tEntity*, Ekr::s32) {}
// The five script variables.
Ekr::s32 fDoesntWantRewind(tPlayer& player)
{
    // The member is unsigned while script integers are signed, so both directions cast. A negative
    // value survives the trip: -1 is stored as 4294967295 and read back as -1. The player writes
    // this member too, so script may read a value it did not set.
    return static_cast<Ekr::s32>(player.mDoesntWantRewind);
}
void fSetDoesntWantRewind(tPlayer& player, Ekr::s32 value)
{
    player.mDoesntWantRewind = static_cast<Ekr::u32>(value);
}
Ekr::tScriptObject fStorageDeviceSelectionCallback(tPlayer& player)
{
    return player.mStorageDeviceSelectionCallback;
}
void fSetStorageDeviceSelectionCallback(tPlayer& player, const Ekr::tScriptObject& callback)
{
    // The player keeps the script object, and with it whatever the function refers to, until
    // another value is assigned; assigning null in script drops it.
    player.mStorageDeviceSelectionCallback = callback;
}
Ekr::tScriptObject fLevelScoreAndStats(tPlayer& player)
{
    return player.mLevelScoreAndStats;
}
void fSetLevelScoreAndStats(tPlayer& player, const Ekr::tScriptObject& value)
{
    // Script may store any value here, such as a table with its own fields. The player's
    // fResetForLevel sets it back to null, so it has to be read before the next level is prepared.
    player.mLevelScoreAndStats = value;
}
} // namespace

void fAddMembers(tPlayerClass& player)
{
    // The chain has to start from tPlayerClass, whose fFunc adds the "this" check and returns its
    // own type; through the base class the calls would go without it. The argument types script
    // must supply follow from each routine's signature. Binding the finished class into the root
    // table is left to the caller, and a second registration fills the same class again.
    player.fFunc("EnemyTeam", &fEnemyTeam)
        .fFunc("Money", &fMoney)
        .fFunc("AddInGameMoney", &fAddInGameMoney)
        .fFunc("AttemptPurchase", &fAttemptPurchase)
        .fFunc("Tickets", &fTickets)
        .fFunc("SubtractTickets", &fSubtractTickets)
        .fFunc("ShowMoney", &fShowNothing)
        .fFunc("ShowTickets", &fShowNothing)
        .fFunc("ShowMiniMap", &fShowNothing)
        .fFunc("Stats", &fStats)
        .fFunc("ClearCameraStack", &fClearCameraStack)
        .fFunc("PushFreeCamera", &fPushFreeCamera)
        .fFunc("PushRTSCamera", &fPushRTSCamera)
        .fFunc("PushCameraEntityController", &fPushCameraEntityController)
        .fFunc("PushTiltShiftCamera", &fPushTiltShiftCamera)
        .fFunc("PopTiltShiftCamera", &fPopTiltShiftCamera)
        .fFunc("DisableTiltShift", &fDisableTiltShift)
        .fFunc("BeginCameraPath", &fBeginCameraPath)
        .fFunc("UnstickPathCameraFromNode", &fUnstickPathCameraFromNode)
        .fFunc("UnstickFocus", &fUnstickFocus)
        .fFunc("GiveOverCharge", &fGiveOverCharge)
        .fFunc("CancelOverCharge", &fCancelOverCharge)
        .fFunc("GiveBarrage", &fGiveBarrage)
        .fFunc("LockInCurrentUnit", &fLockInCurrentUnit)
        .fFunc("UnlockFromUnit", &fUnlockFromUnit)
        .fFunc("UseNearbyBuildSite", &fUseNearbyBuildSite)
        .fFunc("HasNearbyBuildSite", &fHasNearbyBuildSite)
        .fFunc("AllowDPadSwitch", &fAllowDPadSwitch)
        .fFunc("ComputeViewportRect", &fComputeViewportRect)
        .fFunc("ComputeViewportSafeRect", &fComputeViewportSafeRect)
        .fFunc("PushFrontEndCamera", &fPushFrontEndCamera)
        .fFunc("HudLayerName", &fHudLayerName)
        .fFunc("QuickSwitchDisabled", &fQuickSwitchDisabled)
        .fFunc("IsNotAllowedToSaveStats", &fIsNotAllowedToSaveStats)
        .fFunc("NeedsToChooseSaveDevice", &fNeedsToChooseSaveDevice)
        .fFunc("DidChooseSaveDeviceId", &fDidChooseSaveDeviceId)
        .fFunc("SetActionMeterPoints", &fSetActionMeterPoints)
        .fFunc("ActionCount", &fActionCount)
        .fFunc("GetAction", &fScriptGetAction)
        .fFunc("ActionLocked", &fActionLocked)
        .fFunc("ActionName", &fActionName)
        .fFunc("SetActionMenuIsLockedOpen", &fSetActionMenuIsLockedOpen)
        .fFunc("UnitLocked", &fUnitLocked)
        .fFunc("CurrentLevelHighScore", &fCurrentLevelHighScore)
        .fFunc("DebugEnableMinimap", &fDebugEnableMinimap)
        .fFunc("CloseRadialMenus", &fCloseRadialMenus)
        .fFunc("SetFullScreenOverlayActive", &fSetFullScreenOverlayActive)
        .fFunc("IncrementLocationalStat", &fIncrementLocationalStat)
        .fFunc("IncrementStarShatter", &fIncrementStarShatter)
        .fFunc("SpawnText", &fSpawnText)
        .fFunc("SpawnLocText", &fSpawnLocText)
        .fFunc("ShowOverchargeMeter", &fShowOverchargeMeter)
        .fFunc("ShowMessage", &fShowMessage)
        .fFunc("IsValid", &fIsValid)
        .fFunc("Hero", &fHero)
        .fFunc("SpawnSelectableUnit", &fSpawnSelectableUnit)
        .fFunc("SpawnSeatHero", &fSpawnSeatHero)
        .fFunc("AddEarnedItem", &fAddEarnedItem)
        .fFunc("EarnedItems", &fEarnedItems)
        .fFunc("BuildTurret", &fBuildTurret)
        .fFunc("BuildSiteRadialInfo", &fBuildSiteRadialInfo)
        .fFunc("TurretHoverRadial", &tPlayer::fTurretHoverRadial)
        .fFunc("ShowTurretStats", &tPlayer::fShowTurretStats)
        .fFunc("HideTurretStats", &tPlayer::fHideTurretStats)
        .fFunc("LevelResourceTableIndex", &fLevelResourceTableIndex)
        .fFunc("HeroCampaignTableIndex", &fHeroCampaignTableIndex)
        .fFunc("IsHeroUnlocked", &fIsHeroUnlocked)
        .fFunc("Country", &fCountry)
        .fFunc("GameController", &fGameController)
        .fFunc("AudioSource", &fAudioSource)
        .fFunc("AudioEvent", &fAudioEvent)
        .fFunc("BeatLevelTheFirstTime", &fBeatLevelTheFirstTime)
        .fFunc("ChooseSaveDeviceId", &fChooseSaveDeviceId)
        .fFunc("PelmoMode", &fPelmoMode)
        .fFunc("ShowScoreUI", &fShowScoreUI)
        .fFunc("GetDataForDisplayCase", &fGetDataForDisplayCase)
        .fFunc("ShowUpgradeRangeRings", &fShowUpgradeRangeRings)
        .fFunc("SpawnIndicatorArrow", &fSpawnIndicatorArrow)
        // Read by scripts as a variable ("p.InGameMenu.ShowHUD()").
        .fProp("InGameMenu", &fInGameMenu)
        .fProp("LastKillValue", &fLastKillValue, &fSetLastKillValue)
        .fProp("LevelScoreAndStats", &fLevelScoreAndStats, &fSetLevelScoreAndStats)
        .fProp("SelectedUnitChangedCallback", &fSelectedUnitChangedCallback, &fSetSelectedUnitChangedCallback)
        .fProp("StorageDeviceSelectionCallback", &fStorageDeviceSelectionCallback,
               &fSetStorageDeviceSelectionCallback)
        .fProp("DoesntWantRewind", &fDoesntWantRewind, &fSetDoesntWantRewind);
}

void fExportEarnedItemData(Ekr::tScriptVm& vm)
{
    // The three fields are bound by member pointer, so script reads and writes the record held by
    // its own instance directly.
    Ekr::tScriptClass<tPlayer::tEarnedItem> item(vm.fVm());
    item.fVar("Type", &tPlayer::tEarnedItem::mType)
        .fVar("Value", &tPlayer::tEarnedItem::mValue)
        .fVar("Deferred", &tPlayer::tEarnedItem::mDeferred);
    vm.fRootTable().fBind("EarnedItemData", item);
    // Squirrel resolves constants while compiling, so this must run before any script that names
    // them is compiled. The values are what script puts in Type; a fresh item has Type -1 and
    // therefore matches none of them.
    vm.fConstTable()
        .fConst("EARNED_ITEM_TYPE_DECORATION", Ekr::s32{0})
        .fConst("EARNED_ITEM_TYPE_RANK", Ekr::s32{1})
        .fConst("EARNED_ITEM_TYPE_ACHIEVEMENT", Ekr::s32{2})
        .fConst("EARNED_ITEM_TYPE_AVATAR_AWARD", Ekr::s32{3})
        .fConst("EARNED_ITEM_TYPE_GOLDEN_ARCADE", Ekr::s32{4})
        .fConst("EARNED_ITEM_TYPE_JET_PACK", Ekr::s32{5});
}
} // namespace Gav::PlayerScript
