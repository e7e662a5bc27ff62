/*
 * Spawns attachment points from stored definitions and lets them hang themselves on a bone later.
 * The definition class is registered with a table whose one filled hook is the spawn; that hook
 * makes and places the entity, then leaves flags, scripts and parent to the definition's property
 * block. The entity keeps the definition together with a counted scene resource, because
 * fBindToSkeleton reads the definition after the spawn has returned.
 */
#include "engine/scene/files/tAttachmentEntity.hpp"

#include "engine/resource/depot/tResource.hpp"
#include "engine/rtti/tClassTable.hpp"
#include "engine/scene/world/tSpawnContext.hpp"

namespace Ekr
{
namespace Rtti
{
using namespace lip;

template <>
const tClassDescriptor& tDescribe<tAttachmentEntityDef>::fDescriptor()
{
    using T = tAttachmentEntityDef;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tEntityDef"), {}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mStateMask, "u16"), EKR_RTTI_MEMBER(T, pad0, "u16"), {}};
    return fBuildClassDescriptor<T>(
        "tAttachmentEntityDef", tClassIdSource::fFixed(FixedId::tAttachmentEntityDef), 1, cBases, cMembers);
}

namespace
{
void fAttachmentEntitySpawn(const tEntityDef& def, const tSpawnRequest& request)
{
    // Without a parent nothing is made, since the last step below dereferences it.
    if (request.mParent == nullptr)
    {
        return;
    }
    const auto& attachmentDef = reinterpret_cast<const tAttachmentEntityDef&>(def);
    // A missing context counts as an empty one, so the definition's own creation flags then stand
    // alone.
    const tSpawnContext none;
    const tSpawnContext combined =
        fCombine(request.mContext != nullptr ? *request.mContext : none, def.mProperties.mCreationFlags);
    const tRefCounterPtr<tAttachmentEntity> entity(new tAttachmentEntity(
        tProxySpawnData{&def, tResourcePtr(request.mResource)}, attachmentDef.mStateMask));
    entity->fMoveToXForm(def.mObjectToLocal);
    def.mProperties.fApplyAndAttach(*entity, *request.mParent, combined);
}

constexpr tEntityDefOps cAttachmentEntityDefOps{nullptr, nullptr, nullptr, nullptr, &fAttachmentEntitySpawn,
                                                nullptr, nullptr, nullptr};

// The operations table is constexpr and so already set when this constructor runs during static
// initialisation.
struct tAttachmentDefRegister
{
    tAttachmentDefRegister() noexcept { fRegisterAttachmentEntityDef(); }
} const cAttachmentDefRegister;
} // namespace
} // namespace Rtti

void fRegisterAttachmentEntityDef() noexcept
{
    Rtti::fRegisterRecordClass(
        Rtti::FixedId::tAttachmentEntityDef,
        fEntityDefRecordClass<lip::tAttachmentEntityDef>(&Rtti::cAttachmentEntityDefOps));
}

const tLogicClassToken tAttachmentEntity::cClassToken{"tAttachmentEntity"};

tAttachmentEntity::tAttachmentEntity(const tProxySpawnData& definition, u16 stateMask) noexcept
    : tStateableEntity(stateMask), mSpawnData(definition)
{
}

tLogic* tAttachmentEntity::fQueryDerived(const tLogicClassToken& token)
{
    // Tokens are compared by address, not by text, so a query must pass this very static object.
    return &token == &cClassToken ? this : tStateableEntity::fQueryDerived(token);
}

const tProxySpawnData* tAttachmentEntity::fProxySpawnData() const
{
    return mSpawnData.mDefinition != nullptr ? &mSpawnData : nullptr;
}

tAnimatable* tAttachmentEntity::fBindToSkeleton(tSceneSkeleton* skeleton)
{
    if (mSpawnData.mDefinition != nullptr)
    {
        mSpawnData.mDefinition->mProperties.fAttachToBone(*this, skeleton);
    }
    return tStateableEntity::fBindToSkeleton(skeleton);
}

bool tAttachmentEntity::fIsAskedFor(const tProxySpawnData& data) noexcept
{
    return data.mDefinition != nullptr && data.mDefinition->mProperties.mBoneAttachment.get() != nullptr;
}

tAttachmentEntity* tAttachmentEntity::fSpawnPlacement(const tProxySpawnData& data, tEntity& spawning,
                                                      const Math::tMat3f& objectToWorld)
{
    // No mask is passed, so the default 0xFFFF sets all sixteen state bits. The counted pointer
    // keeps the entity alive while it is placed and put below its parent; the caller gets a plain
    // pointer.
    const tRefCounterPtr<tAttachmentEntity> placement(new tAttachmentEntity(data));
    placement->fMoveToXForm(objectToWorld);
    placement->fReparentDeferred(&spawning);
    return placement.fGetRawPtr();
}
} // namespace Ekr
