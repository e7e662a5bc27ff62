/*
 * Carries out what a hero gains: experience, tokens for levels and medals, and unlocked items.
 * Experience goes into the selected hero's configuration, and the difference in level is passed to
 * fOnHeroLevelsGained, which pays for it. Bought and free unlocks both end in fOnItemUnlocked,
 * which equips the item if wanted and saves. Profile and records are looked up through the host at
 * each call, and the event log may be null, so each use of it is guarded.
 */
#include "game/profile/tHeroProgress.hpp"

namespace Gav
{
// Null without a profile or without a record for the selected hero; callers then do nothing. The
// pointer leads into the record, so it is fetched anew instead of being kept.
tHeroConfigInfo* tHeroProgress::fCurrentConfig()
{
    tUserProfile* const profile = mHost.fProfile();
    tHeroRecord* const record = profile != nullptr ? profile->fSelectedHeroRecord() : nullptr;
    return record != nullptr ? &record->fConfig() : nullptr;
}

void tHeroProgress::fAddHeroXP(Ekr::u32 points)
{
    tHeroConfigInfo* const config = fCurrentConfig();
    if (config == nullptr)
    {
        return;
    }
    // The level has to be read before the experience is added. Going from 3 to 5 reports 2 levels
    // gained; no change reports 0, which fOnHeroLevelsGained ignores.
    const Ekr::u32 before = config->fLevel();
    const Ekr::u32 after = config->fAddXP(points);
    fOnHeroLevelsGained(after - before);
}

void tHeroProgress::fAddHeroXPForKill(const Ekr::tStringPtr& unitType)
{
    tHeroConfigInfo* const config = fCurrentConfig();
    if (config == nullptr)
    {
        return;
    }
    const Ekr::u32 before = config->fLevel();
    const Ekr::u32 after = config->fAddKillXP(unitType, 1);
    fOnHeroLevelsGained(after - before);
}

void tHeroProgress::fAwardMedalTokens(Ekr::s32 medal)
{
    tUserProfile* const profile = mHost.fProfile();
    const Ekr::s32 tokens = mHost.fMedalTokens(medal);
    // A medal worth nothing returns here, so the host is not told of 0 tokens.
    if (profile == nullptr || tokens == 0)
    {
        return;
    }
    profile->fAddTokens(tokens);
    mHost.fOnTokens(static_cast<Ekr::f32>(tokens), false);
}

// Expects the configuration to be at its new level already, with the count telling how many levels
// led there.
void tHeroProgress::fOnHeroLevelsGained(Ekr::u32 count)
{
    tUserProfile* const profile = mHost.fProfile();
    tHeroConfigInfo* const config = fCurrentConfig();
    if (count == 0 || profile == nullptr || config == nullptr)
    {
        return;
    }
    const Ekr::u32 level = config->fLevel();
    const std::string hero(profile->fSelectedHeroKey().fView());
    if (mEvents != nullptr)
    {
        mEvents->fPostToWall("Hero", "SocialFeed_LevelUp",
                             {{"HeroName", hero}, {"LevelNumber", std::to_string(level), true}});
    }
    profile->mPendingLevelUpRewards += count;
    Ekr::s32 tokens = 0;
    // At level 5 with 2 gained, the start is 5 - 2 + 1 = 4, so levels 4 and 5 are paid. A count
    // not below the level starts at 1, because the unsigned subtraction could otherwise wrap.
    for (Ekr::u32 gained = level > count ? level - count + 1 : 1; gained <= level; ++gained)
    {
        tokens += config->fTokenReward(gained);
    }
    profile->fAddTokens(tokens);
    mHost.fOnTokens(static_cast<Ekr::f32>(tokens), true);
    mHost.fShowLevelUp(hero, level);
}

// The order matters: eligibility first, then the wallet transaction, then the spending, and the
// unlock only once the tokens are gone.
bool tHeroProgress::fPurchaseUnlock(Ekr::u32 cost, const Ekr::tStringPtr& hero,
                                    const Ekr::tStringPtr& category, const Ekr::tStringPtr& item)
{
    tUserProfile* const profile = mHost.fProfile();
    tHeroRecord* const record = profile != nullptr ? profile->fHeroRecord(hero) : nullptr;
    // Tested before anything is opened or spent, so an item that cannot be unlocked costs nothing
    // and leaves no transaction in the log.
    if (record == nullptr || !record->fCanUnlockItem(category, item))
    {
        return false;
    }
    // The 0 without an event log is never used, since the transaction is closed only when there is
    // a log.
    const Ekr::u32 transaction =
        mEvents != nullptr
            ? mEvents->fOpenWalletTransaction("Vector_Purchase", "Location_Store", 1, mHost.fSessionTime())
            : 0;
    const bool bought = profile->fSpendTokens(cost);
    if (bought)
    {
        if (mEvents != nullptr)
        {
            // Spending is logged as a negative amount: a cost of 50 adds -50.
            mEvents->fAddSoftCurrency(-static_cast<Ekr::s32>(cost));
        }
        mHost.fIncStat("SESSION_STATS_DIRECT_UNLOCKS_PURCHASED", 1.0f);
        record->fUnlockItem(category, item);
        fOnItemUnlocked(hero, category, item);
        mHost.fMarkHeroDataChanged();
    }
    if (mEvents != nullptr)
    {
        // A transaction that was opened is closed either way: committed when the tokens were
        // spent, cancelled when there were too few.
        bought ? mEvents->fCommitWalletTransaction(transaction)
               : mEvents->fCancelWalletTransaction(transaction);
    }
    return bought;
}

// Translates the kind of offer into the category key that the hero's record uses, then buys for
// the selected hero. An unknown kind is refused before the profile is asked for.
bool tHeroProgress::fPurchaseUnlockFor(const tUnlockOffer& offer)
{
    const char* category = nullptr;
    switch (offer.mKind)
    {
        case 1:
            category = "v";
            break;
        case 2:
            category = "t0";
            break;
        case 3:
            category = "w";
            break;
        default:
            return false;
    }
    tUserProfile* const profile = mHost.fProfile();
    if (profile == nullptr)
    {
        return false;
    }
    return fPurchaseUnlock(offer.mCost, profile->fSelectedHeroKey(), Ekr::tStringPtr(category), offer.mItem);
}

// Takes the same eligibility test and the same follow-up as a purchase, but without tokens,
// transaction or statistic. Nothing is reported when the item cannot be unlocked.
void tHeroProgress::fUnlockHeroItem(const Ekr::tStringPtr& hero, const Ekr::tStringPtr& category,
                                    const Ekr::tStringPtr& item)
{
    tUserProfile* const profile = mHost.fProfile();
    tHeroRecord* const record = profile != nullptr ? profile->fHeroRecord(hero) : nullptr;
    if (record != nullptr && record->fCanUnlockItem(category, item))
    {
        record->fUnlockItem(category, item);
        fOnItemUnlocked(hero, category, item);
    }
}

// Expects the record to hold the unlock already. It gets only the keys, so it looks the record up
// again.
void tHeroProgress::fOnItemUnlocked(const Ekr::tStringPtr& hero, const Ekr::tStringPtr& category,
                                    const Ekr::tStringPtr& item)
{
    if (mEvents != nullptr)
    {
        mEvents->fPostItem("WalletItemType_HeroUnlock", std::string(hero.fView()) + "_" +
                                                            std::string(category.fView()) + "_" +
                                                            std::string(item.fView()));
    }
    mHost.fRecountToySets();
    tUserProfile* const profile = mHost.fProfile();
    tHeroRecord* const record = profile != nullptr ? profile->fHeroRecord(hero) : nullptr;
    if (record != nullptr)
    {
        tHeroConfigInfo& config = record->fConfig();
        const Ekr::s32 index = config.fCategoryIndex(category);
        const Ekr::s32 row = mHost.fItemRow(hero, category, item);
        // A row of -1 means the hero's sheet lacks the item, so there is nothing to equip;
        // otherwise the configuration decides whether this category takes it.
        if (row >= 0 && config.fWantsEquip(index))
        {
            config.fEquip(index, row);
        }
    }
    // Saving comes last so that the stored profile includes the equipped item and, after a
    // purchase, the spent tokens.
    mHost.fSaveProfile();
}
} // namespace Gav
