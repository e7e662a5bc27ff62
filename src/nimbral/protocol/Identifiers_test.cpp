#include "nimbral/protocol/Identifiers.hpp"
#include "nimbral/protocol/ObjectPeerRoles.hpp"

#include <gtest/gtest.h>

#include <string>

namespace nimbral::sonvel
{
namespace
{
std::string Text(const Vorn::String& text)
{
    return text.CStr();
}

TEST(Identifiers, InvalidValuesPrintUnsignedAndSortLast)
{
    EXPECT_EQ(Text(SessionPeerId().ToString()), "4294967295");
    EXPECT_EQ(Text(ConnectionId().ToString()), "65535");
    EXPECT_EQ(Text(ObjectRefId().ToDescriptionString()), "invalid");
    EXPECT_EQ(Text(ObjectRefId(7).ToDescriptionString()), "7");
    EXPECT_FALSE(ActivationId().IsValid());
    EXPECT_TRUE(ActivationId(1).IsValid());
    EXPECT_TRUE(SessionPeerId(31) < SessionPeerId());
    EXPECT_TRUE(ConnectionId(0xFFFE) < ConnectionId());
    EXPECT_FALSE(RoutingGroupId() < RoutingGroupId(5));
    Vorn::String line;
    line << "(ConnectionId " << ConnectionId(12) << ")";
    EXPECT_EQ(Text(line), "(ConnectionId 12)");

    // Session 5 on dispatcher 1.
    const ObjectRefId object(U32(0x80000000u | (1u << 28) | (5u << 21) | 3u));
    EXPECT_EQ(object.GetDispatcherIndex(), 1u);
    EXPECT_EQ(object.GetSessionBits(), 5u);
}

TEST(Identifiers, GuidsOrderByteByByteWithPrefixesFirst)
{
    const U8 a[] = {1, 2};
    const U8 b[] = {1, 2, 0};
    const U8 c[] = {1, 1, 0xFF};
    EXPECT_TRUE(ObjectGUID(a, 2) < ObjectGUID(b, 3));
    EXPECT_TRUE(ObjectGUID(c, 3) < ObjectGUID(a, 2));
    EXPECT_FALSE(ObjectGUID(a, 2) < ObjectGUID(c, 3));
    EXPECT_EQ(ObjectGUID(), ObjectGUID());
    EXPECT_NE(ObjectGUID(a, 2), ObjectGUID(b, 3));
    const U8 d[] = {0x0A, 0xBC};
    EXPECT_EQ(Text(ObjectGUID(d, 2).ToString()), "0ABC");
}

TEST(Identifiers, RoleTextsAndTests)
{
    const SessionPeerId none;
    EXPECT_EQ(Text(ObjectPeerRoles(SessionPeerId(0), SessionPeerId(2), SessionPeerId(2)).ToString()),
              "-- \"Master\"-Host(0)-Master(2)-Local(2)");
    EXPECT_EQ(Text(ObjectPeerRoles(none, none, SessionPeerId(5)).ToString()),
              "-- \"Replica\"-Host(invalid)-Master(invalid)-Local(5)");
    EXPECT_EQ(Text(ObjectPeerRoles().ToString()),
              "-- \"Master\"-Host(invalid)-Master(invalid)-Local(invalid).");
    const Vorn::String descriptor("D ");
    EXPECT_EQ(Text(ObjectPeerRoles().ToStringWithDescriptor(&descriptor)),
              "D -- \"Master\"-Host(invalid)-Master(invalid)-Local(invalid).");

    const ObjectPeerRoles master(SessionPeerId(0), SessionPeerId(1), SessionPeerId(1));
    EXPECT_FALSE(master.IsRemoteMaster(SessionPeerId(1))); // the local peer, though it is the master
    EXPECT_FALSE(master.IsMasterTowards(SessionPeerId(1)));
    EXPECT_TRUE(master.IsMasterTowards(SessionPeerId(2)));
    const ObjectPeerRoles replica(SessionPeerId(0), SessionPeerId(3), SessionPeerId(1));
    EXPECT_TRUE(replica.IsReplica());
    EXPECT_TRUE(replica.IsRemoteMaster(SessionPeerId(3)));
    EXPECT_FALSE(replica.IsMasterTowards(SessionPeerId(3)));
}
} // namespace
} // namespace nimbral::sonvel
