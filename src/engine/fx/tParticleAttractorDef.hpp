#pragma once

// The stored definition of one particle attractor of an effect file: the data the attractor
// entity copies (its force law, radius rule, id and six graphs: mass, scale, gravity,
// position, particle colour and particle size) and the name scripts switch it by.

#include "engine/fx/tBinaryGraph.hpp"
#include "engine/scene/files/tEntityDef.hpp"

namespace Ekr::lip
{
struct tBinaryAttractorData
{
    // 0 attract, 1 repel, 2 constant force along -Y, 3 plane.
    u8 mType;
    FixedArray<u8, 3> mPad;
    u32 mParticleMustBeInRadius;
    u32 mAffectParticlesDirection;
    u32 mId;
    Array<Ptr<tBinaryGraph>> mGraphs;
    u32 mFlags;
};

struct tParticleAttractorDef
{
    tEntityDef base;
    tBinaryAttractorData mBinaryData;
    // Copies of the data's fields, carried but not read.
    u8 mType;
    FixedArray<u8, 3> mPad;
    u32 mId;
    u32 mParticleMustBeInRadius;
    u32 mAffectParticlesDirection;
    Ptr<tLoadInPlaceStringPtr> mAttractorName;
    u32 mFlags;
};

static_assert(sizeof(tBinaryAttractorData) == 28 && alignof(tBinaryAttractorData) == 4);
static_assert(offsetof(tBinaryAttractorData, mParticleMustBeInRadius) == 4 &&
              offsetof(tBinaryAttractorData, mId) == 12 && offsetof(tBinaryAttractorData, mGraphs) == 16 &&
              offsetof(tBinaryAttractorData, mFlags) == 24);
static_assert(sizeof(tParticleAttractorDef) == Rtti::FixedSize::tParticleAttractorDef &&
              alignof(tParticleAttractorDef) == 4);
static_assert(offsetof(tParticleAttractorDef, mBinaryData) == 176 &&
              offsetof(tParticleAttractorDef, mType) == 204 && offsetof(tParticleAttractorDef, mId) == 208 &&
              offsetof(tParticleAttractorDef, mParticleMustBeInRadius) == 212 &&
              offsetof(tParticleAttractorDef, mAffectParticlesDirection) == 216 &&
              offsetof(tParticleAttractorDef, mAttractorName) == 220 &&
              offsetof(tParticleAttractorDef, mFlags) == 224);
} // namespace Ekr::lip

EKR_RTTI_DECLARE(Ekr::lip::tBinaryAttractorData)
EKR_RTTI_DECLARE(Ekr::lip::tParticleAttractorDef)

namespace Ekr
{
// Adds the class to the class table (start-up; again does nothing).
void fRegisterParticleAttractorDef() noexcept;
} // namespace Ekr
