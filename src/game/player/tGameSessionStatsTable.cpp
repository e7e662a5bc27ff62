/*
 * Reads the session statistics table by a statistic's id and turns the cells into numbers, flags,
 * display texts and leaderboard scores. Cell reads go through fRow, which asks tGameSessionStats
 * for the table at each call, so nothing is cached and a newly set table counts at once. A missing
 * table, row or column gives zero, false or an empty value instead of an error. The two
 * leaderboard conversions share fRange and must stay each other's inverse. Scripts reach most of
 * the getters through the class bound at the end.
 */
#include "game/player/tGameSessionStatsTable.hpp"

#include "engine/base/localisation/tLocMgr.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"
#include "game/player/tGameSessionStats.hpp"

#include <cmath>
#include <string>

namespace Gav
{
namespace
{
using Ekr::lip::tDataTable;

// The table and the row of the statistic; false when either is missing.
bool fRow(const Ekr::tStringPtr& id, const tDataTable*& table, Ekr::s32& row)
{
    table = tGameSessionStats::fSessionStatsTable();
    row = table != nullptr ? table->fRowIndex(id) : -1;
    return row >= 0;
}

// The cell of a column the table has; false (the caller keeps its default) otherwise.
template <typename T>
bool fCell(const Ekr::tStringPtr& id, Ekr::s32 column, T& value)
{
    const tDataTable* table = nullptr;
    Ekr::s32 row = -1;
    // The cast makes a negative column a huge number, so one comparison rejects both ends of the
    // range.
    if (!fRow(id, table, row) || static_cast<Ekr::u32>(column) >= table->fColCount())
    {
        return false;
    }
    const Ekr::lip::tDataTableCellArray* cells = table->fColumn(column);
    return cells != nullptr && cells->fReadAs(static_cast<Ekr::u32>(row), value);
}

Ekr::f32 fFloat(const Ekr::tStringPtr& id, Ekr::s32 column)
{
    Ekr::f32 value = 0.0f;
    fCell(id, column, value);
    // Infinite and NaN cells read as 0, so callers can calculate with the result without testing
    // it.
    return std::isfinite(value) ? value : 0.0f;
}

// A flag stored as a float, truncated toward zero.
Ekr::s32 fTruncatedFlag(const Ekr::tStringPtr& id, Ekr::s32 column)
{
    const Ekr::f32 value = fFloat(id, column);
    // Casting a float outside the signed range is undefined, so such values read as 0. Truncation
    // means 0.9 counts as off and 1.0 as on.
    return std::fabs(value) < 2147483648.0f ? static_cast<Ekr::s32>(value) : 0;
}

Ekr::s32 fInt(const Ekr::tStringPtr& id, Ekr::s32 column)
{
    Ekr::s32 value = 0;
    const tDataTable* table = nullptr;
    Ekr::s32 row = -1;
    // Applies the same bounds as fCell but reads through the table's truncating reader; the 0 set
    // above stands for whatever is missing.
    if (fRow(id, table, row) && static_cast<Ekr::u32>(column) < table->fColCount())
    {
        table->fReadTruncatedInt(row, column, value);
    }
    return value;
}

Ekr::tStringPtr fString(const Ekr::tStringPtr& id, Ekr::s32 column)
{
    Ekr::tStringPtr value;
    fCell(id, column, value);
    return value;
}

// The leaderboard range of a decimal or time statistic; false for the types passed through.
bool fRange(const Ekr::tStringPtr& id, Ekr::f64& minimum, Ekr::f64& maximum)
{
    // Any type besides these three takes a range, including values the table should not normally
    // hold. Missing bounds read as 0, which makes an empty range that fStatToLeaderBoard has to
    // handle.
    const Ekr::s32 type = fInt(id, tGameSessionStatsTable::cDisplayType);
    if (type == tGameSessionStatsTable::cWhole || type == tGameSessionStatsTable::cMoney ||
        type == tGameSessionStatsTable::cMultiplier)
    {
        return false;
    }
    minimum = fFloat(id, tGameSessionStatsTable::cLeaderboardMin);
    maximum = fFloat(id, tGameSessionStatsTable::cLeaderboardMax);
    return true;
}

// A float truncated toward zero into the unsigned 32-bit range (negatives and NaN: 0).
Ekr::u32 fToU32(Ekr::f64 value)
{
    // Written as a negated comparison so that NaN also ends here. The upper limit is tested before
    // the cast, because converting a value that does not fit is undefined.
    if (!(value > 0.0))
    {
        return 0;
    }
    return value >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<Ekr::u32>(value);
}
} // namespace

Ekr::s32 tGameSessionStatsTable::fMoreIsBetter(const Ekr::tStringPtr& id)
{
    return fTruncatedFlag(id, cMoreIsBetter);
}

Ekr::tLocalizedString tGameSessionStatsTable::fStatLocName(const Ekr::tStringPtr& id)
{
    return Ekr::tLocMgr::fInstance().fLocString(id);
}

Ekr::tLocalizedString tGameSessionStatsTable::fStatLocValueString(Ekr::f32 value, const Ekr::tStringPtr& id)
{
    Ekr::tLocalizedString text;
    // Whole, money and multiplier texts use this cleaned value; the decimal and time texts are
    // given the raw one.
    const Ekr::f64 v = std::isfinite(value) ? value : 0.0;
    switch (fInt(id, cDisplayType))
    {
        case cWhole:
        {
            // Halves round upwards: 2.5 becomes 3 and -2.5 becomes -2. The result is limited to
            // the signed 32-bit range before the cast.
            const Ekr::f64 rounded = std::floor(v + 0.5);
            text = Ekr::tLocalizedString::fFromInt(
                rounded >= 2147483647.0 ? 2147483647 : rounded <= -2147483648.0 ? -2147483647 - 1
                                                                                : static_cast<Ekr::s32>(rounded));
            break;
        }
        case cDecimal:
            text = Ekr::tLocalizedString::fFromFloat(value);
            break;
        case cTime:
            text = Ekr::tLocalizedString::fConstructTimeString(value, false);
            break;
        case cMoney:
            // Cents are cut off, not rounded: 12.9 becomes 12. The 9e15 limit keeps the cast
            // within range, and anything beyond it shows as 0.
            text = Ekr::tLocalizedString::fConstructMoneyString(
                std::to_string(static_cast<long long>(std::trunc(std::fabs(v) < 9e15 ? v : 0.0))).c_str());
            break;
        case cMultiplier:
            text = Ekr::tLocalizedString::fFromCString(
                (std::to_string(static_cast<long long>(std::trunc(std::fabs(v) < 9e15 ? v : 0.0))) + "x").c_str());
            break;
        default:
            break;
    }
    // The unit is joined after the switch, so it applies to every display type.
    const Ekr::tStringPtr unit = fString(id, cUnitLocId);
    if (!unit.fEmpty())
    {
        text.fJoinWithCString(" ");
        text.fJoinWithLocString(Ekr::tLocMgr::fInstance().fLocString(unit));
    }
    return text;
}

Ekr::s32 tGameSessionStatsTable::fPriority(const Ekr::tStringPtr& id)
{
    return fInt(id, cPriority);
}

Ekr::s32 tGameSessionStatsTable::fStatTemp(const Ekr::tStringPtr& id)
{
    return fTruncatedFlag(id, cStatTemp);
}

Ekr::s32 tGameSessionStatsTable::fRealTime(const Ekr::tStringPtr& id)
{
    return fTruncatedFlag(id, cRealTime);
}

Ekr::u32 tGameSessionStatsTable::fStatToLeaderBoard(const Ekr::tStringPtr& id, Ekr::f32 value)
{
    const Ekr::f64 v = std::isfinite(value) ? value : 0.0;
    Ekr::f64 minimum = 0.0;
    Ekr::f64 maximum = 0.0;
    // Types without a range are sent as they are: 12.9 becomes 12 and a negative value becomes 0.
    if (!fRange(id, minimum, maximum))
    {
        return fToU32(std::trunc(v));
    }
    // An empty or reversed range has no scale, and equal bounds would divide by zero below.
    if (!(maximum > minimum))
    {
        return 0;
    }
    const Ekr::f64 clamped = v < minimum ? minimum : v > maximum ? maximum : v;
    // Spreads the range over 32 bits: with bounds 0 and 100, 25 becomes 1073741824. The maximum
    // itself would be 4294967296, one too many, so fToU32 holds it at 4294967295. Doubles are
    // needed because a float cannot carry 32 significant bits.
    return fToU32((clamped - minimum) / (maximum - minimum) * 4294967296.0);
}

Ekr::f32 tGameSessionStatsTable::fLeaderBoardToStat(const Ekr::tStringPtr& id, Ekr::u32 value)
{
    Ekr::f64 minimum = 0.0;
    Ekr::f64 maximum = 0.0;
    if (!fRange(id, minimum, maximum))
    {
        // Scores above 16777216 may lose their last digits, as a float holds only 24 significant
        // bits.
        return static_cast<Ekr::f32>(value);
    }
    // Undoes the scaling with the same divisor: 1073741824 with bounds 0 and 100 gives 25 again.
    // Changing the factor on one side only would make stored scores read wrongly.
    return static_cast<Ekr::f32>(minimum + (maximum - minimum) * (static_cast<Ekr::f64>(value) / 4294967296.0));
}

Ekr::s32 tGameSessionStatsTable::fIsBonus(const Ekr::tStringPtr& id)
{
    return fTruncatedFlag(id, cIsBonus);
}

Ekr::Math::tVec4f tGameSessionStatsTable::fDisplayColor(const Ekr::tStringPtr& id)
{
    Ekr::Math::tVec4f colour(0.0f, 0.0f, 0.0f, 0.0f);
    fCell(id, cDisplayColor, colour);
    return colour;
}

Ekr::tStringPtr tGameSessionStatsTable::fDisplayLocID(const Ekr::tStringPtr& id)
{
    return fString(id, cDisplayLocId);
}

Ekr::tLocalizedString tGameSessionStatsTable::fDisplayLocString(const Ekr::tStringPtr& id)
{
    const Ekr::tStringPtr text = fDisplayLocID(id);
    // A statistic that is not a bonus gives an empty text even when its row names one.
    if (fIsBonus(id) == 0 || text.fEmpty())
    {
        return Ekr::tLocalizedString::fEmptyString();
    }
    return Ekr::tLocMgr::fInstance().fLocString(text);
}

Ekr::s32 tGameSessionStatsTable::fBonusValue(const Ekr::tStringPtr& id)
{
    return fInt(id, cBonusValue);
}

Ekr::f32 tGameSessionStatsTable::fThreshold(const Ekr::tStringPtr& id)
{
    return fFloat(id, cThreshold);
}

bool tGameSessionStatsTable::fIsListedBonus(const Ekr::tStringPtr& id)
{
    // These four are left out whatever their bonus flag says. The ids are compared as exact text.
    for (const char* unlisted :
         {"SESSION_STATS_WAVE_BONUS", "SESSION_STATS_WAVE_CHAIN", "SESSION_STATS_SPEED_BONUS", "SESSION_STATS_BOMBING_RUN"})
    {
        if (id.fView() == unlisted)
        {
            return false;
        }
    }
    return fIsBonus(id) != 0;
}

bool tGameSessionStatsTable::fShowInClimbingDisplay(const Ekr::tStringPtr& id)
{
    bool shown = false;
    fCell(id, cShowInClimbingDisplay, shown);
    return shown;
}

std::vector<Ekr::tStringPtr> tGameSessionStatsTable::fRowNames()
{
    std::vector<Ekr::tStringPtr> names;
    if (const tDataTable* table = tGameSessionStats::fSessionStatsTable())
    {
        // Names come in row order; without a table the list is empty.
        for (Ekr::u32 row = 0; row < table->fRowCount(); ++row)
        {
            names.push_back(table->fRowName(row));
        }
    }
    return names;
}

void tGameSessionStatsTable::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    Ekr::tScriptClass<tGameSessionStatsTable> binder(vm.fVm());
    // Scores cross to scripts as signed integers with the same bits, so 4294967295 appears as -1.
    // LeaderBoardToStat casts it back, so a script can return a score unchanged but should not
    // compare large ones by size.
    binder.fStaticFunc("MoreIsBetter", &fMoreIsBetter)
        .fStaticFunc("StatLocName", &fStatLocName)
        .fStaticFunc("StatLocValueString", &fStatLocValueString)
        .fStaticFunc("Priority", &fPriority)
        .fStaticFunc("StatTemp", &fStatTemp)
        .fStaticFunc("RealTime", &fRealTime)
        .fStaticFunc("StatToLeaderBoard",
                     +[](const Ekr::tStringPtr& id, Ekr::f32 value)
                     { return static_cast<Ekr::s32>(fStatToLeaderBoard(id, value)); })
        .fStaticFunc("LeaderBoardToStat",
                     +[](const Ekr::tStringPtr& id, Ekr::s32 value)
                     { return fLeaderBoardToStat(id, static_cast<Ekr::u32>(value)); })
        .fStaticFunc("IsBonus", &fIsBonus)
        .fStaticFunc("DisplayColor", &fDisplayColor)
        .fStaticFunc("DisplayLocID", &fDisplayLocID)
        .fStaticFunc("DisplayLocString", &fDisplayLocString)
        .fStaticFunc("BonusValue", &fBonusValue)
        .fStaticFunc("Threshold", &fThreshold);
    vm.fRootTable().fBind("GameSessionStatsTable", binder);
}
} // namespace Gav
