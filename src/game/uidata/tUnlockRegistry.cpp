/*
 * Keeps a locked and a new flag for items in named groups, answers queries about them, and
 * publishes item display data to the UI data store. The registry is itself the map of groups: its
 * setters create the group they need and hand the work on, while its queries look up without
 * creating anything. An item or group with no entry reads as locked and not new. Development
 * switches override the answers of the registry's queries, but neither the stored flags nor a
 * group's own queries. A separate walk over an upgrade table gathers the resource paths it refers
 * to.
 */
#include "game/uidata/tUnlockRegistry.hpp"
#include "game/services/DevelopmentBuild.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/localisation/tLocMgr.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/ui/tFuiDataStore.hpp"

namespace Gav
{
namespace
{
// The switches act only in development programs; the shipped program ignores them, from option
// files too.
Ekr::tDevVarBool gCheatsUnlockAll("AAACheats_UnlockAll", false);
Ekr::tDevVarBool gItemsAllUnlocked("Unlocks_AllUnlocked", false);
Ekr::tDevVarBool gItemsAllNew("Unlocks_AllNew", false);

bool fUnlockSwitchOn(const Ekr::tDevVarBool& variable)
{
    return fDevelopmentBuild() && static_cast<bool>(variable);
}

const char* fTruth(bool value)
{
    return value ? "true" : "false";
}
} // namespace

// No entry and an entry with flags 0 differ: the first reads as locked, the second as unlocked.
bool tUnlockGroup::fIsLocked(const Ekr::tStringPtr& item) const
{
    const auto found = mItems.find(item);
    return found == mItems.end() || (found->second.mFlags & tUnlockedItem::cLocked) != 0;
}

bool tUnlockGroup::fIsNew(const Ekr::tStringPtr& item) const
{
    const auto found = mItems.find(item);
    return found != mItems.end() && (found->second.mFlags & tUnlockedItem::cNew) != 0;
}

// Only the step from locked to unlocked marks an item new; any other call clears that flag.
// Unlocking an absent item stores cNew alone, since absent counts as locked; repeating the call
// then stores 0.
void tUnlockGroup::fSetLocked(const Ekr::tStringPtr& item, bool locked)
{
    // Must be read before fSet overwrites the flags, or the transition could not be seen.
    const bool wasLocked = fIsLocked(item);
    fSet(item, locked, wasLocked && !locked);
}

// Writes the lock state back as it reads, so calling this for an absent item creates an entry
// stored as locked.
void tUnlockGroup::fSetNew(const Ekr::tStringPtr& item, bool isNew)
{
    fSet(item, fIsLocked(item), isNew);
}

// Replaces the whole flag word rather than merging into it, so callers must pass both states;
// creates the entry if needed.
void tUnlockGroup::fSet(const Ekr::tStringPtr& item, bool locked, bool isNew)
{
    mItems[item].mFlags = (locked ? tUnlockedItem::cLocked : 0u) | (isNew ? tUnlockedItem::cNew : 0u);
}

// Leaves the lock flag alone and creates nothing; an absent item gives null. The result points
// into mItems, so it must not be used after that entry is erased.
tUnlockedItem* tUnlockGroup::fClearNew(const Ekr::tStringPtr& item)
{
    const auto found = mItems.find(item);
    if (found == mItems.end())
    {
        return nullptr;
    }
    found->second.mFlags &= ~tUnlockedItem::cNew;
    return &found->second;
}

// Appends to out without clearing it, which lets fDumpText collect every group in one string.
void tUnlockGroup::fDump(std::string& out) const
{
    out += "Unlocked Group: ";
    out += mName.fView();
    out += ":\n";
    for (const auto& [key, item] : mItems)
    {
        out += "Unlocked Item: ";
        out += key.fView();
        out += "{ isLocked: ";
        out += fTruth((item.mFlags & tUnlockedItem::cLocked) != 0);
        out += ", isNew: ";
        out += fTruth((item.mFlags & tUnlockedItem::cNew) != 0);
        out += " }";
    }
}

bool tUnlockRegistry::fUnlockAllCheat()
{
    return fUnlockSwitchOn(gCheatsUnlockAll);
}

bool tUnlockRegistry::fAllUnlocked()
{
    return fUnlockSwitchOn(gItemsAllUnlocked);
}

bool tUnlockRegistry::fAllNew()
{
    return fUnlockSwitchOn(gItemsAllNew);
}

bool tUnlockRegistry::fIsLocked(const Ekr::tStringPtr& group, const Ekr::tStringPtr& item) const
{
    // Either switch is enough, and it opens unknown groups and items too.
    if (fUnlockAllCheat() || fAllUnlocked())
    {
        return false;
    }
    const auto found = find(group);
    return found == end() || found->second.fIsLocked(item);
}

bool tUnlockRegistry::fIsNew(const Ekr::tStringPtr& group, const Ekr::tStringPtr& item) const
{
    // Applies to locked and unknown items as well; the unlock switches play no part here.
    if (fAllNew())
    {
        return true;
    }
    const auto found = find(group);
    return found != end() && found->second.fIsNew(item);
}

tUnlockGroup& tUnlockRegistry::fGroup(const Ekr::tStringPtr& group)
{
    tUnlockGroup& made = (*this)[group];
    // A group just made by operator[] has no name yet; it takes its key, which fDump prints as the
    // heading.
    if (made.mName.fNull())
    {
        made.mName = group;
    }
    return made;
}

void tUnlockRegistry::fSetLocked(const Ekr::tStringPtr& group, const Ekr::tStringPtr& item, bool locked)
{
    fGroup(group).fSetLocked(item, locked);
}

void tUnlockRegistry::fSetNew(const Ekr::tStringPtr& group, const Ekr::tStringPtr& item, bool isNew)
{
    fGroup(group).fSetNew(item, isNew);
}

void tUnlockRegistry::fSet(const Ekr::tStringPtr& group, const Ekr::tStringPtr& item, bool locked, bool isNew)
{
    fGroup(group).fSet(item, locked, isNew);
}

void tUnlockRegistry::fClearNew(const Ekr::tStringPtr& group, const Ekr::tStringPtr& item)
{
    // Looks the group up instead of calling fGroup, so clearing a flag never leaves an empty group
    // behind.
    const auto found = find(group);
    if (found != end())
    {
        found->second.fClearNew(item);
    }
}

// Returns the stored entry untouched by the switches: with fAllUnlocked on, fIsLocked says false
// while this entry may still carry cLocked, or be null.
const tUnlockedItem* tUnlockRegistry::fFind(const Ekr::tStringPtr& group, const Ekr::tStringPtr& item) const
{
    const auto found = find(group);
    if (found == end())
    {
        return nullptr;
    }
    const auto entry = found->second.mItems.find(item);
    return entry != found->second.mItems.end() ? &entry->second : nullptr;
}

std::string tUnlockRegistry::fDumpText() const
{
    std::string text;
    for (const auto& [key, group] : *this)
    {
        group.fDump(text);
    }
    return text;
}

void tUnlockRegistry::fDump() const
{
    // The text is passed as an argument, so a percent sign in a name is not taken for a format.
    Ekr::fLogRaw(0, "%s\n", fDumpText().c_str());
}

void tUnlockedItemUI::fExportFuiInterface()
{
    using tFunction = Ekr::tDataStoreFunction;
    using tArgs = Ekr::tFuiFunctionArgs;
    // The store hands over an untyped pointer, so an instance used with this class must really be
    // a tUnlockedItemUI.
    const auto item = [](void* instance) -> const tUnlockedItemUI&
    { return *static_cast<tUnlockedItemUI*>(instance); };
    const auto text = [](const Ekr::tStringPtr& value) { return std::string(value.fView()); };
    const auto path = [](const Ekr::tFilePathPtr& value) { return std::string(value.fView()); };
    // An empty key gives an empty text without asking tLocMgr.
    const auto localised = [](const Ekr::tStringPtr& key)
    { return key.fEmpty() ? Ekr::tLocalizedString() : Ekr::tLocMgr::fInstance().fLocString(key); };
    // The getters capture the helper lambdas by value because they are called after this function
    // has returned. Each reads its field at call time, so later changes to the item show up.
    Ekr::tFuiDataStore::fInstance()
        .fRegisterClass(cDataStoreName)
        .fAddFunction(
            {"UpgradeProgressionIndex",
             tFunction::tIntFunction([=](void* i, tArgs&) { return item(i).mUpgradeProgressionIndex; })})
        .fAddFunction(
            {"UpgradeForNameId",
             tFunction::tStringFunction([=](void* i, tArgs&) { return text(item(i).mUpgradeForNameId); })})
        .fAddFunction(
            {"Name", tFunction::tTextFunction([=](void* i, tArgs&) { return localised(item(i).mNameId); })})
        .fAddFunction(
            {"NameId", tFunction::tStringFunction([=](void* i, tArgs&) { return text(item(i).mNameId); })})
        .fAddFunction(
            {"Description",
             tFunction::tTextFunction([=](void* i, tArgs&) { return localised(item(i).mDescriptionKey); })})
        .fAddFunction({"PreviewPath", tFunction::tStringFunction([=](void* i, tArgs&)
                                                                 { return path(item(i).mPreviewPath); })})
        .fAddFunction({"TurretIconPath", tFunction::tStringFunction(
                                             [=](void* i, tArgs&) { return path(item(i).mTurretIconPath); })})
        .fAddFunction({"AlternateTurretIconPath",
                       tFunction::tStringFunction([=](void* i, tArgs&)
                                                  { return path(item(i).mAlternateTurretIconPath); })})
        .fAddFunction(
            {"TurretTypeLevel", tFunction::tTextFunction([=](void* i, tArgs&)
                                                         { return localised(item(i).mTurretTypeLevelKey); })})
        .fAddFunction(
            {"XPGiven", tFunction::tIntFunction([=](void* i, tArgs&) { return item(i).mXPGiven; })});
}

// For each row, passes the non-empty paths to add, then the effect name with the same add, so the
// effect handler can report further files to the same receiver. Repeated paths are reported again;
// add must be callable, while effect may be empty.
void fCollectUpgradeResources(
    const Ekr::lip::tDataTable* upgrades, const std::function<void(const Ekr::tFilePathPtr&)>& add,
    const std::function<void(const Ekr::tStringPtr& effect,
                             const std::function<void(const Ekr::tFilePathPtr&)>& add)>& effect)
{
    if (upgrades == nullptr)
    {
        return;
    }
    // These positions must follow the table's column order; column 3 is read apart because it
    // holds a name, not a path.
    static constexpr Ekr::s32 cPathColumns[] = {0, 1, 4, 5, 6};
    static constexpr Ekr::s32 cEffectColumn = 3;
    for (Ekr::s32 row = 0; row < static_cast<Ekr::s32>(upgrades->fRowCount()); ++row)
    {
        for (const Ekr::s32 column : cPathColumns)
        {
            const Ekr::lip::tDataTableCellArray* const cells = upgrades->fColumn(column);
            const Ekr::tFilePathPtr path =
                cells != nullptr ? cells->fReadFilePathPtr(static_cast<Ekr::u32>(row)) : Ekr::tFilePathPtr();
            // A missing column ends up here as an empty path and is skipped like an empty cell.
            if (path.fLength() != 0)
            {
                add(path);
            }
        }
        const Ekr::tStringPtr name = upgrades->fReadString(row, cEffectColumn);
        if (!name.fEmpty() && effect)
        {
            effect(name, add);
        }
    }
}
} // namespace Gav
