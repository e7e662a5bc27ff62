/*
 * Tests filling an attachment's player array and taking copies out of it, with a real
 * ObjectFactory that knows the base player and a derived GamePlayer. The fixture makes that
 * factory current before a test builds its attachment and removes it afterwards. Mixing the two
 * classes and null entries shows that class and index survive both directions.
 */
#include "nimbral/protocol/PlayerAttachments.hpp"

#include "nimbral/data/DataContainerOf.hpp"
#include "nimbral/data/ObjectFactory.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace nimbral::sonvel::player
{
namespace
{
// A game's player description.
class GamePlayer : public DataContainerOf<GamePlayer, PlayerDescriptor>
{
public:
    NIMBRAL_DYNAMIC_TYPE(GamePlayer, "test::AttachmentGamePlayer", PlayerDescriptor)
    auto Members() noexcept { return std::tie(guid, level); }
    UInt32Member level{this};
};

class PlayerAttachmentsTest : public Vorn::Testing::LeakChecked
{
protected:
    void SetUp() override
    {
        // The base is set up first and torn down last, so the factory's whole life lies inside the
        // leak check.
        LeakChecked::SetUp();
        factory = std::make_unique<ObjectFactory>();
        ObjectFactory::SetCurrent(factory.get());
        // Both classes are registered because filling an entry makes a copy of the player's own
        // class.
        RegisterDefaultFactoryEntry<PlayerDescriptor>(*factory);
        RegisterDefaultFactoryEntry<GamePlayer>(*factory);
    }
    void TearDown() override
    {
        // Cleared before the reset, so the current pointer never refers to a destroyed factory.
        ObjectFactory::SetCurrent(nullptr);
        factory.reset();
        LeakChecked::TearDown();
    }
    // A single byte is enough as a GUID, since IsSamePlayer compares just those bytes.
    static void Name(PlayerDescriptor& player, U8 id) { player.guid.Set(&id, 1); }
    static Vorn::Vector<const DataContainer*> List(std::initializer_list<const DataContainer*> items)
    {
        Vorn::Vector<const DataContainer*> list;
        for (const DataContainer* item : items)
            list.PushBack(item);
        return list;
    }
    std::unique_ptr<ObjectFactory> factory;
};
} // namespace

// A list fills the array in order (null empties an entry); a list as long as the array leaves
// its change mark alone, an empty one empties it and marks it only when it had entries.
TEST_F(PlayerAttachmentsTest, SetFromListFillsInOrder)
{
    PlayerJoinAttachment attachment;
    PlayerDescriptor first;
    Name(first, 1);
    GamePlayer second;
    second.level.Set(7);
    // The null sits in the middle to show that the entry after it is still filled.
    attachment.SetFromList(List({&first, nullptr, &second}));
    ASSERT_EQ(attachment.players.GetCount(), 3u);
    EXPECT_TRUE(attachment.players.IsTouched());
    EXPECT_TRUE(static_cast<const PlayerDescriptor*>(attachment.players[0].Get())->IsSamePlayer(first));
    EXPECT_EQ(attachment.players[1].Get(), nullptr);
    // The entry keeps the derived class and its level, not just the PlayerDescriptor part.
    ASSERT_TRUE(IsA<GamePlayer>(*attachment.players[2].Get()));
    EXPECT_EQ(static_cast<const GamePlayer*>(attachment.players[2].Get())->level.Get(), 7u);

    // Clears the mark left by the first fill, so the next check sees only what the second one
    // does.
    attachment.players.SetTouched(false);
    // Three nulls empty the entries but keep the length at 3, so the array's own mark stays clear.
    attachment.SetFromList(List({nullptr, nullptr, nullptr}));
    EXPECT_EQ(attachment.players.GetCount(), 3u);
    EXPECT_FALSE(attachment.players.IsTouched());
    attachment.SetFromList(List({}));
    EXPECT_EQ(attachment.players.GetCount(), 0u);
    EXPECT_TRUE(attachment.players.IsTouched());
    attachment.players.SetTouched(false);
    // Going from 0 to 0 entries is no change of length either.
    attachment.SetFromList(List({}));
    EXPECT_FALSE(attachment.players.IsTouched());
}

// The copies are the caller's, of each entry's own class; an empty entry and a class the factory
// no longer makes give null at their index only.
TEST_F(PlayerAttachmentsTest, CopyContainersHandsOutOwnedCopies)
{
    PlayerTicketAttachment attachment;
    Vorn::Vector<DataContainer*> copies;
    // An attachment without players leaves the vector empty.
    attachment.CopyContainers(copies);
    EXPECT_EQ(copies.Count(), 0u);

    PlayerDescriptor first, last;
    Name(first, 1);
    Name(last, 9);
    GamePlayer game;
    game.level.Set(3);
    attachment.SetFromList(List({&first, &game, nullptr, &last}));
    // Unregistered only after the fill, which still needed the class to copy the game player. The
    // array now holds a player whose class can no longer be made, and index 1 must come out null.
    ASSERT_EQ(factory->Unregister(GetMostDerivedTypeId(game)).GetCode(), EResult::Ok);
    attachment.CopyContainers(copies);
    ASSERT_EQ(copies.Count(), 4u);
    ASSERT_NE(copies[0], nullptr);
    // A different pointer shows that the caller gets its own object and not the attachment's.
    EXPECT_NE(copies[0], attachment.players[0].Get());
    EXPECT_TRUE(static_cast<PlayerDescriptor*>(copies[0])->IsSamePlayer(first));
    EXPECT_EQ(copies[1], nullptr);
    EXPECT_EQ(copies[2], nullptr);
    // The last player follows two null results, so a failed entry neither ends the loop nor shifts
    // the later ones.
    ASSERT_NE(copies[3], nullptr);
    EXPECT_TRUE(static_cast<PlayerDescriptor*>(copies[3])->IsSamePlayer(last));
    for (DataContainer* copy : copies)
        if (copy)
        {
            // The copies belong to the test and go back through the factory while it still exists.
            EXPECT_EQ(factory->Destroy(copy).GetCode(), EResult::Ok);
        }
}
} // namespace nimbral::sonvel::player
