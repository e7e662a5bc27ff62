/*
 * Keeps one unit's lock in step between the authority and its copies. fRequest and fRelease change
 * only fields of this machine; fSerialize sends when they differ from the mSent values, and
 * fDeserialize settles them at the other end. The authority grants a request or lists it as
 * refused, and its next record ends what the copy had pending. The unit is told when its player is
 * refused or a holder leaves.
 */
#include "game/unit/tNetUseLockSync.hpp"

#include "game/player/tPlayer.hpp"
#include "game/uidata/ProfileArchive.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/unit/tUnitServices.hpp"

#include "engine/base/files/tBinaryStream.hpp"

#include <algorithm>

namespace Gav
{
using namespace Ekr;

tPlayer* tNetUseLockSync::fPlayerBySlot(s32 slot)
{
    // Any seat of the session: the other machine's player holds a unit here as his own machine's
    // player holds one there.
    return slot != cNone ? tUnitServices::fGet().fSeatBySlot(slot) : nullptr;
}

void tNetUseLockSync::fAttach(tUnitLogic& unit)
{
    unit.fSetUseLock(this);
    fLink(unit);
}

void tNetUseLockSync::fRequest(const tPlayer& player)
{
    const s32 slot = player.fNetSlotIndex();
    if (mHolder != cNone || mRequest != cNone || mRelease != cNone || slot == cNone)
    {
        return;
    }
    (fIsAuthority() ? mHolder : mRequest) = slot;
}

void tNetUseLockSync::fRelease(const tPlayer& player)
{
    const s32 slot = player.fNetSlotIndex();
    if (slot == cNone || (slot != mHolder && slot != mRequest) || mRelease != cNone)
    {
        return;
    }
    if (fIsAuthority())
    {
        mHolder = cNone;
    }
    else
    {
        // mHolder stays as it is: the copy gives it up only when a record from the authority says
        // so.
        mRelease = slot;
    }
}

bool tNetUseLockSync::fSerialize(tBinaryStream& stream)
{
    tArchiveWriter archive(stream);
    if (fIsAuthority())
    {
        // A refusal alone is reason enough to send, even with the holder unchanged, or the asking
        // copy would wait on.
        if (mHolder == mSentHolder && mRefusals.empty())
        {
            return false;
        }
        mSentHolder = mHolder;
        archive.fS32(mSentHolder);
        // The count is one byte: refusals past 255 stay, oldest first, for the next send.
        const u32 count = std::min<u32>(static_cast<u32>(mRefusals.size()), cMaxRefusals);
        u8 countByte = static_cast<u8>(count);
        archive.fU8(countByte);
        for (u32 i = 0; i < count; ++i)
        {
            s32 slot = mRefusals[i];
            archive.fS32(slot);
        }
        mRefusals.erase(mRefusals.begin(), mRefusals.begin() + static_cast<std::ptrdiff_t>(count));
        return true;
    }
    if (mRequest == mSentRequest)
    {
        // A release made while a request is unanswered waits here until mRequest is back to none,
        // since the authority ignores the release in a pair that carries a request.
        if (mRelease == mSentRelease || mRequest != cNone)
        {
            return false;
        }
        mSentRelease = mRelease;
    }
    else
    {
        mSentRequest = mRequest;
    }
    archive.fS32(mSentRequest);
    archive.fS32(mSentRelease);
    return true;
}

void tNetUseLockSync::fDeserialize(tBinaryStream& stream)
{
    if (fUnit() == nullptr)
    {
        return;
    }
    tArchiveReader archive(stream);
    if (fIsAuthority())
    {
        s32 request = cNone;
        s32 release = cNone;
        archive.fS32(request);
        archive.fS32(release);
        if (!archive.fOk())
        {
            return;
        }
        if (request == cNone)
        {
            if (release != cNone && release == mHolder)
            {
                mHolder = cNone;
            }
        }
        else if (mHolder == cNone)
        {
            mHolder = request;
        }
        else
        {
            mRefusals.push_back(request);
        }
        return;
    }
    s32 holder = cNone;
    u8 count = 0;
    archive.fS32(holder);
    archive.fU8(count);
    // No field changes before the whole record is read, so a cut one leaves the lock as it was: a
    // count of 200 needs 800 more bytes.
    if (!archive.fOk() || !stream.fCanRead(4u * count))
    {
        return;
    }
    std::vector<s32> refused(count, cNone);
    for (s32& slot : refused)
    {
        archive.fS32(slot);
    }
    if (!archive.fOk())
    {
        return;
    }
    tPlayerPtr refusedPlayer;
    if (mRequest == cNone)
    {
        // With slot 1 releasing, a record still naming 1 keeps the release pending; one naming 3
        // or -1 completes it.
        if (holder != mRelease)
        {
            mRelease = cNone;
            mSentRelease = cNone;
        }
    }
    else if (std::find(refused.begin(), refused.end(), mRequest) != refused.end())
    {
        // The unit this machine let its player take while it asked is not his.
        refusedPlayer = fRequestPlayer();
        mRequest = cNone;
        mRelease = cNone;
        mSentRequest = cNone;
    }
    else if (holder == mRequest)
    {
        // Granted: both fields are cleared together, or the next fSerialize would see a difference
        // and send again.
        mRequest = cNone;
        mSentRequest = cNone;
    }
    mHolder = holder;
    // Told last, so that the unit finds the new holder in place and no request pending.
    if (tUnitLogic* const unit = fUnit(); unit != nullptr && refusedPlayer != nullptr)
    {
        unit->fOnUseLockLost(*refusedPlayer);
    }
}

void tNetUseLockSync::fOnPlayerLeft(s32 slot)
{
    if (slot != cNone && slot == mHolder)
    {
        // Looked up before mHolder is cleared, because fHolderPlayer reads it.
        const tPlayerPtr leaving(fHolderPlayer());
        mHolder = cNone;
        if (tUnitLogic* const unit = fUnit(); unit != nullptr && leaving)
        {
            unit->fOnUseLockLost(*leaving);
        }
    }
    tNetSyncComponent::fOnPlayerLeft(slot);
}
} // namespace Gav
