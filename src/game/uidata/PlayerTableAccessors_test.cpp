/*
 * Checks that item cells are read by their registered column and that hero cells are found by
 * column name. The item tests generate tables of chosen widths whose values reveal the column they
 * came from, then run the name lookup and the cell read in sequence. The hero test hands two
 * differently laid out tables to one reader, one after the other.
 */
#include "game/uidata/PlayerTableAccessors.hpp"
#include "game/uidata/tHeroTable.hpp"

#include "LoadedTable.hpp"

#include "engine/resource/tables/tDataTableFile.hpp"

#include <gtest/gtest.h>

#include <string>

namespace Gav
{
namespace
{
using Ekr::tStringPtr;

// A table "Items" of one row whose column i holds 100 + i.
std::string fItemsSource(Ekr::u32 columns)
{
    // The value depends on the column alone, so reading a neighbouring column by mistake shows up
    // as a wrong number.
    std::string header = "[table Items]\nrow";
    std::string row = "item";
    for (Ekr::u32 i = 0; i < columns; ++i)
    {
        header += " | c" + std::to_string(i) + ":Int";
        row += " | " + std::to_string(100 + i);
    }
    return header + "\n" + row + "\n";
}

TEST(PlayerTableAccessors, AColumnPastTheTableYieldsNothing)
{
    struct tCase
    {
        const char* mItem;
        const char* mUiName;
        Ekr::u32 mColumns;
        bool mReads;
    };
    // The widths sit on both sides of the limit: "displayRange" is column 12, the last of 13
    // columns, while "displayAccuracy" is column 13 and just past them.
    const tCase cases[] = {
        {"Turret", "displayRange", 13, true},
        {"Turret", "displayAccuracy", 13, false},
        {"TurretUpgrades", "displayDamage", 19, false},
        {"TurretUpgrades", "displayDamage", 20, true},
        {"Vehicle", "tokenConst", 6, true},
        {"HeroWaves", "tokenCost", 6, false},
    };
    for (const tCase& c : cases)
    {
        const Ekr::Testing::tLoadedTable loaded(fItemsSource(c.mColumns));
        ASSERT_TRUE(loaded.fOk()) << loaded.fError();
        const Ekr::s32 column = PlayerTableAccessors::fItemColumn(c.mItem, c.mUiName);
        // Without this stop, an unknown name would give -1, read as nothing after the cast, and
        // pass the cases that expect no value for the wrong reason.
        ASSERT_GE(column, 0) << c.mItem << "." << c.mUiName;
        const std::optional<Ekr::s32> value =
            PlayerTableAccessors::fReadItemValue(*loaded.fFile().fTable(0), 0, static_cast<Ekr::u32>(column));
        EXPECT_EQ(value.has_value(), c.mReads) << c.mItem << "." << c.mUiName << " of " << c.mColumns;
        if (value)
        {
            // For "displayRange" this is 100 + 12 = 112.
            EXPECT_EQ(*value, 100 + column);
        }
    }
    EXPECT_EQ(PlayerTableAccessors::fItemColumn("Vehicle", "tokenCost"), -1) << "registered as tokenConst";
}

TEST(HeroTable, ColumnsAreFoundByNameAgainAfterAReload)
{
    const Ekr::Testing::tLoadedTable first(R"(
[table Heros]
row    | UnitID:s | RoundBasedDamageModifier:n | HeroDeliveryBoxPath:Filepath
usa    | GI       | 0.5                        | levels/boxes/usa.ekrml
german | Kaiser   | 0.25                       | levels/boxes/german.ekrml
)");
    // UnitID moves from column 0 to column 2 and HeroDeliveryBoxPath from 2 to 0, so column
    // numbers kept from the first table would read the wrong cells.
    const Ekr::Testing::tLoadedTable reordered(R"(
[table Heros]
row    | HeroDeliveryBoxPath:Filepath | RoundBasedDamageModifier:n | UnitID:s
usa    | levels/boxes/usa2.ekrml      | 2                          | GI2
)");
    ASSERT_TRUE(first.fOk()) << first.fError();
    ASSERT_TRUE(reordered.fOk()) << reordered.fError();
    tHeroTable heroes;
    EXPECT_TRUE(heroes.fUnitID(0).fEmpty()) << "no table";
    heroes.fSetTable(first.fFile().fTable(0));
    EXPECT_EQ(heroes.fUnitID(1), tStringPtr("Kaiser"));
    EXPECT_EQ(heroes.fRoundBasedDamageModifier(0), 0.5f);
    EXPECT_FALSE(heroes.fHeroDeliveryBoxPath(0).fEmpty());
    // Neither table has this column; the rows 2 and -1 lie outside the table as well, and the
    // result is still an empty path.
    for (Ekr::s32 row : {0, 1, 2, -1})
    {
        EXPECT_TRUE(heroes.fVehicleDeliveryBoxPath(row).fEmpty()) << row;
    }
    // Without the column the hit points of a round-based hero are not scaled.
    EXPECT_EQ(heroes.fRoundBasedHitpointModifier(0), 0.0f);
    EXPECT_EQ(tHeroTable::fRoundScaled(heroes.fRoundBasedHitpointModifier(0), 7), 1.0f);
    // The expected values agree with one plus modifier times count: 1 + 0 * 7 = 1 above and 1 +
    // 0.25 * 4 = 2 here.
    EXPECT_EQ(tHeroTable::fRoundScaled(heroes.fRoundBasedDamageModifier(1), 4), 2.0f);

    // The same reader object takes the second table, with no reset in between.
    heroes.fSetTable(reordered.fFile().fTable(0));
    EXPECT_EQ(heroes.fUnitID(0), tStringPtr("GI2"));
    EXPECT_EQ(heroes.fRoundBasedDamageModifier(0), 2.0f);
    EXPECT_FALSE(heroes.fHeroDeliveryBoxPath(0).fEmpty());
    EXPECT_TRUE(heroes.fUnitID(1).fEmpty()) << "past the rows";
}
} // namespace
} // namespace Gav
