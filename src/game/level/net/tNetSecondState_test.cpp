#include "game/level/net/tNetSecondState.hpp"

#include "engine/base/files/tBinaryStream.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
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
} // namespace

// The record travels whole: second, the owner's hash and every list, little-endian, as the wire
// form lays them out (4 + 8, then per list a count and its elements).
TEST(NetSecondState, TravelsWholeInItsWireForm)
{
    const tNetSecondState sent = fSample();
    const Bytes bytes = fBytesOf(sent);
    EXPECT_EQ(bytes.size(), 4u + 8u + (4u + 2u * 21u) + (4u + 12u) + (4u + 2u * 8u) + (4u + 4u));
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
        {"a projectile count past the bytes", 58, 2},
        {"a seat count past its bound", 74, tNetSecondState::cMaxSeats + 1},
        {"a goal box count past the bytes", 94, 2},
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
} // namespace Gav
