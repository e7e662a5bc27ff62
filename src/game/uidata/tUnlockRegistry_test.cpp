/*
 * Checks the unlock registry's lock and new flags, the development switches laid over them, the
 * exact dump text, and the order in which an upgrades table's resources are handed out. The flag
 * tests compare the answers with the stored word from fFind, since a switch may change the first
 * without the second. The resource test parses a small table from text and records the calls of
 * both callbacks in one vector, so the order between paths and effects is checked too.
 */
#include "game/uidata/tUnlockRegistry.hpp"

#include "LoadedTable.hpp"
#include "engine/base/devvars/tScopedDevVar_test.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Gav
{
namespace UnlockRegistryTest
{
Ekr::tStringPtr fUnlockKey(const char* text)
{
    return Ekr::tStringPtr(text);
}

// An item never set is locked and not new; unlocking makes it new, a second unlock clears the
// mark; marking a fresh item new keeps it locked; clearing an absent item's mark makes nothing.
TEST(UnlockRegistry, ItemsStartLockedAndTurnNewWhenUnlocked)
{
    tUnlockRegistry registry;
    const Ekr::tStringPtr group = fUnlockKey("p0");
    const Ekr::tStringPtr a = fUnlockKey("a");
    EXPECT_TRUE(registry.fIsLocked(group, a));
    EXPECT_FALSE(registry.fIsNew(group, a));
    registry.fClearNew(group, a);
    EXPECT_EQ(registry.fFind(group, a), nullptr);

    registry.fSetLocked(group, a, false);
    EXPECT_FALSE(registry.fIsLocked(group, a));
    EXPECT_TRUE(registry.fIsNew(group, a));
    // The first fSetLocked made the group; its name must be filled in then, because a group's own
    // fDump is given no key to print.
    EXPECT_EQ(registry.at(group).mName, group);
    registry.fSetLocked(group, a, false);
    EXPECT_FALSE(registry.fIsLocked(group, a));
    EXPECT_FALSE(registry.fIsNew(group, a));

    const Ekr::tStringPtr b = fUnlockKey("b");
    registry.fSetNew(group, b, true);
    EXPECT_TRUE(registry.fIsLocked(group, b));
    EXPECT_TRUE(registry.fIsNew(group, b));
    registry.fClearNew(group, b);
    ASSERT_NE(registry.fFind(group, b), nullptr);
    // The flags went from 3 (locked and new) to 1: clearing takes only the new bit and leaves the
    // entry in the map.
    EXPECT_EQ(registry.fFind(group, b)->mFlags, tUnlockedItem::cLocked);

    // Locking again is never new.
    registry.fSetLocked(group, a, true);
    EXPECT_TRUE(registry.fIsLocked(group, a));
    EXPECT_FALSE(registry.fIsNew(group, a));
}

// The switches change the answers, not the flags.
TEST(UnlockRegistry, SwitchesAnswerWithoutTouchingTheFlags)
{
    tUnlockRegistry registry;
    registry.fSet(fUnlockKey("p0"), fUnlockKey("a"), true, false);
    {
        const Ekr::tScopedDevVar all("Unlocks_AllUnlocked", "true");
        EXPECT_FALSE(registry.fIsLocked(fUnlockKey("p0"), fUnlockKey("a")));
        // The switch must answer even for a group that was never made, where the plain answer
        // would be locked.
        EXPECT_FALSE(registry.fIsLocked(fUnlockKey("nogroup"), fUnlockKey("x")));
    }
    {
        const Ekr::tScopedDevVar all("Unlocks_AllNew", "true");
        EXPECT_TRUE(registry.fIsNew(fUnlockKey("p0"), fUnlockKey("a")));
    }
    EXPECT_TRUE(registry.fIsLocked(fUnlockKey("p0"), fUnlockKey("a")));
    EXPECT_EQ(registry.fFind(fUnlockKey("p0"), fUnlockKey("a"))->mFlags, tUnlockedItem::cLocked);
}

TEST(UnlockRegistry, TheDumpListsEachGroupsItemsInKeyOrder)
{
    tUnlockRegistry registry;
    // Set in the order b, a, so a dump in insertion order would fail.
    registry.fSet(fUnlockKey("G"), fUnlockKey("b"), false, false);
    registry.fSet(fUnlockKey("G"), fUnlockKey("a"), true, true);
    EXPECT_EQ(registry.fDumpText(), "Unlocked Group: G:\n"
                                    "Unlocked Item: a{ isLocked: true, isNew: true }"
                                    "Unlocked Item: b{ isLocked: false, isNew: false }");
}

// Each row's paths of columns 0, 1, 4, 5 and 6, then its effect's resources; empty cells and a
// short row give nothing.
TEST(UnlockRegistry, UpgradeResourcesGoRowByRowPathsThenEffect)
{
    // Row "first" fills columns 0 to 6, "second" has only a description and column 4, and "third"
    // has no cells.
    const Ekr::Testing::tLoadedTable file(R"(
[table Upgrades]
row | Ekrml:f | AltEkrml:f | Description:s | EffectKey:s | Icon:f | Preview:f | Decal:f
first | a/one.ekrml | a/alt.ekrml | UPG | fx_one | gui/icon.png | gui/preview.png | art/decal.png
second | | | UPG_2 | | gui/icon2.png
third
)");
    ASSERT_TRUE(file.fOk()) << file.fError();
    std::vector<std::string> seen;
    fCollectUpgradeResources(
        file.fFile().fFindTable(fUnlockKey("Upgrades")),
        [&seen](const Ekr::tFilePathPtr& path) { seen.emplace_back(path.fView()); },
        [&seen](const Ekr::tStringPtr& effect, const std::function<void(const Ekr::tFilePathPtr&)>& add)
        {
            seen.push_back("effect " + std::string(effect.fView()));
            add(Ekr::tFilePathPtr("fx/from_effect.ekrml"));
        });
    // Paths written with slashes come back with backslashes. The description in column 2 is no
    // resource and must not appear.
    EXPECT_EQ(seen, (std::vector<std::string>{"a\\one.ekrml", "a\\alt.ekrml", "gui\\icon.png",
                                              "gui\\preview.png", "art\\decal.png", "effect fx_one",
                                              "fx\\from_effect.ekrml", "gui\\icon2.png"}));
    // The path callback would empty the list and the effect callback is an empty function, so a
    // call to either would fail the test.
    fCollectUpgradeResources(nullptr, [&seen](const Ekr::tFilePathPtr&) { seen.clear(); }, {});
    EXPECT_FALSE(seen.empty());
}
} // namespace UnlockRegistryTest
} // namespace Gav
