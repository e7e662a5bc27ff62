#include "engine/scene/goals/tStatTable.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace Ekr
{
namespace
{
class tStatTableOfTest : public tStatTable
{
public:
    void* fOwner() override { return this; }
    f32 fEvaluatedValue(const tStringPtr& key, s32, bool) override { return fStatValue(key); }
    bool fRefuseUpdate(const tStringPtr& key) override { return key == tStringPtr("locked"); }
};

struct tStatTableChanges : tStatTable::tListener
{
    void fOnStatChanged(const tStatTable::tChange& change) override { mChanges.push_back(change); }
    std::vector<tStatTable::tChange> mChanges;
};
} // namespace

TEST(StatTable, UpdateKindsStoreAndReportOldAndNew)
{
    tStatTableOfTest table;
    tStatTableChanges heard;
    table.fAddListener(&heard);
    const tStringPtr kills("kills"), best("best"), low("low"), locked("locked");

    struct tCase
    {
        tStringPtr mKey;
        u32 mKind;
        f32 mValue;
        f32 mOld;
        f32 mNew;
    };
    const tCase cases[] = {
        {kills, 3, 2.f, 0.f, 2.f},   // an add to an absent key stores the value itself
        {kills, 7, 1.5f, 2.f, 3.5f}, // any kind past 2 adds
        {kills, 0, 1.f, 3.5f, 1.f},  {best, 1, 10.f, 0.f, 10.f},
        {best, 1, 4.f, 10.f, 10.f}, // a smaller value keeps the larger, but is still reported
        {low, 2, -1.f, 0.f, -1.f},   {low, 2, 6.f, -1.f, -1.f},
    };
    for (const tCase& c : cases)
    {
        table.fUpdate(c.mKey, c.mKind, c.mValue);
    }
    ASSERT_EQ(heard.mChanges.size(), std::size(cases));
    for (u32 i = 0; i < std::size(cases); ++i)
    {
        const tStatTable::tChange& change = heard.mChanges[i];
        EXPECT_EQ(change.mKey, cases[i].mKey) << i;
        EXPECT_EQ(change.mKind, cases[i].mKind) << i;
        EXPECT_EQ(change.mRequested, cases[i].mValue) << i;
        EXPECT_EQ(change.mOld, cases[i].mOld) << i;
        EXPECT_EQ(change.mNew, cases[i].mNew) << i;
    }
    EXPECT_EQ(table.fStatValue(best), 10.f);

    // A refused key is neither created nor reported, and the batch goes on past it.
    const tStatTable::tUpdate batch[] = {{locked, 0, 1.f}, {kills, 3, 1.f}};
    table.fUpdateAll(batch, 2);
    EXPECT_FALSE(table.fHasStat(locked));
    EXPECT_EQ(table.fStatValue(locked), 0.f);
    EXPECT_EQ(heard.mChanges.size(), std::size(cases) + 1);
    EXPECT_EQ(table.fStatValue(kills), 2.f);

    // Restoring a saved state tells nobody.
    tStatTable::tValues saved = table.fStatValues();
    saved[kills] = 40.f;
    table.fAssignStatValues(saved);
    EXPECT_EQ(table.fStatValue(kills), 40.f);
    EXPECT_EQ(heard.mChanges.size(), std::size(cases) + 1);
}
} // namespace Ekr
