/*
 * Spawns cameras from stored definitions and lets game code make them from a bare placement and
 * angle. Registration takes effect once, whether the static object here or another caller asks
 * first. A camera made from a definition copies the field of view out of it but also keeps a
 * pointer to it, which fBindToSkeleton uses to hang the camera on a bone.
 */
#include "engine/scene/files/tCameraEntity.hpp"

#include "engine/rtti/tClassTable.hpp"
#include "engine/scene/world/tSpawnContext.hpp"

#include <mutex>

namespace Ekr
{
namespace Rtti
{
using namespace lip;

template <>
const tClassDescriptor& tDescribe<tLensProperties>::fDescriptor()
{
    using T = tLensProperties;
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mFOV, "f32"), {}};
    return fBuildClassDescriptor<T>("tLensProperties", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<tCameraEntityDef>::fDescriptor()
{
    using T = tCameraEntityDef;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tEntityDef"), {}};
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mLensProperties, "tLensProperties"),
                                                     {}};
    return fBuildClassDescriptor<T>("tCameraEntityDef", tClassIdSource::fFixed(FixedId::tCameraEntityDef), 1,
                                    cBases, cMembers);
}

namespace
{
// The camera at the definition's placement, then the steps every plain definition ends with.
void fCameraEntitySpawn(const tEntityDef& def, const tSpawnRequest& request)
{
    // A request without a parent spawns nothing, since the last step takes the parent by
    // reference.
    if (request.mParent == nullptr)
    {
        return;
    }
    const auto& cameraDef = reinterpret_cast<const tCameraEntityDef&>(def);
    const tSpawnContext none;
    const tSpawnContext combined =
        fCombine(request.mContext != nullptr ? *request.mContext : none, def.mProperties.mCreationFlags);
    // The constructor already moves the camera to its placement, so no separate move follows. The
    // counted pointer owns the camera while the property block names it, runs its scripts and
    // attaches it.
    const tRefCounterPtr<tCameraEntity> entity(new tCameraEntity(def.mObjectToLocal, cameraDef));
    def.mProperties.fApplyAndAttach(*entity, *request.mParent, combined);
}

constexpr tEntityDefOps cCameraEntityDefOps{nullptr, nullptr, nullptr, nullptr, &fCameraEntitySpawn,
                                            nullptr, nullptr, nullptr};

void fRegisterOnce() noexcept
{
    fRegisterRecordClass(FixedId::tCameraEntityDef,
                         fEntityDefRecordClass<tCameraEntityDef>(&cCameraEntityDefOps));
}

struct tCameraDefRegister
{
    tCameraDefRegister() noexcept { fRegisterCameraEntityDef(); }
} const cCameraDefRegister;
} // namespace
} // namespace Rtti

void fRegisterCameraEntityDef() noexcept
{
    // std::once_flag has a constexpr constructor, so the flag is ready even when another file's
    // static initialiser calls this first.
    static std::once_flag once;
    std::call_once(once, &Rtti::fRegisterOnce);
}

void fInitCameraEntityDef(lip::tCameraEntityDef& def) noexcept
{
    // Just the class id, the two matrices and the field of view are written. Properties and bounds
    // keep what the caller had, which is why the record must come in zeroed.
    def.base.mClassId = Rtti::FixedId::tCameraEntityDef;
    def.base.mObjectToLocal = Math::tMat3f::cIdentity;
    def.base.mLocalToObject = Math::tMat3f::cIdentity;
    def.mLensProperties.mFOV = 1.5707964f;
}

const tLogicClassToken tCameraEntity::cClassToken{"tCameraEntity"};

tCameraEntity::tCameraEntity(const Math::tMat3f& objectToWorld, f32 fieldOfView) noexcept
    : mFieldOfView(fieldOfView)
{
    fMoveToXForm(objectToWorld);
}

tCameraEntity::tCameraEntity(const Math::tMat3f& objectToWorld,
                             const lip::tCameraEntityDef& definition) noexcept
    : mDefinition(&definition), mFieldOfView(definition.mLensProperties.mFOV)
{
    fMoveToXForm(objectToWorld);
}

tLogic* tCameraEntity::fQueryDerived(const tLogicClassToken& token)
{
    return &token == &cClassToken ? this : tEntity::fQueryDerived(token);
}

tAnimatable* tCameraEntity::fBindToSkeleton(tSceneSkeleton* skeleton)
{
    // A camera built from a plain angle has a null definition and so no bone of its own to look
    // for.
    if (mDefinition != nullptr)
    {
        mDefinition->base.mProperties.fAttachToBone(*this, skeleton);
    }
    return tEntity::fBindToSkeleton(skeleton);
}
} // namespace Ekr
