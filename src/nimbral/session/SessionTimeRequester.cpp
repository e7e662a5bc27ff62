/*
 * Keeps one session's clock in step with its host by a timed request and answer exchange. Update
 * paces OnTimer, which on the host starts the clock and elsewhere sends the host a request stamped
 * with the local time. HandleTimePacket takes both directions: it answers a request with the
 * session time and the stamp sent back, and turns an answer into an offset that it averages into
 * the clock. The two paths meet in mSynchronised, set by the tenth answer and read when the next
 * request has gone out. Clock changes go through the manager, which also tells the main thread's
 * copies.
 */
#include "nimbral/session/SessionTimeRequester.hpp"

#include "nimbral/base/TextUtil.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/services/StatsManager.hpp"
#include "nimbral/session/SessionManager.hpp"
#include "nimbral/session/SessionTimeManager_Network.hpp"
#include "nimbral/transport/Packets.hpp"
#include "nimbral/transport/PeerManager_Network.hpp"

namespace nimbral::sonvel::session
{
namespace
{
// Writes a time packet between the statistics' PacketBegin and PacketEnd (a session packet).
template <class Write>
bool WriteReported(stats::StatsManager* statistics, S32 peer, BitStream& stream, Write write) noexcept
{
    // Read once, so that a begun report is closed by an end or a cancel even if the setting
    // changes during the write.
    const bool report = statistics && statistics->IsEnabled(stats::STATS_PACKET);
    if (report)
        statistics->PostPacketBegin(peer, PACKET_SESSION, stream.GetWritePosition(), 1);
    const bool written = write();
    if (report)
        written ? statistics->PostPacketEnd(stream.GetWritePosition()) : statistics->PostPacketCancel();
    return written;
}

template <class Build>
void TimerLog(LogContext* log, Build build) noexcept
{
    WriteLogLine(log, LogChannel(LOG_TIMER), LOG_INFO, build);
}
} // namespace

void SessionTimeRequester::Update(U32 nowMs) noexcept
{
    // The first call runs at once, since no due time is set yet. Later, with a due time of 0x6D0
    // (0xFFFFFF00 + 2000), a call at 0xFFFFFF10 gives a negative distance and waits, though the
    // plain number is larger.
    if (mDueSet && S32(nowMs - mNextDue) < 0)
        return;
    OnTimer(nowMs);
    mDueSet = true;
    // Added after OnTimer, which may have changed the period, and counted from this run, so a late
    // call does not bring a burst of requests to catch up.
    mNextDue = nowMs + mPeriodMs;
}

// An early return leaves the period as it is, so Update tries again one unchanged period later.
void SessionTimeRequester::OnTimer(U32 nowMs) noexcept
{
    SessionManager* sessions = mManager.GetSessionManager();
    PeerManager_Network* peers = mManager.GetPeerManager();
    if (mPaused || !sessions || !peers)
        return;
    Session* session = sessions->FindSession(S32(mSessionRefId));
    if (!session || session->GetLocalPeerId() == -1 || session->GetHostPeerId() == -1)
        return;
    // On the host this finds its own entry, so its clock does not start before it is listed among
    // the session's peers.
    const SessionPeer* host = session->FindSessionPeer(session->GetHostPeerId());
    if (!host)
        return;
    SessionClock* clock = mManager.GetSessionTime(mSessionRefId);
    if (session->IsLocalHost())
    {
        // Only a clock that was never set is started; without the test each run would put the
        // host's time back to 0.
        if (clock && !clock->IsValid())
            mManager.SetSessionTimeInMs(mSessionRefId, 0);
        return;
    }
    // The value is dropped on purpose: reading is what moves the clock a step toward its target,
    // so it goes on converging when nobody else reads it.
    if (clock)
        clock->GetTimeInMs(nowMs);
    LogContext* log = mManager.GetLogContext();
    const SecureKey& key = session->GetSessionDescriptor().secureKey.Get();
    const U16 connection = peers->GetConnectionId(host->peerDescriptor, key.value.Get());
    if (connection == PeerManager_Network::NO_CONNECTION)
    {
        TimerLog(log,
                 [&](Vorn::String& line)
                 {
                     line << "[Session " << mSessionRefId
                          << "] - Time request - Invalid connection id. (PeerDescriptorId "
                          << host->peerDescriptor.ToString() << ")" << key << "(SessionRefId "
                          << host->peerSessionRefId << ")";
                 });
        return;
    }
    PeerPacket* packet = nullptr;
    if (!peers->GetPacket(EPacketType_SessionTime, connection, mSessionRefId, packet) || !packet)
    {
        TimerLog(log,
                 [&](Vorn::String& line)
                 {
                     line << "[Session " << mSessionRefId
                          << "] - Time request - Unable to obtain packet. (PeerDescriptorId "
                          << host->peerDescriptor.ToString() << ")(SessionRefId " << host->peerSessionRefId
                          << ")";
                 });
        return;
    }
    // The packet names the session by the host's id for it, not by ours. The send time travels
    // with it and comes back in the answer, so no list of open requests is kept.
    if (!WriteReported(mManager.GetStatistics(), S32(connection), packet->stream,
                       [&] {
                           return SessionTimeManager_Network::WriteRequest(
                               packet->stream, U32(host->peerSessionRefId), nowMs);
                       }))
    {
        // A packet that is not sent has to be given back to the peer manager.
        BasePacket* base = packet;
        peers->ReleasePacket(base);
        return;
    }
    peers->SendPacket(nullptr, packet, mSessionRefId);
    TimerLog(log,
             [&](Vorn::String& line)
             {
                 line << "[Session " << mSessionRefId << "] - Time request (PeerDescriptorId "
                      << host->peerDescriptor.ToString() << ")(SessionRefId " << host->peerSessionRefId
                      << ")(SendTimeInMs " << nowMs << ")";
             });
    // Reached only when a request went out. After the tenth answer the request already due within
    // 100 ms still goes, and the 2000 ms spacing starts from that one.
    mPeriodMs = mSynchronised ? SYNCHRONISED_PERIOD_MS : CONVERGING_PERIOD_MS;
}

// Ok also covers packets that are ignored, when paused or when the sender is no peer of the
// session. Failed means no session or managers, a field that could not be read or written, or a
// send time in the future.
EResult SessionTimeRequester::HandleTimePacket(const PeerDescriptor& sender, BitStream& stream) noexcept
{
    if (mPaused)
        return EResult(EResult::Ok);
    SessionManager* sessions = mManager.GetSessionManager();
    PeerManager_Network* peers = mManager.GetPeerManager();
    Session* session = sessions ? sessions->FindSession(S32(mSessionRefId)) : nullptr;
    if (!session || !peers)
        return EResult(EResult::Failed);
    const SessionPeer* peer = session->FindSessionPeer(sender);
    if (!peer)
        return EResult(EResult::Ok);
    bool request = false;
    if (!stream.ReadBit(request))
        return EResult(EResult::Failed);
    LogContext* log = mManager.GetLogContext();
    if (request)
    {
        U32 sendTime = 0;
        if (!stream.ReadCompressedU32(sendTime))
            return EResult(EResult::Failed);
        const U16 connection = peers->GetConnectionId(
            peer->peerDescriptor, session->GetSessionDescriptor().secureKey.Get().value.Get());
        PeerPacket* packet = nullptr;
        if (connection == PeerManager_Network::NO_CONNECTION ||
            !peers->GetPacket(EPacketType_SessionTime, connection, mSessionRefId, packet) || !packet)
        {
            TimerLog(log,
                     [&](Vorn::String& line)
                     {
                         line << "[Session " << mSessionRefId
                              << "] - Time request respond - Unable to obtain packet"
                              << "(PeerDescriptorId " << peer->peerDescriptor.ToString() << ")(SessionRefId "
                              << peer->peerSessionRefId << ")";
                     });
            // The request just goes unanswered; the requester's timer asks again without waiting
            // for an answer.
            return EResult(EResult::Ok);
        }
        const U32 sessionTime = mManager.GetSessionTimeInMs(mSessionRefId);
        if (!WriteReported(mManager.GetStatistics(), S32(connection), packet->stream,
                           [&]
                           {
                               return SessionTimeManager_Network::WriteAnswer(
                                   packet->stream, U32(peer->peerSessionRefId), sessionTime, sendTime);
                           }))
        {
            BasePacket* base = packet;
            peers->ReleasePacket(base);
            return EResult(EResult::Failed);
        }
        peers->SendPacket(nullptr, packet, mSessionRefId);
        TimerLog(log,
                 [&](Vorn::String& line)
                 {
                     line << "[Session " << mSessionRefId
                          << "] - Time request respond sent (PeerDescriptorId "
                          << peer->peerDescriptor.ToString() << ")(SessionRefId " << peer->peerSessionRefId
                          << ")(SenderTimeInMs " << sendTime << ")(SessionTimeInMs " << sessionTime << ")";
                 });
        return EResult(EResult::Ok);
    }

    U32 hostTime = 0, sendTime = 0;
    if (!stream.ReadCompressedU32(hostTime) || !stream.ReadCompressedU32(sendTime))
        return EResult(EResult::Failed);
    const U32 now = mManager.Now();
    // An answer to a request from the future is not ours to believe.
    if (S32(now - sendTime) < 0)
        return EResult(EResult::Failed);
    const U32 arrival = mManager.Now();
    const U32 roundTrip = arrival - sendTime;
    // Takes the way back as half the round trip. A request sent at 1170 and answered with 5285
    // arrives at 1200: the round trip is 30, the estimate 5300 and the offset 4100.
    const U32 estimate = hostTime + roundTrip / 2;
    mLastRoundTrip = roundTrip;
    const U32 offset = estimate - arrival;
    if (mSamples == 0)
        mBatchOffset = offset;
    // Summing distances from the first offset keeps the average right across the wrap: offsets
    // 0xFFFFFFFE and 2 give a sum of 4, and 0xFFFFFFFE + 4 / 2 is 0, where averaging the raw
    // values would give 0x80000000.
    mEstimateSum += S32(offset - mBatchOffset);
    ++mSamples;
    ++mAnswers;
    if (mAnswers == ANSWERS_TO_SYNCHRONISE)
        mSynchronised = true;
    // Read before the clock is set below, so the logged difference is against the time before the
    // correction.
    const U32 current = mManager.GetSessionTimeInMs(mSessionRefId);
    // The closing answer is already in the sum, so the division below has at least one sample.
    // After an estimate at 1000, an answer at 1500 still joins the batch and one at 1600 closes
    // it.
    const bool batchDone = !mEstimated || S32(now - mNextEstimate) > 0;
    // The host's session time now as the batch's answers tell it.
    const U32 average = arrival + mBatchOffset + U32(S32(mEstimateSum / S64(mSamples)));
    TimerLog(log,
             [&](Vorn::String& line)
             {
                 line << "[Session " << mSessionRefId << "] - Time request respond received"
                      << (batchDone ? " and new estimate" : "") << "(PeerDescriptorId "
                      << peer->peerDescriptor.ToString() << ")(SenderTimeInMs " << sendTime
                      << ")(SenderSessionTimeInMs " << hostTime << ")(SessionTimeInMs " << current
                      << ")(EstimatedSessionTimeInMs " << estimate << ")(DeltaSessionTimeInMs "
                      << S32(estimate - current) << ")(RoundTripTimeInMs " << roundTrip << ")";
                 if (batchDone)
                     line << "(Average Estimated SessionTimeInMs " << average << ")";
             });
    if (batchDone)
    {
        // The average holds for this moment, so it is set at once and not kept for later.
        mManager.SetSessionTimeInMs(mSessionRefId, average);
        mEstimateSum = 0;
        // With no samples the next answer replaces mBatchOffset, which therefore needs no reset.
        mSamples = 0;
        mEstimated = true;
        mNextEstimate = now + BATCH_MS;
    }
    return EResult(EResult::Ok);
}
} // namespace nimbral::sonvel::session
