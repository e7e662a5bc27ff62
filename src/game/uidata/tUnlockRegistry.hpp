#pragma once

// Which of a hero's items (the rows of its tables, grouped by table) are still locked and which
// were unlocked so recently that the front end marks them new. Each item keeps a flags word:
// bit 0 locked, bit 1 new; an item without an entry is locked and not new. In development
// builds "AAACheats_UnlockAll" and "Unlocks_AllUnlocked" make every item answer unlocked and
// "Unlocks_AllNew" every item new, leaving the stored flags as they are. Groups and items are
// kept in key order, and the dump walks them so. Main thread only.
//
// `tUnlockedItemUI` is the front end's record of one upgrade row ("tUnlockedItemUI").

#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "game/uidata/ProfileArchive.hpp"

#include <functional>
#include <string>

namespace Ekr::lip
{
struct tDataTable;
}

namespace Gav
{
struct tUnlockedItem
{
    static constexpr Ekr::u32 cLocked = 1u << 0;
    static constexpr Ekr::u32 cNew = 1u << 1;

    // The name field of the item's stored record (the item's key is its map key).
    Ekr::tStringPtr mName;
    Ekr::u32 mFlags = 0;
};

struct tUnlockGroup
{
    Ekr::tStringPtr mName;
    tTextMap<tUnlockedItem> mItems;

    // An absent item is locked and not new.
    bool fIsLocked(const Ekr::tStringPtr& item) const;
    bool fIsNew(const Ekr::tStringPtr& item) const;
    // Made when absent; new exactly when it goes from locked (absent counts) to unlocked.
    void fSetLocked(const Ekr::tStringPtr& item, bool locked);
    // Made when absent; the locked bit stays as it was (absent: locked), the new bit as given.
    void fSetNew(const Ekr::tStringPtr& item, bool isNew);
    void fSet(const Ekr::tStringPtr& item, bool locked, bool isNew);
    // The new bit of an existing item goes; its entry, null when absent.
    tUnlockedItem* fClearNew(const Ekr::tStringPtr& item);
    // "Unlocked Group: G:\n", then per item "Unlocked Item: a{ isLocked: true, isNew: false }".
    void fDump(std::string& out) const;
};
// The name the hero record's code has used.
using tUnlockCategory = tUnlockGroup;

class tUnlockRegistry : public tTextMap<tUnlockGroup>
{
public:
    // The development switches.
    static bool fUnlockAllCheat();
    static bool fAllUnlocked();
    static bool fAllNew();

    // Unlocked under "AAACheats_UnlockAll" or "Unlocks_AllUnlocked"; an absent group's item is
    // locked.
    bool fIsLocked(const Ekr::tStringPtr& group, const Ekr::tStringPtr& item) const;
    // New under "Unlocks_AllNew"; an absent group's item is not new.
    bool fIsNew(const Ekr::tStringPtr& group, const Ekr::tStringPtr& item) const;
    // The group's operations, the group made when absent.
    void fSetLocked(const Ekr::tStringPtr& group, const Ekr::tStringPtr& item, bool locked);
    void fSetNew(const Ekr::tStringPtr& group, const Ekr::tStringPtr& item, bool isNew);
    void fSet(const Ekr::tStringPtr& group, const Ekr::tStringPtr& item, bool locked, bool isNew);
    // Nothing for an absent group.
    void fClearNew(const Ekr::tStringPtr& group, const Ekr::tStringPtr& item);
    // The item's entry; null when the group or the item is absent.
    const tUnlockedItem* fFind(const Ekr::tStringPtr& group, const Ekr::tStringPtr& item) const;
    // Every group's dump, in key order; `fDump` writes it to the log.
    std::string fDumpText() const;
    void fDump() const;

private:
    tUnlockGroup& fGroup(const Ekr::tStringPtr& group);
};

struct tUnlockedItemUI
{
    static constexpr const char* cDataStoreName = "tUnlockedItemUI";

    Ekr::s32 mXPGiven = 0;
    Ekr::s32 mUpgradeProgressionIndex = 0;
    Ekr::tStringPtr mNameId;
    Ekr::tStringPtr mDescriptionKey;
    Ekr::tStringPtr mUpgradeForNameId;
    Ekr::tStringPtr mTurretTypeLevelKey;
    Ekr::tFilePathPtr mPreviewPath;
    Ekr::tFilePathPtr mTurretIconPath;
    Ekr::tFilePathPtr mAlternateTurretIconPath;

    // "UpgradeProgressionIndex", "UpgradeForNameId", "Name", "NameId", "Description",
    // "PreviewPath", "TurretIconPath", "AlternateTurretIconPath", "TurretTypeLevel", "XPGiven".
    static void fExportFuiInterface();
};

// Hands every resource the upgrades table's rows name to `add`, row by row: the non-empty paths
// of columns 0, 1, 4, 5 and 6 in that order, then, through `effect`, those of the game effect
// named in column 3 when it names one. Nothing without a table.
void fCollectUpgradeResources(
    const Ekr::lip::tDataTable* upgrades, const std::function<void(const Ekr::tFilePathPtr&)>& add,
    const std::function<void(const Ekr::tStringPtr& effect,
                             const std::function<void(const Ekr::tFilePathPtr&)>& add)>& effect);
} // namespace Gav
