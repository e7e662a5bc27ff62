#include "engine/fx/tAnimatedLightDef.hpp"

#include "engine/fx/EffectSpawn.hpp"
#include "engine/fx/tFxAnimatedLight.hpp"
#include "engine/rtti/tLoadInPlaceFactory.hpp"

namespace Ekr::Rtti
{
using namespace lip;

template <>
const tClassDescriptor& tDescribe<tBinaryAnimatedLightData>::fDescriptor()
{
    using T = tBinaryAnimatedLightData;
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mGraphs, "tDynamicArray<tLoadInPlacePtrWrapper<tBinaryGraph> >"),
        EKR_RTTI_MEMBER(T, mFlags, "u32"),
        {}};
    return fBuildClassDescriptor<T>("tBinaryAnimatedLightData", tClassIdSource::fRunTime(), 0, cBases,
                                    cMembers);
}

template <>
const tClassDescriptor& tDescribe<tAnimatedLightDef>::fDescriptor()
{
    using T = tAnimatedLightDef;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "Gfx::tLightEntityDef"), {}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mBinaryData, "tBinaryAnimatedLightData"), {}};
    return fBuildClassDescriptor<T>("tAnimatedLightDef", tClassIdSource::fFixed(FixedId::tAnimatedLightDef),
                                    1, cBases, cMembers);
}

namespace
{
// A light's reach is part of what the effect shows.
bool fAnimatedLightHasGeometry(const tEntityDef&)
{
    return true;
}

void fAnimatedLightSpawn(const tEntityDef& def, const tSpawnRequest& request)
{
    if (request.mParent == nullptr)
    {
        return;
    }
    const auto& lightDef = reinterpret_cast<const tAnimatedLightDef&>(def);
    auto* light = new Effects::tFxAnimatedLight(lightDef);
    light->fSetCastsShadowsByte(lightDef.base.mCastsShadows);
    light->fSetShadowIntensity(lightDef.base.mShadowIntensity);
    Effects::fAttachSpawned(def, request, *light);
}

constexpr tEntityDefOps cAnimatedLightDefOps{
    nullptr, nullptr, nullptr, nullptr, &fAnimatedLightSpawn, nullptr, nullptr, &fAnimatedLightHasGeometry};

} // namespace
} // namespace Ekr::Rtti

namespace Ekr
{
void fRegisterAnimatedLightDef() noexcept
{
    Rtti::fRegisterRecordClass(Rtti::FixedId::tAnimatedLightDef,
                               fEntityDefRecordClass<lip::tAnimatedLightDef>(&Rtti::cAnimatedLightDefOps));
    Rtti::fRegisterRecordFactory<lip::tAnimatedLightDef>();
}
} // namespace Ekr
