/*
 * Serializes pairs of filled objects into strings of '0' and '1', damages those strings and feeds
 * them back to DeserializeObject. FuzzFrames builds the intact bits, the test flips, cuts or
 * splices them, and FuzzRead packs the result into bytes and reads it. All three share one
 * ProtocolFactory per test, whose live count has to return to zero after every round.
 */
#include "nimbral/protocol/ProtocolClasses.hpp"
#include "nimbral/testing/ProtocolFactory.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <random>

namespace nimbral
{
namespace
{
using Testing::ProtocolFactory;
using Testing::StreamBits;

class ProtocolFuzzTest : public Vorn::Testing::LeakChecked
{
protected:
    void SetUp() override
    {
        LeakChecked::SetUp();
        mProtocol = std::make_unique<ProtocolFactory>();
    }
    void TearDown() override
    {
        // Teardown mirrors SetUp: the factory goes first, while the base class's part is still in
        // force.
        mProtocol.reset();
        LeakChecked::TearDown();
    }
    std::unique_ptr<ProtocolFactory> mProtocol;
};

// Two frames, each of a class filled off its defaults, as bits.
std::string FuzzFrames(ProtocolFactory& protocol, const DynamicType& first, const DynamicType& second)
{
    std::vector<U8> buffer(8192);
    BitStream stream(U32(buffer.size()), buffer.data());
    // The first object is filled with seed 1 and the second with seed 2 on every call, so the fill
    // does not depend on earlier calls.
    U32 seed = 1;
    for (const DynamicType* type : {&first, &second})
    {
        DataContainer* sent = protocol.Create(*type);
        Testing::ProtocolFillVisitor fill(seed++);
        sent->Accept(fill);
        EXPECT_EQ(SerializeObject(*sent, stream).GetCode(), EResult::Ok) << type->GetName();
        protocol.factory.Destroy(sent);
    }
    return StreamBits(stream);
}

// Reads frames until one fails without moving: never past the readable bits, and every object
// read is destroyed again.
void FuzzRead(ProtocolFactory& protocol, const std::string& bits, U32& read)
{
    // Rounds up to whole bytes and adds one: 13 bits take 3 bytes, and an empty cut still has a
    // byte to point at.
    std::vector<U8> bytes((bits.size() + 7) / 8 + 1);
    // The first bit goes to the top of its byte: bit 10 sets 0x20 in byte 1.
    for (size_t i = 0; i < bits.size(); ++i)
        if (bits[i] == '1')
            bytes[i / 8] |= U8(0x80 >> (i % 8));
    BitStream input(U32(bytes.size()), U32(bits.size()), bytes.data());
    for (int frame = 0; frame < 4; ++frame)
    {
        const U32 before = input.GetReadPosition();
        DataContainer* object = nullptr;
        const EResult result = DeserializeObject(object, input, protocol.factory);
        ASSERT_LE(input.GetReadPosition(), bits.size());
        if (result.HasSucceeded())
        {
            ASSERT_NE(object, nullptr);
            ++read;
            EXPECT_EQ(protocol.factory.Destroy(object).GetCode(), EResult::Ok);
        }
        else
            ASSERT_EQ(object, nullptr);
        // A failed read that consumed bits is followed by another attempt from where it stopped,
        // up to four in all.
        if (input.GetReadPosition() == before)
            break;
    }
}

TEST_F(ProtocolFuzzTest, DamagedFramesOfEveryClassNeverCrashOrLeak)
{
    const std::vector<const DynamicType*> classes = ProtocolFactory::Classes();
    // The constant seed repeats the same sequence of damage on each run, so a failure can be
    // reproduced.
    std::mt19937 random(20260094);
    U32 read = 0;
    for (size_t c = 0; c < classes.size(); ++c)
    {
        // The modulo wraps the pairing, so the last class is followed by the first.
        const std::string frames = FuzzFrames(*mProtocol, *classes[c], *classes[(c + 1) % classes.size()]);
        const std::string other =
            FuzzFrames(*mProtocol, *classes[(c + 7) % classes.size()], *classes[(c + 13) % classes.size()]);
        ASSERT_EQ(mProtocol->LiveCount(), 0u);
        for (int round = 0; round < 40; ++round)
        {
            // Flipped bits.
            std::string flipped = frames;
            const int flips = 1 + int(random() % 4);
            for (int f = 0; f < flips; ++f)
            {
                // The same position can be drawn twice, which restores that bit.
                char& bit = flipped[random() % flipped.size()];
                bit = bit == '1' ? '0' : '1';
            }
            FuzzRead(*mProtocol, flipped, read);
            // Cut short anywhere.
            FuzzRead(*mProtocol, frames.substr(0, random() % frames.size()), read);
            // The head of one stream spliced onto the tail of another.
            FuzzRead(*mProtocol,
                     frames.substr(0, random() % frames.size()) + other.substr(random() % other.size()),
                     read);
            ASSERT_EQ(mProtocol->LiveCount(), 0u) << classes[c]->GetName();
        }
    }
    // The intact first frames of the cut and spliced streams are read.
    EXPECT_GT(read, 0u);
}
} // namespace
} // namespace nimbral
