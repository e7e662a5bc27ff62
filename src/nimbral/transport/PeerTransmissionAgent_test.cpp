#include "nimbral/transport/PeerTransmissionAgent.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace nimbral::sonvel
{
namespace
{
// Records what the agent reports: each settled packet id with its fate, and the window notices.
class AgentTestOwner : public TransmissionAgentOwner
{
public:
    void OnTransmissionResult(bool lost, U32 packetId, PeerTransmissionAgent&, TransmissionResultListener*,
                              PeerPacket*) noexcept override
    {
        results.push_back({packetId, lost});
    }
    void OnTransmissionWindowFull(bool full) noexcept override { (full ? raised : cleared)++; }
    void ReleaseHeldPacket(PeerPacket*) noexcept override {}

    struct Result
    {
        U32 packetId;
        bool lost;
        bool operator==(const Result&) const = default;
    };
    std::vector<Result> results;
    U32 raised = 0;
    U32 cleared = 0;
};

TEST(PeerTransmissionAgent, NumbersFromTheResetValuesAndFillsAWindowOf32)
{
    AgentTestOwner owner;
    PeerTransmissionAgent agent(&owner, 100);
    EXPECT_EQ(agent.NextUnreliableId(100, EPacketType_SessionTime), 1u);
    U32 sendId = 0;
    for (U32 i = 0; i < 32; ++i)
    {
        ASSERT_TRUE(agent.AddToWindow(100, nullptr, nullptr, i, sendId));
        EXPECT_EQ(sendId, 33 + i);
    }
    EXPECT_FALSE(agent.AddToWindow(100, nullptr, nullptr, 32, sendId)); // the 33rd
    EXPECT_FALSE(agent.HasRoom());
    EXPECT_EQ(owner.raised, 1u);
    // The peer confirms the oldest: room again, and the notice clears once.
    ASSERT_TRUE(agent.ConfirmManyTransmission(33, 1, true));
    EXPECT_TRUE(agent.HasRoom());
    EXPECT_TRUE(agent.HasRoom());
    EXPECT_EQ(owner.cleared, 1u);
    EXPECT_EQ(owner.raised, 1u);
    EXPECT_TRUE(agent.IsConfirmed());
}

// Send ages by family on the wrapping clock: a family never sent is as old as can be, also when the
// clock reads 0; data types share one time; a type of no family has no age.
TEST(PeerTransmissionAgent, SendAgesRunAcrossTheClocksWrap)
{
    AgentTestOwner owner;
    PeerTransmissionAgent agent(&owner, 100);
    for (const U32 now : {0u, 5u, 0xFFFFFFF0u})
        EXPECT_EQ(agent.GetSendAge(EPacketType_KeepAlive, now), 0xFFFFFFFFu) << now;
    agent.SetLastSendTime(EPacketType_KeepAlive, 0xFFFFFFF0u);
    EXPECT_EQ(agent.GetSendAge(EPacketType_KeepAlive, 0x10u), 0x20u);
    EXPECT_EQ(agent.GetSendAge(EPacketType_Contact, 0x10u), 0xFFFFFFFFu);
    agent.SetLastSendTime(EPacketType_Stream, 0);
    EXPECT_EQ(agent.GetSendAge(EPacketType_SessionMessage, 3), 3u);
    EXPECT_EQ(agent.GetSendAge(EPacketType_Ack, 3), 3u);
    EXPECT_EQ(agent.GetSendAge(EPacketType_SessionTime, 3), 0xFFFFFFFFu);
}

TEST(PeerTransmissionAgent, ReceivedIdsMakeTheHistory)
{
    using A = PeerTransmissionAgent;
    AgentTestOwner owner;
    PeerTransmissionAgent agent(&owner, 0);
    EXPECT_EQ(agent.ReceiveSendId(1, 33), A::RECEIVE_TAKEN);
    EXPECT_EQ(agent.GetHighestReceivedId(), 33u);
    EXPECT_EQ(agent.GetHistoryBits(), 0xFFFFFFFFu);
    EXPECT_EQ(agent.ReceiveSendId(2, 33), A::RECEIVE_OLD); // duplicate
    EXPECT_EQ(agent.ReceiveSendId(3, 34), A::RECEIVE_TAKEN);
    EXPECT_EQ(agent.ReceiveSendId(4, 36), A::RECEIVE_TAKEN); // 35 lost
    EXPECT_EQ(agent.GetHighestReceivedId(), 36u);
    EXPECT_EQ(agent.GetHistoryBits() & 0x7u, 0b101u);      // 36, not 35, 34
    EXPECT_EQ(agent.ReceiveSendId(5, 35), A::RECEIVE_OLD); // late
    // Only ids taken keep the peer alive.
    EXPECT_EQ(agent.GetLastReceiveTime(), 4u);

    // A whole window ahead is the most a sender can be; one more is forged and changes nothing.
    for (const U32 ahead : {33u, 100000u, 0x7FFFFFFFu})
    {
        EXPECT_EQ(agent.ReceiveSendId(6, 36 + ahead), A::RECEIVE_AHEAD) << ahead;
        EXPECT_EQ(agent.GetHighestReceivedId(), 36u);
    }
    EXPECT_EQ(agent.GetLastReceiveTime(), 4u);
    EXPECT_EQ(agent.ReceiveSendId(7, 36 + 32), A::RECEIVE_TAKEN);
    EXPECT_EQ(agent.GetHistoryBits(), 1u); // the 31 ids before it were not seen
    EXPECT_EQ(agent.ReceiveSendId(8, 40), A::RECEIVE_OLD);

    // The requester's last sent id marks nothing it did not see, and may not lie beyond the window.
    PeerTransmissionAgent requested(&owner, 0);
    EXPECT_EQ(requested.ReceiveId(1, 35, false, true), A::RECEIVE_TAKEN);
    EXPECT_EQ(requested.GetHistoryBits() & 0xFu, 0b1000u); // 35 to 33 unseen, 32 from the reset
    EXPECT_EQ(requested.ReceiveId(2, 35, false, true), A::RECEIVE_REPEATED);
    EXPECT_EQ(requested.GetLastReceiveTime(), 2u);
    EXPECT_EQ(requested.ReceiveId(3, 35, false, false), A::RECEIVE_REPEATED);
    EXPECT_EQ(requested.ReceiveId(4, 35 + 33, false, true), A::RECEIVE_AHEAD);
    EXPECT_EQ(requested.GetHighestReceivedId(), 35u);
    EXPECT_EQ(requested.GetLastReceiveTime(), 2u);

    // Unreliable sequence numbers: the same one again, an older one, one beyond their window.
    EXPECT_EQ(requested.ReceiveUnreliableId(5), A::RECEIVE_TAKEN);
    EXPECT_EQ(requested.ReceiveUnreliableId(5), A::RECEIVE_REPEATED);
    EXPECT_EQ(requested.ReceiveUnreliableId(4), A::RECEIVE_OLD);
    EXPECT_EQ(requested.ReceiveUnreliableId(5 + 1025), A::RECEIVE_AHEAD);
    EXPECT_EQ(requested.ReceiveUnreliableId(5 + 1024), A::RECEIVE_TAKEN);
    EXPECT_EQ(requested.GetHighestUnreliableReceived(), 5u + 1024u);
}

// Sends that fail here move nothing the peer knows of: the sender stays within a window of the
// highest confirm id the peer reported, so the peer never takes its packets for forged ones.
TEST(PeerTransmissionAgent, FailedSendsDoNotRunAheadOfThePeer)
{
    AgentTestOwner owner;
    PeerTransmissionAgent agent(&owner, 0);
    U32 sendId = 0;
    for (U32 round = 0; round < 3; ++round)
        while (agent.HasRoom())
        {
            ASSERT_TRUE(agent.AddToWindow(0, nullptr, nullptr, 0, sendId));
            agent.ReportLostThrough(sendId); // the socket refused it
        }
    EXPECT_EQ(sendId, 64u);
    EXPECT_EQ(agent.GetOutstanding(), 0u);
    EXPECT_EQ(agent.GetPeerConfirmedId(), 32u);
    // The peer's confirmation of the last id opens the next window.
    ASSERT_TRUE(agent.ConfirmManyTransmission(64, 0, true));
    EXPECT_EQ(agent.GetPeerConfirmedId(), 64u);
    EXPECT_TRUE(agent.HasRoom());
}

TEST(PeerTransmissionAgent, ConfirmationsSettleNewestFirst)
{
    AgentTestOwner owner;
    PeerTransmissionAgent agent(&owner, 0);
    U32 sendId = 0;
    for (U32 packetId = 33; packetId <= 40; ++packetId)
        ASSERT_TRUE(agent.AddToWindow(0, nullptr, nullptr, packetId, sendId)); // packet id = send id here
    EXPECT_FALSE(agent.ConfirmManyTransmission(41, 0, true));                  // from the future
    EXPECT_TRUE(owner.results.empty());
    ASSERT_TRUE(agent.ConfirmManyTransmission(40, 0, true));
    std::vector<AgentTestOwner::Result> expected;
    for (U32 id = 40; id >= 33; --id)
        expected.push_back({id, true});
    EXPECT_EQ(owner.results, expected);
    EXPECT_EQ(agent.GetNextConfirmId(), 41u);
    EXPECT_EQ(agent.GetOutstanding(), 0u);
    EXPECT_FALSE(agent.IsConfirmed());
    EXPECT_TRUE(agent.ConfirmManyTransmission(39, 0xFF, true)); // old news
    EXPECT_EQ(owner.results.size(), 8u);

    // History 101 at 36 over 33..36: 36 and 34 confirmed, 35 and 33 lost.
    AgentTestOwner second;
    PeerTransmissionAgent other(&second, 0);
    for (U32 packetId = 33; packetId <= 36; ++packetId)
        ASSERT_TRUE(other.AddToWindow(0, nullptr, nullptr, packetId, sendId));
    ASSERT_TRUE(other.ConfirmManyTransmission(36, 0b0101, true));
    EXPECT_EQ(second.results,
              (std::vector<AgentTestOwner::Result>{{36, false}, {35, true}, {34, false}, {33, true}}));
}
} // namespace
} // namespace nimbral::sonvel
