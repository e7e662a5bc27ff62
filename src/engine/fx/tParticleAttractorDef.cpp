/*
 * Describes the two stored attractor records to the run-time type system and makes their
 * definitions spawnable. Registration ties the fixed class id to a table of operations whose one
 * entry is the spawn function, which builds the live entity from the stored record.
 */
#include "engine/fx/tParticleAttractorDef.hpp"

#include "engine/fx/EffectSpawn.hpp"
#include "engine/fx/tParticleAttractor.hpp"
#include "engine/rtti/tLoadInPlaceFactory.hpp"

namespace Ekr::Rtti
{
using namespace lip;

template <>
const tClassDescriptor& tDescribe<tBinaryAttractorData>::fDescriptor()
{
    using T = tBinaryAttractorData;
    // A record without a base still gives the one empty entry that closes the other lists.
    static constexpr tBaseDescriptor cBases[] = {{}};
    // The entries name the struct's fields, padding included, with their stored types; a change to
    // the struct has to be made here too.
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mType, "tEnum<tForceType,u8>"),
        EKR_RTTI_MEMBER(T, mPad, "tFixedArray<u8,3>"),
        EKR_RTTI_MEMBER(T, mParticleMustBeInRadius, "b32"),
        EKR_RTTI_MEMBER(T, mAffectParticlesDirection, "b32"),
        EKR_RTTI_MEMBER(T, mId, "u32"),
        EKR_RTTI_MEMBER(T, mGraphs, "tDynamicArray<tLoadInPlacePtrWrapper<tBinaryGraph> >"),
        EKR_RTTI_MEMBER(T, mFlags, "u32"),
        {}};
    return fBuildClassDescriptor<T>("tBinaryAttractorData", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<tParticleAttractorDef>::fDescriptor()
{
    using T = tParticleAttractorDef;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tEntityDef"), {}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mBinaryData, "tBinaryAttractorData"),
        EKR_RTTI_MEMBER(T, mType, "tEnum<tForceType,u8>"),
        EKR_RTTI_MEMBER(T, mPad, "tFixedArray<u8,3>"),
        EKR_RTTI_MEMBER(T, mId, "u32"),
        EKR_RTTI_MEMBER(T, mParticleMustBeInRadius, "b32"),
        EKR_RTTI_MEMBER(T, mAffectParticlesDirection, "b32"),
        EKR_RTTI_MEMBER(T, mAttractorName, "tLoadInPlaceStringPtr*"),
        EKR_RTTI_MEMBER(T, mFlags, "u32"),
        {}};
    return fBuildClassDescriptor<T>(
        "tParticleAttractorDef", tClassIdSource::fFixed(FixedId::tParticleAttractorDef), 1, cBases, cMembers);
}

namespace
{
// A request without a parent creates nothing. The cast holds because the tEntityDef is the first
// member of tParticleAttractorDef and this function is registered for that class alone.
void fParticleAttractorSpawn(const tEntityDef& def, const tSpawnRequest& request)
{
    if (request.mParent != nullptr)
    {
        Effects::fAttachSpawned(
            def, request,
            *new Effects::tParticleAttractor(reinterpret_cast<const tParticleAttractorDef&>(def)));
    }
}

// An attractor moves particles and draws nothing: it takes no part in its effect's bounds.
constexpr tEntityDefOps cParticleAttractorDefOps{nullptr, nullptr, nullptr, nullptr,
                                                 &fParticleAttractorSpawn};

} // namespace
} // namespace Ekr::Rtti

namespace Ekr
{
// The id given here has to be the one the descriptor of tParticleAttractorDef carries, or the
// operations and the description would belong to different classes.
void fRegisterParticleAttractorDef() noexcept
{
    Rtti::fRegisterRecordClass(
        Rtti::FixedId::tParticleAttractorDef,
        fEntityDefRecordClass<lip::tParticleAttractorDef>(&Rtti::cParticleAttractorDefOps));
    Rtti::fRegisterRecordFactory<lip::tParticleAttractorDef>();
}
} // namespace Ekr
