#include "nimbral/punch/PunchTraversal.hpp"
#include "nimbral/testing/CapturingLogContext.hpp"

#include <gtest/gtest.h>

namespace nimbral::punch
{
namespace
{
// Three peers: two ports of one address, and the first port with another GUID.
struct Peers
{
    Peers()
    {
        Fill(first, 3074, 1);
        Fill(second, 3075, 1);
        Fill(otherGuid, 3074, 2);
    }
    static void Fill(sonvel::PeerDescriptor& peer, U16 port, U8 guid)
    {
        peer.address.Set(IpAddress("10.0.0.5", port));
        const U8 bytes[2] = {guid, 0x02};
        peer.peerGuid.Set(bytes, sizeof(bytes));
    }
    sonvel::PeerDescriptor first, second, otherGuid;
};

// Probes are found by address, port and GUID; an unknown peer ends the caller's wait with Failed;
// an open probe answers Ok without an address; a completed one gives its address, empty when the
// peer could not be reached.
TEST(PunchTraversalTest, PreferredAddressOfEachProbe)
{
    Testing::CapturingLogContext log;
    log.mLogger.SetGlobalLevel(3);
    PunchTraversal traversal(&log);
    const Peers peers;
    IpAddress address("10.9.9.9", 1);
    bool completed = false;
    EXPECT_EQ(traversal.GetPreferredAddress(address, peers.first, completed).GetCode(), EResult::Failed);
    EXPECT_TRUE(completed);
    EXPECT_FALSE(address.IsSet());
    ASSERT_EQ(log.mLines.size(), 1u);
    EXPECT_EQ(log.mLines[0].channel, "peermanager");
    EXPECT_EQ(log.mLines[0].text.rfind(
                  "PunchTraversal::GetPreferredAddress() cannot find probe for 10.0.0.5:3074", 0),
              0u);

    ASSERT_EQ(traversal.StartProbePeer(peers.first).GetCode(), EResult::Ok);
    // A second start keeps the one probe.
    EXPECT_EQ(traversal.StartProbePeer(peers.first).GetCode(), EResult::Ok);
    ASSERT_EQ(traversal.StartProbePeer(peers.second).GetCode(), EResult::Ok);
    address = IpAddress("10.9.9.9", 1);
    EXPECT_EQ(traversal.GetPreferredAddress(address, peers.first, completed).GetCode(), EResult::Ok);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(address.IsSet());
    EXPECT_NE(log.mLines.back().text.find(" ProbeMapSize(2). outOperationCompleted=0"), std::string::npos);

    ASSERT_EQ(traversal.CompleteProbe(peers.first, IpAddress("192.168.1.7", 4000)).GetCode(), EResult::Ok);
    ASSERT_EQ(traversal.CompleteProbe(peers.second, IpAddress()).GetCode(), EResult::Ok);
    EXPECT_EQ(traversal.CompleteProbe(peers.otherGuid, IpAddress()).GetCode(), EResult::Failed);
    EXPECT_EQ(traversal.GetPreferredAddress(address, peers.first, completed).GetCode(), EResult::Ok);
    EXPECT_TRUE(completed);
    EXPECT_EQ(address.ToString(), IpAddress("192.168.1.7", 4000).ToString());
    EXPECT_NE(log.mLines.back().text.find("outOperationCompleted=1"), std::string::npos);
    EXPECT_EQ(traversal.GetPreferredAddress(address, peers.second, completed).GetCode(), EResult::Ok);
    EXPECT_TRUE(completed);
    EXPECT_FALSE(address.IsSet());
    // Another GUID at the same address and port is another peer.
    EXPECT_EQ(traversal.GetPreferredAddress(address, peers.otherGuid, completed).GetCode(), EResult::Failed);

    traversal.StopProbePeer(peers.first);
    EXPECT_EQ(traversal.GetProbeCount(), 1u);
    EXPECT_EQ(traversal.GetPreferredAddress(address, peers.first, completed).GetCode(), EResult::Failed);
}
} // namespace
} // namespace nimbral::punch
