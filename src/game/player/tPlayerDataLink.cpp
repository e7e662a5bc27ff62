/*
 * Answers the player's UI data by forwarding each request to the player, keeping nothing but a
 * reference to it, so the link must not be used once the player is gone.
 */
#include "game/player/tPlayerDataLink.hpp"

#include "game/player/tNewsFeed.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerOnline.hpp"
#include "game/player/tPlayerStore.hpp"
#include "game/player/tSocialFeed.hpp"

namespace Gav
{
Ekr::tStringPtr tPlayerDataLink::fSelectedHeroKey()
{
    const tUserProfile* profile = mPlayer.fGetUserProfile();
    // Without a profile the key is empty, the same type of answer as a chosen hero.
    return profile != nullptr ? profile->fSelectedHeroKey() : Ekr::tStringPtr();
}

void tPlayerDataLink::fSelectHero(const Ekr::tStringPtr& key)
{
    mPlayer.fSelectHero(key);
}

void tPlayerDataLink::fAddSessionStat(const Ekr::tStringPtr& stat, Ekr::f32 value)
{
    mPlayer.fStats().fIncStat(stat, value);
}

void tPlayerDataLink::fSaveProfile()
{
    mPlayer.fSaveProfile();
}

void tPlayerDataLink::fSendHeroChoice()
{
    // The call names no player: unlike the other methods, this one does not go through mPlayer.
    tHeroConfigInfo::fNotifySlotChanged();
}

tStore* tPlayerDataLink::fStore()
{
    return mPlayer.fStore();
}

tStoreCustomer* tPlayerDataLink::fStoreCustomer()
{
    // Points at the player's own customer, so it is never null and is only borrowed.
    return &mPlayer.fStoreCustomer();
}

Ekr::tDataStoreObject tPlayerDataLink::fSocialFeed()
{
    // The name tells the data store which registered class to read the instance as, so it must
    // match the registration.
    return Ekr::tFuiDataStore::fInstance().fObject(mPlayer.fOnline().fSocialFeed(), "tSocialFeed");
}

Ekr::tDataStoreObject tPlayerDataLink::fNewsFeed()
{
    return Ekr::tFuiDataStore::fInstance().fObject(mPlayer.fOnline().fNewsFeed(), tNewsFeed::cDataStoreName);
}
} // namespace Gav
