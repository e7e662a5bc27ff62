#pragma once

// One collision shape as the broad phase keeps it: its world box, the six places of the box's
// ends in the sorted endpoint arrays, and its flags. A proxy of a static body, or of a body
// whose island sleeps, is inactive: two inactive proxies never form an active pair. The shape
// makes its proxy when it is attached to a world; the shape and the broad phase count it.
//
// Ids are 32-bit and never repeat within one broad phase (see tSweepAndPrune), so a pair's
// 64-bit key names one pair for the broad phase's whole life.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/math/tAabb.hpp"

namespace Ekr
{
class tBody;
class tCollisionShape;
struct tSweepBucket;

class tSweepProxy : public tRefCounter
{
public:
    static constexpr u32 cFlagStatic = 1;
    static constexpr u32 cFlagSleeping = 2;
    static constexpr u32 cNoId = 0xFFFFFFFF;

    tSweepProxy(tCollisionShape* shape, tBody* body) noexcept : mShape(shape), mBody(body) {}

    tCollisionShape* fShape() const noexcept { return mShape; }
    // Two proxies of one body never form a pair.
    tBody* fBody() const noexcept { return mBody; }
    u32 fFlags() const noexcept { return mFlags; }
    bool fIsActive() const noexcept { return mFlags == 0; }
    // cNoId until the proxy is inserted.
    u32 fId() const noexcept { return mId; }
    // The box last accepted.
    const Math::tAabbf& fBox() const noexcept { return mBox; }
    bool fIsInserted() const noexcept { return mState == cInserted; }

private:
    friend class tSweepAndPrune;

    enum tState : u8
    {
        cFresh,
        // Its box was refused at insertion: it is inserted when it is given a box that can be.
        cRefused,
        cInserted,
        cRemoved,
    };

    tCollisionShape* mShape;
    tBody* mBody;
    u32 mFlags = 0;
    u32 mId = cNoId;
    Math::tAabbf mBox{Math::tVec3f(0.f), Math::tVec3f(0.f)};
    // Minimum x, y, z, then maximum x, y, z.
    s32 mIndex[6] = {};
    tSweepBucket* mBucket[6] = {};
    // Its place in the broad phase's proxy array.
    u32 mArrayIndex = 0;
    tState mState = cFresh;
};

// A pair's key: the smaller id in the upper half, the larger in the lower.
constexpr u64 fPairKey(u32 idA, u32 idB) noexcept
{
    return idA < idB ? (u64(idA) << 32) | idB : (u64(idB) << 32) | idA;
}
} // namespace Ekr
