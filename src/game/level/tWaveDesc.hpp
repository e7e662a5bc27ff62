#pragma once

// One wave of a wave list (script class "WaveDesc"): the units it sends, how many in all, its
// readying, waiting, launch and unit timings, what it costs in versus play, the level function
// it may call instead of sending units and the icons the UI shows for it. The wave does no work
// over time: its list runs its states and the spawn generators read it while they spawn.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"

#include <vector>

namespace Ekr
{
class tScriptVm;
} // namespace Ekr

namespace Gav
{
class tUnitTables;
class tWaveList;

// One unit of a wave: its row in the unit tables, the modifiers each spawned unit takes and the
// icons shown for it.
struct tWaveUnitEntry
{
    tWaveUnitEntry() = default;
    // The icons come from the unit tables, only for a unit id and a country that are both given.
    tWaveUnitEntry(const Ekr::tStringPtr& unitId, const Ekr::tStringPtr& uiUnitId, const Ekr::tStringPtr& country,
                   Ekr::f32 extraLaunchTime, const Ekr::tStringPtr& listName);

    // The icon of a unit type: VEHICLE, INFANTRY, AIR and BOSS have one, any other type none.
    static Ekr::tFilePathPtr fUnitTypeIconPath(Ekr::s32 unitType);

    Ekr::tStringPtr mUnitId;
    Ekr::tStringPtr mUIUnitId;
    Ekr::tStringPtr mCountry;
    Ekr::f32 mExtraLaunchTime = 0.0f;
    Ekr::tStringPtr mListName;
    Ekr::f32 mHealthModifier = 1.0f;
    Ekr::f32 mTimeModifier = 1.0f;
    Ekr::f32 mThirdModifier = 1.0f;
    Ekr::tFilePathPtr mWaveIconPath;
    Ekr::tFilePathPtr mUnitTypeIconPath;
    // The unit type a player's wave list counts, and the three upgrade values its progress raises.
    Ekr::s32 mUnitType = 0;
    Ekr::f32 mUpgrades[3] = {0.0f, 0.0f, 0.0f};
};

class tWaveDesc : public Ekr::tRefCounter
{
public:
    // The session's unit tables the wave services give (null while there are none).
    static const tUnitTables* fUnitTables();
    // The log group of the waves' own lines (the game's "WaveList" group): units coming out,
    // launches, units leaving and goal-box hits.
    static constexpr Ekr::s32 cLogGroup = 28;

    // The list may be null: the wave then belongs to none.
    explicit tWaveDesc(tWaveList* list = nullptr, Ekr::s32 unitCount = 0, Ekr::f32 readyingTime = 0.0f,
                       Ekr::f32 waitingTime = 0.0f, Ekr::f32 unitInterval = 0.0f, Ekr::f32 launchTime = 0.0f,
                       Ekr::s32 waveId = 0, Ekr::f32 primeLeadTime = 0.0f);
    // Every field copied; the copy starts with a count of its own.
    tWaveDesc(const tWaveDesc& other) = default;
    tWaveDesc& operator=(const tWaveDesc&) = delete;

    static void fExportScriptInterface(Ekr::tScriptVm& vm);
    // The UI's functions of the type "tWaveDesc".
    static void fExportFlashInterface();

    // Readied, waited for and launched together with the wave before it: both times are 0.
    bool fIsContinuation() const noexcept { return mReadyingTime == 0.0f && mWaitingTime == 0.0f; }
    bool fIsShownInUI() const noexcept { return !fIsContinuation() && mFunctionName.fEmpty(); }
    bool fIsBarrageSpin() const;
    // The icon override when given, else the first entry's unit id; empty without entries.
    Ekr::tStringPtr fDisplayUnitId() const;
    Ekr::tStringPtr fDisplayCountry() const;
    // The list's team; 2 without a list.
    Ekr::s32 fTeam() const noexcept;
    // The wave's own slot when set, else the list's.
    Ekr::s32 fPlayerSlot() const noexcept;

    Ekr::u32 fUnitDescCount() const noexcept { return static_cast<Ekr::u32>(mUnits.size()); }
    // The entry's values; the empty string for an index at or past the count.
    const Ekr::tStringPtr& fUnitID(Ekr::u32 index) const noexcept;
    const Ekr::tStringPtr& fUIUnitID(Ekr::u32 index) const noexcept;
    const Ekr::tStringPtr& fCountry(Ekr::u32 index) const noexcept;
    // The readying time for Readying (0) and Waiting (1), the launch time for Launching (2), 0
    // for any other state.
    Ekr::f32 fTotalTimeForState(Ekr::s32 state) const noexcept;
    Ekr::s32 fGameDollarCost() const noexcept { return mGameDollarCost; }
    void fSetDisplayUnit(const tWaveUnitEntry& unit) { mDisplayUnit = unit; }
    // The UI's icons of the display unit: its wave icon and its unit-type icon (path column 4);
    // empty when the look-up gives nothing.
    Ekr::tFilePathPtr fIconPath() const;
    Ekr::tFilePathPtr fDisplayUnitTypeIconPath() const;
    tWaveList* fList() const noexcept { return mList; }
    // The alive units of the wave that its live generators have launched.
    Ekr::s32 fNumLaunchedUnits() const;
    // The units the generator at position j of mGenerators puts out: the count spread over all
    // of them (gone ones included), the first count mod G taking one more.
    Ekr::u32 fGeneratorShare(Ekr::u32 j) const noexcept
    {
        const Ekr::u32 generators = static_cast<Ekr::u32>(mGenerators.size());
        const Ekr::u32 count = mUnitCount > 0 ? static_cast<Ekr::u32>(mUnitCount) : 0u;
        return generators == 0 || j >= generators ? 0u : count / generators + (j < count % generators ? 1u : 0u);
    }

    std::vector<Ekr::tEntityWeakPtr> mGenerators;

    std::vector<tWaveUnitEntry> mUnits;
    tWaveUnitEntry mDisplayUnit;
    tWaveList* mList = nullptr;
    Ekr::s32 mUnitCount = 0;
    Ekr::f32 mReadyingTime = 0.0f;
    Ekr::f32 mWaitingTime = 0.0f;
    Ekr::f32 mUnitInterval = 0.0f;
    Ekr::f32 mLaunchTime = 0.0f;
    Ekr::f32 mPrimeLeadTime = 0.0f;
    Ekr::s32 mWaveId = 0;
    Ekr::s32 mRemoveAfterLaunch = 0;
    Ekr::s32 mPlayerSlot = -1;
    Ekr::tStringPtr mTrenchName;
    Ekr::tStringPtr mFunctionName;
    Ekr::s32 mGameDollarCost = 100;
    Ekr::tStringPtr mIconUnit;
    Ekr::u32 mExcludeFromLiveUnitCount = 0;
    Ekr::tStringPtr mListName;
    // The upgrade level a player's progress raises.
    Ekr::s32 mUpgrade = 0;
};
using tWaveDescPtr = Ekr::tRefCounterPtr<tWaveDesc>;
} // namespace Gav
