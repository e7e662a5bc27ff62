#include "game/player/tPlayerHeroHost.hpp"

#include "game/player/tPlayer.hpp"

namespace Gav
{
tUserProfile* tPlayerHeroHost::fProfile()
{
    return mPlayer.fGetUserProfile();
}

void tPlayerHeroHost::fIncStat(const char* id, Ekr::f32 amount)
{
    mPlayer.fStats().fIncStat(Ekr::tStringPtr(id), amount);
}

void tPlayerHeroHost::fOnTokens(Ekr::f32 amount, bool purchased)
{
    mPlayer.fStats().fOnTokens(amount, purchased);
}

void tPlayerHeroHost::fShowLevelUp(const std::string& heroName, Ekr::u32 level)
{
    mLevelUpMessages.push_back({heroName, level});
}

void tPlayerHeroHost::fSaveProfile()
{
    mPlayer.fSaveProfile();
}
} // namespace Gav
