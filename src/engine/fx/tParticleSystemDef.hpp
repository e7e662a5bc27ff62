#pragma once

// The stored definition of one particle system of an effect file: its name, its mesh, the
// graphs that drive emission, each particle and mesh particles, and how it sorts and draws.
// The particle system entity it spawns reads it; until that entity exists the definition
// loads, grows its effect's bounds and spawns nothing.

#include "engine/fx/tBinaryGraph.hpp"
#include "engine/gfx/materials/MaterialRecords.hpp"
#include "engine/scene/files/tEntityDef.hpp"

namespace Ekr::lip
{
struct tBinaryParticleSystemState
{
    // "Spawn Rate", "Spawn Spin", "Spawn Energy", "Spawn Size", "Translation", "Emitter Rotation",
    // "Emitter Scale", "Particle Lifetime".
    Array<Ptr<tBinaryGraph>> mEmissionGraphs;
    // "Particle Size", "Particle Spin", "Particle Energy", "Particle Color", "Emitter Cutout".
    Array<Ptr<tBinaryGraph>> mPerParticleGraphs;
    // "Mesh Initial Axis", "Mesh Axis Delta".
    Array<Ptr<tBinaryGraph>> mMeshGraphs;
    Array<u32> mAttractorIgnoreIds;
    u32 mSystemFlags;
};

struct tParticleSystemDef
{
    tEntityDef base;
    Ptr<tLoadInPlaceStringPtr> mParticleSystemName;
    Ptr<tLoadInPlaceResourcePtr> mMeshResource;
    tBinaryParticleSystemState mState;
    u32 mLocalSpace;
    f32 mCameraDepthOffset;
    f32 mUpdateSpeedMultiplier;
    f32 mLodFactor;
    f32 mGhostParticleFrequency;
    f32 mGhostParticleLifetime;
    Array<u32> mAttractorIgnoreIds;
    u32 mSystemFlags;
    u8 mEmitterType;
    // 2 oldest first, 3 youngest first, 4 most opaque first, anything else unsorted.
    u8 mSortMode;
    u8 mPad0;
    u8 mPad1;
    // The render state the particles draw with, as the renderer stores it.
    FixedArray<u32, 2> mRenderState;
    // The particles' material (any stored material kind; null: none, the particles then draw
    // only with a material given in code).
    Ptr<tMaterial> mMaterial;
};

static_assert(sizeof(tBinaryParticleSystemState) == 36 && alignof(tBinaryParticleSystemState) == 4);
static_assert(offsetof(tBinaryParticleSystemState, mPerParticleGraphs) == 8 &&
              offsetof(tBinaryParticleSystemState, mMeshGraphs) == 16 &&
              offsetof(tBinaryParticleSystemState, mAttractorIgnoreIds) == 24 &&
              offsetof(tBinaryParticleSystemState, mSystemFlags) == 32);
static_assert(sizeof(tParticleSystemDef) == Rtti::FixedSize::tParticleSystemDef &&
              alignof(tParticleSystemDef) == 4);
static_assert(offsetof(tParticleSystemDef, mParticleSystemName) == 176 &&
              offsetof(tParticleSystemDef, mMeshResource) == 180 &&
              offsetof(tParticleSystemDef, mState) == 184 &&
              offsetof(tParticleSystemDef, mLocalSpace) == 220 &&
              offsetof(tParticleSystemDef, mCameraDepthOffset) == 224 &&
              offsetof(tParticleSystemDef, mUpdateSpeedMultiplier) == 228 &&
              offsetof(tParticleSystemDef, mLodFactor) == 232 &&
              offsetof(tParticleSystemDef, mGhostParticleFrequency) == 236 &&
              offsetof(tParticleSystemDef, mGhostParticleLifetime) == 240 &&
              offsetof(tParticleSystemDef, mAttractorIgnoreIds) == 244 &&
              offsetof(tParticleSystemDef, mSystemFlags) == 252 &&
              offsetof(tParticleSystemDef, mEmitterType) == 256 &&
              offsetof(tParticleSystemDef, mSortMode) == 257 && offsetof(tParticleSystemDef, mPad1) == 259 &&
              offsetof(tParticleSystemDef, mRenderState) == 260 &&
              offsetof(tParticleSystemDef, mMaterial) == 268);
} // namespace Ekr::lip

EKR_RTTI_DECLARE(Ekr::lip::tBinaryParticleSystemState)
EKR_RTTI_DECLARE(Ekr::lip::tParticleSystemDef)

namespace Ekr
{
// Adds the class to the class table (start-up; again does nothing).
void fRegisterParticleSystemDef() noexcept;
} // namespace Ekr
