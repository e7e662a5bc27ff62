/*
 * Turns a stored definition's class id into behaviour. The dispatch functions look up the
 * operations table registered for the id and call one hook from it, or fall back to false or to
 * doing nothing when the table or the hook is missing. The records are plain data without virtual
 * functions, so the id in the record decides the call. The code also describes the record layouts,
 * registers the scene-reference class and converts a base record to it after checking its class.
 */
#include "engine/scene/files/tEntityDef.hpp"

#include "engine/math/MathDescriptors.hpp"
#include "engine/rtti/tClassTable.hpp"
#include "engine/rtti/tLoadInPlaceFactory.hpp"
#include "engine/scene/render/RenderableLodSwitch.hpp"
#include "engine/scene/world/tRenderableEntity.hpp"

namespace Ekr
{
namespace Rtti
{
using namespace lip;

template <>
const tClassDescriptor& tDescribe<tEntityDef>::fDescriptor()
{
    using T = tEntityDef;
    // The class id and the property block are plain members in C++, yet they are described as
    // bases, at offset 0 and at the offset of mProperties, which is 4. That is why the member list
    // below starts at mBounds.
    static constexpr tBaseDescriptor cBases[] = {
        fUndescribedBase<tSerializableBaseClass>(0, "Rtti::tSerializableBaseClass"),
        fDescribeBase<tEntityDefProperties>(static_cast<u32>(offsetof(T, mProperties)),
                                            "tEntityDefProperties"),
        {}};
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mBounds, "Math::tAabbf"),
                                                     EKR_RTTI_MEMBER(T, mObjectToLocal, "Math::tMat3f"),
                                                     EKR_RTTI_MEMBER(T, mLocalToObject, "Math::tMat3f"),
                                                     {}};
    return fBuildClassDescriptor<T>("tEntityDef", tClassIdSource::fFixed(FixedId::tEntityDef), 1, cBases,
                                    cMembers);
}

template <>
const tClassDescriptor& tDescribe<tSceneLODSettings>::fDescriptor()
{
    using T = tSceneLODSettings;
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mFadeSetting, "u32"),
                                                     EKR_RTTI_MEMBER(T, mFadeOverride, "f32"),
                                                     EKR_RTTI_MEMBER(T, mLODMediumDistanceOverride, "f32"),
                                                     EKR_RTTI_MEMBER(T, mLODFarDistanceOverride, "f32"),
                                                     {}};
    return fBuildClassDescriptor<T>("tSceneLODSettings", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<tSceneRefEntityDef>::fDescriptor()
{
    using T = tSceneRefEntityDef;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tEntityDef"), {}};
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mReferenceFile, "tResourceId"),
                                                     EKR_RTTI_MEMBER(T, mLODSettings, "tSceneLODSettings*"),
                                                     {}};
    return fBuildClassDescriptor<T>("tSceneRefEntityDef", tClassIdSource::fFixed(FixedId::tSceneRefEntityDef),
                                    1, cBases, cMembers);
}

namespace
{
struct tEntityDefRegister
{
    tEntityDefRegister() noexcept
    {
        fRegisterRecordClass(FixedId::tSceneRefEntityDef,
                             fEntityDefRecordClass<tSceneRefEntityDef>(fSceneRefEntityDefOps()));
        fRegisterRecordFactory<tSceneRefEntityDef>();
    }
} const cEntityDefRegister;
} // namespace
} // namespace Rtti

const Rtti::tClassDescriptor& tEntityDefOps::fFamily()
{
    return Rtti::fDescriptorOf<lip::tEntityDef>();
}

const tEntityDefOps* fEntityDefOps(const lip::tEntityDef& def) noexcept
{
    // Can be null, so callers test the result before they use it.
    return Rtti::fFamilyOps<tEntityDefOps>(def.mClassId);
}

bool fHasReferencedBounds(const lip::tEntityDef& def)
{
    const tEntityDefOps* ops = fEntityDefOps(def);
    // The tests run left to right, so the hook is called just when both the table and the pointer
    // exist; otherwise the result is false.
    return ops != nullptr && ops->mHasReferencedBounds != nullptr && ops->mHasReferencedBounds(def);
}

bool fUpdateReferencedBounds(lip::tEntityDef& def)
{
    const tEntityDefOps* ops = fEntityDefOps(def);
    // False can mean that the class has no such hook or that the hook itself reported no update.
    return ops != nullptr && ops->mUpdateReferencedBounds != nullptr && ops->mUpdateReferencedBounds(def);
}

void fCreateDeviceResources(lip::tEntityDef& def)
{
    if (const tEntityDefOps* ops = fEntityDefOps(def);
        ops != nullptr && ops->mCreateDeviceResources != nullptr)
    {
        ops->mCreateDeviceResources(def);
    }
}

void fReleaseDeviceResources(lip::tEntityDef& def)
{
    if (const tEntityDefOps* ops = fEntityDefOps(def);
        ops != nullptr && ops->mReleaseDeviceResources != nullptr)
    {
        ops->mReleaseDeviceResources(def);
    }
}

void fSpawn(const lip::tEntityDef& def, const tSpawnRequest& request)
{
    if (const tEntityDefOps* ops = fEntityDefOps(def); ops != nullptr && ops->mSpawn != nullptr)
    {
        ops->mSpawn(def, request);
    }
}

void fCollectResources(const lip::tEntityDef& def, tResourcePtrArray& out)
{
    if (const tEntityDefOps* ops = fEntityDefOps(def); ops != nullptr && ops->mCollectResources != nullptr)
    {
        ops->mCollectResources(def, out);
    }
}

void fRefreshRenderBatch(const lip::tEntityDef& def, tEntity& entity, f32 lod, bool first, bool second)
{
    if (const tEntityDefOps* ops = fEntityDefOps(def); ops != nullptr && ops->mRefreshRenderBatch != nullptr)
    {
        ops->mRefreshRenderBatch(def, entity, lod, first, second);
    }
}

bool fHasGeometry(const lip::tEntityDef& def)
{
    const tEntityDefOps* ops = fEntityDefOps(def);
    return ops != nullptr && ops->mHasGeometry != nullptr && ops->mHasGeometry(def);
}

void fPrepareRenderable(const lip::tEntityDef& def, Gfx::tRenderableEntity& entity)
{
    // With the switch on, no batch is set here: the flag leaves the choice of level to the entity.
    if (fRenderableLodSwitch() != 0)
    {
        entity.fSetFlags(Gfx::tRenderableEntity::cFlagPartition40, true);
        return;
    }
    // With the switch off the entity gets its batch at once, at fraction 1.0. The flag is cleared
    // explicitly, so that one set earlier does not linger.
    entity.fSetFlags(Gfx::tRenderableEntity::cFlagPartition40, false);
    fRefreshRenderBatch(def, entity, 1.0f, true, true);
}

const lip::tSceneRefEntityDef* fAsSceneRefEntityDef(const lip::tEntityDef& def) noexcept
{
    // The class is checked through the table before the cast. An unknown id, a record class
    // without a descriptor function and a class that is not a scene reference all give null.
    const Rtti::tRecordClass* record = Rtti::fFindRecordClass(def.mClassId);
    if (record == nullptr || record->mDescribe == nullptr ||
        !record->mDescribe().fIsA(Rtti::fDescriptorOf<lip::tSceneRefEntityDef>()))
    {
        return nullptr;
    }
    // The cast holds because the base record is the first member of the scene-reference record, so
    // both start at the same address.
    return reinterpret_cast<const lip::tSceneRefEntityDef*>(&def);
}
} // namespace Ekr
