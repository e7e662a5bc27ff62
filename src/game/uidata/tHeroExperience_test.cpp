#include "game/uidata/tHeroConfigInfo.hpp"

#include "LoadedTable.hpp"
#include "engine/base/files/tBinaryStream.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
// Three levels: 100 experience from level 1 to 2, 200 from 2 to 3, 300 beyond the last; one
// infantry kill is worth 10.
const char* const cExperience = R"(
[table Levels]
row | XP:n | Boxes:n
l1  | 100  | 0
l2  | 200  | 1
l3  | 300  | 2
[table Awards]
row      | XP:n
INFANTRY | 10
)";

class HeroExperience : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mTable.fOk()) << mTable.fError();
        tHeroConfigInfo::fSetExperienceTable(&mTable.fFile());
    }
    void TearDown() override { tHeroConfigInfo::fSetExperienceTable(nullptr); }

    // A configuration read from an archive with that stored level and current experience.
    static tHeroConfigInfoPtr fLoaded(Ekr::u32 level, Ekr::u32 currentXP)
    {
        Ekr::tBinaryStream out;
        const Ekr::u32 words[] = {0, 0, 0, 0, 0, 0, currentXP, 0, level, 0};
        out.fWrite(words, sizeof(words));
        Ekr::tBinaryStream in(out.fBuffer().fBegin(), out.fBuffer().fCount());
        tArchiveReader reader(in);
        tHeroConfigInfoPtr config(new tHeroConfigInfo);
        config->fArchive(reader);
        EXPECT_FALSE(in.fFailed());
        return config;
    }

    const Ekr::Testing::tLoadedTable mTable{cExperience};
};
} // namespace

// From stored level 1, 250 experience pays the 100 to level 2 and leaves 50 short of level 3;
// committing keeps the 150 left as both values. 1000 reaches the last level, never beyond.
TEST_F(HeroExperience, LevelsWalkUpFromTheStoredLevel)
{
    const tHeroConfigInfoPtr config = fLoaded(1, 250);
    EXPECT_EQ(config->fExperienceLevel(), 2u);
    EXPECT_EQ(config->fXPToNextLevel(), 50u);
    config->fCommitLevel();
    EXPECT_EQ(config->fStartLevel(), 2u);
    EXPECT_EQ(config->fXP(), 150u);
    EXPECT_EQ(config->fOriginalXP(), 150u);
    EXPECT_FALSE(config->fAtMaxLevel());

    const tHeroConfigInfoPtr rich = fLoaded(1, 1000);
    EXPECT_EQ(rich->fExperienceLevel(), 3u);
    rich->fCommitLevel();
    EXPECT_EQ(rich->fStartLevel(), 3u);
    EXPECT_EQ(rich->fXP(), 700u) << "the last row's cost is never paid";
    EXPECT_TRUE(rich->fAtMaxLevel());

    EXPECT_EQ(fLoaded(0, 0)->fStartLevel(), 1u) << "a stored 0 reads as level 1";
    EXPECT_EQ(fLoaded(7, 0)->fExperienceLevel(), 7u) << "a level above the table stays";
}

TEST_F(HeroExperience, TableLookUpsByLevel)
{
    const tHeroConfigInfo config;
    struct tCase
    {
        Ekr::u32 level;
        Ekr::s32 xp;
        Ekr::s32 boxes;
    };
    for (const tCase& c : {tCase{0, 0, 0}, tCase{1, 100, 0}, tCase{3, 300, 2}, tCase{4, -1, 0}})
    {
        EXPECT_EQ(config.fXPForLevel(c.level), c.xp) << c.level;
        EXPECT_EQ(config.fLevelRewardBoxes(c.level), c.boxes) << c.level;
    }
    EXPECT_EQ(tHeroConfigInfo::fMaxLevel(), 3u);
}

// Kills of a type with a row add its worth; a type without one adds nothing and still answers
// the level reached.
TEST_F(HeroExperience, AwardsByUnitType)
{
    const tHeroConfigInfoPtr config = fLoaded(1, 95);
    EXPECT_EQ(config->fAwardXP(Ekr::tStringPtr("BOSS"), 3), 1u);
    EXPECT_EQ(config->fXP(), 95u);
    EXPECT_EQ(config->fAwardXP(Ekr::tStringPtr("INFANTRY"), 1), 2u);
    EXPECT_EQ(config->fXP(), 105u);
}
} // namespace Gav
