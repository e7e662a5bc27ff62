#include "nimbral/punch/TraversalHeader.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace nimbral::punch
{
namespace
{
// A "KeepAlive" of signature 0x01020304 from 0000.0000.0001.0C02-057100CB:C350, laid out by hand.
const std::vector<U8> KeepAliveBytes = {0x00, 0x18, 0x00, 0x69, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04, 0,   0, 0,
                                        0,    0,    1,    0x0C, 0x02, 0xCB, 0x00, 0x71, 0x05, 0xC3, 0x50};

TEST(TraversalHeaderTest, KeepAliveReadsAndWritesItsTwentyFourBytes)
{
    TraversalHeader header;
    // One byte short: nothing is read.
    EXPECT_FALSE(header.Read(KeepAliveBytes.data(), 23));
    EXPECT_EQ(header.command, 0);
    ASSERT_TRUE(header.Read(KeepAliveBytes.data(), 24));
    EXPECT_EQ(header.length, 24);
    EXPECT_EQ(header.command, TraversalHeader::KeepAlive);
    EXPECT_EQ(header.result, TraversalHeader::Ok);
    EXPECT_EQ(header.signature, 0x01020304u);
    EXPECT_STREQ(header.sender.ToString().CStr(), "0000.0000.0001.0C02-057100CB:C350");
    std::vector<U8> written(TraversalHeader::Size);
    header.Write(written.data());
    EXPECT_EQ(written, KeepAliveBytes);
}

TEST(TraversalHeaderTest, NamesAndSizesOfTheCommandsAndResults)
{
    const struct
    {
        U16 command;
        const char* name;
        U32 size;
    } commands[] = {{100, "LoginRequest", 24},
                    {101, "ChallengeRequest", 30},
                    {102, "ChallengeRespond", 24},
                    {103, "ChallengeResult", 24},
                    {104, "Logout", 24},
                    {105, "KeepAlive", 24},
                    {106, "Echo", 24},
                    {107, "EchoReply", 30},
                    {108, "ProbeRequest", 42},
                    {109, "ProbeReply", 42},
                    {110, "RelayHolePunchRequest", 100},
                    {99, "Unknown", 24},
                    {111, "Unknown", 24}};
    for (const auto& entry : commands)
    {
        SCOPED_TRACE(entry.command);
        EXPECT_STREQ(TraversalHeader::GetCommandName(entry.command), entry.name);
        EXPECT_EQ(TraversalHeader::GetMessageSize(entry.command), entry.size);
    }
    const char* results[] = {
        "OK", "AlreadyLogin", "InvalidDestination", "InvalidSignature", "InvalidPunchGUID", "Unknown"};
    for (U16 code = 0; code < 6; ++code)
        EXPECT_STREQ(TraversalHeader::GetResultName(code), results[code]);
    EXPECT_STREQ(TraversalHeader::GetResultName(0xFFFF), "Unknown");
}
} // namespace
} // namespace nimbral::punch
