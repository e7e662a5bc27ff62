/*
 * Compiles short table sources, loads the result through tLoadedTable and reads the cells back as
 * many C++ types. The tests pin down what each column kind accepts, how numbers convert, and what
 * a read leaves behind when it cannot answer. Some also compare the number of live handles before
 * loading and after unloading, to show that the file gives back what it took. The game enumeration
 * converters are shared by the whole process, so tests that install them also remove them. The
 * last test feeds the compiler bad sources and compares its messages.
 */
#include "LoadedTable.hpp"

#include "engine/base/json/tJsonObject.hpp"
#include "engine/base/localisation/tLocalizedString.hpp"
#include "game/flags/GameFlags.hpp"
#include "tablec/TableCompiler.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <memory>
#include <ctime>

namespace Ekr::Testing
{
namespace
{
using lip::tDataTable;
using lip::tDataTableColumnKind;

// One column of every kind the compiler writes; the row "blank" leaves every cell unfilled.
constexpr std::string_view cUnits = R"(
# units of the first act
[table Units]
row    | Health:Int | Speed:n | Mass:Double | Name:s  | Icon:Filepath          | Tint:Vector        | Boss:Bool | Title:UnicodeString | Tags:s[] | Steps:FloatArray | Born:DateTimeUtc
grunt  | 100        | 2.5     | 12.25       | Grunt   | Art/Units/Grunt.png    | 1, 0.5, 0.25, 1    | false     | Grunt \| the First  | a, b\,c  | 1, 2.5, -3       | 2026-12-17 14:30:05
ogre   | -1.5       | -2.5    | 9223372036854777856 | Ogre | art/units/ogre.png | -2, 0, 8           | yes       | Ögre ☃              | big      | 4                | 86400
blank
)";

TEST(DataTables, EveryKindOfCellReadsBackAsWritten)
{
    tLoadedTable loaded(cUnits);
    ASSERT_TRUE(loaded.fOk()) << loaded.fError();
    const lip::tDataTableFile& file = loaded.fFile();
    ASSERT_EQ(file.fTableCount(), 1u);
    const tDataTable* units = file.fFindTable(tStringPtr("Units"));
    ASSERT_NE(units, nullptr);
    EXPECT_EQ(units->fName(), tStringPtr("Units"));
    EXPECT_EQ(units->fRowCount(), 3u);
    EXPECT_EQ(units->fColCount(), 11u);
    const s32 grunt = units->fRowIndex(tStringPtr("grunt"));
    const s32 ogre = units->fRowIndex(tStringPtr("ogre"));
    // The column reads below use the literal rows 0 and 1, so the test stops here if the names do
    // not stand at those rows.
    ASSERT_EQ(grunt, 0);
    ASSERT_EQ(ogre, 1);
    // Uses EXPECT_NE because the fatal ASSERT macros return without a value and so cannot be used
    // in a lambda that returns a pointer.
    const auto fColumn = [&](const char* name)
    {
        const lip::tDataTableCellArray* column = units->fColumn(units->fColIndex(tStringPtr(name)));
        EXPECT_NE(column, nullptr) << name;
        return column;
    };

    EXPECT_EQ(units->fReadIntByName(grunt, tStringPtr("Health")), 100);
    EXPECT_FLOAT_EQ(units->fReadFloatByName(grunt, tStringPtr("Speed")), 2.5f);
    f64 mass = 0;
    EXPECT_TRUE(fColumn("Mass")->fReadAs(0, mass));
    EXPECT_EQ(mass, 12.25);
    EXPECT_EQ(units->fReadStringByName(ogre, tStringPtr("Name")), tStringPtr("Ogre"));
    EXPECT_EQ(fColumn("Icon")->fReadFilePathPtr(0), tFilePathPtr("Art/Units/Grunt.png"));
    EXPECT_EQ(fColumn("Icon")->fReadFilePathPtr(1), tFilePathPtr("art\\units\\ogre.png"));

    // The vectors start at 9 so that a component the read left alone would show. Ogre's cell has
    // three numbers, so the fourth must be written as 0. A two-component read of grunt's 1, 0.5,
    // 0.25, 1 takes the first two.
    Math::tVec4f tint(9, 9, 9, 9);
    EXPECT_TRUE(fColumn("Tint")->fReadAs(1, tint));
    EXPECT_EQ(tint, Math::tVec4f(-2.0f, 0.0f, 8.0f, 0.0f)) << "missing components are 0";
    Math::tVec2f flat(9, 9);
    EXPECT_TRUE(fColumn("Tint")->fReadAs(0, flat));
    EXPECT_EQ(flat, Math::tVec2f(1.0f, 0.5f));

    EXPECT_FALSE(fColumn("Boss")->fReadBool(0));
    // The source spells this cell "yes", which counts as true just like "true", and the same cell
    // reads as 1 when a number is asked for.
    EXPECT_TRUE(fColumn("Boss")->fReadBool(1));
    EXPECT_EQ(fColumn("Boss")->fReadU32(1), 1u);

    tLocalizedString title;
    EXPECT_TRUE(fColumn("Title")->fReadAs(1, title));
    EXPECT_EQ(title.fCount(), 7u) << "six units and the terminator";
    EXPECT_EQ(title[0], u'\u00d6');
    EXPECT_EQ(title[5], u'\u2603');
    // The same string object is read into again, so the text from row 1 must be replaced
    // completely. The source writes \| for a bar inside a cell, as a bare bar would end the cell.
    EXPECT_TRUE(fColumn("Title")->fReadAs(0, title));
    EXPECT_EQ(title.fToCString(), "Grunt | the First");

    tDataTableList<lip::Str> tags;
    EXPECT_TRUE(fColumn("Tags")->fReadAs(0, tags));
    ASSERT_EQ(tags.mCount, 2u);
    // The cell is written "a, b\,c": the bare comma separates items and the escaped one belongs to
    // the text, which gives the two items "a" and "b,c". Items are compared by string id, and
    // equal text has one id.
    EXPECT_EQ(tags.mItems[1].fId(), tStringPtr("b,c").fId());
    tDataTableList<f32> steps;
    EXPECT_TRUE(fColumn("Steps")->fReadAs(0, steps));
    ASSERT_EQ(steps.mCount, 3u);
    EXPECT_EQ(steps.mItems[2], -3.0f);

    tDateTime born;
    EXPECT_TRUE(fColumn("Born")->fReadAs(0, born));
    EXPECT_EQ(born.mTime, 1797517805) << "2026-12-17 14:30:05 UTC";
    EXPECT_EQ(born.mHour, 14);
    // Months count from 0, so December is 11, while days of the month count from 1.
    EXPECT_EQ(born.mMonth, 11);
    // Ogre's cell is the plain number 86400, taken as seconds since the start of 1970. That is
    // exactly one day, so it reads as 2 January 1970.
    EXPECT_TRUE(fColumn("Born")->fReadAs(1, born));
    EXPECT_EQ(born.mDayOfMonth, 2);
    EXPECT_EQ(born.mYearsSince1900, 70);
}

TEST(DataTables, NumbersConvertAsTheReaderAsks)
{
    tLoadedTable loaded(cUnits);
    ASSERT_TRUE(loaded.fOk()) << loaded.fError();
    const tDataTable& units = *loaded.fFile().fTable(0);
    const lip::tDataTableCellArray& health = *units.fColumn(0);
    s32 signedValue = 0;
    u32 unsignedValue = 0;
    EXPECT_TRUE(health.fReadAs(1, signedValue));
    EXPECT_TRUE(health.fReadAs(1, unsignedValue));
    EXPECT_EQ(signedValue, -1) << "-1.5 truncates toward zero";
    EXPECT_EQ(unsignedValue, 4294967295u) << "and wraps through 64 bits";

    // floor(x + 0.5): 2.5 -> 3, -2.5 -> -2.
    const s32 speed = units.fColIndex(tStringPtr("Speed"));
    EXPECT_EQ(units.fReadInt(0, speed), 3);
    EXPECT_EQ(units.fReadInt(1, speed), -2);

    const lip::tDataTableCellArray& mass = *units.fColumn(units.fColIndex(tStringPtr("Mass")));
    u64 big = 0;
    EXPECT_TRUE(mass.fReadAs(1, big));
    // The cell is 2^63 + 2048, the next double after 2^63, so it is stored exactly. It is above
    // the largest s64, so a conversion that went through s64 would lose it.
    EXPECT_EQ(big, (u64{1} << 63) + 2048);
    s64 wide = 0;
    EXPECT_TRUE(mass.fReadAs(0, wide));
    // Reads into an integer type truncate, so 12.25 gives 12. fReadInt above rounds instead, which
    // is why a caller's choice of read matters for fractional cells.
    EXPECT_EQ(wide, 12);
}

TEST(DataTables, ReadsThatCannotAnswerLeaveTheInitialValue)
{
    tLoadedTable loaded(cUnits);
    ASSERT_TRUE(loaded.fOk()) << loaded.fError();
    const tDataTable& units = *loaded.fFile().fTable(0);
    const s32 name = units.fColIndex(tStringPtr("Name"));
    const s32 health = units.fColIndex(tStringPtr("Health"));
    const s32 columns = static_cast<s32>(units.fColCount());
    // The table's own reads return the value, so a failure can only show as an empty string or 0.
    // They cover a wrong column kind, a row or column equal to the count, and negative indexes.
    EXPECT_EQ(units.fReadString(0, health), tStringPtr("")) << "a number column gives no string";
    EXPECT_EQ(units.fReadFloat(0, name), 0.0f) << "a string column gives no number";
    EXPECT_EQ(units.fReadFloat(0, columns), 0.0f) << "column equal to the count";
    EXPECT_EQ(units.fReadFloat(3, health), 0.0f) << "row beyond the last";
    EXPECT_EQ(units.fReadFloat(-1, health), 0.0f);
    EXPECT_EQ(units.fReadString(0, -1), tStringPtr(""));
    EXPECT_EQ(units.fReadIntByName(0, tStringPtr("Armour")), 0) << "unknown column";
    EXPECT_EQ(units.fColIndex(tStringPtr("health")), -1) << "names are exact";
    EXPECT_EQ(units.fColumn(columns), nullptr);

    // The unfilled row reads as zero, empty or false, and says it is unfilled.
    const lip::tDataTableCellArray& names = *units.fColumn(name);
    EXPECT_TRUE(names.fIsFilled(0));
    EXPECT_FALSE(names.fIsFilled(2));
    // A row index far past the three rows must be refused by a range check before it is used to
    // reach any cell.
    EXPECT_FALSE(names.fIsFilled(4000000000u));
    EXPECT_EQ(names.fReadStringPtr(2), tStringPtr("")) << "a null entry is the empty string, not null";
    EXPECT_FALSE(names.fReadStringPtr(2).fNull());
    EXPECT_EQ(units.fColumn(units.fColIndex(tStringPtr("Icon")))->fReadFilePathPtr(2), tFilePathPtr());
    // Starts at 7 and not 0, since a 0 could not tell an untouched value from one that was
    // written. A column's fReadAs reports failure by its result and leaves the caller's value
    // alone.
    f32 unchanged = 7.0f;
    EXPECT_FALSE(names.fReadAs(0, unchanged));
    EXPECT_EQ(unchanged, 7.0f);
}

TEST(DataTables, ColumnKindsAreTestedByTheirClass)
{
    tLoadedTable loaded(cUnits);
    ASSERT_TRUE(loaded.fOk()) << loaded.fError();
    const tDataTable& units = *loaded.fFile().fTable(0);
    const struct
    {
        const char* mColumn;
        tDataTableColumnKind mKind;
        bool mIs;
    } cCases[] = {
        {"Speed", tDataTableColumnKind::cFloat, true},  {"Speed", tDataTableColumnKind::cInt, true},
        {"Icon", tDataTableColumnKind::cString, false}, {"Icon", tDataTableColumnKind::cFilepath, true},
        {"Mass", tDataTableColumnKind::cBigInt, true},  {"Tags", tDataTableColumnKind::cStringArray, true},
        {"Boss", tDataTableColumnKind::cBool, true},    {"Tint", tDataTableColumnKind::cVector, true},
        {"Boss", tDataTableColumnKind::cCount, false},  {"Nothing", tDataTableColumnKind::cFloat, false},
    };
    // A column can answer to more than one kind: Speed passes as both a float and an int column. A
    // file path column is not a string column, though. cCount is no kind of its own, and an
    // unknown name gives column -1, so both answer false.
    for (const auto& test : cCases)
    {
        EXPECT_EQ(units.fColumnIsType(units.fColIndex(tStringPtr(test.mColumn)), test.mKind), test.mIs)
            << test.mColumn << " " << static_cast<u32>(test.mKind);
    }
}

TEST(DataTables, NamesFindTheirFirstIndexWithAndWithoutLookups)
{
    constexpr std::string_view cSource = "[table Empty]\n"
                                         "[table Waves]\n"
                                         "row | Count:n | Count:n\n"
                                         "one | 1 | 10\n"
                                         "two | 2\n"
                                         "one | 3\n";
    const u32 handles = tHandleTable::fInstance().fLiveCount();
    // Runs the same checks with the look-ups built and without them, so both ways of searching
    // must agree. Row "one" stands at 0 and 2 and column "Count" at 0 and 1; the first index has
    // to win each time, also when a look-up is built from the repeated names.
    for (const bool lookups : {true, false})
    {
        SCOPED_TRACE(lookups);
        {
            tLoadedTable loaded(cSource, lookups);
            ASSERT_TRUE(loaded.fOk()) << loaded.fError();
            const lip::tDataTableFile& file = loaded.fFile();
            EXPECT_EQ(file.fFindTableIndex(tStringPtr("Waves")), 1);
            EXPECT_EQ(file.fFindTable(tStringPtr("Units")), nullptr);
            EXPECT_EQ(file.fTable(2), nullptr);
            EXPECT_EQ(file.fTable(-1), nullptr);
            const tDataTable& waves = *file.fTable(1);
            EXPECT_EQ(waves.fRowIndex(tStringPtr("one")), 0);
            EXPECT_EQ(waves.fRowIndex(tStringPtr("two")), 1);
            EXPECT_EQ(waves.fRowIndex(tStringPtr("three")), -1);
            EXPECT_EQ(waves.fColIndex(tStringPtr("Count")), 0);
            // The table "Empty" has no header and no rows, so searching it must give -1 and not
            // touch any names.
            EXPECT_EQ(file.fTable(0)->fRowCount(), 0u);
            EXPECT_EQ(file.fTable(0)->fRowIndex(tStringPtr("one")), -1);
            EXPECT_EQ(tHandleTable::fInstance().fLiveCount(), handles + (lookups ? 4u : 0u))
                << "two look-ups per table with names";
        }
        EXPECT_EQ(tHandleTable::fInstance().fLiveCount(), handles) << "the unload releases the look-ups";
    }
    // The shared empty file and empty table answer searches and reads like any other, with -1 and
    // 0.
    EXPECT_EQ(lip::tDataTableFile::fEmpty().fFindTableIndex(tStringPtr("Waves")), -1);
    EXPECT_EQ(lip::tDataTable::fEmpty().fReadFloat(0, 0), 0.0f);
}

TEST(DataTables, BooleanColumnsSpanWords)
{
    std::string source = "[table Flags]\nrow | On:b\n";
    // Only rows 5 and 32 are true. Row 32 is the first one past 32 packed flags: if its index
    // wrapped round to the first word, the read would hit row 0, which is false. Row 31 is the
    // last flag of the first word and must not pick up its neighbour.
    for (int i = 0; i < 33; ++i)
    {
        source += "r" + std::to_string(i) + " | " + (i == 32 || i == 5 ? "true" : "false") + "\n";
    }
    tLoadedTable loaded(source);
    ASSERT_TRUE(loaded.fOk()) << loaded.fError();
    const lip::tDataTableCellArray& on = *loaded.fFile().fTable(0)->fColumn(0);
    EXPECT_EQ(on.fCellCount(), 33u);
    EXPECT_TRUE(on.fReadBool(5));
    EXPECT_FALSE(on.fReadBool(31));
    EXPECT_TRUE(on.fReadBool(32)) << "the second word";
    u32 beyond = 7;
    EXPECT_FALSE(on.fReadAs(33, beyond));
    EXPECT_EQ(beyond, 7u);
}

TEST(DataTables, DateTimesWithoutTheUtcFlagReadInLocalTime)
{
    const char* previous = std::getenv("TZ");
    // The old value is copied before setenv runs, because the pointer from getenv may no longer be
    // valid once the environment changes.
    const std::string saved = previous != nullptr ? previous : "";
    // "EST5" names a zone five hours behind UTC and gives no daylight saving rule, so the June
    // date below is not shifted by another hour. tzset makes the C library take up the new
    // setting.
    setenv("TZ", "EST5", 1);
    tzset();
    {
        tLoadedTable loaded(
            "[table T]\nrow | Local:DateTime | Utc:dtu\nnoon | 2026-06-01 12:00 | 2026-06-01 12:00\n");
        ASSERT_TRUE(loaded.fOk()) << loaded.fError();
        const tDataTable& table = *loaded.fFile().fTable(0);
        tDateTime local, utc;
        EXPECT_TRUE(table.fColumn(0)->fReadAs(0, local));
        EXPECT_TRUE(table.fColumn(1)->fReadAs(0, utc));
        // Both columns hold the same instant. The kind of the column only decides how the instant
        // is split into fields: noon UTC shows as 12 in one and 7 in the other.
        EXPECT_EQ(local.mTime, utc.mTime);
        EXPECT_EQ(utc.mHour, 12);
        EXPECT_EQ(local.mHour, 7) << "five hours west of UTC";
    }
    setenv("TZ", saved.c_str(), 1);
    tzset();
}

TEST(DataTables, GameEnumerationCellsGiveTheGamesValues)
{
    const u32 handles = tHandleTable::fInstance().fLiveCount();
    // Held by pointer so that the test can unload the file by hand and then count the handles,
    // before its other locals go out of scope.
    auto loadedOwner = std::make_unique<tLoadedTable>("[table Spells]\n"
                                                      "row | Element:GameEnum(5) | Weak:GameEnumArray(5)\n"
                                                      "fireball | Fire | Ice, Stone, Fire\n"
                                                      "frost | Mud\n");
    tLoadedTable& loaded = *loadedOwner;
    ASSERT_TRUE(loaded.fOk()) << loaded.fError();
    const tDataTable& spells = *loaded.fFile().fTable(0);
    const lip::tDataTableCellArray& element = *spells.fColumn(0);
    const lip::tDataTableCellArray& weak = *spells.fColumn(1);
    EXPECT_TRUE(spells.fColumnIsType(0, tDataTableColumnKind::cGameEnum));
    EXPECT_TRUE(spells.fColumnIsType(1, tDataTableColumnKind::cGameEnumArray));
    EXPECT_EQ(element.fReadStringPtr(0), tStringPtr("Fire"));

    tDataTableGameEnum entry;
    // Without a converter the read still succeeds, as the cell exists, but gives -1 and a null
    // name. Callers have to look at the value and not just at the result.
    EXPECT_TRUE(element.fReadAs(0, entry));
    EXPECT_EQ(entry.mValue, -1) << "no converter installed";
    EXPECT_TRUE(entry.mName.fNull());

    // Enumeration 5: Fire 0, Ice 1, Stone 2.
    fSetGameEnumConverters(
        [](u32 type, const tStringPtr& name) -> s32
        {
            const std::string_view text = name.fView();
            return type != 5 ? -1 : text == "Fire" ? 0 : text == "Ice" ? 1 : text == "Stone" ? 2 : -1;
        },
        nullptr);
    // The same cell gave -1 a moment ago, so names are turned into values when a cell is read and
    // not when the file is loaded.
    EXPECT_TRUE(element.fReadAs(0, entry));
    EXPECT_EQ(entry.mEnumType, 5);
    EXPECT_EQ(entry.mValue, 0);
    EXPECT_EQ(entry.mName, tStringPtr("Fire"));
    // The converter answers -1 for an unknown name, and as an unsigned number that is 0xFFFFFFFF.
    EXPECT_EQ(element.fReadU32(1), 0xFFFFFFFFu) << "Mud is no enumerator";

    tDataTableList<u32> values;
    tDataTableList<tDataTableGameEnum> entries;
    EXPECT_TRUE(weak.fReadAs(0, values));
    EXPECT_TRUE(weak.fReadAs(0, entries));
    ASSERT_EQ(values.mCount, 3u);
    // Values keep the order of the cell, which is Ice, Stone, Fire and so 1, 2, 0, and not the
    // order of the enumeration.
    EXPECT_EQ(values.mItems[0], 1u);
    EXPECT_EQ(values.mItems[1], 2u);
    EXPECT_EQ(values.mItems[2], 0u);
    ASSERT_EQ(entries.mCount, 3u);
    EXPECT_EQ(entries.mItems[1].mName, tStringPtr("Stone"));
    // The list still holds three values from the row before, so an unfilled cell must set the
    // count to 0 and not leave the old list standing.
    EXPECT_TRUE(weak.fReadAs(1, values));
    EXPECT_EQ(values.mCount, 0u) << "an unfilled cell names nothing";
    tDataTableList<lip::Str> names;
    EXPECT_TRUE(weak.fReadAs(0, names));
    EXPECT_EQ(names.mCount, 3u);
    // The converters outlive the table, so they are removed here; a later test that expects none
    // installed would otherwise get this test's values.
    fSetGameEnumConverters(nullptr, nullptr);
    loadedOwner.reset();
    EXPECT_EQ(tHandleTable::fInstance().fLiveCount(), handles) << "the unload releases the value lists";
}

TEST(DataTables, GameEnumerationCellsReadThroughTheGamesFlagTables)
{
    // Id 26 is the surface types; id 40 names no enumeration, as a stale data file may hold.
    tLoadedTable loaded("[table Surfaces]\n"
                        "row | Surface:GameEnum(26) | Old:GameEnum(40) | Many:GameEnumArray(40)\n"
                        "pond | WATER | WATER | WATER, NONE\n"
                        "oops | water | 0 | \n");
    ASSERT_TRUE(loaded.fOk()) << loaded.fError();
    // Replaces the hand-written converter of the previous test with the one the game installs. It
    // is needed before the first read below, though the table is already loaded.
    Gav::GameFlags::fInstallEngineHooks();
    const tDataTable& surfaces = *loaded.fFile().fTable(0);
    tDataTableGameEnum entry;
    EXPECT_TRUE(surfaces.fColumn(0)->fReadAs(0, entry));
    EXPECT_EQ(entry.mEnumType, 26);
    EXPECT_EQ(entry.mValue, 11);
    EXPECT_EQ(surfaces.fColumn(0)->fReadU32(1), 0xFFFFFFFFu) << "matching is case-sensitive";
    EXPECT_TRUE(surfaces.fColumn(1)->fReadAs(0, entry));
    EXPECT_EQ(entry.mEnumType, 40);
    EXPECT_EQ(entry.mValue, -1);
    // With a converter installed the entry keeps the name from the cell even when its value is -1,
    // so a caller can still tell which name was not understood.
    EXPECT_EQ(entry.mName, tStringPtr("WATER"));
    // The cell's text is "0", but it is looked up as a name and not taken as a number, so it gives
    // no value either.
    EXPECT_EQ(surfaces.fColumn(1)->fReadU32(1), 0xFFFFFFFFu);
    tDataTableList<u32> values;
    EXPECT_TRUE(surfaces.fColumn(2)->fReadAs(0, values));
    // Names that convert to nothing stay in the list as 0xFFFFFFFF, so the count and positions
    // still match the cell.
    ASSERT_EQ(values.mCount, 2u);
    EXPECT_EQ(values.mItems[0], 0xFFFFFFFFu);
    EXPECT_EQ(values.mItems[1], 0xFFFFFFFFu);
    fSetGameEnumConverters(nullptr, nullptr);
}

TEST(DataTables, ForeignKeysNameARowOfAnotherTable)
{
    tLoadedTable loaded("[table Waves]\n"
                        "row | Boss:ForeignKey | Escorts:ForeignKeyArray\n"
                        "w1 | DataTables/Units.tab, Units, ogre | DataTables/Units.tab, Units, grunt; "
                        "Other.tab, Pets, cat\n");
    ASSERT_TRUE(loaded.fOk()) << loaded.fError();
    const tDataTable& waves = *loaded.fFile().fTable(0);
    tDataTableForeignKey boss;
    // A key is written as file, table, row, and one read fills all three parts. In the array
    // column a semicolon separates whole keys, since the comma already separates the parts of one
    // key.
    EXPECT_TRUE(waves.fColumn(0)->fReadAs(0, boss));
    EXPECT_EQ(boss.TableKey.File, tFilePathPtr("DataTables/Units.tab"));
    EXPECT_EQ(boss.TableKey.TableId, tStringPtr("Units"));
    EXPECT_EQ(boss.RowKey, tStringPtr("ogre"));
    EXPECT_EQ(waves.fReadString(0, 0), tStringPtr("ogre")) << "as a string: the row, not the table";

    tDataTableList<lip::tDataTableForeignKey> escorts;
    EXPECT_TRUE(waves.fColumn(1)->fReadAs(0, escorts));
    ASSERT_EQ(escorts.mCount, 2u);
    // The second key names another file and table than the first, so each key in the list has to
    // carry its own and not share those of its neighbour.
    EXPECT_EQ(escorts.mItems[1].RowKey.fId(), tStringPtr("cat").fId());
    EXPECT_EQ(escorts.mItems[1].TableKey.TableId.fId(), tStringPtr("Pets").fId());
}

TEST(DataTables, JsonCellsReadAsCopiesOfTheirParsedObjects)
{
    const u32 handles = tHandleTable::fInstance().fLiveCount();
    auto loadedOwner = std::make_unique<tLoadedTable>(
        "[table Shop]\n"
        "row | Offer:Json | Name:s\n"
        R"(gems | {"price": 250, "tags": ["blue", true], "sale": {"until": "x\\"y"}} | Gems)"
        "\n"
        "list | [1, 2] | List\n"
        "broken | {\"price\": | Broken\n"
        "blank\n");
    ASSERT_TRUE(loadedOwner->fOk()) << loadedOwner->fError();
    const lip::tDataTableCellArray& offers = *loadedOwner->fFile().fTable(0)->fColumn(0);

    tJsonValuePtr offer;
    ASSERT_TRUE(offers.fReadAs(0, offer));
    tJsonObject* object = offer.fGet<tJsonObject>();
    ASSERT_NE(object, nullptr);
    ASSERT_NE(object->fFind("price"), nullptr);
    // JSON numbers are kept as f64 even when written as whole numbers, while true is kept as a u32
    // of 1. Asking a value for the wrong type would give a null pointer.
    EXPECT_EQ(*object->fFind("price")->mValue.fGet<f64>(), 250.0);
    const tJsonArray* tags = object->fFind("tags")->mValue.fGet<tJsonArray>();
    ASSERT_NE(tags, nullptr);
    ASSERT_EQ(tags->fCount(), 2u);
    EXPECT_EQ(*(*tags)[0].fGet<std::string>(), "blue");
    EXPECT_EQ(*(*tags)[1].fGet<u32>(), 1u);
    const tJsonObject* sale = object->fFind("sale")->mValue.fGet<tJsonObject>();
    ASSERT_NE(sale, nullptr);
    EXPECT_EQ(*sale->mMembers[0].mValue.fGet<std::string>(), "x\"y");

    // The caller owns a copy: changing it leaves the cell as it was, and a slot that holds an
    // object already is assigned in place.
    object->fRemove(tStringPtr("price"));
    const tJsonValue* held = offer.fValue();
    ASSERT_TRUE(offers.fReadAs(0, offer));
    // The address is unchanged, so the second read reused the object in the slot, and the removed
    // price is back because it was filled from the cell again.
    EXPECT_EQ(offer.fValue(), held);
    ASSERT_NE(offer.fGet<tJsonObject>()->fFind("price"), nullptr);

    // A slot holding another kind is replaced; texts that are no object read as no value.
    tJsonValuePtr number(tJsonValueOf<f64>::fCreate(7.0));
    ASSERT_TRUE(offers.fReadAs(0, number));
    EXPECT_NE(number.fGet<tJsonObject>(), nullptr);
    // Row 1 is an array, row 2 is cut short and row 3 is blank. Each read succeeds and clears the
    // slot, so the old 7 must be gone; success here does not mean that there is an object.
    for (u32 row : {1u, 2u, 3u})
    {
        tJsonValuePtr value(tJsonValueOf<f64>::fCreate(7.0));
        EXPECT_TRUE(offers.fReadAs(row, value)) << row;
        EXPECT_FALSE(value) << row;
    }

    // Rows beyond the column and other types leave the caller's value; other columns give none.
    tJsonValuePtr untouched(tJsonValueOf<f64>::fCreate(7.0));
    EXPECT_FALSE(offers.fReadAs(4, untouched));
    EXPECT_FALSE(loadedOwner->fFile().fTable(0)->fColumn(1)->fReadAs(0, untouched));
    ASSERT_NE(untouched.fGet<f64>(), nullptr);
    f32 price = 5.0f;
    EXPECT_FALSE(offers.fReadAs(0, price));
    EXPECT_EQ(price, 5.0f);

    // offers refers to a column inside the file, so it must not be used after this. The objects
    // read into offer and number are copies and do not depend on the file.
    loadedOwner.reset();
    EXPECT_EQ(tHandleTable::fInstance().fLiveCount(), handles) << "the unload releases the parsed cells";
}

// A player's package may hold any number in a number cell: reads as integers saturate at the
// integer's limits and give 0 for NaN. Expected values follow the read rules: s32 truncates,
// u32 truncates to 64 signed bits and keeps the low 32, the rounded read is floor(x + 0.5),
// s64 truncates, u64 takes values from 2^63 up directly and the rest through s64. The checked
// read answers only for numbers that truncate into the 32-bit range.
TEST(DataTables, IntegerReadsOfAnyStoredNumberSaturateAtTheirLimits)
{
    tLoadedTable loaded(R"(
[table Limits]
row     | F:n                  | D:N
big     | 3000000000           | 1e19
huge    | 1e20                 | 1e20
low     | -1e20                | -1e20
minus   | -1.5                 | -1
topbit  | 2147483648           | 9223372036854775808
nan     | 0                    | 0
lowest  | -2147483648          | -2147483648
)");
    ASSERT_TRUE(loaded.fOk()) << loaded.fError();
    const tDataTable& table = *loaded.fFile().fTable(0);
    const s32 nan = table.fRowIndex(tStringPtr("nan"));
    // No source gives NaN: it is put where a hostile file would hold it.
    auto& floats = *const_cast<lip::tDataTableCellArrayNumeric*>(
        reinterpret_cast<const lip::tDataTableCellArrayNumeric*>(table.fColumn(0)));
    auto& doubles = *const_cast<lip::tDataTableCellArrayDoubleNumeric*>(
        reinterpret_cast<const lip::tDataTableCellArrayDoubleNumeric*>(table.fColumn(1)));
    // Both columns get their NaN in the row whose source cells are 0, so the other rows keep their
    // compiled values.
    floats.mValues[static_cast<u32>(nan)] = std::numeric_limits<f32>::quiet_NaN();
    doubles.mValues[static_cast<u32>(nan)] = std::numeric_limits<f64>::quiet_NaN();

    constexpr s32 cS32Max = std::numeric_limits<s32>::max();
    constexpr s32 cS32Min = std::numeric_limits<s32>::min();
    constexpr s64 cS64Max = std::numeric_limits<s64>::max();
    constexpr s64 cS64Min = std::numeric_limits<s64>::min();
    // mS32, mU32, mInt and mFits are expected from the float column, mS64 and mU64 from the double
    // column. For "low", -1e20 first saturates to the lowest s64, whose low 32 bits are all 0, so
    // the u32 is 0. For "huge", the highest s64 has all its low bits set, which gives 0xFFFFFFFF.
    // For "topbit", 2^63 is one too many for s64 but fits u64 directly.
    const struct
    {
        const char* mRow;
        s32 mS32;
        u32 mU32;
        s32 mInt;
        s64 mS64;
        u64 mU64;
        bool mFits;
    } cases[] = {
        {"big", cS32Max, 3000000000u, cS32Max, cS64Max, 10000000000000000000ull, false},
        {"huge", cS32Max, 0xFFFFFFFFu, cS32Max, cS64Max, 0xFFFFFFFFFFFFFFFFull, false},
        {"low", cS32Min, 0u, cS32Min, cS64Min, 0x8000000000000000ull, false},
        {"minus", -1, 0xFFFFFFFFu, -1, -1, 0xFFFFFFFFFFFFFFFFull, true},
        {"topbit", cS32Max, 0x80000000u, cS32Max, cS64Max, 0x8000000000000000ull, false},
        {"nan", 0, 0u, 0, 0, 0u, false},
        {"lowest", cS32Min, 0x80000000u, cS32Min, cS32Min, 0xFFFFFFFF80000000ull, true},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.mRow);
        const s32 row = table.fRowIndex(tStringPtr(test.mRow));
        ASSERT_GE(row, 0);
        const auto cell = static_cast<u32>(row);
        // The values start at 7, which no row expects, so a read that reports success without
        // writing would be caught.
        s32 s32Value = 7;
        u32 u32Value = 7;
        s64 s64Value = 7;
        u64 u64Value = 7;
        EXPECT_TRUE(table.fColumn(0)->fReadAs(cell, s32Value));
        EXPECT_TRUE(table.fColumn(0)->fReadAs(cell, u32Value));
        EXPECT_TRUE(table.fColumn(1)->fReadAs(cell, s64Value));
        EXPECT_TRUE(table.fColumn(1)->fReadAs(cell, u64Value));
        EXPECT_EQ(s32Value, test.mS32);
        EXPECT_EQ(u32Value, test.mU32);
        EXPECT_EQ(table.fReadInt(row, 0), test.mInt);
        EXPECT_EQ(s64Value, test.mS64);
        EXPECT_EQ(u64Value, test.mU64);
        s32 checked = 7;
        EXPECT_EQ(table.fReadTruncatedInt(row, 0, checked), test.mFits);
        // When the checked read refuses, the 7 must survive; when it accepts, it gives the
        // truncated value, such as -1 for -1.5.
        EXPECT_EQ(checked, test.mFits ? test.mS32 : 7);
    }
}

TEST(DataTables, IntCellsAtTheLimitsOfTheirColumnReadBackAsWritten)
{
    tLoadedTable loaded(R"(
[table Gold]
row    | Gold:Int    | Big:BigInt
top    | 2147483647  | 18446744073709549568
bottom | -2147483648 | -9223372036854775808
odd    | 8388609     | 0
high   | 16777215    | 0
round  | 2.5         | 0
)");
    ASSERT_TRUE(loaded.fOk()) << loaded.fError();
    const tDataTable& table = *loaded.fFile().fTable(0);
    // An Int cell is kept as a 32-bit float. 2147483647 is stored as 2147483648 and comes back
    // right only because the read saturates. For 8388609 and 16777215, adding 0.5 in float
    // arithmetic would round up to the next whole number, so the rounding needs a wider type.
    const struct
    {
        const char* mRow;
        s32 mInt;
    } cases[] = {
        {"top", 2147483647}, {"bottom", -2147483647 - 1}, {"odd", 8388609}, {"high", 16777215}, {"round", 3}};
    for (const auto& test : cases)
    {
        EXPECT_EQ(table.fReadIntByName(table.fRowIndex(tStringPtr(test.mRow)), tStringPtr("Gold")), test.mInt)
            << test.mRow;
    }
    u64 top = 0;
    s64 bottom = 0;
    EXPECT_TRUE(table.fColumn(1)->fReadAs(0, top));
    EXPECT_TRUE(table.fColumn(1)->fReadAs(1, bottom));
    // This is 2^64 - 2048, the largest double below 2^64, so it can be stored exactly and must
    // come back without saturating.
    EXPECT_EQ(top, 18446744073709549568ull);
    EXPECT_EQ(bottom, std::numeric_limits<s64>::min());
}

TEST(DataTables, TheCompilerRefusesMalformedSourceNamingTheLine)
{
    // Errors in the layout start with the source line, counted from 1. Errors in a cell name the
    // table, column and row instead, with rows counted from 0, so the cell of "y" is row 1.
    // 16777217 lies well within the Int range but is refused, because the nearest 32-bit float is
    // 16777216 and the cell would read back changed.
    const struct
    {
        const char* mSource;
        const char* mError;
    } cCases[] = {
        {"row | A:n\n", "1: rows before the first [table NAME] line"},
        {"[table T]\nrow | A\n", "2: a column is Name:Kind: A"},
        {"[table T]\nrow | A:Colour\n", "2: unknown kind in A:Colour"},
        {"[table T]\nrow | A:n\nx | 1 | 2\n", "3: more cells than columns"},
        {"[table T]\nrow | A:n\nx | one\n", " table T: column A: row 0: not a number: one"},
        {"[table T]\nrow | A:b\nx | maybe\n", " table T: column A: row 0: not a boolean: maybe"},
        {"[table T]\nrow | A:v\nx | 1,2,3,4,5\n", " table T: column A: row 0: more than four components"},
        {"[table T]\nrow | A:ForeignKey\nx | f.tab, T\n",
         " table T: column A: row 0: a key is file, table, row: f.tab, T"},
        {"[table T]\nrow | Gold:Int\nx | 3000000000\n",
         " table T: column Gold: row 0: 3000000000 does not fit an Int column (-2147483648 to 2147483647)"},
        {"[table T]\nrow | Gold:Int\nx | 1\ny | -2147483649\n",
         " table T: column Gold: row 1: -2147483649 does not fit an Int column (-2147483648 to 2147483647)"},
        {"[table T]\nrow | Gold:Int\nx | 16777217\n",
         " table T: column Gold: row 0: 16777217 does not fit an Int column: its 32-bit float reads back as "
         "16777216"},
        {"[table T]\nrow | Big:BigInt\nx | 1e20\n",
         " table T: column Big: row 0: 1e20 does not fit a BigInt column (-2^63 up to below 2^64)"},
    };
    for (const auto& test : cCases)
    {
        // Image and error are new for each source, so a message left from one case cannot satisfy
        // the next. The whole text is compared, so any change of wording in the compiler has to be
        // made here too.
        std::vector<u8> image;
        std::string error;
        EXPECT_FALSE(Tools::fCompileTableSource(test.mSource, image, error)) << test.mSource;
        EXPECT_EQ(error, test.mError);
    }
}
} // namespace
} // namespace Ekr::Testing
