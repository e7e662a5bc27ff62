#pragma once

// The state of a match at one whole second of its level time, as the machine that owns the
// level sees it: every unit of the level in registration order (its network id, position, hit
// points and whether it is destroyed), the projectiles below the scene's root in tree order
// (their positions), each seat's money by the seat's player number, and the goal boxes' hit
// points. The owner takes one each second and sends it with its level root; the other machines
// hold what arrived as their copy of that second, hash it as the owner hashes its own, and
// compare it with their own simulation of the same second.
//
// Wire form, little-endian: the second (s32), the owner's hash of it (u64), then four counted
// lists (each a u32 count, bounded below): units (net id s32, three f32, hit points f32,
// destroyed u8, speed f32, level order s32, the least and the most hit points of the second
// f32, came within the second u8, way behind f32), projectiles (three f32), seats (player number s32, money
// s32, the least and the most money of the second s32, the seat's machine's clock f32), goal boxes (hit
// points f32). A record that is cut, lies about a count, carries a count past its bound or a value that is
// not finite, is not taken.

#include "engine/base/core/Types.hpp"
#include "engine/math/tVector.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Ekr
{
class tBinaryStream;
}

namespace Gav
{
class tArchiveReader;
class tArchiveWriter;

struct tNetSecondState
{
    static constexpr Ekr::u32 cMaxUnits = 1024;
    static constexpr Ekr::u32 cMaxProjectiles = 1024;
    static constexpr Ekr::u32 cMaxSeats = 16;
    static constexpr Ekr::u32 cMaxGoalBoxes = 64;

    // What steers a unit on a copy (kept on this machine only: not part of the wire form).
    enum tCopyKind : Ekr::u8
    {
        // This machine simulates the unit itself (a level's unit whose hit points alone are
        // the owner's), or it is the owner's state.
        cSimulated = 0,
        // It walks its path on to the records of its owner's progress.
        cWalking = 1,
        // It glides to the transforms its owner sends (another machine's player's hero).
        cGliding = 2,
        // This machine sends its transform (its own player's hero): the owner's is the copy.
        cSent = 3,
        // A vehicle that drives its path on to the records of its owner's progress: its drive
        // eases onto them over the time a copy's glide takes.
        cDriving = 4,
    };
    static constexpr Ekr::u32 cCopyKinds = 5;

    struct tUnit
    {
        Ekr::s32 mNetId = -1;
        Ekr::Math::tVec3f mPosition{0.0f, 0.0f, 0.0f};
        Ekr::f32 mHitPoints = 0.0f;
        Ekr::u8 mDestroyed = 0;
        // The unit's speed on the owner as the second came (its last frame's way over the
        // frame's time, or as fast as it came to its place from where it stood in any frame of
        // the second before, if faster: one put elsewhere at once came at its jump over the time
        // since), metres a second; 0 for a destroyed one.
        Ekr::f32 mSpeed = 0.0f;
        // On a copy, the age of the newest record of the unit's way its owner sent (seconds;
        // below 0 when none came or the unit is not steered by such records); for a copy of a
        // hero, the time since its last transform came; for a unit whose transform this
        // machine sends (its own player's hero), how old at most the newest transform the owner
        // held of it is (tNetConfirmedSends). Kept on this machine only: not part of the wire
        // form.
        Ekr::f32 mRecordAge = -1.0f;
        // For a unit without a network id, its number in the order the machine first saw such
        // units (tNetUnitOrder): the level's own units are numbered in the level's order, alike
        // on every machine, and keep their numbers when others leave. -1 for none.
        Ekr::s32 mLevelOrder = -1;
        // What steers the unit here (tCopyKind); local, as mRecordAge.
        Ekr::u8 mCopyKind = cSimulated;
        // For a unit whose transform this machine sends: the farthest it stood from its place now
        // within its record age (and the lag time) before now, where the other machine's copy of
        // it may stand (it was put elsewhere at once, as a teleporter or a level's script does, or
        // a transform held back by a resend came late). On a copy its own hero's, against the
        // owner's copy; in the owner's state the owner's heroes', against the copies, with the
        // age of what the owner's confirmations say the other machines had taken by its second
        // (they take their seconds no sooner: their clocks follow the owner's). In the owner's
        // state a unit the copies walk or drive on to the records of its way takes the same
        // figure over that age alone: a copy walks on from the newest record it took, and a
        // resend holds the records after a lost datagram back.
        Ekr::f32 mWayBehind = 0.0f;
        // The least and the most hit points the unit held since the state of the second before
        // (its hit points at both ends among them): a hit and a heal within one second take it
        // through values neither end holds, and a copy whose record of the later one is on its
        // way holds one of them. The defaults hold nothing beyond the hit points themselves.
        Ekr::f32 mLeastHitPoints = std::numeric_limits<Ekr::f32>::max();
        Ekr::f32 mMostHitPoints = std::numeric_limits<Ekr::f32>::lowest();
        Ekr::f32 fLeastHitPoints() const noexcept { return std::min(mLeastHitPoints, mHitPoints); }
        Ekr::f32 fMostHitPoints() const noexcept { return std::max(mMostHitPoints, mHitPoints); }
        // Takes in hit points the unit holds now.
        void fHoldHitPoints(Ekr::f32 hitPoints) noexcept
        {
            mLeastHitPoints = std::min(mLeastHitPoints, hitPoints);
            mMostHitPoints = std::max(mMostHitPoints, hitPoints);
        }
        // 1 when the unit came on the machine since its state of the second before (after the
        // frame the machine began to count from): its registration may reach the other machine
        // a send or a resend later, and the first state has no state before it to tell that it
        // came.
        Ekr::u8 mCame = 0;
        bool operator==(const tUnit&) const = default;
    };
    struct tSeat
    {
        Ekr::s32 mNumber = -1;
        Ekr::s32 mMoney = 0;
        // The least and the most money the seat held since the state of the second before (its
        // money at both ends among them): a kill's pay and a purchase in one second may take it
        // through a value neither end holds. The defaults hold nothing beyond the money itself.
        Ekr::s32 mLeast = std::numeric_limits<Ekr::s32>::max();
        Ekr::s32 mMost = std::numeric_limits<Ekr::s32>::min();
        Ekr::s32 fLeast() const noexcept { return std::min(mLeast, mMoney); }
        Ekr::s32 fMost() const noexcept { return std::max(mMost, mMoney); }
        // Takes in money the seat holds now.
        void fHold(Ekr::s32 money) noexcept
        {
            mLeast = std::min(mLeast, money);
            mMost = std::max(mMost, money);
        }
        // For a seat another machine plays: that machine's own level time in its newest report
        // the owner had taken at this second (everything the machine sent before that report
        // had reached the owner with it); below 0 for the owner's own seats and before a report.
        Ekr::f32 mClock = -1.0f;
        bool operator==(const tSeat&) const = default;
    };

    // FNV-1a (64 bits) over the lists in the order above, each value's bytes as they are in
    // memory (both zeros of a float alike); the second, the owner's hash, the units' speeds,
    // least and most hit points and came flags and the seats' least and most money and clocks
    // are not part of it.
    std::uint64_t fHash() const noexcept;
    // The same over what replication carries between machines, at the precision it carries it:
    // each unit's network id, whether it is destroyed, its position to the nearest multiple of
    // `positionGrid` and its hit points to the nearest whole one (a destroyed unit's position
    // is left out), each seat's money and the goal boxes' hit points to the nearest whole one;
    // with a grid of 0 every value as it is (a copy's state snapped to the owner's within the
    // precision, tNetCopyCheck::mSnapped, then hashes as the owner's exactly when it is within).
    // Projectiles are left out: a shot is replayed on every machine, its flight is no
    // machine's copy of another's.
    std::uint64_t fReplicatedHash(Ekr::f32 positionGrid) const noexcept;

    void fWrite(Ekr::tBinaryStream& stream) const;
    // False, with the record unchanged, for bytes that do not hold a whole, sound record.
    bool fRead(Ekr::tBinaryStream& stream);
    void fArchive(tArchiveWriter& archive);
    void fArchive(tArchiveReader& archive);

    bool operator==(const tNetSecondState&) const = default;

    Ekr::s32 mSecond = 0;
    std::uint64_t mOwnerHash = 0;
    std::vector<tUnit> mUnits;
    std::vector<Ekr::Math::tVec3f> mProjectiles;
    std::vector<tSeat> mSeats;
    std::vector<Ekr::f32> mGoalBoxes;
};

// Numbers the units without a network id in the order this machine first sees them, so that
// such a unit is known on every machine by the same number whatever units left before it (a
// level's soldier that falls and is deleted on the owner a frame before it is on the copy).
class tNetUnitOrder
{
public:
    // The level's units now, in the level's order: each one's identity and whether it has a
    // network id. A new one without an id takes the next number; ones no longer there are
    // forgotten (another unit may take a gone one's place in memory).
    void fSee(const std::vector<std::pair<const void*, bool>>& units);
    // The unit's number, -1 for one that has none.
    Ekr::s32 fOrderOf(const void* unit) const noexcept;
    void fClear() noexcept
    {
        mOrders.clear();
        mNext = 0;
    }

private:
    std::unordered_map<const void*, Ekr::s32> mOrders;
    Ekr::s32 mNext = 0;
};

// Where this machine's players' heroes stood each frame of the last `seconds` of level time, by
// their network ids: their transforms go from here, and the owner's copy of one stands where the
// hero stood when the owner's newest transform of it was sent.
class tNetHeroTrail
{
public:
    explicit tNetHeroTrail(Ekr::f32 seconds) noexcept : mSeconds(seconds) {}

    // The hero stood at `at` at `time`. Points older than the trail's seconds before it are
    // forgotten, and so are points after it (the owner's clock set this machine's back).
    void fAdd(Ekr::s32 netId, Ekr::f32 time, const Ekr::Math::tVec3f& at);
    // The farthest the hero stood from `at` in a frame from `since` to `until`; 0 for none.
    Ekr::f32 fFarthest(Ekr::s32 netId, const Ekr::Math::tVec3f& at, Ekr::f32 since,
                       Ekr::f32 until) const noexcept;
    void fClear() noexcept { mPoints.clear(); }

private:
    struct tPoint
    {
        Ekr::s32 mNetId = -1;
        Ekr::f32 mTime = 0.0f;
        Ekr::Math::tVec3f mAt{0.0f, 0.0f, 0.0f};
    };
    Ekr::f32 mSeconds;
    std::vector<tPoint> mPoints;
};

// How old at most the newest state another machine holds of what this machine sends is, as
// the confirmations of this machine's sends tell it: a unit whose transform this machine sends
// (its own player's hero) stands on the owner where the newest transform the owner took put
// it, and the owner's state of a second carries no time of that transform. Each send tick is
// marked with the level time of the state it wrote and the serial its messages lie below; once
// no message below a mark's serial is unconfirmed, the other machines took everything sent up
// to that time. The age is then the time since the newest such mark, `limit` at most (a mark
// that old tells no more than the limit: older ones are forgotten), and `limit` while no mark is
// confirmed: what a copy then holds is as late as a record may be.
class tNetConfirmedSends
{
public:
    struct tMark
    {
        Ekr::f32 mTime = 0.0f;
        Ekr::u32 mSerial = 0;
    };

    explicit tNetConfirmedSends(Ekr::f32 limit) noexcept : mLimit(limit) {}

    // A send tick that wrote the state of `time`, its messages numbered below `serial`.
    void fMark(Ekr::f32 time, Ekr::u32 serial)
    {
        std::erase_if(mMarks, [&](const tMark& mark) { return mark.mTime < time - mLimit; });
        mMarks.push_back({time, serial});
    }
    // The age at `now`; `unconfirmedBefore(serial)` is true while a message numbered below
    // `serial` is still unconfirmed. The marks before the newest confirmed one are forgotten,
    // and so are marks after `now` (the owner's clock set this machine's back: they are of a
    // state still to come).
    template <typename tUnconfirmedBefore>
    Ekr::f32 fAge(Ekr::f32 now, tUnconfirmedBefore&& unconfirmedBefore)
    {
        std::erase_if(mMarks, [now](const tMark& mark) { return mark.mTime > now; });
        for (std::size_t i = mMarks.size(); i-- > 0;)
        {
            if (!unconfirmedBefore(mMarks[i].mSerial))
            {
                mMarks.erase(mMarks.begin(), mMarks.begin() + static_cast<std::ptrdiff_t>(i));
                return std::clamp(now - mMarks.front().mTime, 0.0f, mLimit);
            }
        }
        return mLimit;
    }
    void fClear() noexcept { mMarks.clear(); }
    const std::vector<tMark>& fMarks() const noexcept { return mMarks; }

private:
    Ekr::f32 mLimit;
    std::vector<tMark> mMarks;
};

// How a copy's state of a second stands against its owner's state of the same second: how far
// its units lie from the owner's, and its state with every value that is the owner's put to it.
struct tNetCopyCheck
{
    // The replication's own figures, whatever this machine's settings say: a walking unit's
    // progress is sent again once it drifted 1 m from what was sent (so a copy knows it to
    // that), the state goes out every 0.1 s (10 sends a second), and a copy glides to a
    // transform it was sent over 0.2 s.
    static constexpr Ekr::f32 cPositionPrecision = 1.0f;
    static constexpr Ekr::f32 cSendInterval = 0.1f;
    static constexpr Ekr::f32 cGlideTime = 0.2f;

    // A copy follows its owner: a unit's position as its replicated progress or transform steers
    // it, within `positionPrecision`; its other values (hit points, destroyed flags, money, the
    // units there) as the owner's records reach it, which may come a little before or after the
    // second on either side (a record goes out with the owner's next send, and what the copy's
    // player does reaches the owner a send later). A value is the owner's when it lies within what
    // the owner's states of the seconds around this one hold (`around`: the owner's states of the
    // neighbouring seconds that are there, the second itself among them or not; a seat's money over
    // the resend window, below); a unit that came or went within those seconds may hold any hit
    // points and flag it had between them, and so may one the owner's state marks as come within
    // its second (tUnit::mCame), which the copy may not hold yet; a unit the copy's own state marks
    // so (one this machine made, its player's hero) may not be on the owner yet. Hit points are the owner's
    // when they lie between the least and the most the owner's unit held from the earliest of those seconds
    // on (that state gives its hit points alone; each later one its least and most, which are of the second
    // that ends with it): a hit or a heal whose record is on its way leaves the copy with hit points the
    // owner held between two whole seconds.
    //
    // `nextCame`: the owner's next second is there. Without it (the match's last second) what this
    // machine's players did about the second may not have reached the owner yet, and a unit may
    // have come or gone in the second that never came: only the positions of the units on both
    // sides are compared. A unit's position may lie `positionPrecision` from the owner's, and
    // `lagTime` seconds of the unit's way beyond that: its greatest speed on the owner over the
    // seconds around (between two of their positions, or as a state gives it: a unit that came or
    // fell within them has one position there), as a moving copy follows what reaches it a while
    // after it went. A copy whose newest record of its unit's way is older than the records'
    // cadence (one each `positionPrecision` of the way: a lost datagram's resend is still on its
    // way, or never comes at the match's end) knows its owner only as of that record: the unit may
    // lie what it goes at that speed in the record's age (up to `recordAgeLimit`, the longest a
    // copy reckons on without a record) from the owner's, where that is more than the precision,
    // and the lag time beyond it (a hero's copy, which stands where its last transform put it,
    // counts its record age from that transform). A unit whose transform this machine sends is the
    // owner's copy of it: its record age here is how old at most the newest transform the owner
    // held of it was, and the owner's unit may lie as far behind, and its hit points and flag may
    // be any the owner held over the resend window (`ownerWindow`), as late as a record may come. A
    // walking copy (tNetSecondState::cWalking) walks on from its records as its owner walks: it
    // takes `walkingLagTime` in place of the lag time (below 0: the lag time). A copy steered by
    // what the owner sends (walking, driving or gliding) may lie as far from the owner's unit as
    // the owner's state says its unit stood from its place over what its confirmations say this
    // machine had not taken yet (tUnit::mWayBehind), and its lag beyond that; the copy's own
    // figure counts for nothing there.
    //
    // A seat's money is compared over the resend window, the whole seconds of `recordAgeLimit`
    // (what a record may be late) on either side: `ownerWindow` and `hereWindow` hold the owner's
    // states and the copy's own of those seconds that are there (in any order, the second itself
    // among them or not). It is the owner's when it lies between the least and the most the seat
    // held on the owner from the window's start to the next second, or below the least it held up
    // to this second by what reached one side late: the money the copy's own seat gave out in the
    // window before this second that the owner's seat gave out only after it (a purchase that
    // reached the owner late), and what the copy's money rose in the window after this second (a
    // pay that reached the copy late). Never above what the owner held.
    // How old at most the newest transform the owner held at its second of a hero this machine
    // sends was: `confirmed` (what this machine's confirmations say, tNetConfirmedSends), or, when
    // more, the time since this machine's clock in the newest report the owner had taken of one
    // of `seats` (this machine's seats): this machine's second comes later than the owner's by
    // as much as this machine's clock lags the owner's, so a send confirmed before this machine's
    // second may still have been on its way at the owner's. At most `limit`.
    static Ekr::f32 fSentRecordAge(Ekr::f32 confirmed, const tNetSecondState& owner,
                                   const std::vector<Ekr::s32>& seats, Ekr::f32 limit) noexcept;

    static tNetCopyCheck fCheck(const tNetSecondState& owner, const tNetSecondState& here,
                                const std::vector<const tNetSecondState*>& around, Ekr::f32 positionPrecision,
                                bool nextCame = true, Ekr::f32 lagTime = 0.0f, Ekr::f32 recordAgeLimit = 0.0f,
                                const std::vector<const tNetSecondState*>& ownerWindow = {},
                                const std::vector<const tNetSecondState*>& hereWindow = {},
                                Ekr::f32 walkingLagTime = -1.0f);

    // The largest distance between a unit's position on the copy and the owner's (units that
    // stand on both, destroyed on neither).
    Ekr::f32 mLargestOffset = 0.0f;
    // The network id of that unit (-1 for none), how far its copy is ahead of the owner's unit
    // along the owner's way over the seconds around (below 0 behind; 0 when the owner's unit
    // stood), and the age of the newest record the copy had of it (below 0 none).
    Ekr::s32 mLargestOffsetUnit = -1;
    Ekr::f32 mLargestOffsetAhead = 0.0f;
    Ekr::f32 mLargestOffsetRecordAge = -1.0f;
    // The largest such distance of each kind of copy (tNetSecondState::tCopyKind), by what
    // steers the unit here.
    Ekr::f32 mLargestOffsetOf[tNetSecondState::cCopyKinds] = {};
    // A walking or driving copy moved in this second: one on both sides, destroyed on neither,
    // whose owner's unit went somewhere over the seconds around.
    bool mWalking = false;
    // The copy's state with every value that is the owner's within the precision put to the
    // owner's (and the owner's projectiles): where it still differs from the owner's, it differs
    // beyond the precision.
    tNetSecondState mSnapped;
    // No value differs beyond the precision.
    bool mWithin = true;
};
} // namespace Gav
