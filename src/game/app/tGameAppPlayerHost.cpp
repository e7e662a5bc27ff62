/*
 * Answers what player code asks about the running game by forwarding each question or command to
 * one tGameApp, its current level and that level's units. A single adapter object holds a
 * reference to the application; installing creates it and registers it through tPlayerHost::fSet,
 * and removing undoes both. Mode, level and players are looked up again on each call, so the
 * adapter itself keeps no state that a level change could make stale. The application must outlive
 * its installed adapter, so removal has to come before the application is destroyed.
 */
#include "game/app/tGameAppPlayerHost.hpp"

#include "game/app/tGameApp.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/unit/tWeaponBank.hpp"
#include "game/unit/tWeaponStation.hpp"
#include "game/weapon/tWeapon.hpp"
#include "game/weapon/tWeaponDesc.hpp"

#include "engine/audio/tAudioSource.hpp"
#include "engine/scene/world/tEntity.hpp"

#include <memory>

namespace Gav
{
namespace
{
class tGameAppPlayerHost final : public tPlayerHost
{
public:
    explicit tGameAppPlayerHost(tGameApp& app) noexcept : mApp(app) {}

    bool fIsCoOp() const override { return fMode().fIsCoOp(); }
    bool fIsFrontEnd() const override { return fMode().fIsFrontEnd(); }
    bool fIsLocalSplitScreen() const override { return fMode().fIsSplitScreen(); }
    tPlayer* fOtherLocalPlayer(const tPlayer* player) const override
    {
        // Empty slots are skipped and the first match in slot order wins. With local players A, B
        // and C, asking for A gives B, while asking for B or C gives A.
        for (const tPlayerPtr& other : mApp.fPlayers())
        {
            if (other && other.fGetRawPtr() != player && other->fIsLocalUser())
            {
                return other.fGetRawPtr();
            }
        }
        return nullptr;
    }
    tPlayer* fPrimaryPlayer() const override { return mApp.fPlayer(0); }
    tPlayer* fPlayerByUser(const Ekr::tUser* user) const override { return mApp.fGetPlayerByUser(user); }
    void fApplyProfileSettings(Ekr::f32 music, Ekr::f32 sfx, Ekr::f32 brightness,
                               Ekr::u32 listeningMode) const override
    {
        mApp.fSetMusicVolume(music);
        mApp.fSetSfxVolume(sfx);
        mApp.fSetBrightness(brightness);
        mApp.fSetListeningMode(listeningMode);
    }
    Ekr::tSceneGraph* fSceneGraph() const override { return mApp.fSceneGraph(); }
    bool fGoalBoxHealth(Ekr::s32 team, Ekr::f32& health) const override
    {
        // There may be no current level. On a false return health is left unwritten, so the caller
        // must not read it without checking the result.
        const tLevelLogicPtr& level = mApp.fCurrentLevel();
        const tUnitLogic* const box = level ? tUnitLogic::fFromEntity(level->fGoalBoxOfTeam(team)) : nullptr;
        if (box == nullptr)
        {
            return false;
        }
        health = box->fHealthPercent();
        return true;
    }
    void fSetDamageEffect(Ekr::s32 viewport, Ekr::f32 strength, Ekr::f32 intensity) const override
    {
        mApp.fSetDamageEffect(viewport, strength, intensity);
    }
    void fClearDamageEffect(Ekr::s32 viewport) const override { mApp.fClearDamageEffect(viewport); }
    // The units a player locks into and uses are the current level's.
    Ekr::tEntity* fFindControllableUnit(const Ekr::tStringPtr& name) const override
    {
        const tLevelLogicPtr& level = mApp.fCurrentLevel();
        return level ? level->fFindControllableUnit(name) : nullptr;
    }
    void fUseUnit(tPlayer& player, Ekr::tEntity& entity) const override
    {
        if (tUnitLogic* const unit = tUnitLogic::fFromEntity(&entity))
        {
            // The unit is given the player's index in this application, not the pointer.
            unit->fTryToUse(mApp.fPlayerIndex(&player));
        }
    }
    // A unit the player takes or leaves: its id, type and first weapon. Stations do not say yet
    // whether they allow the d-pad switch, and turrets keep no overcharge value: none, and 0.
    tUnitFacts fUnitFacts(const Ekr::tLogic& logic) const override
    {
        tUnitFacts facts;
        if (const tUnitLogic* const unit = tUnitLogic::fFromEntity(logic.fOwnerEntity()))
        {
            // Id and type are filled in even for an unarmed unit; only the weapon id then keeps
            // its default.
            facts.mName = unit->fUnitId();
            facts.mType = unit->fUnitType();
            if (const tWeapon* const weapon = fFirstWeapon(*unit))
            {
                facts.mFirstWeaponId = weapon->fDesc().mWeaponId;
            }
        }
        return facts;
    }
    void fSetUnitControlled(Ekr::tLogic& logic, Ekr::f32 controlled) const override
    {
        const tUnitLogic* const unit = tUnitLogic::fFromEntity(logic.fOwnerEntity());
        // A missing unit and a unit without an audio source both end as a null source, so one test
        // covers both.
        if (Ekr::tAudioSource* const source = unit != nullptr ? unit->fAudioSource() : nullptr)
        {
            source->fSetAudioParamByName(cPlayerControlParam, controlled);
        }
    }
    // The selected unit shows its selection; its first weapon follows the player who selected
    // it, and lets the player go when the selection ends.
    void fOnUnitSelection(tPlayer& player, Ekr::tEntity& entity, bool selected) const override
    {
        tUnitLogic* const unit = tUnitLogic::fFromEntity(&entity);
        if (unit == nullptr)
        {
            return;
        }
        // Set before the weapon is looked up, so an unarmed unit still shows its selection.
        unit->fSetSelected(selected);
        tWeapon* const weapon = fFirstWeapon(*unit);
        if (weapon == nullptr)
        {
            return;
        }
        if (selected)
        {
            weapon->fTakePlayer(&player);
        }
        else if (weapon->fHasPlayer())
        {
            weapon->fReleasePlayer();
        }
    }
    const tGameApp& fApp() const noexcept { return mApp; }

private:
    const tGameMode& fMode() const noexcept { return mApp.fCurrentLevelLoadInfo().mGameMode; }
    // The sound parameter a unit's source hears while a player controls it.
    static constexpr const char* cPlayerControlParam = "PLAYER_CONTROL";
    // Station 0, bank 0, weapon 0; null when the unit has none.
    static tWeapon* fFirstWeapon(const tUnitLogic& unit) noexcept
    {
        // Each step is tested before the next, and a bank with a count of 0 gives null without
        // being asked for weapon 0. A unit whose only weapon sits in station 1 counts as having
        // none here.
        const tWeaponStation* const station = unit.fWeaponStationPtr(0);
        const tWeaponBank* const bank = station != nullptr ? station->fBankPtr(0) : nullptr;
        return bank != nullptr && bank->fWeaponCount() != 0 ? bank->fWeaponPtr(0) : nullptr;
    }

    // Not owned. Being a reference, it lets the const overrides above still call the application's
    // setters.
    tGameApp& mApp;
};

// One application at a time is the host.
std::unique_ptr<tGameAppPlayerHost> gHost;
} // namespace

void fInstallPlayerHost(tGameApp& app)
{
    // Unregister first: the reset below destroys any earlier host, and the registered pointer
    // would otherwise dangle until the new one is set.
    tPlayerHost::fSet(nullptr);
    gHost.reset(new tGameAppPlayerHost(app));
    tPlayerHost::fSet(gHost.get());
}

void fRemovePlayerHost(const tGameApp& app)
{
    // Compared by address. If B was installed after A, a late removal for A leaves B's host in
    // place; a second removal for the same application does nothing.
    if (gHost && &gHost->fApp() == &app)
    {
        tPlayerHost::fSet(nullptr);
        gHost.reset();
    }
}
} // namespace Gav
