#pragma once

// The scoring rules of a level's end, read from the two tables of "DataTables/Scoring.tab":
// "Score" (`tScoreCategoryTable`) turns the eleven figures of a level into the score and medal
// of one category, and "ScoreSet" (`tScoreTable`) names the category rows of the defense,
// aggression and profit scores of a scoring set ("Campaign", "Survival", "Versus"), scales
// them and decides the overall medal from the three category medals. Without a table every
// computation leaves its outputs at score 0 and medal 5 (no result).

#include "engine/base/core/Types.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/resource/tables/tDataTableColCache.hpp"

#include <array>

namespace Ekr::lip
{
struct tDataTable;
}

namespace Gav
{
// The score of one figure on a curve {target, ..., points}: a target of 1 gives points per
// unit; another positive target gives the points reached in proportion, at most all of them.
Ekr::f32 fCurveScore(Ekr::f32 input, const Ekr::f32* curve, Ekr::u32 count) noexcept;

class tScoreCategoryTable
{
public:
    static constexpr Ekr::u32 cInputCount = 11;
    // MEDALPROGRESS values; 5 stands for no result.
    static constexpr Ekr::u32 cBronze = 1;
    static constexpr Ekr::u32 cSilver = 2;
    static constexpr Ekr::u32 cGold = 3;
    static constexpr Ekr::u32 cPlatinum = 4;
    static constexpr Ekr::u32 cNoMedal = 5;

    struct tOutput
    {
        Ekr::f32 mScore = 0.0f;
        Ekr::u32 mMedal = cNoMedal;
    };
    using tInputs = std::array<Ekr::f32, cInputCount>;

    // The table must outlive its use here; null reads nothing.
    void fSetTable(const Ekr::lip::tDataTable* table) noexcept { mTable = table; }
    Ekr::s32 fRowIndex(const Ekr::tStringPtr& name) const noexcept;

    // A row the table does not have leaves the output as it is.
    void fComputeByName(tOutput& output, const Ekr::tStringPtr& row, const tInputs& inputs);
    void fCompute(tOutput& output, Ekr::s32 row, const tInputs& inputs);

private:
    const Ekr::lip::tDataTable* mTable = nullptr;
    Ekr::tDataTableColCache mSilverThreshold;
    Ekr::tDataTableColCache mGoldThreshold;
};

class tScoreTable
{
public:
    using tOutput = tScoreCategoryTable::tOutput;
    using tInputs = tScoreCategoryTable::tInputs;
    // Indexed by MEDAL: defense, aggression, profit, overall.
    using tOutputs = std::array<tOutput, 4>;
    static constexpr Ekr::u32 cDefense = 0;
    static constexpr Ekr::u32 cAggression = 1;
    static constexpr Ekr::u32 cProfit = 2;
    static constexpr Ekr::u32 cOverall = 3;

    // The UI classes of the inputs ("getScore") and of the four outputs ("getScore",
    // "getMedal"), by index.
    static constexpr const char* cInputsDataStoreName = "Gav::tScoreTable::tInputs";
    static constexpr const char* cOutputsDataStoreName = "Gav::tScoreTable::tOutputs";
    static void fExportFuiInterface();

    void fSetTable(const Ekr::lip::tDataTable* table) noexcept { mTable = table; }
    Ekr::s32 fRowIndex(const Ekr::tStringPtr& name) const noexcept;

    // The four outputs of the scoring set's row; all at score 0 and medal 5 without the row.
    tOutputs fComputeByName(const Ekr::tStringPtr& set, tScoreCategoryTable& categories,
                            const tInputs& inputs);
    tOutputs fCompute(Ekr::s32 row, tScoreCategoryTable& categories, const tInputs& inputs);

private:
    const Ekr::lip::tDataTable* mTable = nullptr;
    Ekr::tDataTableColCache mAggressionScore;
    Ekr::tDataTableColCache mAggressionScale;
    Ekr::tDataTableColCache mDefenseScore;
    Ekr::tDataTableColCache mDefenseScale;
    Ekr::tDataTableColCache mProfitScore;
    Ekr::tDataTableColCache mProfitScale;
    Ekr::tDataTableColCache mSilverThreshold;
    Ekr::tDataTableColCache mGoldThreshold;
    Ekr::tDataTableColCache mPlatinumThreshold;
};
} // namespace Gav
