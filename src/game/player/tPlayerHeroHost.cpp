#include "game/player/tPlayerHeroHost.hpp"

#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"

#include "engine/base/localisation/tLocMgr.hpp"
#include "engine/base/localisation/tLocalizedString.hpp"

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
    if (tInGameMenu* const menu = mPlayer.fInGameMenu())
    {
        const Ekr::tLocMgr& loc = Ekr::tLocMgr::fInstance();
        Ekr::tLocalizedString title = loc.fLocString(Ekr::tStringPtr("Level_Up_Message"));
        title.fReplaceCString("name", heroName);
        Ekr::tLocalizedString levelHero = loc.fLocString(Ekr::tStringPtr("Level_Up_Message_LevelHero"));
        levelHero.fReplaceCString("number", level).fReplaceCString("name", heroName);
        menu->fLevelUpMessage(title.fToCString(), levelHero.fToCString(),
                              loc.fLocString(Ekr::tStringPtr("Reward_BlindBox")).fToCString());
    }
}

Ekr::f32 tPlayerHeroHost::fSessionTime()
{
    return mPlayer.fSessionTotalTime();
}

void tPlayerHeroHost::fSaveProfile()
{
    mPlayer.fSaveProfile();
}

Ekr::u32 tPlayerHeroHost::fMedalXP(Ekr::s32 medal)
{
    return fPlayerHost().fMedalXP(medal);
}

Ekr::s32 tPlayerHeroHost::fMedalTokens(Ekr::s32 medal)
{
    return fPlayerHost().fMedalTokens(medal);
}
} // namespace Gav
