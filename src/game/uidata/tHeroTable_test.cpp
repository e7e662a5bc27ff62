#include "game/uidata/tHeroTable.hpp"

#include "LoadedTable.hpp"
#include "game/uidata/tHeroConfigInfo.hpp"
#include "game/uidata/tHeroTableRef.hpp"

#include "engine/script/tScriptTestVm_test.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace Gav
{
namespace
{
Ekr::tStringPtr fHeroKey(const char* text)
{
    return Ekr::tStringPtr(text);
}

// Columns of every kind, in an order of their own; "german" leaves its cost and icon empty.
const char* const cHeroes = R"(
[table Heros]
row    | ActionMeterHeroCost:n | Country:s | PreviewIcon:f          | UnlockedByDefault:b | AvailableStart:dt   | RoundBasedDamageModifier:n
usa    | 40                    | USA       | gui/heroes/usa_big.png | true                | 2020-01-02 03:04:05 | 0.25
german | 0                     | Germany   |                        | false               | 0                   | 0
)";

class HeroTableScript : public Ekr::tScriptTestVm
{
protected:
    void SetUp() override
    {
        tScriptTestVm::SetUp();
        ASSERT_TRUE(mFile.fOk()) << mFile.fError();
        tHeroTable::fInstance().fSetTable(mFile.fFile().fFindTable(fHeroKey("Heros")));
        tHeroTable::fExportScriptInterface(fVm());
    }
    void TearDown() override
    {
        tHeroTable::fInstance().fSetTable(nullptr);
        tScriptTestVm::TearDown();
    }

    const Ekr::Testing::tLoadedTable mFile{cHeroes};
};
} // namespace

// Each kind reads its cell by row; a column the table lacks, a row past the end and row -1 give
// the kind's empty value.
TEST_F(HeroTableScript, ColumnsReadByKindAndMissingCellsReadEmpty)
{
    tHeroTable& table = tHeroTable::fInstance();
    EXPECT_EQ(table.fU32(tHeroTable::cActionMeterHeroCost, 0), 40u);
    EXPECT_EQ(table.fText(tHeroTable::cCountry, 1).fView(), "Germany");
    const Ekr::tFilePathPtr icon("gui/heroes/usa_big.png");
    EXPECT_EQ(table.fPathCell(tHeroTable::cPreviewIcon, 0), icon);
    EXPECT_TRUE(table.fBool(tHeroTable::cUnlockedByDefault, 0));
    EXPECT_FALSE(table.fBool(tHeroTable::cUnlockedByDefault, 1));
    EXPECT_FLOAT_EQ(table.fF32(tHeroTable::cRoundBasedDamageModifier, 0), 0.25f);
    // 2020-01-02 03:04:05 UTC is 1577934245 seconds after 1970.
    EXPECT_EQ(table.fDate(tHeroTable::cAvailableStart, 0).fSeconds(), 1577934245);

    EXPECT_TRUE(table.fText(tHeroTable::cName, 0).fNull()) << "no such column";
    EXPECT_EQ(table.fU32(tHeroTable::cActionMeterHeroCostMulti, 0), 0u);
    EXPECT_FALSE(table.fBool(tHeroTable::cNewByDefault, 0));
    for (const Ekr::s32 row : {2, -1})
    {
        EXPECT_TRUE(table.fText(tHeroTable::cCountry, row).fNull()) << row;
        EXPECT_EQ(table.fU32(tHeroTable::cActionMeterHeroCost, row), 0u) << row;
    }
    const Ekr::s64 before = Ekr::Time::fLocalNow().fSeconds();
    const Ekr::s64 missing = table.fDate(tHeroTable::cAvailableEnd, 0).fSeconds();
    EXPECT_GE(missing, before) << "a missing date reads as the current time";
    EXPECT_LE(missing, Ekr::Time::fLocalNow().fSeconds());
    EXPECT_EQ(table.fRowIndex(fHeroKey("german")), 1);
    EXPECT_EQ(table.fRowIndex(fHeroKey("nobody")), -1);
}

// The window includes both bounds: a start at the current second is open, an end one second
// ago has closed; a row past the end lies in no window.
TEST(HeroTable, AvailabilityWindowIncludesItsBounds)
{
    const Ekr::s64 now = Ekr::Time::fLocalNow().fSeconds();
    const std::string source = "[table Heros]\nrow | AvailableStart:dt | AvailableEnd:dt\nopen | " +
                               std::to_string(now) + " | " + std::to_string(now + 3600) + "\nclosed | " +
                               std::to_string(now - 3600) + " | " + std::to_string(now - 1) + "\n";
    const Ekr::Testing::tLoadedTable file(source);
    ASSERT_TRUE(file.fOk()) << file.fError();
    tHeroTable table(file.fFile().fFindTable(fHeroKey("Heros")));
    EXPECT_TRUE(table.fIsAvailable(0));
    EXPECT_FALSE(table.fIsAvailable(1));
    EXPECT_FALSE(table.fIsAvailable(2)) << "the row count";
    EXPECT_FALSE(table.fIsAvailable(-1));
    const auto [start, end] = table.fAvailabilityWindow(2);
    EXPECT_EQ(start.fToString().fView(), "2999-12-31 23:59:59");
    EXPECT_GT(start, end);
}

// Script makes tables over the instance's table; every column answers by row name and, with
// "ByRowIndex", by row index, the two forms alike.
TEST_F(HeroTableScript, ScriptReadsEveryColumnByRowNameAndByRowIndex)
{
    EXPECT_EQ(fEval<std::string>("HeroTable().Country(\"usa\")"), "USA");
    EXPECT_EQ(fEval<std::string>("HeroTable().CountryByRowIndex(0)"), "USA");
    EXPECT_EQ(fEval<Ekr::s32>("HeroTable().ActionMeterHeroCost(\"usa\")"), 40);
    EXPECT_EQ(fEval<std::string>("HeroTable().PreviewIconByRowIndex(0)"),
              Ekr::tFilePathPtr("gui/heroes/usa_big.png").fView());
    EXPECT_TRUE(fEval<bool>("HeroTable().UnlockedByDefault(\"usa\")"));
    EXPECT_FLOAT_EQ(fEval<Ekr::f32>("HeroTable().RoundBasedDamageModifierByRowIndex(0)"), 0.25f);
    EXPECT_EQ(fEval<std::string>("HeroTable().Country(\"nobody\")"), "");
    EXPECT_EQ(fEval<Ekr::s32>("HeroTable().ActionMeterHeroCostByRowIndex(5)"), 0);
    const std::string start = Ekr::Time::tDateTime::fFromSeconds(1577934245, false).fToString().fCStr();
    EXPECT_EQ(fEval<std::string>("HeroTable().AvailableStart(\"usa\")"), start);

    for (const tHeroTable::tColumnInfo& column : tHeroTable::fColumnInfo())
    {
        const std::string name = column.mName;
        EXPECT_TRUE(fEval<bool>("\"" + name + "\" in HeroTable && \"" + name + "ByRowIndex\" in HeroTable"))
            << name;
    }
}
// A hero's campaign is the level-resources table its key names: a row past the end, a key that
// names no table and a map no row of the campaign has give -1 and no table.
TEST(HeroTable, CampaignTablesByKeyAndByMap)
{
    const Ekr::Testing::tLoadedTable heroes(R"(
[table Heros]
row    | CampaignKey:s
usa    | Allies
german | Nowhere
)");
    const Ekr::Testing::tLoadedTable levels(R"(
[table Axis]
row | Map:f
a1  | levels/axis1.ekrml
[table Allies]
row | Map:f
u1  | levels/usa1.ekrml
u2  | levels/usa2.ekrml
)");
    ASSERT_TRUE(heroes.fOk()) << heroes.fError();
    ASSERT_TRUE(levels.fOk()) << levels.fError();
    tHeroTable table(heroes.fFile().fFindTable(fHeroKey("Heros")));
    EXPECT_EQ(table.fCampaignTableIndex(0), -1) << "no level-resources file";
    tHeroTable::fSetCampaignFile(&levels.fFile());

    EXPECT_EQ(table.fCampaignTableIndex(0), 1);
    EXPECT_EQ(table.fCampaignTableIndex(fHeroKey("usa")), 1);
    EXPECT_EQ(tHeroTable::fCampaignTable(1), levels.fFile().fFindTable(fHeroKey("Allies")));
    EXPECT_EQ(table.fCampaignTableIndex(2), -1) << "the row count";
    EXPECT_EQ(table.fCampaignTableIndex(1), -1) << "a key naming no table";
    EXPECT_EQ(tHeroTable::fCampaignTable(table.fCampaignTableIndex(1)), nullptr);
    EXPECT_EQ(tHeroTable::fCampaignTable(2), nullptr);

    EXPECT_EQ(table.fCampaignTableOfMap(fHeroKey("usa"), Ekr::tFilePathPtr("levels/usa2.ekrml")), 1);
    EXPECT_EQ(table.fCampaignTableOfMap(fHeroKey("usa"), Ekr::tFilePathPtr("levels/axis1.ekrml")), -1);
    EXPECT_EQ(table.fCampaignTableOfMap(fHeroKey("german"), Ekr::tFilePathPtr("levels/usa1.ekrml")), -1);
    EXPECT_EQ(table.fCampaignTableOfMap(fHeroKey("nobody"), Ekr::tFilePathPtr("levels/usa1.ekrml")), -1);
    tHeroTable::fSetCampaignFile(nullptr);
}
// A hero's action-meter costs: the single-player column, or its "Multi" twin in multiplayer.
TEST(HeroTable, ActionMeterCostsBySessionKind)
{
    const Ekr::Testing::tLoadedTable heroes(R"(
[table Heros]
row | ActionMeterBossCost:n | ActionMeterBossCostMulti:n | ActionMeterHeroCost:n
usa | 30                    | 45                         | 12
)");
    ASSERT_TRUE(heroes.fOk()) << heroes.fError();
    tHeroTable::fInstance().fSetTable(heroes.fFile().fFindTable(fHeroKey("Heros")));
    const tHeroTableRef usa(Ekr::tResourcePtr(), 0);
    EXPECT_EQ(usa.fActionMeterBossCost(false), 30u);
    EXPECT_EQ(usa.fActionMeterBossCost(true), 45u);
    EXPECT_EQ(usa.fActionMeterHeroCost(true), 0u) << "no multiplayer column";
    EXPECT_EQ(tHeroTableRef(Ekr::tResourcePtr(), -1).fActionMeterBossCost(false), 0u);
    tHeroTable::fInstance().fSetTable(nullptr);
}

// A stored hero key moves the configuration to the hero table's row of that key; a key the
// table does not know leaves the row as it was.
TEST(HeroTable, AStoredHeroKeyFindsItsRow)
{
    const Ekr::Testing::tLoadedTable file("[table Heros]\nrow | UnitID:s\nusa | GI\ngerman | Kaiser\n");
    ASSERT_TRUE(file.fOk()) << file.fError();
    tHeroTable::fInstance().fSetTable(file.fFile().fFindTable(Ekr::tStringPtr("Heros")));

    for (const char* key : {"german", "nobody"})
    {
        tHeroConfigInfo stored;
        stored.fSetRow(-1, Ekr::tStringPtr(key));
        Ekr::tBinaryStream out;
        out.mVersion = 24;
        tArchiveWriter writer(out);
        stored.fArchive(writer);

        tHeroConfigInfo read;
        read.fSetRow(0, Ekr::tStringPtr("usa"));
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
} // namespace Gav
