#pragma once

// The damage records of a networked unit's hit points: what hits really did (a negative amount
// is healing) on their way between the unit's owner and the other machines. Hits of one burst
// at one spot by one attacker merge into one record; heals with no damage between them merge
// too. A send carries at most 255 records, the rest wait for the next.
//
// A record read from a peer is refused, failing the stream, when its amount or position is not
// a finite number: nothing downstream is to see an infinite or NaN hit.

#include "game/level/net/tNetSyncArray.hpp"
#include "game/unit/state/tHitRecord.hpp"

#include "engine/base/core/Types.hpp"
#include "engine/math/tVector.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"

#include <cmath>

namespace Gav
{
struct tNetDamageRecord
{
    // Amount, four one-byte fields and the descriptor index.
    static constexpr Ekr::u32 cMinWireBytes = 10;
    static constexpr Ekr::u8 cNone8 = 0xff;
    static constexpr Ekr::u16 cNoWeapon = 0xffff;
    // The hit kind whose records carry where the hit landed.
    static constexpr Ekr::u8 cKindWithPosition = 2;
    // Half the width of the box within which two hits count as one spot.
    static constexpr Ekr::f32 cSameSpot = 1e-5f;

    Ekr::f32 mAmount = 0.0f;
    Ekr::u8 mAttackerSlot = cNone8;
    // The attacking team, the hit's source team (0xff for none or one outside the game's
    // teams): every machine credits a kill the record makes to the team its owner credited.
    Ekr::u8 mAttackerTeam = cNone8;
    Ekr::u8 mAttackerIsHero = 0;
    Ekr::u8 mKind = cNone8;
    Ekr::u16 mWeaponIndex = cNoWeapon;
    Ekr::Math::tVec3f mPosition{0.0f, 0.0f, 0.0f};
    // What the merge compares, kept on this machine only.
    Ekr::tEntityWeakPtr mAttacker;
    Ekr::s32 mAttackerPlayer = -1;
    tPlayerWeakPtr mAttackerSeat;

    // The byte of a hit's source team: the team, or 0xff for none or one outside the teams.
    static Ekr::u8 fTeamOf(Ekr::s32 team) noexcept;
    // The hit kind of a hit record's damage type: 0 for types 8 and above, and for none.
    static Ekr::u8 fKindOf(Ekr::s32 damageType) noexcept
    {
        return damageType >= 0 && damageType < 8 ? static_cast<Ekr::u8>(damageType) : 0;
    }
    // A record of the hit with amount 0 (the players' network fields are the hit-point
    // component's to fill: tHitPointSyncComponent::fFillNetFields).
    static tNetDamageRecord fFrom(const tHitRecord& hit);
    // Whether a hit merges into this record.
    bool fMatches(const tHitRecord& hit) const;
    bool fCarriesPosition() const noexcept { return mKind == cKindWithPosition; }

    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        archive.fF32(mAmount);
        archive.fU8(mAttackerSlot);
        archive.fU8(mAttackerTeam);
        archive.fU8(mAttackerIsHero);
        archive.fU8(mKind);
        archive.fU16(mWeaponIndex);
        if (fCarriesPosition())
        {
            archive.fF32(mPosition.x);
            archive.fF32(mPosition.y);
            archive.fF32(mPosition.z);
        }
        if constexpr (tArchive::cReading)
        {
            if (!std::isfinite(mAmount) || !std::isfinite(mPosition.x) || !std::isfinite(mPosition.y) ||
                !std::isfinite(mPosition.z))
            {
                archive.fStream().fSetFailed();
            }
        }
    }
};

// One direction's records: the outbox of one side of the unit.
class tNetDamageRecords
{
public:
    // The record a hit's damage adds to: the last one when the hit merges into it, else a new
    // one of amount 0.
    tNetDamageRecord& fRecordFor(const tHitRecord& hit);
    // Healing of a positive amount; other amounts record nothing.
    void fRecordHeal(Ekr::f32 amount);
    void fPush(const tNetDamageRecord& record) { mQueue.fPush(record); }

    Ekr::u32 fCount() const noexcept { return mQueue.fCount(); }
    bool fEmpty() const noexcept { return mQueue.fEmpty(); }
    const std::vector<tNetDamageRecord>& fRecords() const noexcept { return mQueue.fRecords(); }
    std::vector<tNetDamageRecord> fTake() noexcept { return std::exchange(mQueue.fRecords(), {}); }

    // The oldest 255 records as a counted array; false, writing nothing, when none waits.
    bool fSend(tArchiveWriter& archive) { return mQueue.fSend(archive); }
    // A peer's counted array of records, appended to the list; false and nothing appended when
    // the bytes do not hold it whole.
    bool fReceive(tArchiveReader& archive);

private:
    tNetRecordQueue<tNetDamageRecord> mQueue;
};
} // namespace Gav
