#include "engine/scene/files/tAttachmentEntity.hpp"

namespace Ekr
{
const tLogicClassToken tAttachmentEntity::cClassToken{"tAttachmentEntity"};

tAttachmentEntity::tAttachmentEntity(const tProxySpawnData& definition, u16 stateMask) noexcept
    : tStateableEntity(stateMask), mSpawnData(definition)
{
}

tLogic* tAttachmentEntity::fQueryDerived(const tLogicClassToken& token)
{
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
    const tRefCounterPtr<tAttachmentEntity> placement(new tAttachmentEntity(data));
    placement->fMoveToXForm(objectToWorld);
    placement->fReparentDeferred(&spawning);
    return placement.fGetRawPtr();
}
} // namespace Ekr
