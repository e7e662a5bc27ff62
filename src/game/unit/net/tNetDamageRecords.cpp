/*
 * Builds damage and heal records, merging into the newest one where it can, and takes in a peer's.
 * Only the last record is tried for a merge, so order is kept: damage, heal, damage stays three
 * records. The sign of mAmount tells the two sorts apart.
 */
#include "game/unit/net/tNetDamageRecords.hpp"

#include "game/flags/GameFlags.hpp"

#include <cmath>
#include <utility>

namespace Gav
{
using namespace Ekr;

u8 tNetDamageRecord::fTeamOf(s32 team) noexcept
{
    return team >= TEAM_0 && team <= TEAM_NONE ? static_cast<u8>(team) : cNone8;
}

tNetDamageRecord tNetDamageRecord::fFrom(const tHitRecord& hit)
{
    tNetDamageRecord record;
    record.mAttackerTeam = fTeamOf(hit.mSource.mTeam);
    record.mKind = fKindOf(hit.mDamageType);
    record.mPosition = hit.mPosition;
    record.mAttacker = hit.mSource.mAttacker;
    record.mAttackerPlayer = hit.mSource.mAttackerPlayer;
    record.mAttackerSeat = hit.mSource.mAttackerSeat;
    return record;
}

bool tNetDamageRecord::fMatches(const tHitRecord& hit) const
{
    // The position compared is that of the record's first hit, which fRecordFor leaves in place,
    // so a slow drift ends the merging: from x 1, a hit at 1.00002 is outside the 0.00001 allowed.
    return mAttacker.fGet() == hit.mSource.mAttacker.fGet() &&
           mAttackerPlayer == hit.mSource.mAttackerPlayer &&
           mAttackerSeat.fGet() == hit.mSource.mAttackerSeat.fGet() &&
           mAttackerTeam == fTeamOf(hit.mSource.mTeam) && mKind == fKindOf(hit.mDamageType) &&
           std::fabs(hit.mPosition.x - mPosition.x) <= cSameSpot &&
           std::fabs(hit.mPosition.y - mPosition.y) <= cSameSpot &&
           std::fabs(hit.mPosition.z - mPosition.z) <= cSameSpot;
}

tNetDamageRecord& tNetDamageRecords::fRecordFor(const tHitRecord& hit)
{
    tNetDamageRecord* last = mQueue.fLast();
    if (last != nullptr && last->mAmount >= 0.0f && last->fMatches(hit))
    {
        return *last;
    }
    mQueue.fPush(tNetDamageRecord::fFrom(hit));
    // This refers into the queue, so the caller should add its amount before anything else is
    // pushed.
    return *mQueue.fLast();
}

void tNetDamageRecords::fRecordHeal(f32 amount)
{
    // Written as a negation so that NaN is turned away too.
    if (!(amount > 0.0f) || !std::isfinite(amount))
    {
        return;
    }
    tNetDamageRecord* last = mQueue.fLast();
    if (last != nullptr && last->mAmount < 0.0f)
    {
        last->mAmount -= amount;
        return;
    }
    tNetDamageRecord heal;
    heal.mAmount = -amount;
    mQueue.fPush(heal);
}

bool tNetDamageRecords::fReceive(tArchiveReader& archive)
{
    std::vector<tNetDamageRecord> read;
    // Read into a local array first, so a failed read leaves the queue untouched.
    if (!fReadCountedArray(archive, read))
    {
        return false;
    }
    for (tNetDamageRecord& record : read)
    {
        mQueue.fPush(record);
    }
    return true;
}
} // namespace Gav
