/*
 * Checks IpAddress from the outside: text goes in through the constructors, FromText,
 * SetAddressText and FromHostText, and comes back through ToString, the raw bytes and the socket
 * address. Further cases cover the family switch, the range classification and the host look-ups.
 * The look-up test needs a system that resolves "localhost" to 127.0.0.1.
 */
#include "nimbral/net/IpAddress.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <arpa/inet.h>
#include <cstring>

namespace nimbral
{
namespace
{
using IpAddressTest = Vorn::Testing::LeakChecked;

TEST_F(IpAddressTest, TextsAndPorts)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    // Each applies to an address that was 192.168.0.9:1000.
    const Case cases[] = {
        {"10.0.0.1:3074", "10.0.0.1:3074"},  {"10.0.0.1:", "10.0.0.1:1000"},
        {":3074", "192.168.0.9:3074"},       {"10.0.0.1", "10.0.0.1:1000"},
        {"10.0.0.1:65536", "10.0.0.1:1000"}, {"10.0.0.1:12ab", "10.0.0.1:1000"},
        {"10.0.0.1:-1", "10.0.0.1:1000"},    {"not an address:80", "192.168.0.9:80"},
        {"1.2.3:80", "192.168.0.9:80"},
    };
    for (const Case& c : cases)
    {
        IpAddress address("192.168.0.9", 1000);
        address.FromText(c.text);
        EXPECT_STREQ(address.ToString().CStr(), c.expected) << c.text;
    }
    const IpAddress empty;
    EXPECT_STREQ(empty.ToString().CStr(), "0.0.0.0:0");
    EXPECT_STREQ(empty.ToString(false).CStr(), "0.0.0.0");
    EXPECT_FALSE(empty.IsSet());
    EXPECT_EQ(IpAddress("10.0.0.1:3074").GetPort(), 3074);
}

TEST_F(IpAddressTest, RawBytesAreTheOctetsLastFirst)
{
    IpAddress address("1.2.3.4", 5);
    const IpAddress::RawBytes& raw = address.GetRawBytes();
    ASSERT_EQ(raw.Count(), 4u);
    EXPECT_EQ(raw[0], 4);
    EXPECT_EQ(raw[1], 3);
    EXPECT_EQ(raw[2], 2);
    EXPECT_EQ(raw[3], 1);
    EXPECT_EQ(address.GetIPv4(), inet_addr("1.2.3.4"));

    IpAddress back;
    // The raw bytes carry no port, so 77 has to survive FromRawBytes.
    back.SetPort(77);
    back.FromRawBytes(raw);
    EXPECT_STREQ(back.ToString().CStr(), "1.2.3.4:77");

    back.SetBroadcast();
    EXPECT_STREQ(back.ToString(false).CStr(), "255.255.255.255");
    back.SetLoopback();
    EXPECT_STREQ(back.ToString(false).CStr(), "127.0.0.1");
    EXPECT_EQ(back.GetRawBytes()[0], 1);

    IpAddress copy(address);
    EXPECT_STREQ(copy.ToString().CStr(), "1.2.3.4:5");
    EXPECT_EQ(copy.GetRawBytes()[0], 4);
}

TEST_F(IpAddressTest, SwitchingFamiliesGivesFreshAddresses)
{
    IpAddress address("10.1.2.3", 99);
    address.SetFamily(IpAddress::IPV6);
    EXPECT_STREQ(address.ToString().CStr(), ":::0"); // no brackets: the address "::" and ":0"
    EXPECT_EQ(address.GetRawBytes().Count(), 16u);
    // IsSet holds for the all-zero IPv6 address "::", whereas an all-zero IPv4 address counts as
    // unset.
    EXPECT_TRUE(address.IsSet());
    EXPECT_EQ(address.SetIPv4(1), 0);
    address.SetAddressText("fe80::1", 7);
    EXPECT_STREQ(address.ToString().CStr(), "fe80::1:7");
    EXPECT_EQ(address.GetRawBytes()[0], 1);
    // The first octet of fe80::1 is 0xFE and lands at index 15; the final 1 lands at index 0.
    EXPECT_EQ(address.GetRawBytes()[15], 0xFE);
    address.SetFamily(IpAddress::IPV4);
    EXPECT_STREQ(address.ToString().CStr(), "0.0.0.0:0");
    // A new address is the one a switch to IPv4 gives: the socket address and the raw bytes.
    const IpAddress fresh;
    ASSERT_EQ(fresh.GetSockAddrLength(), address.GetSockAddrLength());
    EXPECT_EQ(std::memcmp(fresh.GetSockAddr(), address.GetSockAddr(), fresh.GetSockAddrLength()), 0);
    ASSERT_EQ(fresh.GetRawBytes().Count(), 4u);
    for (U32 i = 0; i < 4; ++i)
        EXPECT_EQ(fresh.GetRawBytes()[i], 0) << i;
    EXPECT_FALSE(fresh.IsSet());

    IpAddress six("::1", IpAddress::IPV6);
    IpAddress four;
    // Assignment takes over the family too, so the target goes from its inline IPv4 block to the
    // larger allocated one.
    four = six;
    EXPECT_EQ(four.GetFamily(), IpAddress::IPV6);
    EXPECT_STREQ(four.ToString(false).CStr(), "::1");
}

TEST_F(IpAddressTest, Classification)
{
    struct Case
    {
        const char* address;
        bool valid;
        const char* description;
        bool isPublic;
    };
    const Case cases[] = {
        {"100.64.1.1", false, "100.64.0.0/10 - Reserved for carrier grade NAT, RFC 6598", false},
        {"10.1.2.3", true, "Valid", false},
        {"239.255.255.250", false, "224.0.0.0/4 - Multicast", false},
        {"240.0.0.1", true, "Valid", true},
        {"192.168.1.1", true, "Valid", false},
        {"127.0.0.1", false, "127.0.0.0/8 - Loopback", false},
        {"169.254.3.3", false, "169.254.0.0/16 - Link local or ZeroConf, RFC 3927", false},
        {"0.1.2.3", false, "0.0.0.0/8 - This host on this network, RFC 1122", false},
        {"172.31.0.1", true, "Valid", false},
        {"172.32.0.1", true, "Valid", true},
        {"8.8.8.8", true, "Valid", true},
    };
    for (const Case& c : cases)
    {
        const IpAddress address(c.address, 0);
        // Starts null so that a description IsValid failed to set would fail the comparison.
        const char* description = nullptr;
        EXPECT_EQ(IpAddress::IsValid(address, &description), c.valid) << c.address;
        EXPECT_STREQ(description, c.description) << c.address;
        EXPECT_EQ(address.IsPublic(), c.isPublic) << c.address;
    }
    const IpAddress six("::1", IpAddress::IPV6);
    EXPECT_FALSE(IpAddress::IsValid(six, nullptr));
    EXPECT_TRUE(six.IsPublic());
}

TEST_F(IpAddressTest, HostLookUps)
{
    IpAddress address("10.0.0.1", 5);
    address.FromHostText("localhost:3074");
    EXPECT_STREQ(address.ToString().CStr(), "127.0.0.1:3074");
    // The .invalid domain is reserved and never resolves; port 80 must not be taken either when
    // the look-up fails.
    address.FromHostText("no-such-host.invalid:80");
    EXPECT_STREQ(address.ToString().CStr(), "127.0.0.1:3074");
    // The address depends on the machine, so only the port can be checked.
    EXPECT_EQ(IpAddress::GetLocalAddress().GetPort(), 0);
    const U8 zero[6] = {};
    // Only the last byte is set, which catches a check that stops before the sixth.
    const U8 one[6] = {0, 0, 0, 0, 0, 1};
    EXPECT_FALSE(IpAddress::IsNonZeroMac(zero));
    EXPECT_TRUE(IpAddress::IsNonZeroMac(one));
}
} // namespace
} // namespace nimbral
