#pragma once

// Blind boxes: a box of the blind-box file ("DataTables/BlindBoxReward.tab") names reward tables
// in stages; each reward table weighs the kinds of hero item by hero level, and the item is
// drawn from the hero's own item table among the rows its level allows. An item the hero owns
// already becomes tokens. The draw, the reward records the end-game and store screens show, the
// grant of a named item and the UI class of a reward list. Draws use the objective generator.
// Main thread only.

#include "engine/base/text/tStringPtr.hpp"

#include "game/uidata/tUnlockRegistry.hpp"

#include <functional>
#include <vector>

namespace Ekr::lip
{
struct tDataTableFile;
} // namespace Ekr::lip

namespace Gav
{
class tHeroRecord;

// One drawn item.
struct tBlindBoxReward
{
    tBlindBoxReward() noexcept { mUnlockedItem.mUpgradeProgressionIndex = -1; }

    Ekr::tStringPtr mHeroKey;
    Ekr::tStringPtr mKindCode;
    Ekr::tStringPtr mItemKey;
    // What the screens show; a fresh reward's tier is -1.
    tUnlockedItemUI mUnlockedItem;
    // 1 when the hero owned the item before.
    Ekr::u32 mAlreadyOwned = 0;
    // The item's "BlindBoxXpValue".
    Ekr::u32 mTokenValue = 0;
};
using tBlindBoxRewardList = std::vector<tBlindBoxReward>;

// What a box asks of the player it is opened for.
class tBlindBoxOwner
{
public:
    virtual ~tBlindBoxOwner() = default;
    // The hero-table keys of the player's heroes, in the player's order.
    virtual std::vector<Ekr::tStringPtr> fBlindBoxHeroes() = 0;
    // The profile's record of the hero; null when it has none.
    virtual tHeroRecord* fBlindBoxHeroRecord(const Ekr::tStringPtr& hero) = 0;
    // The item unlocked for the hero and announced.
    virtual void fUnlockBlindBoxItem(tHeroRecord& record, Ekr::u32 kind, const Ekr::tStringPtr& item) = 0;
    // Tokens added to the balance, counted as purchased.
    virtual void fAddBlindBoxTokens(Ekr::u32 amount) = 0;
};

namespace BlindBox
{
// The item kinds: a table's position in a hero's data file (codes "p0" .. "vu", those of
// `tHeroTableRef::fTableName`); 11 is none.
inline constexpr Ekr::u32 cKindCount = 12;

// The blind-box file the draws read (the application's kept file); null for none.
void fSetRewardFile(const Ekr::lip::tDataTableFile* file) noexcept;
const Ekr::lip::tDataTableFile* fRewardFile() noexcept;
// The source of draws in [0, 1): the objective generator unless a test gives its own.
void fSetRandomSource(std::function<Ekr::f32()> source);
// floor(r x (n - 1) + 0.5) in single precision, r drawn: the two end indices half as likely.
Ekr::u32 fRandomIndexBelow(Ekr::u32 n);

// The name of the hero item table a reward table chooses for the hero; empty for none.
Ekr::tStringPtr fPickRewardKind(const tHeroRecord& hero, const Ekr::tStringPtr& rewardTable, bool levelLimited);
// One item drawn for the hero into the reward; false when none could be.
bool fDrawHeroItem(const tHeroRecord& hero, const Ekr::tStringPtr& rewardTable, bool levelLimited,
                   tBlindBoxReward& reward);
// A whole box for the hero (or, stage by stage, random heroes of the player), the rewards
// appended. A pass that adds nothing is tried again at most "BlindBoxRewards_MaxEmptyPasses"
// times (16); then the box ends with what it holds. A box holds at most 1024 rewards.
void fDrawBlindBoxRewards(const Ekr::tStringPtr& hero, tBlindBoxOwner& player, const Ekr::tStringPtr& box,
                          bool levelLimited, tBlindBoxRewardList& rewards);
// The named item filled and applied; false (nothing done) for a kind above 11 or an unknown key.
bool fGrantSpecificReward(tHeroRecord& hero, tBlindBoxOwner& player, Ekr::u32 kind, const Ekr::tStringPtr& item,
                          tBlindBoxReward& reward);
// Unlocks the item when locked; else the item's tokens are granted and shown.
void fApplyBlindBoxReward(tHeroRecord& hero, tBlindBoxReward& reward, tBlindBoxOwner& player);
} // namespace BlindBox

// The UI class over a reward list: "UnlockedItemCount", "UnlockedItem" (index).
class tBlindBoxRewardUI
{
public:
    static constexpr const char* cDataStoreName = "tBlindBoxRewardUI";
    static void fExportFuiInterface();
};
} // namespace Gav
