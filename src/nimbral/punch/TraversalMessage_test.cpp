#include "nimbral/punch/NatClassification.hpp"
#include "nimbral/punch/TraversalMessage.hpp"

#include <gtest/gtest.h>

#include <string>

namespace nimbral::punch
{
namespace
{
using namespace TraversalMessage;

// Detection replies: 19 bytes with a length field of at most the count are read (the address at
// 13, the port at 17); 12 bytes, 18 bytes (the address would come from stale bytes) and a length
// field of 20 on 19 bytes are refused.
TEST(TraversalMessageTest, DetectionRepliesNeedTheirWholeAddress)
{
    U8 reply[19] = {0, 19, 0, 3, 9, 9, 9, 9, 9, 9, 9, 9, 9, 203, 0, 113, 5, 0xC3, 0x50};
    U16 kind = 0;
    IpAddress address;
    ASSERT_TRUE(ReadDetectReply(reply, 19, kind, address));
    EXPECT_EQ(kind, 3);
    EXPECT_EQ(std::string(address.ToString().CStr()), "203.0.113.5:50000");
    EXPECT_FALSE(ReadDetectReply(reply, 12, kind, address));
    EXPECT_FALSE(ReadDetectReply(reply, 18, kind, address));
    reply[1] = 20;
    EXPECT_FALSE(ReadDetectReply(reply, 19, kind, address));

    U8 request[13];
    WriteDetectRequest(request, Detect_ReplyNextPort, 255);
    EXPECT_EQ(std::vector<U8>(request, request + 13),
              (std::vector<U8>{0, 13, 0, 2, 255, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_STREQ(GetDetectKindName(4), "ReplyNextServerStep2");
    EXPECT_STREQ(GetDetectKindName(5), "Unknown");
}

// A relay request: the addressed GUID at 24, the local address at 38, the public one at 44, the
// NAT text from 50; a text that fills bytes 50 to 99 without a zero is read only up to byte 99.
TEST(TraversalMessageTest, RelayRequestLayout)
{
    U8 guidAddress[4] = {203, 0, 113, 5};
    const PunchGuid sender(3074, guidAddress, 50000);
    const PunchGuid target;
    U8 message[RELAY_SIZE];
    WriteRelay(message, 0x01020304, sender, target, IpAddress("192.168.1.2", 3075),
               IpAddress("81.2.3.4", 0x1234), "nat");
    EXPECT_EQ(Read16(message), 100);
    EXPECT_EQ(Read16(message + 2), 110);
    EXPECT_EQ(Read32(message + 6), 0x01020304u);
    EXPECT_EQ(std::vector<U8>(message + 38, message + 50),
              (std::vector<U8>{192, 168, 1, 2, 0x0C, 0x03, 81, 2, 3, 4, 0x12, 0x34}));
    EXPECT_STREQ(ReadRelayNatText(message).CStr(), "nat");
    for (U32 i = NAT_TEXT_OFFSET; i < RELAY_SIZE; ++i)
        message[i] = 'x';
    EXPECT_EQ(ReadRelayNatText(message).Length(), 50u);
}

// Mapping and filtering give the type and the detail text: EI mapping with EAPD filtering is
// Moderate; unknown is 0 with "v(0)wk(-)"; EI and EI Open; EAD mapping Strict.
TEST(NatClassificationTest, TypesAndDetailTexts)
{
    using namespace NatClassification;
    struct Case
    {
        S32 mapping;
        S32 filtering;
        S32 type;
        const char* detail;
    };
    for (const Case& c : {Case{1, 3, 2, "v(0)wk(m)ft(eapd)mt(ei)"}, Case{0, 0, 0, "v(0)wk(-)"},
                          Case{1, 1, 3, "v(0)wk(o)ft(ei)mt(ei)"}, Case{2, 2, 1, "v(0)wk(s)ft(ead)mt(ead)"},
                          Case{3, 0, 1, "v(0)wk(s)mt(eapd)"}, Case{7, 1, 0, "v(0)wk(-)ft(ei)"}})
    {
        EXPECT_EQ(GetNatType(c.mapping, c.filtering), c.type);
        EXPECT_STREQ(GetDetailText(c.mapping, c.filtering).CStr(), c.detail);
    }
    EXPECT_STREQ(GetBehaviourName(4), "Invalid");
    EXPECT_STREQ(GetTypeName(2), "Moderate");
}
} // namespace
} // namespace nimbral::punch
