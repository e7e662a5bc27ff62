#pragma once

// The levels' goals (decorations), table "Decorations" of "DataTables/Decorations.tab": one row
// per decoration, keyed by its name. A level names its decorations in its "Decorations" list;
// decoration n of a level is earned when goal bit n of the level's scores is set. Descriptions
// are localised once per row, with the token "AwardCount" replaced by the row's count, and built
// again after the file has been reloaded.

#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/localisation/tLocalizedString.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/resource/tables/tDataTableColCache.hpp"
#include "engine/resource/tables/tDataTableViewBase.hpp"

#include <array>
#include <map>
#include <vector>

namespace Ekr::lip
{
struct tDataTableCellArray;
struct tDataTableFile;
} // namespace Ekr::lip

namespace Gav
{
class tDecorationTable;
using tDecorationTablePtr = Ekr::tRefCounterPtr<tDecorationTable>;

class tDecorationTable : public Ekr::tDataTableViewBase
{
public:
    enum tColumn : Ekr::u32
    {
        cName,
        cDescription,
        cProgressDescription,
        cCompleteIconPath,
        cIncompleteIconPath,
        cScriptPath,
        cFunctionName,
        cAwardCount,
        cArgs1,
        cArgs2,
        cColumnCount
    };

    // A table over the file; null without one.
    static tDecorationTablePtr fCreate(const Ekr::tResourcePtr& file);

    Ekr::u32 fRowCount();
    Ekr::s32 fRowIndex(const Ekr::tStringPtr& key);
    bool fHasRow(Ekr::s32 row) { return row >= 0 && static_cast<Ekr::u32>(row) < fRowCount(); }

    Ekr::tStringPtr fNameId(Ekr::s32 row);
    Ekr::tStringPtr fProgressDescriptionId(Ekr::s32 row);
    Ekr::tStringPtr fFunctionName(Ekr::s32 row);
    // The localised "Name"; the empty text for a row out of range.
    Ekr::tLocalizedString fLocalizedName(Ekr::s32 row);
    Ekr::tLocalizedString fLocalizedNameByKey(const Ekr::tStringPtr& key)
    {
        return fLocalizedName(fRowIndex(key));
    }
    // The localised "Description" with "AwardCount" replaced, kept until the file reloads.
    const Ekr::tLocalizedString& fDescription(Ekr::s32 row);
    const Ekr::tLocalizedString& fDescriptionByKey(const Ekr::tStringPtr& key)
    {
        return fDescription(fRowIndex(key));
    }
    Ekr::u32 fAwardCount(Ekr::s32 row);
    Ekr::tFilePathPtr fCompleteIconPath(Ekr::s32 row);
    Ekr::tFilePathPtr fIncompleteIconPath(Ekr::s32 row);
    Ekr::tFilePathPtr fScriptPath(Ekr::s32 row);
    // "Args1" (list 0) or "Args2" (list 1).
    std::vector<Ekr::tStringPtr> fArgs(Ekr::s32 row, Ekr::u32 list);

    // How many descriptions were built (the cache's misses).
    Ekr::u32 fDescriptionsBuilt() const noexcept { return mDescriptionsBuilt; }

private:
    explicit tDecorationTable(const Ekr::tResourcePtr& file);
    const Ekr::lip::tDataTableCellArray* fColumn(tColumn column);
    // The file has loaded again: descriptions are built anew.
    static void fOnReloaded(void* table, Ekr::tResource& file, Ekr::u32 success);

    std::array<Ekr::tDataTableColCache, cColumnCount> mColumns;
    // The descriptions built for the loaded file they were built from.
    std::map<Ekr::s32, Ekr::tLocalizedString> mDescriptions;
    const Ekr::lip::tDataTableFile* mDescriptionsOf = nullptr;
    Ekr::u32 mDescriptionsBuilt = 0;
    Ekr::tResource::tObserver mOnReloaded{this, &fOnReloaded};
};

// One decoration of a level: its row in the decorations table; {null, -1} when there is none.
struct tDecorationRowRef
{
    tDecorationTablePtr mTable;
    Ekr::s32 mRow = -1;

    bool fIsValid() const { return mTable && mTable->fHasRow(mRow); }
};

// One decoration of one level as the menus show it: whether it was earned when the entry was
// built, and its row. The UI class "tDecorationUIData": "name", "description", "iconPath" (the
// complete or the incomplete icon) and "isComplete".
struct tDecorationUIData
{
    static constexpr const char* cDataStoreName = "tDecorationUIData";
    static void fExportFuiInterface();

    Ekr::tFilePathPtr fIconPath() const;

    Ekr::u32 mIsComplete = 0;
    tDecorationRowRef mDecoration;
};
} // namespace Gav
