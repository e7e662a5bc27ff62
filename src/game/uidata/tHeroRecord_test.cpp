#include "game/uidata/tHeroRecord.hpp"

#include "LoadedTable.hpp"
#include "game/uidata/tHeroTable.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace Gav
{
namespace
{
Ekr::tStringPtr fKey(const char* text)
{
    return Ekr::tStringPtr(text);
}

// Three item tables of the eleven, with four items in all; "other" is not an item table.
const char* const cHeroFile = R"(
[table p0]
row   | Cost:n
perk1 | 1
[table w]
row   | Cost:n
wave1 | 1
wave2 | 2
[table vu]
row    | Cost:n
armour | 3
[table other]
row   | Cost:n
extra | 1
)";
} // namespace

// The hero's items are the rows of its item tables: none unlocked, one, three (partly), all
// four (fully); an unlocked entry that names no row, or a row of another table, counts nothing;
// a locked entry is not unlocked.
TEST(HeroRecord, ItemsCountOverTheItemTablesOfTheHerosFile)
{
    const Ekr::Testing::tLoadedTable file(cHeroFile);
    ASSERT_TRUE(file.fOk()) << file.fError();
    const Ekr::lip::tDataTableFile* const items = &file.fFile();

    tHeroRecord record;
    record.fUnlockItem(fKey("w"), fKey("gone"));
    record.fUnlockItem(fKey("other"), fKey("extra"));
    record.fUnlocks()[fKey("p0")].mItems[fKey("perk1")].mFlags = tUnlockedItem::cLocked;
    EXPECT_EQ(record.fUnlockedItemCount(items), 0u);
    EXPECT_FALSE(record.fIsPartiallyUnlocked(items));
    EXPECT_FALSE(record.fIsFullyUnlocked(items));

    record.fUnlockItem(fKey("w"), fKey("wave2"));
    EXPECT_EQ(record.fUnlockedItemCount(items), 1u);
    EXPECT_TRUE(record.fIsPartiallyUnlocked(items));
    record.fUnlockItem(fKey("vu"), fKey("armour"));
    record.fUnlockItem(fKey("w"), fKey("wave1"));
    EXPECT_EQ(record.fUnlockedItemCount(items), 3u);
    EXPECT_TRUE(record.fIsPartiallyUnlocked(items));
    EXPECT_FALSE(record.fIsFullyUnlocked(items));

    record.fUnlockItem(fKey("p0"), fKey("perk1"));
    EXPECT_EQ(record.fUnlockedItemCount(items), 4u);
    EXPECT_TRUE(record.fIsFullyUnlocked(items));
    EXPECT_FALSE(record.fIsPartiallyUnlocked(items));

    // Without the hero's file there are no items: nothing is unlocked, fully or partly.
    EXPECT_EQ(record.fUnlockedItemCount(nullptr), 0u);
    EXPECT_FALSE(record.fIsFullyUnlocked(nullptr));
    EXPECT_FALSE(record.fIsPartiallyUnlocked(nullptr));
}

// The hero's files by kind: its data file, then its scene; nothing for a third kind, for an
// empty cell or without a row.
TEST(HeroConfigInfo, ResourcesComeFromTheHerosRowByKind)
{
    const Ekr::Testing::tLoadedTable heroes(R"(
[table Heros]
row    | HeroTable:f              | Ekrml:f
usa    | DataTables/Hero_USA.tab  | heroes/usa.ekrml
german | DataTables/Hero_GER.tab  |
)");
    ASSERT_TRUE(heroes.fOk()) << heroes.fError();
    tHeroTable::fInstance().fSetTable(heroes.fFile().fFindTable(fKey("Heros")));
    const auto collected = [](const tHeroConfigInfo& config, Ekr::u32 kind)
    {
        std::vector<Ekr::tFilePathPtr> paths;
        config.fCollectResources(kind, [&](const Ekr::tFilePathPtr& path) { paths.push_back(path); });
        return paths;
    };
    tHeroConfigInfo config;
    EXPECT_TRUE(collected(config, 0).empty()) << "no row";
    config.fSetRow(0, fKey("usa"));
    EXPECT_EQ(collected(config, 0), std::vector<Ekr::tFilePathPtr>{Ekr::tFilePathPtr("DataTables/Hero_USA.tab")});
    EXPECT_EQ(collected(config, 1), std::vector<Ekr::tFilePathPtr>{Ekr::tFilePathPtr("heroes/usa.ekrml")});
    EXPECT_TRUE(collected(config, 2).empty());
    config.fSetRow(1, fKey("german"));
    EXPECT_EQ(collected(config, 0).size(), 1u);
    EXPECT_TRUE(collected(config, 1).empty()) << "an empty cell";
    tHeroTable::fInstance().fSetTable(nullptr);
}
} // namespace Gav
