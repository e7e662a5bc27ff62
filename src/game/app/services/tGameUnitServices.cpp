// What units ask of the application (tGameUnitServices): the units file and the difficulty, the
// players' teams, statistics, views and audio, the kill credit of the killing team's players, the
// bars and markers over units, their floating texts and the boss bar, their effects, and the
// cargo table and where dropped units go.

#include "game/app/tGameApp.hpp"
#include "game/camera/tGamePostEffectManager.hpp"
#include "game/app/tGameAppSessionData.hpp"
#include "game/app/tGameAppServices.hpp"
#include "game/projectile/tWeaponShots.hpp"
#include "game/flags/GameFlags.hpp"
#include "game/level/data/tUnitTables.hpp"
#include "game/character/tCharacterLogic.hpp"
#include "game/level/tWaveDesc.hpp"
#include "game/level/tWaveManager.hpp"
#include "game/multiplayer/tOZMNetwork.hpp"
#include "game/multiplayer/tSessionPlayer.hpp"
#include "game/wave/tGeneratorLogic.hpp"
#include "game/projectile/kinds/tHallwayRocketLogic.hpp"
#include "game/level/tPlayerActionNode.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/stats/tPlayerKill.hpp"
#include "game/unit/tCargo.hpp"
#include "game/unit/tHudUnitControls.hpp"
#include "game/player/tInGameMenu.hpp"
#include "game/level/tLevelLogic.hpp"
#include "engine/base/core/NumberConversion.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/base/localisation/tLocMgr.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "game/unit/tUnitLogic.hpp"

#include "engine/audio/tAudioSource.hpp"
#include "engine/base/text/StringUtil.hpp"
#include "engine/fx/tGameEffects.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/user/tUser.hpp"

namespace Gav
{
namespace
{
// How many kills towards a combo a unit counts for, the damage of an overkill and the damage
// multipliers of the five hit zones.
constexpr Ekr::s32 cColumnComboKills = 17;
constexpr Ekr::s32 cColumnOverkillThreshold = 24;
constexpr Ekr::s32 cColumnFirstZoneMultiplier = 44;
// The seconds a unit's floating text lives: as a script's localised text does.
constexpr Ekr::f32 cUnitTextLifetime = 1.0f;

// The unit a hit's attacker link names: the attacking unit's logic, or an entity carrying one.
tUnitLogic* fAttackingUnit(const tHitRecord& hit)
{
    Ekr::tEntity* const entity = hit.mSource.mAttacker.fGetEntity();
    return entity != nullptr ? tUnitLogic::fFromEntity(entity)
                             : Ekr::fLogicCast<tUnitLogic>(hit.mSource.mAttacker.fGet());
}

// The player of the session's seat with the network slot: one of the application's players, or
// the copy of another machine's player that the session seated here.
tPlayer* fSessionSeat(const tGameApp& app, Ekr::s32 slot)
{
    if (tPlayer* const player = app.fPlayerBySlot(slot))
    {
        return player;
    }
    if (const tOZMNetwork* const network = app.fNetwork().fGetRawPtr(); network != nullptr && slot >= 0)
    {
        for (const tSessionPlayerPtr& seat : network->fSlotPlayers())
        {
            if (seat->mPlayer && seat->mPlayer->fNetSlotIndex() == slot)
            {
                return seat->mPlayer.fGetRawPtr();
            }
        }
    }
    return nullptr;
}

// The player a hit is credited to: the player of its index, else its seat (the attacker of a
// record from another machine); a shot of a turret nobody controls names no player, and its
// kills are its owner's, who bought it.
tPlayer* fCreditedPlayer(const tGameApp& app, const tHitRecord& hit)
{
    tPlayer* player = hit.mSource.mAttackerPlayer >= 0
                          ? app.fPlayer(static_cast<Ekr::u32>(hit.mSource.mAttackerPlayer))
                          : nullptr;
    if (player == nullptr)
    {
        player = hit.mSource.mAttackerSeat.fGet();
    }
    if (const tTurretLogic* const turret = Ekr::fLogicCast<tTurretLogic>(fAttackingUnit(hit));
        player == nullptr && hit.mSource.mAttackerPlayer < 0 && turret != nullptr)
    {
        player = turret->fOwnerPlayer();
    }
    return player;
}
} // namespace

void tGameApp::fSeats(Ekr::tGrowableArray<tPlayer*>& out) const
{
    for (const tPlayerPtr& player : fPlayers())
    {
        if (player)
        {
            out.fPushBack(player.fGetRawPtr());
        }
    }
    if (const tOZMNetwork* const network = mNetwork.fGetRawPtr())
    {
        for (const tSessionPlayerPtr& seat : network->fSlotPlayers())
        {
            tPlayer* const player = seat->mPlayer.fGetRawPtr();
            if (player != nullptr && out.fFind(player) == nullptr)
            {
                out.fPushBack(player);
            }
        }
    }
}

void tGameApp::fTeamSeats(Ekr::s32 team, Ekr::tGrowableArray<tPlayer*>& out) const
{
    Ekr::tGrowableArray<tPlayer*> seats;
    fSeats(seats);
    for (Ekr::u32 i = 0; i < seats.fCount(); ++i)
    {
        if (seats[i]->fTeam() == team && out.fFind(seats[i]) == nullptr)
        {
            out.fPushBack(seats[i]);
        }
    }
}

void tGameApp::fCreditKill(Ekr::s32 team, const tHitRecord& hit, Ekr::f32 damage, tUnitLogic& unit)
{
    // The results sum a match up to its end. A host plays on after its end went out, until the
    // other machines' last records came; a death then would pay its seats what no other
    // machine's results hold (those take no more of its records).
    if (mCurrentLevel && mCurrentLevel->fPastSentMatchEnd())
    {
        return;
    }
    Ekr::tGrowableArray<tPlayer*> members;
    fTeamSeats(team, members);
    if (members.fCount() == 0)
    {
        return;
    }
    tKillContext context;
    context.mKiller = fCreditedPlayer(*this, hit);
    const tUnitLogic* const killerUnit = fAttackingUnit(hit);
    context.mKillerUnit = killerUnit;
    context.mByBarrage = hit.mSource.mBarrage != 0;
    context.mKillerDelivered = killerUnit != nullptr && killerUnit->fFromDeliveryBox();
    context.mDamage = damage;
    context.mHitZone = hit.mColumnKind;
    tKillVictim victim;
    const Ekr::tEntity* entity = unit.fOwnerEntity();
    victim.mEntity = entity;
    victim.mTeam = unit.fTeam();
    victim.mType = unit.fUnitType();
    victim.mName = unit.fUnitId();
    if (entity != nullptr)
    {
        victim.mPosition = entity->fGetMatrix().fTranslation();
    }
    victim.mComboKills = mSessionData->mUnitTables.fFloat(unit.fUnitId(), unit.fCountry(), cColumnComboKills);
    victim.mDestroyValue = Ekr::fTruncateSaturated<Ekr::s32>(unit.fUnitAttributeDestroyValue());
    victim.mKind = unit.fLogicType();
    const tUnitTables& tables = mSessionData->mUnitTables;
    victim.mOverkillThreshold = tables.fFloat(unit.fUnitId(), unit.fCountry(), cColumnOverkillThreshold);
    for (Ekr::u32 zone = 0; zone < tKillVictim::cHitZones; ++zone)
    {
        victim.mZoneMultipliers[zone] = tables.fFloat(
            unit.fUnitId(), unit.fCountry(), cColumnFirstZoneMultiplier + static_cast<Ekr::s32>(zone));
    }
    for (tPlayer* player : members)
    {
        player->fOnKill(context, hit.mDamageType, victim, false, members.fCount());
    }
}

const tUnitTables* tGameUnitServices::fUnitTables()
{
    return &mApp.fSessionData().mUnitTables;
}

Ekr::s32 tGameUnitServices::fDifficulty()
{
    return mApp.fCurrentDifficulty();
}

const Ekr::lip::tDataTable* tGameUnitServices::fCharacterProps(const Ekr::tStringPtr& country)
{
    const Ekr::lip::tDataTableFile* props = mApp.fKeptTable(tGameApp::cCharacterPropsTable);
    return props != nullptr ? props->fFindTable(country) : nullptr;
}

const tDebrisSettings* tGameUnitServices::fDebrisSettings(Ekr::s32 type)
{
    const tDebrisTypeRow* record = type >= 0 ? mApp.fDebrisRecord(static_cast<Ekr::u32>(type)) : nullptr;
    return record != nullptr ? record->fSettings() : nullptr;
}

Ekr::s32 tGameUnitServices::fDifficultyOverride()
{
    return mApp.fDifficultyOverride();
}

void tGameUnitServices::fKillCredit(Ekr::s32 team, const tHitRecord& hit, Ekr::f32 amount, tUnitLogic& unit)
{
    mApp.fCreditKill(team, hit, amount, unit);
}

void tGameUnitServices::fUnitLost(Ekr::s32 team, tUnitLogic& unit, Ekr::tEntity* attacker)
{
    Ekr::tGrowableArray<tPlayer*> members;
    mApp.fTeamPlayers(team, members);
    for (tPlayer* const player : members)
    {
        player->fOnTeamUnitKilled(unit.fOwnerEntity(), attacker);
    }
}

Ekr::s32 tGameUnitServices::fMainPlayerTeam()
{
    return mApp.fPlayers().fCount() != 0 && mApp.fPlayers()[0] ? mApp.fPlayers()[0]->fTeam() : -1;
}

tPlayer* tGameUnitServices::fPlayerAt(Ekr::s32 index)
{
    return index >= 0 ? mApp.fPlayer(static_cast<Ekr::u32>(index)) : nullptr;
}

tPlayer* tGameUnitServices::fTeamSeat(Ekr::s32 team)
{
    Ekr::tGrowableArray<tPlayer*> seats;
    mApp.fTeamSeats(team, seats);
    return seats.fCount() != 0 ? seats[0] : nullptr;
}

Ekr::s32 tGameUnitServices::fPlayerTeam(Ekr::s32 index)
{
    const tPlayer* player = index >= 0 ? mApp.fPlayer(static_cast<Ekr::u32>(index)) : nullptr;
    return player != nullptr ? player->fTeam() : -1;
}

void tGameUnitServices::fCountStat(Ekr::s32 index, const Ekr::tStringPtr& stat, Ekr::f32 amount)
{
    if (tPlayer* player = index >= 0 ? mApp.fPlayer(static_cast<Ekr::u32>(index)) : nullptr)
    {
        player->fStats().fIncStat(stat, amount);
    }
}

void tGameUnitServices::fMaxStat(Ekr::s32 index, const Ekr::tStringPtr& stat, Ekr::f32 value)
{
    if (tPlayer* player = index >= 0 ? mApp.fPlayer(static_cast<Ekr::u32>(index)) : nullptr)
    {
        player->fStats().fMaxStat(stat, value);
    }
}

void tGameUnitServices::fCountDistance(Ekr::s32 index, Ekr::s32 unitType, const Ekr::Math::tVec3f& velocity,
                                       Ekr::f32 dt)
{
    if (tPlayer* player = index >= 0 ? mApp.fPlayer(static_cast<Ekr::u32>(index)) : nullptr)
    {
        player->fCountDistanceTraveled(unitType, velocity, dt);
    }
}

bool tGameUnitServices::fIsLocalUser(Ekr::s32 index)
{
    const tPlayer* player = index >= 0 ? mApp.fPlayer(static_cast<Ekr::u32>(index)) : nullptr;
    return player != nullptr && player->fIsLocalUser();
}

bool tGameUnitServices::fHasUser(Ekr::s32 index)
{
    const tPlayer* player = index >= 0 ? mApp.fPlayer(static_cast<Ekr::u32>(index)) : nullptr;
    return player != nullptr && player->fUser() != nullptr;
}

void tGameUnitServices::fPostPlayerAudio(Ekr::s32 index, const Ekr::tStringPtr& event)
{
    const tPlayer* player = index >= 0 ? mApp.fPlayer(static_cast<Ekr::u32>(index)) : nullptr;
    if (Ekr::tAudioSource* source = player != nullptr ? player->fAudioSource() : nullptr)
    {
        source->fPostEventByName(event);
    }
}

// The special camera's view of each player: its user's viewport camera, in the virtual
// coordinates the HUD is laid out in.
Ekr::u32 tGameUnitServices::fPlayerCount()
{
    return mApp.fPlayers().fCount();
}

tPlayer* tGameUnitServices::fPlayerBySlot(Ekr::s32 slot)
{
    return mApp.fPlayerBySlot(slot);
}

tPlayer* tGameUnitServices::fSeatBySlot(Ekr::s32 slot)
{
    return fSessionSeat(mApp, slot);
}

tPlayer* tGameUnitServices::fAttackingPlayer(const tHitRecord& hit)
{
    return fCreditedPlayer(mApp, hit);
}

bool tGameUnitServices::fHitMadeHere(const tHitRecord& hit)
{
    if (mApp.fNetwork().fGetRawPtr() == nullptr)
    {
        return true;
    }
    // The attacker's own machine decides: the one whose state of it is the authority (a level's
    // units and the generators' are the level's owner's, a hero and a turret their player's)...
    const tUnitLogic* const attacker = tUnitLogic::fFromEntity(hit.mSource.mAttacker.fGetEntity());
    if (const tHitPointSyncComponent* const state =
            attacker != nullptr ? attacker->fLinkedHitPointComponent() : nullptr)
    {
        return state->fIsAuthority();
    }
    // ... else that of the player it is credited to; one that no machine replicates, every one.
    const tPlayer* const player = fCreditedPlayer(mApp, hit);
    const tPlayerActionNode* const node = player != nullptr ? player->fActionNode() : nullptr;
    return player == nullptr || (node != nullptr && node->fIsLocal());
}

bool tGameUnitServices::fPlayerView(Ekr::s32 index, tUnitPlayerLooks::tView& view)
{
    const tPlayer* player = index >= 0 ? mApp.fPlayer(static_cast<Ekr::u32>(index)) : nullptr;
    if (player == nullptr)
    {
        return false;
    }
    view.mLocalUser = player->fIsLocalUser();
    view.mTeam = player->fTeam();
    const Ekr::Gfx::tViewport* viewport = player->fUser() != nullptr ? player->fUser()->fViewport() : nullptr;
    if (viewport != nullptr)
    {
        const Ekr::Math::tRect rect = viewport->fVirtualRect();
        view.mCamera = &viewport->fCamera();
        view.mWidth = rect.mRight - rect.mLeft;
        view.mHeight = rect.mBottom - rect.mTop;
    }
    return true;
}

namespace
{
// A unit's plate on a player's HUD: moved through the plate's own update call, handed back to
// the HUD when the unit no longer shows it. It holds the HUD, which outlives no plate handle
// it gave out.
class tHudNamePlate : public tUnitNamePlate
{
public:
    tHudNamePlate(tInGameMenu& menu, tNamePlatePtr plate) : mMenu(&menu), mPlate(std::move(plate)) {}
    void fMoveTo(const Ekr::Math::tVec2f& point, Ekr::f32 alpha) override
    {
        mPlate->fUpdate(point.x, point.y, alpha);
    }
    void fRemove() override { mMenu->fRemoveNamePlate(mPlate); }

private:
    tInGameMenuPtr mMenu;
    tNamePlatePtr mPlate;
};
} // namespace

// The plate goes on the HUD of the player at the index; none while that player has no HUD
// movie (the unit asks again on a later frame).
Ekr::tRefCounterPtr<tUnitNamePlate> tGameUnitServices::fAddNamePlate(tUnitLogic& unit, Ekr::s32 index,
                                                                     bool /*ownTeam*/)
{
    tPlayer* const viewer = index >= 0 ? mApp.fPlayer(static_cast<Ekr::u32>(index)) : nullptr;
    tInGameMenu* const menu = viewer != nullptr ? viewer->fInGameMenu() : nullptr;
    if (menu == nullptr)
    {
        return Ekr::tRefCounterPtr<tUnitNamePlate>();
    }
    const tPlayer* owner = unit.fUserControllable() && unit.fOwningPlayer() >= 0
                               ? mApp.fPlayer(static_cast<Ekr::u32>(unit.fOwningPlayer()))
                               : nullptr;
    tInGameMenu::tNamePlateInfo info;
    if (owner != nullptr)
    {
        info.mName = Ekr::StringUtil::fUtf8ToWide(owner->fName().fView());
    }
    info.mIcon = Ekr::tStringPtr(mApp.fUnitWaveIconPath(unit.fUnitId(), unit.fCountry()).fCStr());
    info.mTeam = unit.fTeam();
    tNamePlatePtr plate = menu->fAddNamePlate(info);
    if (!plate)
    {
        return Ekr::tRefCounterPtr<tUnitNamePlate>();
    }
    return Ekr::tRefCounterPtr<tUnitNamePlate>(new tHudNamePlate(*menu, std::move(plate)));
}

bool tGameUnitServices::fShowPickupIcon(tUnitLogic& unit, Ekr::s32 pickup)
{
    const Gui::tWorldSpaceMeterPtr meter =
        Gui::tWorldSpaceMeter::fCreateOver(Gui::tWorldSpaceMeter::cUnitPickupIndicatorScript,
                                           unit.fOwnerEntity(), Ekr::Math::tVec3f(0.0f, 3.0f, 0.0f));
    if (!meter)
    {
        return false;
    }
    meter->fSetPercent(static_cast<Ekr::f32>(pickup));
    meter->fShow();
    Gui::tWorldSpaceMeter::fRemove(mPickupIcons[&unit]);
    mPickupIcons[&unit] = meter;
    return true;
}

void tGameUnitServices::fRemovePickupIcon(tUnitLogic& unit)
{
    const auto found = mPickupIcons.find(&unit);
    if (found == mPickupIcons.end())
    {
        return;
    }
    found->second->fHide();
    Gui::tWorldSpaceMeter::fRemove(found->second);
    mPickupIcons.erase(found);
}

// The options menu of turrets and vehicles.
Ekr::tResourcePtr tGameUnitServices::fOptionsMenuScript()
{
    return mApp.fUiScriptOf(Ekr::tFilePathPtr("gui/scripts/radialmenus/turret_options.nutb"));
}

Ekr::tResourcePtr tGameUnitServices::fPowerUpMenuScript()
{
    return mApp.fUiScriptOf(Ekr::tFilePathPtr("gui/scripts/radialmenus/powerup_options.nutb"));
}

// The unit tint of the post-effect row of the player's viewport.
Ekr::Math::tVec4f tGameUnitServices::fGameCameraTint(Ekr::s32 index)
{
    const tPlayer* player = index >= 0 ? mApp.fPlayer(static_cast<Ekr::u32>(index)) : nullptr;
    const Ekr::s32 viewport =
        player != nullptr && player->fUser() != nullptr ? player->fUser()->fViewportIndex() : -1;
    return mApp.fPostEffects() ? mApp.fPostEffects()->fCurrentUnitTint(static_cast<Ekr::u32>(viewport))
                               : tUnitPlayerLooks::fDefaultTint();
}

// The controls above units, one for each player whose user sees them: a local user whose
// viewport is not virtual, in the players' order.
namespace
{
tUnitControlViewers fControlViewers(const tGameApp& app)
{
    tUnitControlViewers viewers;
    for (Ekr::u32 i = 0; i < app.fPlayers().fCount(); ++i)
    {
        tPlayer* const player = app.fPlayers()[i].fGetRawPtr();
        if (player != nullptr && player->fIsLocalUser() && player->fUser() != nullptr &&
            !player->fUser()->fIsViewportVirtual())
        {
            viewers.push_back(tUnitControlViewer{
                static_cast<Ekr::s32>(i), Ekr::tRefCounterPtr<Ekr::tUser>(player->fUserPtr()), player});
        }
    }
    return viewers;
}
} // namespace

Ekr::tRefCounterPtr<tUnitHealthBar> tGameUnitServices::fCreateHealthBar(tUnitLogic& unit)
{
    return Ekr::tRefCounterPtr<tUnitHealthBar>(new tHudHealthBar(fControlViewers(mApp), unit.fOwnerEntity()));
}

Ekr::tRefCounterPtr<tUnitIconMarker> tGameUnitServices::fCreateIconMarker(tUnitLogic& unit,
                                                                          Ekr::s32 scriptIndex)
{
    const Ekr::tResourcePtr script =
        scriptIndex >= 0 && static_cast<Ekr::u32>(scriptIndex) < tGameApp::cUiScriptCount
            ? mApp.fUiScript(static_cast<Ekr::u32>(scriptIndex))
            : Ekr::tResourcePtr();
    return Ekr::tRefCounterPtr<tUnitIconMarker>(
        new tHudIconMarker(script, fControlViewers(mApp), unit, unit.fOwnerEntity()));
}

// The player keeps its current unit as a plain pointer: a removed unit must leave it.
void tGameUnitServices::fReleaseFromPlayer(Ekr::s32 index, tUnitLogic& unit)
{
    tPlayer* player = index >= 0 ? mApp.fPlayer(static_cast<Ekr::u32>(index)) : nullptr;
    if (player != nullptr && player->fCurrentUnitLogic() == &unit)
    {
        player->fSetCurrentUnitLogic(nullptr);
    }
}

// A local player's HUD has the indicator from the level's spawn to its end; it shows a change only.
void tGameUnitServices::fShowOutOfBounds(const tPlayer& player, bool show)
{
    if (Gui::tOutOfBoundsIndicator* indicator = player.fOutOfBoundsIndicator())
    {
        indicator->fShow(show ? 1 : 0);
    }
}

void tGameUnitServices::fPlayerAudioSwitch(Ekr::s32 index, Ekr::u32 group, Ekr::u32 value)
{
    const tPlayer* player = index >= 0 ? mApp.fPlayer(static_cast<Ekr::u32>(index)) : nullptr;
    if (Ekr::tAudioSource* source = player != nullptr ? player->fAudioSource() : nullptr)
    {
        source->fSetSwitch(group, value);
    }
}

// Unit effects (death voices, fire, key-frame events) play as game effects at the point.
Ekr::tEntity* tGameUnitServices::fSpawnEffect(const Ekr::tStringPtr& name, Ekr::tEntity& at,
                                              const Ekr::Math::tVec3f& point, Ekr::f32)
{
    Ekr::Math::tMat3f transform = at.fGetMatrix();
    transform.fSetTranslation(point);
    Ekr::tGameEffectParams params;
    params.mTransform = &transform;
    return Ekr::tGameEffects::fInstance().fPlayEffect(&at, name, params);
}

// A unit's floating text: its words (looked up in the current language when they are a key)
// at the unit, in its colour, at its font size, for a second, on the HUD of every local player.
void tGameUnitServices::fFloatingText(tUnitLogic& unit, const Ekr::tStringPtr& text, bool localized,
                                      const Ekr::Math::tVec4f& colour, Ekr::f32 fontSize)
{
    const tLevelLogicPtr& level = mApp.fCurrentLevel();
    const Ekr::tEntity* const entity = unit.fOwnerEntity();
    if (!level || entity == nullptr)
    {
        return;
    }
    tLevelText floating;
    floating.mText = localized ? std::string(Ekr::tLocMgr::fInstance().fLocString(text).fToCString())
                               : std::string(text.fView());
    floating.mPosition = entity->fGetPosition();
    floating.mColour = colour;
    floating.mScale = fontSize;
    floating.mLifetime = cUnitTextLifetime;
    level->fSpawnTextForLocalPlayers(floating);
}

// The level's boss bars; nothing outside a level or once its play ended.
void tGameUnitServices::fForEachBossBar(const std::function<void(tBossHealthBars&)>& call) const
{
    tLevelLogic* const level = tLevelLogic::fCurrent();
    if (tBossHealthBars* const bars = level != nullptr ? level->fBossHealthBars() : nullptr)
    {
        call(*bars);
    }
}

void tGameUnitServices::fBossBarHealth(tUnitLogic&, Ekr::f32 fraction)
{
    fForEachBossBar([fraction](tBossHealthBars& bars) { bars.fSetHealth(fraction); });
}

void tGameUnitServices::fBossBarStage(tUnitLogic&, Ekr::u32 stage, Ekr::f32 value)
{
    fForEachBossBar([stage, value](tBossHealthBars& bars) { bars.fSetStage(stage, value); });
}

void tGameUnitServices::fBossHealthColour(const Ekr::Math::tVec4f& colour)
{
    fForEachBossBar([&colour](tBossHealthBars& bars) { bars.fSetColor(colour); });
}

// The notice names the boss in the current language.
void tGameUnitServices::fBossStageNotice(tUnitLogic& unit, Ekr::u32 stage)
{
    const Ekr::tStringPtr name(Ekr::tLocMgr::fInstance().fLocString(unit.fUnitId()).fToCString());
    for (const tPlayerPtr& player : mApp.fPlayers())
    {
        if (player)
        {
            player->fShowBossStageNumber(name, static_cast<Ekr::s32>(stage));
        }
    }
}

// Cargo rows come from the kept Cargo table; simple cargo names a unit row of the carrier's
// country.
bool tGameUnitServices::fCargoRow(const Ekr::tStringPtr& row, tCargoRecord& out)
{
    const Ekr::lip::tDataTableFile* file = mApp.fKeptTable(tGameApp::cCargoTable);
    const Ekr::lip::tDataTable* table =
        file != nullptr && file->fTableCount() > 0 ? file->fTable(0) : nullptr;
    const Ekr::s32 index = table != nullptr ? table->fRowIndex(row) : -1;
    if (index < 0)
    {
        return false;
    }
    return tCargoRecord::fFromRow(*table, index, out);
}

Ekr::tFilePathPtr tGameUnitServices::fUnitScene(const Ekr::tStringPtr& country, const Ekr::tStringPtr& row)
{
    return mApp.fDataTableFilePath(row, country);
}

// Dropped units join the carrier's wave and walk on from their drop point.
void tGameUnitServices::fUnitDropped(tUnitLogic& carrier, tUnitLogic& unit, const Ekr::Math::tVec3f& at,
                                     const Ekr::tStringPtr& pathName)
{
    tWaveSpawn::fOnCargoUnitDropped(carrier, unit, at, pathName);
}

void tGameUnitServices::fFocusTarget(tUnitLogic& unit, const Ekr::tStringPtr& item)
{
    if (Ekr::tEntity* focus = unit.fFocusEntity())
    {
        mApp.fFocusTarget(*focus, item);
    }
}

void tGameAppServiceSet::fInstallUnitServices()
{
    mUnitServices = std::make_unique<tGameUnitServices>(mApp);
    tUnitServices::fInstall(*mUnitServices);
    // Projectiles and weapon shots: their effects, tracers and muzzle flashes.
    mProjectileServices = std::make_unique<tGameProjectileServices>(mApp);
    tProjectileServices::fInstall(*mProjectileServices);
    tWeaponShots::fInstall();
    fInstallTurretServices();
    // Soldiers read their context moves from the kept context-animation table.
    mCharacterServices = std::make_unique<tGameCharacterServices>(mApp);
    tCharacterServices::fInstall(*mCharacterServices);
    mChargerServices = std::make_unique<tGameBatteryChargerServices>(mApp);
    tBatteryChargerServices::fInstall(*mChargerServices);

    // Generators and the waves' spawns.
    mWaveServices = std::make_unique<tGameWaveServices>(mApp);
    tWaveServices::fInstall(*mWaveServices);

    // Wave lists read the level's wave tables from the current level's table file, and its
    // players from the application's list.
    mWaveListServices = std::make_unique<tGameWaveListServices>(mApp);
    tWaveListServices::fInstall(*mWaveListServices);
}
} // namespace Gav
