#include "game/level/net/tNetSecondState.hpp"

#include "engine/base/files/tBinaryStream.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <tuple>
#include <vector>

namespace Gav
{
namespace
{
using Bytes = std::vector<Ekr::u8>;

tNetSecondState fSample()
{
    tNetSecondState state;
    state.mSecond = 7;
    state.mOwnerHash = 0x0123456789abcdefull;
    state.mUnits = {{200001, {1.5f, 0.0f, -2.25f}, 50.0f, 0}, {-1, {5.0f, 0.0f, 6.0f}, 100.0f, 1}};
    state.mProjectiles = {{0.5f, 1.0f, 2.0f}};
    state.mSeats = {{0, 100}, {1, 200}};
    state.mGoalBoxes = {90.0f};
    return state;
}

Bytes fBytesOf(const tNetSecondState& state)
{
    Ekr::tBinaryStream out;
    state.fWrite(out);
    return Bytes(out.fBuffer().fBegin(), out.fBuffer().fBegin() + out.fBuffer().fCount());
}

bool fRead(const Bytes& bytes, tNetSecondState& state)
{
    Ekr::tBinaryStream in(bytes.data(), static_cast<Ekr::u32>(bytes.size()));
    return state.fRead(in);
}

void fPutU32(Bytes& bytes, std::size_t at, Ekr::u32 value)
{
    for (Ekr::u32 i = 0; i < 4; ++i)
    {
        bytes[at + i] = static_cast<Ekr::u8>(value >> (8 * i));
    }
}

// The FNV-1a of the bytes, computed here on its own.
std::uint64_t fFnv(const Bytes& bytes)
{
    std::uint64_t value = 14695981039346656037ull;
    for (const Ekr::u8 byte : bytes)
    {
        value = (value ^ byte) * 1099511628211ull;
    }
    return value;
}

void fAppend(Bytes& bytes, const void* data, std::size_t size)
{
    const auto* from = static_cast<const Ekr::u8*>(data);
    bytes.insert(bytes.end(), from, from + size);
}
// The owner's state of a second: unit 1 going 8 m a second along x, unit 2 standing.
tNetSecondState fOwnerAt(Ekr::s32 second)
{
    tNetSecondState state;
    state.mSecond = second;
    state.mUnits = {{1, {8.0f * static_cast<Ekr::f32>(second), 0.0f, 0.0f}, 100.0f, 0},
                    {2, {0.0f, 0.0f, 5.0f}, 100.0f, 0}};
    return state;
}
} // namespace

// The record travels whole: second, the owner's hash and every list, little-endian, as the wire
// form lays them out (4 + 8, then per list a count and its elements), a unit's least and most
// hit points and whether it came within the second and a seat's least and most money of its second and
// its machine's clock among them.
TEST(NetSecondState, TravelsWholeInItsWireForm)
{
    tNetSecondState sent = fSample();
    sent.mSeats[1].mClock = 6.75f;
    sent.mUnits[0].mSpeed = 2.5f;
    sent.mUnits[1].mLevelOrder = 3;
    sent.mSeats[1].fHold(150);
    sent.mSeats[1].fHold(260);
    sent.mUnits[1].fHoldHitPoints(20.0f);
    sent.mUnits[1].fHoldHitPoints(140.0f);
    sent.mUnits[1].mCame = 1;
    sent.mUnits[0].mWayBehind = 2.5f;
    const Bytes bytes = fBytesOf(sent);
    // A unit: id 4, position 12, hit points 4, flag 1, speed 4, level order 4, least and most 8,
    // came 1, way behind 4.
    // A seat: number, money, least and most 16, clock 4.
    EXPECT_EQ(bytes.size(), 4u + 8u + (4u + 2u * 42u) + (4u + 12u) + (4u + 2u * 20u) + (4u + 4u));
    EXPECT_EQ(bytes[0], 7);
    EXPECT_EQ(bytes[4], 0xef) << "the owner's hash, low byte first";
    EXPECT_EQ(bytes[12], 2) << "two units";
    tNetSecondState read;
    ASSERT_TRUE(fRead(bytes, read));
    EXPECT_EQ(read, sent);
}

// From another machine, hostile: a record cut anywhere, a count that lies or passes its bound,
// a value that is not finite or a flag that is no flag is not taken, and the record read into
// keeps what it had.
TEST(NetSecondState, ABrokenRecordIsNotTaken)
{
    const Bytes whole = fBytesOf(fSample());
    for (std::size_t cut = 0; cut < whole.size(); ++cut)
    {
        tNetSecondState read = fSample();
        read.mSecond = 99;
        EXPECT_FALSE(fRead(Bytes(whole.begin(), whole.begin() + static_cast<long>(cut)), read)) << cut;
        EXPECT_EQ(read.mSecond, 99) << cut;
    }
    struct tCase
    {
        const char* mWhat;
        std::size_t mAt;
        Ekr::u32 mValue;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Ekr::u32 nanBits = 0;
    std::memcpy(&nanBits, &nan, 4);
    const float infinity = std::numeric_limits<float>::infinity();
    Ekr::u32 infinityBits = 0;
    std::memcpy(&infinityBits, &infinity, 4);
    const tCase cases[] = {
        {"a unit count past the bytes", 12, 3},
        {"a unit count past its bound", 12, tNetSecondState::cMaxUnits + 1},
        {"a huge unit count", 12, 0xffffffffu},
        {"a position that is no number", 16 + 4, nanBits},
        {"hit points without end", 16 + 16, infinityBits},
        {"a speed that is no number", 16 + 21, nanBits},
        {"a speed below 0", 16 + 21, 0xbf800000u},
        {"a level order below none", 16 + 25, 0xfffffffeu},
        {"least hit points that are no number", 16 + 29, nanBits},
        {"most hit points without end", 16 + 33, infinityBits},
        {"a way behind that is no number", 16 + 38, nanBits},
        {"a way behind below 0", 16 + 38, 0xbf800000u},
        {"a projectile count past the bytes", 100, 2},
        {"a seat count past its bound", 116, tNetSecondState::cMaxSeats + 1},
        {"a seat's clock that is no number", 136, nanBits},
        {"a goal box count past the bytes", 160, 2},
    };
    for (const tCase& c : cases)
    {
        Bytes bytes = whole;
        fPutU32(bytes, c.mAt, c.mValue);
        tNetSecondState read;
        EXPECT_FALSE(fRead(bytes, read)) << c.mWhat;
        EXPECT_TRUE(read.mUnits.empty()) << c.mWhat;
    }
    Bytes flag = whole;
    flag[16 + 20] = 2;
    tNetSecondState read;
    EXPECT_FALSE(fRead(flag, read)) << "a destroyed flag of 2";
    Bytes came = whole;
    came[16 + 37] = 2;
    EXPECT_FALSE(fRead(came, read)) << "a came flag of 2";
}

// The owner fills each list up to its bound and sends it: a list of exactly its bound travels
// whole, one more is refused.
TEST(NetSecondState, AListAtItsBoundTravelsAndOneMoreDoesNot)
{
    struct tCase
    {
        const char* mWhat;
        Ekr::u32 mBound;
        void (*mFill)(tNetSecondState&, Ekr::u32);
    };
    const tCase cases[] = {
        {"units", tNetSecondState::cMaxUnits,
         [](tNetSecondState& s, Ekr::u32 n)
         {
             for (Ekr::u32 i = 0; i < n; ++i)
             {
                 s.mUnits.push_back({Ekr::s32(i), {float(i), 0.0f, 1.0f}, 10.0f, Ekr::u8(i & 1)});
             }
         }},
        {"projectiles", tNetSecondState::cMaxProjectiles,
         [](tNetSecondState& s, Ekr::u32 n)
         {
             for (Ekr::u32 i = 0; i < n; ++i)
             {
                 s.mProjectiles.push_back({0.0f, float(i), 2.0f});
             }
         }},
        {"seats", tNetSecondState::cMaxSeats,
         [](tNetSecondState& s, Ekr::u32 n)
         {
             for (Ekr::u32 i = 0; i < n; ++i)
             {
                 s.mSeats.push_back({Ekr::s32(i), Ekr::s32(100 * i)});
             }
         }},
        {"goal boxes", tNetSecondState::cMaxGoalBoxes,
         [](tNetSecondState& s, Ekr::u32 n)
         {
             for (Ekr::u32 i = 0; i < n; ++i)
             {
                 s.mGoalBoxes.push_back(float(i));
             }
         }},
    };
    for (const tCase& c : cases)
    {
        for (const Ekr::u32 size : {c.mBound, c.mBound + 1})
        {
            tNetSecondState sent;
            sent.mSecond = 5;
            c.mFill(sent, size);
            tNetSecondState read;
            EXPECT_EQ(fRead(fBytesOf(sent), read), size == c.mBound) << c.mWhat << " " << size;
            if (size == c.mBound)
            {
                EXPECT_EQ(read, sent) << c.mWhat;
            }
            else
            {
                EXPECT_EQ(read, tNetSecondState()) << c.mWhat << ": left as it was";
            }
        }
    }
}

// The hash is FNV-1a over the lists (not the second, nor the owner's hash): each unit's id as 8
// bytes, its position and hit points as float bits, its flag as 8 bytes; each projectile's
// position; each seat's number and money as 8 bytes each; each goal box's hit points. Both
// zeros of a float hash alike.
TEST(NetSecondState, HashesItsListsAsFnv1a)
{
    tNetSecondState state;
    state.mSecond = 3;
    state.mOwnerHash = 42;
    state.mUnits = {{9, {1.0f, -0.0f, 2.0f}, 10.0f, 1}};
    state.mSeats = {{1, 300}};
    state.mGoalBoxes = {0.0f};
    Bytes expected;
    const std::int64_t id = 9;
    fAppend(expected, &id, 8);
    for (const float value : {1.0f, 0.0f, 2.0f, 10.0f})
    {
        fAppend(expected, &value, 4);
    }
    const std::int64_t destroyed = 1, number = 1, money = 300;
    fAppend(expected, &destroyed, 8);
    fAppend(expected, &number, 8);
    fAppend(expected, &money, 8);
    const float box = 0.0f;
    fAppend(expected, &box, 4);
    EXPECT_EQ(state.fHash(), fFnv(expected));

    tNetSecondState other = state;
    other.mSecond = 4;
    other.mOwnerHash = 7;
    EXPECT_EQ(other.fHash(), state.fHash());
    other.mSeats[0].mMoney = 299;
    EXPECT_NE(other.fHash(), state.fHash());
}

// A copy's state against its owner's: positions within the precision are the owner's, farther
// ones are not; every other value is the owner's when it lies within what the owner held over
// the seconds around (a record that reached the copy a send early or late), and so is a unit one
// side has and the other has not when it came or went within them. Units without a network id
// are told apart by their order. Wherever the copy is the owner's, the snapped state holds the
// owner's value; elsewhere the copy's, so that a comparison's first difference is the first
// beyond the precision.
TEST(NetCopyCheck, ACopyIsTheOwnersWithinThePrecisionAndTheSecondsAround)
{
    constexpr Ekr::f32 cPrecision = 2.0f;
    const auto fOwnerAt = [](Ekr::s32 second, Ekr::f32 hitPoints, Ekr::s32 money, bool withLate)
    {
        tNetSecondState state;
        state.mSecond = second;
        state.mUnits = {
            {-1, {5.0f, 0.0f, 6.0f}, 100.0f, 0},
            {-1, {0.0f, 0.9f, -4.0f}, 100.0f, 0},
            {1010000, {15.0f, 0.0f, -10.0f}, hitPoints, hitPoints <= 0.0f ? Ekr::u8(1) : Ekr::u8(0)}};
        if (withLate)
        {
            state.mUnits.push_back({1010001, {15.0f, 0.0f, -13.0f}, 50.0f, 0});
        }
        state.mProjectiles = {{1.0f, 1.0f, 1.0f}};
        state.mSeats = {{0, money}, {1, 200}};
        state.mGoalBoxes = {100.0f};
        return state;
    };
    // The owner's seconds 4, 5 and 6: the walking unit's hit points fall 50, 30, 0 (destroyed at
    // 6), seat 0's money goes 200, 100, 100, and a unit comes at 6.
    const tNetSecondState before = fOwnerAt(4, 50.0f, 200, false);
    const tNetSecondState owner = fOwnerAt(5, 30.0f, 100, false);
    const tNetSecondState after = fOwnerAt(6, 0.0f, 100, true);
    const std::vector<const tNetSecondState*> around = {&before, &owner, &after};

    struct tCase
    {
        const char* mWhat;
        void (*mChange)(tNetSecondState&);
        bool mWithin;
        Ekr::f32 mOffset;
    };
    const tCase cases[] = {
        {"the owner's state", [](tNetSecondState&) {}, true, 0.0f},
        {"the projectiles differ", [](tNetSecondState& here) { here.mProjectiles.clear(); }, true, 0.0f},
        {"a walking unit 1.5 m behind", [](tNetSecondState& here) { here.mUnits[2].mPosition.z += 1.5f; },
         true, 1.5f},
        {"a walking unit 2.5 m behind", [](tNetSecondState& here) { here.mUnits[2].mPosition.z += 2.5f; },
         false, 2.5f},
        {"the second unit without an id 3 m up",
         [](tNetSecondState& here) { here.mUnits[1].mPosition.y += 3.0f; }, false, 3.0f},
        {"the units without an id in the other order",
         [](tNetSecondState& here) { std::swap(here.mUnits[0], here.mUnits[1]); }, false, 11.22f},
        {"hit points a second late", [](tNetSecondState& here) { here.mUnits[2].mHitPoints = 50.0f; }, true,
         0.0f},
        {"hit points a second early", [](tNetSecondState& here) { here.mUnits[2].mHitPoints = 0.0f; }, true,
         0.0f},
        {"hit points the owner never had", [](tNetSecondState& here) { here.mUnits[2].mHitPoints = 60.0f; },
         false, 0.0f},
        {"destroyed a second early", [](tNetSecondState& here) { here.mUnits[2].mDestroyed = 1; }, true,
         0.0f},
        {"money a second late", [](tNetSecondState& here) { here.mSeats[0].mMoney = 200; }, true, 0.0f},
        {"money the owner never had", [](tNetSecondState& here) { here.mSeats[0].mMoney = 90; }, false, 0.0f},
        {"the goal box hit", [](tNetSecondState& here) { here.mGoalBoxes[0] = 90.0f; }, false, 0.0f},
        {"the coming unit already here",
         [](tNetSecondState& here) {
             here.mUnits.push_back({1010001, {15.0f, 0.0f, -13.0f}, 50.0f, 0});
         },
         true, 0.0f},
        {"a unit the owner never had",
         [](tNetSecondState& here) {
             here.mUnits.push_back({1010002, {15.0f, 0.0f, -13.0f}, 50.0f, 0});
         },
         false, 0.0f},
        {"a unit the owner had all along missing",
         [](tNetSecondState& here) { here.mUnits.erase(here.mUnits.begin() + 2); }, false, 0.0f},
    };
    for (const tCase& c : cases)
    {
        tNetSecondState here = owner;
        c.mChange(here);
        const tNetCopyCheck check = tNetCopyCheck::fCheck(owner, here, around, cPrecision);
        EXPECT_EQ(check.mWithin, c.mWithin) << c.mWhat;
        EXPECT_NEAR(check.mLargestOffset, c.mOffset, 0.01f) << c.mWhat;
        // Within: the snapped state is the owner's, projectiles and all.
        EXPECT_EQ(check.mSnapped.fHash() == owner.fHash(), c.mWithin) << c.mWhat;
    }
    // A unit that came after the owner's last second and fell by this one: the copy, whose
    // record of the hit is a send late, may still hold it whole; one the owner held fallen
    // throughout may not.
    tNetSecondState fell = after;
    fell.mSecond = 5;
    fell.mUnits.back().mHitPoints = 0.0f;
    fell.mUnits.back().mDestroyed = 1;
    tNetSecondState whole = fell;
    whole.mUnits.back().mHitPoints = 50.0f;
    whole.mUnits.back().mDestroyed = 0;
    EXPECT_TRUE(tNetCopyCheck::fCheck(fell, whole, {&before, &fell}, cPrecision).mWithin);
    EXPECT_FALSE(tNetCopyCheck::fCheck(fell, whole, {&fell}, cPrecision).mWithin);
    // The match's last second, whose next the owner never sent: the hits, money and goal box
    // this machine's players made about it may not have reached the owner, and a unit may have
    // come or gone in the next; the positions of the units on both sides are still the owner's
    // or not.
    const std::vector<const tNetSecondState*> last = {&before, &owner, nullptr};
    tNetSecondState ahead = owner;
    ahead.mUnits[2].mHitPoints = 10.0f;
    ahead.mSeats[0].mMoney = 40;
    ahead.mGoalBoxes[0] = 90.0f;
    EXPECT_FALSE(tNetCopyCheck::fCheck(owner, ahead, last, cPrecision).mWithin);
    EXPECT_TRUE(tNetCopyCheck::fCheck(owner, ahead, last, cPrecision, false).mWithin);
    ahead.mUnits[2].mPosition.z += 2.5f;
    EXPECT_FALSE(tNetCopyCheck::fCheck(owner, ahead, last, cPrecision, false).mWithin);
    ahead.mUnits[2].mPosition = owner.mUnits[2].mPosition;
    ahead.mUnits.erase(ahead.mUnits.begin() + 2);
    ahead.mUnits.push_back({1010002, {15.0f, 0.0f, -13.0f}, 50.0f, 0});
    EXPECT_FALSE(tNetCopyCheck::fCheck(owner, ahead, last, cPrecision).mWithin);
    EXPECT_TRUE(tNetCopyCheck::fCheck(owner, ahead, last, cPrecision, false).mWithin);
    // A copy's hash at the precision sees what the precision sees: a unit 0.2 m off on a 2 m grid
    // (away from a cell's edge) hashes alike, hit points a whole one off do not.
    tNetSecondState near = owner;
    near.mUnits[2].mPosition.x += 0.2f;
    EXPECT_EQ(near.fReplicatedHash(cPrecision), owner.fReplicatedHash(cPrecision));
    EXPECT_NE(near.fHash(), owner.fHash());
    near.mUnits[2].mHitPoints += 1.0f;
    EXPECT_NE(near.fReplicatedHash(cPrecision), owner.fReplicatedHash(cPrecision));
}

// The hash at the precision takes every value replication carries: a unit moved a whole grid
// cell along any one axis, or with other hit points, destroyed, another seat's money or a goal
// box's other hit points, hashes apart; moved a tenth of a cell along each axis, or a destroyed
// unit's body moved a cell, alike. With grid 0 each value hashes as it is: a hundredth of a metre
// along any axis, or a quarter of a hit point, hashes apart.
TEST(NetSecondState, TheReplicatedHashTakesEachValueItCarries)
{
    constexpr Ekr::f32 cGrid = 2.0f;
    const tNetSecondState owner = fSample();
    struct tCase
    {
        const char* mWhat;
        void (*mChange)(tNetSecondState&);
        bool mAlike;
    };
    const tCase cases[] = {
        {"x a cell over", [](tNetSecondState& s) { s.mUnits[0].mPosition.x += 2.0f; }, false},
        {"y a cell over", [](tNetSecondState& s) { s.mUnits[0].mPosition.y += 2.0f; }, false},
        {"z a cell over", [](tNetSecondState& s) { s.mUnits[0].mPosition.z += 2.0f; }, false},
        {"a tenth of a cell along each axis",
         [](tNetSecondState& s) { s.mUnits[0].mPosition += Ekr::Math::tVec3f(0.2f, 0.2f, 0.2f); }, true},
        {"a destroyed unit's body a cell over", [](tNetSecondState& s) { s.mUnits[1].mPosition.z += 2.0f; },
         true},
        {"another network id", [](tNetSecondState& s) { s.mUnits[0].mNetId += 1; }, false},
        {"hit points a whole one off", [](tNetSecondState& s) { s.mUnits[0].mHitPoints -= 1.0f; }, false},
        {"destroyed", [](tNetSecondState& s) { s.mUnits[0].mDestroyed = 1; }, false},
        {"a seat's money", [](tNetSecondState& s) { s.mSeats[1].mMoney += 1; }, false},
        {"a goal box hit", [](tNetSecondState& s) { s.mGoalBoxes[0] -= 1.0f; }, false},
        {"the projectiles", [](tNetSecondState& s) { s.mProjectiles.clear(); }, true},
    };
    for (const tCase& c : cases)
    {
        tNetSecondState changed = owner;
        c.mChange(changed);
        EXPECT_EQ(changed.fReplicatedHash(cGrid) == owner.fReplicatedHash(cGrid), c.mAlike) << c.mWhat;
    }
    for (const Ekr::s32 axis : {0, 1, 2})
    {
        tNetSecondState changed = owner;
        Ekr::Math::tVec3f& at = changed.mUnits[0].mPosition;
        (axis == 0 ? at.x : axis == 1 ? at.y : at.z) += 0.01f;
        EXPECT_NE(changed.fReplicatedHash(0.0f), owner.fReplicatedHash(0.0f)) << "axis " << axis;
    }
    tNetSecondState hit = owner;
    hit.mUnits[0].mHitPoints -= 0.25f;
    EXPECT_NE(hit.fReplicatedHash(0.0f), owner.fReplicatedHash(0.0f));
    EXPECT_EQ(hit.fReplicatedHash(cGrid), owner.fReplicatedHash(cGrid));
}

// A moving copy may lag its owner by what the unit goes in the lag time at its speed over the
// seconds around, beyond the fixed precision: 1 m + 0.2 s x 8 m/s = 2.6 m for a unit that went
// 8 m a second on the owner, 1 m for one that stood.
TEST(NetCopyCheck, AMovingUnitMayLagByItsSpeedOverTheLagTime)
{
    const tNetSecondState before = fOwnerAt(4);
    const tNetSecondState owner = fOwnerAt(5);
    const tNetSecondState after = fOwnerAt(6);
    struct tCase
    {
        Ekr::s32 mUnit;
        Ekr::f32 mBehind;
        bool mWithin;
    };
    for (const tCase& c :
         {tCase{1, 2.5f, true}, tCase{1, 2.7f, false}, tCase{2, 0.9f, true}, tCase{2, 1.2f, false}})
    {
        tNetSecondState here = owner;
        here.mUnits[static_cast<std::size_t>(c.mUnit - 1)].mPosition.x -= c.mBehind;
        EXPECT_EQ(tNetCopyCheck::fCheck(owner, here, {&before, &owner, &after}, 1.0f, true, 0.2f).mWithin,
                  c.mWithin)
            << "unit " << c.mUnit << ", " << c.mBehind << " m behind";
        // The speed is the owner's, whichever neighbours are there.
        EXPECT_EQ(tNetCopyCheck::fCheck(owner, here, {&owner, &after}, 1.0f, true, 0.2f).mWithin, c.mWithin)
            << "unit " << c.mUnit << ", " << c.mBehind << " m behind, without the second before";
    }
    // A unit that came in this second and falls in the next has one position among the seconds
    // around: its speed is the one the owner's state gives (8 m/s: 2.6 m), none without it.
    tNetSecondState came = owner;
    came.mUnits.push_back({3, {0.0f, 0.0f, -5.0f}, 100.0f, 0, 8.0f});
    tNetSecondState fell = after;
    fell.mUnits.push_back({3, {0.0f, 0.0f, 2.0f}, 0.0f, 1, 0.0f});
    for (const auto& [speed, behind, within] :
         {std::tuple{8.0f, 2.5f, true}, std::tuple{8.0f, 2.7f, false}, std::tuple{0.0f, 1.2f, false}})
    {
        came.mUnits.back().mSpeed = speed;
        tNetSecondState here = came;
        here.mUnits.back().mPosition.z -= behind;
        EXPECT_EQ(tNetCopyCheck::fCheck(came, here, {&before, &came, &fell}, 1.0f, true, 0.2f).mWithin,
                  within)
            << "a unit come at " << speed << " m/s, " << behind << " m behind";
    }
}

// What steers a copy sets what it may lag by. Unit 1 goes 8 m a second on the owner, unit 2
// stands; the lag time is 0.45 s, a walking copy's 0, and the copy's records are fresh. A copy
// that glides to its transforms may lag 1 m + 0.45 s x 8 m/s = 4.6 m, and so may a vehicle that
// drives on to its records; a walking one walks on from its records and may lag the 1 m alone,
// so one held 2 m behind is reported at any speed; a unit this machine simulates takes the lag
// time too. A unit whose transform this machine sends may
// lie from the owner's copy as far as it stood from its place within its record age (8 m for a
// hero put elsewhere at once), a unit of any other kind not.
TEST(NetCopyCheck, EachKindOfCopyLagsByWhatSteersIt)
{
    const tNetSecondState before = fOwnerAt(4);
    const tNetSecondState owner = fOwnerAt(5);
    const tNetSecondState after = fOwnerAt(6);
    struct tCase
    {
        Ekr::u8 mKind;
        Ekr::s32 mUnit;
        Ekr::f32 mBehind;
        Ekr::f32 mWayBehind;
        bool mWithin;
    };
    const tCase cases[] = {
        {tNetSecondState::cGliding, 1, 2.0f, 0.0f, true},
        {tNetSecondState::cGliding, 1, 4.7f, 0.0f, false},
        {tNetSecondState::cWalking, 1, 2.0f, 0.0f, false},
        {tNetSecondState::cWalking, 1, 0.9f, 0.0f, true},
        {tNetSecondState::cWalking, 2, 2.0f, 0.0f, false},
        {tNetSecondState::cSimulated, 1, 4.5f, 0.0f, true},
        {tNetSecondState::cDriving, 1, 2.0f, 0.0f, true},
        {tNetSecondState::cDriving, 2, 2.0f, 0.0f, false},
        {tNetSecondState::cSent, 2, 8.0f, 8.0f, true},
        {tNetSecondState::cSent, 2, 8.0f, 7.0f, false},
        {tNetSecondState::cSimulated, 2, 8.0f, 8.0f, false},
        {tNetSecondState::cGliding, 2, 8.0f, 8.0f, false},
    };
    for (const tCase& c : cases)
    {
        tNetSecondState here = owner;
        tNetSecondState::tUnit& unit = here.mUnits[static_cast<std::size_t>(c.mUnit - 1)];
        unit.mPosition.x -= c.mBehind;
        unit.mCopyKind = c.mKind;
        unit.mRecordAge = 0.05f;
        unit.mWayBehind = c.mWayBehind;
        const tNetCopyCheck check = tNetCopyCheck::fCheck(owner, here, {&before, &owner, &after}, 1.0f, true,
                                                          0.45f, 2.0f, {}, {}, 0.0f);
        EXPECT_EQ(check.mWithin, c.mWithin)
            << "kind " << int(c.mKind) << ", unit " << c.mUnit << ", " << c.mBehind << " m behind";
        EXPECT_NEAR(check.mLargestOffsetOf[c.mKind], c.mBehind, 1e-4f);
        // A walking copy of a unit that goes somewhere walks in that second.
        EXPECT_EQ(check.mWalking,
                  (c.mKind == tNetSecondState::cWalking || c.mKind == tNetSecondState::cDriving) &&
                      c.mUnit == 1);
        // The lines' hashes: equal exactly when within.
        EXPECT_EQ(check.mSnapped.fReplicatedHash(0.0f) == owner.fReplicatedHash(0.0f), c.mWithin);
    }
    // This machine's hero lost hit points here at second 5 (100 to 20); the record reached the
    // owner two seconds late, at 7: its hit points are the owner's over the resend window, a
    // unit of any other kind's over the seconds around alone; none the owner never held are.
    std::vector<tNetSecondState> window;
    for (Ekr::s32 second = 3; second <= 7; ++second)
    {
        window.push_back(fOwnerAt(second));
        window.back().mUnits[1].mHitPoints = second < 7 ? 100.0f : 20.0f;
    }
    const std::vector<const tNetSecondState*> ownerWindow = {&window[0], &window[1], &window[2], &window[3],
                                                             &window[4]};
    for (const auto& [kind, hitPoints, within] : {std::tuple{tNetSecondState::cSent, 20.0f, true},
                                                  std::tuple{tNetSecondState::cGliding, 20.0f, false},
                                                  std::tuple{tNetSecondState::cSent, 10.0f, false}})
    {
        tNetSecondState here = window[2];
        here.mUnits[1].mCopyKind = kind;
        here.mUnits[1].mHitPoints = hitPoints;
        EXPECT_EQ(tNetCopyCheck::fCheck(window[2], here, {&window[1], &window[2], &window[3]}, 1.0f, true,
                                        0.45f, 2.0f, ownerWindow, {}, 0.0f)
                      .mWithin,
                  within)
            << "kind " << int(kind) << ", " << hitPoints << " hit points";
    }
}

// The level's soldiers have no network id. The sentry, 10 m south of the first rifleman, falls
// and is deleted on the owner a frame before it is on the copy: the riflemen keep their level
// order, so each is the owner's same rifleman and the sentry one that went about this second;
// by their place among the units without an id, each would be taken for the unit before it.
TEST(NetCopyCheck, ALevelUnitIsKnownByItsLevelOrderWhenOneBeforeItLeft)
{
    const auto soldiers = [](bool sentry)
    {
        tNetSecondState state;
        state.mSecond = 5;
        state.mUnits.push_back({2001, {0.0f, 0.0f, -10.0f}, 100.0f, 0});
        if (sentry)
        {
            state.mUnits.push_back({-1, {0.0f, 0.0f, -4.0f}, 10.0f, 0});
            state.mUnits.back().mLevelOrder = 0;
        }
        const Ekr::Math::tVec3f riflemen[] = {{0.0f, 0.0f, 6.0f}, {-5.0f, 0.0f, 9.0f}, {5.0f, 0.0f, 9.0f}};
        for (Ekr::s32 i = 0; i < 3; ++i)
        {
            state.mUnits.push_back({-1, riflemen[i], 100.0f, 0});
            state.mUnits.back().mLevelOrder = i + 1;
        }
        return state;
    };
    tNetSecondState before = soldiers(true);
    before.mSecond = 4;
    const tNetSecondState owner = soldiers(false);
    tNetSecondState after = soldiers(false);
    after.mSecond = 6;
    const tNetSecondState here = soldiers(true);
    const tNetCopyCheck check =
        tNetCopyCheck::fCheck(owner, here, {&before, &owner, &after}, 1.0f, true, 0.2f);
    EXPECT_TRUE(check.mWithin);
    EXPECT_EQ(check.mLargestOffset, 0.0f);
    // Put to the owner's, the copy's state is the owner's: the sentry went about this second.
    EXPECT_EQ(check.mSnapped.fReplicatedHash(1.0f), owner.fReplicatedHash(1.0f));
}

// Units without a network id are numbered as the machine first sees them and keep their
// numbers when one leaves; one that comes later takes the next; a unit with an id takes none,
// and a gone unit's place in memory taken by another is a new unit.
TEST(NetUnitOrder, NumbersUnitsWithoutAnIdAsTheyCome)
{
    int sentry = 0;
    int rifleman = 0;
    int hero = 0;
    int newcomer = 0;
    tNetUnitOrder order;
    order.fSee({{&hero, true}, {&sentry, false}, {&rifleman, false}});
    EXPECT_EQ(order.fOrderOf(&hero), -1);
    EXPECT_EQ(order.fOrderOf(&sentry), 0);
    EXPECT_EQ(order.fOrderOf(&rifleman), 1);
    order.fSee({{&hero, true}, {&rifleman, false}});
    EXPECT_EQ(order.fOrderOf(&rifleman), 1) << "the sentry left";
    EXPECT_EQ(order.fOrderOf(&sentry), -1) << "gone";
    order.fSee({{&hero, true}, {&newcomer, false}, {&rifleman, false}, {&sentry, false}});
    EXPECT_EQ(order.fOrderOf(&newcomer), 2);
    EXPECT_EQ(order.fOrderOf(&rifleman), 1);
    EXPECT_EQ(order.fOrderOf(&sentry), 3) << "a new unit where the sentry was";
    order.fClear();
    order.fSee({{&rifleman, false}});
    EXPECT_EQ(order.fOrderOf(&rifleman), 0);
}

// A copy whose newest record of a unit is older than the records' cadence knows the owner's unit
// only as of that record: at 8 m/s a record 0.5 s old puts the owner's 4 m on, and the copy may
// be that and the lag time's 1.6 m off (5.6 m); a record within the cadence (0.1 s: 0.8 m, less
// than the precision's 1 m) leaves 2.6 m; an age past the limit (2 s) counts as the limit
// (16 + 1.6 m); a unit that stood may lie the precision alone, however old its record; and
// without a limit the age plays no part.
TEST(NetCopyCheck, AStaleRecordLetsTheCopyLieWhatTheUnitWentSince)
{
    const tNetSecondState before = fOwnerAt(4);
    const tNetSecondState owner = fOwnerAt(5);
    const tNetSecondState after = fOwnerAt(6);
    struct tCase
    {
        Ekr::s32 mUnit;
        Ekr::f32 mAge;
        Ekr::f32 mLimit;
        Ekr::f32 mBehind;
        bool mWithin;
    };
    for (const tCase& c : {tCase{1, 0.5f, 2.0f, 5.5f, true}, tCase{1, 0.5f, 2.0f, 5.7f, false},
                           tCase{1, 0.1f, 2.0f, 2.5f, true}, tCase{1, 0.1f, 2.0f, 2.7f, false},
                           tCase{1, 3.0f, 2.0f, 17.5f, true}, tCase{1, 3.0f, 2.0f, 17.7f, false},
                           tCase{1, 0.5f, 0.0f, 2.7f, false}, tCase{2, 1.0f, 2.0f, 0.9f, true},
                           tCase{2, 1.0f, 2.0f, 1.2f, false}})
    {
        tNetSecondState here = owner;
        tNetSecondState::tUnit& unit = here.mUnits[static_cast<std::size_t>(c.mUnit - 1)];
        unit.mPosition.x -= c.mBehind;
        unit.mRecordAge = c.mAge;
        const tNetCopyCheck check =
            tNetCopyCheck::fCheck(owner, here, {&before, &owner, &after}, 1.0f, true, 0.2f, c.mLimit);
        EXPECT_EQ(check.mWithin, c.mWithin) << "unit " << c.mUnit << ", record " << c.mAge << " s old (limit "
                                            << c.mLimit << "), " << c.mBehind << " m behind";
        // It is told as behind the owner's along its way, with the record's age.
        EXPECT_NEAR(check.mLargestOffsetAhead, c.mUnit == 1 ? -c.mBehind : 0.0f, 1e-3f);
        EXPECT_EQ(check.mLargestOffsetRecordAge, c.mAge);
    }
}

// A seat's money may pass through values neither of two seconds holds: its player bought a
// turret for 25 out of 100 and a kill paid him 5 within one second (100, 75, 80). A copy that
// has the purchase and not yet the kill holds 75, which the owner held in between; 70 it never
// held. The second before gives its money alone (its least and most are of the second before
// it).
TEST(NetCopyCheck, MoneyMayBeWhatTheSeatHeldBetweenTheSeconds)
{
    const auto fOwnerAt = [](Ekr::s32 second, Ekr::s32 money, Ekr::s32 least)
    {
        tNetSecondState state;
        state.mSecond = second;
        state.mSeats = {{0, money}};
        state.mSeats[0].fHold(least);
        return state;
    };
    const tNetSecondState before = fOwnerAt(34, 100, 40);
    const tNetSecondState owner = fOwnerAt(35, 80, 75);
    const tNetSecondState after = fOwnerAt(36, 80, 80);
    struct tCase
    {
        Ekr::s32 mMoney;
        bool mWithin;
    };
    for (const tCase& c : {tCase{100, true}, tCase{80, true}, tCase{75, true}, tCase{70, false},
                           tCase{40, false}, tCase{105, false}})
    {
        tNetSecondState here = owner;
        here.mSeats = {{0, c.mMoney}};
        EXPECT_EQ(tNetCopyCheck::fCheck(owner, here, {&before, &owner, &after}, 1.0f).mWithin, c.mWithin)
            << c.mMoney;
    }
}

// Hit points the owner's unit held between two whole seconds: a hero set to 1,000 at 0.75 s and
// healed to 5,000 at 0.9 s, whose heal record reached the copy after 1 s. The owner's first
// state (1 s: no state of 0 s) holds 5,000 with 1,000 to 5,000 over its second, the next 5,000;
// a copy at 1 s may hold 1,000 or 5,000 but not 900. In the middle of a match (states 4 to 6) a
// unit healed from 10 (within second 4) to 50 at 4, 60 at 5 and 80 at 6: the copy at 5 may hold
// what the owner held from 4 on (50, 60, 70 within second 6, 80) but not the 10 of second 4, two
// seconds before the next, nor 90, which the owner never held.
TEST(NetCopyCheck, HitPointsMayBeWhatTheUnitHeldBetweenTheSeconds)
{
    const auto fOwnerAt = [](Ekr::s32 second, Ekr::f32 hitPoints, Ekr::f32 least, Ekr::f32 most)
    {
        tNetSecondState state;
        state.mSecond = second;
        state.mUnits = {{102000, {5.5f, 0.0f, -16.0f}, hitPoints, 0}};
        state.mUnits[0].fHoldHitPoints(least);
        state.mUnits[0].fHoldHitPoints(most);
        return state;
    };
    struct tCase
    {
        Ekr::s32 mSecond;
        Ekr::f32 mHitPoints;
        bool mWithin;
    };
    const tNetSecondState first = fOwnerAt(1, 5000.0f, 1000.0f, 5000.0f);
    const tNetSecondState second = fOwnerAt(2, 5000.0f, 5000.0f, 5000.0f);
    const tNetSecondState four = fOwnerAt(4, 50.0f, 10.0f, 50.0f);
    const tNetSecondState five = fOwnerAt(5, 60.0f, 50.0f, 60.0f);
    const tNetSecondState six = fOwnerAt(6, 80.0f, 60.0f, 80.0f);
    for (const tCase& c : {tCase{1, 1000.0f, true}, tCase{1, 5000.0f, true}, tCase{1, 900.0f, false},
                           tCase{5, 50.0f, true}, tCase{5, 60.0f, true}, tCase{5, 70.0f, true},
                           tCase{5, 80.0f, true}, tCase{5, 10.0f, false}, tCase{5, 90.0f, false}})
    {
        const tNetSecondState& owner = c.mSecond == 1 ? first : five;
        const std::vector<const tNetSecondState*> around =
            c.mSecond == 1 ? std::vector<const tNetSecondState*>{nullptr, &first, &second}
                           : std::vector<const tNetSecondState*>{&four, &five, &six};
        tNetSecondState here = owner;
        here.mUnits[0].mHitPoints = c.mHitPoints;
        EXPECT_EQ(tNetCopyCheck::fCheck(owner, here, around, 1.0f).mWithin, c.mWithin)
            << c.mSecond << " s, " << c.mHitPoints;
    }
}

// A unit that came on the owner within its first second (the host's hero, made 0.5 s into the
// match), whose registration reaches the copy a resend late: the owner's first state (1 s) has no
// state before it to show that the hero came. Marked as come, the copy may lack it or hold it
// with other hit points at 1 s; unmarked (there since the level's first frame), or at 2 s, not.
// So too the copy's own hero, made there within its first second, that the owner lacks.
TEST(NetCopyCheck, AUnitThatCameWithinItsSecondMayNotBeOnTheCopyYet)
{
    const auto fOwnerAt = [](Ekr::s32 second, Ekr::u8 came)
    {
        tNetSecondState state;
        state.mSecond = second;
        state.mUnits = {{-1, {5.0f, 0.0f, 9.0f}, 50.0f, 0}, {102000, {2.0f, 0.0f, -12.0f}, 5000.0f, 0}};
        state.mUnits[1].mCame = came;
        return state;
    };
    struct tCase
    {
        const char* mWhat;
        Ekr::u8 mCame;
        bool mMissing;
        Ekr::f32 mHitPoints;
        bool mWithin;
    };
    for (const tCase& c : {tCase{"came, missing", 1, true, 5000.0f, true},
                           tCase{"came, other hit points", 1, false, 4000.0f, true},
                           tCase{"there from the start, missing", 0, true, 5000.0f, false},
                           tCase{"there from the start, other hit points", 0, false, 4000.0f, false}})
    {
        const tNetSecondState first = fOwnerAt(1, c.mCame);
        const tNetSecondState second = fOwnerAt(2, 0);
        tNetSecondState here = fOwnerAt(1, 0);
        here.mUnits[1].mHitPoints = c.mHitPoints;
        if (c.mMissing)
        {
            here.mUnits.pop_back();
        }
        EXPECT_EQ(tNetCopyCheck::fCheck(first, here, {nullptr, &first, &second}, 1.0f).mWithin, c.mWithin)
            << c.mWhat;
        // A second later it is there on the copy, with the owner's hit points.
        here.mSecond = 2;
        EXPECT_EQ(tNetCopyCheck::fCheck(second, here, {&first, &second, nullptr}, 1.0f, true).mWithin,
                  !c.mMissing && c.mHitPoints == 5000.0f)
            << c.mWhat << ", at 2 s";
    }
    // The other way: the copy's own hero, made there within the second, that the owner has not
    // heard of yet; one not marked as come is a unit the owner never had.
    const tNetSecondState first = fOwnerAt(1, 0);
    const tNetSecondState second = fOwnerAt(2, 0);
    for (const Ekr::u8 came : {Ekr::u8(1), Ekr::u8(0)})
    {
        tNetSecondState here = fOwnerAt(1, 0);
        here.mUnits.push_back({202000, {2.0f, 0.0f, -16.0f}, 5000.0f, 0});
        here.mUnits.back().mCame = came;
        EXPECT_EQ(tNetCopyCheck::fCheck(first, here, {nullptr, &first, &second}, 1.0f).mWithin, came == 1)
            << "the copy's own unit, came " << int(came);
    }
}

// A seat's money over the resend window (2 s): a copy takes its own player's purchase at once
// and the owner's pays a send later, and a record may be the window late. Its player bought a
// turret for 100 out of 200 in second 15 (the copy's seat holds 100 from 15 on). The purchase
// reached the owner in second 17 together with the turret's first kill, which paid the seat 5
// (200 to 105 in one frame there): at 16 the copy held 100, a value the owner never held, the
// owner's 200 less the purchase it had yet to take (95 net of the pay) and the pay the copy took
// in 17. So too where the owner paid before the purchase came (200, 205, 105), where the
// purchase came two seconds late (the owner's 100 from 18 on), where the pay came back two
// seconds late (the copy's 105 from 18 on), and where the copy lags the owner's seat by two
// seconds (300, then 200 from 15). Beyond it: money below the pay, a purchase the owner did not
// take within the window, a pay that did not come back within it, a pay the copy missed, money
// above what the owner held, money the owner held three seconds before, and the late purchase
// without the copy's seconds around.
TEST(NetCopyCheck, MoneyMayLagTheOwnersByWhatCameLateWithinTheResendWindow)
{
    struct tHeld
    {
        Ekr::s32 mMoney;
        Ekr::s32 mLeast;
        Ekr::s32 mMost;
    };
    constexpr Ekr::s32 cNone = -1;
    struct tCase
    {
        const char* mWhat;
        // The owner's seat and the copy's of seconds 14 to 18, the copy's 16 the one checked
        // (cNone: the copy holds no state of that second).
        tHeld mOwner[5];
        Ekr::s32 mHere[5];
        bool mWithin;
    };
    constexpr tHeld c200{200, 200, 200};
    constexpr tHeld c105{105, 105, 105};
    constexpr tHeld cBoughtAndPaid{105, 105, 200};
    const tCase cases[] = {
        {"a late purchase, its pay a second later",
         {c200, c200, c200, cBoughtAndPaid, c105},
         {200, 100, 100, 105, 105},
         true},
        {"the pay before the purchase",
         {c200, c200, {205, 200, 205}, {105, 105, 205}, c105},
         {200, 100, 100, 105, 105},
         true},
        {"the purchase two seconds late",
         {c200, c200, c200, c200, {100, 100, 200}},
         {200, 100, 100, 100, 100},
         true},
        {"the pay two seconds late",
         {c200, c200, c200, cBoughtAndPaid, c105},
         {200, 100, 100, 100, 105},
         true},
        // The purchase came late with its pay in one frame there, and the match ended a second
        // after the copy's purchase: its seconds after that never came, and its money at the end
        // (as the state of the next second) holds the pay.
        {"a late purchase with its pay, the pay here at the match's end",
         {c200, c200, c200, cBoughtAndPaid, c105},
         {200, 200, 100, 105, cNone},
         true},
        {"the owner's money", {c200, c200, c200, cBoughtAndPaid, c105}, {200, 200, 200, 105, 105}, true},
        {"two seconds behind the owner's seat",
         {{300, 300, 300}, {200, 200, 300}, c200, c200, c200},
         {300, 300, 300, 200, 200},
         true},
        {"below the pay", {c200, c200, c200, cBoughtAndPaid, c105}, {200, 95, 95, 100, 100}, false},
        {"a purchase the owner did not take",
         {c200, c200, c200, c200, c200},
         {200, 100, 100, 100, 100},
         false},
        {"a pay that did not come back",
         {c200, c200, c200, cBoughtAndPaid, c105},
         {200, 100, 100, 100, 100},
         false},
        {"a pay missed", {c105, c105, c105, c105, c105}, {100, 100, 100, 100, 100}, false},
        {"above the owner's", {c200, c200, c200, cBoughtAndPaid, c105}, {200, 200, 205, 205, 205}, false},
        {"three seconds behind the owner's seat",
         {{200, 200, 300}, c200, c200, c200, c200},
         {300, 300, 300, 200, 200},
         false},
        {"the late purchase without the copy's seconds around",
         {c200, c200, c200, cBoughtAndPaid, c105},
         {cNone, cNone, 100, cNone, cNone},
         false},
        // The window counts what the copy's money fell before the second and what it rose
        // after it, each one way only: a rise before is no purchase on its way (the owner's
        // seat falls by as much after it, yet the copy's 150 is below all it held), nor a fall
        // after a pay on its way.
        {"a rise before the second",
         {c200, c200, c200, c200, {150, 150, 200}},
         {100, 100, 150, 150, 150},
         false},
        {"a fall after the second", {c200, c200, c200, c200, c200}, {150, 150, 150, 100, 100}, false},
        {"a fall before the second, the owner's seat as far down after it",
         {c200, c200, c200, c200, {150, 150, 200}},
         {200, 200, 150, 150, 150},
         true},
        {"a rise after the second", {c200, c200, c200, c200, c200}, {150, 150, 150, 200, 200}, true},
    };
    for (const tCase& c : cases)
    {
        std::vector<tNetSecondState> owners(5);
        std::vector<tNetSecondState> heres(5);
        std::vector<const tNetSecondState*> ownerWindow;
        std::vector<const tNetSecondState*> hereWindow;
        for (std::size_t i = 0; i < 5; ++i)
        {
            owners[i].mSecond = heres[i].mSecond = 14 + static_cast<Ekr::s32>(i);
            owners[i].mSeats = {{1, c.mOwner[i].mMoney}};
            owners[i].mSeats[0].fHold(c.mOwner[i].mLeast);
            owners[i].mSeats[0].fHold(c.mOwner[i].mMost);
            ownerWindow.push_back(&owners[i]);
            heres[i].mSeats = {{1, c.mHere[i]}};
            hereWindow.push_back(c.mHere[i] != cNone ? &heres[i] : nullptr);
        }
        EXPECT_EQ(tNetCopyCheck::fCheck(owners[2], heres[2], {&owners[1], &owners[2], &owners[3]}, 1.0f, true,
                                        0.0f, 2.0f, ownerWindow, hereWindow)
                      .mWithin,
                  c.mWithin)
            << c.mWhat;
    }
}
// The newest state the other machines hold of what this machine sends is as old as the newest
// mark whose sends are all confirmed: sends are numbered as they go, and a message still
// unconfirmed holds back every mark above it (what went after it waits for it, or may). The
// limit is 2 s.
// This machine's hero stood at (5.5, -16) until 1.65 s, was put at (-8, -10) at 1.6667 s and at
// (-7, -18.25) at 2 s; the owner's state of second 2 still has it at (5.5, -16), 12.70 m from here
// (the square root of 12.5^2 + 2.25^2). This machine's clock lagged the owner's, so the send of
// the first move was confirmed 0.1 s before this machine's second 2 but reached the owner after
// its own second 2: what the owner had taken of this machine then, its clock in this machine's
// report of 1.55 s, says how old the owner's copy was. The greater of the two ages counts, at
// most the limit (1.5 s here), and only this machine's seats' clocks.
TEST(NetCopyCheck, AHeroThisMachineSendsIsAsOldOnTheOwnerAsWhatItHadTakenOfThisMachine)
{
    const Ekr::s32 hero = 202000;
    tNetHeroTrail trail(8.0f);
    for (Ekr::s32 frame = 0; frame <= 120; ++frame)
    {
        const Ekr::f32 time = static_cast<Ekr::f32>(frame) / 60.0f;
        trail.fAdd(hero, time,
                   frame <= 99   ? Ekr::Math::tVec3f(5.5f, 0.0f, -16.0f)
                   : frame < 120 ? Ekr::Math::tVec3f(-8.0f, 0.0f, -10.0f)
                                 : Ekr::Math::tVec3f(-7.0f, 0.0f, -18.25f));
    }
    struct tCase
    {
        const char* mWhat;
        Ekr::f32 mConfirmed;
        Ekr::s32 mSeat;
        Ekr::f32 mClock;
        Ekr::f32 mAge;
        bool mWithin;
    };
    for (const tCase& c : {
             tCase{"the owner had taken this machine's report of 1.55 s", 0.1f, 1, 1.55f, 0.45f, true},
             tCase{"no report taken", 0.1f, 1, -1.0f, 0.1f, false},
             tCase{"everything confirmed, no report taken", 0.0f, 1, -1.0f, 0.0f, false},
             tCase{"another machine's seat's clock", 0.1f, 2, 1.55f, 0.1f, false},
             tCase{"the confirmations older than the report", 0.6f, 1, 1.9f, 0.6f, true},
             tCase{"a report older than the limit", 0.1f, 1, 0.0f, 1.5f, true},
             tCase{"a report after the second (a clock set back)", 0.1f, 1, 2.5f, 0.1f, false},
         })
    {
        tNetSecondState owner;
        owner.mSecond = 2;
        owner.mUnits = {{hero, {5.5f, 0.0f, -16.0f}, 100.0f, 0}};
        owner.mSeats = {{1, 100}, {2, 100}};
        owner.mSeats[static_cast<std::size_t>(c.mSeat - 1)].mClock = c.mClock;
        const Ekr::f32 age = tNetCopyCheck::fSentRecordAge(c.mConfirmed, owner, {1}, 1.5f);
        EXPECT_NEAR(age, c.mAge, 1e-5f) << c.mWhat;
        tNetSecondState here = owner;
        here.mSeats = {{1, 100}, {2, 100}};
        tNetSecondState::tUnit& unit = here.mUnits[0];
        unit.mPosition = {-7.0f, 0.0f, -18.25f};
        unit.mCopyKind = tNetSecondState::cSent;
        unit.mRecordAge = age;
        unit.mWayBehind = trail.fFarthest(hero, unit.mPosition, 2.0f - age - 0.2f, 2.0f);
        const tNetCopyCheck check = tNetCopyCheck::fCheck(owner, here, {&owner}, 1.0f, true, 0.2f, 1.5f);
        EXPECT_EQ(check.mWithin, c.mWithin) << c.mWhat;
        EXPECT_NEAR(check.mLargestOffset, 12.7008f, 1e-3f) << c.mWhat;
    }
    // The trail forgets what is older than its seconds, and what lies after a clock set back.
    tNetHeroTrail fresh(8.0f);
    fresh.fAdd(hero, 1.0f, {3.0f, 0.0f, 4.0f});
    fresh.fAdd(hero, 9.5f, {0.0f, 0.0f, 0.0f});
    EXPECT_EQ(fresh.fFarthest(hero, {0.0f, 0.0f, 0.0f}, 0.0f, 10.0f), 0.0f) << "the point 8.5 s before";
    fresh.fAdd(hero, 2.0f, {0.0f, 0.0f, 1.0f});
    EXPECT_EQ(fresh.fFarthest(hero, {0.0f, 0.0f, -1.0f}, 0.0f, 10.0f), 2.0f) << "the point after the clock";
    EXPECT_EQ(fresh.fFarthest(hero + 1, {0.0f, 0.0f, -1.0f}, 0.0f, 10.0f), 0.0f) << "another hero";
    EXPECT_EQ(fresh.fFarthest(hero, {0.0f, 0.0f, -1.0f}, 2.0f, 2.0f), 2.0f) << "a point at both ends";
    fresh.fAdd(hero, 2.0f, {0.0f, 0.0f, 3.0f});
    EXPECT_EQ(fresh.fFarthest(hero, {0.0f, 0.0f, 5.0f}, 0.0f, 10.0f), 4.0f) << "two points of one time";
    fresh.fAdd(hero, 10.0f, {0.0f, 0.0f, -1.0f});
    EXPECT_EQ(fresh.fFarthest(hero, {0.0f, 0.0f, -1.0f}, 0.0f, 10.0f), 4.0f) << "the points 8 s before";
}

// The owner's hero walks 3 m a second along x; at its second 10 it stands at x = 30. A transform
// of it held back by a resend reached this copy just before this machine's second 10: the copy
// stands where the hero was 0.7 s before (2.1 m behind), its record 0.02 s old here. The owner's
// state says how far its hero stood, over what its confirmations say this machine had taken by
// then, from where it stands: the copy is within when that reaches it, and a copy's own figure
// counts for nothing.
TEST(NetCopyCheck, AGlidingCopyMayLieAsFarBehindAsTheOwnerSaysItsHeroWent)
{
    for (const auto& [ownerBehind, copyBehind, within] :
         {std::tuple{2.4f, 0.0f, true}, std::tuple{1.0f, 0.0f, false}, std::tuple{0.0f, 2.4f, false}})
    {
        std::vector<tNetSecondState> around;
        for (Ekr::s32 second = 9; second <= 11; ++second)
        {
            around.emplace_back();
            around.back().mSecond = second;
            around.back().mUnits = {{102000, {3.0f * static_cast<Ekr::f32>(second), 0.0f, 0.0f}, 100.0f, 0}};
            around.back().mUnits[0].mSpeed = 3.0f;
        }
        tNetSecondState& owner = around[1];
        owner.mUnits[0].mWayBehind = ownerBehind;
        tNetSecondState here = owner;
        here.mUnits[0].mPosition.x -= 2.1f;
        here.mUnits[0].mCopyKind = tNetSecondState::cGliding;
        here.mUnits[0].mRecordAge = 0.02f;
        here.mUnits[0].mWayBehind = copyBehind;
        // Allowed without the owner's figure: 1 m, and 3 m/s over the 0.2 s glide beyond it.
        const tNetCopyCheck check =
            tNetCopyCheck::fCheck(owner, here, {&around[0], &owner, &around[2]}, 1.0f, true, 0.2f, 2.0f);
        EXPECT_EQ(check.mWithin, within) << ownerBehind << " " << copyBehind;
    }
}

// A soldier walks 3 m a second along x on the owner; at its second 27 it stands at x = 81. The
// datagram with its record of 26.55 s was lost and its resend reached this copy at 26.78 s (the
// record 0.22 s old here): the copy walks on from where that record put it, 1.47 m behind. By
// the copy's own figures it may lie 1 m, and 3 m/s over the 0.1 s a walking copy lags beyond it:
// 1.3 m. The owner's state says how far its unit stood, over what its confirmations say this
// machine had not taken by then, from where it stands (1.4 m): a walking or driving copy is
// within when that, and its lag beyond it, reaches it (1.4 + 0.3 m walking, 1.4 + 0.6 m
// driving, which lags by the glide). A copy's own figure counts for nothing, nor does the
// owner's for a unit the copy simulates itself; a copy held 2 m behind with only a short
// window unconfirmed (0.45 m of the way) is reported.
TEST(NetCopyCheck, AWalkingCopyMayLieAsFarBehindAsTheOwnerSaysItsUnitWentWhileUnconfirmed)
{
    struct tCase
    {
        Ekr::u8 mKind;
        Ekr::f32 mOwnerWay;
        Ekr::f32 mCopyWay;
        Ekr::f32 mBehind;
        bool mWithin;
    };
    const tCase cases[] = {
        {tNetSecondState::cWalking, 0.0f, 0.0f, 1.47f, false},
        {tNetSecondState::cWalking, 1.4f, 0.0f, 1.47f, true},
        {tNetSecondState::cWalking, 1.4f, 0.0f, 1.8f, false},
        {tNetSecondState::cWalking, 0.0f, 1.4f, 1.47f, false},
        {tNetSecondState::cWalking, 0.45f, 0.0f, 2.0f, false},
        {tNetSecondState::cDriving, 0.0f, 0.0f, 1.9f, false},
        {tNetSecondState::cDriving, 1.4f, 0.0f, 1.9f, true},
        {tNetSecondState::cDriving, 1.4f, 0.0f, 2.1f, false},
        {tNetSecondState::cSimulated, 1.4f, 0.0f, 1.9f, false},
    };
    for (const tCase& c : cases)
    {
        std::vector<tNetSecondState> around;
        for (Ekr::s32 second = 26; second <= 28; ++second)
        {
            around.emplace_back();
            around.back().mSecond = second;
            around.back().mUnits = {{1010005, {3.0f * static_cast<Ekr::f32>(second), 0.0f, 0.0f}, 60.0f, 0}};
            around.back().mUnits[0].mSpeed = 3.0f;
        }
        tNetSecondState& owner = around[1];
        owner.mUnits[0].mWayBehind = c.mOwnerWay;
        tNetSecondState here = owner;
        here.mUnits[0].mPosition.x -= c.mBehind;
        here.mUnits[0].mCopyKind = c.mKind;
        here.mUnits[0].mRecordAge = 0.22f;
        here.mUnits[0].mWayBehind = c.mCopyWay;
        const tNetCopyCheck check = tNetCopyCheck::fCheck(owner, here, {&around[0], &owner, &around[2]}, 1.0f,
                                                          true, 0.2f, 2.0f, {}, {}, 0.1f);
        EXPECT_EQ(check.mWithin, c.mWithin)
            << "kind " << int(c.mKind) << ", the owner's way " << c.mOwnerWay << " m, the copy's "
            << c.mCopyWay << " m, " << c.mBehind << " m behind";
    }
}

TEST(NetConfirmedSends, AnUnconfirmedSendHoldsBackTheMarksAboveIt)
{
    struct tCase
    {
        const char* mWhat;
        std::vector<Ekr::u32> mUnconfirmed;
        Ekr::f32 mNow;
        Ekr::f32 mAge;
        std::size_t mMarksLeft;
    };
    // Marks at 10.0, 10.1, 10.2 and 10.3 s, their sends below 20, 22, 24 and 26.
    for (const tCase& c : {
             tCase{"all confirmed", {}, 10.5f, 0.2f, 1},
             tCase{"the last tick's message unconfirmed", {25}, 10.5f, 0.3f, 2},
             tCase{"one of the first tick's unconfirmed", {21}, 10.5f, 0.5f, 4},
             tCase{"one before the first mark unconfirmed", {19}, 10.5f, 2.0f, 4},
             tCase{"a send after the marks unconfirmed", {26}, 10.5f, 0.2f, 1},
             tCase{"confirmed, but longer ago than the limit", {}, 12.9f, 2.0f, 1},
             tCase{"a clock set back before the last two marks", {}, 10.15f, 0.05f, 1},
             tCase{"set back before every mark", {}, 9.9f, 2.0f, 0},
         })
    {
        tNetConfirmedSends sends(2.0f);
        for (Ekr::u32 i = 0; i < 4; ++i)
        {
            sends.fMark(10.0f + 0.1f * static_cast<Ekr::f32>(i), 20 + 2 * i);
        }
        const auto unconfirmedBefore = [&c](Ekr::u32 serial)
        {
            return std::any_of(c.mUnconfirmed.begin(), c.mUnconfirmed.end(),
                               [serial](Ekr::u32 u) { return u < serial; });
        };
        EXPECT_NEAR(sends.fAge(c.mNow, unconfirmedBefore), c.mAge, 1e-5f) << c.mWhat;
        // The marks before the newest confirmed one tell no more.
        EXPECT_EQ(sends.fMarks().size(), c.mMarksLeft) << c.mWhat;
    }
    // Nothing marked yet, and marks more than the limit before the newest, which are forgotten.
    tNetConfirmedSends sends(2.0f);
    EXPECT_EQ(sends.fAge(1.0f, [](Ekr::u32) { return false; }), 2.0f);
    sends.fMark(1.0f, 5);
    sends.fMark(3.5f, 9);
    ASSERT_EQ(sends.fMarks().size(), 1u);
    EXPECT_EQ(sends.fMarks().front().mTime, 3.5f);
    EXPECT_NEAR(sends.fAge(3.75f, [](Ekr::u32 serial) { return serial > 9; }), 0.25f, 1e-6f);
}
} // namespace Gav
