/*
 * Checks what the UI gets when it reads data tables through the data store. Each test exports the
 * table classes into a store of its own, pairs a C++ object with one of those classes, and runs
 * functions on the pair by name. The first test works on a bare table, and the second starts from
 * a view and goes on with the table object the view returns.
 */
#include "ContentDepot.hpp"
#include "LoadedTable.hpp"

#include "engine/resource/tables/tDataTableViewBase.hpp"
#include "engine/ui/DataTableFuiExports.hpp"
#include "engine/ui/tFuiDataStore.hpp"

#include <gtest/gtest.h>

namespace Ekr::Testing
{
namespace
{
constexpr std::string_view cDataTableFuiSource = R"(
[table Towers]
row    | Cost:Int | Range:n | Label:s
cannon | 150      | 7.5     | Cannon
frost  | 90       | 4.25    | Fröst
)";

// The UI reads a table through the data store by index and by column name; cells beyond the
// table answer the empty value, as the table's own reads do.
TEST(DataTableFui, TableClassReadsCells)
{
    tLoadedTable loaded(cDataTableFuiSource);
    ASSERT_TRUE(loaded.fOk()) << loaded.fError();
    tFuiDataStore store;
    fExportDataTableFuiInterface(store);
    const lip::tDataTable* const towers = loaded.fFile().fFindTable(tStringPtr("Towers"));
    ASSERT_NE(towers, nullptr);
    // The object is only a raw pointer and a class, so the export above has to run before
    // fFindClass can find the class, and loaded has to outlive every call made on the object.
    const tDataStoreObject table{const_cast<lip::tDataTable*>(towers), store.fFindClass(cDataTableFuiName)};
    ASSERT_NE(table.mClass, nullptr);

    tDataStoreResult result;
    const struct
    {
        const char* mFunction;
        tFuiFunctionArgs mArgs;
        s32 mInt;
    } ints[] = {
        {"RowCount", {}, 2},
        {"ColCount", {}, 3},
        {"RowIndex", {"frost"}, 1},
        {"RowIndex", {"missing"}, -1},
        {"ColIndex", {"Range"}, 1},
        {"GetIntByIndex", {0, 0}, 150},
        {"GetIntByIndex", {1, 1}, 4},
        {"GetIntByIndex", {5, 0}, 0},
        {"GetIntByIndexName", {0, "Cost"}, 150},
        {"GetIntByIndexName", {0, "Nothing"}, 0},
    };
    // Integer reads of fractional cells round: row 1, column 1 holds 4.25, and floor(4.25 + 0.5)
    // gives 4. Row 5 and the column "Nothing" do not exist, yet the call still succeeds and
    // answers 0.
    for (const auto& c : ints)
    {
        ASSERT_TRUE(tFuiDataStore::fExecute(table, c.mFunction, c.mArgs, result)) << c.mFunction;
        EXPECT_EQ(result.mKind, tDataStoreResult::cInt);
        EXPECT_EQ(result.mInt, c.mInt) << c.mFunction;
    }
    ASSERT_TRUE(tFuiDataStore::fExecute(table, "GetFloatByIndexName", {1, "Range"}, result));
    EXPECT_EQ(result.mKind, tDataStoreResult::cFloat);
    EXPECT_FLOAT_EQ(result.mFloat, 4.25f);
    ASSERT_TRUE(tFuiDataStore::fExecute(table, "GetFloatByIndex", {0, 1}, result));
    EXPECT_FLOAT_EQ(result.mFloat, 7.5f);
    ASSERT_TRUE(tFuiDataStore::fExecute(table, "GetStringByIndex", {0, 2}, result));
    EXPECT_EQ(result.mText.fToCString(), "Cannon");
    ASSERT_TRUE(tFuiDataStore::fExecute(table, "GetStringByIndexName", {1, "Label"}, result));
    EXPECT_EQ(result.mText.fView(), std::u16string_view(u"Fr\u00f6st"));
    ASSERT_TRUE(tFuiDataStore::fExecute(table, "GetStringByIndex", {0, 9}, result));
    EXPECT_EQ(result.mText.fLength(), 0u);
}
using DataTableFuiViews = tContentDepot;

// The view's "Table" hands the UI the view's table as an instance of the table's class.
TEST_F(DataTableFuiViews, ViewAnswersItsTable)
{
    // Towers is the second table and its label differs from A's, so a view that fell back on the
    // first table would answer "a" here and not "t".
    fWriteTable("tables/fui.tabb",
                "[table A]\nrow | Label:s\nfirst | a\n[table Towers]\nrow | Label:s\nfirst | t\n");
    const tResourcePtr file = fQuery("tables\\fui.tabb");
    ASSERT_TRUE(fLoad(file));
    tDataTableViewBase view(file, tStringPtr("Towers"));
    tFuiDataStore store;
    fExportDataTableFuiInterface(store);
    const tDataStoreObject object{&view, store.fFindClass(cDataTableViewFuiName)};
    tDataStoreResult result;
    ASSERT_TRUE(tFuiDataStore::fExecute(object, "Table", {}, result));
    ASSERT_EQ(result.mKind, tDataStoreResult::cObject);
    // The address is compared, as the UI must get the view's own table and not a copy.
    EXPECT_EQ(result.mObject.mInstance, &view.fTable());
    const tDataStoreObject table = result.mObject;
    ASSERT_TRUE(tFuiDataStore::fExecute(table, "GetStringByIndexName", {0, "Label"}, result));
    EXPECT_EQ(result.mText.fToCString(), "t");
}
} // namespace
} // namespace Ekr::Testing
