/*
 * Describes the mini-map record, its base and its three members, and enters it in the class table
 * during static initialisation.
 */
#include "engine/scene/files/tPluginMiniMapData.hpp"

#include "engine/math/MathDescriptors.hpp"
#include "engine/rtti/tClassTable.hpp"

namespace Ekr::Rtti
{
template <>
const tClassDescriptor& tDescribe<lip::tPluginMiniMapData>::fDescriptor()
{
    using T = lip::tPluginMiniMapData;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tEntityData"), {}};
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mTexture, "tLoadInPlaceResourcePtr*"),
                                                     EKR_RTTI_MEMBER(T, mWorldOrigin, "Math::tVec2f"),
                                                     EKR_RTTI_MEMBER(T, mUnitScale, "f32"),
                                                     {}};
    return fBuildClassDescriptor<T>("tPluginMiniMapData", tClassIdSource::fFixed(FixedId::tPluginMiniMapData), 1,
                                    cBases, cMembers);
}

namespace
{
struct tPluginMiniMapDataRegister
{
    tPluginMiniMapDataRegister() noexcept
    {
        // The entry consists of the descriptor alone. Unlike the scene file's, it brings no
        // operation table, so it adds no loading or unloading steps for this record.
        fRegisterRecordClass(FixedId::tPluginMiniMapData, {&fDescriptorOf<lip::tPluginMiniMapData>});
    }
} const cPluginMiniMapDataRegister;
} // namespace
} // namespace Ekr::Rtti
