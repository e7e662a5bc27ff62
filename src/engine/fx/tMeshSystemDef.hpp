#pragma once

// The stored definition of one mesh particle system of an effect file: its flags, emitter
// shape, nine graphs and ignored attractors, its name and the mesh every particle draws.

#include "engine/fx/tBinaryGraph.hpp"
#include "engine/scene/files/tEntityDef.hpp"

namespace Ekr::lip
{
struct tBinaryFxMeshSystemData
{
    // "Burst Emit", "Collide With Ground", "Random Orientation" from bit 0.
    u32 mSystemFlags;
    u8 mEmitterType;
    FixedArray<u8, 3> mPad;
    // "Spawn Rate", "Spawn Size", "Spawn Velocity", "Emitter Scale", "Mesh Life", "Mesh Scale",
    // "Mesh Velocity", "Mesh Spin", "Mesh Tint".
    Array<Ptr<tBinaryGraph>> mGraphs;
    Array<u32> mAttractorIgnoreIds;
};

struct tMeshSystemDef
{
    tEntityDef base;
    Ptr<tBinaryFxMeshSystemData> mBinaryData;
    Ptr<tLoadInPlaceStringPtr> mFxMeshSystemName;
    // Carried, not read.
    Ptr<tLoadInPlaceStringPtr> mParticleSystemToSyncWith;
    // The mesh's source path.
    Ptr<tLoadInPlaceStringPtr> mMeshResourceFile;
};

static_assert(sizeof(tBinaryFxMeshSystemData) == 24 && alignof(tBinaryFxMeshSystemData) == 4);
static_assert(offsetof(tBinaryFxMeshSystemData, mEmitterType) == 4 &&
              offsetof(tBinaryFxMeshSystemData, mGraphs) == 8 &&
              offsetof(tBinaryFxMeshSystemData, mAttractorIgnoreIds) == 16);
static_assert(sizeof(tMeshSystemDef) == Rtti::FixedSize::tMeshSystemDef && alignof(tMeshSystemDef) == 4);
static_assert(offsetof(tMeshSystemDef, mBinaryData) == 176 &&
              offsetof(tMeshSystemDef, mFxMeshSystemName) == 180 &&
              offsetof(tMeshSystemDef, mParticleSystemToSyncWith) == 184 &&
              offsetof(tMeshSystemDef, mMeshResourceFile) == 188);
} // namespace Ekr::lip

EKR_RTTI_DECLARE(Ekr::lip::tBinaryFxMeshSystemData)
EKR_RTTI_DECLARE(Ekr::lip::tMeshSystemDef)

namespace Ekr
{
// Adds the class to the class table (start-up; again does nothing).
void fRegisterMeshSystemDef() noexcept;
} // namespace Ekr
