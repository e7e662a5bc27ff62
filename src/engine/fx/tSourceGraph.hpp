#pragma once

// The editable form of an effect curve, from which the compact binary graphs are built: a
// value type of one to four floats, a list of keys each carrying a random range (low, high),
// an interpolate flag and a random flag, and the curve's value at any normalised time 0 .. 1.
//
// tKeyedSourceGraph is the plain keyed curve the effect compiler and tests build graphs from:
// keys at times in 0 .. 1, straight lines between them, the first key's value before it and
// the last key's after it.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/math/tVector.hpp"

#include <vector>

namespace Ekr::Effects
{
// The value types a source graph may report; only the four float types have binary graphs.
enum class tGraphValueType : u32
{
    cF32 = 0,
    cVec2 = 1,
    cVec3 = 2,
    cVec4 = 3,
    cU32 = 4,
};

// The number of float channels of a value type; 0 for a type without a binary graph.
constexpr u32 fGraphChannels(tGraphValueType type) noexcept
{
    switch (type)
    {
        case tGraphValueType::cF32:
            return 1;
        case tGraphValueType::cVec2:
            return 2;
        case tGraphValueType::cVec3:
            return 3;
        case tGraphValueType::cVec4:
            return 4;
        default:
            return 0;
    }
}

class tSourceGraph : public tRefCounter
{
public:
    virtual tGraphValueType fValueType() const = 0;
    virtual u32 fKeyCount() const = 0;
    // The random range of key `index` (x low, y high); the caller keeps the index in range.
    virtual Math::tVec2f fKeyRandomRange(u32 index) const = 0;
    virtual u16 fUseLerp() const = 0;
    virtual u16 fUseRandom() const = 0;
    // The value at normalised time t; channels past the value type's are 0.
    virtual Math::tVec4f fValueAt(f32 t) const = 0;
};

class tKeyedSourceGraph final : public tSourceGraph
{
public:
    struct tKey
    {
        f32 mTime = 0.0f;
        Math::tVec4f mValue{0.0f, 0.0f, 0.0f, 0.0f};
        Math::tVec2f mRandomRange{0.0f, 0.0f};
    };

    tKeyedSourceGraph(tGraphValueType type, std::vector<tKey> keys, bool useLerp, bool useRandom);

    tGraphValueType fValueType() const override { return mType; }
    u32 fKeyCount() const override { return static_cast<u32>(mKeys.size()); }
    Math::tVec2f fKeyRandomRange(u32 index) const override { return mKeys[index].mRandomRange; }
    u16 fUseLerp() const override { return mUseLerp; }
    u16 fUseRandom() const override { return mUseRandom; }
    Math::tVec4f fValueAt(f32 t) const override;

private:
    tGraphValueType mType;
    // In order of time.
    std::vector<tKey> mKeys;
    u16 mUseLerp;
    u16 mUseRandom;
};
} // namespace Ekr::Effects
