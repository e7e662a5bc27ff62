#include "engine/fx/tEffectRefEntityDef.hpp"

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
// Placing the effect system is the effect runtime's; until then the placement loads and
// spawns nothing.
constexpr tEntityDefOps cEffectRefEntityDefOps{};
} // namespace
} // namespace Ekr::Rtti

namespace Ekr
{
void fRegisterEffectRefEntityDef() noexcept
{
    Rtti::fRegisterRecordClass(
        Rtti::FixedId::tEffectRefEntityDef,
        fEntityDefRecordClass<lip::tEffectRefEntityDef>(&Rtti::cEffectRefEntityDefOps));
}
} // namespace Ekr
