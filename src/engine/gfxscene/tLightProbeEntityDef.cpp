/*
 * Describes the stored light probe and its harmonic factors to the reflection system, and
 * registers the probe's record class. The two descriptors name the bases and members of each type;
 * the registration ties the probe's fixed id to the default entity operations. A static object
 * runs the registration during static initialisation, and later calls pass through a once flag
 * without effect.
 */
#include "engine/gfxscene/tLightProbeEntityDef.hpp"

#include "engine/math/MathDescriptors.hpp"
#include "engine/rtti/tClassTable.hpp"

#include <mutex>

namespace Ekr
{
namespace Rtti
{
template <>
const tClassDescriptor& tDescribe<lip::tSphericalHarmonics>::fDescriptor()
{
    using T = lip::tSphericalHarmonics;
    // Each table ends in an empty entry; a type without bases has that entry alone.
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_FIXED_ARRAY_MEMBER(T, mFactors, "tFixedArray<Math::tVec4f,cFactorCount>"), {}};
    return fBuildClassDescriptor<T>("Gfx::tSphericalHarmonics", tClassIdSource::fRunTime(), 0, cBases,
                                    cMembers);
}

template <>
const tClassDescriptor& tDescribe<lip::tLightProbeEntityDef>::fDescriptor()
{
    using T = lip::tLightProbeEntityDef;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tEntityDef"), {}};
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mHarmonics, "Gfx::tSphericalHarmonics"),
                                                     {}};
    // The fixed id here is the one fRegisterLightProbeEntityDef registers under, so both must
    // change together.
    return fBuildClassDescriptor<T>("tLightProbeEntityDef",
                                    tClassIdSource::fFixed(FixedId::tLightProbeEntityDef), 1, cBases, cMembers);
}

namespace
{
// A probe spawns nothing: the default operations of the family serve it.
constexpr tEntityDefOps cLightProbeEntityDefOps{};

struct tLightProbeRegister
{
    tLightProbeRegister() noexcept { fRegisterLightProbeEntityDef(); }
} const cLightProbeRegister;
} // namespace
} // namespace Rtti

void fRegisterLightProbeEntityDef() noexcept
{
    static std::once_flag once;
    // Callers that arrive during the first registration wait until it has finished.
    std::call_once(once, [] {
        Rtti::fRegisterRecordClass(Rtti::FixedId::tLightProbeEntityDef,
                                   fEntityDefRecordClass<lip::tLightProbeEntityDef>(&Rtti::cLightProbeEntityDefOps));
    });
}
} // namespace Ekr
