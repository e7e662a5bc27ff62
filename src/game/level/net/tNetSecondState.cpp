#include "game/level/net/tNetSecondState.hpp"

#include "game/uidata/ProfileArchive.hpp"

#include "engine/base/files/tBinaryStream.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Gav
{
namespace
{
constexpr std::uint64_t cFnvOffset = 14695981039346656037ull;
constexpr std::uint64_t cFnvPrime = 1099511628211ull;

struct tHasher
{
    std::uint64_t mValue = cFnvOffset;

    void fBytes(const void* data, std::size_t size) noexcept
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i)
        {
            mValue = (mValue ^ bytes[i]) * cFnvPrime;
        }
    }
    void fFloat(Ekr::f32 value) noexcept
    {
        // Both zeros hash alike.
        value = value == 0.0f ? 0.0f : value;
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof(bits));
        fBytes(&bits, sizeof(bits));
    }
    void fInt(std::int64_t value) noexcept { fBytes(&value, sizeof(value)); }
    void fVector(const Ekr::Math::tVec3f& at) noexcept
    {
        fFloat(at.x);
        fFloat(at.y);
        fFloat(at.z);
    }
};

bool fFinite(const Ekr::Math::tVec3f& at) noexcept
{
    return std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z);
}

template <typename tArchive>
void fVector(tArchive& archive, Ekr::Math::tVec3f& at)
{
    archive.fF32(at.x);
    archive.fF32(at.y);
    archive.fF32(at.z);
}

// A list's count: written as it is, read against its bound and the bytes left (each element
// at least `elementBytes`).
bool fListCount(tArchiveWriter& archive, std::size_t size, Ekr::u32&, Ekr::u32, Ekr::u32)
{
    Ekr::u32 count = static_cast<Ekr::u32>(size);
    archive.fU32(count);
    return archive.fOk();
}
bool fListCount(tArchiveReader& archive, std::size_t, Ekr::u32& count, Ekr::u32 bound, Ekr::u32 elementBytes)
{
    if (!archive.fCountOf(count, elementBytes))
    {
        return false;
    }
    if (count > bound)
    {
        archive.fStream().fSetFailed();
        return false;
    }
    return true;
}

template <typename tArchive>
void fArchiveState(tArchive& archive, tNetSecondState& state)
{
    archive.fS32(state.mSecond);
    archive.fU64(state.mOwnerHash);
    Ekr::u32 count = 0;
    if (!fListCount(archive, state.mUnits.size(), count, tNetSecondState::cMaxUnits, 42))
    {
        return;
    }
    if constexpr (tArchive::cReading)
    {
        state.mUnits.assign(count, tNetSecondState::tUnit());
    }
    for (tNetSecondState::tUnit& unit : state.mUnits)
    {
        archive.fS32(unit.mNetId);
        fVector(archive, unit.mPosition);
        archive.fF32(unit.mHitPoints);
        archive.fU8(unit.mDestroyed);
        archive.fF32(unit.mSpeed);
        archive.fS32(unit.mLevelOrder);
        archive.fF32(unit.mLeastHitPoints);
        archive.fF32(unit.mMostHitPoints);
        archive.fU8(unit.mCame);
        archive.fF32(unit.mWayBehind);
    }
    if (!fListCount(archive, state.mProjectiles.size(), count, tNetSecondState::cMaxProjectiles, 12))
    {
        return;
    }
    if constexpr (tArchive::cReading)
    {
        state.mProjectiles.assign(count, Ekr::Math::tVec3f(0.0f, 0.0f, 0.0f));
    }
    for (Ekr::Math::tVec3f& at : state.mProjectiles)
    {
        fVector(archive, at);
    }
    if (!fListCount(archive, state.mSeats.size(), count, tNetSecondState::cMaxSeats, 20))
    {
        return;
    }
    if constexpr (tArchive::cReading)
    {
        state.mSeats.assign(count, tNetSecondState::tSeat());
    }
    for (tNetSecondState::tSeat& seat : state.mSeats)
    {
        archive.fS32(seat.mNumber);
        archive.fS32(seat.mMoney);
        archive.fS32(seat.mLeast);
        archive.fS32(seat.mMost);
        archive.fF32(seat.mClock);
    }
    if (!fListCount(archive, state.mGoalBoxes.size(), count, tNetSecondState::cMaxGoalBoxes, 4))
    {
        return;
    }
    if constexpr (tArchive::cReading)
    {
        state.mGoalBoxes.assign(count, 0.0f);
    }
    for (Ekr::f32& hitPoints : state.mGoalBoxes)
    {
        archive.fF32(hitPoints);
    }
}
} // namespace

std::uint64_t tNetSecondState::fHash() const noexcept
{
    tHasher hasher;
    for (const tUnit& unit : mUnits)
    {
        hasher.fInt(unit.mNetId);
        hasher.fVector(unit.mPosition);
        hasher.fFloat(unit.mHitPoints);
        hasher.fInt(unit.mDestroyed != 0 ? 1 : 0);
    }
    for (const Ekr::Math::tVec3f& at : mProjectiles)
    {
        hasher.fVector(at);
    }
    for (const tSeat& seat : mSeats)
    {
        hasher.fInt(seat.mNumber);
        hasher.fInt(seat.mMoney);
    }
    for (const Ekr::f32 hitPoints : mGoalBoxes)
    {
        hasher.fFloat(hitPoints);
    }
    return hasher.mValue;
}

std::uint64_t tNetSecondState::fReplicatedHash(Ekr::f32 positionGrid) const noexcept
{
    tHasher hasher;
    const bool exact = !(positionGrid > 0.0f);
    // A value rounded to a multiple of `grid`, or as it is.
    const auto fRounded = [&hasher, exact](Ekr::f32 value, Ekr::f32 grid)
    {
        if (exact)
        {
            hasher.fFloat(value);
        }
        else
        {
            hasher.fInt(static_cast<std::int64_t>(std::lround(value / grid)));
        }
    };
    for (const tUnit& unit : mUnits)
    {
        hasher.fInt(unit.mNetId);
        hasher.fInt(unit.mDestroyed != 0 ? 1 : 0);
        if (unit.mDestroyed == 0)
        {
            fRounded(unit.mPosition.x, positionGrid);
            fRounded(unit.mPosition.y, positionGrid);
            fRounded(unit.mPosition.z, positionGrid);
        }
        fRounded(unit.mHitPoints, 1.0f);
    }
    for (const tSeat& seat : mSeats)
    {
        hasher.fInt(seat.mNumber);
        hasher.fInt(seat.mMoney);
    }
    for (const Ekr::f32 hitPoints : mGoalBoxes)
    {
        fRounded(hitPoints, 1.0f);
    }
    return hasher.mValue;
}

namespace
{
// A unit is known by its network id and, among units without one (the level's units that no
// machine registered), by its level order where it has one (the same on every machine), else by
// how many such units came before it in the level's order.
struct tUnitKey
{
    Ekr::s32 mNetId = -1;
    Ekr::u32 mOccurrence = 0;
    Ekr::s32 mLevelOrder = -1;
};

bool fOrdered(const tNetSecondState::tUnit& unit) noexcept
{
    return unit.mNetId == -1 && unit.mLevelOrder >= 0;
}

tUnitKey fKeyOf(const tNetSecondState& state, std::size_t index) noexcept
{
    const tNetSecondState::tUnit& unit = state.mUnits[index];
    if (fOrdered(unit))
    {
        return {unit.mNetId, 0, unit.mLevelOrder};
    }
    tUnitKey key{unit.mNetId, 0, -1};
    for (std::size_t i = 0; i < index; ++i)
    {
        key.mOccurrence += state.mUnits[i].mNetId == key.mNetId && !fOrdered(state.mUnits[i]) ? 1 : 0;
    }
    return key;
}

const tNetSecondState::tUnit* fUnitIn(const tNetSecondState& state, const tUnitKey& key) noexcept
{
    Ekr::u32 seen = 0;
    for (const tNetSecondState::tUnit& unit : state.mUnits)
    {
        if (unit.mNetId != key.mNetId)
        {
            continue;
        }
        if (key.mLevelOrder >= 0 ? fOrdered(unit) && unit.mLevelOrder == key.mLevelOrder
                                 : !fOrdered(unit) && seen++ == key.mOccurrence)
        {
            return &unit;
        }
    }
    return nullptr;
}

const tNetSecondState::tSeat* fSeatIn(const tNetSecondState& state, Ekr::s32 number) noexcept
{
    for (const tNetSecondState::tSeat& seat : state.mSeats)
    {
        if (seat.mNumber == number)
        {
            return &seat;
        }
    }
    return nullptr;
}

// The seat's money in the copy's state of `second`: `here` or one of `others` (null for none).
const tNetSecondState::tSeat* fSeatOfSecond(const tNetSecondState& here,
                                            const std::vector<const tNetSecondState*>& others,
                                            Ekr::s32 second, Ekr::s32 number) noexcept
{
    if (here.mSecond == second)
    {
        return fSeatIn(here, number);
    }
    for (const tNetSecondState* state : others)
    {
        if (state != nullptr && state->mSecond == second)
        {
            return fSeatIn(*state, number);
        }
    }
    return nullptr;
}

// Whether `value` lies within what the owner held of it over the seconds around: between the
// least and the greatest of the values `of` finds there (states without it pass).
template <typename tValue, typename tOf>
bool fWithinAround(tValue value, const std::vector<const tNetSecondState*>& around, tOf&& of)
{
    bool any = false;
    tValue least{};
    tValue most{};
    for (const tNetSecondState* state : around)
    {
        tValue held{};
        if (state == nullptr || !of(*state, held))
        {
            continue;
        }
        least = any ? std::min(least, held) : held;
        most = any ? std::max(most, held) : held;
        any = true;
    }
    return any && value >= least && value <= most;
}

// Whether the hit points lie between the least and the most the owner's unit held over `states`
// from the second `from` on: a state of `from` or before gives its hit points alone (its least and
// most are of the second before it), each later one its least and most.
bool fHitPointsWithin(Ekr::f32 hitPoints, const tUnitKey& key,
                      const std::vector<const tNetSecondState*>& states, Ekr::s32 from)
{
    bool any = false;
    Ekr::f32 least = 0.0f;
    Ekr::f32 most = 0.0f;
    for (const tNetSecondState* state : states)
    {
        const tNetSecondState::tUnit* const at = state != nullptr ? fUnitIn(*state, key) : nullptr;
        if (at == nullptr)
        {
            continue;
        }
        const bool whole = state->mSecond > from;
        const Ekr::f32 low = whole ? at->fLeastHitPoints() : at->mHitPoints;
        const Ekr::f32 high = whole ? at->fMostHitPoints() : at->mHitPoints;
        least = any ? std::min(least, low) : low;
        most = any ? std::max(most, high) : high;
        any = true;
    }
    return any && hitPoints >= least && hitPoints <= most;
}

// Whether some state around holds the unit, and whether some lacks it: a unit that one side has
// and the other has not is the owner's when it came or went within the seconds around.
bool fCameOrWentAround(const tUnitKey& key, const std::vector<const tNetSecondState*>& around) noexcept
{
    bool with = false;
    bool without = false;
    for (const tNetSecondState* state : around)
    {
        if (state != nullptr)
        {
            (fUnitIn(*state, key) != nullptr ? with : without) = true;
        }
    }
    return with && without;
}

// The unit's greatest speed on the owner over the seconds around (the distance between its
// positions of two seconds there, over the seconds between them, or the speed a state gives),
// destroyed seconds left out.
Ekr::f32 fSpeedAround(const tUnitKey& key, const std::vector<const tNetSecondState*>& around) noexcept
{
    Ekr::f32 fastest = 0.0f;
    for (std::size_t i = 0; i < around.size(); ++i)
    {
        const tNetSecondState::tUnit* const at = around[i] != nullptr ? fUnitIn(*around[i], key) : nullptr;
        if (at != nullptr && at->mDestroyed == 0)
        {
            fastest = std::max(fastest, at->mSpeed);
        }
        for (std::size_t j = i + 1; j < around.size(); ++j)
        {
            const tNetSecondState::tUnit* const from =
                around[i] != nullptr ? fUnitIn(*around[i], key) : nullptr;
            const tNetSecondState::tUnit* const to =
                around[j] != nullptr ? fUnitIn(*around[j], key) : nullptr;
            const Ekr::s32 seconds =
                to != nullptr && from != nullptr ? around[j]->mSecond - around[i]->mSecond : 0;
            if (seconds != 0 && from->mDestroyed == 0 && to->mDestroyed == 0)
            {
                fastest = std::max(fastest, (to->mPosition - from->mPosition).fLength() /
                                                static_cast<Ekr::f32>(std::abs(seconds)));
            }
        }
    }
    return fastest;
}

// How far `position` lies ahead of the owner's unit at `at` along the way the owner's unit went
// over the seconds around (from its first position there to its last, destroyed seconds left
// out); below 0 behind, 0 when it went nowhere.
Ekr::f32 fAheadAlongWay(const tUnitKey& key, const std::vector<const tNetSecondState*>& around,
                        const Ekr::Math::tVec3f& position, const Ekr::Math::tVec3f& at) noexcept
{
    const Ekr::Math::tVec3f* first = nullptr;
    const Ekr::Math::tVec3f* last = nullptr;
    for (const tNetSecondState* state : around)
    {
        const tNetSecondState::tUnit* const unit = state != nullptr ? fUnitIn(*state, key) : nullptr;
        if (unit != nullptr && unit->mDestroyed == 0)
        {
            first = first != nullptr ? first : &unit->mPosition;
            last = &unit->mPosition;
        }
    }
    if (first == nullptr)
    {
        return 0.0f;
    }
    const Ekr::Math::tVec3f way = *last - *first;
    const Ekr::f32 length = way.fLength();
    return length > 0.01f ? (position - at).fDot(way) / length : 0.0f;
}
} // namespace

void tNetHeroTrail::fAdd(Ekr::s32 netId, Ekr::f32 time, const Ekr::Math::tVec3f& at)
{
    std::erase_if(mPoints,
                  [&](const tPoint& point) { return point.mTime > time || point.mTime < time - mSeconds; });
    mPoints.push_back({netId, time, at});
}

Ekr::f32 tNetHeroTrail::fFarthest(Ekr::s32 netId, const Ekr::Math::tVec3f& at, Ekr::f32 since,
                                  Ekr::f32 until) const noexcept
{
    Ekr::f32 farthest = 0.0f;
    for (const tPoint& point : mPoints)
    {
        if (point.mNetId == netId && point.mTime >= since && point.mTime <= until)
        {
            farthest = std::max(farthest, (point.mAt - at).fLength());
        }
    }
    return farthest;
}

Ekr::f32 tNetCopyCheck::fSentRecordAge(Ekr::f32 confirmed, const tNetSecondState& owner,
                                       const std::vector<Ekr::s32>& seats, Ekr::f32 limit) noexcept
{
    Ekr::f32 age = confirmed;
    for (const tNetSecondState::tSeat& seat : owner.mSeats)
    {
        if (seat.mClock >= 0.0f && std::find(seats.begin(), seats.end(), seat.mNumber) != seats.end())
        {
            age = std::max(age, static_cast<Ekr::f32>(owner.mSecond) - seat.mClock);
        }
    }
    return std::clamp(age, 0.0f, std::max(limit, 0.0f));
}

tNetCopyCheck tNetCopyCheck::fCheck(const tNetSecondState& owner, const tNetSecondState& here,
                                    const std::vector<const tNetSecondState*>& around,
                                    Ekr::f32 positionPrecision, bool nextCame, Ekr::f32 lagTime,
                                    Ekr::f32 recordAgeLimit,
                                    const std::vector<const tNetSecondState*>& ownerWindow,
                                    const std::vector<const tNetSecondState*>& hereWindow,
                                    Ekr::f32 walkingLagTime)
{
    tNetCopyCheck check;
    tNetSecondState& snapped = check.mSnapped;
    snapped.mSecond = here.mSecond;
    snapped.mOwnerHash = owner.mOwnerHash;
    snapped.mProjectiles = owner.mProjectiles;
    // What this machine sends of a unit (its own player's hero) reaches the owner as late as a
    // record may be: its hit points and flag are the owner's over the resend window.
    // The resend window: what a record may be late, in whole seconds.
    const Ekr::s32 window = static_cast<Ekr::s32>(std::ceil(std::max(recordAgeLimit, 0.0f)));
    std::vector<const tNetSecondState*> windowed = around;
    windowed.insert(windowed.end(), ownerWindow.begin(), ownerWindow.end());
    for (std::size_t i = 0; i < owner.mUnits.size(); ++i)
    {
        const tNetSecondState::tUnit& theirs = owner.mUnits[i];
        const tUnitKey key = fKeyOf(owner, i);
        const tNetSecondState::tUnit* const mine = fUnitIn(here, key);
        if (mine == nullptr)
        {
            // Not here: as the owner's when it came or went about this second (or may have, in
            // the next one that never came).
            if (fCameOrWentAround(key, around) || !nextCame || theirs.mCame != 0)
            {
                snapped.mUnits.push_back(theirs);
            }
            continue;
        }
        tNetSecondState::tUnit unit = *mine;
        // A speed is a measure of the owner's, not a value the copy holds.
        unit.mSpeed = theirs.mSpeed;
        unit.mRecordAge = theirs.mRecordAge;
        unit.mCopyKind = theirs.mCopyKind;
        unit.mWayBehind = theirs.mWayBehind;
        // A unit that came or went about this second was there for part of it only: the records
        // of its first or last hits may be a send late or early here.
        const bool passing = fCameOrWentAround(key, around) || !nextCame || theirs.mCame != 0;
        const bool sent = mine->mCopyKind == tNetSecondState::cSent;
        const std::vector<const tNetSecondState*>& held = sent ? windowed : around;
        if (passing || fWithinAround(static_cast<int>(mine->mDestroyed), held,
                                     [key](const tNetSecondState& state, int& held)
                                     {
                                         const tNetSecondState::tUnit* const at = fUnitIn(state, key);
                                         held = at != nullptr ? at->mDestroyed : 0;
                                         return at != nullptr;
                                     }))
        {
            unit.mDestroyed = theirs.mDestroyed;
        }
        if (passing ||
            fHitPointsWithin(mine->mHitPoints, key, held, owner.mSecond - (sent ? std::max(window, 1) : 1)))
        {
            unit.mHitPoints = theirs.mHitPoints;
        }
        // The least and the most are the owner's measure of its second.
        unit.mLeastHitPoints = theirs.mLeastHitPoints;
        unit.mMostHitPoints = theirs.mMostHitPoints;
        unit.mCame = theirs.mCame;
        if (mine->mDestroyed != 0 || theirs.mDestroyed != 0)
        {
            // A destroyed unit's body falls where its machine's physics takes it.
            unit.mPosition = theirs.mPosition;
        }
        else
        {
            const Ekr::f32 offset = (mine->mPosition - theirs.mPosition).fLength();
            if (offset > check.mLargestOffset)
            {
                check.mLargestOffset = offset;
                check.mLargestOffsetUnit = theirs.mNetId;
                check.mLargestOffsetAhead = fAheadAlongWay(key, around, mine->mPosition, theirs.mPosition);
                check.mLargestOffsetRecordAge = mine->mRecordAge;
            }
            const Ekr::f32 speed = fSpeedAround(key, around);
            const Ekr::u8 kind = mine->mCopyKind < tNetSecondState::cCopyKinds ? mine->mCopyKind : 0;
            check.mLargestOffsetOf[kind] = std::max(check.mLargestOffsetOf[kind], offset);
            const bool walking = kind == tNetSecondState::cWalking;
            check.mWalking =
                check.mWalking || ((walking || kind == tNetSecondState::cDriving) && speed > 0.0f);
            const Ekr::f32 age = std::clamp(mine->mRecordAge, 0.0f, recordAgeLimit);
            const Ekr::f32 lag = walking && walkingLagTime >= 0.0f ? walkingLagTime : lagTime;
            // A unit this machine sends stood where the owner's copy is when it sent what the
            // owner holds of it; a hero the owner sends, where this copy is when the owner sent
            // what this machine had taken of it by the owner's second (the owner's figure); a unit
            // this copy walks or drives on to its records, where the owner's unit stood when it
            // sent the newest record this machine may have taken (the owner's figure too).
            const Ekr::f32 behind = kind == tNetSecondState::cSent        ? mine->mWayBehind
                                    : kind == tNetSecondState::cSimulated ? 0.0f
                                                                          : theirs.mWayBehind;
            const Ekr::f32 allowed = std::max({positionPrecision, speed * age, behind}) + lag * speed;
            unit.mPosition = offset <= allowed ? theirs.mPosition : mine->mPosition;
        }
        snapped.mUnits.push_back(unit);
    }
    for (std::size_t i = 0; i < here.mUnits.size(); ++i)
    {
        const tUnitKey key = fKeyOf(here, i);
        // One this machine made within the second (its player's hero) reaches the owner a send or
        // a resend later.
        if (fUnitIn(owner, key) == nullptr && !fCameOrWentAround(key, around) && nextCame &&
            here.mUnits[i].mCame == 0)
        {
            snapped.mUnits.push_back(here.mUnits[i]);
        }
    }
    const Ekr::s32 first = owner.mSecond - std::max(window, 1);
    std::vector<const tNetSecondState*> owners = around;
    owners.insert(owners.end(), ownerWindow.begin(), ownerWindow.end());
    owners.push_back(&owner);
    for (const tNetSecondState::tSeat& theirs : owner.mSeats)
    {
        const tNetSecondState::tSeat* const mine = fSeatIn(here, theirs.mNumber);
        if (mine == nullptr)
        {
            continue;
        }
        // The least and the most the seat held on the owner from the window's start to the next
        // second (a state's least and most are of the second that ends with it, so the window's
        // first state gives its money alone), the least of them up to this second, and the least
        // the owner held after this second within the window.
        bool any = false;
        Ekr::s64 least = 0;
        Ekr::s64 most = 0;
        Ekr::s64 leastToHere = theirs.mMoney;
        Ekr::s64 leastAfter = theirs.mMoney;
        for (const tNetSecondState* state : owners)
        {
            const tNetSecondState::tSeat* const at =
                state != nullptr ? fSeatIn(*state, theirs.mNumber) : nullptr;
            if (at == nullptr)
            {
                continue;
            }
            const Ekr::s64 low = state->mSecond == first ? at->mMoney : at->fLeast();
            const Ekr::s64 high = state->mSecond == first ? at->mMoney : at->fMost();
            if (state->mSecond >= first && state->mSecond <= owner.mSecond + 1)
            {
                least = any ? std::min(least, low) : low;
                most = any ? std::max(most, high) : high;
                any = true;
            }
            if (state->mSecond >= first && state->mSecond <= owner.mSecond)
            {
                leastToHere = std::min(leastToHere, low);
            }
            if (state->mSecond > owner.mSecond && state->mSecond <= owner.mSecond + window)
            {
                leastAfter = std::min(leastAfter, low);
            }
        }
        // What the copy's money fell from one of its seconds to the next within the window up to
        // this second, and what it rose after it. A copy takes this machine's player's purchase
        // at once and the owner's pays a send later: a purchase whose datagram was lost reaches
        // the owner up to the window later (with a kill of the bought turret's, whose pay then
        // comes back later still, the owner's seat goes from before the purchase to after the
        // pay in one frame), and a pay the owner made reaches the copy up to the window later.
        // Either way the copy holds for a while less than the owner, by a purchase the owner's
        // seat has yet to give out or a pay the copy's has yet to take.
        Ekr::s64 fell = 0;
        Ekr::s64 rose = 0;
        for (Ekr::s32 second = owner.mSecond - window + 1; second <= owner.mSecond + window; ++second)
        {
            const tNetSecondState::tSeat* const from =
                fSeatOfSecond(here, hereWindow, second - 1, theirs.mNumber);
            const tNetSecondState::tSeat* const to = fSeatOfSecond(here, hereWindow, second, theirs.mNumber);
            if (from != nullptr && to != nullptr)
            {
                const Ekr::s64 change = static_cast<Ekr::s64>(to->mMoney) - from->mMoney;
                if (second <= owner.mSecond)
                {
                    fell += std::max<Ekr::s64>(-change, 0);
                }
                else
                {
                    rose += std::max<Ekr::s64>(change, 0);
                }
            }
        }
        // A fall here counts as a purchase on its way only as far as the owner's seat fell after
        // this second; the copy holds no more than the owner did.
        const Ekr::s64 late = std::min(fell, std::max<Ekr::s64>(theirs.mMoney - leastAfter, 0)) + rose;
        const bool within =
            any && mine->mMoney >= std::min(least, leastToHere - late) && mine->mMoney <= most;
        snapped.mSeats.push_back(within || !nextCame ? theirs : *mine);
    }
    for (const tNetSecondState::tSeat& mine : here.mSeats)
    {
        if (fSeatIn(owner, mine.mNumber) == nullptr)
        {
            snapped.mSeats.push_back(mine);
        }
    }
    snapped.mGoalBoxes = here.mGoalBoxes;
    for (std::size_t i = 0; i < snapped.mGoalBoxes.size() && i < owner.mGoalBoxes.size(); ++i)
    {
        if (fWithinAround(here.mGoalBoxes[i], around,
                          [i](const tNetSecondState& state, Ekr::f32& held)
                          {
                              held = i < state.mGoalBoxes.size() ? state.mGoalBoxes[i] : 0.0f;
                              return i < state.mGoalBoxes.size();
                          }) ||
            !nextCame)
        {
            snapped.mGoalBoxes[i] = owner.mGoalBoxes[i];
        }
    }
    check.mWithin = snapped.mUnits == owner.mUnits && snapped.mSeats == owner.mSeats &&
                    snapped.mGoalBoxes == owner.mGoalBoxes;
    return check;
}

void tNetSecondState::fArchive(tArchiveWriter& archive)
{
    fArchiveState(archive, *this);
}

void tNetSecondState::fArchive(tArchiveReader& archive)
{
    tNetSecondState read;
    fArchiveState(archive, read);
    bool sound = archive.fOk();
    for (const tUnit& unit : read.mUnits)
    {
        sound = sound && fFinite(unit.mPosition) && std::isfinite(unit.mHitPoints) && unit.mDestroyed <= 1 &&
                std::isfinite(unit.mSpeed) && unit.mSpeed >= 0.0f && unit.mLevelOrder >= -1 &&
                std::isfinite(unit.mLeastHitPoints) && std::isfinite(unit.mMostHitPoints) &&
                unit.mCame <= 1 && std::isfinite(unit.mWayBehind) && unit.mWayBehind >= 0.0f;
    }
    for (const Ekr::Math::tVec3f& at : read.mProjectiles)
    {
        sound = sound && fFinite(at);
    }
    for (const tSeat& seat : read.mSeats)
    {
        sound = sound && std::isfinite(seat.mClock);
    }
    for (const Ekr::f32 hitPoints : read.mGoalBoxes)
    {
        sound = sound && std::isfinite(hitPoints);
    }
    if (!sound)
    {
        archive.fStream().fSetFailed();
        return;
    }
    *this = std::move(read);
}

void tNetUnitOrder::fSee(const std::vector<std::pair<const void*, bool>>& units)
{
    std::unordered_map<const void*, Ekr::s32> seen;
    for (const auto& [unit, hasNetId] : units)
    {
        const auto known = mOrders.find(unit);
        if (known != mOrders.end())
        {
            seen.emplace(unit, known->second);
        }
        else if (!hasNetId)
        {
            seen.emplace(unit, mNext++);
        }
    }
    mOrders = std::move(seen);
}

Ekr::s32 tNetUnitOrder::fOrderOf(const void* unit) const noexcept
{
    const auto known = mOrders.find(unit);
    return known != mOrders.end() ? known->second : -1;
}

void tNetSecondState::fWrite(Ekr::tBinaryStream& stream) const
{
    tArchiveWriter archive(stream);
    const_cast<tNetSecondState*>(this)->fArchive(archive);
}

bool tNetSecondState::fRead(Ekr::tBinaryStream& stream)
{
    tArchiveReader archive(stream);
    fArchive(archive);
    return archive.fOk();
}
} // namespace Gav
