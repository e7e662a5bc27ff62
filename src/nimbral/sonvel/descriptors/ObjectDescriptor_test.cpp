#include "nimbral/sonvel/descriptors/ObjectDescriptor.hpp"

#include "nimbral/sonvel/descriptors/MigrationSettingsMember.hpp"
#include "nimbral/sonvel/descriptors/ReplicationModeMember.hpp"
#include "nimbral/sonvel/descriptors/SimulationObjectDescriptor.hpp"
#include "nimbral/stream/BitStream.hpp"
#include "nimbral/testing/ProtocolFactory.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>

namespace nimbral::sonvel
{
namespace
{
std::string Bits32(U32 value)
{
    std::string bits;
    for (int i = 31; i >= 0; --i)
        bits += (value >> i & 1) ? '1' : '0';
    return bits;
}

U32 Crc(const char* text)
{
    return U32(crc32(0, reinterpret_cast<const Bytef*>(text), uInt(std::strlen(text))));
}

// Writes one member alone and answers its bits.
std::string MemberBits(const DataMember& member)
{
    BitStream stream(64);
    EXPECT_TRUE(member.Serialize(stream));
    return Testing::StreamBits(stream);
}

// A stream holding the given bits.
void Fill(BitStream& stream, const std::string& bits)
{
    for (char c : bits)
        stream.WriteBit(c == '1');
}

void Untouch(ObjectDescriptor& descriptor)
{
    descriptor.TypeMember().SetTouched(false);
    descriptor.GuidMember().SetTouched(false);
    descriptor.GroupMember().SetTouched(false);
    descriptor.ValueMember().SetTouched(false);
}
} // namespace

TEST(ObjectDescriptorTest, FreshDescriptorAndGuidCosts)
{
    ObjectDescriptor descriptor;
    EXPECT_EQ(descriptor.GetGroup().GetId(), Crc("NetObjectGroup.Default"));
    EXPECT_EQ(descriptor.GetFormat(), 2u);
    BitStream stream(64);
    ASSERT_EQ(SerializeDataContainer(descriptor, stream).GetCode(), EResult::Ok);
    EXPECT_EQ(Testing::StreamBits(stream),
              Bits32(0xFFFFFFFF) + "10000" + Bits32(Crc("NetObjectGroup.Default")) + "0");
    EXPECT_EQ(stream.GetWritePosition(), 70u);

    // A GUID below 16 bytes has the short count form.
    for (const U32 count : {15u, 16u})
    {
        U8 guid[16];
        for (U32 i = 0; i < count; ++i)
            guid[i] = U8(i + 1);
        ASSERT_TRUE(descriptor.SetGuid(guid, count));
        EXPECT_EQ(MemberBits(descriptor.GetGuid()).size(), (count < 16 ? 5u : 9u) + 8 * count) << count;
    }

    // A value and a type read back through a descriptor of the same class.
    descriptor.SetValue(0x0102030405060708ull);
    descriptor.SetObjectType(NameId("Tower.Cannon"));
    BitStream full(128);
    ASSERT_EQ(SerializeDataContainer(descriptor, full).GetCode(), EResult::Ok);
    ObjectDescriptor read;
    ASSERT_EQ(DeserializeDataContainer(read, full).GetCode(), EResult::Ok);
    EXPECT_EQ(read.GetValue(), 0x0102030405060708ull);
    EXPECT_STREQ(read.GetObjectType().GetText(), "Tower.Cannon");
    EXPECT_TRUE(read.GetGuid() == descriptor.GetGuid());
    EXPECT_EQ(read.Describe(), Vorn::String("-- \"Tower.Cannon\".0102030405060708090a0b0c0d0e0f10. "
                                            "\"NetObjectGroup.Default\".72623859790382856"));

    // Every cut of the stream fails instead of reading past it.
    for (U32 cut = 0; cut < full.GetWritePosition(); cut += 7)
    {
        BitStream shortStream(128);
        U8 bytes[64] = {};
        full.SetReadPosition(0);
        full.ReadBits(bytes, cut, false);
        shortStream.WriteBits(bytes, cut, false);
        ObjectDescriptor partial;
        EXPECT_EQ(DeserializeDataContainer(partial, shortStream).GetCode(), EResult::Failed) << cut;
    }
}

TEST(ObjectDescriptorTest, AbsentValueReadsAsZeroAndMarks)
{
    OptionalUInt64Member value(nullptr);
    value.Set(5);
    value.SetTouched(false);
    BitStream stream(8);
    Fill(stream, "0");
    EXPECT_EQ(value.Deserialize(stream).GetCode(), EResult::Ok);
    EXPECT_EQ(value.Get(), 0u);
    EXPECT_TRUE(value.IsTouched());
    // A flag with a short value fails; no flag at all is the absent value.
    BitStream cut(8);
    Fill(cut, "1000");
    EXPECT_EQ(value.Deserialize(cut).GetCode(), EResult::Failed);
    BitStream empty(8);
    EXPECT_EQ(value.Deserialize(empty).GetCode(), EResult::Ok);
}

TEST(ObjectDescriptorTest, AssignMarksOnlyChangedMembers)
{
    ObjectDescriptor source, target;
    const U8 guid[] = {7, 8};
    source.SetGuid(guid, 2);
    target.SetGuid(guid, 2);
    source.SetValue(9);
    Untouch(target);
    target.SetTouched(false);
    target.Assign(source);
    EXPECT_FALSE(target.TypeMember().IsTouched());
    EXPECT_FALSE(target.GuidMember().IsTouched());
    EXPECT_FALSE(target.GroupMember().IsTouched());
    EXPECT_TRUE(target.ValueMember().IsTouched());
    EXPECT_TRUE(target.IsTouched());
    EXPECT_EQ(target.GetValue(), 9u);
}

TEST(ObjectDescriptorTest, CoordinatesKeepAHundredthAndSaturate)
{
    QuantizedCoordinateMember coordinate;
    EXPECT_EQ(coordinate.GetBitCount(), 31u);
    coordinate.Set(10.0f);
    coordinate.SetTouched(false);
    coordinate.Set(10.005f);
    EXPECT_FALSE(coordinate.IsTouched());
    EXPECT_FLOAT_EQ(coordinate.GetLastSet(), 10.0f);
    coordinate.Set(10.02f);
    EXPECT_TRUE(coordinate.IsTouched());
    // 10.02 / 2.1474e7 * (2^31 - 1) = 1002.04, truncated.
    EXPECT_EQ(coordinate.GetQuantised(), 1002);

    struct Case
    {
        float x;
        const char* sign;
        float back;
    };
    for (const Case& c : {Case{2.1474e7f, "0", 2.1474e7f}, Case{-2.1474e7f, "1", -2.1474e7f},
                          Case{3.0e7f, "0", 2.1474e7f}, Case{-1.0e9f, "1", -2.1474e7f}})
    {
        QuantizedCoordinateMember saturated;
        saturated.Set(c.x);
        EXPECT_EQ(MemberBits(saturated), c.sign + std::string(31, '1')) << c.x;
        BitStream stream(8);
        saturated.Serialize(stream);
        QuantizedCoordinateMember read;
        ASSERT_EQ(read.Deserialize(stream).GetCode(), EResult::Ok);
        EXPECT_FLOAT_EQ(read.Get(), c.back) << c.x;
    }
    BitStream cut(8);
    Fill(cut, "0101");
    EXPECT_EQ(coordinate.Deserialize(cut).GetCode(), EResult::Failed);
}

TEST(ObjectDescriptorTest, SimulationDescriptorCarriesItsPosition)
{
    SimulationObjectDescriptor source, target;
    EXPECT_EQ(source.GetFormat(), 2u);
    source.SetPosition(1.0f, 2.0f, -3.5f);
    target.SetPosition(1.005f, 0.0f, -3.5f);
    for (U32 axis = 0; axis < 3; ++axis)
        target.Coordinate(axis).SetTouched(false);
    target.Assign(source);
    // Only y moved by a hundredth or more.
    EXPECT_FALSE(target.Coordinate(0).IsTouched());
    EXPECT_TRUE(target.Coordinate(1).IsTouched());
    EXPECT_FALSE(target.Coordinate(2).IsTouched());
    float x = 0, y = 0, z = 0;
    target.GetPosition(x, y, z);
    EXPECT_FLOAT_EQ(x, 1.005f);
    EXPECT_FLOAT_EQ(y, 2.0f);

    BitStream stream(64);
    ASSERT_EQ(SerializeDataContainer(source, stream).GetCode(), EResult::Ok);
    EXPECT_EQ(stream.GetWritePosition(), 70u + 3 * 32);
    SimulationObjectDescriptor read;
    ASSERT_EQ(DeserializeDataContainer(read, stream).GetCode(), EResult::Ok);
    read.GetPosition(x, y, z);
    EXPECT_NEAR(z, -3.5f, 0.01f);
    EXPECT_EQ(source.Describe(),
              Vorn::String("-- \"\".. \"NetObjectGroup.Default\".0 SimPos(1.000000,2.000000,-3.500000)"));
}

TEST(ObjectDescriptorTest, ReplicationModeWireForms)
{
    ReplicationModeMember member;
    EXPECT_EQ(member.Get().mode, NameId("ObjectReplicationMode.EverySessionPeerMode"));
    EXPECT_EQ(member.Get().peer, -1);
    EXPECT_EQ(MemberBits(member), "000");

    struct Case
    {
        const char* mode;
        S32 peer;
        const char* bits;
    };
    for (const Case& c :
         {Case{"ObjectReplicationMode.UniqueSessionPeerMode", 7, "01011110111"},
          Case{"ObjectReplicationMode.ExcludeSessionPeerMode", 0x1234,
               "001"
               "11"
               "0"
               "00010010"
               "00110100"},
          Case{"ObjectReplicationMode.ManualMode", 5, "011"},
          Case{"ObjectReplicationMode.SimulationCameraMode", -1, "100"}, Case{"NotAMode", 3, "000"}})
    {
        ReplicationMode mode;
        mode.mode = NameId(c.mode);
        mode.peer = c.peer;
        member.Set(mode);
        EXPECT_EQ(MemberBits(member), c.bits) << c.mode;
    }

    // Manual reads back without a peer; code 6 is no mode; a short peer changes nothing.
    ReplicationModeMember read;
    BitStream manual(8);
    Fill(manual, "011");
    ASSERT_EQ(read.Deserialize(manual).GetCode(), EResult::Ok);
    EXPECT_EQ(read.Get().mode, ReplicationMode::ManualMode());
    EXPECT_EQ(read.Get().peer, -1);
    BitStream unique(8);
    Fill(unique, "01011110111");
    ASSERT_EQ(read.Deserialize(unique).GetCode(), EResult::Ok);
    EXPECT_EQ(read.Get().mode, ReplicationMode::UniqueSessionPeerMode());
    EXPECT_EQ(read.Get().peer, 7);
    BitStream cut(8);
    Fill(cut, "0011");
    EXPECT_EQ(read.Deserialize(cut).GetCode(), EResult::Failed);
    EXPECT_EQ(read.Get().peer, 7);
    BitStream six(8);
    Fill(six, "110");
    ASSERT_EQ(read.Deserialize(six).GetCode(), EResult::Ok);
    EXPECT_EQ(read.Get().mode.GetId(), NameId::NONE);
    EXPECT_EQ(read.Get().peer, -1);
}

TEST(ObjectDescriptorTest, MigrationSettingsDefaultsTextAndWire)
{
    MigrationSettings settings;
    EXPECT_FALSE(settings.IsEnabled());
    EXPECT_EQ(settings.ToText(), Vorn::String("GiveMasterRole=Disabled,AutoAcceptGiveMasterRole=Yes"
                                              ":AcquireMasterRole=Disabled:ReplaceGoneMaster=Disabled"
                                              ",AutoAcceptReplaceGoneMasterStatus=No"
                                              ":ResolveMasterConflict=Disabled"));
    MigrationSettingsMember member;
    EXPECT_EQ(MemberBits(member), "0010000000");

    const NameId active("ObjectMigrationMode.Active");
    const NameId hostOnly("ObjectMigrationMode.SessionHostOnly");
    EXPECT_EQ(settings.SetResolveMasterConflict(hostOnly).GetCode(), EResult::Failed);
    EXPECT_FALSE(settings.IsEnabled());
    EXPECT_EQ(settings.SetResolveMasterConflict(active).GetCode(), EResult::Ok);
    EXPECT_TRUE(settings.IsEnabled());
    settings.SetGiveMasterRole(hostOnly, false);
    settings.SetReplaceGoneMaster(NameId("Unknown"), true);
    member.Set(settings);
    // give 10, no 0, acquire 00, replace 00 (unknown), yes 1, resolve 01.
    EXPECT_EQ(MemberBits(member), "1000000101");
    EXPECT_EQ(settings.ToText(), Vorn::String("GiveMasterRole=Disabled,AutoAcceptGiveMasterRole=No"
                                              ":AcquireMasterRole=Disabled:ReplaceGoneMaster=Disabled"
                                              ",AutoAcceptReplaceGoneMasterStatus=Yes"
                                              ":ResolveMasterConflict=Active"));

    // The reader takes the session-host conflict mode, and code 3 as disabled; a short read keeps all.
    MigrationSettingsMember read;
    BitStream stream(8);
    Fill(stream, "01"
                 "1"
                 "11"
                 "01"
                 "1"
                 "10");
    ASSERT_EQ(read.Deserialize(stream).GetCode(), EResult::Ok);
    EXPECT_EQ(read.Get().GetGiveMasterRole(), active);
    EXPECT_TRUE(read.Get().GetAutoAcceptGiveMasterRole());
    EXPECT_EQ(read.Get().GetAcquireMasterRole(), MigrationSettings::Disable());
    EXPECT_EQ(read.Get().GetReplaceGoneMaster(), MigrationSettings::Active());
    EXPECT_TRUE(read.Get().GetAutoAcceptReplaceGoneMasterStatus());
    EXPECT_EQ(read.Get().GetResolveMasterConflict(), hostOnly);
    BitStream cut(8);
    Fill(cut, "000000000");
    EXPECT_EQ(read.Deserialize(cut).GetCode(), EResult::Failed);
    EXPECT_EQ(read.Get().GetGiveMasterRole(), active);
    read.Set(MigrationSettings());
    EXPECT_EQ(read.Get(), MigrationSettings());
}
} // namespace nimbral::sonvel
