#include "nimbral/objects/AgentMemento.hpp"

#include "nimbral/data/DataContainerOf.hpp"
#include "nimbral/data/DataMembers.hpp"
#include "nimbral/data/ObjectFactory.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/objects/CAgentCommand.hpp"
#include "nimbral/objects/NetObject.hpp"
#include "nimbral/objects/ObjectGroupObservers.hpp"
#include "nimbral/objects/ObjectObserverImplementation.hpp"
#include "nimbral/objects/SerializationRecords.hpp"
#include "nimbral/packer/TransmissionSlot.hpp"
#include "nimbral/sonvel/events/ObjectEvents.hpp"
#include "nimbral/stream/BitStream.hpp"
#include "nimbral/testing/BitStrings.hpp"
#include "nimbral/testing/CapturingLogContext.hpp"
#include "nimbral/testing/CapturingStats.hpp"
#include "nimbral/testing/PeerManagerHost.hpp"
#include "nimbral/testing/ObjectPair.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace nimbral::sonvel
{
namespace
{
constexpr U32 MEMENTO_PEERS = 4;

class TriMemento : public DataContainerOf<TriMemento>
{
public:
    NIMBRAL_DYNAMIC_TYPE(TriMemento, "test::TriMemento", DataContainer)
    auto Members() noexcept { return std::tie(a, b, c); }
    UInt32Member a{this}, b{this}, c{this};
};

class TenMemento : public DataContainerOf<TenMemento>
{
public:
    NIMBRAL_DYNAMIC_TYPE(TenMemento, "test::TenMemento", DataContainer)
    auto Members() noexcept { return std::tie(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9]); }
    UInt32Member m[10] = {UInt32Member{this}, UInt32Member{this}, UInt32Member{this}, UInt32Member{this},
                          UInt32Member{this}, UInt32Member{this}, UInt32Member{this}, UInt32Member{this},
                          UInt32Member{this}, UInt32Member{this}};
};

// A member whose change sends the whole memento again.
class ShapeMember : public UInt32Member
{
public:
    using UInt32Member::UInt32Member;
    bool RequiresFullRefresh() const noexcept override { return true; }
};

class ShapeMemento : public DataContainerOf<ShapeMemento>
{
public:
    NIMBRAL_DYNAMIC_TYPE(ShapeMemento, "test::ShapeMemento", DataContainer)
    auto Members() noexcept { return std::tie(a, shape, c); }
    UInt32Member a{this};
    ShapeMember shape{this};
    UInt32Member c{this};
};

// Works on both sides: the master sends ten times the sampled a and b as sampled (c never
// changes through it); a replica shows a + 1 and b as received.
class ScalingOperator : public MementoOperator
{
public:
    NIMBRAL_DYNAMIC_TYPE(ScalingOperator, "test::ScalingOperator", MementoOperator)
    bool IsMasterSide() const noexcept override { return true; }
    bool IsReplicaSide() const noexcept override { return true; }
    EResult MasterStep(bool written, const DataContainer& sampling, U32, U32, DataContainer& output,
                       U32&) noexcept override
    {
        ++masterSteps;
        return Step(written, sampling, output, 10, 0);
    }
    EResult ReplicaStep(bool received, const DataContainer& network, U32, U32, DataContainer& output,
                        U32&) noexcept override
    {
        ++replicaSteps;
        return Step(received, network, output, 1, 1);
    }
    static EResult Step(bool changed, const DataContainer& input, DataContainer& output, U32 scale,
                        U32 add) noexcept
    {
        if (changed)
        {
            static_cast<TriMemento&>(output).a.Set(static_cast<const TriMemento&>(input).a.Get() * scale + add);
            static_cast<TriMemento&>(output).b.Set(static_cast<const TriMemento&>(input).b.Get());
        }
        return EResult::Ok;
    }
    static inline U32 masterSteps = 0;
    static inline U32 replicaSteps = 0;
};

using ClockContext = Testing::ClockedLogContext;

// The application: fills the sampling memento when its function entry is called (a WriteMemento
// posted as an event, to be taken later on the handler's thread, is only counted) and keeps what
// each ReadMemento showed.
class AppPoster : public ObjectEventPoster
{
public:
    struct Read
    {
        std::string touched; // '1' per touched member, member 0 first
        std::vector<U32> values;
        U32 time;
    };
    EResult CallFunction(Event& function, S32) noexcept override
    {
        if (!IsA<object::outFunc::WriteMemento>(function))
            return EResult::NotImplemented;
        ++writes;
        if (write)
            write(*static_cast<object::outFunc::WriteMemento&>(function).container);
        return EResult::Ok;
    }
    EResult PostEvent(Event& event, S32) noexcept override
    {
        if (IsA<object::outFunc::WriteMemento>(event))
        {
            ++postedWrites;
            return EResult::OkAsync;
        }
        if (IsA<object::outEvent::ReadMemento>(event))
        {
            const auto& read = static_cast<object::outEvent::ReadMemento&>(event);
            auto* memento = const_cast<DataContainer*>(read.container.Get());
            Read seen{"", {}, read.stamp};
            if (IsA<TriMemento>(*memento))
            {
                auto& tri = static_cast<TriMemento&>(*memento);
                for (UInt32Member* member : {&tri.a, &tri.b, &tri.c})
                {
                    seen.touched += member->IsTouched() ? '1' : '0';
                    seen.values.push_back(member->Get());
                }
            }
            reads.push_back(seen);
        }
        return EResult::Ok;
    }
    std::function<void(DataContainer&)> write;
    U32 writes = 0;
    U32 postedWrites = 0;
    std::vector<Read> reads;
};

using Testing::BitsOf;
using Testing::WordOf;

class AgentMementoTest : public Vorn::Testing::LeakChecked
{
protected:
    void SetUp() override
    {
        LeakChecked::SetUp();
        log = std::make_unique<ClockContext>();
        log->mLogger.SetGlobalLevel(LOG_TRACE);
        factory = std::make_unique<ObjectFactory>();
        RegisterDefaultFactoryEntry<TriMemento>(*factory);
        RegisterDefaultFactoryEntry<TenMemento>(*factory);
        RegisterDefaultFactoryEntry<ShapeMemento>(*factory);
        RegisterDefaultFactoryEntry<ScalingOperator>(*factory);
        pool = std::make_unique<TransmissionTouchedBitsPool>("test.touched", 16, 1000, 0.0f);
        services.factory = factory.get();
        services.poster = &app;
        services.touchedBitsPool = pool.get();
        services.sessionTime = [](void* user, U32) { return *static_cast<U32*>(user); };
        services.sessionTimeUser = &sessionTime;
    }
    void TearDown() override
    {
        // Every sampling called the application's function entry: none was left to a later dispatch.
        EXPECT_EQ(app.postedWrites, 0u);
        pair.Reset();
        type.reset();
        pool.reset();
        factory.reset();
        log.reset();
        LeakChecked::TearDown();
    }
    // A master on peer 0 and its replica on peer 1, each with one memento agent of the type.
    void Make(const char* memento, U16 kind = AgentMemento::KIND_PULL, U8 timestamped = 0, U32 entries = 1)
    {
        for (U32 index = 0; index < entries; ++index)
        {
            ProtocolEntry entry;
            entry.entryId = NameId(index ? "Tower.Aim" : "Tower.State");
            entry.kind = kind;
            entry.messageTypeId = NameId(memento);
            entry.transport = AgentMemento::POLICY_CONTAINER_STREAM;
            entry.sessionTime = timestamped;
            type->mementos.PushBack(entry);
        }
        ASSERT_TRUE(pair.Make(log.get(), *type, services, observer, MEMENTO_PEERS, 0x7E, 9));
    }
    // A master and its replica whose one pulled TriMemento entry names the operator type.
    void MakeWithOperator(const char* operatorType)
    {
        ProtocolEntry entry;
        entry.entryId = NameId("Tower.State");
        entry.kind = AgentMemento::KIND_PULL;
        entry.messageTypeId = NameId("test::TriMemento");
        entry.transport = AgentMemento::POLICY_CONTAINER_STREAM;
        entry.operatorId = NameId(operatorType);
        entry.hasOperator = 1;
        type->mementos.PushBack(entry);
        ASSERT_TRUE(pair.Make(log.get(), *type, services, observer, MEMENTO_PEERS, 0x7E, 9));
    }
    AgentMemento& M() { return static_cast<AgentMemento&>(*master->GetAgents().GetAgent(1)); }
    AgentMemento& R() { return static_cast<AgentMemento&>(*replica->GetAgents().GetAgent(1)); }
    TriMemento& Sampled() { return static_cast<TriMemento&>(*M().GetSamplingMemento()); }
    // One master cycle: sample, move the changes, past the synchronize interval.
    void Cycle()
    {
        log->clock += 40;
        M().Synchronize(log.get(), 3);
        M().Update(log.get());
    }
    // Writes the master's payload for peer 1 into a fresh stream.
    std::unique_ptr<BitStream> Send(S32 transmissionId = 1, U32 limit = 100000)
    {
        auto stream = std::make_unique<BitStream>(2048);
        SerializeRecord record;
        record.transmissionId = transmissionId;
        record.bitLimit = limit;
        M().NetSerialize(log.get(), &record, 1, *stream);
        return stream;
    }
    // The peer has had its first payload: partial states follow.
    void Confirm()
    {
        CTransmissionHistoryTouchedBits* record = M().GetMementoRecord(1);
        record->SetTouchedBitSizeTransmitted(record->GetSizeToSend());
        record->SetBaseline();
    }
    EResult Receive(BitStream& stream, S32 transmissionId = 1)
    {
        ReceiveRecord record;
        record.transmissionId = transmissionId;
        stream.SetReadPosition(0);
        return R().NetDeserialize(log.get(), &record, 0, stream);
    }

    std::unique_ptr<ClockContext> log;
    std::unique_ptr<ObjectFactory> factory;
    std::unique_ptr<TransmissionTouchedBitsPool> pool;
    ReplicationServices services;
    AppPoster app;
    ObjectObserverInterface observer;
    U32 sessionTime = 0;
    std::unique_ptr<ObjectTypeRecord> type = std::make_unique<ObjectTypeRecord>();
    Testing::ObjectPair pair;
    std::unique_ptr<NetObject>& master = pair.master;
    std::unique_ptr<NetObject>& replica = pair.replica;
};
} // namespace

// The first payload carries every member; once the peer has it, a change of member 1 alone goes
// out as the mask 010 (members 2, 1, 0), member 1's 32 bits and the guard 0xAB.
TEST_F(AgentMementoTest, ChangedMembersGoOutUnderTheirMask)
{
    Make("test::TriMemento");
    EXPECT_EQ(M().GetEntryCount(), 3u);
    app.write = [](DataContainer& memento)
    {
        auto& tri = static_cast<TriMemento&>(memento);
        tri.a.Set(1);
        tri.b.Set(2);
        tri.c.Set(3);
    };
    EXPECT_FALSE(M().IsSerializationNeeded(log.get(), 1));
    Cycle();
    ASSERT_TRUE(M().IsSerializationNeeded(log.get(), 1));
    EXPECT_FALSE(M().IsSerializationNeeded(log.get(), 0));
    auto first = Send();
    EXPECT_EQ(BitsOf(*first), "111" + WordOf(1) + WordOf(2) + WordOf(3) + WordOf(0xAB, 8));
    EXPECT_FALSE(M().IsSerializationNeeded(log.get(), 1));

    Confirm();
    app.write = [](DataContainer& memento) { static_cast<TriMemento&>(memento).b.Set(7); };
    Cycle();
    auto second = Send();
    EXPECT_EQ(BitsOf(*second), "010" + WordOf(7) + WordOf(0xAB, 8));

    ASSERT_EQ(Receive(*first).GetCode(), EResult::Ok);
    R().Synchronize(log.get(), 3);
    ASSERT_EQ(app.reads.size(), 1u);
    EXPECT_EQ(app.reads[0].touched, "111");
    EXPECT_EQ(app.reads[0].values, (std::vector<U32>{1, 2, 3}));
    EXPECT_TRUE(R().HasReceivedFromMaster());
    ASSERT_EQ(Receive(*second).GetCode(), EResult::Ok);
    R().Synchronize(log.get(), 3);
    ASSERT_EQ(app.reads.size(), 2u);
    EXPECT_EQ(app.reads[1].touched, "010");
    EXPECT_EQ(app.reads[1].values, (std::vector<U32>{1, 7, 3}));
}

// Ten members: members 7 to 0 in the first byte, then members 9 and 8.
TEST_F(AgentMementoTest, TenMembersTakeEightAndTwoMaskBits)
{
    Make("test::TenMemento");
    app.write = [](DataContainer& memento)
    {
        auto& ten = static_cast<TenMemento&>(memento);
        ten.m[0].Set(5);
        ten.m[9].Set(6);
    };
    Cycle();
    Send();
    Confirm();
    app.write = [](DataContainer& memento)
    {
        auto& ten = static_cast<TenMemento&>(memento);
        ten.m[0].Set(8);
        ten.m[9].Set(9);
    };
    Cycle();
    auto stream = Send();
    EXPECT_EQ(BitsOf(*stream), "00000001"
                             "10" +
                                 WordOf(8) + WordOf(9) + WordOf(0xAB, 8));
}

// A timestamped entry carries the time compressed: below 16 in 8 bits, with a non-zero top byte
// in 33.
TEST_F(AgentMementoTest, MementoTimeIsCompressed)
{
    Make("test::TriMemento", AgentMemento::KIND_PULL, 1);
    const U32 plain = 3 + 96 + 8;
    const struct
    {
        U32 time;
        U32 bits;
    } cases[] = {{0, 8}, {15, 8}, {0x01000000, 33}};
    for (const auto& test : cases)
    {
        M().SetNetworkTime(test.time);
        M().GetMementoRecord(1)->Reset();
        M().Update(log.get());
        auto stream = Send(-1);
        EXPECT_EQ(M().GetLastTotalBits(), plain + test.bits) << test.time;
        ASSERT_EQ(Receive(*stream, -1).GetCode(), EResult::Ok);
        EXPECT_EQ(R().GetNetworkTime(), test.time);
    }
}

// A full-refresh memento's first payload is F = 1, N = 3 in 8 bits and every member; a forged
// count that differs from the memento's fails with nothing assigned.
TEST_F(AgentMementoTest, FullRefreshCarriesTheCount)
{
    Make("test::ShapeMemento");
    EXPECT_TRUE(M().IsFullRefreshCapable());
    app.write = [](DataContainer& memento) { static_cast<ShapeMemento&>(memento).shape.Set(4); };
    Cycle();
    auto stream = Send();
    EXPECT_EQ(BitsOf(*stream), "1"
                             "00000011" +
                                 WordOf(0) + WordOf(4) + WordOf(0) + WordOf(0xAB, 8));

    BitStream forged(64);
    forged.WriteBit(true);
    forged.WriteU8(4);
    for (int i = 0; i < 4; ++i)
        forged.WriteU32(99);
    forged.WriteU8(0xAB);
    EXPECT_EQ(Receive(forged).GetCode(), EResult::Failed);
    EXPECT_EQ(static_cast<ShapeMemento&>(*R().GetNetworkMemento()).shape.Get(), 0u);
    ASSERT_EQ(Receive(*stream).GetCode(), EResult::Ok);
    EXPECT_EQ(static_cast<ShapeMemento&>(*R().GetNetworkMemento()).shape.Get(), 4u);
}

// A payload past the packet's limit leaves the stream as it was and keeps the bits pending.
TEST_F(AgentMementoTest, OverflowRollsBack)
{
    Make("test::TriMemento");
    Cycle();
    BitStream stream(64);
    stream.WriteU8(0x5A);
    SerializeRecord record;
    record.transmissionId = 1;
    record.bitLimit = 8 + 106;
    M().NetSerialize(log.get(), &record, 1, stream);
    EXPECT_EQ(stream.GetWritePosition(), 8u);
    EXPECT_EQ(stream.GetData()[0], 0x5A);
    EXPECT_TRUE(log->Contains("memento rolling back"));
    EXPECT_TRUE(M().IsSerializationNeeded(log.get(), 1));
    record.bitLimit = 8 + 107;
    M().NetSerialize(log.get(), &record, 1, stream);
    EXPECT_EQ(stream.GetWritePosition(), 8u + 107u);
}

// Two payloads before a synchronize give one ReadMemento with the union touched; nothing
// received since gives none.
TEST_F(AgentMementoTest, ReplicaDeliversTheUnionOnce)
{
    Make("test::TriMemento");
    Cycle();
    ASSERT_EQ(Receive(*Send()).GetCode(), EResult::Ok);
    R().Synchronize(log.get(), 3);
    ASSERT_EQ(app.reads.size(), 1u);
    Confirm();
    app.write = [](DataContainer& memento) { static_cast<TriMemento&>(memento).a.Set(11); };
    Cycle();
    auto one = Send();
    app.write = [](DataContainer& memento) { static_cast<TriMemento&>(memento).c.Set(13); };
    Cycle();
    auto two = Send();
    EXPECT_EQ(BitsOf(*one).substr(0, 3), "001");
    EXPECT_EQ(BitsOf(*two).substr(0, 3), "100");
    ASSERT_EQ(Receive(*one).GetCode(), EResult::Ok);
    ASSERT_EQ(Receive(*two).GetCode(), EResult::Ok);
    R().Synchronize(log.get(), 3);
    R().Synchronize(log.get(), 3);
    ASSERT_EQ(app.reads.size(), 2u);
    EXPECT_EQ(app.reads[1].touched, "101");
    EXPECT_EQ(app.reads[1].values, (std::vector<U32>{11, 0, 13}));
}

// With the default rates (50, 200, 300) and ratio 0 a peer is sent to at most every 200 ms; force
// bypasses the period.
TEST_F(AgentMementoTest, RefreshPeriodHoldsBackPeers)
{
    Make("test::TriMemento");
    Cycle();
    Send();
    const U32 sent = log->clock;
    log->clock = sent + 199;
    EXPECT_FALSE(M().IsSerializationPeriodValid(log.get(), 1, nullptr, 1.0f, 1.0f, false, false));
    EXPECT_TRUE(M().IsSerializationPeriodValid(log.get(), 1, nullptr, 1.0f, 1.0f, false, true));
    log->clock = sent + 200;
    EXPECT_TRUE(M().IsSerializationPeriodValid(log.get(), 1, nullptr, 1.0f, 1.0f, false, false));
    // Ratio 1 gives the minimum period.
    services.simulationRatio = 1.0f;
    log->clock = sent + 50;
    EXPECT_TRUE(M().IsSerializationPeriodValid(log.get(), 1, nullptr, 1.0f, 1.0f, false, false));
    log->clock = sent + 49;
    EXPECT_FALSE(M().IsSerializationPeriodValid(log.get(), 1, nullptr, 1.0f, 1.0f, false, false));
}

// "PushMemento" samples once until SynchronizeMemento; a replica refuses the request.
TEST_F(AgentMementoTest, PushMementoSamplesOnRequest)
{
    Make("test::TriMemento", AgentMemento::KIND_PUSH);
    Cycle();
    Cycle();
    EXPECT_EQ(app.writes, 1u);
    M().SynchronizeMemento(log.get());
    Cycle();
    EXPECT_EQ(app.writes, 2u);
    Cycle();
    EXPECT_EQ(app.writes, 2u);
    R().SynchronizeMemento(log.get());
    EXPECT_TRUE(log->Contains("AgentMemento::SynchronizeMemento - Can't synchronize memento on replica "));
    // The object's synchronize step samples a "PushMemento" master only once it was asked to.
    log->clock += 40;
    master->Synchronize(log.get());
    EXPECT_EQ(app.writes, 2u);
    ASSERT_EQ(master->SynchronizeMemento(log.get(), NameId("Tower.State").GetId()).GetCode(), EResult::Ok);
    log->clock += 40;
    master->Synchronize(log.get());
    EXPECT_EQ(app.writes, 3u);
}

// Deactivating and activating the master sends the whole memento again.
TEST_F(AgentMementoTest, ReactivationResendsEverything)
{
    Make("test::TriMemento");
    Cycle();
    Send();
    Confirm();
    Cycle();
    EXPECT_FALSE(M().IsSerializationNeeded(log.get(), 1));
    M().ActivateMemento(log.get(), false);
    M().ActivateMemento(log.get(), true);
    EXPECT_TRUE(M().IsForceSynchronize());
    Cycle();
    ASSERT_TRUE(M().IsSerializationNeeded(log.get(), 1));
    EXPECT_EQ(BitsOf(*Send()).substr(0, 3), "111");
}

// Hostile payloads: every cut of a valid payload, flipped bits, random bytes and spliced runs fail
// or read cleanly without touching memory past the stream; nothing leaks (the fixture checks).
TEST_F(AgentMementoTest, HostilePayloadsFailCleanly)
{
    Make("test::ShapeMemento");
    Cycle();
    auto stream = Send();
    const U32 length = stream->GetWritePosition();
    for (U32 cut = 0; cut < length; ++cut)
    {
        BitStream piece(2048);
        piece.WriteBits(stream->GetData(), cut, false);
        EXPECT_EQ(Receive(piece).GetCode(), EResult::Failed) << cut;
    }
    std::mt19937 random(104);
    for (int round = 0; round < 500; ++round)
    {
        U8 bytes[24];
        for (U8& byte : bytes)
            byte = U8(random());
        if (round % 2)
        {
            // A valid payload with one bit flipped.
            for (U32 i = 0; i < sizeof bytes; ++i)
                bytes[i] = i * 8 < length ? stream->GetData()[i] : 0;
            const U32 bit = random() % length;
            bytes[bit / 8] ^= U8(0x80 >> (bit % 8));
        }
        BitStream noise(sizeof bytes, random() % (sizeof bytes * 8), bytes);
        const EResult result = Receive(noise);
        EXPECT_TRUE(result.GetCode() == EResult::Ok || result.GetCode() == EResult::Failed);
        EXPECT_LE(noise.GetReadPosition(), noise.GetWritePosition());
    }
    // Spliced: a run of the valid payload copied over another place of it.
    for (int round = 0; round < 200; ++round)
    {
        U8 bytes[24] = {};
        std::memcpy(bytes, stream->GetData(), (length + 7) / 8);
        const U32 from = random() % length, to = random() % length, run = 1 + random() % 40;
        for (U32 bit = 0; bit < run && from + bit < length && to + bit < length; ++bit)
        {
            const U8 mask = U8(0x80 >> ((to + bit) % 8));
            if ((bytes[(from + bit) / 8] >> (7 - (from + bit) % 8)) & 1)
                bytes[(to + bit) / 8] |= mask;
            else
                bytes[(to + bit) / 8] &= U8(~mask);
        }
        BitStream spliced(sizeof bytes, length, bytes);
        const EResult result = Receive(spliced);
        EXPECT_TRUE(result.GetCode() == EResult::Ok || result.GetCode() == EResult::Failed);
        EXPECT_LE(spliced.GetReadPosition(), spliced.GetWritePosition());
        R().Synchronize(log.get(), 3);
    }
    EXPECT_EQ(R().GetEntryCount(), 3u);
}

// A memento type the factory cannot make leaves the agent without members; it reads nothing.
TEST_F(AgentMementoTest, UnknownMementoTypeLeavesNoMembers)
{
    Make("test::NoSuchMemento");
    EXPECT_EQ(M().GetEntryCount(), 0u);
    EXPECT_TRUE(log->Contains("AgentMemento::InitializeFromEntry - memento type cannot be made"));
    BitStream stream(8);
    stream.WriteU8(0xFF);
    EXPECT_EQ(Receive(stream).GetCode(), EResult::Failed);
    M().Synchronize(log.get(), 3);
    M().Update(log.get());
    EXPECT_FALSE(M().IsSerializationNeeded(log.get(), 1));
}

// So does an operator type the factory cannot make: the binding fails, logged.
TEST_F(AgentMementoTest, UnknownOperatorTypeLeavesNoMembers)
{
    MakeWithOperator("test::NoSuchOperator");
    EXPECT_EQ(M().GetEntryCount(), 0u);
    EXPECT_EQ(R().GetEntryCount(), 0u);
    EXPECT_TRUE(log->Contains("AgentMemento::InitializeFromEntry - operator cannot be made test::NoSuchOperator"));
    M().Synchronize(log.get(), 3);
    M().Update(log.get());
    EXPECT_FALSE(M().IsSerializationNeeded(log.get(), 1));
}

// An operator stands between the sampled and the sent state on the master and between the
// received and the shown state on a replica. Its first step on each side copies the state whole:
// the application's (3, 4, 0) goes out as it is and shows as it arrived. Then the application
// writes a = 5, b = 9: the master's operator sends a = 50 and b = 9 (mask 011); the replica's
// shows a = 51, b = 9 with those two touched. A step whose operator writes nothing sends and
// shows nothing.
TEST_F(AgentMementoTest, OperatorsStandBetweenTheStatesOnBothSides)
{
    ScalingOperator::masterSteps = ScalingOperator::replicaSteps = 0;
    MakeWithOperator("test::ScalingOperator");
    ASSERT_NE(M().GetOperatorMemento(), nullptr);
    ASSERT_NE(R().GetOperatorMemento(), nullptr);

    const struct
    {
        U32 a, b;
        std::string bits, touched;
        std::vector<U32> shown;
    } steps[] = {
        {3, 4, "111" + WordOf(3) + WordOf(4) + WordOf(0) + WordOf(0xAB, 8), "111", {3, 4, 0}},
        {5, 9, "011" + WordOf(50) + WordOf(9) + WordOf(0xAB, 8), "110", {51, 9, 0}},
    };
    for (U32 i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        if (i)
            Confirm();
        app.write = [&](DataContainer& memento)
        {
            static_cast<TriMemento&>(memento).a.Set(steps[i].a);
            static_cast<TriMemento&>(memento).b.Set(steps[i].b);
        };
        Cycle();
        EXPECT_EQ(ScalingOperator::masterSteps, i);
        auto payload = Send();
        EXPECT_EQ(BitsOf(*payload), steps[i].bits);
        ASSERT_EQ(Receive(*payload).GetCode(), EResult::Ok);
        R().Synchronize(log.get(), 3);
        EXPECT_EQ(ScalingOperator::replicaSteps, i);
        ASSERT_EQ(app.reads.size(), i + 1);
        EXPECT_EQ(app.reads[i].touched, steps[i].touched);
        EXPECT_EQ(app.reads[i].values, steps[i].shown);
    }
    // The replica's network memento holds what arrived.
    EXPECT_EQ(static_cast<TriMemento&>(*R().GetNetworkMemento()).a.Get(), 50u);

    app.write = nullptr;
    Cycle();
    EXPECT_EQ(ScalingOperator::masterSteps, 2u);
    EXPECT_FALSE(M().IsSerializationNeeded(log.get(), 1));
    R().Synchronize(log.get(), 3);
    EXPECT_EQ(ScalingOperator::replicaSteps, 2u);
    EXPECT_EQ(app.reads.size(), 2u);
}

// The object's part: three agents of which only agent 1 wrote give the mask 010 and agent 1's
// payload; the replica with agent 2 deactivated becomes ready on its data, delivers it, and with
// agent 2 active and silent it stays not ready.
TEST_F(AgentMementoTest, ObjectPartCarriesTheWrittenAgents)
{
    Make("test::TriMemento", AgentMemento::KIND_PULL, 0, 2);
    ASSERT_EQ(master->GetAgents().GetAgentCount(), 3u);
    U32 mask = 0, code = 0;
    for (U32 peer = 0; peer < MEMENTO_PEERS; ++peer)
    {
        ASSERT_EQ(master->IsSerializationNeeded2(log.get(), peer, mask, code).GetCode(), EResult::Ok);
        EXPECT_EQ(code, 1u) << peer; // a master in state 0 sends nothing
    }
    master->SetState(NetObject::INITIALIZED);
    ASSERT_EQ(master->ActivateMemento(log.get(), NameId("Tower.Aim").GetId(), false).GetCode(), EResult::Ok);
    EXPECT_EQ(master->GetDeactivatedMask(), 0b100u);
    app.write = [](DataContainer& memento) { static_cast<TriMemento&>(memento).b.Set(5); };
    log->clock += 40;
    master->Synchronize(log.get());
    EXPECT_TRUE(master->IsReady());
    master->Update(log.get());
    master->IsSerializationNeeded2(log.get(), 1, mask, code);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(mask, 0b010u);

    BitStream stream(2048);
    SerializeRecord record;
    record.transmissionId = 1;
    record.agentMask = mask;
    record.bitLimit = 3 + 106;
    U32 header = 0;
    master->NetSerialize(log.get(), record, 1, stream, header);
    EXPECT_EQ(stream.GetWritePosition(), 0u); // room for the mask, not for the payload
    EXPECT_EQ(record.written, 0u);
    record.bitLimit = 100000;
    master->NetSerialize(log.get(), record, 1, stream, header);
    EXPECT_EQ(record.written, 0b010u);
    EXPECT_EQ(header, 6u);
    EXPECT_EQ(BitsOf(stream), "010"
                            "111" +
                                WordOf(0) + WordOf(5) + WordOf(0) + WordOf(0xAB, 8));

    replica->Synchronize(log.get());
    EXPECT_FALSE(replica->IsReady()); // nothing received yet
    ReceiveRecord receive;
    receive.transmissionId = 1;
    ASSERT_EQ(replica->NetDeserialize(log.get(), receive, 0, stream).GetCode(), EResult::Ok);
    replica->Synchronize(log.get());
    EXPECT_FALSE(replica->IsReady()); // agent 2 active and silent
    replica->OnMementoActivation(log.get(), 0b100);
    replica->Synchronize(log.get());
    EXPECT_TRUE(replica->IsReady());
    ASSERT_EQ(app.reads.size(), 1u);
    EXPECT_EQ(app.reads[0].values, (std::vector<U32>{0, 5, 0}));

    // Every cut of the object's part fails.
    const U32 length = stream.GetWritePosition();
    for (U32 cut = 0; cut < length; ++cut)
    {
        BitStream piece(2048);
        piece.WriteBits(stream.GetData(), cut, false);
        EXPECT_EQ(replica->NetDeserialize(log.get(), receive, 0, piece).GetCode(), EResult::Failed) << cut;
    }
}

// An object whose only agent is the message agent: explicit memento operations are refused, an
// empty agent mask writes nothing.
TEST_F(AgentMementoTest, MessageAgentAloneRefusesMementoOperations)
{
    Make("test::TriMemento", AgentMemento::KIND_PULL, 0, 0);
    master->SetState(NetObject::INITIALIZED);
    EXPECT_EQ(master->SynchronizeMemento(log.get(), 1).GetCode(), EResult::Failed);
    EXPECT_EQ(master->ActivateMemento(log.get(), 1, true).GetCode(), EResult::Failed);
    EXPECT_EQ(master->SetRefreshRate(log.get(), -1, 1, 1, 2, 3).GetCode(), EResult::Failed);
    EXPECT_EQ(replica->SynchronizeMemento(log.get(), 1).GetCode(), EResult::Failed);
    EXPECT_TRUE(log->Contains("SynchronizeMemento invoke failed on "));
    BitStream stream(64);
    SerializeRecord record;
    record.bitLimit = 512;
    U32 header = 0;
    master->NetSerialize(log.get(), record, 1, stream, header);
    EXPECT_EQ(stream.GetWritePosition(), 0u);
    EXPECT_EQ(record.written, 0u);
    U32 mask = 0, code = 0;
    master->IsSerializationNeeded2(log.get(), 1, mask, code);
    EXPECT_EQ(code, 1u);
}

// The period check skips agents outside its candidate mask: with none it leaves every period valid
// and the valid mask 0; the serialize command with the mask 0 writes nothing.
TEST_F(AgentMementoTest, EmptyMasksSelectNoAgent)
{
    Make("test::TriMemento");
    Cycle();
    Send();
    CIsSerializationPeriodValid waiting(1, 0b10, 1.0f, false, false);
    master->GetAgents().VisitAgents(log.get(), AgentSet::SELECT_ALL, waiting, true);
    EXPECT_FALSE(waiting.allValid); // sent just now: 200 ms to go
    CIsSerializationPeriodValid none(1, 0, 1.0f, false, false);
    master->GetAgents().VisitAgents(log.get(), AgentSet::SELECT_ALL, none, true);
    EXPECT_TRUE(none.allValid);
    EXPECT_EQ(none.validMask, 0u);

    app.write = [](DataContainer& memento) { static_cast<TriMemento&>(memento).a.Set(2); };
    Cycle();
    ASSERT_TRUE(M().IsSerializationNeeded(log.get(), 1));
    BitStream stream(256);
    SerializeRecord record;
    record.transmissionId = 2;
    record.bitLimit = 2048;
    CSerialize serialize(1, record, stream, 0);
    master->GetAgents().VisitAgents(log.get(), AgentSet::SELECT_ALL, serialize, true);
    EXPECT_EQ(stream.GetWritePosition(), 0u);
    EXPECT_EQ(serialize.writtenMask, 0u);
}

// A payload that goes out reaches the bandwidth statistics with its header and total bits, the
// entry, the memento type and the object's GUID; a rolled-back one does not.
TEST_F(AgentMementoTest, PayloadSizesReachTheStatistics)
{
    Testing::ManualClock clock;
    Testing::CapturingStats stats(clock);
    ASSERT_TRUE(stats.Configure(0x3FF, true, 0));
    services.statistics = &stats;
    Make("test::TriMemento");
    Cycle();
    stats.OpenObjectStream();
    stats.PostObjectBegin("7E", NameId("test::Tower"));
    Send(1, 106); // one bit short of the 107-bit first payload
    Send();
    stats.PostObjectEnd(0, 107);
    stats.CloseObjectStream(107);
    services.statistics = nullptr;
    ASSERT_EQ(stats.posted.size(), 1u);
    const auto& mementos = stats.Objects()[0].mementos;
    ASSERT_EQ(mementos.Count(), 1u);
    // Mask "111" ahead of 96 member bits and the 8-bit guard.
    EXPECT_EQ(mementos[0].start, 3u);
    EXPECT_EQ(mementos[0].size, 104u);
    EXPECT_EQ(U32(mementos[0].values[0]), NameId("Tower.State").GetId());
    EXPECT_EQ(U32(mementos[0].values[1]), NameId("test::TriMemento").GetId());
    EXPECT_STREQ(mementos[0].text.CStr(), "7E");
}

// A replica applying the deactivated mask 0b0100 deactivates agent 2 and activates 1 and 3.
TEST_F(AgentMementoTest, ReplicaFollowsTheDeactivatedMask)
{
    Make("test::TriMemento", AgentMemento::KIND_PULL, 0, 3);
    replica->OnMementoActivation(log.get(), 0b0100);
    const auto& agents = replica->GetAgents();
    EXPECT_TRUE(static_cast<AgentMemento*>(agents.GetAgent(1))->IsActive());
    EXPECT_FALSE(static_cast<AgentMemento*>(agents.GetAgent(2))->IsActive());
    EXPECT_TRUE(static_cast<AgentMemento*>(agents.GetAgent(3))->IsActive());
}
} // namespace nimbral::sonvel
