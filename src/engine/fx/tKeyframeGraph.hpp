#pragma once

// The editable key-frame graph of effects: keys of one to four channels at times 0 .. 1, a
// random offset range for the whole graph and a hold-last switch, baked into a table of 128
// evenly spaced samples (2 for a single key) with a random range per sample. Game code builds
// such graphs key by key and samples them; the effect compiler stores the baked table as a
// binary graph (tBinaryGraph::fBuildFrom reads the table as its keys, sample i at i / (n - 1)).

#include "engine/fx/tSourceGraph.hpp"
#include "engine/math/tRandomTable.hpp"
#include "engine/rtti/tClassId.hpp"

#include <vector>

namespace Ekr::Effects
{
class tKeyframeGraph final : public tSourceGraph
{
public:
    static constexpr u32 cTableSize = 128;
    // The class ids of the four kinds, one per value width; their stored form is 68 bytes.
    static constexpr Rtti::tClassId cF32ClassId = 0x620461DF;
    static constexpr Rtti::tClassId cV2ClassId = 0x84C4036F;
    static constexpr Rtti::tClassId cV3ClassId = 0x3CEBB8DF;
    static constexpr Rtti::tClassId cV4ClassId = 0x75ADADCD;
    static constexpr u32 cStoredSize = 68;

    struct tKey
    {
        f32 mTime = 0.0f;
        Math::tVec4f mValue{0.0f, 0.0f, 0.0f, 0.0f};
    };

    // One of the four float types.
    explicit tKeyframeGraph(tGraphValueType type) noexcept;

    // The class id of the graph's kind (one per value width; 0 for a type no kind has).
    static constexpr Rtti::tClassId fClassIdOf(tGraphValueType type) noexcept
    {
        switch (type)
        {
            case tGraphValueType::cF32:
                return cF32ClassId;
            case tGraphValueType::cVec2:
                return cV2ClassId;
            case tGraphValueType::cVec3:
                return cV3ClassId;
            case tGraphValueType::cVec4:
                return cV4ClassId;
            case tGraphValueType::cU32:
                break;
        }
        return 0;
    }
    Rtti::tClassId fClassId() const noexcept { return fClassIdOf(mType); }

    // Appends the key, orders the keys by time (keys of equal time keep their order) and bakes.
    // A key equal to one the graph holds (same time, same value) replaces it: a key added twice
    // is held once.
    void fAddKey(const tKey& key);
    void fClear() noexcept { mKeys.clear(); }
    const std::vector<tKey>& fKeys() const noexcept { return mKeys; }
    void fSetRandomRange(f32 minimum, f32 maximum) noexcept;
    void fSetHoldLast(bool holdLast) noexcept { mHoldLast = holdLast; }
    // Builds the sample and random tables from the keys.
    void fBake();

    // The value at t (clamped to 0 .. 1). With a cursor and the random switch each channel gains
    // its own draw between the lower bound of its sample and the upper bound of the next one.
    Math::tVec4f fSample(tRandomTable* random, f32 t) const noexcept;

    // The t in 0 .. 1 at which a graph rising with t reaches the target in its first channel, by
    // bisection: the target is lowered by 1e-5, then halved until the interval is below 1e-5;
    // the lower end of that interval. A target below the graph's start gives 0.
    f32 fInvert(f32 target) const noexcept;

    const std::vector<Math::tVec4f>& fValues() const noexcept { return mValues; }
    const std::vector<Math::tVec2f>& fRandomTable() const noexcept { return mRandom; }
    bool fBaked() const noexcept { return mBaked; }

    // The baked table as a source: one key per sample.
    tGraphValueType fValueType() const override { return mType; }
    u32 fKeyCount() const override { return static_cast<u32>(mValues.size()); }
    Math::tVec2f fKeyRandomRange(u32 index) const override { return mRandom[index]; }
    u16 fUseLerp() const override { return mUseLerp ? 1 : 0; }
    u16 fUseRandom() const override { return mUseRandom ? 1 : 0; }
    // The sample nearest to t of the n samples at i / (n - 1).
    Math::tVec4f fValueAt(f32 t) const override;

private:
    tGraphValueType mType;
    std::vector<tKey> mKeys;
    std::vector<Math::tVec4f> mValues;
    std::vector<Math::tVec2f> mRandom;
    f32 mRandomMin = 0.0f;
    f32 mRandomMax = 0.0f;
    bool mUseLerp = false;
    bool mUseRandom = false;
    bool mHoldLast = false;
    bool mBaked = false;
};
} // namespace Ekr::Effects
