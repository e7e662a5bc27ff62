#pragma once

// The player's side of its hero's progress: experience, level-ups, token rewards and item
// unlocks (`tHeroProgress`) reach the player's profile, session statistics and save through
// here. Until the HUD, the toy-set counts and the online-service clients exist, their calls are
// recorded: the level-up messages the in-game menu would show, and the wallet, item and
// social-feed events in the player's event log.

#include "game/profile/tHeroProgress.hpp"
#include "game/profile/tProfileEventLog.hpp"

#include <string>
#include <vector>

namespace Gav
{
class tPlayer;

class tPlayerHeroHost final : public tHeroProgress::tHost
{
public:
    struct tLevelUpMessage
    {
        std::string mHeroName;
        Ekr::u32 mLevel = 0;
    };

    explicit tPlayerHeroHost(tPlayer& player) : mPlayer(player), mProgress(*this, &mEvents) {}
    tPlayerHeroHost(const tPlayerHeroHost&) = delete;
    tPlayerHeroHost& operator=(const tPlayerHeroHost&) = delete;

    tHeroProgress& fProgress() noexcept { return mProgress; }
    tProfileEventLog& fEvents() noexcept { return mEvents; }

    tUserProfile* fProfile() override;
    void fIncStat(const char* id, Ekr::f32 amount) override;
    void fOnTokens(Ekr::f32 amount, bool purchased) override;
    void fShowLevelUp(const std::string& heroName, Ekr::u32 level) override;
    // Counts the profile's heroes whose items are all or partly unlocked, and the items
    // unlocked, into the session statistics. A hero is core when the hero table unlocks it by
    // default.
    void fRecountToySets() override;
    void fMarkHeroDataChanged() override { ++mHeroDataChanges; }
    void fSaveProfile() override;
    // Into the pending wallet transaction, through the event log's wallet sink.
    void fAddSoftCurrency(Ekr::s32 amount) override { mEvents.fAddSoftCurrency(amount); }
    Ekr::f32 fSessionTime() override;
    Ekr::u32 fMedalXP(Ekr::s32 medal) override;
    Ekr::s32 fMedalTokens(Ekr::s32 medal) override;

    // A message of the in-game menu: its number and its texts (keys and values, not localised).
    struct tMenuMessage
    {
        Ekr::u32 mId = 0;
        std::vector<std::string> mTexts;
    };
    std::vector<tMenuMessage> mMenuMessages;

    // What the in-game menu was asked to show, in order.
    std::vector<tLevelUpMessage> mLevelUpMessages;
    Ekr::u32 mToySetRecounts = 0;
    Ekr::u32 mHeroDataChanges = 0;
    // Blind boxes granted for pending level-ups.
    Ekr::u32 mBlindBoxesGranted = 0;

private:
    tPlayer& mPlayer;
    tProfileEventLog mEvents;
    tHeroProgress mProgress;
};
} // namespace Gav
