#include "engine/fx/tParticleSystemDef.hpp"

#include "engine/fx/EffectSpawn.hpp"
#include "engine/fx/tParticleSystem.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/rtti/tLoadInPlaceFactory.hpp"

namespace Ekr::Rtti
{
using namespace lip;

template <>
const tClassDescriptor& tDescribe<tBinaryParticleSystemState>::fDescriptor()
{
    using T = tBinaryParticleSystemState;
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mEmissionGraphs, "tDynamicArray<tLoadInPlacePtrWrapper<tBinaryGraph> >"),
        EKR_RTTI_MEMBER(T, mPerParticleGraphs, "tDynamicArray<tLoadInPlacePtrWrapper<tBinaryGraph> >"),
        EKR_RTTI_MEMBER(T, mMeshGraphs, "tDynamicArray<tLoadInPlacePtrWrapper<tBinaryGraph> >"),
        EKR_RTTI_MEMBER(T, mAttractorIgnoreIds, "tDynamicArray<u32>"),
        EKR_RTTI_MEMBER(T, mSystemFlags, "u32"),
        {}};
    return fBuildClassDescriptor<T>("tBinaryParticleSystemState", tClassIdSource::fRunTime(), 0, cBases,
                                    cMembers);
}

template <>
const tClassDescriptor& tDescribe<tParticleSystemDef>::fDescriptor()
{
    using T = tParticleSystemDef;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tEntityDef"), {}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mParticleSystemName, "tLoadInPlaceStringPtr*"),
        EKR_RTTI_MEMBER(T, mMeshResource, "tLoadInPlaceResourcePtr*"),
        EKR_RTTI_MEMBER(T, mState, "tBinaryParticleSystemState"),
        EKR_RTTI_MEMBER(T, mLocalSpace, "b32"),
        EKR_RTTI_MEMBER(T, mCameraDepthOffset, "f32"),
        EKR_RTTI_MEMBER(T, mUpdateSpeedMultiplier, "f32"),
        EKR_RTTI_MEMBER(T, mLodFactor, "f32"),
        EKR_RTTI_MEMBER(T, mGhostParticleFrequency, "f32"),
        EKR_RTTI_MEMBER(T, mGhostParticleLifetime, "f32"),
        EKR_RTTI_MEMBER(T, mAttractorIgnoreIds, "tDynamicArray<u32>"),
        EKR_RTTI_MEMBER(T, mSystemFlags, "u32"),
        EKR_RTTI_MEMBER(T, mEmitterType, "tEnum<tEmitterType,u8>"),
        EKR_RTTI_MEMBER(T, mSortMode, "tEnum<tParticleSortMode,u8>"),
        EKR_RTTI_MEMBER(T, mPad0, "u8"),
        EKR_RTTI_MEMBER(T, mPad1, "u8"),
        EKR_RTTI_MEMBER(T, mRenderState, "Gfx::tRenderState"),
        EKR_RTTI_MEMBER(T, mMaterial, "Gfx::tMaterial*"),
        {}};
    return fBuildClassDescriptor<T>("tParticleSystemDef", tClassIdSource::fFixed(FixedId::tParticleSystemDef),
                                    1, cBases, cMembers);
}

namespace
{
bool fParticleSystemHasGeometry(const tEntityDef&)
{
    return true;
}

void fParticleSystemSpawn(const tEntityDef& def, const tSpawnRequest& request)
{
    if (request.mParent == nullptr)
    {
        return;
    }
    const auto& systemDef = reinterpret_cast<const tParticleSystemDef&>(def);
    // The mesh the particles show, from the effect file the definition lies in.
    const tResource* mesh = Effects::fRequestSubResource(request, systemDef.mMeshResource.get());
    tResourceDepot* depot = request.mResource != nullptr ? request.mResource->fDepot() : nullptr;
    Effects::fAttachSpawned(def, request, *new Effects::tParticleSystem(systemDef, mesh, depot));
}

constexpr tEntityDefOps cParticleSystemDefOps{
    nullptr, nullptr, nullptr, nullptr, &fParticleSystemSpawn, nullptr, nullptr, &fParticleSystemHasGeometry};

} // namespace
} // namespace Ekr::Rtti

namespace Ekr
{
void fRegisterParticleSystemDef() noexcept
{
    Rtti::fRegisterRecordClass(Rtti::FixedId::tParticleSystemDef,
                               fEntityDefRecordClass<lip::tParticleSystemDef>(&Rtti::cParticleSystemDefOps));
    Rtti::fRegisterRecordFactory<lip::tParticleSystemDef>();
}
} // namespace Ekr
