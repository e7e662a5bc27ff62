#pragma once

// The motion memento, a moving object's quantised position and velocity as peers exchange it, and
// the float triple it is made of. Data containers that one thread at a time uses.

#include "nimbral/motion/QuantisedFloatMember.hpp"

namespace nimbral
{
// A float triple, x then y then z.
struct Float3
{
    F32 x = 0.0f;
    F32 y = 0.0f;
    F32 z = 0.0f;

    Float3 operator+(const Float3& o) const noexcept { return {x + o.x, y + o.y, z + o.z}; }
    Float3 operator-(const Float3& o) const noexcept { return {x - o.x, y - o.y, z - o.z}; }
    Float3 operator*(F32 s) const noexcept { return {x * s, y * s, z * s}; }
    // Multiplies by the reciprocal of the divisor.
    Float3 operator/(F32 d) const noexcept { return *this * (1.0f / d); }
    // this := this + q × s.
    Float3& AddScaled(const Float3& q, F32 s) noexcept
    {
        x += q.x * s;
        y += q.y * s;
        z += q.z * s;
        return *this;
    }
    F32 Length() const noexcept;
    static Float3 Zero() noexcept { return {}; }
};

F32 Distance(const Float3& a, const Float3& b) noexcept;

// Position and velocity (position units per second) of a moving object, each component quantised.
class MotionMemento : public DataContainer
{
public:
    NIMBRAL_DYNAMIC_TYPE(MotionMemento, "nimbral::MotionMemento", DataContainer)

    static constexpr U32 DEFAULT_BITS = 20;

    explicit MotionMemento(U32 bitCount = DEFAULT_BITS) noexcept
        : mPosition{{this, bitCount}, {this, bitCount}, {this, bitCount}}, mVelocity{{this, bitCount},
                                                                                     {this, bitCount},
                                                                                     {this, bitCount}}
    {
    }
    MotionMemento& operator=(const MotionMemento& other) noexcept;

    void Accept(DataVisitor& visitor) noexcept override;
    void AssignFrom(const DataContainer& other) noexcept override { AssignDataContainer(*this, other); }

    Float3 GetPosition() const noexcept { return Get(mPosition); }
    Float3 GetVelocity() const noexcept { return Get(mVelocity); }
    // Sets x, y, z in turn: only components that change by 0.001 or more touch the memento.
    void SetPosition(const Float3& position) noexcept { Set(mPosition, position); }
    void SetVelocity(const Float3& velocity) noexcept { Set(mVelocity, velocity); }

private:
    static Float3 Get(const QuantisedFloatMember (&members)[3]) noexcept
    {
        return {members[0].Get(), members[1].Get(), members[2].Get()};
    }
    static void Set(QuantisedFloatMember (&members)[3], const Float3& value) noexcept
    {
        members[0].Set(value.x);
        members[1].Set(value.y);
        members[2].Set(value.z);
    }

    QuantisedFloatMember mPosition[3];
    QuantisedFloatMember mVelocity[3];
};
} // namespace nimbral
