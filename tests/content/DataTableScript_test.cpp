/*
 * Runs script expressions against a compiled two-table file that is bound to the script root as
 * "shop". The fixture prepares the VM and binds the file, and the test then compares each answer
 * as text. The cases cover lookups by name and index, number conversion, and reads outside the
 * table.
 */
#include "LoadedTable.hpp"

#include "engine/script/tScriptTable.hpp"
#include "engine/script/tScriptTestVm_test.hpp"

#include <gtest/gtest.h>

namespace Ekr::Testing
{
namespace
{
constexpr std::string_view cShop = R"(
[table Prices]
row    | Gold:Int | Rate:Float | Label:String | Icon:f
arrow  | 12       | 0.25       | Arrows       | art/arrow.png
bomb   | 2.5      | -2.5       | Bombs
[table Stock]
row    | Count:n
arrow  | 40
)";

class DataTableScript : public tScriptTestVm
{
protected:
    void SetUp() override
    {
        tScriptTestVm::SetUp();
        fVm().fRegisterEngineClasses();
        ASSERT_TRUE(mShop.fOk()) << mShop.fError();
        fVm().fRootTable().fSetInstance("shop", &mShop.fFile());
    }

    tLoadedTable mShop{cShop};
};

TEST_F(DataTableScript, ScriptReadsTablesByNameAndIndex)
{
    EXPECT_EQ(fEval<s32>("shop.GetTableCount()"), 2);
    // The <- operator makes a slot in the root table, so prices is still there for the separate
    // evaluations below; a local would end with this chunk.
    EXPECT_TRUE(fRun("prices <- shop.FindTable(\"Prices\");"));
    const struct
    {
        const char* mExpression;
        const char* mResult;
    } cCases[] = {
        {"prices.RowCount()", "2"},
        {"prices.ColCount()", "4"},
        {"prices.RowIndex(\"bomb\")", "1"},
        {"prices.RowIndex(\"shield\")", "-1"},
        {"prices.ColIndex(\"Label\")", "2"},
        {"prices.GetInt(0, 0)", "12"},
        {"prices.GetInt(1, 0)", "3"},
        {"prices.GetInt(1, 1)", "-2"},
        {"prices.GetFloat(0, 1)", "0.25"},
        {"prices.GetString(1, prices.ColIndex(\"Label\"))", "Bombs"},
        {"prices.GetString(0, 3)", ""},
        {"prices.GetString(0, 0)", ""},
        {"prices.GetFloat(0, 2)", "0"},
        {"prices.GetFloat(0, 4)", "0"},
        {"prices.GetFloat(2, 0)", "0"},
        {"prices.GetInt(0, -1)", "0"},
        {"shop.GetTable(1).GetFloat(0, 0)", "40"},
        {"shop.GetTable(1).RowIndex(\"arrow\")", "0"},
        {"shop.GetTable(2) == null", "true"},
        {"shop.FindTable(\"Prices2\") == null", "true"},
    };
    for (const auto& test : cCases)
    {
        // Adding the result to an empty string turns integers, floats and booleans into text, so
        // one table of expected strings serves every type.
        EXPECT_EQ(fEval<std::string>(std::string("\"\" + (") + test.mExpression + ")"), test.mResult)
            << test.mExpression;
    }
}
} // namespace
} // namespace Ekr::Testing
