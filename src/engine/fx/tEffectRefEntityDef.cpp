/*
 * Describes a stored effect placement to the type system and turns it into a running effect.
 * Registration ties the class id to a spawn handler; when such a definition is spawned, the
 * handler builds a tFxSystem from its fields, applies the state mask, pause and level-of-detail
 * settings, and attaches the system last.
 */
#include "engine/fx/tEffectRefEntityDef.hpp"

#include "engine/fx/EffectSpawn.hpp"
#include "engine/fx/tFxSystem.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/rtti/tLoadInPlaceFactory.hpp"

namespace Ekr::Rtti
{
using namespace lip;

template <>
const tClassDescriptor& tDescribe<tEffectRefEntityDef>::fDescriptor()
{
    using T = tEffectRefEntityDef;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tEntityDef"), {}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mReferenceFile, "tLoadInPlaceResourcePtr*"),
        EKR_RTTI_MEMBER(T, mLODSettings, "tSceneLODSettings*"),
        EKR_RTTI_MEMBER(T, mStartupFlags, "u32"),
        EKR_RTTI_MEMBER(T, mLoopCount, "s32"),
        EKR_RTTI_MEMBER(T, mPreLoadTime, "f32"),
        EKR_RTTI_MEMBER(T, mStateMask, "u16"),
        EKR_RTTI_MEMBER(T, mSurfaceOrientation, "u16"),
        {}};
    return fBuildClassDescriptor<T>(
        "tEffectRefEntityDef", tClassIdSource::fFixed(FixedId::tEffectRefEntityDef), 1, cBases, cMembers);
}

namespace
{
void fEffectRefSpawn(const tEntityDef& def, const tSpawnRequest& request)
{
    // With no parent to attach to, nothing is created and no resource is requested.
    if (request.mParent == nullptr)
    {
        return;
    }
    // Valid because base is the first member of tEffectRefEntityDef and this handler is registered
    // for that class alone.
    const auto& ref = reinterpret_cast<const tEffectRefEntityDef&>(def);
    // The two flag bits are tested separately: mStartupFlags of 3 turns both on, 2 only the system
    // switch.
    auto* system = new Effects::tFxSystem(
        tResourcePtr(Effects::fRequestSubResource(request, ref.mReferenceFile.get())), ref.mLoopCount,
        (ref.mStartupFlags & tEffectRefEntityDef::cStartupLocalSpace) != 0,
        (ref.mStartupFlags & tEffectRefEntityDef::cStartupSystemSwitch) != 0, ref.mPreLoadTime);
    system->fSetStateMask(ref.mStateMask);
    // State bit 0 clear: the effect waits, paused, until it is switched on.
    if ((ref.mStateMask & 1u) == 0)
    {
        system->fPause(true);
    }
    if (const lip::tSceneLODSettings* lod = ref.mLODSettings.get())
    {
        system->fSetLodSettings(*lod);
    }
    Effects::fAttachSpawned(def, request, *system);
}

constexpr tEntityDefOps cEffectRefEntityDefOps{nullptr, nullptr, nullptr, nullptr, &fEffectRefSpawn};
} // namespace
} // namespace Ekr::Rtti

namespace Ekr
{
void fRegisterEffectRefEntityDef() noexcept
{
    Rtti::fRegisterRecordClass(
        Rtti::FixedId::tEffectRefEntityDef,
        fEntityDefRecordClass<lip::tEffectRefEntityDef>(&Rtti::cEffectRefEntityDefOps));
    Rtti::fRegisterRecordFactory<lip::tEffectRefEntityDef>();
}
} // namespace Ekr
