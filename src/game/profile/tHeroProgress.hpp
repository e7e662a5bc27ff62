#pragma once

// The progress of the hero a player plays: experience, level-ups with their token rewards and
// pending blind boxes, and items unlocked with tokens or granted by rewards. What lies outside
// the profile (the session's statistics, the HUD, the hero's item sheets, the save) is reached
// through the player's `tHost`; wallet, item and social-feed events go to the event log.

#include "game/profile/tProfileEventLog.hpp"
#include "game/profile/tUserProfile.hpp"

#include <string>

namespace Gav
{
class tHeroProgress
{
public:
    // The player is also its profile's owner (statistics, wallet telemetry, the save).
    class tHost : public tUserProfileOwner
    {
    public:
        // Null without a profile.
        virtual tUserProfile* fProfile() = 0;
        // Tokens the profile received, and whether they count as purchased.
        virtual void fOnTokens(Ekr::f32 /*amount*/, bool /*purchased*/) {}
        virtual void fShowLevelUp(const std::string& /*heroName*/, Ekr::u32 /*level*/) {}
        virtual void fRecountToySets() {}
        virtual void fMarkHeroDataChanged() {}
        virtual Ekr::f32 fSessionTime() { return 0.0f; }
        // The experience and the tokens a medal (0 none to 4 platinum) is worth.
        virtual Ekr::u32 fMedalXP(Ekr::s32 /*medal*/) { return 0; }
        virtual Ekr::s32 fMedalTokens(Ekr::s32 /*medal*/) { return 0; }
        // The item's row in the hero's sheet of that category; -1 when the sheet lacks it.
        virtual Ekr::s32 fItemRow(const Ekr::tStringPtr& /*hero*/, const Ekr::tStringPtr& /*category*/,
                                  const Ekr::tStringPtr& /*item*/)
        {
            return -1;
        }
    };

    // An unlock the level offers: kind 1 a vehicle, 2 a turret, 3 a wave.
    struct tUnlockOffer
    {
        Ekr::s32 mKind = 0;
        Ekr::u32 mCost = 0;
        Ekr::tStringPtr mItem;
    };

    // The events go to `events` when given (the player's events client), else nowhere.
    tHeroProgress(tHost& host, tProfileEventLog* events) noexcept : mHost(host), mEvents(events) {}

    // Adds experience to the selected hero; levels gained follow.
    void fAddHeroXP(Ekr::u32 points);
    // The experience the selected hero gains for killing a unit of the type (its value
    // string); levels gained follow.
    void fAddHeroXPForKill(const Ekr::tStringPtr& unitType);
    // The medal's experience, and its tokens (earned, not purchased).
    void fAwardMedalXP(Ekr::s32 medal) { fAddHeroXP(mHost.fMedalXP(medal)); }
    void fAwardMedalTokens(Ekr::s32 medal);
    // Each level gained: one pending blind box, and the level's tokens, all added at once.
    void fOnHeroLevelsGained(Ekr::u32 count);
    // Unlocks with tokens; false (nothing spent, unlocked or counted) without the profile or
    // the hero's record, for an item already unlocked, or with too few tokens.
    bool fPurchaseUnlock(Ekr::u32 cost, const Ekr::tStringPtr& hero, const Ekr::tStringPtr& category,
                         const Ekr::tStringPtr& item);
    // The offer for the selected hero; false for a kind other than 1, 2 or 3.
    bool fPurchaseUnlockFor(const tUnlockOffer& offer);
    // A free unlock (a reward).
    void fUnlockHeroItem(const Ekr::tStringPtr& hero, const Ekr::tStringPtr& category,
                         const Ekr::tStringPtr& item);

private:
    void fOnItemUnlocked(const Ekr::tStringPtr& hero, const Ekr::tStringPtr& category,
                         const Ekr::tStringPtr& item);
    tHeroConfigInfo* fCurrentConfig();

    tHost& mHost;
    tProfileEventLog* mEvents;
};
} // namespace Gav
