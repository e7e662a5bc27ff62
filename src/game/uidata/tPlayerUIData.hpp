#pragma once

// The per-player object through which the front-end screens see the player's progress: each
// hero's campaign of every map type (lists 0 to 6, entry i being hero i's) and each hero's own
// campaign (list 7), and the hero selected. The level the player has chosen is the chosen level
// of the selected hero's own campaign. The hero items, feeds and store offers, and the rebuild
// from the profile that fills all of this, come with the front-end screens.

#include "engine/base/core/tRefCounter.hpp"
#include "game/uidata/tCampaignUIData.hpp"

namespace Gav
{
class tPlayerUIData : public Ekr::tRefCounter
{
public:
    static constexpr Ekr::u32 cCampaignListCount = 8;
    // The list of each hero's own campaign.
    static constexpr Ekr::u32 cOwnCampaignList = 7;

    // The chosen level of the selected hero's own campaign; null without a selected hero or a
    // chosen level.
    const tLevelUIData* fSelectedLevel() const noexcept;
    // Makes the level the chosen level of the selected hero's own campaign, listing it there
    // when the campaign does not; without a selected hero, hero 0 is selected (and its campaign
    // made when there is none).
    void fChooseLevel(const tLevelUIData& level);

    Ekr::tGrowableArray<tCampaignUIData> mCampaignsByMapType[cCampaignListCount];
    // The selected hero's place in the hero list; -1 for none.
    Ekr::s32 mCurrentHero = -1;
};
using tPlayerUIDataPtr = Ekr::tRefCounterPtr<tPlayerUIData>;
} // namespace Gav
