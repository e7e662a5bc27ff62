#include "game/uidata/tPlayerUIData.hpp"

namespace Gav
{
const tLevelUIData* tPlayerUIData::fSelectedLevel() const noexcept
{
    const Ekr::tGrowableArray<tCampaignUIData>& own = mCampaignsByMapType[cOwnCampaignList];
    if (mCurrentHero < 0 || static_cast<Ekr::u32>(mCurrentHero) >= own.fCount())
    {
        return nullptr;
    }
    return own[static_cast<Ekr::u32>(mCurrentHero)].fCurrentLevel();
}

void tPlayerUIData::fChooseLevel(const tLevelUIData& level)
{
    Ekr::tGrowableArray<tCampaignUIData>& own = mCampaignsByMapType[cOwnCampaignList];
    if (mCurrentHero < 0)
    {
        mCurrentHero = 0;
    }
    const Ekr::u32 hero = static_cast<Ekr::u32>(mCurrentHero);
    if (own.fCount() <= hero)
    {
        own.fSetCount(hero + 1);
    }
    tCampaignUIData& campaign = own[hero];
    for (Ekr::u32 i = 0; i < campaign.mLevels.fCount(); ++i)
    {
        const tLevelUIData& listed = campaign.mLevels[i];
        if (listed.mTableIndex == level.mTableIndex && listed.mRow == level.mRow)
        {
            campaign.mCurrentLevelIndex = static_cast<Ekr::s32>(i);
            return;
        }
    }
    campaign.mLevels.fPushBack(level);
    campaign.mCurrentLevelIndex = static_cast<Ekr::s32>(campaign.mLevels.fCount() - 1);
}
} // namespace Gav
