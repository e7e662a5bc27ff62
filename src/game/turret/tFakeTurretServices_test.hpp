/*
 * Stands in for the turret services in tests: a test sets the answers it cares about and the
 * overrides route the calls to them. An override takes one of three ways: the answer itself, the
 * same call on fBase(), or the default body in tTurretServices. Most overrides leave that choice
 * to fAnswer; fSpawnClock and fSpawnsScenesNow make it themselves, because their results are not
 * what their answers return. One answer, mSpawnNow, serves two overrides, so that the question and
 * the spawn it allows cannot disagree.
 */
#pragma once

// The turret services a test gives the answers it sets; test units spawn at once once mSpawnNow
// is set.

#include "game/turret/tTurretServices.hpp"
#include "game/services/tFakeService_test.hpp"

namespace Gav
{
class tFakeTurretServices : public tFakeService<tTurretServices>
{
public:
    using tFakeService::tFakeService;

    // Apart from mSpawnClock, an answer has the signature of the override that calls it, so a
    // test's function sees the arguments the caller passed. A change to a service's parameters has
    // to be made in the answer, in the override and in both of its fallback calls.
    tFakeAnswer<std::vector<tHeroUpgrades>()> mHeroUpgrades;
    tFakeAnswer<const Ekr::lip::tDataTable*()> mUpgradesTable;
    tFakeAnswer<bool()> mTurretsInvulnerable;
    tFakeAnswer<bool()> mFireLockout;
    tFakeAnswer<bool()> mSharedTurrets;
    tFakeAnswer<bool()> mPurchasesIgnoreMoney;
    tFakeAnswer<bool()> mVersusOrCustomize;
    tFakeAnswer<bool()> mRoundBasedVersus;
    tFakeAnswer<bool(tPlayer&, const Ekr::tStringPtr&)> mStepLocked;
    tFakeAnswer<void(Ekr::s32, bool, const Ekr::tStringPtr&)> mTutorialEvent;
    tFakeAnswer<void(tPlayer&, tAction, Ekr::s32, tTurretLogic&)> mActionNode;
    tFakeAnswer<void(tTurretLogic&)> mJoinOnlineTree;
    tFakeAnswer<Ekr::tEntity*(const Ekr::tStringPtr&, const Ekr::tStringPtr&, Ekr::tEntity&)> mSpawnUnitScene;
    tFakeAnswer<void(tPlayer&)> mRefreshRadialMenu;
    tFakeAnswer<std::vector<tPlayer*>()> mPlayers;
    tFakeAnswer<tPlayer*()> mLocalPrimaryPlayer;
    tFakeAnswer<bool(tPlayer&)> mOverchargeActive;
    tFakeAnswer<void(tPlayer&, Ekr::u32)> mPlayerAudio;
    tFakeAnswer<bool(tPlayer&)> mFireHeld;
    tFakeAnswer<Ekr::Math::tVec2f(tPlayer&)> mAimStick;
    tFakeAnswer<void(tPlayer&, Ekr::f32, bool)> mChargeDisplay;
    tFakeAnswer<std::vector<Ekr::s32>(bool)> mControlViewers;
    // Returns the clock itself, while fSpawnClock hands the clock back through a reference and
    // returns a bool.
    tFakeAnswer<Ekr::tEntity*(tPlayer* player, bool large, Ekr::tEntity& parent)> mSpawnClock;
    // Being set already counts as an answer: fSpawnsScenesNow then says true, and
    // fSpawnUnitSceneNow calls this for the entity.
    tFakeAnswer<Ekr::tEntity*(const Ekr::tStringPtr& unitId, const Ekr::tStringPtr& country,
                              Ekr::tEntity& parent)>
        mSpawnNow;

    std::vector<tHeroUpgrades> fHeroUpgrades() override
    {
        // The second fallback names the class, tTurretServices::, which switches off virtual
        // dispatch and runs the default body. Without the qualifier the call would come back to
        // this override and recurse without end. The other overrides rely on the same form.
        return fAnswer(
            mHeroUpgrades, [&] { return fBase().fHeroUpgrades(); },
            [&] { return tTurretServices::fHeroUpgrades(); });
    }
    const Ekr::lip::tDataTable* fUpgradesTable() override
    {
        return fAnswer(
            mUpgradesTable, [&] { return fBase().fUpgradesTable(); },
            [&] { return tTurretServices::fUpgradesTable(); });
    }
    bool fTurretsInvulnerable() override
    {
        return fAnswer(
            mTurretsInvulnerable, [&] { return fBase().fTurretsInvulnerable(); },
            [&] { return tTurretServices::fTurretsInvulnerable(); });
    }
    bool fFireLockout() override
    {
        return fAnswer(
            mFireLockout, [&] { return fBase().fFireLockout(); },
            [&] { return tTurretServices::fFireLockout(); });
    }
    bool fSharedTurrets() override
    {
        return fAnswer(
            mSharedTurrets, [&] { return fBase().fSharedTurrets(); },
            [&] { return tTurretServices::fSharedTurrets(); });
    }
    bool fPurchasesIgnoreMoney() override
    {
        return fAnswer(
            mPurchasesIgnoreMoney, [&] { return fBase().fPurchasesIgnoreMoney(); },
            [&] { return tTurretServices::fPurchasesIgnoreMoney(); });
    }
    bool fVersusOrCustomize() override
    {
        return fAnswer(
            mVersusOrCustomize, [&] { return fBase().fVersusOrCustomize(); },
            [&] { return tTurretServices::fVersusOrCustomize(); });
    }
    bool fRoundBasedVersus() override
    {
        return fAnswer(
            mRoundBasedVersus, [&] { return fBase().fRoundBasedVersus(); },
            [&] { return tTurretServices::fRoundBasedVersus(); });
    }
    bool fStepLocked(tPlayer& player, const Ekr::tStringPtr& stepKey) override
    {
        // The arguments are given twice: the two fallbacks capture them by reference, and the
        // trailing player and stepKey are for the test's answer. Leaving out the trailing ones
        // would not match the answer's signature.
        return fAnswer(
            mStepLocked, [&] { return fBase().fStepLocked(player, stepKey); },
            [&] { return tTurretServices::fStepLocked(player, stepKey); }, player, stepKey);
    }
    void fTutorialEvent(Ekr::s32 kind, bool flag, const Ekr::tStringPtr& unitId) override
    {
        // Returning a void expression from a void function is allowed in C++, so the overrides
        // without a result use fAnswer in the same form as the others.
        return fAnswer(
            mTutorialEvent, [&] { return fBase().fTutorialEvent(kind, flag, unitId); },
            [&] { return tTurretServices::fTutorialEvent(kind, flag, unitId); }, kind, flag, unitId);
    }
    void fActionNode(tPlayer& player, tAction action, Ekr::s32 track, tTurretLogic& turret) override
    {
        return fAnswer(
            mActionNode, [&] { return fBase().fActionNode(player, action, track, turret); },
            [&] { return tTurretServices::fActionNode(player, action, track, turret); }, player, action,
            track, turret);
    }
    void fJoinOnlineTree(tTurretLogic& turret) override
    {
        return fAnswer(
            mJoinOnlineTree, [&] { return fBase().fJoinOnlineTree(turret); },
            [&] { return tTurretServices::fJoinOnlineTree(turret); }, turret);
    }
    Ekr::tEntity* fSpawnUnitScene(const Ekr::tStringPtr& unitId, const Ekr::tStringPtr& country,
                                  Ekr::tEntity& parent) override
    {
        // Independent of mSpawnNow: a test that sets just one of the two leaves the other way of
        // spawning to its fallbacks.
        return fAnswer(
            mSpawnUnitScene, [&] { return fBase().fSpawnUnitScene(unitId, country, parent); },
            [&] { return tTurretServices::fSpawnUnitScene(unitId, country, parent); }, unitId, country,
            parent);
    }
    void fRefreshRadialMenu(tPlayer& player) override
    {
        return fAnswer(
            mRefreshRadialMenu, [&] { return fBase().fRefreshRadialMenu(player); },
            [&] { return tTurretServices::fRefreshRadialMenu(player); }, player);
    }
    std::vector<tPlayer*> fPlayers() override
    {
        return fAnswer(
            mPlayers, [&] { return fBase().fPlayers(); }, [&] { return tTurretServices::fPlayers(); });
    }
    tPlayer* fLocalPrimaryPlayer() override
    {
        return fAnswer(
            mLocalPrimaryPlayer, [&] { return fBase().fLocalPrimaryPlayer(); },
            [&] { return tTurretServices::fLocalPrimaryPlayer(); });
    }
    bool fOverchargeActive(tPlayer& player) override
    {
        return fAnswer(
            mOverchargeActive, [&] { return fBase().fOverchargeActive(player); },
            [&] { return tTurretServices::fOverchargeActive(player); }, player);
    }
    void fPlayerAudio(tPlayer& player, Ekr::u32 eventId) override
    {
        return fAnswer(
            mPlayerAudio, [&] { return fBase().fPlayerAudio(player, eventId); },
            [&] { return tTurretServices::fPlayerAudio(player, eventId); }, player, eventId);
    }
    bool fFireHeld(tPlayer& player) override
    {
        return fAnswer(
            mFireHeld, [&] { return fBase().fFireHeld(player); },
            [&] { return tTurretServices::fFireHeld(player); }, player);
    }
    Ekr::Math::tVec2f fAimStick(tPlayer& player) override
    {
        return fAnswer(
            mAimStick, [&] { return fBase().fAimStick(player); },
            [&] { return tTurretServices::fAimStick(player); }, player);
    }
    void fChargeDisplay(tPlayer& player, Ekr::f32 value, bool threshold) override
    {
        return fAnswer(
            mChargeDisplay, [&] { return fBase().fChargeDisplay(player, value, threshold); },
            [&] { return tTurretServices::fChargeDisplay(player, value, threshold); }, player, value,
            threshold);
    }
    std::vector<Ekr::s32> fControlViewers(bool remote) override
    {
        return fAnswer(
            mControlViewers, [&] { return fBase().fControlViewers(remote); },
            [&] { return tTurretServices::fControlViewers(remote); }, remote);
    }
    bool fSpawnClock(tPlayer* player, bool large, Ekr::tEntity& parent, Ekr::tEntity*& clock) override
    {
        // Written out instead of using fAnswer, since the answer returns an entity and this
        // override must turn it into the reference and a true result.
        if (mSpawnClock)
        {
            // The result is true even when the answer gives null, so a test can say that the clock
            // was dealt with and that there is none.
            clock = mSpawnClock(player, large, parent);
            return true;
        }
        // An answer left unset goes to the base service. One that is neither callable nor unset
        // gets the default body of tTurretServices. Both are handed the caller's clock reference
        // and decide the result themselves.
        return mSpawnClock.fUnset() ? fBase().fSpawnClock(player, large, parent, clock)
                                    : tTurretServices::fSpawnClock(player, large, parent, clock);
    }
    bool fSpawnsScenesNow() const override
    {
        // Looks at the state of mSpawnNow without calling it, so asking the question spawns
        // nothing. The order of the three cases is the same as in fSpawnClock.
        return mSpawnNow            ? true
               : mSpawnNow.fUnset() ? fBase().fSpawnsScenesNow()
                                    : tTurretServices::fSpawnsScenesNow();
    }
    Ekr::tEntity* fSpawnUnitSceneNow(const Ekr::tStringPtr& unitId, const Ekr::tStringPtr& country,
                                     Ekr::tEntity& parent) override
    {
        // A caller that asks fSpawnsScenesNow first, as the bot world's fSpawnScene does, gets
        // true there when mSpawnNow is set and then reaches that answer here.
        return fAnswer(
            mSpawnNow, [&] { return fBase().fSpawnUnitSceneNow(unitId, country, parent); },
            [&] { return tTurretServices::fSpawnUnitSceneNow(unitId, country, parent); }, unitId, country,
            parent);
    }
};
} // namespace Gav
