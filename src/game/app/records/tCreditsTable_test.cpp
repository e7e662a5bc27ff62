/*
 * Drives the credits table the way the UI does, by function name through the data store, with
 * small tables written as text. The fixture exports the UI class before each test and releases the
 * shared instance after it, so no published table carries over to the next test. One test covers
 * values and bounds, the other a file that lacks the wanted table.
 */
#include "game/app/records/tCreditsTable.hpp"

#include "game/app/tGameAppOnRoot_test.hpp"

#include "engine/ui/tFuiDataStore.hpp"

namespace Gav
{
namespace
{
class tCreditsTableTest : public tGameAppOnRoot
{
protected:
    void SetUp() override { tCreditsTable::fExportFuiInterface(); }
    // Also runs after a test that has already released the table, so fRelease has to bear a second
    // call in a row.
    void TearDown() override { tCreditsTable::fInstance().fRelease(); }

    std::string fRequestText(const char* function, std::initializer_list<Ekr::tFuiArgument> args)
    {
        Ekr::tDataStoreResult result;
        // EXPECT, not ASSERT: the fatal form returns without a value and does not compile in a
        // function that returns one.
        EXPECT_TRUE(
            Ekr::tFuiDataStore::fInstance().fExecute(tCreditsTable::cInstanceName, function, args, result));
        return result.mText.fToCString();
    }
    Ekr::s32 fRequestInt(const char* function)
    {
        Ekr::tDataStoreResult result;
        EXPECT_TRUE(
            Ekr::tFuiDataStore::fInstance().fExecute(tCreditsTable::cInstanceName, function, {}, result));
        return result.mInt;
    }
};

// The movie reads the rows through the instance "Credits"; only "Data0" to "Data2" give values,
// whatever columns the table has.
TEST_F(tCreditsTableTest, TheUIReadsRowsAndTheirThreeValues)
{
    // The decoy table comes first and has a "Data0" column, so picking the wrong table would show
    // as one row and the text "wrong".
    tCreditsTable::fInstance().fPublish(fTable("datatables/credits.tab", "[table Other]\n"
                                                                         "row | Data0:s\n"
                                                                         "x | wrong\n"
                                                                         "[table Credits]\n"
                                                                         "row | Data1:s | Data3:s\n"
                                                                         "Design | Ann | extra\n"
                                                                         "Code | Bob | more\n"));
    ASSERT_NE(tCreditsTable::fInstance().fTable(), nullptr);
    EXPECT_EQ(fRequestInt("NumRows"), 2);
    EXPECT_EQ(fRequestInt("NumValues"), 3);
    EXPECT_EQ(fRequestText("GetRowName", {1}), "Code");
    // Index 1 means the column "Data1", not the table's second column, which is why "Ann" is found
    // although no "Data0" precedes it.
    EXPECT_EQ(fRequestText("GetRowValue", {0, 1}), "Ann");
    EXPECT_EQ(fRequestText("GetRowValue", {0, 0}), "") << "no Data0 column";
    EXPECT_EQ(fRequestText("GetRowValue", {0, 2}), "");
    // "Data3" exists and holds "extra" here, so the empty answer comes from the index limit and
    // not from a missing column.
    EXPECT_EQ(fRequestText("GetRowValue", {0, 3}), "") << "only three values";
    EXPECT_EQ(fRequestText("GetRowValue", {0, -1}), "");
    EXPECT_EQ(fRequestText("GetRowName", {2}), "") << "beyond the rows";
    EXPECT_EQ(fRequestText("GetRowValue", {-1, 1}), "");

    tCreditsTable::fInstance().fRelease();
    EXPECT_EQ(Ekr::tFuiDataStore::fInstance().fFindInstance(tCreditsTable::cInstanceName).mInstance, nullptr);
}

TEST_F(tCreditsTableTest, AFileWithoutTheTableHasNoRows)
{
    // The instance is still registered without a table: the requests below succeed and answer 0
    // and the empty text.
    tCreditsTable::fInstance().fPublish(
        fTable("datatables/credits.tab", "[table Other]\nrow | Data0:s\nx | y\n"));
    EXPECT_EQ(tCreditsTable::fInstance().fTable(), nullptr);
    EXPECT_EQ(fRequestInt("NumRows"), 0);
    EXPECT_EQ(fRequestText("GetRowName", {0}), "");
}
} // namespace
} // namespace Gav
