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
} // namespace Gav
