/*
 * Checks the protocol classes as a whole: their names and type ids, their inheritance, the round
 * trip over a bit stream, the checksum, change marking on copies and the skipping of classes a
 * receiver lacks. Most tests loop over ProtocolFactory::Classes(), so a newly listed class is
 * covered without a test of its own. Instances come from the fixture's factory and must go back
 * through Destroy, because the teardown counts those still alive. The visitor classes number
 * members by their place in the walk, which lets one visitor change a member and another report it
 * under the same position.
 */
#include "nimbral/protocol/ProtocolClasses.hpp"

#include "nimbral/protocol/PlayerAttachments.hpp"
#include "nimbral/protocol/PlayerMessages.hpp"
#include "nimbral/protocol/SessionHostMigrationMessages.hpp"
#include "nimbral/protocol/SessionJoinMessages.hpp"
#include "nimbral/protocol/SessionPeerMessages.hpp"
#include "nimbral/protocol/SessionTableMessage.hpp"
#include "nimbral/protocol/SessionTicketMessages.hpp"
#include "nimbral/testing/ProtocolFactory.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <cstring>
#include <zlib.h>

namespace nimbral
{
namespace
{
using Testing::ProtocolFactory;
using Testing::ProtocolFillVisitor;

// Gives each test a new factory with the protocol classes registered, so a test may unregister
// classes without touching the next one.
class ProtocolClassesTest : public Vorn::Testing::LeakChecked
{
protected:
    void SetUp() override
    {
        // The factory is made after the base set-up and released before the base tear-down, so its
        // whole life lies between the two.
        LeakChecked::SetUp();
        mProtocol = std::make_unique<ProtocolFactory>();
    }
    void TearDown() override
    {
        // Counted while the factory still exists. An instance a test made or read and did not hand
        // to Destroy shows up here.
        EXPECT_EQ(mProtocol->LiveCount(), 0u) << "instances left";
        mProtocol.reset();
        LeakChecked::TearDown();
    }
    // A factory-made instance of the class, filled off its defaults.
    DataContainer* MakeFilled(const DynamicType& type, U32 seed = 1)
    {
        DataContainer* made = mProtocol->Create(type);
        if (made)
        {
            // The same seed is used unless the caller passes another. A null from Create is handed
            // on unfilled, for the caller to check.
            ProtocolFillVisitor fill(seed);
            made->Accept(fill);
        }
        return made;
    }
    // Returns an instance to the factory that made it and expects that to succeed. Containers on a
    // test's stack do not go through here.
    void Destroy(DataContainer* object)
    {
        EXPECT_EQ(mProtocol->factory.Destroy(object).GetCode(), EResult::Ok);
    }

    std::unique_ptr<ProtocolFactory> mProtocol;
};

// The walk positions of the touched members.
class TouchedPositions : public DataVisitor
{
public:
    TouchedPositions() : DataVisitor(TouchedMask()) {}
    std::vector<U32> positions;

protected:
    // GetCount() during the visit serves as the member's position, the same number ChangeOne
    // compares with, so the results of the two can be set side by side.
    void OnMember(DataMember& member, U32, bool) noexcept override
    {
        if (member.IsTouched())
            positions.push_back(GetCount());
    }
};

// Removes the touched marks so that a following AssignFrom shows only its own. After the walk its
// GetCount() tells how many positions there are.
class ClearTouched : public DataVisitor
{
public:
    ClearTouched() : DataVisitor(TouchedMask()) {}

protected:
    void OnMember(DataMember& member, U32, bool) noexcept override { member.SetTouched(false); }
};

// Changes the value of the scalar member at one walk position; changed tells whether it was one.
class ChangeOne : public DataVisitor
{
public:
    explicit ChangeOne(U32 position) : DataVisitor(TouchedMask()), mPosition(position) {}
    bool changed = false;

protected:
    // Passes over the members until the walk reaches the wanted position. A member of a kind not
    // listed here stays as it is and leaves changed false, so the caller skips that position.
    void OnMember(DataMember& member, U32, bool) noexcept override
    {
        if (GetCount() != mPosition)
            return;
        // Set ahead of the chain and taken back in its last branch, which spares each kind a line
        // of its own.
        changed = true;
        // Each branch must give a value that differs from the present one, or the copy would mark
        // nothing. Numbers go up by one and may wrap, 255 to 0 for a U8; the text gains a
        // character and so must be shorter than the 160 a text member takes.
        if (auto* value = dynamic_cast<UInt32Member*>(&member))
            value->Set(value->Get() + 1);
        else if (auto* value = dynamic_cast<UInt64Member*>(&member))
            value->Set(value->Get() + 1);
        else if (auto* value = dynamic_cast<CompressedUInt8Member*>(&member))
            value->Set(U8(value->Get() + 1));
        else if (auto* value = dynamic_cast<BoolMember*>(&member))
            value->Set(!value->Get());
        else if (auto* value = dynamic_cast<TextMember*>(&member))
            value->Set((std::string(value->Get().CStr()) + "!").c_str());
        else if (auto* value = dynamic_cast<ByteVectorMember*>(&member))
        {
            // Replaces the whole byte string with this single byte, which counts as a change as
            // long as the filled value is not that same byte.
            const U8 byte = 0x5A;
            value->Set(&byte, 1);
        }
        else if (auto* value = dynamic_cast<NameIdMember*>(&member))
            value->Set(NameId("LEAVING"));
        else if (auto* value = dynamic_cast<AddressMember*>(&member))
        {
            // Only the port moves, by one, with 65535 wrapping to 0; the host part stays.
            IpAddress address = value->Get();
            address.SetPort(U16(address.GetPort() + 1));
            value->Set(address);
        }
        else
            changed = false;
    }

private:
    U32 mPosition;
};

TEST_F(ProtocolClassesTest, TypeIdsAreTheCrcOfTheNames)
{
    // The names in registration order, written out by hand so that a renamed or moved class fails
    // here. The two player attachments have a PlayerManager_Network part that their C++ scope
    // lacks: the name is the text given to the class, not its scope.
    const std::vector<std::string> names = {
        "nimbral::sonvel::SessionJoinAttachment",
        "nimbral::sonvel::session::SessionJoinRequestMessage",
        "nimbral::sonvel::session::SessionJoinAcceptMessage",
        "nimbral::sonvel::session::SessionJoinRefuseMessage",
        "nimbral::sonvel::session::SessionConnectedMessage",
        "nimbral::sonvel::session::SessionReadyMessage",
        "nimbral::sonvel::session::SessionLeaveMessage",
        "nimbral::sonvel::session::SessionDissolveMessage",
        "nimbral::sonvel::session::SessionPeerJoiningMessage",
        "nimbral::sonvel::session::SessionPeerConnectedMessage",
        "nimbral::sonvel::session::SessionPeerGoneMessage",
        "nimbral::sonvel::session::SessionPeerUnreachableMessage",
        "nimbral::sonvel::session::SessionPeerStreamOpenMessage",
        "nimbral::sonvel::session::SessionReachPeerMessage",
        "nimbral::sonvel::session::SessionLocalTopologyMessage",
        "nimbral::sonvel::session::SessionTableMessage",
        "nimbral::sonvel::session::SessionReJoinRequestMessage",
        "nimbral::sonvel::session::SessionReJoinDelayMessage",
        "nimbral::sonvel::session::SessionWaitingRestartMessage",
        "nimbral::sonvel::session::SessionHostElectedMessage",
        "nimbral::sonvel::session::SessionHostTransferMessage",
        "nimbral::sonvel::session::SessionExitHostMigrationMessage",
        "nimbral::sonvel::session::SessionChangeSessionDescriptorMessage",
        "nimbral::sonvel::session::SessionTicketRequestMessage",
        "nimbral::sonvel::session::SessionAcceptTicketRequestMessage",
        "nimbral::sonvel::session::SessionRefuseTicketRequestMessage",
        "nimbral::sonvel::session::SessionCloseTicketRequestMessage",
        "nimbral::sonvel::session::SessionRemoveTicketMessage",
        "nimbral::sonvel::session::SessionDistributeTicketMessage",
        "nimbral::sonvel::SessionDescriptor",
        "nimbral::sonvel::SessionTicketAttachment",
        "nimbral::sonvel::SessionTicketRequestAttachment",
        "nimbral::sonvel::SessionTicket",
        "nimbral::sonvel::PlayerDescriptor",
        "nimbral::sonvel::player::PlayerManager_Network::PlayerJoinAttachment",
        "nimbral::sonvel::player::PlayerManager_Network::PlayerTicketAttachment",
        "nimbral::sonvel::player::AddPlayerRequestMessage",
        "nimbral::sonvel::player::AddPlayerRequestAcceptMessage",
        "nimbral::sonvel::player::AddPlayerRequestRefuseMessage",
        "nimbral::sonvel::player::AddPlayerRequestDeniedMessage",
        "nimbral::sonvel::player::PlayerJoinedMessage",
        "nimbral::sonvel::player::PlayerLeftMessage",
        "nimbral::sonvel::player::PlayerUpdateMessage",
        "nimbral::sonvel::SecureKey",
        "nimbral::sonvel::PeerDescriptor",
    };
    const std::vector<const DynamicType*> classes = ProtocolFactory::Classes();
    // Stops the test on a differing count, since the loop indexes both lists with one counter.
    ASSERT_EQ(classes.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i)
    {
        EXPECT_EQ(classes[i]->GetName(), names[i]);
        // The id covers the characters without the terminating 0, unlike the protocol checksum,
        // which takes the 0 in.
        const U32 crc = U32(crc32(0, reinterpret_cast<const Bytef*>(names[i].data()), uInt(names[i].size())));
        EXPECT_EQ(ProtocolFactory::IdOf(*classes[i]), crc) << names[i];
        // The factory entry's name is "FactoryEntry" and the class's name.
        EXPECT_TRUE(mProtocol->factory.HasEntry(crc)) << names[i];
    }
    // Session messages sit at depth 4 under the data container, player messages at depth 2.
    EXPECT_EQ(sonvel::session::SessionReadyMessage::GetStaticType().GetDepth(), 4u);
    EXPECT_EQ(sonvel::session::SessionJoinRequestMessage::GetStaticType().GetDepth(), 4u);
    EXPECT_EQ(sonvel::player::PlayerLeftMessage::GetStaticType().GetDepth(), 2u);
    // One deeper than the player messages because SessionJoinAttachment stands in between.
    EXPECT_EQ(sonvel::player::PlayerJoinAttachment::GetStaticType().GetDepth(), 3u);
    EXPECT_EQ(sonvel::PeerDescriptor::GetStaticType().GetDepth(), 3u);

    // The start-up check finds no clash among the protocol's names; it finds CRC-32 twins.
    const char* first = nullptr;
    const char* second = nullptr;
    EXPECT_TRUE(sonvel::CheckProtocolTypeNames(first, second)) << first << " " << second;
    // "plumless" and "buckeroo" are a known pair with equal CRC-32. The harmless name in front
    // shows that the clashing pair is reported and not simply the first two entries.
    const char* twins[] = {"test::Alpha", "plumless", "buckeroo"};
    EXPECT_TRUE(FindTypeNameClash(twins, 3, first, second));
    EXPECT_STREQ(first, "plumless");
    EXPECT_STREQ(second, "buckeroo");
    // A name whose id another name already holds in the registry clashes on its own.
    const NameId taken("plumless");
    const char* late[] = {"buckeroo"};
    // A list of one name cannot clash within itself, so the failure comes from the registry, and
    // first is the name that was there before.
    EXPECT_TRUE(FindTypeNameClash(late, 1, first, second));
    EXPECT_STREQ(first, "plumless");
}

TEST_F(ProtocolClassesTest, IsATestsTheClassAndItsBasesOnly)
{
    namespace session = sonvel::session;
    // Ready and connected messages are siblings, and the two id bases are separate branches below
    // SessionBaseMessage. Together they show that the test goes up from a class to its bases,
    // never sideways or down.
    const session::SessionReadyMessage ready;
    const session::SessionConnectedMessage sibling;
    const session::SessionRefIdBaseMessage base;
    EXPECT_TRUE(IsA<session::SessionReadyMessage>(ready));
    EXPECT_TRUE(IsA<session::SessionRefIdBaseMessage>(ready));
    EXPECT_TRUE(IsA<session::SessionBaseMessage>(ready));
    EXPECT_TRUE(IsA<DataContainer>(ready));
    EXPECT_FALSE(IsA<session::SessionReadyMessage>(sibling));
    EXPECT_FALSE(IsA<session::SessionReadyMessage>(base));
    EXPECT_FALSE(IsA<session::SessionIdBaseMessage>(ready));
    const sonvel::player::PlayerJoinAttachment players;
    EXPECT_TRUE(IsA<sonvel::SessionJoinAttachment>(players));
    EXPECT_FALSE(IsA<sonvel::player::PlayerJoinAttachment>(sonvel::SessionJoinAttachment()));
    EXPECT_FALSE(IsA<sonvel::SessionTicketRequestAttachment>(players));

    // Among the concrete classes only the two player attachments derive from another one.
    const std::vector<const DynamicType*> classes = ProtocolFactory::Classes();
    // Compares each class with each, 45 by 45 pairs, so an unexpected parent anywhere in the list
    // is found.
    for (const DynamicType* a : classes)
        for (const DynamicType* b : classes)
        {
            const bool derived = (a == &sonvel::player::PlayerJoinAttachment::GetStaticType() &&
                                  b == &sonvel::SessionJoinAttachment::GetStaticType()) ||
                                 (a == &sonvel::player::PlayerTicketAttachment::GetStaticType() &&
                                  b == &sonvel::SessionTicketRequestAttachment::GetStaticType());
            // Contains holds when b is a itself or one of its bases. The order matters:
            // PlayerJoinAttachment contains SessionJoinAttachment, but not the reverse.
            EXPECT_EQ(a->Contains(*b), a == b || derived) << a->GetName() << " / " << b->GetName();
        }
}

TEST_F(ProtocolClassesTest, EveryClassRoundTripsOffItsDefaults)
{
    for (const DynamicType* type : ProtocolFactory::Classes())
    {
        DataContainer* sent = MakeFilled(*type);
        ASSERT_NE(sent, nullptr) << type->GetName();
        // An untouched instance for comparison. Without it, a reader that dropped the values could
        // pass whenever the filled ones happened to equal the defaults.
        DataContainer* fresh = mProtocol->Create(*type);
        U8 buffer[4096] = {};
        BitStream stream(sizeof(buffer), buffer);
        ASSERT_EQ(SerializeObject(*sent, stream).GetCode(), EResult::Ok) << type->GetName();
        // The middle argument limits reading to the bits that were written, so a reader that asks
        // for more fails instead of taking zeros from the rest of the buffer.
        BitStream input(sizeof(buffer), stream.GetWritePosition(), buffer);
        DataContainer* read = nullptr;
        ASSERT_EQ(DeserializeObject(read, input, mProtocol->factory).GetCode(), EResult::Ok)
            << type->GetName();
        // Reader and writer must agree on the length to the bit; a member written but not read
        // would leave a gap here.
        EXPECT_EQ(input.GetReadPosition(), stream.GetWritePosition()) << type->GetName();
        EXPECT_EQ(GetMostDerivedTypeId(*read), ProtocolFactory::IdOf(*type));
        EXPECT_TRUE(AreDataContainersEqual(*read, *sent)) << type->GetName();
        // Classes with members of their own differ from a fresh instance.
        const bool empty = type == &sonvel::SessionJoinAttachment::GetStaticType() ||
                           type == &sonvel::SessionTicketAttachment::GetStaticType() ||
                           type == &sonvel::SessionTicketRequestAttachment::GetStaticType();
        // Reads as equal == empty: the three attachments without members stay equal to a fresh
        // instance even when filled, while the other classes must differ from it.
        EXPECT_NE(AreDataContainersEqual(*read, *fresh), !empty) << type->GetName();
        Destroy(read);
        Destroy(fresh);
        Destroy(sent);
    }

    // More than 128 visits in one message: 127 peer ids after the descriptor all arrive.
    sonvel::session::SessionLocalTopologyMessage topology;
    ASSERT_TRUE(topology.peerIds.Resize(127));
    // Each id is different, 500 to 626, so a lost, doubled or shifted element shows and not just a
    // wrong count.
    for (U32 i = 0; i < 127; ++i)
        topology.peerIds[i].Set(500 + i);
    U8 buffer[2048] = {};
    BitStream stream(sizeof(buffer), buffer);
    ASSERT_EQ(SerializeObject(topology, stream).GetCode(), EResult::Ok);
    BitStream input(sizeof(buffer), stream.GetWritePosition(), buffer);
    DataContainer* read = nullptr;
    ASSERT_EQ(DeserializeObject(read, input, mProtocol->factory).GetCode(), EResult::Ok);
    auto& received = static_cast<sonvel::session::SessionLocalTopologyMessage&>(*read);
    ASSERT_EQ(received.peerIds.GetCount(), 127u);
    for (U32 i = 0; i < 127; ++i)
        ASSERT_EQ(received.peerIds[i].Get(), 500 + i) << i;
    // Only the received message belongs to the factory; topology is a local and ends with the
    // test.
    Destroy(read);
}

// The protocol checksum is zlib's CRC-32 over the session and player classes (every protocol class
// but the key and the peer descriptor), each as its name, a 0 byte and the bytes a fresh instance
// writes; the key and the peer descriptor do not count.
TEST_F(ProtocolClassesTest, ProtocolChecksumCoversTheSessionAndPlayerClasses)
{
    U32 count = 0;
    const DynamicType* const* types = sonvel::GetProtocolClasses(count);
    ASSERT_GT(count, 2u);
    // The loop below leaves out the last two entries, so their identity is pinned first. A class
    // appended behind them fails here before the checksum can mislead.
    EXPECT_EQ(types[count - 2], &sonvel::SecureKey::GetStaticType());
    EXPECT_EQ(types[count - 1], &sonvel::PeerDescriptor::GetStaticType());
    uLong expected = crc32(0, nullptr, 0);
    // Written as i + 2 < count so that nothing is subtracted from an unsigned number. With 45
    // classes the last index is 42, the last player class.
    for (U32 i = 0; i + 2 < count; ++i)
    {
        const char* name = types[i]->GetName();
        expected = crc32(expected, reinterpret_cast<const Bytef*>(name), uInt(std::strlen(name) + 1));
        DataContainer* fresh = mProtocol->Create(*types[i]);
        ASSERT_NE(fresh, nullptr) << name;
        // Zeroed and of the same size as the buffer in the checksum code, so the padding bits of
        // the last byte agree.
        U8 buffer[1024] = {};
        BitStream stream(sizeof(buffer), buffer);
        // Writes the members alone, without the type id and length that SerializeObject puts in
        // front; the name already stands for the type.
        ASSERT_EQ(SerializeDataContainer(*fresh, stream).GetCode(), EResult::Ok) << name;
        expected = crc32(expected, buffer, uInt((stream.GetWritePosition() + 7) / 8));
        Destroy(fresh);
    }
    EXPECT_EQ(sonvel::ComputeProtocolCrc(), U32(expected));
}

TEST_F(ProtocolClassesTest, CopiesMarkExactlyTheChangedMembers)
{
    for (const DynamicType* type : ProtocolFactory::Classes())
    {
        DataContainer* source = MakeFilled(*type);
        DataContainer* copy = mProtocol->Create(*type);
        ASSERT_NE(copy, nullptr);
        // The first copy goes onto an instance with default values and only has to arrive whole;
        // the marks it leaves are cleared before the next step.
        copy->AssignFrom(*source);
        EXPECT_TRUE(AreDataContainersEqual(*copy, *source)) << type->GetName();

        // An equal copy marks nothing.
        ClearTouched clear;
        copy->Accept(clear);
        copy->AssignFrom(*source);
        TouchedPositions none;
        copy->Accept(none);
        EXPECT_TRUE(none.positions.empty()) << type->GetName();

        // One changed scalar member anywhere (nested, in arrays, in held containers) marks that one.
        for (U32 position = 0; position < clear.GetCount(); ++position)
        {
            // A new instance for each position, so it differs from source in one member at most.
            DataContainer* changed = mProtocol->Create(*type);
            changed->AssignFrom(*source);
            ChangeOne change(position);
            changed->Accept(change);
            if (change.changed)
            {
                // A visitor of its own, because clear must keep its count: it is the bound of this
                // loop.
                ClearTouched reset;
                copy->Accept(reset);
                copy->AssignFrom(*changed);
                TouchedPositions touched;
                copy->Accept(touched);
                // Compares the whole list, so a second marked member fails as much as a missing
                // mark or one at the wrong place.
                EXPECT_EQ(touched.positions, std::vector<U32>{position})
                    << type->GetName() << " " << position;
                // Brings the copy back to the source's values. Otherwise the next round would also
                // mark the member changed in this one.
                copy->AssignFrom(*source);
            }
            Destroy(changed);
        }
        Destroy(copy);
        Destroy(source);
    }

    // A reason longer than 160 characters never enters a message, so no copy can carry one.
    sonvel::session::SessionLeaveMessage leave;
    // The short text shows that the refused one leaves the old value standing and does not cut
    // itself to 160.
    leave.reason.Set("Leaving");
    leave.reason.Set(std::string(161, 'r').c_str());
    EXPECT_TRUE(leave.reason.Get() == "Leaving");
}

TEST_F(ProtocolClassesTest, UnknownClassesAreSkippedByTheirLength)
{
    namespace session = sonvel::session;
    // A ticket request whose attachment is the player manager's, then a ready message.
    session::SessionTicketRequestMessage request;
    sonvel::player::PlayerTicketAttachment attachment;
    ProtocolFillVisitor fill;
    attachment.Accept(fill);
    // attachment is declared after request and so is destroyed before it; the reference is
    // therefore set to null at the end, while both still exist.
    ASSERT_EQ(request.requestAttachment.Set(&attachment).GetCode(), EResult::Ok);
    session::SessionReadyMessage ready;
    ready.sessionRefId.Set(12);
    U8 buffer[1024] = {};
    BitStream stream(sizeof(buffer), buffer);
    ASSERT_EQ(SerializeObject(request, stream).GetCode(), EResult::Ok);
    // The bit position where the request's frame ends and the ready message begins, which is where
    // a receiver has to be after refusing the first.
    const U32 between = stream.GetWritePosition();
    ASSERT_EQ(SerializeObject(ready, stream).GetCode(), EResult::Ok);

    // A receiver without the player classes refuses the request, leaves nothing behind and reads
    // the next message from the end of the refused one.
    sonvel::UnregisterPlayerClasses(mProtocol->factory);
    BitStream input(sizeof(buffer), stream.GetWritePosition(), buffer);
    DataContainer* read = nullptr;
    // The request's own class is still registered; the nested attachment is what cannot be made.
    // The whole message is refused, not just the attachment.
    EXPECT_EQ(DeserializeObject(read, input, mProtocol->factory).GetCode(), EResult::Failed);
    EXPECT_EQ(read, nullptr);
    EXPECT_EQ(input.GetReadPosition(), between);
    // Reading the value 12 proves that the stream was left exactly on the next frame.
    ASSERT_EQ(DeserializeObject(read, input, mProtocol->factory).GetCode(), EResult::Ok);
    EXPECT_EQ(static_cast<session::SessionReadyMessage*>(read)->sessionRefId.Get(), 12u);
    Destroy(read);

    // A class the receiver does not know at all is skipped the same way.
    sonvel::UnregisterSessionClasses(mProtocol->factory);
    BitStream again(sizeof(buffer), stream.GetWritePosition(), buffer);
    // Starts at the ready message, whose own class now has no entry. The length in its frame still
    // carries the reader to its end.
    again.SetReadPosition(between);
    EXPECT_EQ(DeserializeObject(read, again, mProtocol->factory).GetCode(), EResult::Failed);
    EXPECT_EQ(again.GetReadPosition(), stream.GetWritePosition());
    // The sender's instances live on, destroyable as before; the teardown checks.
    request.requestAttachment.Set(nullptr);
}
} // namespace
} // namespace nimbral
