#include "game/uidata/tHeroRecord.hpp"

#include "LoadedTable.hpp"
#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/base/files/tBinaryStream.hpp"
#include "game/uidata/tHeroTable.hpp"

#include <gtest/gtest.h>

#include <cstring>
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
namespace
{
Ekr::Time::tDateTime fAt(Ekr::s64 seconds)
{
    return Ekr::Time::tDateTime::fFromSeconds(seconds, true);
}

// Perks with unlock levels 0 and 3, waves without the column.
const char* const cLevelItemsFile = R"(
[table p0]
row   | Name:s | UnlockAtLevel:n
basic | Basic  | 0
elite | Elite  | 3
[table w]
row   | Cost:n
wave1 | 1
)";

// Little-endian words and length-prefixed texts of an archive.
struct tBytes
{
    std::vector<Ekr::u8> mBytes;
    tBytes& fU32(Ekr::u32 value)
    {
        for (int i = 0; i < 4; ++i)
        {
            mBytes.push_back(static_cast<Ekr::u8>(value >> (8 * i)));
        }
        return *this;
    }
    tBytes& fText(const char* text)
    {
        fU32(static_cast<Ekr::u32>(std::strlen(text)));
        mBytes.insert(mBytes.end(), text, text + std::strlen(text));
        return *this;
    }
    // A configuration: presence, perks, equipment, current XP, original XP, level, key.
    tBytes& fConfig()
    {
        fU32(1);
        for (int i = 0; i < 8; ++i)
        {
            fU32(0);
        }
        return fU32(1).fText("");
    }
};

// Reads a record body at an archive version; false when the reader failed.
bool fRead(const std::vector<Ekr::u8>& bytes, Ekr::u8 version, tHeroRecord& record)
{
    Ekr::tBinaryStream in(bytes.data(), static_cast<Ekr::u32>(bytes.size()));
    in.mVersion = version;
    tArchiveReader reader(in);
    record.fArchive(reader);
    return !in.fFailed();
}
} // namespace

// Row 0 is neither unlocked nor new by default, row 1 both.
TEST(HeroRecordHero, LockedAndNewFollowTheFlagsAndTheHeroTable)
{
    const Ekr::Testing::tLoadedTable heroes(R"(
[table Heros]
row    | UnlockedByDefault:Bool | NewByDefault:Bool
usa    | false                  | false
german | true                   | true
)");
    ASSERT_TRUE(heroes.fOk()) << heroes.fError();
    tHeroTable::fInstance().fSetTable(heroes.fFile().fFindTable(fKey("Heros")));

    tHeroRecord record;
    record.fConfig().fSetRow(0, fKey("usa"));
    EXPECT_TRUE(record.fIsLocked());
    EXPECT_FALSE(record.fIsNew());
    {
        const Ekr::tScopedDevVar all("Heroes_UnlockAll", "true");
        EXPECT_FALSE(record.fIsLocked());
        EXPECT_EQ(record.mFlags, 0u);
    }
    {
        const Ekr::tScopedDevVar all("AAACheats_UnlockAll", "true");
        EXPECT_FALSE(record.fIsLocked());
    }
    record.mFlags = tHeroRecord::cHeroUnlocked;
    EXPECT_FALSE(record.fIsLocked());

    tHeroRecord german;
    german.fConfig().fSetRow(1, fKey("german"));
    EXPECT_FALSE(german.fIsLocked());
    EXPECT_TRUE(german.fIsNew());
    german.mFlags = tHeroRecord::cHeroSeen;
    EXPECT_FALSE(german.fIsNew());
    tHeroTable::fInstance().fSetTable(nullptr);
}

TEST(HeroRecordStats, TotalsBestsAndWhatIsNew)
{
    tHeroRecord record;
    const Ekr::tStringPtr kills = fKey("kills");
    EXPECT_FALSE(record.fHasNewStat(kills)) << "unknown";
    for (const Ekr::f32 value : {5.0f, 3.0f, 7.0f})
    {
        record.fAddStat(kills, value);
    }
    EXPECT_EQ(record.fStatTotal(kills), 15.0f);
    EXPECT_EQ(record.fStatBest(kills), 7.0f);
    EXPECT_TRUE(record.fHasNewStat(kills)) << "both marks at 1970";
    record.fSetStatMark(fKey("absent"), fAt(5));
    EXPECT_EQ(record.fStat(fKey("absent")), nullptr);

    // The total time counts as new only a minute after its mark.
    const Ekr::tStringPtr time = fKey(tHeroRecord::cTotalTimeStat);
    record.fAddStat(time, 1.0f);
    tStatRecord& stat = record.fStats()[time];
    const Ekr::s64 mark = 1'000'000'000;
    record.fSetStatMark(time, fAt(mark));
    for (const auto& [after, isNew] : {std::pair{59, false}, std::pair{60, true}})
    {
        stat.mLastUpdate = fAt(mark + after);
        EXPECT_EQ(record.fHasNewStat(time), isNew) << after;
    }
    tStatRecord& never = record.fStats()[fKey("never")];
    EXPECT_FALSE(record.fHasNewStat(fKey("never")));

    // Advancing to a statistic's own mark keeps its previous mark; past it the mark moves on.
    never.mMark = fAt(500);
    never.mPreviousMark = fAt(100);
    record.fAdvanceStatMarks(fAt(500));
    EXPECT_EQ(never.mPreviousMark.fSeconds(), 100);
    record.fAdvanceStatMarks(fAt(501));
    EXPECT_EQ(never.mPreviousMark.fSeconds(), 500);
}

TEST(HeroRecordItems, LevelUnlocksNewMarksAndCounts)
{
    const Ekr::Testing::tLoadedTable file(cLevelItemsFile);
    ASSERT_TRUE(file.fOk()) << file.fError();
    tHeroRecord record;
    record.fConfig().fSetDataFile(&file.fFile());
    EXPECT_EQ(record.fItemCount(), 3u);
    EXPECT_EQ(record.fLevelItemCount(), 1u);
    EXPECT_FALSE(record.fAllLevelItemsUnlocked());

    record.fUnlockItemsUpToLevel(2);
    EXPECT_FALSE(record.fIsItemLocked(0, 0));
    EXPECT_TRUE(record.fIsItemNew(fKey("p0"), 0u));
    EXPECT_FALSE(record.fIsItemLocked(fKey("w"), fKey("wave1"))) << "a table without the column";
    EXPECT_TRUE(record.fIsItemLocked(fKey("p0"), fKey("elite")));
    EXPECT_FALSE(record.fIsItemNew(fKey("p0"), fKey("elite")));
    EXPECT_EQ(record.fUnlockedItemCount(), 2u);
    EXPECT_EQ(record.fUnlockedLevelItemCount(), 0u);

    record.fUnlockItemsUpToLevel(3);
    EXPECT_FALSE(record.fIsItemLocked(fKey("p0"), fKey("elite")));
    EXPECT_TRUE(record.fIsItemNew(fKey("p0"), fKey("elite")));
    EXPECT_TRUE(record.fAllLevelItemsUnlocked());
    EXPECT_EQ(record.fUnlockedLevelItemCount(), 1u);

    // Unlocking an unlocked item takes its new mark; clearing an absent one adds nothing.
    record.fUnlockItem(fKey("p0"), fKey("elite"));
    EXPECT_FALSE(record.fIsItemNew(fKey("p0"), fKey("elite")));
    EXPECT_FALSE(record.fIsItemLocked(fKey("p0"), fKey("elite")));
    record.fClearItemNew(fKey("p0"), fKey("nobody"));
    EXPECT_EQ(record.fUnlocks()[fKey("p0")].mItems.count(fKey("nobody")), 0u);

    // A table name that is not an item table is locked and never new.
    record.fSetItemUnlocked(fKey("x"), fKey("wave1"), true);
    EXPECT_TRUE(record.fIsItemLocked(fKey("x"), fKey("wave1")));
    EXPECT_FALSE(record.fIsItemNew(fKey("x"), fKey("wave1")));

    {
        const Ekr::tScopedDevVar noBaseline("AAACheats_BlindBoxLockAllNoBaseline", "1");
        record.fResetUnlockedItems();
        EXPECT_EQ(record.fUnlockedItemCount(), 0u);
    }
    record.fResetUnlockedItems();
    EXPECT_EQ(record.fUnlockedItemCount(), 2u) << "the level-0 items come back";

    tHeroRecord fileless;
    fileless.fUnlockItemsUpToLevel(10);
    EXPECT_EQ(fileless.fItemCount(), 0u);
    EXPECT_FALSE(fileless.fAllLevelItemsUnlocked());
}

TEST(HeroRecordItems, UnlockSwitchesActInDevelopmentBuilds)
{
    tHeroRecord record;
    {
        const Ekr::tScopedDevVar all("Unlocks_AllUnlocked", "true");
        EXPECT_FALSE(record.fIsItemLocked(fKey("t0"), fKey("any")));
    }
    {
        const Ekr::tScopedDevVar all("Unlocks_AllNew", "true");
        EXPECT_TRUE(record.fIsItemNew(fKey("t0"), fKey("any")));
    }
    EXPECT_TRUE(record.fIsItemLocked(fKey("t0"), fKey("any")));
}

// The item state bits are stored from version 11 on: an item read from version 10 has none.
TEST(HeroRecordArchive, ItemStateBitsFromVersion11)
{
    const auto body = [](bool withBits)
    {
        tBytes bytes;
        bytes.fConfig().fU32(0);                           // statistics
        bytes.fU32(1).fText("p0").fText("").fU32(1).fText("elite").fText("");
        if (withBits)
        {
            bytes.fU32(tUnlockedItem::cLocked);
        }
        return bytes.fU32(0).fU32(tHeroRecord::cHeroUnlocked).mBytes; // progress, flags
    };
    tHeroRecord old;
    ASSERT_TRUE(fRead(body(false), 10, old));
    EXPECT_FALSE(old.fIsItemLocked(fKey("p0"), fKey("elite")));
    EXPECT_EQ(old.mFlags, tHeroRecord::cHeroUnlocked);
    tHeroRecord current;
    ASSERT_TRUE(fRead(body(true), 11, current));
    EXPECT_TRUE(current.fIsItemLocked(fKey("p0"), fKey("elite")));

    // The body read from version 11 is written back byte for byte.
    Ekr::tBinaryStream out;
    out.mVersion = 11;
    tArchiveWriter writer(out);
    current.fArchive(writer);
    const std::vector<Ekr::u8> written(out.fBuffer().fBegin(), out.fBuffer().fBegin() + out.fBuffer().fCount());
    EXPECT_EQ(written, body(true));
}

// Lying counts and short texts fail the reader before anything is made of them.
TEST(HeroRecordArchive, RefusesCountsAndTextsPastTheEnd)
{
    struct tCase
    {
        const char* what;
        std::vector<Ekr::u8> bytes;
    };
    const tCase cases[] = {
        {"a million statistics", tBytes().fConfig().fU32(1'000'000).fText("kills").mBytes},
        {"items past the end", tBytes().fConfig().fU32(0).fU32(1).fText("p0").fText("").fU32(500).mBytes},
        {"a short text", tBytes().fConfig().fU32(1).fU32(40).mBytes},
        {"no flags", tBytes().fConfig().fU32(0).fU32(0).fU32(0).mBytes},
    };
    for (const tCase& c : cases)
    {
        tHeroRecord record;
        EXPECT_FALSE(fRead(c.bytes, 24, record)) << c.what;
        EXPECT_TRUE(record.fStats().empty()) << c.what;
        EXPECT_TRUE(record.fUnlocks().empty() || record.fUnlocks().begin()->second.mItems.empty()) << c.what;
    }
}

TEST(HeroRecordArchive, OptionalRecordByItsPresenceWord)
{
    tHeroRecordPtr slot = tHeroRecord::fCreateDefault();
    const std::vector<Ekr::u8> absent = tBytes().fU32(0).mBytes;
    Ekr::tBinaryStream in(absent.data(), static_cast<Ekr::u32>(absent.size()));
    tArchiveReader reader(in);
    tHeroRecord::fLoadOptional(reader, slot);
    EXPECT_FALSE(in.fFailed());
    EXPECT_FALSE(slot);

    // A failed read changes nothing.
    tHeroRecordPtr kept = tHeroRecord::fCreateDefault();
    Ekr::tBinaryStream empty(absent.data(), 2);
    tArchiveReader shortReader(empty);
    tHeroRecord::fLoadOptional(shortReader, kept);
    EXPECT_TRUE(kept);
}
// A configuration read with a hero key takes the listed hero of that key, with its data file;
// a key the list lacks leaves the hero as it was. Table positions are fixed by name.
TEST(HeroConfigInfo, AStoredKeyFindsTheListedHero)
{
    static const tHeroTableRef cListed(Ekr::tResourcePtr(), 4);
    tHeroConfigInfo::fSetHeroFinder([](const Ekr::tStringPtr& key)
                                    { return key.fView() == "usa" ? &cListed : nullptr; });
    const auto read = [](tHeroConfigInfo& config, const char* key)
    {
        const std::vector<Ekr::u8> bytes = tBytes().fConfig().mBytes;
        std::vector<Ekr::u8> body(bytes.begin() + 4, bytes.end() - 4); // no presence word, no key
        tBytes tail;
        tail.fText(key);
        body.insert(body.end(), tail.mBytes.begin(), tail.mBytes.end());
        Ekr::tBinaryStream in(body.data(), static_cast<Ekr::u32>(body.size()));
        tArchiveReader reader(in);
        config.fArchive(reader);
        return !in.fFailed();
    };
    tHeroConfigInfo config;
    ASSERT_TRUE(read(config, "nobody"));
    EXPECT_EQ(config.fRow(), -1);
    ASSERT_TRUE(read(config, "usa"));
    EXPECT_EQ(config.fRow(), 4);
    EXPECT_EQ(config.fHeroKey().fView(), "usa");
    EXPECT_EQ(config.fHero().fRow(), 4);
    EXPECT_EQ(tHeroRecord::fCreateForHero(fKey("usa"))->fConfig().fRow(), 4);
    EXPECT_FALSE(tHeroRecord::fCreateForHero(fKey("nobody")));
    tHeroConfigInfo::fSetHeroFinder(nullptr);

    struct tCase
    {
        Ekr::tStringPtr name;
        Ekr::u32 kind;
    };
    for (const tCase& c : {tCase{fKey("p0"), 0}, tCase{fKey("vu"), 10}, tCase{Ekr::tStringPtr(), 11},
                           tCase{fKey("x"), 12}, tCase{fKey("rushes"), 12}})
    {
        EXPECT_EQ(tHeroTableRef::fTableKind(c.name), c.kind) << c.name.fView();
    }
}
} // namespace Gav

namespace Gav
{
// The refresh is the tracker's reload: a tracker over no level-tables file (none given to the
// game) has nothing to reload from and answers false.
TEST(HeroRecordProgress, WithoutALevelTablesFileTheRefreshAnswersFalse)
{
    tHeroRecord record;
    ASSERT_TRUE(record.fLevelProgressPtr());
    EXPECT_FALSE(record.fRefreshLevelProgress());
}
} // namespace Gav
