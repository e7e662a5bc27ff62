#include "nimbral/motion/MotionSmoother.hpp"

#include "nimbral/stream/BitStream.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <random>
#include <vector>

namespace nimbral
{
namespace
{
using MotionTest = Vorn::Testing::LeakChecked;

class MotionHolder : public DataContainer
{
public:
    NIMBRAL_DYNAMIC_TYPE(MotionHolder, "test::MotionHolder", DataContainer)
    explicit MotionHolder(U32 bits) : value(this, bits) {}
    void Accept(DataVisitor& visitor) noexcept override { value.Accept(visitor); }
    void AssignFrom(const DataContainer&) noexcept override {}
    QuantisedFloatMember value;
};

std::vector<U32> MotionTouched(MotionMemento& memento)
{
    RetrieveTouchedDataVisitor visitor(TouchedMask(TouchedMask::CAPACITY, false));
    memento.Accept(visitor);
    std::vector<U32> bits;
    for (U32 i = 0; i < visitor.GetCount(); ++i)
        if (visitor.GetMask().Test(i))
            bits.push_back(i);
    return bits;
}

TEST_F(MotionTest, QuantisedValues)
{
    EXPECT_EQ(QuantisedFloatMember::MaxOf(10), 1023u);
    EXPECT_EQ(QuantisedFloatMember::MaxOf(31), 2147483647u);
    EXPECT_EQ(QuantisedFloatMember::MaxOf(32), 4294967295u);

    struct Case
    {
        U32 bits;
        F32 set;
        F32 stored;
        S32 quantised;
    };
    const Case cases[] = {
        {16, 999.9995f, 1000.0f, 65535},  // within 0.001 of the end: held at the end
        {16, -1500.0f, -1000.0f, -65535}, // beyond the range
        {10, 1.0f, 1.0f, 1},              // 1 × 0.001 × 1023 = 1.023, truncated
        {10, -2.5f, -2.5f, -2},           // -2.5575 truncated toward zero
        {20, 500.0f, 500.0f, 524287},     // 0.5 × 1048575 = 524287.5
    };
    for (const Case& item : cases)
    {
        MotionHolder holder(item.bits);
        holder.value.Set(item.set);
        EXPECT_EQ(holder.value.GetLastSet(), item.stored) << item.set;
        EXPECT_EQ(holder.value.GetQuantised(), item.quantised) << item.set;
        EXPECT_TRUE(holder.IsTouched());
    }
    MotionHolder ten(10);
    ten.value.Set(1.0f);
    EXPECT_FLOAT_EQ(ten.value.Get(), F32(1000.0 / 1023.0));

    // Changes below 0.001 touch nothing, even when the quantised value would differ.
    MotionHolder fine(31);
    fine.value.Set(0.0009f);
    EXPECT_EQ(fine.value.GetQuantised(), 0);
    EXPECT_FALSE(fine.IsTouched());
    fine.value.Set(std::nanf(""));
    EXPECT_FALSE(fine.IsTouched());
    // Bit counts beyond 31 keep 31.
    EXPECT_EQ(MotionHolder(40).value.GetBitCount(), 31u);
}

TEST_F(MotionTest, QuantisedValuesRoundTripWithinOneQuantum)
{
    for (U32 bits : {8u, 12u, 20u, 31u})
    {
        std::mt19937 random(20261217 + bits);
        std::uniform_real_distribution<F32> range(-1000.0f, 1000.0f);
        MotionHolder writer(bits);
        MotionHolder reader(bits);
        U8 buffer[8];
        const F64 quantum = 1000.0 / F64(QuantisedFloatMember::MaxOf(bits));
        for (int i = 0; i < 500; ++i)
        {
            // One quantum, plus two steps of the float the value is kept in.
            const F32 value = range(random);
            writer.value.Set(value);
            BitStream out(sizeof(buffer), buffer);
            ASSERT_TRUE(writer.value.Serialize(out));
            EXPECT_EQ(out.GetWritePosition(), bits + 1);
            BitStream in(sizeof(buffer), out.GetWritePosition(), buffer);
            ASSERT_EQ(reader.value.Deserialize(in).GetCode(), EResult::Ok);
            EXPECT_EQ(reader.value.GetQuantised(), writer.value.GetQuantised());
            EXPECT_LE(std::fabs(F64(reader.value.Get()) - F64(writer.value.GetLastSet())),
                      quantum + std::fabs(F64(value)) * 2.4e-7)
                << value << " at " << bits;
        }
    }
}

TEST_F(MotionTest, MementoTouchesOnlyChangedComponents)
{
    MotionMemento memento;
    memento.SetPosition({1.0f, 0.0005f, 0.0f});
    EXPECT_EQ(MotionTouched(memento), std::vector<U32>({0}));
    memento.SetVelocity({0.0f, 0.0f, -3.0f});
    EXPECT_EQ(MotionTouched(memento), std::vector<U32>({0, 5}));
    EXPECT_TRUE(memento.IsTouched());
}

TEST_F(MotionTest, BlendFollowsTheTargetAndSnaps)
{
    MotionMemento target;
    MotionMemento driven;
    target.SetPosition({10.0f, 0.0f, 0.0f});
    target.SetVelocity({10.0f, 0.0f, 0.0f});
    driven.SetVelocity({1.0f, 0.0f, 0.0f});

    // The driven memento starts at rest: its speed 1 is below the minimum speed 2.
    MotionSmoother smoother(target, driven, {100, 2.0f, 1.0f, 1000.0f});
    smoother.RequestRestart();
    smoother.Blend(driven, 0);
    EXPECT_TRUE(smoother.IsActive());
    EXPECT_EQ(smoother.GetBlendedVelocity().x, 0.0f);

    // Half a period: v = 5, pA = 0.25, pB = 10.5, p = 0.25 + 10.25 × 0.5 = 5.375, velocity 5.375 / 0.05.
    // The mementos hold quantised values (steps of 1000 / 1048575): allow a few steps, and a few steps
    // divided by the 0.05 s step for the velocity.
    const F32 quantum = 0.004f;
    smoother.Blend(driven, 50);
    EXPECT_FLOAT_EQ(smoother.GetBlendFactor(), 0.5f);
    const F32 projectedStart = smoother.GetProjectedStart().x;
    EXPECT_NEAR(projectedStart, 0.25f, quantum);
    EXPECT_NEAR(driven.GetPosition().x, 5.375f, quantum);
    EXPECT_NEAR(driven.GetVelocity().x, 107.5f, quantum / 0.05f);

    // One period: t = 1, pA stays, p = pB = 11; later steps keep t at 1 and follow pB.
    smoother.Blend(driven, 50);
    EXPECT_EQ(smoother.GetBlendFactor(), 1.0f);
    EXPECT_NEAR(driven.GetPosition().x, 11.0f, quantum);
    smoother.Blend(driven, 50);
    EXPECT_EQ(smoother.GetBlendFactor(), 1.0f);
    EXPECT_EQ(smoother.GetProjectedStart().x, projectedStart);
    EXPECT_NEAR(driven.GetPosition().x, 11.5f, quantum);

    // No time elapsed keeps the current motion.
    const Float3 before = driven.GetPosition();
    smoother.Blend(driven, 0);
    EXPECT_EQ(driven.GetPosition().x, before.x);

    // Drifting beyond the snap distance jumps to the projected target and its velocity.
    MotionMemento still;
    MotionSmoother snapping(target, still, {100, 0.0f, 1.0f, 1.0f});
    snapping.RequestRestart();
    snapping.Blend(still, 50);
    EXPECT_NEAR(still.GetPosition().x, 10.5f, quantum);
    EXPECT_NEAR(still.GetVelocity().x, 10.0f, quantum);

    // A period of 0 snaps at once.
    MotionMemento instant;
    MotionSmoother immediate(target, instant, {0, 0.0f, 1.0f, 1000.0f});
    immediate.RequestRestart();
    immediate.Blend(instant, 20);
    EXPECT_NEAR(instant.GetPosition().x, 10.2f, quantum);
}

TEST_F(MotionTest, ExtrapolationAndSendDecision)
{
    MotionMemento memento;
    MotionMemento sent;
    memento.SetPosition({1.0f, 2.0f, 3.0f});
    memento.SetVelocity({10.0f, 0.0f, -10.0f});
    sent.SetPosition({1.0f, 2.0f, 3.0f});
    MotionSmoother smoother(memento, memento, {100, 0.0f, 4.0f, 10.0f});

    smoother.Extrapolate(memento, 40);
    const Float3 moved = memento.GetPosition();
    EXPECT_NEAR(moved.x, 1.4f, 0.002f);
    EXPECT_NEAR(moved.z, 2.6f, 0.002f);
    EXPECT_FALSE(smoother.NeedsSend(memento, sent));
    EXPECT_EQ(smoother.GetAccumulatedMs(), 40u);
    // Far enough apart: due before the period.
    sent.SetPosition({20.0f, 2.0f, 3.0f});
    EXPECT_TRUE(smoother.NeedsSend(memento, sent));
    EXPECT_EQ(smoother.GetAccumulatedMs(), 0u);
    // The period elapsed: due whatever the distance.
    MotionMemento still;
    smoother.Extrapolate(still, 100);
    EXPECT_TRUE(smoother.NeedsSend(still, still));
    EXPECT_EQ(smoother.GetAccumulatedMs(), 0u);
}
} // namespace
} // namespace nimbral
