// The kill combos a player's statistics keep: built from the combo table, fed by the player's
// kills, run down every frame; the first combo drives the combo meter.

#include "game/flags/GameFlags.hpp"
#include "game/player/tGameSessionStats.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"

#include "engine/base/core/NumberConversion.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>
#include <string_view>

namespace Gav
{
namespace
{
// While this is on, fTickCombos rebuilds the combos on every tick. The rebuild makes new counters,
// so a combo under way loses its count and timer.
Ekr::tDevVarBool gApplyTable("Gameplay_Stats_Combos_ApplyTable", false);
Ekr::tDevVarBool gAllowComboOvercharge("Gameplay_Stats_AllowComboOverCharge", true);
Ekr::tDevVarBool gAllowComboBarrage("Gameplay_Stats_AllowComboBarrage", false);
Ekr::tDevVarFloat gComboTextScale("Gameplay_ComboStatTextScale", 1.0f, 0.0f,
                                  std::numeric_limits<Ekr::f32>::max());

// Where combo texts sit on screen when nothing better is known.
constexpr Ekr::Math::tVec2f cDefaultAnchor{0.5f, 0.5f};
// The colour of a tagged unit's number.
constexpr Ekr::Math::tVec3f cTagTextColour{0.0f, 0.64f, 0.67f};

// The tables are borrowed, so whoever sets them must keep them alive while combos are built or
// kills are handled. Both start as null, and each reader tests for that.
struct tComboTables
{
    const Ekr::lip::tDataTable* mCombos = nullptr;
    const Ekr::lip::tDataTable* mEffects = nullptr;
};
// A function-local static is built at the first call, so the order in which other statics are
// initialised does not matter.
tComboTables& fComboTables()
{
    static tComboTables tables;
    return tables;
}

// Calls the function with every comma-separated item of the text, spaces trimmed.
template <typename tFunction>
void fForEachItem(std::string_view text, tFunction&& function)
{
    // Empty items are dropped: "A, ,B" calls the function with "A" and "B". Only spaces are
    // trimmed, so a tab stays part of its item. The views point into the caller's text and must
    // not outlive it.
    while (!text.empty())
    {
        const std::size_t comma = text.find(',');
        std::string_view item = text.substr(0, comma);
        while (!item.empty() && item.front() == ' ')
        {
            item.remove_prefix(1);
        }
        while (!item.empty() && item.back() == ' ')
        {
            item.remove_suffix(1);
        }
        if (!item.empty())
        {
            function(item);
        }
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    }
}

// A unit type by its name ("UNIT_TYPE_TURRET" or "TURRET"); -1 for none.
Ekr::s32 fUnitTypeByName(std::string_view name)
{
    const Ekr::tStringPtr text(name);
    const Ekr::s32 full = UNIT_TYPEStringToEnum(text);
    return full >= 0 ? full : UNIT_TYPEValueStringToEnum(text);
}
} // namespace

// Statistics that already exist keep their combos until fBuildCombos runs again, but the effects
// table is read at each kill, so a new one counts at once.
void tGameSessionStats::fSetComboTables(const Ekr::lip::tDataTable* combos,
                                        const Ekr::lip::tDataTable* effects)
{
    fComboTables() = {combos, effects};
}

void tGameSessionStats::fBuildCombos()
{
    // The map is cleared before the table test, so without a table every type maps to -1 and no
    // kill can reach a combo that is gone.
    std::fill(std::begin(mComboIndexByType), std::end(mComboIndexByType), -1);
    mCombos.clear();
    const Ekr::lip::tDataTable* const table = fComboTables().mCombos;
    if (table == nullptr)
    {
        return;
    }
    for (Ekr::u32 row = 0; row < table->fRowCount(); ++row)
    {
        // Each row adds exactly one combo, even when its cells are empty, so the row number is
        // also the combo's position in mCombos. Skipping a row would shift the indices kept in
        // mComboIndexByType.
        const Ekr::s32 at = static_cast<Ekr::s32>(row);
        tComboCounter combo;
        Ekr::Math::tVec4f cell{0.0f, 0.0f, 0.0f, 0.0f};
        const Ekr::lip::tDataTableCellArray* const colour = table->fColumn(0);
        if (colour != nullptr && colour->fIsFilled(row) && colour->fReadAs(row, cell))
        {
            combo.mColour = {cell.x, cell.y, cell.z};
        }
        combo.mAnchor = cDefaultAnchor;
        const Ekr::lip::tDataTableCellArray* const anchor = table->fColumn(1);
        if (anchor != nullptr && anchor->fIsFilled(row) && anchor->fReadAs(row, cell))
        {
            combo.mAnchor = {cell.x, cell.y};
        }
        combo.mWindow = table->fReadFloat(at, 2);
        combo.mStatId = table->fReadString(at, 3);
        fForEachItem(table->fReadString(at, 4).fView(),
                     [&](std::string_view name)
                     {
                         const Ekr::s32 type = fUnitTypeByName(name);
                         // The bound protects the fixed-size map; unknown names arrive here as -1
                         // and are ignored. When two rows name the same type, the later row takes
                         // it.
                         if (type >= 0 && type < static_cast<Ekr::s32>(cComboUnitTypes))
                         {
                             mComboIndexByType[type] = at;
                         }
                     });
        combo.mBonusPercent = table->fReadFloat(at, 5);
        combo.mEvery = table->fReadInt(at, 6);
        const Ekr::tStringPtr counts = table->fReadString(at, 7);
        if (!counts.fEmpty())
        {
            fForEachItem(counts.fView(),
                         [&](std::string_view item)
                         {
                             Ekr::s32 value = 0;
                             const auto [end, error] =
                                 std::from_chars(item.data(), item.data() + item.size(), value);
                             // The whole item must be a non-zero number: "5, 10, 15a, 0" keeps 5
                             // and 10. A bad item is dropped without affecting the others.
                             if (error == std::errc() && end == item.data() + item.size() && value != 0)
                             {
                                 combo.mBonusCounts.fPushBack(value);
                             }
                         });
        }
        else if (const Ekr::s32 single = table->fReadInt(at, 7); single != 0)
        {
            combo.mBonusCounts.fPushBack(single);
        }
        mCombos.push_back(std::move(combo));
    }
}

Ekr::s32 tGameSessionStats::fComboIndexOfType(Ekr::s32 unitType) const noexcept
{
    return unitType >= 0 && unitType < static_cast<Ekr::s32>(cComboUnitTypes) ? mComboIndexByType[unitType]
                                                                              : -1;
}

void tGameSessionStats::fTickCombos(Ekr::f32 dt)
{
    if (gApplyTable)
    {
        fBuildCombos();
    }
    // Suspending stops only the windows; the meter and progress below are still worked out again
    // from the first combo.
    if (mComboSuspended == 0)
    {
        for (tComboCounter& combo : mCombos)
        {
            // The combo is ticked before the player is tested, so windows also run down for
            // statistics without a player.
            if (combo.fTickCombo(dt) && mPlayer != nullptr)
            {
                mPlayer->fOnComboEnded();
            }
        }
    }
    // Without combos the meter and progress keep their last values; with combos, a value given to
    // fSetComboMeter lasts only until the next tick.
    if (mCombos.empty())
    {
        return;
    }
    const tComboCounter& first = mCombos.front();
    // With the default 20 kills per level, 30 kills give 1.5 and 50 kills are capped at 2. The
    // zero test avoids a division by zero and turns the meter off.
    mComboMeter =
        mKillsPerMeterLevel != 0.0f
            ? std::max(std::min(static_cast<Ekr::f32>(first.mCount) / mKillsPerMeterLevel, 2.0f), 0.0f)
            : 0.0f;
    // The share of the window still on the timer: 1.5 left of 6 gives 0.25.
    mComboProgress =
        first.mWindow != 0.0f ? std::max(std::min(first.mTimer / first.mWindow, 1.0f), 0.0f) : 0.0f;
}

// The first combo's count has to go as well, or the next tick would work the old meter out again.
// With the timer at 0, the next counted kill starts a new combo. The progress value follows at the
// next tick.
void tGameSessionStats::fResetComboMeter()
{
    mComboMeter = 0.0f;
    if (!mCombos.empty())
    {
        mCombos.front().mCount = 0;
        mCombos.front().mTimer = 0.0f;
    }
}

bool tGameSessionStats::fCanOvercharge(Ekr::s32 unitType) const
{
    // One full meter level is enough, which is 20 kills at the default setting. The
    // kills-per-level test is needed because fSetComboMeter can raise the meter while it is turned
    // off.
    return gAllowComboOvercharge && unitType == UNIT_TYPE_TURRET && mKillsPerMeterLevel != 0.0f &&
           !fPlayerHost().fOverchargeBlocked() && mComboMeter >= 1.0f;
}

bool tGameSessionStats::fCanComboBarrage(Ekr::s32 unitType) const
{
    // A second full level is required, so the meter must stand at its cap of 2: 40 kills at the
    // default setting.
    return gAllowComboBarrage && unitType == UNIT_TYPE_TURRET && mKillsPerMeterLevel != 0.0f &&
           !fPlayerHost().fComboBarrageBlocked() && std::max(mComboMeter - 1.0f, 0.0f) >= 1.0f;
}

tComboKillResult tGameSessionStats::fOnComboKill(const tKillVictim& victim, bool counts)
{
    tComboKillResult result;
    if (mPlayer == nullptr || victim.mTeam == mPlayer->fTeam())
    {
        return result;
    }
    const tPlayerHost& host = fPlayerHost();
    const Ekr::tStringPtr style(mPlayer->fHudLayerName().c_str());
    // A tagged victim shows its own number and returns early, so it neither feeds a combo nor
    // plays an effect.
    if (victim.mTagNumber >= 0)
    {
        const Ekr::u32 number = static_cast<Ekr::u32>(victim.mTagNumber);
        fShowComboText(number, victim.mPosition, cTagTextColour, style);
        return {true, true, number};
    }
    const Ekr::s32 index = fComboIndexOfType(victim.mType);
    // fCombos() hands out the vector for changes, so the index from the map is checked against its
    // present size.
    if (index < 0 || index >= static_cast<Ekr::s32>(mCombos.size()))
    {
        return result;
    }
    tComboCounter& combo = mCombos[static_cast<std::size_t>(index)];
    result.mHandled = true;
    if (counts)
    {
        // A combo that starts anchors its text where the victim shows in the player's view.
        Ekr::Math::tVec2f anchor = cDefaultAnchor;
        const Ekr::tUser* const user = mPlayer->fUserPtr();
        const Ekr::Gfx::tViewport* const viewport = user != nullptr ? user->fViewport() : nullptr;
        if (!(combo.mTimer > 0.0f) && viewport != nullptr)
        {
            const Ekr::Math::tVec3f screen = viewport->fProject(victim.mPosition);
            anchor = {screen.x, screen.y};
        }
        combo.fAddToCombo(Ekr::fTruncateSaturated<Ekr::u32>(victim.mComboKills), anchor);
    }
    const bool grouped = host.fGroupedCombos();
    // Grouped combos step once per five kills: a count of 10 shows "3x", while 9 gives 2 and shows
    // nothing. Otherwise the raw count is used, and the combo's own bonus rule decides whether it
    // shows.
    result.mCount = grouped ? combo.mCount / 5 + 1 : combo.mCount;
    const bool bonus = grouped ? combo.mCount % 5 == 0 : combo.fComboBonus().mEarned;
    if (!bonus)
    {
        return result;
    }
    result.mShown = true;
    fShowComboText(result.mCount, victim.mPosition, combo.mColour, style);
    if (const Ekr::lip::tDataTable* const effects = fComboTables().mEffects)
    {
        // Types 1 to 5 have a column each and all others share column 6; column 0 holds the count
        // a row belongs to.
        const Ekr::s32 column = victim.mType >= 1 && victim.mType <= 5 ? victim.mType : 6;
        for (Ekr::u32 row = 0; row < effects->fRowCount(); ++row)
        {
            const Ekr::s32 at = static_cast<Ekr::s32>(row);
            // Grouped combos take the first row whatever its count. The search ends at the
            // matching row even if its effect is empty, so a kill plays at most one effect.
            if (grouped || effects->fReadInt(at, 0) == static_cast<Ekr::s32>(result.mCount))
            {
                const Ekr::tStringPtr effect = effects->fReadString(at, column);
                if (!effect.fEmpty())
                {
                    host.fPlayEffect(effect, victim.mPosition);
                }
                break;
            }
        }
    }
    return result;
}

void tGameSessionStats::fShowComboText(Ekr::u32 count, const Ekr::Math::tVec3f& position,
                                       const Ekr::Math::tVec3f& colour, const Ekr::tStringPtr& style) const
{
    const tPlayerHost& host = fPlayerHost();
    if (host.fSuppressComboTexts())
    {
        return;
    }
    tFloatingText text;
    text.mText = std::to_string(count) + "x";
    text.mPosition = {position.x, position.y + 3.75f, position.z};
    text.mColour = colour;
    text.mScale = gComboTextScale.mValue;
    text.mDuration = 2.25f;
    text.mRise = -0.001f;
    text.mStyle = style;
    if (mPlayer != nullptr)
    {
        host.fShowFloatingText(*mPlayer, text);
    }
}

// Columns 1 to 6 are the ones fOnComboKill can choose from, so a column added there must be added
// here or its effects are not preloaded. Each effect is listed once, in table order.
std::vector<Ekr::tStringPtr> tGameSessionStats::fComboEffects()
{
    std::vector<Ekr::tStringPtr> found;
    if (const Ekr::lip::tDataTable* const effects = fComboTables().mEffects)
    {
        for (Ekr::u32 row = 0; row < effects->fRowCount(); ++row)
        {
            for (Ekr::s32 column = 1; column <= 6; ++column)
            {
                const Ekr::tStringPtr effect = effects->fReadString(static_cast<Ekr::s32>(row), column);
                if (!effect.fEmpty() && std::find(found.begin(), found.end(), effect) == found.end())
                {
                    found.push_back(effect);
                }
            }
        }
    }
    return found;
}
} // namespace Gav
