/*
 * Describes the stored mesh system records to the class system and makes them spawnable. The two
 * descriptors list the fields by name and type, and the operations table supplies the spawn and
 * geometry hooks. fRegisterMeshSystemDef ties table and factory to the fixed class id, after which
 * a definition spawns a tFxMeshSystem below the request's parent.
 */
#include "engine/fx/tMeshSystemDef.hpp"

#include "engine/fx/EffectSpawn.hpp"
#include "engine/fx/tFxMeshSystem.hpp"
#include "engine/rtti/tLoadInPlaceFactory.hpp"

namespace Ekr::Rtti
{
using namespace lip;

template <>
const tClassDescriptor& tDescribe<tBinaryFxMeshSystemData>::fDescriptor()
{
    using T = tBinaryFxMeshSystemData;
    static constexpr tBaseDescriptor cBases[] = {{}};
    // The padding is listed too, so the members account for all 24 bytes: 4 + 1 + 3 + 8 + 8.
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mSystemFlags, "u32"),
        EKR_RTTI_MEMBER(T, mEmitterType, "tEnum<tEmitterType,u8>"),
        EKR_RTTI_MEMBER(T, mPad, "tFixedArray<u8,3>"),
        EKR_RTTI_MEMBER(T, mGraphs, "tDynamicArray<tLoadInPlacePtrWrapper<tBinaryGraph> >"),
        EKR_RTTI_MEMBER(T, mAttractorIgnoreIds, "tDynamicArray<u32>"),
        {}};
    return fBuildClassDescriptor<T>("tBinaryFxMeshSystemData", tClassIdSource::fRunTime(), 0, cBases,
                                    cMembers);
}

template <>
const tClassDescriptor& tDescribe<tMeshSystemDef>::fDescriptor()
{
    using T = tMeshSystemDef;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tEntityDef"), {}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mBinaryData, "tLoadInPlacePtrWrapper<tBinaryFxMeshSystemData>"),
        EKR_RTTI_MEMBER(T, mFxMeshSystemName, "tLoadInPlaceStringPtr*"),
        EKR_RTTI_MEMBER(T, mParticleSystemToSyncWith, "tLoadInPlaceStringPtr*"),
        EKR_RTTI_MEMBER(T, mMeshResourceFile, "tLoadInPlaceStringPtr*"),
        {}};
    // This class has a fixed id, the same one fRegisterMeshSystemDef registers under, while the
    // data record above takes a run-time id.
    return fBuildClassDescriptor<T>("tMeshSystemDef", tClassIdSource::fFixed(FixedId::tMeshSystemDef), 1,
                                    cBases, cMembers);
}

namespace
{
// Answers yes without looking at the definition, even if it names no mesh.
bool fMeshSystemHasGeometry(const tEntityDef&)
{
    return true;
}

void fMeshSystemSpawn(const tEntityDef& def, const tSpawnRequest& request)
{
    // Without a parent there is nothing to attach to, so no system is made.
    if (request.mParent != nullptr)
    {
        // The cast holds because the tEntityDef is the first member of tMeshSystemDef, and this
        // hook is registered for that class alone.
        Effects::fAttachSpawned(def, request,
                                *new Effects::tFxMeshSystem(reinterpret_cast<const tMeshSystemDef&>(def)));
    }
}

// The entries go by position, so a hook must stay in its slot when the table changes.
constexpr tEntityDefOps cMeshSystemDefOps{nullptr,           nullptr, nullptr, nullptr,
                                          &fMeshSystemSpawn, nullptr, nullptr, &fMeshSystemHasGeometry};

} // namespace
} // namespace Ekr::Rtti

namespace Ekr
{
void fRegisterMeshSystemDef() noexcept
{
    Rtti::fRegisterRecordClass(Rtti::FixedId::tMeshSystemDef,
                               fEntityDefRecordClass<lip::tMeshSystemDef>(&Rtti::cMeshSystemDefOps));
    Rtti::fRegisterRecordFactory<lip::tMeshSystemDef>();
}
} // namespace Ekr
