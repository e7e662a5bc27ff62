#pragma once

// The player's side of its UI data (`tPlayerUIData`): the profile's selected hero, the hero
// choice (counted, saved and sent to the session), the store and the feeds. The player owns one
// and detaches it from its UI data when it goes.

#include "game/uidata/tPlayerUIData.hpp"

namespace Gav
{
class tPlayer;

class tPlayerDataLink final : public tPlayerUIDataOwner
{
public:
    explicit tPlayerDataLink(tPlayer& player) noexcept : mPlayer(player) {}

    Ekr::tStringPtr fSelectedHeroKey() override;
    void fSelectHero(const Ekr::tStringPtr& key) override;
    void fAddSessionStat(const Ekr::tStringPtr& stat, Ekr::f32 value) override;
    void fSaveProfile() override;
    void fSendHeroChoice() override;
    tStore* fStore() override;
    tStoreCustomer* fStoreCustomer() override;
    Ekr::tDataStoreObject fSocialFeed() override;
    Ekr::tDataStoreObject fNewsFeed() override;

private:
    tPlayer& mPlayer;
};
} // namespace Gav
