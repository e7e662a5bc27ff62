/*
 * Links a level to its wave managers, its script and its save record. Wave-list calls go on to the
 * manager and give null, zero or no effect when there is none. Saving flattens the managers' lists
 * into record entries, and loading turns those entries back into states that the managers apply.
 * Versus lists and ordinary lists have separate arrays in the record, and the map type decides
 * which one is written.
 */
#include "game/level/tLevelLogic.hpp"
#include "game/level/tWaveListServices.hpp"

#include "engine/base/core/NumberConversion.hpp"
#include "engine/base/text/StringUtil.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tPathEntity.hpp"
#include "engine/script/ScriptStack.hpp"
#include "engine/script/tScriptVm.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace Gav
{
using namespace Ekr;

void tLevelLogic::fOnWaveListFinished(tWaveList& list)
{
    HSQUIRRELVM vm = fCurrentScriptVm();
    fCallScriptHook("OnWaveListFinished",
                    vm != nullptr ? fMakeCountedScriptInstance(vm, &list) : tScriptObject());
}

// Entries are appended and nothing here clears the record's arrays, so a record that already holds
// entries keeps them in front of the new ones.
void tLevelLogic::fWriteSaveRecord(tQuickSaveRecord& record) const
{
    record.mLevelValue = mSavedValue;
    if (mMapType == cMapTypeHeadToHead)
    {
        if (!mVersusWaveManager)
        {
            return;
        }
        for (const tWaveListPtr& list : mVersusWaveManager->fLists())
        {
            // Writes one entry per wave, all with the same values, since they come from the list
            // and not the wave. A null list fails the loop's condition at once and adds nothing.
            for (u32 i = 0; list && i < list->fWaveCount(); ++i)
            {
                // The versus manager names no wave: its entries go by their place alone.
                tRewindWaveListState& entry = *record.mVersusWaves.fPushBack(tRewindWaveListState());
                entry.mTotalWaveIndex = 0;
                entry.mUIWaveListId = 0;
                const f32 left = std::ceil(list->fTimeRemaining());
                // Here the field holds whole seconds, not a flag. Rounding up keeps a running
                // countdown non-zero: 0.2 s left is stored as 1, which loading reads as active,
                // while truncation alone would store 0.
                entry.mActive = Ekr::fTruncateSaturated<Ekr::u32>(left);
                entry.mTag = list->fCountry();
            }
        }
        // Head-to-head saves end here, without ordinary list entries or a platform price.
        return;
    }
    if (mWaveManager)
    {
        for (const tWaveListPtr& list : mWaveManager->fLists())
        {
            if (!list || !list->mSaveable)
            {
                continue;
            }
            tRewindWaveListState& entry = *record.mWaveLists.fPushBack(tRewindWaveListState());
            entry.mName = list->fName();
            entry.mTotalWaveIndex = static_cast<s32>(list->fTotalWaveIndex());
            entry.mUIWaveListId = list->fCurrentUIWaveListID();
            entry.mActive = list->fActive() ? 1u : 0u;
            entry.mTag = list->fCountry();
            entry.mLooping = list->fIsLooping() ? 1u : 0u;
        }
    }
    if (mMapType == cMapTypeSurvival)
    {
        record.mPlatformPrice = mPlatformPrice;
    }
}

void tLevelLogic::fApplySaveRecord(const tQuickSaveRecord& record)
{
    // Carries over only name, wave index and the two flags, in saved order; any non-zero number
    // counts as true.
    const auto fStates = [](const tGrowableArray<tRewindWaveListState>& entries)
    {
        std::vector<tWaveManager::tSavedListState> states;
        for (u32 i = 0; i < entries.fCount(); ++i)
        {
            const tRewindWaveListState& entry = entries[i];
            states.push_back({entry.mName, entry.mTotalWaveIndex, entry.mActive != 0, entry.mLooping != 0});
        }
        return states;
    };
    if (mWaveManager)
    {
        mWaveManager->fApplySavedStates(fStates(record.mWaveLists));
    }
    // Versus play can hold one manager under both pointers; it then receives both sets of states,
    // the versus ones last.
    if (mVersusWaveManager)
    {
        mVersusWaveManager->fApplySavedStates(fStates(record.mVersusWaves));
    }
    // A price from a save that is no number leaves the level's own.
    if (mMapType == cMapTypeSurvival && std::isfinite(record.mPlatformPrice))
    {
        mPlatformPrice = record.mPlatformPrice;
    }
}

tWaveList* tLevelLogic::fAddWaveList(const tStringPtr& name)
{
    return mWaveManager ? mWaveManager->fAddWaveList(name) : nullptr;
}

namespace
{
// "Tanks" with part "usa" gives "Tanks_usa"; an empty part returns the name without a trailing
// underscore.
tStringPtr fSuffixed(const tStringPtr& name, const tStringPtr& part)
{
    return part.fEmpty() ? name : tStringPtr((std::string(name.fCStr()) + "_" + part.fCStr()).c_str());
}
} // namespace

tWaveList* tLevelLogic::fAddAllyWaveList(const tStringPtr& name)
{
    return fAddWaveList(fSuffixed(name, tWaveListServices::fGet().fAllyHeroRow()));
}

tWaveList* tLevelLogic::fAddEnemyWaveList(const tStringPtr& name)
{
    return fAddWaveList(fSuffixed(name, tWaveListServices::fGet().fEnemyHeroName()));
}

tWaveList* tLevelLogic::fWaveList(s32 index) const noexcept
{
    // The sign test must precede the cast, which would turn -1 into 4294967295.
    return mWaveManager && index >= 0 ? mWaveManager->fList(static_cast<u32>(index)) : nullptr;
}

u32 tLevelLogic::fWaveListCount() const noexcept
{
    return mWaveManager ? static_cast<u32>(mWaveManager->fLists().size()) : 0u;
}

void tLevelLogic::fSetUIWaveList(const tStringPtr& name)
{
    if (mWaveManager)
    {
        mWaveManager->fSetUIWaveList(name);
    }
}

void tLevelLogic::fShowWaveListUI(s32 index)
{
    // Only index 0 acts, by emptying the UI list's name and clearing it; other indices do nothing.
    if (mWaveManager && index == 0)
    {
        mWaveManager->fSetUIWaveList(tStringPtr());
        mWaveManager->fClearUIWaveList();
    }
}

void tLevelLogic::fOnNoWavesOrEnemiesLeft()
{
    fCallScriptHook("OnNoWavesOrEnemiesLeft");
}

bool tLevelLogic::fHasTrenchStartFor(const tStringPtr& trenchName) const
{
    for (u32 i = 0; i < fPathStartCount(cTrenchStart); ++i)
    {
        const tPathEntity* start = fPathStart(cTrenchStart, i);
        // Only named starts without a unit type count; -1 is the answer when none is set.
        if (start == nullptr || start->fGetNameStr().fEmpty() || start->fQueryEnumValue(cEnumUnitType, -1) != -1)
        {
            continue;
        }
        // An empty trench name accepts the first start that got this far; otherwise part of the
        // start's name is enough, whatever its case.
        if (trenchName.fEmpty() || StringUtil::fFindNoCase(start->fGetName(), trenchName.fCStr()) != nullptr)
        {
            return true;
        }
    }
    return false;
}

void tLevelLogic::fWriteDebugText(std::ostream& out) const
{
    if (mWaveManager)
    {
        mWaveManager->fDebugOutput(out);
    }
}

u32 tLevelLogic::fMaxWaveCount() const noexcept
{
    u32 most = 0;
    if (mWaveManager)
    {
        for (const tWaveListPtr& list : mWaveManager->fLists())
        {
            // Null lists leave the maximum as it was: lists of 3, 8 and 5 waves give 8.
            most = list ? std::max(most, list->fWaveCount()) : most;
        }
    }
    return most;
}
} // namespace Gav
