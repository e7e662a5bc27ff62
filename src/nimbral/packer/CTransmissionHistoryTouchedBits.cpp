/*
 * Tracks which bits of an object's memento still have to reach one peer, and settles them when the
 * packets that carried them are delivered or lost. A send runs through GetTouchedBitsToSend and
 * then AddTransmission, which moves the pending bits into a pooled transmission; its result later
 * confirms the bits or makes them pending again. In independent mode a result settles one packet,
 * while in delta mode a result read from the packet's own slot settles the older ones too. Both
 * classes work on the history's pending set, in-flight set and size carrier, and an ended
 * transmission returns to the pool through OnTransmissionTerminate.
 */
#include "nimbral/packer/CTransmissionHistoryTouchedBits.hpp"

#include "nimbral/base/TextUtil.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/log/Logger.hpp"

namespace nimbral::sonvel
{
namespace
{
// The first set less the second; an all-clear set of the first's size when the sizes differ.
TouchedMask TouchedDifference(const TouchedMask& first, const TouchedMask& second) noexcept
{
    TouchedMask result = first;
    if (!result.Subtract(second))
        result.SetAll(false);
    return result;
}

template <class Build>
void LogTouchedLine(LogContext* context, const Vorn::String& name, Build build) noexcept
{
    WriteLogLine(context, LogChannel(LOG_TRANSMISSIONHISTORY), LOG_INFO,
                 [&](Vorn::String& line)
                 {
                     line << "GUID: " << name;
                     build(line);
                 });
}
} // namespace

CTransmissionHistoryTouchedBits* CTransmissionTouchedBits::GetTouchedHistory() const noexcept
{
    // The cast relies on AddTransmission being what attaches these transmissions. The result may
    // be null, so the completion and status callbacks test it before they go on to the Process
    // methods, which do not.
    return static_cast<CTransmissionHistoryTouchedBits*>(mHistory);
}

EResult CTransmissionTouchedBits::OnTransmissionComplete(LogContext* context) noexcept
{
    if (IsStale())
    {
        // The slot carries a newer packet, so this packet's fate will never be heard: its bits
        // count as lost and are marked again rather than left unsent.
        mState = CTransmissionSlot::STATUS_LOST;
        WriteLogLine(context, LogChannel(LOG_TRANSMISSIONHISTORY), LOG_INFO,
                     [](Vorn::String& line) { line << EResult::NameOf(EResult::Failed); });
        const CTransmissionHistoryTouchedBits* owner = GetTouchedHistory();
        // Just this packet's own bits are handled here; the older transmissions are left to their
        // own results.
        if (owner && owner->GetWindow())
        {
            if (mIndependent)
                ProcessIndependentResult(context, mTransmissionId, mState);
            else
                ProcessDeltaResult(context, mTransmissionId, mState);
        }
        Terminate();
        return EResult::Failed;
    }
    mState = mSlot ? mSlot->GetStatus() : STATE_OUTSTANDING;
    CTransmissionHistoryTouchedBits* history = GetTouchedHistory();
    if (!history || !history->GetWindow())
    {
        Terminate();
        return EResult::Failed;
    }
    const U32 id = mTransmissionId;
    const U32 state = mState;
    if (mIndependent)
    {
        if (ProcessIndependentResult(context, id, state).GetCode() <= 0)
        {
            Terminate();
            return EResult::Failed;
        }
    }
    else
    {
        if (ProcessDeltaResult(context, id, state).GetCode() <= 0)
        {
            Terminate();
            return EResult::Failed;
        }
        // This packet repeated everything the older ones carried that was still unconfirmed.
        for (CTransmissionTouchedBits* older = Older(); older;)
        {
            // Read before Terminate, which gives the older transmission back and ends its place in
            // the list.
            CTransmissionTouchedBits* next = older->Older();
            // When packet 12 settles, 11 and 10 take its status: delivered, their bits leave the
            // in-flight set; lost, their bits become pending again.
            if (older->mTransmissionId < id)
                older->ProcessDeltaResult(context, id, state);
            older->Terminate();
            older = next;
        }
    }
    Terminate();
    return EResult::Ok;
}

EResult CTransmissionTouchedBits::OnTransmissionStatusChanged(LogContext*, U32, U32 newStatus) noexcept
{
    // A newer packet in the slot says nothing about this one.
    if (IsStale())
        return EResult::Ok;
    CTransmissionHistoryTouchedBits* history = GetTouchedHistory();
    if (!history || !history->GetWindow())
    {
        Terminate();
        return EResult::Failed;
    }
    // Bits count as in flight once the packet is sent, so that later deltas repeat them.
    // Independent mode repeats nothing and uses neither the in-flight nor the superseded set.
    if (!mIndependent && newStatus == CTransmissionSlot::STATUS_SENT)
    {
        MarkSupersededInOlder();
        history->mInFlight.Unite(mBits);
    }
    return EResult::Ok;
}

void CTransmissionTouchedBits::MarkSupersededInOlder() noexcept
{
    for (CTransmissionTouchedBits* older = Older(); older; older = older->Older())
        older->mSupersededByNewer.Unite(mBits);
}

EResult CTransmissionTouchedBits::ProcessDeltaResult(LogContext* context, U32, U32 status) noexcept
{
    CTransmissionHistoryTouchedBits* history = GetTouchedHistory();
    if (status == CTransmissionSlot::STATUS_DELIVERED)
    {
        LogTouchedLine(context, mObjectName,
                       [&](Vorn::String& line) { line << " ACK  D: " << mBits.ToString(); });
        // A bit that a newer packet also carried stays in flight until that packet settles. With
        // {1, 2} here and {2} in a newer packet, this delivery takes out 1 and leaves 2, whose
        // later value may still be on its way.
        history->mInFlight.Subtract(TouchedDifference(mBits, mSupersededByNewer));
        history->SetBaseline();
        CheckForTouchedBitSizeRecentTransmissions(context);
    }
    else if (status == CTransmissionSlot::STATUS_LOST)
    {
        LogTouchedLine(context, mObjectName,
                       [&](Vorn::String& line) { line << " NACK D: " << mBits.ToString(); });
        // A packet written for a layout of another size has bit numbers that no longer fit the
        // pending set, so its loss marks nothing.
        if (history->mPending.GetSize() == mBits.GetSize())
        {
            history->mPending.Unite(mBits);
            history->mInFlight.Subtract(mBits);
        }
    }
    return EResult::Ok;
}

EResult CTransmissionTouchedBits::ProcessIndependentResult(LogContext* context, U32, U32 status) noexcept
{
    CTransmissionHistoryTouchedBits* history = GetTouchedHistory();
    if (status == CTransmissionSlot::STATUS_DELIVERED)
    {
        LogTouchedLine(context, mObjectName,
                       [&](Vorn::String& line) { line << " ACK  I: " << mBits.ToString(); });
        history->SetBaseline();
        // Older packets still under way learn which of their bits the peer now holds in a later
        // state; their own loss then leaves those bits alone.
        for (CTransmissionTouchedBits* older = Older(); older; older = older->Older())
            older->mAcknowledgedByNewer.Unite(mBits);
        CheckForTouchedBitSizeRecentTransmissions(context);
    }
    else if (status == CTransmissionSlot::STATUS_LOST)
    {
        // If {1, 3} is lost after a newer packet delivered {3}, just bit 1 becomes pending again.
        const TouchedMask lost = TouchedDifference(mBits, mAcknowledgedByNewer);
        LogTouchedLine(context, mObjectName,
                       [&](Vorn::String& line) { line << " NACK I: " << mBits.ToString(); });
        history->mPending.Unite(lost);
    }
    return EResult::Ok;
}

void CTransmissionTouchedBits::CheckForTouchedBitSizeRecentTransmissions(LogContext* context) noexcept
{
    CTransmissionHistoryTouchedBits* history = GetTouchedHistory();
    const auto prefix = [&](Vorn::String& line)
    {
        line << "CTransmissionTouchedBits::CheckForTouchedBitSizeRecentTransmissions "
             << "GUID: " << mObjectName;
    };
    // Of these four cases the last alone confirms the size. The test after the log lines repeats
    // its conditions, so the two must change together.
    const char* outcome = nullptr;
    if (mSize == 0)
        outcome = " Not Transmitting Size";
    else if (history->mSizeKnown)
        outcome = " Size has been transmitted. Nothing to do.";
    else if (!mCarriesSize)
        outcome = " Transmission with mutation doesn't have the latest mutation, ignore it.";
    else
        outcome = " Touched bits size has been sent successfully.";
    WriteLogLine(context, LogChannel(LOG_TRANSMISSIONHISTORY), LOG_INFO, prefix);
    WriteLogLine(context, LogChannel(LOG_TRANSMISSIONHISTORY), LOG_INFO,
                 [&](Vorn::String& line)
                 {
                     prefix(line);
                     line << outcome;
                 });
    if (mSize != 0 && !history->mSizeKnown && mCarriesSize)
        history->SetTouchedBitSizeTransmitted(mSize);
}

CTransmissionHistoryTouchedBits::CTransmissionHistoryTouchedBits(LogContext* ownerContext, bool independent,
                                                                 TransmissionTouchedBitsPool* pool,
                                                                 const Vorn::String& objectName) noexcept
    : CTransmissionHistory(ownerContext), mPool(pool), mIndependent(independent), mObjectName(objectName)
{
}

template <class Build>
void CTransmissionHistoryTouchedBits::Log(LogContext* context, Build build) const noexcept
{
    LogTouchedLine(context, mObjectName, build);
}

void CTransmissionHistoryTouchedBits::SetTouchedBitSize(U32 size, bool fill) noexcept
{
    // A zero size or a failed resize returns before the size to send, the carrier or the in-flight
    // set is changed.
    if (size == 0 || mPending.SetSize(size, fill).HasFailed())
        return;
    mSizeKnown = false;
    mSizeToSend = size;
    // The packet that carried the former size must not confirm the new one. With the carrier
    // cleared, the next AddTransmission picks another.
    if (mSizeCarrier)
    {
        mSizeCarrier->mCarriesSize = false;
        mSizeCarrier = nullptr;
    }
    mInFlight.SetSize(size, false);
}

TouchedMask CTransmissionHistoryTouchedBits::GetTouchedBitsToSend() noexcept
{
    const bool baseline = (mFlags & FLAG_BASELINE) != 0;
    // The fill goes into mPending itself and not just into the returned copy: AddTransmission
    // records mPending as the packet's bits, so a lost full state is marked again in full. The log
    // line comes first and shows the bits as they were before.
    if (!mSizeKnown || !baseline)
    {
        mFlags &= U8(~FLAG_CHANGED);
        Log(mOwnerContext, [&](Vorn::String& line) { line << " SIZE  : " << mPending.ToString(); });
        mPending.SetAll(true);
    }
    if (mIndependent)
    {
        Log(mOwnerContext, [&](Vorn::String& line) { line << " SEND I: " << mPending.ToString(); });
        return mPending;
    }
    // A delta repeats what is in flight together with what is new: pending {4} and in flight {1}
    // send {1, 4}. AddTransmission still records {4} alone, as bit 1 belongs to the packet that
    // first carried it. With nothing pending the returned set is clear, whatever is in flight.
    if (mSizeKnown && baseline && !mPending.IsAllClear())
    {
        TouchedMask both = mPending;
        if (!both.Unite(mInFlight))
            both.SetAll(false);
        Log(mOwnerContext,
            [&](Vorn::String& line) {
                line << " SEND D: " << mPending.ToString() << " " << mInFlight.ToString() << " "
                     << both.ToString();
            });
        return both;
    }
    Log(mOwnerContext, [&](Vorn::String& line) { line << " SEND D: " << mPending.ToString(); });
    return mPending;
}

CTransmissionTouchedBits* CTransmissionHistoryTouchedBits::AddTransmission(LogContext* context,
                                                                           U32 transmissionId) noexcept
{
    CTransmissionTouchedBits* transmission = mCount < MAX_OUTSTANDING && mPool
                                                 ? mPool->Acquire()
                                                 : static_cast<CTransmissionTouchedBits*>(nullptr);
    // Returning before mPending is cleared keeps the bits for a later pass.
    if (!transmission)
    {
        WriteLogLineFor(context, LogChannel(LOG_STATSTRANSMISSIONHISTORY), LOG_INFO, mPeerId,
                        [&](Vorn::String& line)
                        {
                            line << "CTransmissionHistoryTouchedBits::AddTransmission TransmissionInvState "
                                 << " toPeerId=" << mPeerId << " transmissionId=" << transmissionId;
                        });
        return nullptr;
    }
    // The pending set is copied before it is cleared below. The two other sets take its size,
    // because sets of different sizes do not unite.
    transmission->mBits = mPending;
    transmission->mAcknowledgedByNewer.SetSize(mPending.GetSize(), false);
    transmission->mSupersededByNewer.SetSize(mPending.GetSize(), false);
    transmission->mObjectName = mObjectName;
    Attach(*transmission, transmissionId);
    // Zero tells CheckForTouchedBitSizeRecentTransmissions that no size was being sent with this
    // packet.
    transmission->mSize = mSizeKnown ? 0 : mSizeToSend;
    transmission->mIndependent = mIndependent;
    mPending.SetAll(false);
    // One packet at a time answers for the size. If it ends without confirming it,
    // OnTransmissionTerminate frees the place and the next transmission takes it.
    if (!mSizeKnown && !mSizeCarrier)
    {
        transmission->mCarriesSize = true;
        mSizeCarrier = transmission;
    }
    Link(*transmission);
    WriteLogLineFor(context, LogChannel(LOG_TRANSMISSIONHISTORY), LOG_INFO, mPeerId,
                    [&](Vorn::String& line)
                    {
                        line << "CTransmissionHistoryTouchedBits::AddTransmission "
                             << "GUID: " << mObjectName << " toPeerId=" << mPeerId
                             << " transmissionId=" << transmissionId << " count= " << U32(mCount);
                    });
    return transmission;
}

void CTransmissionHistoryTouchedBits::SetTouchedBitSizeTransmitted(U32 size) noexcept
{
    // A confirmation of a size replaced since is ignored: 40 arriving while 48 is to be sent
    // leaves the size unconfirmed.
    if (mSizeKnown || size != mSizeToSend)
        return;
    WriteLogLine(mOwnerContext, LogChannel(LOG_TRANSMISSIONHISTORY), LOG_INFO,
                 [](Vorn::String& line)
                 {
                     line << "CTransmissionHistoryTouchedBits::SetTouchedBitSizeTransmitted "
                          << " Touched bits size has been sent successfully.";
                 });
    mSizeToSend = 0;
    mSizeKnown = true;
}

void CTransmissionHistoryTouchedBits::Shutdown() noexcept
{
    // Ending a transmission releases it to the pool, so this needs one; without a pool
    // AddTransmission hands out no transmissions.
    if (mPool)
        TerminateAll();
    CTransmissionHistory::Shutdown();
}

EResult CTransmissionHistoryTouchedBits::OnTransmissionTerminate(CTransmission* transmission) noexcept
{
    if (!transmission)
        return EResult::Ok;
    auto* touched = static_cast<CTransmissionTouchedBits*>(transmission);
    if (touched == mSizeCarrier)
    {
        // AddTransmission sets this mark but does not clear it, so it is cleared before the object
        // goes back to the pool.
        touched->mCarriesSize = false;
        mSizeCarrier = nullptr;
    }
    // Detached first, since a released transmission may be handed out again for another packet.
    Detach(*transmission);
    mPool->Release(touched);
    return EResult::Ok;
}
} // namespace nimbral::sonvel
