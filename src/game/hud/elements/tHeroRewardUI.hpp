#pragma once

// One entry of a player's hero-reward list, as the Flash movies see it: the key of a hero the
// player was granted (the hero table's row name). The end-game screen and the front end read the
// list through the player's UI members and each entry's "HeroIndex".

#include "engine/base/text/tStringPtr.hpp"

namespace Gav
{
struct tHeroRewardUI
{
    static constexpr const char* cDataStoreName = "struct Gav::tHeroRewardUI";

    // The UI class: "HeroIndex" gives the key as text; given a text, it stores that text as the
    // key instead.
    static void fExportFuiInterface();

    Ekr::tStringPtr mHeroKey;
};
} // namespace Gav
