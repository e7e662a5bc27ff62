#include "game/uidata/tMessageTable.hpp"

#include "LoadedTable.hpp"
#include "engine/base/localisation/tFakeStringTable_test.hpp"
#include "engine/ui/tFuiDataStore.hpp"

#include <gtest/gtest.h>

#include <string>

namespace Gav
{
namespace MessageTableTest
{
// Two messages, one with an empty second key, and a table that stops after the third column.
constexpr const char* cTables = R"(
[table Messages]
row | AudioId:s | Text1Key:s | Text2Key:s | Type:Int | Slot:Int | Transitions:Int | ThrottleTime:n
Wave_Incoming | Play_Wave | Msg_Wave | Msg_Wave_Sub | 1 | 2 | 3 | 2.5
Hero_Down | | Msg_Hero | | 4 | 5 | 6 | 0.25

[table Short]
row | AudioId:s | Text1Key:s
Only | Play_Only | Msg_Wave

[table Empty]
row | AudioId:s
)";

Ekr::tStringPtr fName(const char* text)
{
    return Ekr::tStringPtr(text);
}

std::string fNarrow(const Ekr::tLocalizedString& text)
{
    const std::u16string_view view = text.fView();
    return std::string(view.begin(), view.end());
}

class MessageTable : public ::testing::Test
{
protected:
    MessageTable()
    {
        mSources.mTexts = {
            {"Msg_Wave", u"A wave comes"}, {"Msg_Wave_Sub", u"Get ready"}, {"Msg_Hero", u"Hero down"}};
        Ekr::tLocMgr& loc = Ekr::tLocMgr::fInstance();
        loc.fUnload();
        loc.fSetSources(&mSources);
        loc.fLoadStringTables();
    }
    ~MessageTable() override
    {
        tMessageTable::fInstance().fBuildMessages(nullptr);
        Ekr::tLocMgr::fInstance().fUnload();
        Ekr::tLocMgr::fInstance().fSetSources(nullptr);
    }

    Ekr::Testing::tEnglishSources mSources;
    const Ekr::Testing::tLoadedTable mFile{cTables};
};

// Each row's columns in their places, the keys localised; an empty second key gives an empty
// second text; a row the table lacks gives null.
TEST_F(MessageTable, RowsBecomeMessagesFoundByName)
{
    ASSERT_TRUE(mFile.fOk()) << mFile.fError();
    tMessageTable& table = tMessageTable::fInstance();
    table.fBuildMessages(mFile.fFile().fFindTable(fName("Messages")));
    ASSERT_EQ(table.fCount(), 2u);
    const tMessage* wave = table.fFind(fName("Wave_Incoming"));
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->mAudioId, fName("Play_Wave"));
    EXPECT_EQ(wave->mText1Key, fName("Msg_Wave"));
    EXPECT_EQ(fNarrow(wave->mText1), "A wave comes");
    EXPECT_EQ(fNarrow(wave->mText2), "Get ready");
    EXPECT_EQ(wave->mType, 1);
    EXPECT_EQ(wave->mSlot, 2);
    EXPECT_EQ(wave->mTransitions, 3);
    EXPECT_FLOAT_EQ(wave->mThrottleTime, 2.5f);

    tMessage* hero = table.fFind(fName("Hero_Down"));
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(fNarrow(hero->mText1), "Hero down");
    EXPECT_EQ(hero->mText2.fCount(), 0u);
    EXPECT_EQ(table.fFind(fName("Nobody")), nullptr);

    // The movie's view: the second text empty, no audio the empty string.
    tMessage::fExportFuiInterface();
    const Ekr::tDataStoreObject object =
        Ekr::tFuiDataStore::fInstance().fObject(hero, tMessage::cDataStoreName);
    Ekr::tDataStoreResult result;
    ASSERT_TRUE(Ekr::tFuiDataStore::fExecute(object, "text2Loc", {}, result));
    EXPECT_EQ(result.mText.fCount(), 0u);
    ASSERT_TRUE(Ekr::tFuiDataStore::fExecute(object, "audioID", {}, result));
    EXPECT_EQ(result.mString, "");
    ASSERT_TRUE(Ekr::tFuiDataStore::fExecute(object, "slot", {}, result));
    EXPECT_EQ(result.mInt, 5);
}

// Columns a table lacks read as empty and 0; a table of no rows, or none, finds nothing.
TEST_F(MessageTable, MissingColumnsAndRowsGiveNothing)
{
    ASSERT_TRUE(mFile.fOk()) << mFile.fError();
    tMessageTable& table = tMessageTable::fInstance();
    table.fBuildMessages(mFile.fFile().fFindTable(fName("Short")));
    const tMessage* only = table.fFind(fName("Only"));
    ASSERT_NE(only, nullptr);
    EXPECT_EQ(fNarrow(only->mText1), "A wave comes");
    EXPECT_TRUE(only->mText2Key.fEmpty());
    EXPECT_EQ(only->mType + only->mSlot + only->mTransitions, 0);
    EXPECT_EQ(only->mThrottleTime, 0.0f);

    table.fBuildMessages(mFile.fFile().fFindTable(fName("Empty")));
    EXPECT_EQ(table.fCount(), 0u);
    EXPECT_EQ(table.fFind(fName("Only")), nullptr);
    table.fBuildMessages(nullptr);
    EXPECT_EQ(table.fFind(fName("Only")), nullptr);
}
} // namespace MessageTableTest
} // namespace Gav
