/*
 * Works out the scores and medals of a level's end. `tScoreTable::fCompute` takes the three
 * category rows named in a set's row and has `tScoreCategoryTable` score each from the same
 * inputs, as a sum of one curve score per input. It then scales and adds the scores and picks the
 * overall medal from the category medals. An unknown name leaves the default output, so both
 * tables must be set before anything is computed by name.
 */
#include "game/uidata/tScoreTable.hpp"

#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/ui/tFuiDataStore.hpp"

#include <algorithm>

namespace Gav
{
using namespace Ekr;

namespace
{
const lip::tDataTable& fOrEmpty(const lip::tDataTable* table) noexcept
{
    return table != nullptr ? *table : lip::tDataTable::fEmpty();
}

// Each cache passed to these helpers goes with one column name at every call. Sharing one between
// two names could hand back the wrong column.
f32 fFloatCell(const lip::tDataTable& table, tDataTableColCache& cache, const char* column, s32 row)
{
    return table.fReadFloat(row, cache.fIndex(table, tStringPtr(column)));
}

// Unsigned cells: a negative value counts as 0.
u32 fUnsignedCell(const lip::tDataTable& table, tDataTableColCache& cache, const char* column, s32 row)
{
    // The clamp comes before the cast, as -1 would otherwise turn into 4294967295, a threshold no
    // medal sum reaches.
    return static_cast<u32>(std::max(table.fReadInt(row, cache.fIndex(table, tStringPtr(column))), 0));
}

tStringPtr fStringCell(const lip::tDataTable& table, tDataTableColCache& cache, const char* column, s32 row)
{
    return table.fReadString(row, cache.fIndex(table, tStringPtr(column)));
}

// The medal of a score against the silver and gold thresholds (equal earns the higher).
u32 fCategoryMedal(f32 score, f32 silver, f32 gold) noexcept
{
    // Gold is tested first, so with silver 100 and gold 200 a score of 200 gives gold, 199 silver
    // and 99 bronze. No score is too low for bronze.
    return score >= gold ? tScoreCategoryTable::cGold
                         : (score >= silver ? tScoreCategoryTable::cSilver : tScoreCategoryTable::cBronze);
}
} // namespace

f32 fCurveScore(f32 input, const f32* curve, u32 count) noexcept
{
    // Written as a negated test so that NaN is turned away along with negative input.
    if (!(input >= 0.0f) || curve == nullptr || count == 0)
    {
        return 0.0f;
    }
    const f32 target = curve[0];
    const f32 points = curve[count - 1];
    if (!(target >= 0.0f))
    {
        return 0.0f;
    }
    // No cap applies here: with 10 points, an input of 7 gives 70.
    if (target == 1.0f)
    {
        return input * points;
    }
    if (target != 0.0f)
    {
        // A curve with target 200 and points 50 gives 12.5 for an input of 50, a quarter of the
        // way, and 50 for an input of 300.
        f32 fraction = (input - 0.0f) / (target - 0.0f);
        if (!(fraction < 1.0f))
        {
            fraction = 1.0f;
        }
        return fraction > 0.0f ? fraction * points : 0.0f * points;
    }
    return 0.0f * points;
}

s32 tScoreCategoryTable::fRowIndex(const tStringPtr& name) const noexcept
{
    return mTable != nullptr && !name.fEmpty() ? mTable->fRowIndex(name) : -1;
}

void tScoreCategoryTable::fComputeByName(tOutput& output, const tStringPtr& row, const tInputs& inputs)
{
    const s32 index = fRowIndex(row);
    if (index >= 0)
    {
        fCompute(output, index, inputs);
    }
}

void tScoreCategoryTable::fCompute(tOutput& output, s32 row, const tInputs& inputs)
{
    const lip::tDataTable& table = fOrEmpty(mTable);
    f32 score = 0.0f;
    for (u32 i = 0; i < cInputCount; ++i)
    {
        // The input curves are the first eleven columns, by position.
        tDataTableList<f32> curve;
        const lip::tDataTableCellArray* const cells = table.fColumn(static_cast<s32>(i));
        if (cells == nullptr || row < 0 || !cells->fReadAs(static_cast<u32>(row), curve))
        {
            // A missing column or an unreadable cell leaves an empty curve, which `fCurveScore`
            // counts as 0, so the other inputs still score.
            curve = {};
        }
        score += fCurveScore(inputs[i], curve.mItems, curve.mCount);
    }
    output.mScore = score;
    output.mMedal = fCategoryMedal(score, fFloatCell(table, mSilverThreshold, "SilverThreshold", row),
                                   fFloatCell(table, mGoldThreshold, "GoldThreshold", row));
}

s32 tScoreTable::fRowIndex(const tStringPtr& name) const noexcept
{
    return mTable != nullptr && !name.fEmpty() ? mTable->fRowIndex(name) : -1;
}

tScoreTable::tOutputs tScoreTable::fComputeByName(const tStringPtr& set, tScoreCategoryTable& categories,
                                                  const tInputs& inputs)
{
    const s32 row = fRowIndex(set);
    return row >= 0 ? fCompute(row, categories, inputs) : tOutputs();
}

tScoreTable::tOutputs tScoreTable::fCompute(s32 row, tScoreCategoryTable& categories, const tInputs& inputs)
{
    const lip::tDataTable& table = fOrEmpty(mTable);
    tOutputs outputs;
    categories.fComputeByName(outputs[cAggression],
                              fStringCell(table, mAggressionScore, "AgressionScore", row), inputs);
    categories.fComputeByName(outputs[cDefense], fStringCell(table, mDefenseScore, "DefenseScore", row),
                              inputs);
    categories.fComputeByName(outputs[cProfit], fStringCell(table, mProfitScore, "ProfitScore", row), inputs);
    // The category medals are decided before the scores are scaled.
    outputs[cAggression].mScore *= fFloatCell(table, mAggressionScale, "AgressionScale", row);
    // A defense score of 80 at scale 0.5 adds 40 to the overall score, yet its medal was earned at
    // 80.
    outputs[cDefense].mScore *= fFloatCell(table, mDefenseScale, "DefenseScale", row);
    outputs[cProfit].mScore *= fFloatCell(table, mProfitScale, "ProfitScale", row);
    outputs[cOverall].mScore =
        outputs[cDefense].mScore + outputs[cAggression].mScore + outputs[cProfit].mScore;
    // Bronze counts 1, silver 2 and gold 3, so three such medals sum to between 3 and 9. Gold,
    // silver and silver make 7: with thresholds of 9, 7 and 5 for platinum, gold and silver, that
    // is gold overall. The thresholds are tried from platinum down, and one of 0 or less is
    // reached by any sum.
    const u32 medals = outputs[cDefense].mMedal + outputs[cAggression].mMedal + outputs[cProfit].mMedal;
    if (medals >= fUnsignedCell(table, mPlatinumThreshold, "PlatinumThreshold", row))
    {
        outputs[cOverall].mMedal = tScoreCategoryTable::cPlatinum;
    }
    else if (medals >= fUnsignedCell(table, mGoldThreshold, "GoldThreshold", row))
    {
        outputs[cOverall].mMedal = tScoreCategoryTable::cGold;
    }
    else if (medals >= fUnsignedCell(table, mSilverThreshold, "SilverThreshold", row))
    {
        outputs[cOverall].mMedal = tScoreCategoryTable::cSilver;
    }
    else
    {
        outputs[cOverall].mMedal = tScoreCategoryTable::cBronze;
    }
    return outputs;
}

void tScoreTable::fExportFuiInterface()
{
    tFuiDataStore& store = tFuiDataStore::fInstance();
    store.fRegisterClass(cInputsDataStoreName)
        .fAddFunction({"getScore", tDataStoreFunction::tFloatFunction(
                                       [](void* inputs, tFuiFunctionArgs& args)
                                       {
                                           // A negative index becomes a very large unsigned one,
                                           // so the one comparison with the size refuses both
                                           // ends.
                                           const u32 index = static_cast<u32>(args.fNextInt());
                                           const tInputs& values = *static_cast<const tInputs*>(inputs);
                                           return index < values.size() ? values[index] : 0.0f;
                                       })});
    store.fRegisterClass(cOutputsDataStoreName)
        .fAddFunction({"getScore", tDataStoreFunction::tFloatFunction(
                                       [](void* outputs, tFuiFunctionArgs& args)
                                       {
                                           const u32 index = static_cast<u32>(args.fNextInt());
                                           // The pointer is cast without a check, so an object
                                           // given out under this class name must be a `tOutputs`.
                                           const tOutputs& values = *static_cast<const tOutputs*>(outputs);
                                           return index < values.size() ? values[index].mScore : 0.0f;
                                       })})
        .fAddFunction({"getMedal", tDataStoreFunction::tIntFunction(
                                       [](void* outputs, tFuiFunctionArgs& args)
                                       {
                                           const u32 index = static_cast<u32>(args.fNextInt());
                                           const tOutputs& values = *static_cast<const tOutputs*>(outputs);
                                           // An index past the four outputs answers 5, the same as
                                           // an output that was not computed, and not 0.
                                           return static_cast<s32>(index < values.size()
                                                                       ? values[index].mMedal
                                                                       : tScoreCategoryTable::cNoMedal);
                                       })});
}
} // namespace Gav
