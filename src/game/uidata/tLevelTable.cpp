/*
 * Gives typed access to the rows of a level data table held in a resource file. The live views
 * form one doubly linked list: construction appends a view, destruction unlinks it, and the two
 * find-or-create functions search it first so that callers share a view for the same file and
 * table. Reads go from a column enum to its name, to a resolved index, to the column's cells, and
 * finally to a conversion for the wanted type. A missing column or negative row gives an empty or
 * zero value instead of an error. The level-specific queries at the end choose a column from a
 * difficulty, rank or reward kind and then use those readers.
 */
#include "game/uidata/tLevelTable.hpp"

#include "engine/base/localisation/tLocMgr.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"

#include <cmath>

namespace Gav
{
using namespace Ekr;

namespace
{
// The live views, in the order they were made; a process-lifetime list head.
tLevelTable*& fListHead() noexcept
{
    // The list holds bare pointers and owns nothing; a view's life is ruled by its tLevelTablePtr
    // holders.
    static tLevelTable* head = nullptr;
    return head;
}

// The position of a name is its tColumn value, so this list and the enum must change together. The
// five ticket columns, the five money columns and the four rank values must also stay consecutive,
// because their columns are computed by adding an offset to the first.
const char* const cLevelColumnNames[tLevelTable::cColumnCount] = {
    "Country",
    "EnemyCountry",
    "Map",
    "WaveListPath",
    "LoadScript",
    "EnvironmentEkrmlPath",
    "Name",
    "Description",
    "CampaignStoryText",
    "PreviewImage",
    "PreviewBackground",
    "LoadingBackground",
    "LoadingStoryBackground",
    "AudioID",
    "Locked",
    "UnlockRequirementList",
    "MapCoordinate",
    "CasualTickets",
    "NormalTickets",
    "HardTickets",
    "EliteTickets",
    "GeneralTickets",
    "CasualMoney",
    "NormalMoney",
    "HardMoney",
    "EliteMoney",
    "GeneralMoney",
    "RankDesc",
    "RankValue0",
    "RankValue1",
    "RankValue2",
    "RankValue3",
    "VictoryBronzeReward",
    "VictorySilverReward",
    "VictoryGoldReward",
    "VictoryPlatinumReward",
    "DefeatReward",
    "Decorations",
    "Leaderboard",
    "LeaderboardGroups",
    "GameModeState",
    "GameModeFlags",
    "Tags",
    "Time",
    "Overtime",
    "RewardOfferKey",
    "ReadyTime",
    "LoadingTextboxPosition",
    "CampaignIconPath",
    "SessionStatKey",
    "OrviaAction",
};

// A difficulty's column among five: past ELITE (and below CASUAL) the GENERAL one.
tLevelTable::tColumn fByDifficulty(tLevelTable::tColumn casual, s32 difficulty) noexcept
{
    // Difficulty 2 from cCasualTickets gives the HardTickets column; 4, 9 and -1 give
    // GeneralTickets.
    const s32 offset = difficulty >= 0 && difficulty < 4 ? difficulty : 4;
    return static_cast<tLevelTable::tColumn>(casual + static_cast<u32>(offset));
}
} // namespace

tLevelTable::tLevelTable(const tResourcePtr& file, const tStringPtr& tableName)
    : tDataTableViewBase(file, tableName)
{
    fLink();
}

tLevelTable::tLevelTable(const tResourcePtr& file, s32 tableIndex) : tDataTableViewBase(file, tableIndex)
{
    fLink();
}

// Called from both constructors once the base knows its file and table. It resolves the columns if
// it can, then appends the view to the tail of the list.
void tLevelTable::fLink()
{
    // A file still on its way is resolved on first use instead.
    if (fResource()->fIsLoaded())
    {
        for (u32 column = 0; column < cColumnCount; ++column)
        {
            // The returned index is dropped; the call is made to have mColumns resolved before the
            // first read.
            fColumnIndex(static_cast<tColumn>(column));
        }
    }
    tLevelTable*& head = fListHead();
    if (head == nullptr)
    {
        head = this;
        return;
    }
    tLevelTable* last = head;
    while (last->mNext != nullptr)
    {
        last = last->mNext;
    }
    last->mNext = this;
    mPrevious = last;
}

// Unlinks the view, since the find functions would otherwise walk into a destroyed object. A view
// without a predecessor is the head, so the head moves on to the next one, or to null when this
// was the last.
tLevelTable::~tLevelTable()
{
    if (mPrevious != nullptr)
    {
        mPrevious->mNext = mNext;
    }
    else
    {
        fListHead() = mNext;
    }
    if (mNext != nullptr)
    {
        mNext->mPrevious = mPrevious;
    }
}

// Two requests share a view when they name the same resource object and the same interned table
// name; comparing ids avoids comparing text. A null file or an empty name gives a null pointer.
tLevelTablePtr tLevelTable::fFindOrCreate(const tResourcePtr& file, const tStringPtr& tableName)
{
    if (!file || tableName.fEmpty())
    {
        return tLevelTablePtr();
    }
    for (tLevelTable* view = fListHead(); view != nullptr; view = view->mNext)
    {
        if (view->fResource().fGetRawPtr() == file.fGetRawPtr() &&
            view->fTableName().fId() == tableName.fId())
        {
            return tLevelTablePtr(view);
        }
    }
    // The constructor links the new view, so the next request for this table finds it.
    return tLevelTablePtr(new tLevelTable(file, tableName));
}

// Works as the lookup by name does, but matches on the table's index. An index of -1 means no
// table and gives a null pointer.
tLevelTablePtr tLevelTable::fFindOrCreateByIndex(const tResourcePtr& file, s32 tableIndex)
{
    if (!file || tableIndex == -1)
    {
        return tLevelTablePtr();
    }
    for (tLevelTable* view = fListHead(); view != nullptr; view = view->mNext)
    {
        if (view->fResource().fGetRawPtr() == file.fGetRawPtr() && view->fTableIndex() == tableIndex)
        {
            return tLevelTablePtr(view);
        }
    }
    return tLevelTablePtr(new tLevelTable(file, tableIndex));
}

u32 tLevelTable::fLiveViewCount() noexcept
{
    u32 count = 0;
    for (const tLevelTable* view = fListHead(); view != nullptr; view = view->mNext)
    {
        ++count;
    }
    return count;
}

const tStringPtr& tLevelTable::fColumnName(tColumn column)
{
    // Interned once, on first use.
    static const std::array<tStringPtr, cColumnCount> names = []
    {
        std::array<tStringPtr, cColumnCount> interned;
        for (u32 i = 0; i < cColumnCount; ++i)
        {
            interned[i] = tStringPtr(cLevelColumnNames[i]);
        }
        return interned;
    }();
    // A column past the last answers with the first name, "Country", rather than reading beyond
    // the array.
    return names[column < cColumnCount ? static_cast<u32>(column) : 0u];
}

u32 tLevelTable::fRowCount()
{
    return fTable().fRowCount();
}

s32 tLevelTable::fRowIndex(const tStringPtr& name)
{
    // An empty name is answered with -1 without asking the table.
    return name.fEmpty() ? -1 : fTable().fRowIndex(name);
}

tStringPtr tLevelTable::fRowName(s32 row)
{
    return fHasRow(row) ? fTable().fRowName(static_cast<u32>(row)) : tStringPtr("");
}

s32 tLevelTable::fColumnIndex(tColumn column)
{
    // Unlike fColumnName, this indexes mColumns directly, so the column must be below
    // cColumnCount.
    return mColumns[column].fIndex(fTable(), fColumnName(column));
}

tStringPtr tLevelTable::fText(tColumn column, s32 row)
{
    const lip::tDataTableCellArray* cells = fTable().fColumn(fColumnIndex(column));
    // The sign is tested before the cast, because -1 would turn into row 4294967295. The other
    // cell readers follow the same pattern.
    return cells != nullptr && row >= 0 ? cells->fReadStringPtr(static_cast<u32>(row)) : tStringPtr("");
}

tFilePathPtr tLevelTable::fPath(tColumn column, s32 row)
{
    const lip::tDataTableCellArray* cells = fTable().fColumn(fColumnIndex(column));
    return cells != nullptr && row >= 0 ? cells->fReadFilePathPtr(static_cast<u32>(row)) : tFilePathPtr();
}

u32 tLevelTable::fU32(tColumn column, s32 row)
{
    const lip::tDataTableCellArray* cells = fTable().fColumn(fColumnIndex(column));
    return cells != nullptr && row >= 0 ? cells->fReadU32(static_cast<u32>(row)) : 0u;
}

f32 tLevelTable::fF32(tColumn column, s32 row)
{
    const lip::tDataTableCellArray* cells = fTable().fColumn(fColumnIndex(column));
    return cells != nullptr && row >= 0 ? cells->fReadF32(static_cast<u32>(row)) : 0.0f;
}

std::vector<f32> tLevelTable::fF32List(tColumn column, s32 row)
{
    const lip::tDataTableCellArray* cells = fTable().fColumn(fColumnIndex(column));
    tDataTableList<f32> list;
    // A cell that can't be read as a list of floats gives the same empty result as a missing one,
    // so callers need only test for empty.
    if (cells == nullptr || row < 0 || !cells->fReadAs(static_cast<u32>(row), list))
    {
        return {};
    }
    return std::vector<f32>(list.begin(), list.end());
}

// Reads a cell that holds either a list of foreign keys or a list of strings. The key form is
// tried first and the text form only when that read fails; a cell of neither form gives an empty
// list.
std::vector<tStringPtr> tLevelTable::fNameList(const lip::tDataTableCellArray* cells, s32 row)
{
    std::vector<tStringPtr> names;
    if (cells == nullptr || row < 0)
    {
        return names;
    }
    // An id of 0 becomes an empty name instead of being skipped, so the later entries keep their
    // positions.
    const auto fName = [](u32 id) { return id != 0 ? tStringPtr(tStringPtr::fShareId(id)) : tStringPtr(""); };
    // A key list carries table and row; only the row name is used.
    tDataTableList<lip::tDataTableForeignKey> keys;
    tDataTableList<lip::Str> texts;
    if (cells->fReadAs(static_cast<u32>(row), keys))
    {
        for (const lip::tDataTableForeignKey& key : keys)
        {
            names.push_back(fName(key.RowKey.fId()));
        }
    }
    else if (cells->fReadAs(static_cast<u32>(row), texts))
    {
        for (const lip::Str& text : texts)
        {
            names.push_back(fName(text.fId()));
        }
    }
    return names;
}

std::vector<tStringPtr> tLevelTable::fTextList(tColumn column, s32 row)
{
    return fNameList(fTable().fColumn(fColumnIndex(column)), row);
}

Math::tVec3f tLevelTable::fVector(tColumn column, s32 row)
{
    // The zero vector is the answer for a missing column or a negative row.
    Math::tVec3f value{0.0f, 0.0f, 0.0f};
    const lip::tDataTableCellArray* cells = fTable().fColumn(fColumnIndex(column));
    if (cells != nullptr && row >= 0)
    {
        cells->fReadAs(static_cast<u32>(row), value);
    }
    return value;
}

// Reads an enum cell in one of two forms: an entry with value and name, or a bare number, which
// leaves the name empty. When neither can be read, mValue keeps the default of tEnumValue.
tLevelTable::tEnumValue tLevelTable::fEnum(tColumn column, s32 row)
{
    tEnumValue value;
    value.mName = tStringPtr("");
    const lip::tDataTableCellArray* cells = fTable().fColumn(fColumnIndex(column));
    if (cells == nullptr || row < 0)
    {
        return value;
    }
    tDataTableGameEnum entry;
    if (cells->fReadAs(static_cast<u32>(row), entry))
    {
        value.mValue = entry.mValue;
        value.mName = entry.mName;
        return value;
    }
    // A table written with the value itself.
    s32 number = -1;
    if (cells->fReadAs(static_cast<u32>(row), number))
    {
        value.mValue = number;
    }
    return value;
}

// Keeps the values and drops the names. Only lists of enum entries are read here; there is no
// fallback to bare numbers as in fEnum.
std::vector<s32> tLevelTable::fEnumList(tColumn column, s32 row)
{
    std::vector<s32> values;
    const lip::tDataTableCellArray* cells = fTable().fColumn(fColumnIndex(column));
    tDataTableList<tDataTableGameEnum> entries;
    if (cells != nullptr && row >= 0 && cells->fReadAs(static_cast<u32>(row), entries))
    {
        for (const tDataTableGameEnum& entry : entries)
        {
            values.push_back(entry.mValue);
        }
    }
    return values;
}

// The cell holds the id of a localised string, not the text itself, and tLocMgr looks it up. A
// missing row, an empty id and an id without a string all end in the empty string.
tLocalizedString tLevelTable::fLocalized(tColumn column, s32 row)
{
    if (!fHasRow(row))
    {
        return tLocalizedString::fEmptyString();
    }
    tLocalizedString text;
    const tStringPtr id = fText(column, row);
    if (id.fEmpty() || !tLocMgr::fInstance().fFindLocString(id, text))
    {
        return tLocalizedString::fEmptyString();
    }
    return text;
}

tLocalizedString tLevelTable::fLocalizedName(s32 row)
{
    return fLocalized(cName, row);
}

tLocalizedString tLevelTable::fLocalizedDescription(s32 row)
{
    return fLocalized(cDescription, row);
}

tLocalizedString tLevelTable::fLocalizedStoryText(s32 row)
{
    return fLocalized(cCampaignStoryText, row);
}

// Any k outside 0 to 2 reads RankValue3. A missing row gives the largest u32, a threshold that no
// smaller value reaches.
u32 tLevelTable::fRankValue(s32 row, s32 k)
{
    if (!fHasRow(row))
    {
        return 0xFFFFFFFFu;
    }
    const tColumn column =
        k >= 0 && k < 3 ? static_cast<tColumn>(cRankValue0 + static_cast<u32>(k)) : cRankValue3;
    return fU32(column, row);
}

s32 tLevelTable::fRankForValue(s32 row, u32 value)
{
    if (!fHasRow(row))
    {
        return -1;
    }
    // Goes from the highest rank down, so the first threshold reached is the best one. With
    // thresholds 100, 200, 300 and 400, a value of 250 fails 400 and 300, passes 200 and gives
    // rank 1; 50 passes none and gives -1. A missing threshold column reads as 0, which every
    // value reaches.
    for (s32 k = 3; k >= 0; --k)
    {
        if (value >= fRankValue(row, k))
        {
            return k;
        }
    }
    return -1;
}

// Kind 0 is defeat, 1 bronze, 2 silver and 3 gold; anything else, negatives included, reads the
// platinum column. The cell is a list of which only an end is used: for 100, 60, 20 the first is
// 100 and the last 20, and a single amount serves as both.
s32 tLevelTable::fReward(s32 row, s32 kind, bool last)
{
    if (!fHasRow(row))
    {
        return 0;
    }
    static constexpr tColumn cByKind[] = {cDefeatReward, cVictoryBronzeReward, cVictorySilverReward,
                                          cVictoryGoldReward};
    const tColumn column = kind >= 0 && kind < 4 ? cByKind[kind] : cVictoryPlatinumReward;
    const std::vector<f32> amounts = fF32List(column, row);
    // front and back need at least one element, so an empty or unreadable cell leaves here with 0.
    if (amounts.empty())
    {
        return 0;
    }
    return fRoundCellToInt(last ? amounts.back() : amounts.front());
}

s32 tLevelTable::fRewardFirst(s32 row, s32 kind)
{
    return fReward(row, kind, false);
}

s32 tLevelTable::fRewardLast(s32 row, s32 kind)
{
    return fReward(row, kind, true);
}

u32 tLevelTable::fTickets(s32 row, s32 difficulty)
{
    return fHasRow(row) ? fU32(fByDifficulty(cCasualTickets, difficulty), row) : 0u;
}

u32 tLevelTable::fMoney(s32 row, s32 difficulty)
{
    return fHasRow(row) ? fU32(fByDifficulty(cCasualMoney, difficulty), row) : 0u;
}

bool tLevelTable::fIsCampaignLevel(s32 row)
{
    // The word may stand anywhere in the row name, and its case matters. The temporary name lives
    // until the end of the expression, which keeps the view valid during the search.
    return fHasRow(row) && fRowName(row).fView().find("Campaign") != std::string_view::npos;
}

s32 tLevelTable::fLoadingTextboxPosition(s32 row)
{
    // The 3 is only for a missing row; an existing row with an unreadable cell gives the default
    // of tEnumValue.
    return fHasRow(row) ? fEnum(cLoadingTextboxPosition, row).mValue : 3;
}

tStringPtr tLevelTable::fDecorationName(s32 row, s32 i)
{
    // Only the first two decorations can be asked for, even when the cell lists more; a shorter
    // list gives an empty name below.
    if (!fHasRow(row) || i < 0 || i >= 2)
    {
        return tStringPtr("");
    }
    const std::vector<tStringPtr> names = fTextList(cDecorations, row);
    return static_cast<u32>(i) < names.size() ? names[static_cast<u32>(i)] : tStringPtr("");
}
} // namespace Gav
