/*
 * Checks the views that stand between game code and a data-table file that may be missing, still
 * loading or reloaded with another layout. Most tests write a file through the depot fixture, load
 * it, and then look at which table, column or row the view answers. The reload tests rewrite the
 * same file with its parts moved, so an index remembered from the first load would give a wrong
 * answer. One test reaches a view's table from script, and the last checks font file names and
 * needs no depot.
 */
#include "ContentDepot.hpp"

#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/resource/tables/tLanguageTableView.hpp"
#include "engine/script/tScriptFunction.hpp"
#include "engine/script/tScriptTable.hpp"
#include "engine/script/tScriptVm.hpp"

#include <gtest/gtest.h>

namespace Ekr::Testing
{
namespace
{
using DataTableViews = tContentDepot;

// Builds a source with one table for each name. The Label cell repeats the table's name, so
// reading row 0, column 1 tells which table a view really found: fTables({"A", "B"}) puts "A"
// there in table 0 and "B" in table 1.
std::string fTables(std::initializer_list<const char*> names)
{
    std::string source;
    for (const char* name : names)
    {
        source += std::string("[table ") + name + "]\nrow | Value:n | Label:s\nfirst | 1 | " + name + "\n";
    }
    return source;
}

TEST_F(DataTableViews, AViewByNameFindsItsTableAgainAfterAReload)
{
    fWriteTable("tables/waves.tabb", fTables({"A", "B", "C", "Waves"}));
    const tResourcePtr file = fQuery("tables\\waves.tabb");
    ASSERT_TRUE(file);
    ASSERT_TRUE(fLoad(file));
    const tRefCounterPtr<tDataTableViewBase> view(new tDataTableViewBase(file, tStringPtr("Waves")));
    EXPECT_EQ(view->fTableIndex(), 3);
    EXPECT_EQ(view->fTable().fReadString(0, 1), tStringPtr("Waves"));

    // Waves moves from index 3 to index 1 and the file shrinks to two tables, so the remembered 3
    // is now past the end and the view has to search by name again.
    fWriteTable("tables/waves.tabb", fTables({"A", "Waves"}));
    EXPECT_TRUE(file->fReloadIfChanged(false));
    ASSERT_TRUE(fLoad(file));
    EXPECT_EQ(view->fTableIndex(), 1) << "the cached index no longer names the table";
    EXPECT_EQ(view->fTable().fReadString(0, 1), tStringPtr("Waves"));

    EXPECT_FALSE(view->fRefreshIfWithdrawn()) << "the file was not withdrawn";
    const tDataTableViewBase copy(*view);
    EXPECT_EQ(&copy.fFile(), &view->fFile());
}

TEST_F(DataTableViews, ViewsWithoutATableAnswerTheEmptyTable)
{
    fWriteTable("tables/two.tabb", fTables({"A", "B"}));
    const tResourcePtr file = fQuery("tables\\two.tabb");
    ASSERT_TRUE(fLoad(file));
    tDataTableViewBase byIndex(file, 1);
    EXPECT_EQ(byIndex.fTableName(), tStringPtr("B")) << "learnt from the file";
    // Compares addresses: the view refers to the table inside the loaded file.
    EXPECT_EQ(&byIndex.fTable(),
              file->fFileAs<lip::tDataTableFile>(Rtti::FixedId::tDataTableFile)->fTable(1));

    const struct
    {
        tDataTableViewBase mView;
        const char* mWhy;
    } cCases[] = {
        {tDataTableViewBase(file, 2), "an index beyond the tables"},
        {tDataTableViewBase(file, tStringPtr("C")), "an unknown name"},
        {tDataTableViewBase(tResourcePtr(), tStringPtr("A")), "no file"},
        {tDataTableViewBase(fQuery("tables\\missing.tabb"), tStringPtr("A")), "no such file"},
    };
    for (const auto& test : cCases)
    {
        auto& view = const_cast<tDataTableViewBase&>(test.mView);
        // All four failures give the one shared empty table, compared by address. Callers can
        // therefore read through the reference without a null test and get 0 from any cell.
        EXPECT_EQ(&view.fTable(), &lip::tDataTable::fEmpty()) << test.mWhy;
        EXPECT_EQ(view.fTable().fReadFloat(0, 0), 0.0f) << test.mWhy;
    }

    // Unlike the base view, this one returns a pointer. Choosing an index past the two tables
    // drops the table chosen before, so fTable is null and row searches give -1.
    tDataTableView pinned;
    pinned.fSetTable(file, 0);
    ASSERT_NE(pinned.fTable(), nullptr);
    EXPECT_EQ(pinned.fRowIndex(tStringPtr("first")), 0);
    pinned.fSetTable(file, 5);
    EXPECT_EQ(pinned.fTable(), nullptr);
    EXPECT_EQ(pinned.fRowIndex(tStringPtr("first")), -1);
}

TEST_F(DataTableViews, ARequestedLoadIsWatchedUntilItCompletes)
{
    fWriteTable("tables/late.tabb", fTables({"Late"}));
    tDataTableViewBase view(fQuery("tables\\late.tabb"), tStringPtr("Late"));
    view.fRequestLoad();
    // This must be checked before fLoad, because nothing has pumped the depot yet and the load
    // cannot have completed. fLoad then updates the depot until the resource stops loading, which
    // ends the watch.
    EXPECT_TRUE(view.fIsWatching());
    ASSERT_TRUE(fLoad(view.fResource()));
    EXPECT_FALSE(view.fIsWatching()) << "a one-shot observer";
    EXPECT_EQ(view.fTable().fReadString(0, 1), tStringPtr("Late"));
}

TEST_F(DataTableViews, ColumnCachesFollowColumnsThatMoved)
{
    fWriteTable("tables/cols.tabb", "[table T]\nrow | Health:n | Speed:n\nr | 10 | 2\n");
    const tResourcePtr file = fQuery("tables\\cols.tabb");
    ASSERT_TRUE(fLoad(file));
    tDataTableViewBase view(file, tStringPtr("T"));
    tDataTableColCache speed, armour;
    EXPECT_EQ(speed.fIndex(view.fTable(), tStringPtr("Speed")), 1);
    EXPECT_EQ(armour.fIndex(view.fTable(), tStringPtr("Armour")), -1);

    // The old index of Speed, 1, is still a valid column but now belongs to Armour. Trusting it
    // would read 7 where 3 is expected, so a range check alone is not enough. Armour goes from
    // missing to index 1, so a cached miss must not be final.
    fWriteTable("tables/cols.tabb", "[table T]\nrow | Speed:n | Armour:n | Health:n\nr | 3 | 7 | 10\n");
    EXPECT_TRUE(file->fReloadIfChanged(false));
    ASSERT_TRUE(fLoad(file));
    const lip::tDataTable& table = view.fTable();
    EXPECT_EQ(speed.fIndex(table, tStringPtr("Speed")), 0) << "the stale index fails the name test";
    // fCached gives the index found by the last fIndex call, so it follows the look-up made just
    // above.
    EXPECT_EQ(table.fReadFloat(0, speed.fCached()), 3.0f);
    EXPECT_EQ(armour.fIndex(table, tStringPtr("Armour")), 1) << "-1 is looked up again";
}

TEST_F(DataTableViews, LanguageViewsBindTheirColumnsByName)
{
    fWriteTable("datatables/languages.tabb",
                "[table Languages]\n"
                "row | DecimalDelimiter:s | IsAsianLanguage:b | LanguageIso:s | ThousandsDelimiter:s | "
                "IsWideLanguage:b | LocalizationDirectory:s\n"
                "german | , | false | de | . | false | German\n"
                "japanese | . | true | ja | , | true | Japanese\n"
                "[table SteamLanguageMap]\nrow | QuorvelLanguage:s\nschinese | chinese\n");
    // The query differs from the written path in case and in slash direction, yet has to reach the
    // same file.
    const tResourcePtr file = fQuery("DataTables\\Languages.tabb");
    ASSERT_TRUE(fLoad(file));
    tLanguageTableView languages(file, tStringPtr("Languages"));
    const struct
    {
        tLanguageTableView::eColumn mColumn;
        s32 mIndex;
    } cColumns[] = {
        {tLanguageTableView::cLanguageIso, 2},        {tLanguageTableView::cLocalizationDirectory, 5},
        {tLanguageTableView::cIsWideLanguage, 4},     {tLanguageTableView::cIsAsianLanguage, 1},
        {tLanguageTableView::cThousandsDelimiter, 3}, {tLanguageTableView::cDecimalDelimiter, 0},
    };
    // The expected indexes are the positions in the source header above, which follow no order of
    // the enumerators, so each column must have been found by its name.
    for (const auto& test : cColumns)
    {
        EXPECT_EQ(languages.fColumn(test.mColumn), test.mIndex) << test.mColumn;
    }
    const lip::tDataTable& table = languages.fTable();
    EXPECT_TRUE(table.fColumn(languages.fColumn(tLanguageTableView::cIsAsianLanguage))->fReadBool(1));
    u32 rows = 0;
    // Steps a row iterator from the first row to the end position and compares mRow to stop;
    // german and japanese make two steps.
    for (auto row = fFirstRow(languages); !(row.mRow == fEndRow(languages).mRow); ++row)
    {
        ++rows;
    }
    EXPECT_EQ(rows, 2u);

    tLanguageMapView steam(file, tStringPtr("SteamLanguageMap"));
    EXPECT_EQ(steam.fColumn(), 0);
    EXPECT_EQ(steam.fTable().fReadString(0, steam.fColumn()), tStringPtr("chinese"));
    // The file has no table of this name, so the view has no column to bind and answers -1.
    EXPECT_EQ(tLanguageMapView(file, tStringPtr("Ps4LanguageMap")).fColumn(), -1);
}

TEST_F(DataTableViews, ScriptReachesTheTableOfAView)
{
    fWriteTable("tables/script.tabb", fTables({"A", "Shop"}));
    tDataTableViewBase view(fQuery("tables\\script.tabb"), tStringPtr("Shop"));
    ASSERT_TRUE(fLoad(view.fResource()));
    tScriptVm& vm = tScriptVm::fInstance();
    // The VM is a shared instance, so it is reset before use to drop what earlier tests left. The
    // reset at the end removes the "shop" slot while the local view it points to still exists.
    vm.fReset();
    vm.fRegisterEngineClasses();
    vm.fRootTable().fSetInstance("shop", &view);
    std::string label;
    const std::string source = "function Label() { return shop.Table().GetString(0, 1); }";
    ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(vm.fVm(), source.c_str(), static_cast<SQInteger>(source.size()),
                                              "view.nut", SQTrue)));
    // A successful compile leaves the closure on top of the VM stack. The script object has to
    // take hold of it before the pop, which puts the stack back as it was.
    tScriptObject main(vm.fVm(), -1);
    sq_pop(vm.fVm(), 1);
    // Running the compiled chunk with the root table as its environment is what defines Label
    // there; only after that can the next line find the function by name.
    EXPECT_TRUE(tScriptFunction(vm.fVm(), vm.fRootTable().fGetObject(), main.fGetObject()).fCall());
    EXPECT_TRUE(tScriptFunction(vm.fRootTable(), "Label").fEvaluate(label));
    EXPECT_EQ(label, "Shop");
    vm.fReset();
}

TEST(LanguageFiles, FontFilesAreTrueTypeOrOpenType)
{
    const struct
    {
        const char* mPath;
        bool mIsFont;
    } cCases[] = {
        {"fonts/body.ttf", true}, {"fonts/Title.OTF", true}, {"fonts/body.ttc", false},
        {"fonts/ttf", false},     {"fonts/body.fnt", false}, {"", false},
    };
    // The extension is matched without regard to case, and it needs its dot: "Title.OTF" passes,
    // while "fonts/ttf" merely ends in the right letters.
    for (const auto& test : cCases)
    {
        EXPECT_EQ(fIsFontFile(test.mPath), test.mIsFont) << test.mPath;
    }
}
} // namespace
} // namespace Ekr::Testing
