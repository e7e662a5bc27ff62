#include "game/uidata/tTableProgress.hpp"

#include "LoadedTable.hpp"
#include "game/uidata/tHeroConfigInfo.hpp"
#include "game/uidata/tHeroTable.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace Gav
{
namespace
{
Ekr::tStringPtr fName(const char* text)
{
    return Ekr::tStringPtr(text);
}

const char* const cTables = R"(
[table Rewards]
row   | Value:n
first | 1
second | 2
[table Heros]
row    | UnitID:s
usa    | GI
german | Kaiser
)";
} // namespace

// Bound to a table file, the progress is written whole and then forgets the tables and rows
// the file no longer has.
TEST(TableProgress, WritingDropsVanishedTablesAndRowsAfterwards)
{
    const Ekr::Testing::tLoadedTable file(cTables);
    ASSERT_TRUE(file.fOk()) << file.fError();
    tTableProgress progress(&file.fFile());
    for (const char* row : {"first", "second", "gone"})
    {
        progress.fTables()[fName("Rewards")][fName(row)].mCount = 1;
    }
    progress.fTables()[fName("Vanished")][fName("first")].mCount = 2;

    Ekr::tBinaryStream out;
    out.mVersion = 24;
    tArchiveWriter writer(out);
    progress.fArchive(writer);
    ASSERT_FALSE(out.fFailed());
    Ekr::u32 tables = 0;
    std::memcpy(&tables, out.fBuffer().fBegin(), 4);
    EXPECT_EQ(tables, 2u) << "the archive still carries both tables";

    ASSERT_EQ(progress.fTables().size(), 1u);
    const tTableProgress::tRows& rows = progress.fTables().at(fName("Rewards"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows.count(fName("gone")), 0u);

    // Read back unbound, every entry written is there.
    tTableProgress unbound;
    Ekr::tBinaryStream in(out.fBuffer().fBegin(), out.fBuffer().fCount());
    in.mVersion = 24;
    tArchiveReader reader(in);
    unbound.fArchive(reader);
    ASSERT_FALSE(in.fFailed());
    EXPECT_EQ(unbound.fTables().size(), 2u);
    EXPECT_EQ(unbound.fTables()[fName("Rewards")].size(), 3u);
}

// A stored hero key moves the configuration to the hero table's row of that key; a key the
// table does not know leaves the row as it was.
TEST(TableProgress, AStoredHeroKeyFindsItsRow)
{
    const Ekr::Testing::tLoadedTable file(cTables);
    ASSERT_TRUE(file.fOk()) << file.fError();
    tHeroTable::fInstance().fSetTable(file.fFile().fFindTable(fName("Heros")));

    for (const char* key : {"german", "nobody"})
    {
        tHeroConfigInfo stored;
        stored.fSetRow(-1, fName(key));
        Ekr::tBinaryStream out;
        out.mVersion = 24;
        tArchiveWriter writer(out);
        stored.fArchive(writer);

        tHeroConfigInfo read;
        read.fSetRow(0, fName("usa"));
        Ekr::tBinaryStream in(out.fBuffer().fBegin(), out.fBuffer().fCount());
        in.mVersion = 24;
        tArchiveReader reader(in);
        read.fArchive(reader);
        ASSERT_FALSE(in.fFailed());
        const bool known = std::strcmp(key, "german") == 0;
        EXPECT_EQ(read.fRow(), known ? 1 : 0) << key;
        EXPECT_EQ(read.fHeroKey().fView(), known ? "german" : "usa") << key;
    }
    tHeroTable::fInstance().fSetTable(nullptr);
}
// A level's stored result: the best score and the best medal per category are kept per
// difficulty, out-of-range arguments change nothing and read as "none" (-1, 5, false), and the
// result is written under the difficulty's name.
TEST(TableProgress, ALevelsResultKeepsTheBestScoresMedalsAndGoals)
{
    tLevelScores level;
    EXPECT_EQ(level.fGetHighScore(2), -1);
    EXPECT_EQ(level.fSetHighScore(2, 100), 100u);
    EXPECT_EQ(level.fSetHighScore(2, 50), 100u);
    EXPECT_EQ(level.fSetHighScore(2, 0xFFFFFFFFu), 0u);
    EXPECT_EQ(level.fSetHighScore(5, 10), 0u);
    EXPECT_EQ(level.fGetHighScore(2), 100);
    EXPECT_EQ(level.fGetHighScore(5), -1);
    ASSERT_EQ(level.mValues.count(fName("HARD")), 1u);
    EXPECT_EQ(level.mValues.size(), 1u);

    EXPECT_EQ(level.fMedalProgress(5, 0), 5u) << "a difficulty past the last";
    EXPECT_TRUE(level.fIsCompleteOn(5));
    EXPECT_EQ(level.fMedalProgress(1, 4), 5u) << "a category past the last";
    EXPECT_EQ(level.fMedalProgress(1, 3), 0u) << "no result yet";
    EXPECT_FALSE(level.fIsCompleteOn(1));
    level.fRaiseMedalProgress(1, 3, 2);
    level.fRaiseMedalProgress(1, 3, 1);
    level.fRaiseMedalProgress(1, 3, 5);
    EXPECT_EQ(level.fMedalProgress(1, 3), 2u);
    EXPECT_TRUE(level.fIsCompleteOn(1));
    EXPECT_EQ(level.fGetHighScore(1), -1) << "a result made by a medal has no score yet";
    EXPECT_EQ(level.mValues.at(fName("NORMAL")).mBytes[3], 2u);

    level.fSetGoalComplete(1, true);
    level.fSetGoalComplete(7, true);
    level.fSetGoalComplete(8, true);
    EXPECT_EQ(level.mStateB, 0x82u);
    level.fSetGoalComplete(7, false);
    EXPECT_TRUE(level.fIsGoalComplete(1));
    EXPECT_FALSE(level.fIsGoalComplete(7));
    EXPECT_FALSE(level.fIsGoalComplete(8));
}
} // namespace Gav
