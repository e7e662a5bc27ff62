/*
 * These tests fill a context through its C++ calls and read it back mostly through the UI data
 * store, by function name, as a movie would. That way both the lists and the registered functions
 * are checked, including indexes outside the filled slots, full lists and reuse after a release.
 */
#include "game/uidata/tMessageContext.hpp"

#include "engine/ui/tFuiDataStore.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
class tMessageContextTest : public ::testing::Test
{
protected:
    // Runs once before the suite's first test, since the requests need the class registered under
    // its name.
    static void SetUpTestSuite() { tMessageContext::fExportFuiInterface(); }

    // Binds the fixture's context to its registered class name and runs one request. The kind must
    // match the function's return type, and the caller reads the matching result member. A refused
    // request is reported with the function's name but doesn't end the test, so a result still
    // comes back.
    Ekr::tDataStoreResult fAsk(const char* function, Ekr::tDataStoreResult::eKind kind,
                               Ekr::tFuiFunctionArgs args = {})
    {
        const Ekr::tDataStoreObject object =
            Ekr::tFuiDataStore::fInstance().fObject(&mContext, tMessageContext::cDataStoreName);
        Ekr::tDataStoreResult result;
        EXPECT_TRUE(Ekr::tFuiDataStore::fRequest(object, function, kind, std::move(args), result))
            << function;
        return result;
    }
    std::string fText(const char* function, Ekr::s32 index)
    {
        return fAsk(function, Ekr::tDataStoreResult::cText, {index}).mText.fToCString();
    }

    // The framework builds a new fixture for each test, so each starts with empty lists.
    tMessageContext mContext;
};

TEST_F(tMessageContextTest, AFreshContextCountsNothing)
{
    for (const char* count : {"stringCount", "iconCount", "valueCount"})
    {
        EXPECT_EQ(fAsk(count, Ekr::tDataStoreResult::cInt).mInt, 0) << count;
    }
    // With a count of 0 even index 0 is past the end, and the request still succeeds with an empty
    // text.
    EXPECT_EQ(fText("stringAt", 0), "");
}

TEST_F(tMessageContextTest, TheUiReadsEachListInTheOrderItWasFilled)
{
    ASSERT_TRUE(mContext.fAddString(Ekr::tLocalizedString::fFromCString("Colonel Brandt")));
    ASSERT_TRUE(mContext.fAddString(Ekr::tLocalizedString::fFromCString("Stage 3")));
    ASSERT_TRUE(mContext.fAddIcon(Ekr::tFilePathPtr("gui\\boss.png")));
    ASSERT_TRUE(mContext.fAddValue(-7));
    ASSERT_TRUE(mContext.fAddValue(12));

    EXPECT_EQ(fAsk("stringCount", Ekr::tDataStoreResult::cInt).mInt, 2);
    EXPECT_EQ(fText("stringAt", 0), "Colonel Brandt");
    EXPECT_EQ(fText("stringAt", 1), "Stage 3");
    // Two texts were added, so index 2 is the first one past the count.
    EXPECT_EQ(fText("stringAt", 2), "");
    EXPECT_EQ(fAsk("iconCount", Ekr::tDataStoreResult::cInt).mInt, 1);
    EXPECT_EQ(fText("iconAt", 0), "gui\\boss.png");
    EXPECT_EQ(fAsk("valueCount", Ekr::tDataStoreResult::cInt).mInt, 2);
    EXPECT_EQ(fAsk("valueAt", Ekr::tDataStoreResult::cInt, {0}).mInt, -7);
    EXPECT_EQ(fAsk("valueAt", Ekr::tDataStoreResult::cInt, {1}).mInt, 12);
    // The negative index must give 0, not either of the stored numbers -7 and 12.
    EXPECT_EQ(fAsk("valueAt", Ekr::tDataStoreResult::cInt, {-1}).mInt, 0);
}

// Each list holds only its slots: the add past them is refused and what is there stays.
TEST_F(tMessageContextTest, AnAddPastTheCapacityIsRefused)
{
    for (Ekr::u32 i = 0; i < tMessageContext::cMaxStrings; ++i)
    {
        ASSERT_TRUE(mContext.fAddString(Ekr::tLocalizedString::fFromCString(std::to_string(i).c_str())));
    }
    EXPECT_FALSE(mContext.fAddString(Ekr::tLocalizedString::fFromCString("fifth")));
    EXPECT_EQ(mContext.fStringCount(), 4u);
    // The last slot still holds the loop's final text, so the refused add overwrote nothing.
    EXPECT_EQ(fText("stringAt", 3), "3");

    ASSERT_TRUE(mContext.fAddIcon(Ekr::tFilePathPtr("a.png")));
    ASSERT_TRUE(mContext.fAddIcon(Ekr::tFilePathPtr("b.png")));
    EXPECT_FALSE(mContext.fAddIcon(Ekr::tFilePathPtr("c.png")));
    EXPECT_EQ(mContext.fIconCount(), 2u);
    EXPECT_EQ(fText("iconAt", 1), "b.png");

    ASSERT_TRUE(mContext.fAddValue(1));
    ASSERT_TRUE(mContext.fAddValue(2));
    EXPECT_FALSE(mContext.fAddValue(3));
    EXPECT_EQ(mContext.fValueCount(), 2u);
    EXPECT_EQ(mContext.fValueAt(1), 2);

    mContext.fReleaseIcons();
    mContext.fReleaseStrings();
    EXPECT_EQ(mContext.fStringCount(), 0u);
    EXPECT_EQ(mContext.fIconCount(), 0u);
    // The list was full before the release; an accepted add shows that its count really went back
    // to 0.
    EXPECT_TRUE(mContext.fAddString(Ekr::tLocalizedString::fFromCString("again")));
}
} // namespace
} // namespace Gav
