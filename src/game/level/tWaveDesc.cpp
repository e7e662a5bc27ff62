/*
 * Describes one wave of units and answers questions about it for the level, the scripts and the
 * Flash UI. Each tWaveUnitEntry resolves its type and icons from the unit tables when it is built,
 * while the wave's own icon queries go to the tables on each call. The country doubles as the
 * table name in these lookups. Team, and the player slot unless set on the wave, come from the
 * owning list. Both script and UI bindings turn negative indices into ones past the end, which
 * yield an empty string.
 */
#include "game/level/tWaveDesc.hpp"

#include "engine/resource/depot/tResource.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"
#include "engine/ui/tFuiDataStore.hpp"
#include "game/flags/GameFlags.hpp"
#include "game/level/units/tLevelGenerator.hpp"
#include "game/level/data/tUnitTables.hpp"
#include "game/level/tWaveList.hpp"
#include "game/level/tWaveListServices.hpp"

namespace Gav
{
using namespace Ekr;

namespace
{

const tStringPtr& fEmptyString()
{
    // A static, because the accessors return references that must outlive the call.
    static const tStringPtr empty;
    return empty;
}

tWaveDesc& fWave(void* instance)
{
    // The data store hands over an untyped pointer, so this cast holds only for functions
    // registered under the wave's own class.
    return *static_cast<tWaveDesc*>(instance);
}

tLocalizedString fText(const tStringPtr& text)
{
    return tLocalizedString::fFromCString(text.fCStr());
}

tLocalizedString fText(const tFilePathPtr& path)
{
    return tLocalizedString::fFromCString(path.fCStr());
}

// Takes the next argument from the call, so it must run once per index. An index of -1 becomes the
// largest u32, which fails the size check in the accessors.
u32 fWaveIndex(tFuiFunctionArgs& args)
{
    const s32 index = args.fNextInt();
    return index < 0 ? ~0u : static_cast<u32>(index);
}

// Script indices below 0 count as past the end.
u32 fScriptIndex(s32 index)
{
    return index < 0 ? ~0u : static_cast<u32>(index);
}
// Returns the id by value, so the script does not hold a reference into the wave's unit list.
tStringPtr fScriptUnitID(tWaveDesc& wave, s32 index)
{
    return wave.fUnitID(fScriptIndex(index));
}
tStringPtr fScriptUIUnitID(tWaveDesc& wave, s32 index)
{
    return wave.fUIUnitID(fScriptIndex(index));
}
tStringPtr fScriptCountry(tWaveDesc& wave, s32 index)
{
    return wave.fCountry(fScriptIndex(index));
}
u32 fScriptUnitDescCount(tWaveDesc& wave)
{
    return wave.fUnitDescCount();
}
s32 fScriptWaveID(tWaveDesc& wave)
{
    return wave.mWaveId;
}
bool fScriptIsFunction(tWaveDesc& wave)
{
    // A wave counts as a function when it carries a function name.
    return !wave.mFunctionName.fEmpty();
}
s32 fScriptGameDollarCost(tWaveDesc& wave)
{
    return wave.fGameDollarCost();
}
f32 fScriptTotalTimeForState(tWaveDesc& wave, s32 state)
{
    return wave.fTotalTimeForState(state);
}
} // namespace

// Can return null, and the callers here test for that before a lookup.
const tUnitTables* tWaveDesc::fUnitTables()
{
    return tWaveListServices::fGet().fUnitTables();
}

// Type and icons are fixed at construction; a later change of the unit id or country does not
// refresh them.
tWaveUnitEntry::tWaveUnitEntry(const tStringPtr& unitId, const tStringPtr& uiUnitId, const tStringPtr& country,
                               f32 extraLaunchTime, const tStringPtr& listName)
    : mUnitId(unitId), mUIUnitId(uiUnitId), mCountry(country), mExtraLaunchTime(extraLaunchTime),
      mListName(listName), mWaveIconPath(""), mUnitTypeIconPath("")
{
    // Without both keys there is nothing to look up, so the icon paths stay empty strings.
    if (unitId.fEmpty() || country.fEmpty())
    {
        return;
    }
    const tUnitTables* tables = tWaveDesc::fUnitTables();
    const s32 type = tables != nullptr ? tables->fUnitType(unitId, country) : -1;
    if (tables != nullptr)
    {
        const tFilePathPtr icon = tables->fPath(unitId, country, tUnitTables::cWaveIconColumn);
        // An unset path is replaced by an empty one, so readers of the field need not handle null.
        mWaveIconPath = icon.fNull() ? tFilePathPtr("") : icon;
    }
    mUnitTypeIconPath = fUnitTypeIconPath(type);
    // A failed lookup gives -1, which is stored as 0; a type of 3 is stored unchanged.
    mUnitType = type > 0 ? type : 0;
}

// Maps a unit type to a fixed texture; a type outside the four cases gets an empty path.
tFilePathPtr tWaveUnitEntry::fUnitTypeIconPath(s32 unitType)
{
    switch (unitType)
    {
    case UNIT_TYPE_VEHICLE:
        return tFilePathPtr("gui/textures/units/unit_type_vehicle_g.png");
    case UNIT_TYPE_INFANTRY:
        return tFilePathPtr("gui/textures/units/unit_type_infantry_g.png");
    case UNIT_TYPE_AIR:
        return tFilePathPtr("gui/textures/units/unit_type_air_g.png");
    case UNIT_TYPE_BOSS:
        return tFilePathPtr("gui/textures/units/unit_type_boss_g.png");
    default:
        return tFilePathPtr("");
    }
}

// The list may be null, in which case the wave gets an empty list name and the fallbacks in fTeam
// and fPlayerSlot apply.
tWaveDesc::tWaveDesc(tWaveList* list, s32 unitCount, f32 readyingTime, f32 waitingTime, f32 unitInterval,
                     f32 launchTime, s32 waveId, f32 primeLeadTime)
    : mList(list), mUnitCount(unitCount), mReadyingTime(readyingTime), mWaitingTime(waitingTime),
      mUnitInterval(unitInterval), mLaunchTime(launchTime), mPrimeLeadTime(primeLeadTime), mWaveId(waveId),
      mListName(list != nullptr ? list->fName() : tStringPtr())
{
}

bool tWaveDesc::fIsBarrageSpin() const
{
    static const tStringPtr barrage("BARRAGE_SPIN");
    // Only the first unit decides, and the emptiness test must come first because it guards the
    // access to it.
    return !mUnits.empty() && mUnits[0].mUnitId == barrage;
}

// An explicit icon unit takes precedence over the first unit of the wave.
tStringPtr tWaveDesc::fDisplayUnitId() const
{
    if (!mIconUnit.fEmpty())
    {
        return mIconUnit;
    }
    return mUnits.empty() ? tStringPtr() : mUnits[0].mUnitId;
}

// Comes from the first unit even when mIconUnit is set, so the icon unit is looked up in the first
// unit's table. A wave with an icon unit but no units has no table name and ends up without an
// icon.
tStringPtr tWaveDesc::fDisplayCountry() const
{
    return mUnits.empty() ? tStringPtr() : mUnits[0].mCountry;
}

s32 tWaveDesc::fTeam() const noexcept
{
    return mList != nullptr ? mList->fTeam() : 2;
}

s32 tWaveDesc::fPlayerSlot() const noexcept
{
    // -1 marks a slot not set on the wave itself; any other value overrides the list's.
    if (mPlayerSlot != -1)
    {
        return mPlayerSlot;
    }
    return mList != nullptr ? mList->fPlayerSlot() : -1;
}

// The reference points into mUnits and is valid only until that list changes. An index past the
// end gives the shared empty string.
const tStringPtr& tWaveDesc::fUnitID(u32 index) const noexcept
{
    return index < mUnits.size() ? mUnits[index].mUnitId : fEmptyString();
}

const tStringPtr& tWaveDesc::fUIUnitID(u32 index) const noexcept
{
    return index < mUnits.size() ? mUnits[index].mUIUnitId : fEmptyString();
}

const tStringPtr& tWaveDesc::fCountry(u32 index) const noexcept
{
    return index < mUnits.size() ? mUnits[index].mCountry : fEmptyString();
}

// States 0 and 1 share the readying time and state 2 has the launch time. The waiting time is not
// reported for any state, and other states give 0.
f32 tWaveDesc::fTotalTimeForState(s32 state) const noexcept
{
    switch (state)
    {
    case 0:
    case 1:
        return mReadyingTime;
    case 2:
        return mLaunchTime;
    default:
        return 0.0f;
    }
}

// Goes by the display unit, so mIconUnit can change the result. Missing tables, no unit or no
// table entry all give an empty path.
tFilePathPtr tWaveDesc::fIconPath() const
{
    const tUnitTables* tables = fUnitTables();
    const tStringPtr unit = fDisplayUnitId();
    if (tables == nullptr || unit.fEmpty())
    {
        return tFilePathPtr("");
    }
    const tFilePathPtr path = tables->fPath(unit, fDisplayCountry(), tUnitTables::cWaveIconColumn);
    return path.fNull() ? tFilePathPtr("") : path;
}

// Works like fIconPath but reads the type icon column, whereas the unit entries pick theirs from
// fixed textures by type.
tFilePathPtr tWaveDesc::fDisplayUnitTypeIconPath() const
{
    const tUnitTables* tables = fUnitTables();
    const tStringPtr unit = fDisplayUnitId();
    if (tables == nullptr || unit.fEmpty())
    {
        return tFilePathPtr("");
    }
    const tFilePathPtr path = tables->fPath(unit, fDisplayCountry(), tUnitTables::cUnitTypeIconColumn);
    return path.fNull() ? tFilePathPtr("") : path;
}

s32 tWaveDesc::fNumLaunchedUnits() const
{
    s32 count = 0;
    for (const tEntityWeakPtr& generator : mGenerators)
    {
        // Generators are held weakly, so one that no longer resolves adds nothing: counts of 2 and
        // 4 with a third generator gone give 6.
        if (const tLevelGenerator* live = tLevelGenerator::fFromEntity(generator.fGetEntity()))
        {
            count += live->fLaunchedUnitCountOfWave(*this);
        }
    }
    return count;
}

// Binds the class without a constructor, so scripts work with waves handed to them and do not
// create their own.
void tWaveDesc::fExportScriptInterface(tScriptVm& vm)
{
    vm.fRootTable().fBind("WaveDesc",
                          tScriptClass<tWaveDesc, tScriptCountedNoConstructor<tWaveDesc>>(vm.fVm())
                              .fFunc("UnitDescCount", &fScriptUnitDescCount)
                              .fFunc("UnitID", &fScriptUnitID)
                              .fFunc("UIUnitID", &fScriptUIUnitID)
                              .fFunc("Country", &fScriptCountry)
                              .fFunc("WaveID", &fScriptWaveID)
                              .fFunc("IsFunction", &fScriptIsFunction)
                              .fFunc("Name", &fScriptUnitID)
                              .fFunc("GameDollarCost", &fScriptGameDollarCost)
                              .fFunc("TotalTimeForState", &fScriptTotalTimeForState)
                              .fFunc("NumLaunchedUnits", &tWaveDesc::fNumLaunchedUnits));
}

// Registers the queries the Flash UI can call. The icon paths are offered here but not to scripts,
// while the dollar cost and launched unit count are offered to scripts only. IsFunction returns 1
// or 0 because it is registered as an integer function.
void tWaveDesc::fExportFlashInterface()
{
    using tFunction = tDataStoreFunction;
    tFuiDataStore::fInstance()
        .fRegisterClass("tWaveDesc")
        .fAddFunction({"UnitDescCount",
                       tFunction::tIntFunction([](void* wave, tFuiFunctionArgs&)
                                               { return static_cast<s32>(fWave(wave).fUnitDescCount()); })})
        .fAddFunction(
            {"UnitID", tFunction::tTextFunction([](void* wave, tFuiFunctionArgs& args)
                                                { return fText(fWave(wave).fUnitID(fWaveIndex(args))); })})
        .fAddFunction({"UIUnitID",
                       tFunction::tTextFunction([](void* wave, tFuiFunctionArgs& args)
                                                { return fText(fWave(wave).fUIUnitID(fWaveIndex(args))); })})
        .fAddFunction(
            {"Country", tFunction::tTextFunction([](void* wave, tFuiFunctionArgs& args)
                                                 { return fText(fWave(wave).fCountry(fWaveIndex(args))); })})
        .fAddFunction({"WaveID", tFunction::tIntFunction([](void* wave, tFuiFunctionArgs&)
                                                         { return fWave(wave).mWaveId; })})
        .fAddFunction(
            {"IsFunction", tFunction::tIntFunction([](void* wave, tFuiFunctionArgs&)
                                                   { return fWave(wave).mFunctionName.fEmpty() ? 0 : 1; })})
        .fAddFunction({"TotalTimeForState", tFunction::tFloatFunction(
                                                [](void* wave, tFuiFunctionArgs& args)
                                                { return fWave(wave).fTotalTimeForState(args.fNextInt()); })})
        .fAddFunction({"GetIconPath", tFunction::tTextFunction([](void* wave, tFuiFunctionArgs&)
                                                               { return fText(fWave(wave).fIconPath()); })})
        .fAddFunction({"UnitTypeIconPath",
                       tFunction::tTextFunction([](void* wave, tFuiFunctionArgs&)
                                                { return fText(fWave(wave).fDisplayUnitTypeIconPath()); })});
}
} // namespace Gav
