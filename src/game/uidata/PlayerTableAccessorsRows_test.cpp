// The cells of a unit's own row, the build-site rows of a turret list and the weapon reserve.

#include "game/uidata/PlayerTableAccessors.hpp"

#include "LoadedTable.hpp"

#include "engine/resource/tables/tDataTableFile.hpp"

#include <gtest/gtest.h>

#include <string>

namespace Gav
{
namespace
{
using Ekr::tStringPtr;
namespace A = PlayerTableAccessors;

// A table "Units" with the given number of numeric columns: row "tank" holds 100 + i in column
// i, except 2.5 in column 32.
std::string fUnitsSource(Ekr::u32 columns)
{
    // Builds the header and the row side by side, so column i has its name and its cell at the
    // same place.
    std::string header = "[table Units]\nrow";
    std::string row = "tank";
    for (Ekr::u32 i = 0; i < columns; ++i)
    {
        header += " | c" + std::to_string(i) + ":n";
        // 2.5 has an exact binary form, which lets the test compare the float with plain equality.
        row += " | " + (i == 32 ? std::string("2.5") : std::to_string(100 + i));
    }
    return header + "\n" + row + "\n";
}

TEST(PlayerTableAccessors, AUnitsRowReadsItsCellsAndNothingPastTheTable)
{
    const tStringPtr tank("tank");
    const tStringPtr ghost("ghost");
    // 53 columns run from 0 to 52, so column 52 is the last one; the narrow table ends at column
    // 51.
    const Ekr::Testing::tLoadedTable full(fUnitsSource(53));
    const Ekr::Testing::tLoadedTable narrow(fUnitsSource(52));
    ASSERT_TRUE(full.fOk()) << full.fError();
    ASSERT_TRUE(narrow.fOk()) << narrow.fError();
    const Ekr::lip::tDataTable& wide = *full.fFile().fTable(0);
    const Ekr::lip::tDataTable& short52 = *narrow.fFile().fTable(0);

    EXPECT_EQ(A::fReadUnitFloat(wide, tank, A::cUnitControlColumn), 2.5f);
    EXPECT_EQ(A::fReadUnitFloat(wide, ghost, A::cUnitControlColumn), 0.0f);
    // The row exists here, so the 0 comes from the column check alone: 52 >= 52.
    EXPECT_EQ(A::fReadUnitFloat(short52, tank, 52), 0.0f) << "no column 52";
    // The cell of column 52 holds 100 + 52 = 152.
    EXPECT_EQ(A::fReadUnitValue(wide, tank, A::cUnitDestroyedColumn), std::optional<Ekr::s32>(152));
    EXPECT_EQ(A::fReadUnitValue(wide, ghost, A::cUnitDestroyedColumn), std::nullopt);
    EXPECT_EQ(A::fReadUnitValue(short52, tank, A::cUnitDestroyedColumn), std::nullopt);
}

TEST(PlayerTableAccessors, TheBuildSiteRowIsTheGroupsFirstRowWithoutAnUpgrade)
{
    // Row numbers follow the order of the lines: mgUp is 0, mortar 1, mg 2 and mg2 3. Nine filler
    // columns put Group at column 9 and Upgrade at column 10, where the accessor reads them.
    const Ekr::Testing::tLoadedTable turrets(R"(
[table Turrets]
row     | c0:s | c1:s | c2:s | c3:s | c4:s | c5:s | c6:s | c7:s | c8:s | Group:n | Upgrade:s
mgUp    |      |      |      |      |      |      |      |      |      | 1       | mg
mortar  |      |      |      |      |      |      |      |      |      | 2       |
mg      |      |      |      |      |      |      |      |      |      | 1       |
mg2     |      |      |      |      |      |      |      |      |      | 1       |
)");
    ASSERT_TRUE(turrets.fOk()) << turrets.fError();
    const Ekr::lip::tDataTable& table = *turrets.fFile().fTable(0);
    // Each pair is a group and its expected row. Group 1 passes over row 0, which names the
    // upgrade "mg", and stops at row 2 before it gets to row 3. Group 3 has no row.
    const Ekr::s32 cases[][2] = {{1, 2}, {2, 1}, {3, -1}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(A::fBuildSiteRadialRow(table, c[0]), c[1]) << c[0];
    }
}

TEST(PlayerTableAccessors, AReserveEqualToThePoolIsFull)
{
    EXPECT_TRUE(A::fReserveFull(5.0f, 5));
    EXPECT_TRUE(A::fReserveFull(6.0f, 5));
    // The reserve isn't rounded: 4.99 stays below a pool of 5.
    EXPECT_FALSE(A::fReserveFull(4.99f, 5));
    // An empty pool counts as full, since 0 >= 0.
    EXPECT_TRUE(A::fReserveFull(0.0f, 0));
}
} // namespace
} // namespace Gav
